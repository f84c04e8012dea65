#include "t_parser.h"

#include <bit>
#include <cstring>

// One switch per byte; each case is one row of the receive state table.
void dorv_input_proc(DORVPKT& rpt, int16_t inbyte) {
    if (inbyte < 0 || inbyte > 0xFF) return;
    const uint8_t b = static_cast<uint8_t>(inbyte);

    switch (rpt.status) {
    case RX_AFTER_START_DLE:
        rpt.len = 0;
        if (b == 0x00 || b == ETX) {
            rpt.status = RX_IDLE;
        } else if (b != DLE) { // repeated start DLEs are absorbed
            rpt.code = b;
            rpt.status = RX_IN_DATA;
        }
        return;

    case RX_IN_DATA:
        if (b == DLE) {
            rpt.status = RX_AFTER_DATA_DLE;
            return;
        }
        break; // store below

    case RX_AFTER_DATA_DLE:
        if (b == ETX) {
            rpt.status = RX_COMPLETE;
            return;
        }
        if (b != DLE) { // a lone DLE starts a new packet whose ID is b
            rpt.code = b;
            rpt.len = 0;
            rpt.status = RX_IN_DATA;
            return;
        }
        rpt.status = RX_IN_DATA; // doubled DLE: store one
        break;

    default: // RX_IDLE, RX_COMPLETE and anything out of range
        rpt.len = 0;
        rpt.status = (b == DLE) ? RX_AFTER_START_DLE : RX_IDLE;
        return;
    }

    // The size limit is part of the machine: the 257th data byte drops the
    // whole packet and leaves us idle, so no partial packet is ever reported.
    if (rpt.len < 0 || rpt.len >= DORV_MAX_DATA) {
        rpt.len = 0;
        rpt.status = RX_IDLE;
        return;
    }
    rpt.buf[rpt.len++] = b;
}

DORV_FEED dorv_input_block(DORVPKT& rpt, const uint8_t* data, size_t n) {
    // Same machine as dorv_input_proc, with the state in locals and runs of
    // plain bytes (packet data or text) handled with memchr/memcpy.
    uint8_t st = rpt.status;
    int len = rpt.len;
    size_t i = 0;
    DORV_FEED out{n, 0};
    while (i < n) {
        switch (st) {
        case RX_IN_DATA: {
            if (len < 0 || len > DORV_MAX_DATA) { // a record we did not fill
                if (data[i] == DLE) {
                    st = RX_AFTER_DATA_DLE;
                    ++i;
                    break;
                }
                len = 0;
                st = RX_IDLE;
                out = {i + 1, 1};
                goto done;
            }
            // Copy plain data bytes eight at a time until a DLE shows up.
            const uint8_t* p = data + i;
            const size_t avail = n - i;
            size_t j = 0;
            bool hit = false;
            while (avail - j >= 8 && len + 8 <= DORV_MAX_DATA) {
                uint64_t w;
                std::memcpy(&w, p + j, 8);
                std::memcpy(rpt.buf + len, &w, 8);
                const uint64_t x = w ^ 0x1010101010101010ull;
                const uint64_t t = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
                if (t == 0) {
                    len += 8;
                    j += 8;
                    continue;
                }
                const int k = (std::endian::native == std::endian::little ? std::countr_zero(t)
                                                                           : std::countl_zero(t)) /
                              8;
                len += k;
                j += static_cast<size_t>(k);
                hit = true;
                break;
            }
            if (!hit) {
                while (j < avail && p[j] != DLE) {
                    if (len >= DORV_MAX_DATA) {
                        // The 257th data byte drops the packet.
                        len = 0;
                        st = RX_IDLE;
                        out = {i + j + 1, 1};
                        goto done;
                    }
                    rpt.buf[len++] = p[j++];
                }
                hit = j < avail;
            }
            i += j;
            if (hit) {
                ++i;
                st = RX_AFTER_DATA_DLE;
                // Most DLEs end the packet: settle that here, without
                // another trip round the switch.
                if (i < n && data[i] == ETX) {
                    st = RX_COMPLETE;
                    out = {i + 1, 0};
                    goto done;
                }
            }
            break;
        }
        case RX_AFTER_DATA_DLE: {
            const uint8_t b = data[i++];
            if (b == ETX) {
                st = RX_COMPLETE;
                out = {i, 0};
                goto done;
            }
            if (b == DLE) {
                if (len < 0 || len >= DORV_MAX_DATA) {
                    len = 0;
                    st = RX_IDLE;
                    out = {i, 1};
                    goto done;
                }
                rpt.buf[len++] = DLE;
                st = RX_IN_DATA;
            } else {
                rpt.code = b;
                len = 0;
                st = RX_IN_DATA;
            }
            break;
        }
        case RX_AFTER_START_DLE: {
            const uint8_t b = data[i++];
            len = 0;
            if (b == 0x00 || b == ETX) {
                st = RX_IDLE;
                out = {i, 1};
                goto done;
            }
            if (b != DLE) {
                rpt.code = b;
                st = RX_IN_DATA;
            }
            break;
        }
        default: { // RX_IDLE, RX_COMPLETE, out of range
            len = 0;
            if (data[i] == DLE) {
                st = RX_AFTER_START_DLE;
                ++i;
                break;
            }
            // A run of text between packets, up to the next DLE.
            const uint8_t* p = data + i;
            const void* hit = std::memchr(p, DLE, n - i);
            const size_t run = hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - p) : n - i;
            st = RX_IDLE;
            out = {i + run, run};
            goto done;
        }
        }
    }
done:
    rpt.status = st;
    rpt.len = static_cast<int16_t>(len);
    return out;
}
