// A serial line whose far end is the test: what the program writes is kept,
// byte by byte and as framed packets, and the far end may answer each packet;
// what the test queues is what the program reads.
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
    std::deque<uint8_t> rx;       // on its way to the program
    std::vector<uint8_t> tx;      // every byte the program wrote
    std::vector<FAKE_SENT> sent;  // the packets framed from tx
    DORVPKT framer{};             // frames tx as it comes
    bool lost = false;            // read_some reports the line gone
    SERIAL_SETTINGS settings;     // as last opened or configured
    int opens = 0;                // devices opened on this line
    std::function<int32_t()> now; // time stamps of sent; none = 0
    // The far end: called for each packet sent, typically to queue an answer.
    std::function<void(const DORVPKT&)> respond;

    void receive(const std::vector<uint8_t>& bytes);
    void receive(const std::string& text);
    void receive(const DORVPKT& report); // framed as the receiver sends it
    std::vector<DORVPKT> packets() const;
    int sent_count(uint8_t code) const;
};

// A packet as it goes on the line.
std::vector<uint8_t> framed(const DORVPKT& p);

// A device on line, named name; read_some fails with "NAME: device lost
// (unplugged)" once line.lost is set.
std::unique_ptr<SerialDevice> fake_serial_device(FAKE_SERIAL& line, const std::string& name);
// Serves device names starting with prefix from line: each open counts in
// line.opens and takes its settings; the device is named as it was asked for.
void fake_serial_register(const std::string& prefix, FAKE_SERIAL& line);
