// Every report decoder must take any packet: no crash, no read beyond len
// (bytes past len never change a result), no output left unwritten on
// success or written on refusal beyond the documented ones, and the typed
// decoders and the named-field view must agree.
//
// Input: byte 0 picks the report, byte 1 the length rule, byte 2 a length
// parameter, the rest are the data bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "rpt_fields.h"
#include "rpt_layout.h"
#include "t_parser.h"

namespace {

// The abort makes the fuzzer stop and keep the input; unlike assert it also works in builds with
// NDEBUG.
void check(bool ok) {
    if (!ok) std::abort();
}

// Compares bytes, not values, so a NaN equals an identical NaN, which == would deny, while 0.0 and
// -0.0 differ. Use it only on types without padding, whose bytes are indeterminate.
template <class T> bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Calls a decoder with outputs of its own parameter types.
template <class T> struct SLOT { T v; };
// The output types are deduced from the decoder's own signature, so a decoder with other outputs
// needs no change here. SLOT wraps each one because an output may be an array, which a tuple
// cannot hold directly. The outputs start zeroed and are thrown away; only the result is returned.
template <class... T> short call(DORV_RESULT (*fn)(const DORVPKT&, T&...), const DORVPKT& p) {
    std::tuple<SLOT<T>...> s{};
    return std::apply([&](auto&... x) { return fn(p, x.v...); }, s);
}

// Result of the typed decoder for a report number, -1 when there is none.
short typed(int rpt, const DORVPKT& p) {
    // Numbers below 256 are plain report IDs; 256 + n stands for subcode n of the super report, so
    // 0x8F-20 is 256 + 0x20 = 288. The numbering must match what dorv_report_number returns.
    switch (rpt) {
    case 0x3D: return call(rpt_0x3D, p);
    case 0x40: return call(rpt_0x40, p);
    case 0x41: return call(rpt_0x41, p);
    case 0x42: return call(rpt_0x42, p);
    case 0x43: return call(rpt_0x43, p);
    case 0x45: return call(rpt_0x45, p);
    case 0x46: return call(rpt_0x46, p);
    case 0x47: return call(rpt_0x47, p);
    case 0x48: return call(rpt_0x48, p);
    case 0x49: return call(rpt_0x49, p);
    // Two decoders share this ID, one per packet form, so the packet counts as decoded when either
    // accepts it.
    case 0x4A: return call(rpt_0x4A, p) == 0 || call(rpt_0x4A_2, p) == 0 ? 0 : 1;
    case 0x4B: return call(rpt_0x4B, p);
    case 0x4C: return call(rpt_0x4C, p);
    case 0x4D: return call(rpt_0x4D, p);
    case 0x4E: return call(rpt_0x4E, p);
    case 0x4F: return call(rpt_0x4F, p);
    case 0x54: return call(rpt_0x54, p);
    case 0x55: return call(rpt_0x55, p);
    case 0x56: return call(rpt_0x56, p);
    case 0x57: return call(rpt_0x57, p);
    case 0x58: return call(rpt_0x58, p);
    case 0x59: return call(rpt_0x59, p);
    case 0x5A: return call(rpt_0x5A, p);
    case 0x5B: return call(rpt_0x5B, p);
    case 0x5C: return call(rpt_0x5C, p);
    case 0x6D: return call(rpt_0x6D, p);
    case 0x6E: return call(rpt_0x6E, p);
    case 0x70: return call(rpt_0x70, p);
    case 0x72: return call(rpt_0x72, p);
    case 0x74: return call(rpt_0x74, p);
    case 0x78: return call(rpt_0x78, p);
    case 0x7B: return call(rpt_0x7B, p);
    case 0x7F: return call(rpt_0x7F, p);
    case 0x82: return call(rpt_0x82, p);
    case 0x83: return call(rpt_0x83, p);
    case 0x84: return call(rpt_0x84, p);
    case 0x85: return call(rpt_0x85, p);
    case 0xBB: return call(rpt_0xBB, p);
    case 0xBC: return call(rpt_0xBC, p);
    case 256 + 0x03: return call(rpt_0x8F03, p);
    case 256 + 0x15: return call(rpt_0x8F15, p);
    case 256 + 0x17: return call(rpt_0x8F17, p);
    case 256 + 0x18: return call(rpt_0x8F18, p);
    case 256 + 0x19: return call(rpt_0x8F19, p);
    case 256 + 0x20: return call(rpt_0x8F20, p);
    case 256 + 0x23: return call(rpt_0x8F23, p);
    case 256 + 0x24: return call(rpt_0x8F24, p);
    case 256 + 0x25: return call(rpt_0x8F25, p);
    case 256 + 0x26: return call(rpt_0x8F26, p);
    case 256 + 0x27: return call(rpt_0x8F27, p);
    case 256 + 0x40: return call(rpt_0x8F40, p);
    case 0x6F:
        // The length is tested first because buf[0] means something only if the packet has a data
        // byte. For any other subcode or length the answer is -1, and the caller then requires
        // only that the field view does not succeed.
        if (p.len >= 1 && p.len <= DORV_MAX_DATA && p.buf[0] == 1) return call(rpt_0x6F01, p);
        return -1;
    default: return -1;
    }
}

// Lists the same 52 reports that typed() handles. A report added to the switch alone would be
// reached only through the rare any-ID path.
const int reports[] = {
    0x3D,       0x40,       0x41,       0x42,       0x43,       0x45,       0x46,       0x47,
    0x48,       0x49,       0x4A,       0x4B,       0x4C,       0x4D,       0x4E,       0x4F,
    0x54,       0x55,       0x56,       0x57,       0x58,       0x59,       0x5A,       0x5B,
    0x5C,       0x6D,       0x6E,       0x6F,       0x70,       0x72,       0x74,       0x78,
    0x7B,       0x7F,       0x82,       0x83,       0x84,       0x85,       0xBB,       0xBC,
    256 + 0x03, 256 + 0x15, 256 + 0x17, 256 + 0x18, 256 + 0x19, 256 + 0x20, 256 + 0x23, 256 + 0x24,
    256 + 0x25, 256 + 0x26, 256 + 0x27, 256 + 0x40};
// The pick byte is reduced by this count, so adding an entry changes which report many saved
// inputs select.
constexpr int n_reports = sizeof reports / sizeof reports[0];

// The length a report's own contents ask for.
int natural_len(int rpt, const uint8_t* b, uint8_t param) {
    // A fixed layout settles the length by itself. 0x4A is left out because it has two valid
    // lengths, chosen below by the low bit of param.
    for (const DORV_LAYOUT* L : dorv_fixed_layouts)
        if (L->rpt == rpt && rpt != 0x4A) return L->len;
    switch (rpt) {
    case 0x4A: return param & 1 ? 9 : 20;
    // One count byte, then 5 bytes per satellite: a count of 3 gives 16.
    case 0x47: return 5 * b[0] + 1;
    // The high four bits of the first byte are the number of bytes that follow the 17 fixed ones:
    // 0x45 gives 17 + 4 = 21.
    case 0x6D: return 17 + (b[0] >> 4);
    // Operation 2 carries data after a 4-byte header whose last byte is the data length; other
    // operations are taken as 3 bytes long.
    case 0x58: return b[0] == 2 ? b[3] + 4 : 3;
    // The packet states its own length, less one, in the two bytes at offset 2. Those are raw
    // input here, so the result can be negative or far too large; the caller deals with both.
    case 0x6F: return bGetShort(b + 2) + 1;
    case 0x7B: return 6;
    case 0xBB: return 40;
    case 256 + 0x20: return param & 1 ? RPT_0x8F20_LEN + RPT_0x8F20_EXTRA : RPT_0x8F20_LEN;
    default: return param;
    }
}

// Makes the contents consistent so the decoding paths, not only the
// refusals, are reached.
int make_consistent(int rpt, uint8_t* b, uint8_t param) {
    switch (rpt) {
    case 0x58: {
        b[0] = 2;
        // A known data type gets its true length written to b[3]. An unknown one keeps the input's
        // byte, so that refusal is tried as well; b[3] + 4 can reach 259, which the caller cuts to
        // the buffer size.
        const DORV_LAYOUT* L = dorv_0x58_data_layout(b[1]);
        if (L) b[3] = static_cast<uint8_t>(L->len);
        return b[3] + 4;
    }
    case 0x6F: {
        const int n = param % 10; // 9 blocks cannot fit
        // 24 fixed bytes plus 27 per block: 2 blocks make 78, stored as 77, and natural_len adds
        // the 1 back.
        const int len = 24 + 27 * n;
        const int16_t length = static_cast<int16_t>(len - 1);
        bPutShort(&length, b + 2);
        b[20] = static_cast<uint8_t>(n);
        return len;
    }
    // The remainder is at most 0xCF, which keeps the high four bits at 12 or less and the length
    // at 29 or less.
    case 0x6D: b[0] = static_cast<uint8_t>(b[0] % 0xD0); return 17 + (b[0] >> 4);
    // Counts 0 to 51 only: 51 satellites need 5 * 51 + 1 = 256 bytes.
    case 0x47: b[0] = static_cast<uint8_t>(b[0] % 52); return 5 * b[0] + 1;
    case 0x7B: b[0] = 0; return 6;
    case 0xBB: b[0] = param & 1 ? 0 : 3; return 40;
    default: return natural_len(rpt, b, param);
    }
}

bool same_fields(const std::vector<DORV_FIELD>& a, const std::vector<DORV_FIELD>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The double is compared by its bytes so that equal NaNs match, and the text as a string
        // so that leftovers behind its terminator do not count.
        const DORV_FIELD &x = a[i], &y = b[i];
        if (x.name != y.name || x.kind != y.kind || x.index != y.index || x.i != y.i ||
            x.single != y.single || !same(x.d, y.d) || std::strcmp(x.text, y.text) != 0)
            return false;
    }
    return true;
}

