/*
 * Checks the DLE framing in both directions: send_cmd wraps and stuffs packets, and two receivers
 * take them apart again. The byte-wise dorv_input_proc serves as the reference; dorv_input_block
 * must yield the same packets and text in the same order, however the input is cut. Both keep a
 * partial packet in the DORVPKT record between calls. The consumer must take a packet when status
 * becomes RX_COMPLETE and set it back to RX_IDLE before feeding more.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Packet {
    uint8_t code;
    Bytes data;
    bool operator==(const Packet&) const = default;
};

// Everything a consumer can observe: packets and text bytes, in order.
struct Events {
    std::vector<Packet> packets;
    Bytes text;
    // Two separate lists cannot show how packets and text interleave, and "PT" and "TP" would
    // otherwise compare equal.
    std::string order; // 'P' packet, 'T' text byte
    bool operator==(const Events&) const = default;
};

// Reads the outcome of each byte from status. RX_IDLE afterwards means the byte belonged to no
// packet and counts as text; other unfinished states mean it was absorbed. For DLE ETX outside a
// packet only the ETX is recorded, since the DLE had moved the state on.
Events feed_bytes(const Bytes& in, DORVPKT& rpt) {
    Events ev;
    for (uint8_t b : in) {
        dorv_input_proc(rpt, b);
        if (rpt.status == RX_COMPLETE) {
            ev.packets.push_back({rpt.code, Bytes(rpt.buf, rpt.buf + rpt.len)});
            ev.order += 'P';
            // Resetting frees the record for the next packet. The idle test below is an "else", so
            // the closing ETX is not taken for text after this reset.
            rpt.status = RX_IDLE;
        } else if (rpt.status == RX_IDLE) {
            ev.text.push_back(b);
            ev.order += 'T';
        }
    }
    return ev;
}

Events feed_bytes(const Bytes& in) {
    DORVPKT rpt{};
    return feed_bytes(in, rpt);
}

// Bulk framing over the input cut into pieces at the given offsets.
Events feed_block(const Bytes& in, const std::vector<size_t>& cuts) {
    // The record lives outside the loop over pieces, so a packet split by a cut continues in the
    // next one.
    DORVPKT rpt{};
    Events ev;
    size_t start = 0;
    // Cuts must be ascending and no larger than the input size. The size itself is added as the
    // last end, so an empty list means one single piece.
    std::vector<size_t> ends = cuts;
    ends.push_back(in.size());
    for (size_t end : ends) {
        size_t i = start;
        while (i < end) {
            // A call may use less than it was offered, for example when a packet completes, so the
            // loop resumes at the first unused byte.
            DORV_FEED f = dorv_input_block(rpt, in.data() + i, end - i);
            i += f.used;
            if (rpt.status == RX_COMPLETE) {
                ev.packets.push_back({rpt.code, Bytes(rpt.buf, rpt.buf + rpt.len)});
                ev.order += 'P';
                rpt.status = RX_IDLE;
            }
            // Text is reported as a count at the end of the bytes just used: with i at 5 and two
            // text bytes, these are in[3] and in[4].
            for (size_t k = i - f.text; k < i; ++k) {
                ev.text.push_back(in[k]);
                ev.order += 'T';
            }
        }
        start = end;
    }
    return ev;
}

Bytes wire(const Packet& p) {
    DORVPKT cmd{};
    cmd.code = p.code;
    cmd.len = static_cast<int16_t>(p.data.size());
    std::copy(p.data.begin(), p.data.end(), cmd.buf);
    Bytes out;
    // The sink stores each byte and returns 0. The data must not exceed the packet buffer, as it
    // was copied there unchecked.
    send_cmd(cmd, [&](uint8_t b) -> int16_t {
        out.push_back(b);
        return 0;
    });
    return out;
}

// Built twice: with this host's DLE scan, and with DORV_PORTABLE_SCAN, which
// must really give the plain word scan or the second build tests nothing new.
TEST(Framing, BulkScanIsTheOneThisBuildAskedFor) {
#if defined(__SSE2__) && !defined(DORV_PORTABLE_SCAN)
    EXPECT_TRUE(dorv_input_block_uses_sse2());
#else
    EXPECT_FALSE(dorv_input_block_uses_sse2());
#endif
}

TEST(Framing, StuffingResyncAndSizeLimitCases) {
    Bytes b257(257, 0x55);
    // After 257 data bytes come two stray bytes and then a good packet. The expected three text
    // bytes are the 257th data byte itself, 0x41 and 0x42; the next DLE starts packet 0x46.
    Bytes over = {0x10, 0x41};
    over.insert(over.end(), b257.begin(), b257.end());
    over.insert(over.end(), {0x41, 0x42, 0x10, 0x46, 0x01, 0x02, 0x10, 0x03});
    Bytes exact = {0x10, 0x42};
    exact.insert(exact.end(), 256, 0x66);
    exact.insert(exact.end(), {0x10, 0x03});

    struct Case {
        const char* name;
        Bytes in;
        std::vector<Packet> packets;
        size_t text_bytes;
    } cases[] = {
        {"doubled DLE stored once",
         {0x10, 0x41, 0x10, 0x10, 0x05, 0x10, 0x03},
         {{0x41, {0x10, 0x05}}},
         0},
        {"empty packet", {0x10, 0x1F, 0x10, 0x03}, {{0x1F, {}}}, 0},
        {"repeated start DLEs absorbed", {0x10, 0x10, 0x10, 0x41, 0x10, 0x03}, {{0x41, {}}}, 0},
        {"DLE ETX outside a packet", {0x10, 0x03}, {}, 1},
        {"DLE 00 outside a packet", {0x10, 0x00}, {}, 1},
        {"lone DLE resynchronises",
         {0x10, 0x41, 0x01, 0x02, 0x10, 0x45, 0x03, 0x10, 0x03},
         {{0x45, {0x03}}},
         0},
        {"resync on DLE 00 inside data",
         {0x10, 0x41, 0x01, 0x10, 0x00, 0x07, 0x10, 0x03},
         {{0x00, {0x07}}},
         0},
        {"text between packets",
         {'$', 'G', 'P', 0x10, 0x4E, 'Y', 0x10, 0x03, '\r', '\n'},
         {{0x4E, {'Y'}}},
         5},
        {"exactly 256 data bytes", exact, {{0x42, Bytes(256, 0x66)}}, 0},
        // The 257th byte drops the packet; what follows up to the next DLE is text.
        {"257 data bytes discarded", over, {{0x46, {0x01, 0x02}}}, 3},
        {"doubled DLE as 257th byte",
         [] {
             // With 256 bytes stored, the second DLE of the pair is the one too many and drops the
             // packet, becoming text. The final DLE ETX then lies outside a packet and adds its
             // ETX, which makes two.
             Bytes v = {0x10, 0x41};
             v.insert(v.end(), 256, 0x01);
             v.insert(v.end(), {0x10, 0x10, 0x10, 0x03});
             return v;
         }(),
         {},
         2},
    };
    for (const Case& c : cases) {
        Events ev = feed_bytes(c.in);
        EXPECT_EQ(ev.packets, c.packets) << c.name;
        EXPECT_EQ(ev.text.size(), c.text_bytes) << c.name;
        EXPECT_EQ(feed_block(c.in, {}), ev) << c.name;
    }
}

TEST(Framing, BulkFlagsPacketsDroppedBySizeLimit) {
    struct Case {
        const char* name;
        Bytes tail; // after 256 data bytes of a 0x41 packet
        int drops;
    } cases[] = {
        {"plain 257th byte", {0x55, 0x10, 0x03}, 1},
        {"doubled DLE as 257th", {0x10, 0x10, 0x10, 0x03}, 1},
        {"ends in time", {0x10, 0x03}, 0},
        {"resync then overflow", {0x10, 0x42, 0x01, 0x10, 0x03}, 0},
    };
    for (const Case& c : cases) {
        // The packet is filled exactly to its limit, so the tail alone decides. In the resync row
        // DLE 42 starts a new packet before a 257th byte arrives, and abandoning the old one that
        // way does not count as a drop.
        Bytes s = {0x10, 0x41};
        s.insert(s.end(), 256, 0x22);
        s.insert(s.end(), c.tail.begin(), c.tail.end());
        s.insert(s.end(), {0x10, 0x03}); // DLE ETX outside a packet: text, not a drop
        DORVPKT rpt{};
        int drops = 0;
        for (size_t i = 0; i < s.size();) {
            DORV_FEED f = dorv_input_block(rpt, s.data() + i, s.size() - i);
            drops += f.dropped;
            i += f.used;
            if (rpt.status == RX_COMPLETE) rpt.status = RX_IDLE;
        }
        EXPECT_EQ(drops, c.drops) << c.name;
    }
}

TEST(Framing, OutOfRangeInputChangesNothingInAnyState) {
    // The five prefixes leave the receiver idle, after the start DLE, inside data, after a DLE
    // inside data, and with a complete packet.
    const Bytes prefixes[] = {
        {}, {0x10}, {0x10, 0x41, 0x07}, {0x10, 0x41, 0x10}, {0x10, 0x41, 0x10, 0x03}};
    for (const Bytes& pre : prefixes) {
        // Values just outside a byte and at both ends of int16_t. Cut to eight bits, 256 would
        // pass for 00 and 0x7FFF for FF, so the range check has to come first.
        for (int16_t v : {int16_t(-1), int16_t(256), int16_t(0x7FFF), int16_t(-32768)}) {
            DORVPKT rpt{};
            for (uint8_t b : pre)
                dorv_input_proc(rpt, b);
            DORVPKT before = rpt;
            dorv_input_proc(rpt, v);
            EXPECT_EQ(0, std::memcmp(&before, &rpt, sizeof rpt)) << "prefix size " << pre.size();
        }
    }
}

TEST(Framing, CompletePacketHeldUntilConsumerResets) {
    DORVPKT rpt{};
    for (uint8_t b : {0x10, 0x4E, 0x59, 0x10, 0x03})
        dorv_input_proc(rpt, b);
    ASSERT_EQ(rpt.status, RX_COMPLETE);
    dorv_input_proc(rpt, -1);
    EXPECT_EQ(rpt.status, RX_COMPLETE);
    EXPECT_EQ(rpt.len, 1);
    // A byte fed without taking the packet is treated as in RX_IDLE.
    dorv_input_proc(rpt, 0x10);
    // The DLE opens a new packet and the length is cleared, so the packet that was not taken is
    // lost.
    EXPECT_EQ(rpt.status, RX_AFTER_START_DLE);
    EXPECT_EQ(rpt.len, 0);
}

TEST(Framing, SendCmdStuffsDataNotId) {
    // The ID 0x10 is sent once and the data byte 0x10 twice, while 0x03 needs no doubling because
    // it ends a packet only after a DLE.
    EXPECT_EQ(wire({0x10, {0x10, 0x03}}), (Bytes{0x10, 0x10, 0x10, 0x10, 0x03, 0x10, 0x03}));
    EXPECT_EQ(wire({0x21, {}}), (Bytes{0x10, 0x21, 0x10, 0x03}));
}

TEST(Framing, SendCmdIgnoresFailingSink) {
    DORVPKT cmd{};
    cmd.code = 0x2E;
    cmd.len = 3;
    cmd.buf[0] = 0x10;
    int calls = 0;
    // Failure does not stop the sending: DLE and ID make 2 calls, the data 10 00 00 makes 4 with
    // its doubled byte, and DLE ETX makes 2.
    send_cmd(cmd, [&](uint8_t) -> int16_t {
        ++calls;
        return -1;
    });
    EXPECT_EQ(calls, 2 + 4 + 2); // one doubled byte, nothing repeated
}

TEST(Framing, SendThenReceiveRoundTrip) {
    std::mt19937 rng(7);
    for (int len : {0, 1, 2, 255, 256}) {
        for (uint8_t code : {0x01, 0x41, 0x8F, 0xFF}) {
            Packet p{code, Bytes(len)};
            // Every third data byte cycles through DLE, ETX and 00: index 0 gives 10, index 3
            // gives 03 and index 6 gives 00. The fixed seed keeps the remaining bytes repeatable.
            const uint8_t special[] = {0x10, 0x03, 0x00};
            for (int i = 0; i < len; ++i)
                p.data[i] = (i % 3 == 0) ? special[(i / 3) % 3] : static_cast<uint8_t>(rng());
            Events ev = feed_bytes(wire(p));
            ASSERT_EQ(ev.packets.size(), 1u) << "len " << len;
            EXPECT_EQ(ev.packets[0], p);
            EXPECT_TRUE(ev.text.empty());
        }
    }
}

// A realistic stream: packets with stuffed bytes, text, noise and damage.
Bytes mixed_stream(unsigned seed) {
    std::mt19937 rng(seed);
    Bytes s;
    for (int n = 0; n < 60; ++n) {
        switch (rng() % 6) {
        case 0: {
            const char* t = "$GPGGA,123519,4807.038,N*47\r\n";
            s.insert(s.end(), t, t + std::strlen(t));
            break;
        }
        // Noise that ends in two DLEs leaves the receiver waiting for an ID, so the start DLE of a
        // following packet is absorbed as a repeat.
        case 1: s.insert(s.end(), {0x10, 0x03, 0x10, 0x00, 0x10, 0x10}); break;
        default: {
            // IDs fall between 0x20 and 0xEF, which avoids 00, ETX and DLE, the values that cannot
            // start a packet.
            Packet p{static_cast<uint8_t>(0x20 + rng() % 0xD0), Bytes(rng() % 70)};
            for (auto& b : p.data)
                b = (rng() % 5 == 0) ? 0x10 : static_cast<uint8_t>(rng());
            Bytes w = wire(p);
            // Removes one byte after the DLE and ID. It may be half of a doubled DLE or part of
            // the ending, so the damage can run into what follows.
            if (rng() % 10 == 0) w.erase(w.begin() + 2 + rng() % (w.size() - 2)); // damage
            s.insert(s.end(), w.begin(), w.end());
        }
        }
    }
    return s;
}

TEST(Framing, StreamCutAnywhereGivesSamePackets) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        Bytes s = mixed_stream(seed);
        Events whole = feed_bytes(s);
        // Guards against a stream so damaged that the comparisons below would prove little.
        ASSERT_GT(whole.packets.size(), 20u);
        EXPECT_EQ(feed_block(s, {}), whole);
        for (size_t cut = 1; cut < s.size(); ++cut) {
            ASSERT_EQ(feed_block(s, {cut}), whole) << "cut at " << cut;
        }
        // One byte at a time through the bulk entry point.
        std::vector<size_t> every;
        // Cuts at 1 to size - 1 make every piece one byte long, so all state has to survive
        // between calls.
        for (size_t k = 1; k < s.size(); ++k)
            every.push_back(k);
        EXPECT_EQ(feed_block(s, every), whole);
    }
}

TEST(Framing, OverlongPacketsAgreeInBulk) {
    Bytes s;
    // Lengths on both sides of the limit; every 50th data byte is a doubled DLE. With 600, the
    // pair at i = 299 comes after the drop at i = 256, so the 0x20 that follows is taken as an ID
    // and a new packet begins.
    for (int n : {255, 256, 257, 300, 600}) {
        s.insert(s.end(), {0x10, 0x41});
        for (int i = 0; i < n; ++i) {
            if (i % 50 == 49)
                s.insert(s.end(), {0x10, 0x10});
            else
                s.push_back(0x20 + i % 50);
        }
        s.insert(s.end(), {0x10, 0x03, 'x'});
    }
    Events whole = feed_bytes(s);
    // A step of 7 saves time and still moves the cut through different places of the repeating
    // pattern, including between the two bytes of a doubled DLE.
    for (size_t cut = 1; cut < s.size(); cut += 7)
        ASSERT_EQ(feed_block(s, {cut}), whole);
}

} // namespace
