// The framer must take any byte stream: never overrun, never report a
// partial packet, and give the same result in bulk as byte by byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "t_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DORVPKT a{}, b{};
    size_t i = 0;
    while (i < size) {
        const DORV_FEED f = dorv_input_block(b, data + i, size - i);
        if (f.used == 0 || f.text > f.used) std::abort();
        uint8_t before = a.status;
        for (size_t k = 0; k < f.used; ++k) {
            before = a.status;
            dorv_input_proc(a, data[i + k]);
            if (a.len < 0 || a.len > DORV_MAX_DATA) std::abort();
            if (a.status == RX_COMPLETE && k + 1 != f.used) std::abort();
        }
        i += f.used;
        // Only a data byte past the limit takes the machine from inside a
        // packet straight to idle.
        const bool drop =
            (before == RX_IN_DATA || before == RX_AFTER_DATA_DLE) && a.status == RX_IDLE;
        if (drop != f.dropped) std::abort();
        if (a.status != b.status || a.len != b.len) std::abort();
        if (std::memcmp(a.buf, b.buf, static_cast<size_t>(a.len)) != 0) std::abort();
        if (a.status == RX_COMPLETE) {
            if (a.code != b.code) std::abort();
            a.status = b.status = RX_IDLE;
        }
    }
    return 0;
}