// Outputs preset to one of two patterns: on success both runs must agree
// (every output written), on refusal each must still hold its pattern.
template <class OUTS, class RUN, class SAME, class KEPT>
void two_patterns(const DORVPKT& p, RUN run, SAME same_out, KEPT kept) {
    // A decoder that skips an output on success leaves 0x00 in a and 0xFF in b, so the comparison
    // fails. On refusal a single pattern could miss a decoder that happened to write that very
    // value; it cannot match both.
    OUTS a, b;
    std::memset(static_cast<void*>(&a), 0x00, sizeof a);
    std::memset(static_cast<void*>(&b), 0xFF, sizeof b);
    const short ra = run(p, a), rb = run(p, b);
    // The result may not depend on what the outputs held before, and a typed decoder answers only
    // 0 or 1.
    check(ra == rb && (ra == 0 || ra == 1));
    if (ra == 0)
        check(same_out(a, b));
    else
        check(kept(a, 0x00) && kept(b, 0xFF));
}

// Builds a value with every byte set to the pattern and compares bytes; works for arrays and
// floats alike.
template <class T> bool is(const T& v, uint8_t pattern) {
    T w;
    std::memset(static_cast<void*>(&w), pattern, sizeof w);
    return same(v, w);
}

// Only the reports listed here get the output test; for the rest, the result and the named fields
// are what is compared.
void check_outputs(int rpt, const DORVPKT& p) {
    switch (rpt) {
    case 0x47: {
        struct O {
            uint8_t n, prn[RPT_0x47_MAX_SVS];
            float snr[RPT_0x47_MAX_SVS];
        };
        two_patterns<O>(
            p, [](const DORVPKT& q, O& o) { return rpt_0x47(q, o.n, o.prn, o.snr); },
            [](const O& a, const O& b) {
                // Members are compared one by one because padding in O keeps the two preset
                // patterns and would make whole structs differ. The arrays are compared in full,
                // so on success the slots past n must be written too.
                return a.n == b.n && same(a.prn, b.prn) && same(a.snr, b.snr);
            },
            [](const O& o, uint8_t k) { return is(o.n, k) && is(o.prn, k) && is(o.snr, k); });
        break;
    }
    case 0x6D: {
        struct O {
            uint8_t n, manual, ndim, prn[RPT_0x6D_MAX_SVS];
            float pdop, hdop, vdop, tdop;
        };
        two_patterns<O>(
            p,
            [](const DORVPKT& q, O& o) {
                return rpt_0x6D(q, o.n, o.manual, o.ndim, o.pdop, o.hdop, o.vdop, o.tdop, o.prn);
            },
            [](const O& a, const O& b) {
                return a.n == b.n && a.manual == b.manual && a.ndim == b.ndim &&
                       same(a.prn, b.prn) && same(a.pdop, b.pdop) && same(a.hdop, b.hdop) &&
                       same(a.vdop, b.vdop) && same(a.tdop, b.tdop);
            },
            // nsvs is written before the checks
            [](const O& o, uint8_t k) {
                return is(o.manual, k) && is(o.ndim, k) && is(o.prn, k) && is(o.pdop, k) &&
                       is(o.tdop, k);
            });
        break;
    }
    case 256 + 0x20: {
        struct O {
            uint8_t id, info, nsvs, prn[RPT_0x8F20_SVS];
            int16_t datum, week, iodc[RPT_0x8F20_SVS];
            double vel[3], tof, lat, lon, alt;
        };
        two_patterns<O>(
            p,
            [](const DORVPKT& q, O& o) {
                return rpt_0x8F20(q, o.id, o.vel, o.tof, o.lat, o.lon, o.alt, o.datum, o.info,
                                  o.nsvs, o.week, o.prn, o.iodc);
            },
            [](const O& a, const O& b) {
                return a.id == b.id && a.info == b.info && a.nsvs == b.nsvs && same(a.prn, b.prn) &&
                       a.datum == b.datum && a.week == b.week && same(a.iodc, b.iodc) &&
                       same(a.vel, b.vel) && same(a.tof, b.tof) && same(a.lat, b.lat) &&
                       same(a.lon, b.lon) && same(a.alt, b.alt);
            },
            [](const O& o, uint8_t k) { return is(o.id, k) && is(o.vel, k) && is(o.iodc, k); });
        // The bytes after the fixed part have a decoder of their own, which must give its count
        // and fill the whole array even when there are fewer of them.
        struct E {
            uint8_t n, extra[RPT_0x8F20_EXTRA];
        };
        two_patterns<E>(
            p, [](const DORVPKT& q, E& o) { return rpt_0x8F20_extra(q, o.n, o.extra); },
            [](const E& a, const E& b) {
                return a.n == b.n && a.n <= RPT_0x8F20_EXTRA && same(a.extra, b.extra);
            },
            [](const E& o, uint8_t k) { return is(o.n, k) && is(o.extra, k); });
        break;
    }
    case 0x58: {
        struct O {
            uint8_t op, type, prn, dlen;
            ALM_INFO alm;
            ALH_PARMS alh;
            ION_INFO ion;
            UTC_INFO utc;
            NAV_INFO nav;
        };
        two_patterns<O>(
            p,
            [](const DORVPKT& q, O& o) {
                return rpt_0x58(q, o.op, o.type, o.prn, o.dlen, o.alm, o.alh, o.ion, o.utc, o.nav);
            },
            // data_length is given only with op_code 2
            [](const O& a, const O& b) {
                return a.op == b.op && a.type == b.type && a.prn == b.prn &&
                       (a.op != 2 || a.dlen == b.dlen);
            },
            [](const O& o, uint8_t k) {
                return is(o.op, k) && is(o.type, k) && is(o.prn, k) && is(o.dlen, k) &&
                       is(o.alh, k) && is(o.alm.e, k) && is(o.nav.ephorb.ODOT_n, k);
            });
        break;
    }
    case 0xBB: {
        struct O {
            DORV_RCVR_CFG c;
        };
        two_patterns<O>(
            p, [](const DORVPKT& q, O& o) { return rpt_0xBB(q, o.c); },
            [](const O& a, const O& b) {
                // Member by member, since padding in the structure would still hold the preset
                // patterns.
                const DORV_RCVR_CFG &x = a.c, &y = b.c;
                return x.bSubcode == y.bSubcode && x.operating_mode == y.operating_mode &&
                       x.dgps_mode == y.dgps_mode && x.dyn_code == y.dyn_code &&
                       x.trackmode == y.trackmode && same(x.elev_mask, y.elev_mask) &&
                       same(x.cno_mask, y.cno_mask) && same(x.dop_mask, y.dop_mask) &&
                       same(x.dop_switch, y.dop_switch) && x.dgps_age_limit == y.dgps_age_limit;
            },
            // bSubcode is written when only the subcode is wrong
            [](const O& o, uint8_t k) {
                return is(o.c.operating_mode, k) && is(o.c.elev_mask, k) &&
                       is(o.c.dgps_age_limit, k);
            });
        break;
    }
    case 0x6F: {
        struct O {
            cph1_msg_struct m;
        };
        two_patterns<O>(
            p, [](const DORVPKT& q, O& o) { return rpt_0x6F01(q, o.m); },
            [](const O& a, const O& b) {
                const cph1_msg_struct &x = a.m, &y = b.m;
                // numsvs bounds the loop below, so it is checked against the array size before any
                // block is indexed.
                if (x.numsvs != y.numsvs || x.numsvs > CPH1_MAX_BLOCKS) return false;
                // Only the first numsvs blocks must be written; those after them may still hold
                // the preset.
                for (int i = 0; i < x.numsvs; ++i) {
                    const cph1_datablock_struct &s = x.sv_blocks[i], &t = y.sv_blocks[i];
                    if (s.prn != t.prn || s.azim != t.azim || !same(s.pseudorange, t.pseudorange) ||
                        !same(s.Doppler, t.Doppler))
                        return false;
                }
                return x.length == y.length && same(x.receive_time, y.receive_time) &&
                       x.checksum == y.checksum && x.postamble == y.postamble;
            },
            [](const O& o, uint8_t k) {
                return is(o.m.numsvs, k) && is(o.m.length, k) && is(o.m.sv_blocks, k);
            });
        break;
    }
    default: break;
    }
}

} // namespace

