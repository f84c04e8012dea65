// The monitor's framer and record file must take any byte stream: no packet
// longer than its buffer, and the record file framed again gives exactly the
// delivered packets that a DORV reader can frame, both to the protocol's
// framer (as dorvdecode reads it) and to the monitor's own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "record_file.h"
#include "serial_link.h"
#include "t_parser.h"

namespace {

struct PACKET {
    uint8_t id;
    std::vector<uint8_t> data;
    bool operator==(const PACKET&) const = default;
};

bool recordable(const PACKET& p) {
    return p.id != 0x00 && p.id != ETX && p.id != DLE && p.data.size() <= RECORD_MAX_DATA;
}

// Heap-allocated, so that a write past the packet buffer, its last member,
// lands outside the object where the sanitizer sees it.
std::vector<PACKET> link_packets(const uint8_t* data, size_t size, RECORD_FILE* rf) {
    auto link = std::make_unique<SerialLink>();
    std::vector<PACKET> out;
    const REPORT_CALLBACK keep = [&](const LINK_PACKET& p) {
        if (p.length >= LINK_PKT_BUF || p.data != link->pkt_buf) std::abort();
        out.push_back({p.id, std::vector<uint8_t>(p.data, p.data + p.length)});
        if (rf && record_packet(*rf, p.id, p.data, p.length) != 0) std::abort();
    };
    for (size_t i = 0; i < size; ++i)
        feed_byte(*link, data[i], keep);
    return out;
}

std::vector<PACKET> dorv_packets(const std::vector<uint8_t>& stream) {
    std::vector<PACKET> out;
    DORVPKT r{};
    for (uint8_t b : stream) {
        dorv_input_proc(r, b);
        if (r.status != RX_COMPLETE) continue;
        out.push_back({r.code, std::vector<uint8_t>(r.buf, r.buf + r.len)});
        r.status = RX_IDLE;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("record", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
    RECORD_FILE rf;
    rf.fd = fd;
    std::vector<PACKET> delivered = link_packets(data, size, &rf);

    std::vector<uint8_t> file(static_cast<size_t>(lseek(fd, 0, SEEK_END)));
    if (pread(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) std::abort();
    rf.fd = -1; // the descriptor is reused by the next input

    std::erase_if(delivered, [](const PACKET& p) { return !recordable(p); });
    if (dorv_packets(file) != delivered) std::abort();
    if (link_packets(file.data(), file.size(), nullptr) != delivered) std::abort();
    return 0;
}
