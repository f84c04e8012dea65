// The layouts drive both directions: what dorv_pack writes, dorv_unpack reads
// back, for every layout in the tables; and the converted field types write
// the bytes their decoders expect.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "rpt_layout.h"

namespace {

// ---- Every layout, packed and unpacked --------------------------------------

template <class T> struct BOX { T v; };

// What a field takes when packing and gives when unpacking.
template <const DORV_LAYOUT& L, int I> struct FIELD_IO {
    // Keeping the table entry as a constant lets its type and count pick the types below. A count
    // of 1 gives a plain value and a larger one an array. Text goes in as a pointer and comes back
    // in count + 1 characters, the last for the terminator.
    static constexpr DORV_LAYOUT_FIELD f = L.fields[I];
    using H = typename dorv_ft_host<f.type>::type;
    using Value = std::conditional_t<f.count == 1, H, H[f.count]>;
    using In = std::conditional_t<f.type == FT_CHARS, const char*, Value>;
    using Out = std::conditional_t<f.type == FT_CHARS, char[f.count + 1], Value>;
};

// A value for each element that no other element of the layout shares, in
// the range its conversion can carry.
template <DORV_FT T> typename dorv_ft_host<T>::type sample(int seed) {
    using H = typename dorv_ft_host<T>::type;
    // Unsigned samples have their top bit set and the signed integer ones are negative, so a value
    // read back with the wrong sign or width shows up. FT_SLOT stays within 1 to 8 and FT_CHAN
    // within 18 to 32, the ranges their shared byte can hold. A new field type needs its own
    // branch.
    if constexpr (T == FT_U8 || T == FT_LOW_BYTE)
        return static_cast<H>(0x80 + seed);
    else if constexpr (T == FT_S8)
        return static_cast<H>(-seed);
    else if constexpr (T == FT_I16)
        return static_cast<H>(-97 * seed - 3);
    else if constexpr (T == FT_U16)
        return static_cast<H>(40000 + seed);
    else if constexpr (T == FT_I32)
        return -1000003 * seed;
    else if constexpr (T == FT_U32)
        return 0x80000000u + 7u * static_cast<uint32_t>(seed);
    else if constexpr (T == FT_SGL)
        return 1.5f * static_cast<float>(seed) - 100.25f;
    else if constexpr (T == FT_DBL)
        return 1e6 * seed + 1.0 / 3.0;
    else if constexpr (T == FT_STOP_BITS)
        return static_cast<H>(seed % 2 ? 1 : 2);
    else if constexpr (T == FT_SLOT)
        return static_cast<H>(1 + seed % 8);
    else if constexpr (T == FT_CHAN)
        return static_cast<H>(18 + seed % 15); // up to 32, the top bits
    else if constexpr (T == FT_IS_E)
        return 1;
    else if constexpr (T == FT_MSEC_SEC)
        return 345600999u + static_cast<uint32_t>(seed);
}

// What the decoder gives back for a packed element.
template <DORV_FT T> typename dorv_ft_host<T>::type decoded(typename dorv_ft_host<T>::type v) {
    // Of the sampled types, only this one comes back changed: with seed 1, 345601000 is packed and
    // 345601 is expected.
    if constexpr (T == FT_MSEC_SEC)
        return v / 1000;
    else
        return v;
}

// Seeds start at 1, so the first FT_S8 or FT_I32 sample is not a zero that a cleared buffer would
// match too. Neighbouring fields start 3 apart: element 1 of field 2 gets 1 + 6 + 1 = 8.
constexpr int seed_of(int field, int k) {
    return 1 + 3 * field + k;
}

// In is deduced from the tuple member, either a value, an array or a pointer. The branches must be
// if constexpr, because indexing a plain value or assigning to an array would not compile.
template <const DORV_LAYOUT& L, int I, class In> void fill(In& in) {
    constexpr DORV_LAYOUT_FIELD f = L.fields[I];
    if constexpr (f.type == FT_CHARS)
        in = "AB"; // short, so the pad shows
    else if constexpr (f.count == 1)
        in = sample<f.type>(seed_of(I, 0));
    else
        for (int k = 0; k < f.count; ++k)
            in[k] = sample<f.type>(seed_of(I, k));
}

template <const DORV_LAYOUT& L, int I, class In, class Out>
void expect_field(const In& in, const Out& out) {
    // Uses the same branches as fill, so the two must change together.
    constexpr DORV_LAYOUT_FIELD f = L.fields[I];
    SCOPED_TRACE(f.name);
    if constexpr (f.type == FT_CHARS) {
        // The expected text is the full field width in pad characters with "AB" laid over the
        // front. The 2 is the length of fill's text, so a text field must hold at least two
        // characters.
        std::string want(f.count, f.pad);
        want.replace(0, 2, in);
        EXPECT_EQ(std::string(out, f.count), want);
        // The terminator lies outside the field's width, which is why the comparison above is
        // given an explicit length.
        EXPECT_EQ(out[f.count], '\0');
    } else if constexpr (f.count == 1) {
        // A superpacket's subcode byte stays the subcode.
        if (L.rpt >= 256 && f.off == 0)
            EXPECT_EQ(out, L.rpt - 256);
        else
            EXPECT_EQ(out, decoded<f.type>(in));
    } else {
        for (int k = 0; k < f.count; ++k)
            EXPECT_EQ(out[k], decoded<f.type>(in[k])) << "element " << k;
    }
}

// Bytes of L that a field writes (both FT_SLOT and FT_CHAN their one byte).
template <const DORV_LAYOUT& L> std::vector<bool> covered() {
    // One flag for each data byte of the layout. Bytes still false at the end are gaps, which the
    // round trips expect to be zero.
    std::vector<bool> c(static_cast<size_t>(L.len), false);
    for (int i = 0; i < L.nfields; ++i) {
        const DORV_LAYOUT_FIELD& f = L.fields[i];
        for (int b = 0; b < f.count * dorv_ft_size(f.type); ++b)
            c[static_cast<size_t>(f.off + b)] = true;
    }
    // The packer writes the subcode even when no field lies on byte 0. layout_0x8F19, for example,
    // takes only the UTM flag, yet its data starts with 0x19.
    if (L.rpt >= 256) c[0] = true;
    return c;
}

template <const DORV_LAYOUT& L, int... I> void packet_round_trip(std::integer_sequence<int, I...>) {
    // BOX is needed because std::tuple cannot take a bare array as an element that is filled in
    // place and passed on.
    std::tuple<BOX<typename FIELD_IO<L, I>::In>...> in{};
    (fill<L, I>(std::get<I>(in).v), ...);
    DORVPKT pkt;
    std::memset(&pkt, 0xEE, sizeof pkt); // stale bytes must not show
    dorv_pack<L>(pkt, std::get<I>(in).v...);

    // Report numbers from 256 up mean a superpacket: the code is then the common superpacket code
    // and rpt - 256 is the subcode in byte 0.
    EXPECT_EQ(pkt.code, L.rpt >= 256 ? DORV_SUPER_RPT : L.rpt);
    EXPECT_EQ(pkt.status, 0);
    // Fatal on a mismatch, since the gap check and the decoder below depend on this length.
    ASSERT_EQ(pkt.len, L.len);
    EXPECT_EQ(dorv_report_number(pkt), L.rpt);
    const std::vector<bool> c = covered<L>();
    for (int b = 0; b < L.len; ++b)
        if (!c[static_cast<size_t>(b)]) {
            // The buffer held 0xEE before, so a zero here proves that the packer cleared the gap
            // itself.
            EXPECT_EQ(pkt.buf[b], 0) << "gap byte " << b;
        }

    std::tuple<BOX<typename FIELD_IO<L, I>::Out>...> out{};
    // A refused packet ends the case here, so the field checks do not report values that were
    // never decoded.
    ASSERT_EQ(dorv_unpack<L>(pkt, std::get<I>(out).v...), 0);
    (expect_field<L, I>(std::get<I>(in).v, std::get<I>(out).v), ...);
}

// The same trip without a packet around it: no code, status or length, just fields written to and
// read from plain memory.
template <const DORV_LAYOUT& L, int... I> void block_round_trip(std::integer_sequence<int, I...>) {
    std::tuple<BOX<typename FIELD_IO<L, I>::In>...> in{};
    (fill<L, I>(std::get<I>(in).v), ...);
    // The extra byte gives even a layout of DORV_MAX_DATA bytes a place behind it for the overrun
    // check.
    uint8_t block[DORV_MAX_DATA + 1];
    std::memset(block, 0xEE, sizeof block);
    dorv_put_fields<L>(block, std::get<I>(in).v...);
    const std::vector<bool> c = covered<L>();
    for (int b = 0; b < L.len; ++b)
        if (!c[static_cast<size_t>(b)]) {
            EXPECT_EQ(block[b], 0) << "gap byte " << b;
        }
    // This byte must still hold the fill value, or dorv_put_fields wrote more than len bytes.
    EXPECT_EQ(block[L.len], 0xEE) << "written past the layout";

    std::tuple<BOX<typename FIELD_IO<L, I>::Out>...> out{};
    dorv_get_fields<L>(block, std::get<I>(out).v...);
    (expect_field<L, I>(std::get<I>(in).v, std::get<I>(out).v), ...);
}

template <const DORV_LAYOUT& L> void packet_case() {
    SCOPED_TRACE(testing::Message()
                 << "report " << std::hex << L.rpt << " length " << std::dec << L.len);
    packet_round_trip<L>(std::make_integer_sequence<int, L.nfields>{});
}

template <const DORV_LAYOUT& L> void block_case() {
    // Several blocks can belong to one report, as with the 0x58 ones, so the first field's name
    // helps to tell them apart in a failure message.
    SCOPED_TRACE(testing::Message() << "block of " << std::hex << L.rpt << " length " << std::dec
                                    << L.len << ", first field " << L.fields[0].name);
    block_round_trip<L>(std::make_integer_sequence<int, L.nfields>{});
}

// Each table index becomes a template argument, so a layout added to dorv_fixed_layouts is tested
// without any change here.
template <size_t... K> void every_fixed_layout(std::index_sequence<K...>) {
    (packet_case<*dorv_fixed_layouts[K]>(), ...);
}

// The layouts inside the reports with logic, and the receiver configuration.
inline constexpr const DORV_LAYOUT* block_layouts[] = {
    &layout_0xBB_0,      &layout_0xBB_3,       &layout_0x58_head,  &layout_0x58_alm,
    &layout_0x58_alh,    &layout_0x58_ion,     &layout_0x58_utc,   &layout_0x58_nav,
    &layout_0x6F01_head, &layout_0x6F01_block, &layout_0x47_entry,
};

// Works through the hand-written list above, so a new block layout is tested only once it is added
// there.
template <size_t... K> void every_block_layout(std::index_sequence<K...>) {
    (block_case<*block_layouts[K]>(), ...);
}

TEST(Pack, EveryFixedLayoutUnpacksToWhatWasPacked) {
    every_fixed_layout(std::make_index_sequence<std::size(dorv_fixed_layouts)>{});
}

TEST(Pack, EveryBlockLayoutGetsBackWhatWasPut) {
    every_block_layout(std::make_index_sequence<std::size(block_layouts)>{});
}

// ---- Converted fields on the wire ------------------------------------------

std::vector<uint8_t> bytes(const DORVPKT& p) {
    // Copies only the len bytes in use. Comparing the vectors therefore checks the length as well
    // as the contents.
    return std::vector<uint8_t>(p.buf, p.buf + p.len);
}

TEST(Pack, ConvertedFieldsWriteWhatTheirDecodersRead) {
    DORVPKT p;
    struct {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one gets
        // the packet to fill as its argument.
        void (*pack)(DORVPKT&);
        std::vector<uint8_t> want;
    } cases[] = {
        {"1 stop bit is 7",
         [](DORVPKT& r) {
             // The fourth argument is the stop bit count, and the only one that is not copied
             // straight to its byte.
             dorv_pack<layout_0x3D>(r, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{1}, uint8_t{4},
                                    uint8_t{5});
         },
         {1, 2, 3, 7, 4, 5}},
        {"2 stop bits, or any other number, are 8",
         [](DORVPKT& r) {
             dorv_pack<layout_0x3D>(r, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{0}, uint8_t{4},
                                    uint8_t{5});
         },
         {1, 2, 3, 8, 4, 5}},
        {"slot and channel share a byte",
         [](DORVPKT& r) {
             // Both numbers are stored less one, the channel above the three slot bits: slot 3 and
             // channel 12 give 11 << 3 | 2 = 0x5A.
             dorv_pack<layout_0x5C>(r, uint8_t{9}, uint8_t{3}, uint8_t{12}, uint8_t{0}, uint8_t{0},
                                    0.0f, 0.0f, 0.0f, 0.0f, uint8_t{0}, uint8_t{0}, uint8_t{0},
                                    uint8_t{0});
         },
         {9, 11 << 3 | 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"slot 8 and channel 32 fill the byte",
         [](DORVPKT& r) {
             dorv_pack<layout_0x5C>(r, uint8_t{9}, uint8_t{8}, uint8_t{32}, uint8_t{0}, uint8_t{0},
                                    0.0f, 0.0f, 0.0f, 0.0f, uint8_t{0}, uint8_t{0}, uint8_t{0},
                                    uint8_t{0});
         },
         {9, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"UTM on is 'E'",
         [](DORVPKT& r) { dorv_pack<layout_0x8F19>(r, uint8_t{1}); },
         {0x19, 0, 'E'}},
        {"UTM off is 'D'",
         [](DORVPKT& r) { dorv_pack<layout_0x8F19>(r, uint8_t{0}); },
         {0x19, 0, 'D'}},
        {"milliseconds go out as they are",
         [](DORVPKT& r) {
             // Packing does not mirror decoding here: 0x0149A3E7 is 21603303 ms and goes out
             // unchanged, high byte first, while the decoder would give 21603.
             dorv_pack<layout_0x8F23>(r, uint8_t{0x23}, 0x0149A3E7u, int16_t{0}, uint8_t{0},
                                      uint8_t{0}, 0, 0u, 0, int16_t{0}, int16_t{0}, int16_t{0});
         },
         {0x23, 0x01, 0x49, 0xA3, 0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"0x48 text is padded with blanks",
         [](DORVPKT& r) { dorv_pack<layout_0x48>(r, "READY"); },
         {'R', 'E', 'A', 'D', 'Y', ' ', ' ', ' ', ' ', ' ', ' ',
          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
        {"0x8F-40 vehicle ID is padded with zeros, and cut to four",
         [](DORVPKT& r) {
             // The text fills all four bytes, so no terminator goes on the wire.
             dorv_pack<layout_0x8F40>(r, uint8_t{1}, uint8_t{2}, int16_t{3}, int16_t{4}, "CAR12");
         },
         {0x40, 1, 2, 0, 3, 0, 4, 'C', 'A', 'R', '1'}},
        {"no vehicle ID is all pad",
         [](DORVPKT& r) {
             // A null text pointer is packed like an empty text, leaving the field entirely to its
             // pad character.
             const char* none = nullptr;
             dorv_pack<layout_0x8F40>(r, uint8_t{1}, uint8_t{2}, int16_t{3}, int16_t{4}, none);
         },
         {0x40, 1, 2, 0, 3, 0, 4, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Refilled before each case, so the zeros in want must have been written by this pack and
        // not left by an earlier one.
        std::memset(&p, 0xEE, sizeof p);
        c.pack(p);
        EXPECT_EQ(bytes(p), c.want) << c.what;
    }
}

TEST(Pack, LowBytesAreWholeWordsOnTheWire) {
    DORVPKT p;
    // The first two fields take bytes 0 to 5, so 0xAB belongs to the word at 6 and 7. Three more
    // words and four singles follow, which puts 0xFF in the word at 30 and 31.
    dorv_pack<layout_0x72>(p, int16_t{-2}, 1.0f, uint8_t{0xAB}, uint8_t{1}, uint8_t{2}, uint8_t{3},
                           2.0f, 3.0f, 4.0f, 5.0f, uint8_t{0xFF});
    ASSERT_EQ(p.len, 32);
    EXPECT_EQ(p.buf[6], 0x00);
    EXPECT_EQ(p.buf[7], 0xAB);
    EXPECT_EQ(p.buf[30], 0x00);
    EXPECT_EQ(p.buf[31], 0xFF);
}

TEST(Pack, SlotAndChannelKeepEachOthersBitsInEitherOrder) {
    uint8_t b = 0;
    // Channel 32 gives 31 << 3 = 0xF8 and slot 1 adds no bits. Slot 8 then sets the low three
    // bits, and channel 1 must clear the upper five without touching them, leaving 0x07.
    dorv_ft_put<FT_CHAN>(&b, 32);
    dorv_ft_put<FT_SLOT>(&b, 1);
    EXPECT_EQ(b, 0xF8);
    dorv_ft_put<FT_SLOT>(&b, 8);
    dorv_ft_put<FT_CHAN>(&b, 1);
    EXPECT_EQ(b, 0x07);
    EXPECT_EQ(dorv_ft_get<FT_SLOT>(&b), 8);
    EXPECT_EQ(dorv_ft_get<FT_CHAN>(&b), 1);
}

TEST(Pack, UnderAnotherCodeASuperpacketKeepsItsSubcode) {
    DORVPKT p;
    const double coeffs[5] = {1, 2, 3, 4, 5};
    // Only the code is replaced; the length and the subcode still come from the layout.
    dorv_pack_as<layout_0x8F15>(p, DORV_SUPER_CMD, int16_t{7}, coeffs);
    EXPECT_EQ(p.code, DORV_SUPER_CMD);
    ASSERT_EQ(p.len, layout_0x8F15.len);
    EXPECT_EQ(p.buf[0], 0x15);

    // The packet is reused for a shorter, plain layout: byte 0 is now the first field, and nothing
    // of the superpacket may remain within the length.
    dorv_pack_as<layout_0x55>(p, 0x35, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4});
    EXPECT_EQ(p.code, 0x35);
    EXPECT_EQ(bytes(p), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(Pack, NoFieldChangesASuperpacketsSubcode) {
    DORVPKT p;
    // The first argument belongs to a field lying on byte 0. The 0x99 given for it must lose to
    // the layout's 0x23, so the report number is still 256 + 0x23 = 291.
    dorv_pack<layout_0x8F23>(p, uint8_t{0x99}, 0u, int16_t{0}, uint8_t{0}, uint8_t{0}, 0, 0u, 0,
                             int16_t{0}, int16_t{0}, int16_t{0});
    EXPECT_EQ(dorv_report_number(p), 256 + 0x23);
}

} // namespace
