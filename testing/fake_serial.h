// A serial line whose far end is the test. Reads take what the test queued,
// at most one chunk a read, then nothing, then the loss once lost is set.
// What the program writes is kept, as bytes and as framed packets, and the
// far end may answer each packet. Devices share their line, so what was done
// to them can be looked at after they are closed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dorv_serial.h"
#include "t_struct.h"

struct FAKE_SENT {
    int32_t at; // the line's clock when the packet's last byte went out
    DORVPKT pkt;
};

struct FAKE_SERIAL {
    std::deque<std::vector<uint8_t>> rx;     // on its way to the program, a chunk a read
    bool lost = false;                       // once rx is empty, reads give the loss
    bool unplugged = false;                  // opens fail while set
    std::string lost_why = "unplugged";      // the loss is "NAME: device lost (WHY)"
    int refuse_baud = 0;                     // configure fails for this rate
    std::vector<uint8_t> written;            // every byte the program wrote
    std::vector<FAKE_SENT> sent;             // the packets framed from written
    DORVPKT framer{};                        // frames written as it comes
    SERIAL_SETTINGS settings;                // as last opened or configured
    std::vector<SERIAL_SETTINGS> configured; // every configure that took
    std::vector<bool> breaks;                // every set_break
    int opens = 0, reads = 0, purges = 0, drains = 0;
    bool closed = false;          // a device on the line was closed
    std::function<int32_t()> now; // time stamps of sent; none = 0
    // The far end: called for each packet sent, typically to queue an answer.
    std::function<void(const DORVPKT&)> respond;

    void receive(const std::vector<uint8_t>& chunk);
    void receive(const std::string& text);
    void receive(const DORVPKT& report); // framed as the receiver sends it
    std::vector<DORVPKT> packets() const;
    int sent_count(uint8_t code) const;
};

// A packet as it goes on the line.
std::vector<uint8_t> framed(const DORVPKT& p);
// The ID and data bytes in hex, "35 02 02 00 00", for expectations.
std::string packet_hex(const DORVPKT& p);

// A device on line, named name.
std::unique_ptr<SerialDevice> fake_serial_device(std::shared_ptr<FAKE_SERIAL> line,
                                                 const std::string& name = "fake");
// Serves device names starting with prefix from line: each open counts in
// line->opens and takes its settings; the device is named as it was asked for.
void fake_serial_register(const std::string& prefix, std::shared_ptr<FAKE_SERIAL> line);
