// The shell's port: the monitor's serial link, its events routed to the
// shell and the main window.
#pragma once

#include <memory>
#include <string>

#include "serial_link.h"
#include "shell.h"

class LinkPort : public MonitorPort {
  public:
    // What carries the line. Only on a real serial line (or the built-in
    // simulator) does a break reach the receiver and do both ends' settings
    // follow a change: a pseudo-terminal carries no break and no parity, a
    // TCP serial server and a replay have their line set elsewhere.
    enum LINE_KIND { LINE_SERIAL, LINE_PTY, LINE_TCP, LINE_REPLAY };

    explicit LinkPort(MONITOR_SHELL& shell);
    ~LinkPort() override { close(); }
    LinkPort(const LinkPort&) = delete;
    LinkPort& operator=(const LinkPort&) = delete;

    // Opens COM<port> on device (empty: the port's own device). 0, or -1
    // with error naming the device and the reason.
    int open(int port, const std::string& device, std::string& error);
    // The same for a device already open (tests).
    int attach(int port, std::unique_ptr<SerialDevice> device);

    void send(const DORVPKT& cmd) override;
    void poll_receive() override;
    void set_break(bool on) override;
    ProbeResult probe(PortSettings& ps) override;
    void configure_both_ports(const PortSettings& ps) override;
    void close() override;

    SerialLink link;

    static LINE_KIND line_kind(const std::string& device); // by the device's name

  private:
    MONITOR_SHELL& shell_;
    LINE_KIND kind_ = LINE_SERIAL;
};
