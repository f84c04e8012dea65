/*
 * Builds report packets from known field values, decodes them and compares the outputs.
 * Fixed-length reports are rows of one table: a row lists its wire fields and a lambda that calls
 * the decoder, and two tests run each row with the right length and with wrong ones. Reports whose
 * length or layout depends on their contents, and fields converted on the way, have tests of their
 * own. Outputs are preset before a refusal is tested, so that an unwanted write shows. Multi-byte
 * fields are laid down with the codec's encoders, so these tests rely on the codec being right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

namespace {

// ---- Building packets from known values --------------------------------

enum W { U8, S8, I16, I32, U32, SGL, DBL };

// A field as the test puts it on the wire, and what the decoder must give.
struct WF {
    W type;
    // Byte offset from the pointer given to put. That is the start of the data for most packets,
    // and the start of a satellite block in carrier_phase.
    int off;
    // A double holds each 8-, 16- and 32-bit integer and each float value exactly, so one member
    // serves all the wire types without rounding.
    double wire;
    double expect;
};
// For a field that the decoder hands over unchanged: the expected value is the wire value.
WF f(W t, int off, double v) {
    return {t, off, v, v};
}
// For a field that the decoder converts. The stop bits of 0x3D, for example, are 7 on the wire and
// 1 in the output.
WF fx(W t, int off, double wire, double expect) {
    return {t, off, wire, expect};
}
// n consecutive fields of one type with the values first, first + 1, ...
std::vector<WF> list(W t, int off, int n, double first) {
    // Wire sizes in bytes, indexed by W, so the order must stay that of the enumerators. list(SGL,
    // 7, 8, 0.5) steps by size[SGL] = 4 and gives 0.5 at offset 7, 1.5 at 11, and so on up to 7.5
    // at 35.
    static const int size[] = {1, 1, 2, 4, 4, 4, 8};
    std::vector<WF> v;
    for (int k = 0; k < n; ++k)
        v.push_back(f(t, off + k * size[t], first + k));
    return v;
}
// The first list is taken by value and extended, so calls can be nested and the arguments stay as
// they were. The order of the result matters: it has to match the order in which a row's lambda
// lists its outputs.
std::vector<WF> join(std::vector<WF> a, const std::vector<WF>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Narrows the value to its exact wire type first, because the encoders read it through a pointer
// and need an object of the right size. The caller must make sure that the offset plus the field
// size stays inside the buffer; nothing is checked here.
void put(uint8_t* buf, const WF& w) {
    uint8_t* p = buf + w.off;
    switch (w.type) {
    case U8: *p = static_cast<uint8_t>(w.wire); break;
    // Goes through int8_t because converting a negative double straight to an unsigned type is
    // undefined; -1 becomes 0xFF this way.
    case S8: *p = static_cast<uint8_t>(static_cast<int8_t>(w.wire)); break;
    case I16: {
        const int16_t v = static_cast<int16_t>(w.wire);
        bPutShort(&v, p);
        break;
    }
    case I32: {
        const int32_t v = static_cast<int32_t>(w.wire);
        // The unsigned encoder serves signed words too, as it stores the bits of the value it is
        // pointed to.
        bPutULong(&v, p);
        break;
    }
    case U32: {
        const uint32_t v = static_cast<uint32_t>(w.wire);
        bPutULong(&v, p);
        break;
    }
    case SGL: {
        const float v = static_cast<float>(w.wire);
        bPutFloat(&v, p);
        break;
    }
    case DBL: bPutDouble(&w.wire, p); break;
    }
}

// Makes a completed packet with the given data length. The length is stored without a range check,
// as some tests need negative or oversized ones; buf has its full size in any case. The head bytes
// go to the start of the data and may reach beyond len.
DORVPKT packet(uint8_t code, int len, std::initializer_list<uint8_t> head = {}) {
    DORVPKT p{};
    p.code = code;
    p.len = static_cast<int16_t>(len);
    p.status = RX_COMPLETE;
    // Bytes that a test does not set stay 0xEE rather than zero, so a decoder that reads from a
    // wrong offset is unlikely to hit the expected value by chance. It also means that a test must
    // clear or set whatever it depends on.
    std::memset(p.buf, 0xEE, sizeof p.buf);
    int i = 0;
    for (uint8_t b : head)
        p.buf[i++] = b;
    return p;
}

// Outputs start at this value, so "untouched" is visible.
constexpr int K = 77;
// The array is passed by reference so that N is deduced and each element is set. K fits all the
// element types used, including uint8_t.
template <class T, size_t N> void fill(T (&a)[N]) {
    for (auto& x : a)
        x = static_cast<T>(K);
}
// Appends an output array to the list of results, widened to double like the single outputs. It
// must be called at the array's place in the field order.
template <class T, size_t N> void add(std::vector<double>& v, const T (&a)[N]) {
    for (const auto& x : a)
        v.push_back(static_cast<double>(x));
}

using CALL = std::function<short(const DORVPKT&, std::vector<double>&)>;

// One fixed-length report. RightLengthGivesTheEncodedValues compares output i of the lambda with
// entry i of fields, so both must have the same order and the same count.
struct FIXED_ROW {
    const char* name;
    uint8_t code;
    int subcode; // -1: not a superpacket
    int len;
    // A wire byte that yields two outputs is listed twice with the same wire value and different
    // expected ones, as byte 1 of 0x5C is. Writing it twice does no harm, since both entries put
    // the same byte.
    std::vector<WF> fields;
    // Must fill the vector on a refusal as well, as the wrong-length test looks there for outputs
    // that are no longer K.
    CALL call; // decodes into outputs preset to K and lists them in order
};

// clang-format off
const std::vector<FIXED_ROW>& fixed_rows() {
    // Built once, on the first call, and shared by the tests. To cover another fixed-length
    // report, add a row whose len is the exact data length, including the subcode byte for a 0x8F
    // report.
    static const std::vector<FIXED_ROW> rows = {
        {"0x3D", 0x3D, -1, 6, {f(U8, 0, 5), f(U8, 1, 6), f(U8, 2, 3), fx(U8, 3, 7, 1), f(U8, 4, 2), f(U8, 5, 1)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K, d = K, e = K, g = K;
             short r = rpt_0x3D(p, a, b, c, d, e, g);
             v = {double(a), double(b), double(c), double(d), double(e), double(g)};
             return r;
         }},
        {"0x40", 0x40, -1, 39,
         join({f(U8, 0, 17), f(SGL, 1, 589824), f(I16, 5, -1021)}, list(SGL, 7, 8, 0.5)),
         [](const DORVPKT& p, std::vector<double>& v) {
             // The eight floats that follow the week number share one array. They carry 0.5 to 7.5
             // in steps of 1, so two outputs swapped in the decoder would show.
             uint8_t prn = K;
             int16_t wk = K;
             float t = K, x[8];
             fill(x);
             short r = rpt_0x40(p, prn, t, wk, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
             v = {double(prn), t, double(wk)};
             add(v, x);
             return r;
         }},
        {"0x41", 0x41, -1, 10, {f(SGL, 0, 345600.5), f(I16, 4, 1042), f(SGL, 6, 13)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float tow = K, utc = K;
             int16_t wk = K;
             short r = rpt_0x41(p, tow, wk, utc);
             v = {tow, double(wk), utc};
             return r;
         }},
        {"0x42", 0x42, -1, 16, {f(SGL, 0, -2700000.5), f(SGL, 4, -4300000.25), f(SGL, 8, 3850000), f(SGL, 12, 1234.5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float pos[3], t = K;
             fill(pos);
             short r = rpt_0x42(p, pos, t);
             add(v, pos);
             v.push_back(t);
             return r;
         }},
        {"0x43", 0x43, -1, 20, {f(SGL, 0, 1.5), f(SGL, 4, -2.5), f(SGL, 8, 0.25), f(SGL, 12, -99.75), f(SGL, 16, 86400)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float vel[3], fo = K, t = K;
             fill(vel);
             short r = rpt_0x43(p, vel, fo, t);
             add(v, vel);
             v.push_back(fo);
             v.push_back(t);
             return r;
         }},
        {"0x45", 0x45, -1, 10, list(U8, 0, 10, 1),
         [](const DORVPKT& p, std::vector<double>& v) {
             // The ten bytes carry 1 to 10, all different, which ties each output to its own
             // offset.
             uint8_t x[10];
             fill(x);
             short r = rpt_0x45(p, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9]);
             add(v, x);
             return r;
         }},
        {"0x46", 0x46, -1, 2, {f(U8, 0, 3), f(U8, 1, 0x12)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t s = K, e = K;
             short r = rpt_0x46(p, s, e);
             v = {double(s), double(e)};
             return r;
         }},
        {"0x49", 0x49, -1, 32, list(U8, 0, 32, 100),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t h[32];
             fill(h);
             short r = rpt_0x49(p, h);
             add(v, h);
             return r;
         }},
        {"0x4A", 0x4A, -1, 20, {f(SGL, 0, 0.5), f(SGL, 4, -1.25), f(SGL, 8, 120), f(SGL, 12, 3.5), f(SGL, 16, 7000)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float a = K, b = K, c = K, d = K, e = K;
             short r = rpt_0x4A(p, a, b, c, d, e);
             v = {a, b, c, d, e};
             return r;
         }},
        {"0x4A_2", 0x4A, -1, 9, {f(SGL, 0, 250.5), f(SGL, 4, -1), f(U8, 8, 1)},
         [](const DORVPKT& p, std::vector<double>& v) {
             // This form has the same ID as the row before it. The two are told apart by their
             // length, 9 against 20, and each decoder must accept its own length alone.
             float a = K, d = K;
             uint8_t fl = K;
             short r = rpt_0x4A_2(p, a, d, fl);
             v = {a, d, double(fl)};
             return r;
         }},
        {"0x4B", 0x4B, -1, 3, {f(U8, 0, 0x5A), f(U8, 1, 0x02), f(U8, 2, 0x01)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K;
             short r = rpt_0x4B(p, a, b, c);
             v = {double(a), double(b), double(c)};
             return r;
         }},
        {"0x4C", 0x4C, -1, 17, {f(U8, 0, 4), f(SGL, 1, 0.17), f(SGL, 5, 6), f(SGL, 9, 12), f(SGL, 13, 5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t d = K;
             float a = K, b = K, c = K, e = K;
             short r = rpt_0x4C(p, d, a, b, c, e);
             v = {double(d), a, b, c, e};
             return r;
         }},
        {"0x4D", 0x4D, -1, 4, {f(SGL, 0, -12.5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float o = K;
             short r = rpt_0x4D(p, o);
             v = {o};
             return r;
         }},
        {"0x4E", 0x4E, -1, 1, {f(U8, 0, 'Y')},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t o = K;
             short r = rpt_0x4E(p, o);
             v = {double(o)};
             return r;
         }},
        {"0x4F", 0x4F, -1, 26,
         {f(DBL, 0, 1.0 / 3), f(SGL, 8, -0.5), f(I16, 12, 18), f(SGL, 14, 61440), f(I16, 18, 1040),
          f(I16, 20, 1041), f(I16, 22, 7), f(I16, 24, -19)},
         [](const DORVPKT& p, std::vector<double>& v) {
             // 1.0 / 3 uses the full precision of a double, so a0 passing through a float on the
             // way would fail the exact comparison.
             double a0 = K;
             float a1 = K, tod = K;
             int16_t dt = K, wt = K, wl = K, dn = K, dl = K;
             short r = rpt_0x4F(p, a0, a1, dt, tod, wt, wl, dn, dl);
             v = {a0, a1, double(dt), tod, double(wt), double(wl), double(dn), double(dl)};
             return r;
         }},
        {"0x54", 0x54, -1, 12, {f(SGL, 0, 100.5), f(SGL, 4, -3.25), f(SGL, 8, 4000)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float a = K, b = K, c = K;
             short r = rpt_0x54(p, a, b, c);
             v = {a, b, c};
             return r;
         }},
        {"0x55", 0x55, -1, 4, {f(U8, 0, 0x12), f(U8, 1, 0x02), f(U8, 2, 0x01), f(U8, 3, 0x20)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K, d = K;
             short r = rpt_0x55(p, a, b, c, d);
             v = {double(a), double(b), double(c), double(d)};
             return r;
         }},
        {"0x56", 0x56, -1, 20, {f(SGL, 0, -0.5), f(SGL, 4, 1.75), f(SGL, 8, -0.125), f(SGL, 12, 12.5), f(SGL, 16, 300)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float vel[3], fo = K, t = K;
             fill(vel);
             short r = rpt_0x56(p, vel, fo, t);
             add(v, vel);
             v.push_back(fo);
             v.push_back(t);
             return r;
         }},
        {"0x57", 0x57, -1, 8, {f(U8, 0, 2), f(U8, 1, 9), f(SGL, 2, 5000.25), f(I16, 6, 1100)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t s = K, d = K;
             float t = K;
             int16_t wk = K;
             short r = rpt_0x57(p, s, d, t, wk);
             v = {double(s), double(d), t, double(wk)};
             return r;
         }},
        {"0x59", 0x59, -1, 33, join({f(U8, 0, 3)}, list(U8, 1, 32, 200)),
         [](const DORVPKT& p, std::vector<double>& v) {
             // The status bytes run from 200 to 231, above 127, so a decoder that treated them as
             // signed would give negative numbers.
             uint8_t t = K, s[32];
             fill(s);
             short r = rpt_0x59(p, t, s);
             v = {double(t)};
             add(v, s);
             return r;
         }},
        {"0x5A", 0x5A, -1, 25,
         {f(U8, 0, 12), f(SGL, 1, 20), f(SGL, 5, 45.5), f(SGL, 9, 511.25), f(SGL, 13, -1234.5), f(DBL, 17, 302400.123456789)},
         [](const DORVPKT& p, std::vector<double>& v) {
             // The time of fix has more digits than a float can keep; it must come through as a
             // double.
             uint8_t prn = K;
             float a = K, b = K, c = K, d = K;
             double t = K;
             short r = rpt_0x5A(p, prn, a, b, c, d, t);
             v = {double(prn), a, b, c, d, t};
             return r;
         }},
        {"0x5B", 0x5B, -1, 16,
         {f(U8, 0, 21), f(SGL, 1, 1000.5), f(U8, 5, 0), f(U8, 6, 44), f(SGL, 7, 7200), f(U8, 11, 1), f(SGL, 12, 2.8)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t prn = K, h = K, io = K, fi = K;
             float tc = K, te = K, acc = K;
             short r = rpt_0x5B(p, prn, tc, h, io, te, fi, acc);
             v = {double(prn), tc, double(h), double(io), te, double(fi), acc};
             return r;
         }},
        {"0x5C", 0x5C, -1, 24,
         // byte 1: channel field 5, slot field 3 -> slot 4, chan 6
         {f(U8, 0, 9), fx(U8, 1, (5 << 3) | 3, 4), fx(U8, 1, (5 << 3) | 3, 6), f(U8, 2, 1), f(U8, 3, 2),
          f(SGL, 4, 48.5), f(SGL, 8, 100.25), f(SGL, 12, 0.75), f(SGL, 16, -1.5), f(U8, 20, 1), f(U8, 21, 0),
          f(U8, 22, 3), f(U8, 23, 4)},
         [](const DORVPKT& p, std::vector<double>& v) {
             // Byte 1 is (5 << 3) | 3 = 0x2B. The low three bits, 3, give slot 4 and the field
             // above them, 5, gives channel 6, hence two outputs from one byte.
             uint8_t prn = K, slot = K, chan = K, acq = K, eph = K, o = K, im = K, bd = K, dc = K;
             float sl = K, tl = K, el = K, az = K;
             short r = rpt_0x5C(p, prn, slot, chan, acq, eph, sl, tl, el, az, o, im, bd, dc);
             v = {double(prn), double(slot), double(chan), double(acq), double(eph), sl, tl, el, az,
                  double(o), double(im), double(bd), double(dc)};
             return r;
         }},
        {"0x6E", 0x6E, -1, 3, {f(U8, 0, 1), f(U8, 1, 1), f(U8, 2, 5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K;
             short r = rpt_0x6E(p, a, b, c);
             v = {double(a), double(b), double(c)};
             return r;
         }},
        {"0x70", 0x70, -1, 4, {f(U8, 0, 1), f(U8, 1, 0), f(U8, 2, 1), f(U8, 3, 2)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K, d = K;
             short r = rpt_0x70(p, a, b, c, d);
             v = {double(a), double(b), double(c), double(d)};
             return r;
         }},
        {"0x72", 0x72, -1, 32,
         // the chr fields are the low bytes of 16-bit words
         {f(I16, 0, -2), f(SGL, 2, 1.5), fx(I16, 6, 0x1234, 0x34), fx(I16, 8, 0x0102, 0x02), fx(I16, 10, -1, 0xFF),
          fx(I16, 12, 0x7F00, 0), f(SGL, 14, 2.5), f(SGL, 18, 3.5), f(SGL, 22, 4.5), f(SGL, 26, 5.5),
          fx(I16, 30, 0x0A05, 0x05)},
         [](const DORVPKT& p, std::vector<double>& v) {
             int16_t pf = K;
             // The members start at K one by one, in declaration order. The wire word 0x0102 shows
             // which byte is taken: with the most significant byte first, the low byte is the
             // second one, so chr2 must be 2 and not 1.
             DORV_POS_FILT_PARMS q{K, K, K, K, K, K, K, K, K, K};
             short r = rpt_0x72(p, pf, q);
             v = {double(pf), q.flt1, double(q.chr1), double(q.chr2), double(q.chr3), double(q.chr4),
                  q.flt2, q.flt3, q.flt4, q.flt5, double(q.chr5)};
             return r;
         }},
        {"0x74", 0x74, -1, 4, {f(SGL, 0, 0.25)},
         [](const DORVPKT& p, std::vector<double>& v) {
             float a = K;
             short r = rpt_0x74(p, a);
             v = {a};
             return r;
         }},
        {"0x78", 0x78, -1, 2, {f(I16, 0, 30)},
         [](const DORVPKT& p, std::vector<double>& v) {
             int16_t a = K;
             short r = rpt_0x78(p, a);
             v = {double(a)};
             return r;
         }},
        {"0x7F", 0x7F, -1, 24,
         // the periods are unsigned in use: 0xFFFF is 65535
         join({f(U8, 0, 0), f(U8, 1, 3), fx(I16, 2, -1, 65535)}, list(I16, 4, 8, 10)),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t sc = K, fl = K;
             // x[0] is the top-of-hour offset and x[1] to x[8] are the eight periods at offsets 4
             // to 18, with the values 10 to 17. The word -1 is FF FF on the wire and must come out
             // as 65535.
             uint16_t x[9];
             // The text is not listed among the results because they are numbers;
             // TextComesOutNulTerminated checks it.
             char id[5] = "....";
             fill(x);
             short r = rpt_0x7F(p, sc, fl, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], id);
             v = {double(sc), double(fl)};
             add(v, x);
             return r;
         }},
        {"0x82", 0x82, -1, 1, {f(U8, 0, 3)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K;
             short r = rpt_0x82(p, a);
             v = {double(a)};
             return r;
         }},
        {"0x83", 0x83, -1, 36,
         {f(DBL, 0, -2694892.123456789), f(DBL, 8, -4297417.987654321), f(DBL, 16, 3854596.5), f(DBL, 24, 1e-7),
          f(SGL, 32, 123456.5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             double pos[3], cb = K;
             float t = K;
             fill(pos);
             short r = rpt_0x83(p, pos, cb, t);
             add(v, pos);
             v.push_back(cb);
             v.push_back(t);
             return r;
         }},
        {"0x84", 0x84, -1, 36,
         {f(DBL, 0, 0.652), f(DBL, 8, -2.1), f(DBL, 16, 55.125), f(DBL, 24, -3e-6), f(SGL, 32, 9.5)},
         [](const DORVPKT& p, std::vector<double>& v) {
             double la = K, lo = K, al = K, cb = K;
             float t = K;
             short r = rpt_0x84(p, la, lo, al, cb, t);
             v = {la, lo, al, cb, t};
             return r;
         }},
        {"0x85", 0x85, -1, 22, join(list(U8, 0, 6, 1), list(SGL, 6, 4, -2.5)),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t x[6];
             float y[4];
             fill(x);
             fill(y);
             short r = rpt_0x85(p, x[0], x[1], x[2], x[3], x[4], x[5], y[0], y[1], y[2], y[3]);
             add(v, x);
             add(v, y);
             return r;
         }},
        {"0xBC", 0xBC, -1, 10, list(U8, 0, 10, 0),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t x[10];
             fill(x);
             short r = rpt_0xBC(p, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], x[9]);
             add(v, x);
             return r;
         }},
        {"0x8F03", 0x8F, 0x03, 7, {f(U8, 1, 7), f(U8, 2, 8), f(U8, 3, 3), fx(U8, 4, 8, 2), f(U8, 5, 2), f(U8, 6, 4)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t a = K, b = K, c = K, d = K, e = K, g = K;
             short r = rpt_0x8F03(p, a, b, c, d, e, g);
             v = {double(a), double(b), double(c), double(d), double(e), double(g)};
             return r;
         }},
        {"0x8F15", 0x8F, 0x15, 43, join({f(I16, 1, 14)}, list(DBL, 3, 5, 6378137.25)),
         [](const DORVPKT& p, std::vector<double>& v) {
             int16_t i = K;
             // The five doubles start at offset 3, after the subcode and the 16-bit index, and end
             // at 3 + 5 * 8 = 43, which is the length of the report.
             double c[5];
             fill(c);
             short r = rpt_0x8F15(p, i, c);
             v = {double(i)};
             add(v, c);
             return r;
         }},
        {"0x8F17", 0x8F, 0x17, 24, join({f(U8, 1, 'T'), f(I16, 2, 33)}, list(SGL, 4, 5, 1000.5)),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t l = K;
             int16_t n = K;
             float x[5];
             fill(x);
             short r = rpt_0x8F17(p, l, n, x[0], x[1], x[2], x[3], x[4]);
             v = {double(l), double(n)};
             add(v, x);
             return r;
         }},
        {"0x8F18", 0x8F, 0x18, 40,
         join(join({f(U8, 1, 'S'), f(I16, 2, -12)}, list(DBL, 4, 4, 4500000.125)), {f(SGL, 36, 77.5)}),
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t l = K;
             int16_t n = K;
             // Four doubles from offset 4 to 35, then the time of fix as a float at 36. The 0x8F17
             // row has the same fields in the same order, but with floats throughout.
             double x[4];
             float t = K;
             fill(x);
             short r = rpt_0x8F18(p, l, n, x[0], x[1], x[2], x[3], t);
             v = {double(l), double(n)};
             add(v, x);
             v.push_back(t);
             return r;
         }},
        {"0x8F19", 0x8F, 0x19, 3, {fx(U8, 2, 'E', 1)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t e = K;
             short r = rpt_0x8F19(p, e);
             v = {double(e)};
             return r;
         }},
        {"0x8F23", 0x8F, 0x23, 29,
         // milliseconds cut down to whole seconds
         {f(U8, 0, 0x23), fx(U32, 1, 345600999, 345600), f(I16, 5, 1100), f(U8, 7, 18), f(U8, 8, 3),
          f(I32, 9, -123456789), f(U32, 13, 4000000000.0), f(I32, 17, -5000), f(I16, 21, -1), f(I16, 23, 2),
          f(I16, 25, -3)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t id = K, utc = K, fix = K;
             // The longitude word 4000000000 is above the largest int32_t, so it checks that this
             // field is decoded as unsigned, while the latitude and altitude next to it are
             // negative and check the signed ones.
             uint32_t tow = K, lon = K;
             int16_t wk = K, e = K, n = K, u = K;
             int32_t lat = K, alt = K;
             short r = rpt_0x8F23(p, id, tow, wk, utc, fix, lat, lon, alt, e, n, u);
             v = {double(id), double(tow), double(wk), double(utc), double(fix), double(lat), double(lon),
                  double(alt), double(e), double(n), double(u)};
             return r;
         }},
        {"0x8F24", 0x8F, 0x24, 5, {f(I16, 1, 600), f(I16, 3, -7)},
         [](const DORVPKT& p, std::vector<double>& v) {
             int16_t a = K, b = K;
             short r = rpt_0x8F24(p, a, b);
             v = {double(a), double(b)};
             return r;
         }},
        {"0x8F25", 0x8F, 0x25, 3, {f(I16, 1, 0x0103)},
         [](const DORVPKT& p, std::vector<double>& v) {
             int16_t a = K;
             short r = rpt_0x8F25(p, a);
             v = {double(a)};
             return r;
         }},
        {"0x8F26", 0x8F, 0x26, 5, {f(I32, 1, -100000)},
         [](const DORVPKT& p, std::vector<double>& v) {
             int32_t a = K;
             short r = rpt_0x8F26(p, a);
             v = {double(a)};
             return r;
         }},
        {"0x8F27", 0x8F, 0x27, 14, {f(U32, 1, 3000000000.0), f(I16, 5, 45)},
         [](const DORVPKT& p, std::vector<double>& v) {
             // 3000000000 does not fit an int32_t, so a signed decode of the period would show.
             uint32_t a = K;
             int16_t b = K;
             short r = rpt_0x8F27(p, a, b);
             v = {double(a), double(b)};
             return r;
         }},
        {"0x8F40", 0x8F, 0x40, 11, {f(U8, 1, 5), f(U8, 2, 1), f(I16, 3, 120), f(I16, 5, -1)},
         [](const DORVPKT& p, std::vector<double>& v) {
             uint8_t fl = K, hb = K;
             int16_t toh = K, fr = K;
             char id[5] = "....";
             short r = rpt_0x8F40(p, fl, hb, toh, fr, id);
             v = {double(fl), double(hb), double(toh), double(fr)};
             return r;
         }},
    };
    return rows;
}
// clang-format on

DORVPKT build(const FIXED_ROW& row, int len) {
    // The len argument sets only the recorded length; the fields are written at their offsets
    // whatever it is.
    DORVPKT p = packet(row.code, len);
    // Byte 0 is set from the row here, so most superpacket rows start their fields at offset 1.
    // The 0x8F23 row lists byte 0 as well, because its decoder returns it, and writes the same
    // 0x23 again.
    if (row.subcode >= 0) p.buf[0] = static_cast<uint8_t>(row.subcode);
    for (const WF& w : row.fields)
        put(p.buf, w);
    return p;
}

TEST(FixedDecoders, RightLengthGivesTheEncodedValues) {
    for (const FIXED_ROW& row : fixed_rows()) {
        SCOPED_TRACE(row.name);
        std::vector<double> got;
        ASSERT_EQ(row.call(build(row, row.len), got), DORV_OK);
        // Stops the test before the loop if a lambda lists too many or too few outputs, as got and
        // fields are read with the same index.
        ASSERT_EQ(got.size(), row.fields.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const WF& w = row.fields[i];
            // A value such as 0.17 in 0x4C has no exact float form. The expected value is
            // therefore cut to float and widened again, as the decoded one is, and the two can be
            // compared exactly.
            const double want = w.type == SGL ? static_cast<float>(w.expect) : w.expect;
            EXPECT_EQ(got[i], want) << "field " << i << " at offset " << w.off;
        }
    }
}

TEST(FixedDecoders, WrongLengthIsRefusedAndLeavesOutputs) {
    for (const FIXED_ROW& row : fixed_rows()) {
        SCOPED_TRACE(row.name);
        // A len beyond the buffer or negative is a wrong length, never a read.
        for (int len : {row.len - 1, row.len + 1, -1, -32768, 257, 32767}) {
            SCOPED_TRACE(len);
            std::vector<double> got;
            // The contents are those of a valid packet and only len is wrong, so nothing but the
            // length check can cause the refusal. For the one-byte reports, row.len - 1 also
            // covers a packet without data.
            DORVPKT p = build(row, row.len);
            p.len = static_cast<int16_t>(len);
            EXPECT_EQ(row.call(p, got), DORV_BAD_LENGTH);
            // The lambda has listed the outputs after the refusal; each must still hold its preset
            // value. This checks the rule that a refused report writes nothing, not even the
            // fields that would have fitted.
            for (double g : got)
                EXPECT_EQ(g, K);
        }
    }
}

TEST(FixedDecoders, TextComesOutNulTerminated) {
    DORVPKT p = packet(0x48, 22);
    // Copies the 22 characters without the literal's own zero. Byte 22 of the data stays 0xEE, so
    // a terminator copied from the packet would not end the string properly.
    std::memcpy(p.buf, "0123456789ABCDEFGHIJKL", 22);
    char msg[23];
    // The whole array is set to 'x', the place of the terminator included, so the comparison
    // passes only when the decoder writes the zero itself.
    std::memset(msg, 'x', sizeof msg);
    ASSERT_EQ(rpt_0x48(p, msg), DORV_OK);
    EXPECT_STREQ(msg, "0123456789ABCDEFGHIJKL");

    DORVPKT q = packet(0x7F, 24);
    // The text starts after two single bytes and nine 16-bit words: 2 + 9 * 2 = 20.
    std::memcpy(q.buf + 20, "VH01", 4);
    uint8_t sc, fl;
    uint16_t x[9];
    char id[5] = "xxxx";
    ASSERT_EQ(rpt_0x7F(q, sc, fl, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8], id),
              DORV_OK);
    EXPECT_STREQ(id, "VH01");

    DORVPKT r = packet(0x8F, 11, {0x40});
    // Here the text follows the subcode, two single bytes and two 16-bit words: 1 + 2 + 4 = 7.
    std::memcpy(r.buf + 7, "CAR7", 4);
    uint8_t f1, hb;
    int16_t toh, fr;
    char id2[5];
    std::memset(id2, 'x', sizeof id2);
    ASSERT_EQ(rpt_0x8F40(r, f1, hb, toh, fr, id2), DORV_OK);
    EXPECT_STREQ(id2, "CAR7");
}

TEST(FixedDecoders, ConvertedFields) {
    // stop bits: 7 on the wire means one, anything else two
    for (auto [wire, want] : {std::pair{7, 1}, {8, 2}, {0, 2}, {1, 2}}) {
        DORVPKT p = packet(0x3D, 6, {0, 0, 0, static_cast<uint8_t>(wire), 0, 0});
        uint8_t a, b, c, stop = 0, e, g;
        ASSERT_EQ(rpt_0x3D(p, a, b, c, stop, e, g), DORV_OK);
        EXPECT_EQ(stop, want) << wire;
    }
    // slot is bits 0-2 plus one; the channel field 16 reads as channel 2
    struct {
        // Byte 1 of the report with the slot and channel it must give. 0x07 has slot bits 7 and
        // channel field 0: slot 8, channel 1. (15 << 3) | 5 gives slot 6, channel 16. Field 16
        // gives 2 instead of 17, while its neighbour 17 follows the plain rule again and gives 18,
        // so the exception covers one value only. 0xFF reaches both maxima, slot 8 and channel 32.
        uint8_t byte1, slot, chan;
    } packing[] = {{0x00, 1, 1},    {0x07, 8, 1},           {(15 << 3) | 5, 6, 16},
                   {16 << 3, 1, 2}, {(17 << 3) | 2, 3, 18}, {0xFF, 8, 32}};
    for (auto c : packing) {
        DORVPKT p = packet(0x5C, 24, {3, c.byte1});
        uint8_t prn, slot, chan, u[6];
        float x[4];
        ASSERT_EQ(rpt_0x5C(p, prn, slot, chan, u[0], u[1], x[0], x[1], x[2], x[3], u[2], u[3], u[4],
                           u[5]),
                  DORV_OK);
        EXPECT_EQ(slot, c.slot) << int(c.byte1);
        EXPECT_EQ(chan, c.chan) << int(c.byte1);
    }
    // UTM enabled only for 'E'
    for (auto [wire, want] : {std::pair{'E', 1}, {'e', 0}, {'D', 0}, {0, 0}}) {
        DORVPKT p = packet(0x8F, 3, {0x19, 0, static_cast<uint8_t>(wire)});
        // Starts at a value that is neither 0 nor 1, so the test also sees that the decoder writes
        // the 0 for a byte other than 'E'.
        uint8_t en = 9;
        ASSERT_EQ(rpt_0x8F19(p, en), DORV_OK);
        EXPECT_EQ(en, want);
    }
    // TOW truncates towards zero, exactly, over the whole word
    for (auto [ms, s] : {std::pair{0u, 0u},
                         {999u, 0u},
                         {1000u, 1u},
                         {604799999u, 604799u},
                         {4294967295u, 4294967u}}) {
        DORVPKT p = packet(0x8F, 29, {0x23});
        // 604799999 ms is one millisecond short of a week. As a float it would round up to
        // 604800000 and give 604800 s instead of 604799, so the division has to be exact. The last
        // value is the largest the word can hold: 4294967295 / 1000 is cut to 4294967.
        bPutULong(&ms, p.buf + 1);
        uint8_t id, utc, fix;
        uint32_t tow = 1, lon;
        int16_t wk, e, n, u;
        int32_t lat, alt;
        ASSERT_EQ(rpt_0x8F23(p, id, tow, wk, utc, fix, lat, lon, alt, e, n, u), DORV_OK);
        EXPECT_EQ(tow, s) << ms;
    }
}

TEST(FixedDecoders, ReportNmeaRefusesSubcodeButWritesIt) {
    const struct {
        const char* what;
        uint8_t subcode;
        int len;
        DORV_RESULT want;
        // The subcode is written whenever len is valid and there is a byte 0, even if the report
        // is then refused. With a len outside 0..256 it is left alone too.
        int sc, iv, mask; // outputs afterwards; K = untouched
    } cases[] = {
        {"subcode 0", 0, 6, DORV_OK, 0, 5, 0x0102},
        {"subcode 1 refused but written", 1, 6, DORV_BAD_LENGTH, 1, K, K},
        {"one byte short, subcode written", 0, 5, DORV_BAD_LENGTH, 0, K, K},
        {"no byte 0 to write", 0, 0, DORV_BAD_LENGTH, K, K, K},
        {"negative length", 0, -1, DORV_BAD_LENGTH, K, K, K},
        {"length beyond the buffer", 0, 300, DORV_BAD_LENGTH, K, K, K},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All six head bytes are stored whatever c.len says, so the short and the invalid lengths
        // are refused because of len and not because bytes are absent. The mask bytes 00 00 01 02
        // give 0x0102.
        DORVPKT p = packet(0x7B, c.len, {c.subcode, 5, 0x00, 0x00, 0x01, 0x02});
        uint8_t sc = K, iv = K;
        int32_t mask = K;
        EXPECT_EQ(rpt_0x7B(p, sc, iv, mask), c.want);
        EXPECT_EQ(sc, c.sc);
        EXPECT_EQ(iv, c.iv);
        EXPECT_EQ(mask, c.mask);
    }
}

// ---- Content-dependent decoders -----------------------------------------

TEST(SignalLevels, CountSetsTheLength) {
    uint8_t n = K, prn[RPT_0x47_MAX_SVS];
    float snr[RPT_0x47_MAX_SVS];
    fill(prn);
    fill(snr);
    // The expected length is 1 + 5 * count, so a report without satellites is valid with its count
    // byte alone.
    DORVPKT p = packet(0x47, 1, {0});
    ASSERT_EQ(rpt_0x47(p, n, prn, snr), DORV_OK);
    EXPECT_EQ(n, 0);

    p = packet(0x47, 16, {3});
    for (int i = 0; i < 3; ++i) {
        // Entry i takes five bytes from 1 + 5 * i: the PRN, then the level as a float. Three
        // entries use bytes 1 to 15, which makes the length 16.
        put(p.buf, f(U8, 1 + 5 * i, 10 + i));
        put(p.buf, f(SGL, 2 + 5 * i, 40.5 + i));
    }
    // Preset again, so that the zero expected in prn[3] below must come from this call and not
    // from the one before.
    fill(prn);
    ASSERT_EQ(rpt_0x47(p, n, prn, snr), DORV_OK);
    EXPECT_EQ(n, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(prn[i], 10 + i);
        EXPECT_EQ(snr[i], 40.5f + i);
    }
    EXPECT_EQ(prn[3], 0); // nothing stale beyond the count

    // 15 and 17 do not match the count 3, 0 leaves no count byte, and -1 and 300 are outside the
    // valid range. The count must not be written in any of these cases.
    for (int len : {15, 17, 0, -1, 300}) {
        n = K;
        p.len = static_cast<int16_t>(len);
        EXPECT_EQ(rpt_0x47(p, n, prn, snr), DORV_BAD_LENGTH) << len;
        EXPECT_EQ(n, K);
    }
    // The most a packet can hold, and a count that cannot fit.
    p = packet(0x47, 256, {51});
    // 1 + 5 * 51 = 256 fills the data buffer exactly and also the output arrays.
    ASSERT_EQ(rpt_0x47(p, n, prn, snr), DORV_OK);
    EXPECT_EQ(n, 51);
    // 255 entries would need 1 + 5 * 255 = 1276 bytes. The count must be refused before it is used
    // as a loop limit, as the arrays end at 51.
    p.buf[0] = 255;
    EXPECT_EQ(rpt_0x47(p, n, prn, snr), DORV_BAD_LENGTH);
}

TEST(SatelliteSelection, CountIsWrittenBeforeTheChecks) {
    uint8_t n = K, manual = K, ndim = K, prn[RPT_0x6D_MAX_SVS];
    float pd = K, hd = K, vd = K, td = K;
    fill(prn);
    // Byte 0 packs three fields. 0x44 has 4 in its high half, the number of satellites; bit 3 is
    // clear, so the mode is not manual; the low three bits give ndim 4. The length is 17 + 4 = 21:
    // byte 0, four floats and one byte per satellite.
    DORVPKT p = packet(0x6D, 21, {0x44});
    put(p.buf, f(SGL, 1, 1.5));
    put(p.buf, f(SGL, 5, 2.5));
    put(p.buf, f(SGL, 9, 3.5));
    put(p.buf, f(SGL, 13, 4.5));
    for (int i = 0; i < 4; ++i)
        p.buf[17 + i] = static_cast<uint8_t>(5 + i);
    ASSERT_EQ(rpt_0x6D(p, n, manual, ndim, pd, hd, vd, td, prn), DORV_OK);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(manual, 0);
    EXPECT_EQ(ndim, 4);
    EXPECT_EQ(pd, 1.5f);
    EXPECT_EQ(hd, 2.5f);
    EXPECT_EQ(vd, 3.5f);
    EXPECT_EQ(td, 4.5f);
    EXPECT_EQ(prn[0], 5);
    EXPECT_EQ(prn[3], 8);
    // The entry after the last satellite held K before the call, so the decoder clears the rest of
    // the list.
    EXPECT_EQ(prn[4], 0);

    struct {
        uint8_t b0;
        int len;
        // The number of satellites is written even though the report is refused. The first four
        // rows have a length one off from 17 + count. The last two have the matching length, 17 +
        // 13 = 30 and 17 + 15 = 32, and are refused because the count is above 12.
        int nsvs; // as written
    } refused[] = {{0x44, 20, 4},  {0x44, 22, 4},  {0xC4, 28, 12},
                   {0xC4, 30, 12}, {0xD0, 30, 13}, {0xF3, 32, 15}};
    for (auto c : refused) {
        n = K;
        // Preset again for each row, so a write in one round cannot hide behind the value left by
        // an earlier one.
        manual = ndim = K;
        pd = K;
        p.buf[0] = c.b0;
        p.len = static_cast<int16_t>(c.len);
        EXPECT_EQ(rpt_0x6D(p, n, manual, ndim, pd, hd, vd, td, prn), DORV_BAD_LENGTH) << int(c.b0);
        EXPECT_EQ(n, c.nsvs);
        EXPECT_EQ(manual, K);
        EXPECT_EQ(ndim, K);
        EXPECT_EQ(pd, K);
    }
    // Eight satellites in manual mode; receivers of a later generation
    // send up to twelve, each of which is listed.
    p = packet(0x6D, 25, {0x8B});
    // 0x8B is 8 satellites, bit 3 set and ndim 3. manual_mode is the masked bit and not a truth
    // value, so it comes out as 8 and not as 1.
    ASSERT_EQ(rpt_0x6D(p, n, manual, ndim, pd, hd, vd, td, prn), DORV_OK);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(manual, 8);
    EXPECT_EQ(ndim, 3);
    for (int count : {9, 12}) {
        // For 9 and 12 satellites byte 0 is 0x9C and 0xCC: the count, the manual bit and ndim 4.
        // The lengths are 26 and 29, the latter being the longest that the decoder accepts.
        p = packet(0x6D, 17 + count, {static_cast<uint8_t>(count << 4 | 0x0C)});
        for (int i = 0; i < count; ++i)
            p.buf[17 + i] = static_cast<uint8_t>(20 + i);
        // Without this the zero entries after the ninth satellite could be left over from the call
        // before.
        fill(prn);
        ASSERT_EQ(rpt_0x6D(p, n, manual, ndim, pd, hd, vd, td, prn), DORV_OK) << count;
        EXPECT_EQ(n, count);
        EXPECT_EQ(manual, 8);
        EXPECT_EQ(ndim, 4);
        for (int i = 0; i < RPT_0x6D_MAX_SVS; ++i)
            EXPECT_EQ(prn[i], i < count ? 20 + i : 0) << count << " satellites, entry " << i;
    }
}

TEST(ReceiverConfig, TwoSubcodesTwoLayouts) {
    // Same values at each subcode's own offsets.
    struct {
        uint8_t sub;
        // Offsets of the fields after byte 3. Bytes 0 to 3 are the subcode, operating mode, DGPS
        // mode and dynamics code in both layouts, and both reports are 40 bytes long, so only the
        // subcode tells which offsets apply.
        int track, elev, cno, dop, sw, age;
    } layouts[] = {{0, 4, 5, 9, 13, 17, 21}, {3, 6, 12, 16, 20, 24, 35}};
    for (auto l : layouts) {
        SCOPED_TRACE(int(l.sub));
        DORVPKT p = packet(0xBB, 40, {l.sub, 4, 1, 2});
        // The bytes between the fields stay 0xEE, so using the offsets of the other layout would
        // give wrong values.
        put(p.buf, f(U8, l.track, 1));
        put(p.buf, f(SGL, l.elev, 0.175));
        put(p.buf, f(SGL, l.cno, 6.5));
        put(p.buf, f(SGL, l.dop, 12));
        put(p.buf, f(SGL, l.sw, 5));
        put(p.buf, f(U8, l.age, 30));
        DORV_RCVR_CFG c{};
        ASSERT_EQ(rpt_0xBB(p, c), DORV_OK);
        EXPECT_EQ(c.bSubcode, l.sub);
        EXPECT_EQ(c.operating_mode, 4);
        EXPECT_EQ(c.dgps_mode, 1);
        EXPECT_EQ(c.dyn_code, 2);
        EXPECT_EQ(c.trackmode, 1);
        EXPECT_EQ(c.elev_mask, 0.175f);
        EXPECT_EQ(c.cno_mask, 6.5f);
        EXPECT_EQ(c.dop_mask, 12.0f);
        EXPECT_EQ(c.dop_switch, 5.0f);
        EXPECT_EQ(c.dgps_age_limit, 30);
    }

    // The length is right and the subcode is neither 0 nor 3: bSubcode is written so that the
    // caller can see what came, and the other members stay as they were.
    DORV_RCVR_CFG c{K, K, K, K, K, K, K, K, K, K};
    DORVPKT p = packet(0xBB, 40, {1, 4, 1, 2});
    EXPECT_EQ(rpt_0xBB(p, c), DORV_BAD_LENGTH);
    EXPECT_EQ(c.bSubcode, 1);
    EXPECT_EQ(c.operating_mode, K);
    EXPECT_EQ(c.elev_mask, K);

    c.bSubcode = K;
    // Now the subcode is valid and only the length is wrong. bSubcode must stay untouched here, so
    // the length has to be checked before the subcode is stored.
    p.buf[0] = 0;
    for (int len : {39, 41, -1, 1000}) {
        p.len = static_cast<int16_t>(len);
        EXPECT_EQ(rpt_0xBB(p, c), DORV_BAD_LENGTH);
        EXPECT_EQ(c.bSubcode, K);
    }
}

TEST(PositionVelocity, ScalesSignsAndLongitudeWrap) {
    DORVPKT p = packet(0x8F, 56, {0x20});
    // Clears the 0xEE filling, because the test looks at every satellite entry and the bit fields
    // and sets only the bytes it needs.
    std::memset(p.buf + 1, 0, 55);
    put(p.buf, f(I16, 2, 1000));
    put(p.buf, f(I16, 4, -1000));
    // The most negative 16-bit value: -32768 * 0.005 m/s = -163.84 m/s. It shows that the product
    // is formed in a wider type.
    put(p.buf, f(I16, 6, -32768));
    put(p.buf, f(U32, 8, 345600123));
    // Angles are sent with 2^31 units for pi, so -0x20000000 is a quarter of pi, negative. The
    // longitude uses the same unit but is unsigned on the wire, from 0 up to 2 pi, and the decoder
    // moves it into the range -pi to pi.
    put(p.buf, f(I32, 12, -0x20000000)); // -pi/4
    put(p.buf, f(U32, 16, 0xC0000000u)); // 3pi/2 -> -pi/2
    put(p.buf, f(I32, 20, -12345));
    // All the other bits are set, so the test fails if the decoder takes the whole byte for the
    // scale instead of bit 0.
    p.buf[24] = 0xFE; // bit 0 clear: 0.005 m/s
    p.buf[26] = 0;    // datum index -1
    p.buf[27] = 0x42;
    p.buf[28] = 6;
    put(p.buf, f(I16, 30, 1100));
    // Eight pairs of bytes. The low six bits of the first byte are the PRN; its top two bits are
    // bits 9 and 8 of the IODC, and the second byte is the rest. 5F FF, for example, is binary 01
    // 011111 and 11111111: PRN 0x1F, IODC 0x1FF. C0 00 has PRN 0 and still an IODC of 0x300.
    const uint8_t sv[16] = {0x01, 0x10, 0x5F, 0xFF, 0xC0, 0x00, 0x80, 0x02,
                            0x3F, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x41, 0x80};
    std::memcpy(p.buf + 32, sv, 16);

    uint8_t id, info, nsvs, prn[RPT_0x8F20_SVS];
    double vel[3], tof, lat, lon, alt;
    int16_t datum, week, iodc[RPT_0x8F20_SVS];
    ASSERT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
              DORV_OK);
    EXPECT_EQ(id, 0x20);
    EXPECT_DOUBLE_EQ(vel[0], 5.0);
    EXPECT_DOUBLE_EQ(vel[1], -5.0);
    EXPECT_DOUBLE_EQ(vel[2], -163.84);
    EXPECT_DOUBLE_EQ(tof, 345600.123);
    // The angles go through a product with pi, so they are compared with a tolerance; the decimal
    // scalings are compared to within a few units in the last place.
    EXPECT_NEAR(lat, -M_PI / 4, 1e-12);
    EXPECT_NEAR(lon, -M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(alt, -12.345);
    EXPECT_EQ(datum, -1);
    EXPECT_EQ(info, 0x42);
    EXPECT_EQ(nsvs, 6);
    EXPECT_EQ(week, 1100);
    const uint8_t want_prn[8] = {1, 0x1F, 0, 0, 0x3F, 0, 0x3F, 1};
    const int16_t want_iodc[8] = {0x10, 0x1FF, 0x300, 0x202, 0x01, 0x00, 0x3FF, 0x180};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(prn[i], want_prn[i]) << i;
        EXPECT_EQ(iodc[i], want_iodc[i]) << i;
    }

    // Bit 0 set: 0.02 m/s. Longitude just below and at pi stays, above wraps.
    p.buf[24] = 0x01;
    // One unit below pi, the largest value that needs no wrap.
    put(p.buf, f(U32, 16, 0x7FFFFFFFu));
    ASSERT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
              DORV_OK);
    EXPECT_DOUBLE_EQ(vel[0], 20.0);
    EXPECT_GT(lon, 3.14159);
    // One unit above pi, so 2 pi is subtracted and the result lies just above -pi.
    put(p.buf, f(U32, 16, 0x80000001u));
    ASSERT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
              DORV_OK);
    EXPECT_LT(lon, -3.14159);
    // One unit below a full turn. After the wrap this is -pi / 2^31, about -1.5e-9, which is the
    // reason for the narrow limits below.
    put(p.buf, f(U32, 16, 0xFFFFFFFFu));
    ASSERT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
              DORV_OK);
    EXPECT_LT(lon, 0.0);
    EXPECT_GT(lon, -1e-8);

    id = K;
    // Only 56 and 64 are valid. 57 and 63 lie between them and must be refused as well, so a check
    // for at least 56 bytes would not do.
    for (int len : {55, 57, 63, 65, 0, -1}) {
        p.len = static_cast<int16_t>(len);
        EXPECT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
                  DORV_BAD_LENGTH);
        EXPECT_EQ(id, K);
        uint8_t n = K, extra[RPT_0x8F20_EXTRA], utc = K;
        // The two companion decoders read the same report and must apply the same length rule,
        // otherwise a caller could get an offset or extra bytes from a report whose position was
        // refused.
        EXPECT_EQ(rpt_0x8F20_extra(p, n, extra), DORV_BAD_LENGTH) << len;
        EXPECT_EQ(rpt_0x8F20_utc(p, utc), DORV_BAD_LENGTH) << len;
        EXPECT_EQ(n, K);
        EXPECT_EQ(utc, K);
    }
}

TEST(PositionVelocity, LaterReceiversAppendEightBytes) {
    // The same fields at the same places; the extra bytes are passed on.
    DORVPKT p = packet(0x8F, 64, {0x20});
    // Byte 24 is not set here and stays 0xEE. Its bit 0 is clear, which selects 0.005 m/s and
    // makes 1000 come out as 5.0. With an odd filling byte in packet() the expected velocity would
    // be 20.0.
    put(p.buf, f(I16, 2, 1000));
    put(p.buf, f(U32, 8, 345600123));
    // Nine satellites are announced while the report lists eight. The number is passed on as
    // received, so it must not be used as a limit for prn or iodc.
    p.buf[28] = 9;
    p.buf[29] = 18;
    put(p.buf, f(I16, 30, 2300));
    p.buf[32] = 0x45; // PRN 5, IODC 9-8 = 1
    p.buf[33] = 0x02;
    const uint8_t tail[8] = {0xDE, 0xAD, 0x00, 0x10, 0x03, 0xFF, 0x7F, 0x80};
    std::memcpy(p.buf + 56, tail, 8);

    uint8_t id, info, nsvs, prn[RPT_0x8F20_SVS];
    double vel[3], tof, lat, lon, alt;
    int16_t datum, week, iodc[RPT_0x8F20_SVS];
    ASSERT_EQ(rpt_0x8F20(p, id, vel, tof, lat, lon, alt, datum, info, nsvs, week, prn, iodc),
              DORV_OK);
    EXPECT_EQ(id, 0x20);
    EXPECT_DOUBLE_EQ(vel[0], 5.0);
    EXPECT_DOUBLE_EQ(tof, 345600.123);
    EXPECT_EQ(nsvs, 9);
    EXPECT_EQ(week, 2300);
    EXPECT_EQ(prn[0], 5);
    EXPECT_EQ(iodc[0], 0x102);
    uint8_t utc = K;
    ASSERT_EQ(rpt_0x8F20_utc(p, utc), DORV_OK);
    EXPECT_EQ(utc, 18);

    uint8_t n = K, extra[RPT_0x8F20_EXTRA];
    fill(extra);
    ASSERT_EQ(rpt_0x8F20_extra(p, n, extra), DORV_OK);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(std::memcmp(extra, tail, 8), 0);
    // The specified length has none, and leaves no stale bytes.
    p.len = 56;
    // The eight bytes are still in buf, but len no longer covers them. The decoder has to go by
    // len, report 0 and clear the values that the previous call left in extra.
    ASSERT_EQ(rpt_0x8F20_extra(p, n, extra), DORV_OK);
    EXPECT_EQ(n, 0);
    for (uint8_t b : extra)
        EXPECT_EQ(b, 0);
}

// 0x58: header, then a data block of data_length bytes.
struct SYSDATA {
    // The header outputs start at K and the structures at zero. A test can thus see whether the
    // header was written and whether a structure other than the one for the data type was touched.
    uint8_t op = K, type = K, prn = K, dlen = K;
    ALM_INFO alm{};
    ALH_PARMS alh{};
    ION_INFO ion{};
    UTC_INFO utc{};
    NAV_INFO nav{};
    // Decodes into the members, which keep their values between runs. Tests that check for
    // untouched outputs therefore take a new SYSDATA or reuse one that was refused.
    short run(const DORVPKT& p) {
        return rpt_0x58(p, op, type, prn, dlen, alm, alh, ion, utc, nav);
    }
};

DORVPKT sysdata(uint8_t type, int dlen) {
    // The header is op_code 2, the data type, PRN 17 and data_length, so the block starts at
    // offset 4 and the packet is dlen + 4 bytes long.
    DORVPKT p = packet(0x58, dlen + 4, {2, type, 17, static_cast<uint8_t>(dlen)});
    return p;
}

TEST(SystemData, EveryDataTypeWithItsLength) {
    { // almanac
        DORVPKT p = sysdata(2, 66);
        put(p.buf, f(U8, 4, 0x90));
        put(p.buf, f(U8, 5, 0));
        // Fifteen floats from offset 6 to 65 in the order of the members of ALM_INFO, from e = 0.5
        // to t_zc = 14.5. M_0 is the eighth, hence 7.5. With the two bytes before and the two
        // words after them the block has 2 + 60 + 4 = 66 bytes.
        for (const WF& w : list(SGL, 6, 15, 0.5))
            put(p.buf, w);
        put(p.buf, f(I16, 66, 1100));
        put(p.buf, f(I16, 68, 76));
        SYSDATA s;
        ASSERT_EQ(s.run(p), DORV_OK);
        EXPECT_EQ(s.op, 2);
        EXPECT_EQ(s.type, 2);
        EXPECT_EQ(s.prn, 17);
        EXPECT_EQ(s.dlen, 66);
        EXPECT_EQ(s.alm.t_oa_raw, 0x90);
        EXPECT_EQ(s.alm.e, 0.5f);
        EXPECT_EQ(s.alm.M_0, 7.5f);
        EXPECT_EQ(s.alm.t_zc, 14.5f);
        EXPECT_EQ(s.alm.weeknum, 1100);
        EXPECT_EQ(s.alm.wn_oa, 76);
        EXPECT_EQ(s.nav.t_ephem, 0.0f); // other structures untouched
    }
    { // health page, raw
        DORVPKT p = sysdata(3, 37);
        for (int i = 0; i < 37; ++i)
            p.buf[4 + i] = static_cast<uint8_t>(i * 3);
        SYSDATA s;
        ASSERT_EQ(s.run(p), DORV_OK);
        EXPECT_EQ(std::memcmp(s.alh.raw, p.buf + 4, 37), 0);
    }
    { // ionosphere
        DORVPKT p = sysdata(4, 40);
        // The eight floats begin at offset 12, eight bytes into the block, and end with it: 8 + 8
        // * 4 = 40.
        for (const WF& w : list(SGL, 12, 8, 1))
            put(p.buf, w);
        SYSDATA s;
        ASSERT_EQ(s.run(p), DORV_OK);
        EXPECT_EQ(s.ion.alpha_0, 1.0f);
        EXPECT_EQ(s.ion.alpha_3, 4.0f);
        EXPECT_EQ(s.ion.beta_0, 5.0f);
        EXPECT_EQ(s.ion.beta_3, 8.0f);
    }
    { // UTC
        DORVPKT p = sysdata(5, 39);
        // The first field is 13 bytes into the block. The last of the four words ends at offset
        // 43, which is 4 + 39.
        put(p.buf, f(DBL, 17, -1.0 / 3));
        put(p.buf, f(SGL, 25, 2.5));
        put(p.buf, f(I16, 29, 18));
        put(p.buf, f(SGL, 31, 405504));
        for (const WF& w : list(I16, 35, 4, 1100))
            put(p.buf, w);
        SYSDATA s;
        ASSERT_EQ(s.run(p), DORV_OK);
        EXPECT_EQ(s.utc.A_0, -1.0 / 3);
        EXPECT_EQ(s.utc.A_1, 2.5f);
        EXPECT_EQ(s.utc.delta_t_LS, 18);
        EXPECT_EQ(s.utc.t_ot, 405504.0f);
        EXPECT_EQ(s.utc.WN_t, 1100);
        EXPECT_EQ(s.utc.WN_LSF, 1101);
        EXPECT_EQ(s.utc.DN, 1102);
        EXPECT_EQ(s.utc.delta_t_LSF, 1103);
    }
    { // ephemeris: a few fields from each part, offsets counted from the block
        DORVPKT p = sysdata(6, 167);
        // Start of the block in the packet data, so the offsets below can be read as positions
        // inside the ephemeris. The last double ends at 159 + 8 = 167, the full block.
        const int d = 4;
        put(p.buf, f(U8, d + 0, 23));
        put(p.buf, f(SGL, d + 1, 3600.5));
        put(p.buf, f(I16, d + 5, 1099));
        put(p.buf, f(U8, d + 10, 0x3F));
        put(p.buf, f(I16, d + 11, 0x155));
        put(p.buf, f(SGL, d + 33, 2.0));
        put(p.buf, f(U8, d + 37, 0x55));
        put(p.buf, f(DBL, d + 47, 1.0 / 7));
        put(p.buf, f(DBL, d + 59, 0.0123));
        put(p.buf, f(SGL, d + 123, -1.5));
        // The fields after IDOT are doubles again at 127 to 166. Reading the last one correctly
        // shows that the offsets of the mixed float and double part before it add up.
        put(p.buf, f(DBL, d + 127, 26560000.5));
        put(p.buf, f(DBL, d + 159, -7.25e-5));
        SYSDATA s;
        ASSERT_EQ(s.run(p), DORV_OK);
        EXPECT_EQ(s.nav.sv_number, 23);
        EXPECT_EQ(s.nav.t_ephem, 3600.5f);
        EXPECT_EQ(s.nav.ephclk.weeknum, 1099);
        EXPECT_EQ(s.nav.ephclk.SV_health, 0x3F);
        EXPECT_EQ(s.nav.ephclk.IODC, 0x155);
        EXPECT_EQ(s.nav.ephclk.SVacc, 2.0f);
        EXPECT_EQ(s.nav.ephorb.IODE, 0x55);
        EXPECT_EQ(s.nav.ephorb.M_0, 1.0 / 7);
        EXPECT_EQ(s.nav.ephorb.e, 0.0123);
        EXPECT_EQ(s.nav.ephorb.IDOT, -1.5f);
        EXPECT_EQ(s.nav.ephorb.Axis, 26560000.5);
        EXPECT_EQ(s.nav.ephorb.ODOT_n, -7.25e-5);
    }
}

TEST(SystemData, WrongLengthsAndOtherTypes) {
    struct {
        const char* what;
        uint8_t type;
        int dlen;
        // Overrides the packet length to make it disagree with data_length. Both are checked: a
        // known type needs its own data_length, and each op_code 2 report needs a length of
        // data_length + 4.
        int len; // packet length; -1 means dlen + 4
        DORV_RESULT want;
    } cases[] = {
        {"almanac one short", 2, 65, -1, DORV_BAD_LENGTH},
        {"almanac one long", 2, 67, -1, DORV_BAD_LENGTH},
        {"health 36", 3, 36, -1, DORV_BAD_LENGTH},
        {"ionosphere 39", 4, 39, -1, DORV_BAD_LENGTH},
        {"utc 40", 5, 40, -1, DORV_BAD_LENGTH},
        {"ephemeris 166", 6, 166, -1, DORV_BAD_LENGTH},
        {"length disagrees with data_length", 2, 66, 69, DORV_BAD_LENGTH},
        {"unknown type, any length", 9, 11, -1, DORV_OK},
        {"unknown type, packet shorter", 9, 11, 14, DORV_BAD_LENGTH},
        {"no data_length byte", 9, 0, 3, DORV_BAD_LENGTH},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        DORVPKT p = sysdata(c.type, c.dlen);
        if (c.len >= 0) p.len = static_cast<int16_t>(c.len);
        SYSDATA s;
        EXPECT_EQ(s.run(p), c.want);
        if (c.want != DORV_OK) {
            EXPECT_EQ(s.op, K);
            EXPECT_EQ(s.type, K);
            EXPECT_EQ(s.prn, K);
            EXPECT_EQ(s.dlen, K);
        } else {
            // An unknown type with consistent lengths is accepted, so the caller gets the header
            // and has to look at the type itself before using a structure.
            EXPECT_EQ(s.type, c.type);
            EXPECT_EQ(s.prn, 17);
            EXPECT_EQ(s.dlen, c.dlen);
            EXPECT_EQ(s.alm.e, 0.0f);
        }
    }
    // Any op_code but 2 is a three-byte header and nothing else.
    DORVPKT p = packet(0x58, 3, {1, 2, 5});
    SYSDATA s;
    ASSERT_EQ(s.run(p), DORV_OK);
    EXPECT_EQ(s.op, 1);
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.prn, 5);
    EXPECT_EQ(s.dlen, K);
    // The same contents with one byte more are refused: without op_code 2 the length must be
    // exactly 3.
    p.len = 4;
    SYSDATA t;
    EXPECT_EQ(t.run(p), DORV_BAD_LENGTH);
    EXPECT_EQ(t.op, K);
    p.len = 2;
    EXPECT_EQ(t.run(p), DORV_BAD_LENGTH);
}

// A carrier-phase report with n blocks, its length word consistent.
DORVPKT carrier_phase(int n, int announced = -1) {
    // 21 bytes of header, 27 per block, then two bytes of checksum and one of postamble. Eight
    // blocks make 240 bytes; nine would make 267, more than the buffer holds, so the packet is cut
    // to 256.
    const int len = 24 + 27 * n;
    DORVPKT p = packet(0x6F, len > 256 ? 256 : len, {0x01, 0xAA});
    // The length word counts the data without one byte. It is taken from the length after the cut,
    // so that the nine-block packet is consistent here and is refused for its block count.
    const int16_t length = static_cast<int16_t>(p.len - 1);
    bPutShort(&length, p.buf + 2);
    put(p.buf, f(DBL, 4, 302400.25));
    put(p.buf, f(DBL, 12, -0.000123));
    p.buf[20] = static_cast<uint8_t>(announced < 0 ? n : announced);
    // The second condition keeps the writes inside the packet. With n = 9 and 256 bytes the ninth
    // block would end at 21 + 27 * 9 = 264 and is left out.
    for (int i = 0; i < n && 21 + 27 * (i + 1) <= p.len; ++i) {
        uint8_t* b = p.buf + 21 + 27 * i;
        b[0] = static_cast<uint8_t>(i + 1);
        b[1] = 0x80;
        b[2] = 0;
        // Stored as a byte and decoded as signed: -5 is 0xFB on the wire.
        b[3] = static_cast<uint8_t>(-5 - i);
        // The offsets from here on count from the start of the block. The fields fill it without
        // gaps up to the float at 23, which ends at 27.
        put(b, f(I16, 4, 270 - i));
        b[6] = static_cast<uint8_t>(40 + i);
        put(b, f(DBL, 7, 20000000.5 + i));
        put(b, f(DBL, 15, -1234567.125 - i));
        put(b, f(SGL, 23, 1500.5f + i));
    }
    // The checksum and the postamble are placed from the end of the packet, wherever the blocks
    // stop. The same -2 is accepted for each number of blocks: the decoder passes the checksum on
    // and does not compare it with the data.
    put(p.buf, f(I16, p.len - 3, -2));
    p.buf[p.len - 1] = 0x55;
    return p;
}

TEST(CarrierPhase, ZeroOneAndEightBlocks) {
    for (int n : {0, 1, 8}) {
        SCOPED_TRACE(n);
        DORVPKT p = carrier_phase(n);
        cph1_msg_struct m{};
        // The expected zero further down shows that blocks beyond the announced number are cleared
        // and hold nothing from an earlier report.
        m.sv_blocks[7].prn = K;
        ASSERT_EQ(rpt_0x6F01(p, m), DORV_OK);
        EXPECT_EQ(m.subcode, 1);
        EXPECT_EQ(m.preamble, 0xAA);
        EXPECT_EQ(m.length, p.len - 1);
        EXPECT_EQ(m.receive_time, 302400.25);
        EXPECT_EQ(m.clock_offset, -0.000123);
        EXPECT_EQ(m.numsvs, n);
        for (int i = 0; i < n; ++i) {
            const cph1_datablock_struct& s = m.sv_blocks[i];
            EXPECT_EQ(s.prn, i + 1);
            EXPECT_EQ(s.flagbyte, 0x80);
            EXPECT_EQ(s.elev, -5 - i);
            EXPECT_EQ(s.azim, 270 - i);
            EXPECT_EQ(s.signal_strength, 40 + i);
            EXPECT_EQ(s.pseudorange, 20000000.5 + i);
            EXPECT_EQ(s.carrier_phase, -1234567.125 - i);
            EXPECT_EQ(s.Doppler, 1500.5f + i);
        }
        if (n < 8) {
            EXPECT_EQ(m.sv_blocks[7].prn, 0);
        }
        EXPECT_EQ(m.checksum, -2);
        EXPECT_EQ(m.postamble, 0x55);
    }
}

TEST(CarrierPhase, RefusesWhatCannotBeUnpacked) {
    struct {
        const char* what;
        DORVPKT p;
    } cases[] = {
        {"nine blocks announced and sent as far as they fit", carrier_phase(9)},
        {"nine blocks announced in a one-block report", carrier_phase(1, 9)},
        {"two blocks announced in a one-block report", carrier_phase(1, 2)},
        {"255 blocks announced", carrier_phase(8, 255)},
    };
    for (auto& c : cases) {
        cph1_msg_struct m{};
        m.numsvs = K;
        EXPECT_EQ(rpt_0x6F01(c.p, m), DORV_BAD_LENGTH) << c.what;
        EXPECT_EQ(m.numsvs, K) << c.what;
    }
    // The length word must match the data length.
    DORVPKT p = carrier_phase(2);
    cph1_msg_struct m{};
    // The length word in the packet is 77, which fits only len 78. 23 is below the 24 bytes of a
    // report without blocks, and with 3 or fewer the length word itself is not complete, so it
    // must not be read before len is checked.
    for (int len : {p.len - 1, p.len + 1, 23, 3, 2, 0, -1, 300}) {
        DORVPKT q = p;
        q.len = static_cast<int16_t>(len);
        EXPECT_EQ(rpt_0x6F01(q, m), DORV_BAD_LENGTH) << len;
    }
    // The reverse case: len is right and the length word is one too high, 78 instead of 77.
    const int16_t wrong = static_cast<int16_t>(p.len);
    bPutShort(&wrong, p.buf + 2);
    EXPECT_EQ(rpt_0x6F01(p, m), DORV_BAD_LENGTH);
    // m was zeroed once and passed to all the refused calls, so this shows that none of them wrote
    // the number of satellites.
    EXPECT_EQ(m.numsvs, 0);
}

} // namespace