// Builds one packet from the input, makes two copies that differ only past len, and sends both
// through the field view, the typed decoder and the output checks. Any disagreement aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The three selector bytes are required; the data after them may be empty.
    if (size < 3) return 0;
    const uint8_t pick = data[0], rule = data[1], param = data[2];
    data += 3;
    size -= 3;

    // Mostly the known reports; now and then any ID at all.
    int rpt = reports[pick % n_reports];
    uint8_t code = rpt >= 256 ? DORV_SUPER_RPT : static_cast<uint8_t>(rpt);
    // Picks 0xF8 to 0xFF, 8 of the 256 values, use param as the report ID. With rpt at -1 no case
    // in the length switches matches, so they fall back to param for the length as well.
    if (pick >= 0xF8) {
        code = param;
        rpt = -1;
    }

    DORVPKT a{};
    a.code = code;
    a.status = RX_COMPLETE;
    std::memcpy(a.buf, data, size < DORV_MAX_DATA ? size : DORV_MAX_DATA);
    // A super report carries its subcode in the first data byte. This has to be set before the
    // length is worked out, because that reads the contents.
    if (rpt >= 256) a.buf[0] = static_cast<uint8_t>(rpt - 256);
    // The top bit of rule, which the length choice ignores, leaves the input's own subcode in
    // place so that other subcodes are tried too.
    if (rpt == 0x6F && (rule & 0x80) == 0) a.buf[0] = 0x01;

    int len;
    // The low three bits choose the length: exact, one short, one long, arbitrary, full buffer or
    // impossible. Values 6 and 7 both lead to consistent contents.
    switch (rule & 7) {
    case 0: len = natural_len(rpt, a.buf, param); break;
    case 1: len = natural_len(rpt, a.buf, param) - 1; break;
    case 2: len = natural_len(rpt, a.buf, param) + 1; break;
    case 3: len = param; break;
    case 4: len = DORV_MAX_DATA; break;
    case 5: {
        // Negative and oversized lengths, which the clamp below leaves alone so that the decoders
        // meet them as they are.
        static const int odd[] = {-1, -32768, 257, 32767};
        len = odd[param & 3];
        break;
    }
    default: len = make_consistent(rpt, a.buf, param); break;
    }
    if (len > DORV_MAX_DATA && (rule & 7) != 5) len = DORV_MAX_DATA;
    a.len = static_cast<int16_t>(len);

    // The same packet with different bytes past len: nothing may change.
    DORVPKT b = a;
    // The part of the buffer that len covers, held within 0 and DORV_MAX_DATA so the fill sizes
    // below cannot go negative: a len of -1 fills the whole buffer.
    const int used = len < 0 ? 0 : len > DORV_MAX_DATA ? DORV_MAX_DATA : len;
    std::memset(a.buf + used, 0x00, static_cast<size_t>(DORV_MAX_DATA - used));
    std::memset(b.buf + used, 0xFF, static_cast<size_t>(DORV_MAX_DATA - used));

    // Static, so the vectors still hold the previous packet's fields when the next one arrives. A
    // decoder that refused a packet without clearing them would fail the emptiness check below.
    static std::vector<DORV_FIELD> fa, fb;
    const int ra = dorv_decode_fields(a, fa), rb = dorv_decode_fields(b, fb);
    // 0 is decoded, 1 refused, 2 an ID without field decoders.
    check(ra == rb && ra >= 0 && ra <= 2);
    check(same_fields(fa, fb));
    // Success must give at least one field, and a refusal none.
    check((ra == 0) == !fa.empty());

    // Taken from the finished packet rather than from rpt, which is -1 for arbitrary IDs and does
    // not tell the subcodes of 0x6F apart.
    const int number = dorv_report_number(a);
    const short ta = typed(number, a), tb = typed(number, b);
    check(ta == tb);
    if (ta >= 0)
        check(ta == ra); // the view and the decoder agree
    else
        check(ra != 0);

    // Both copies are run, so the output rules are tested with zeros and with 0xFF behind the
    // data.
    check_outputs(number, a);
    check_outputs(number, b);
    return 0;
}
