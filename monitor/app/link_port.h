// The shell's port on the serial device layer.
#pragma once

#include <memory>
#include <string>

#include "dorv_serial.h"
#include "shell.h"

class LinkPort : public MonitorPort {
  public:
    explicit LinkPort(MONITOR_SHELL& shell) : shell_(shell) {}
    ~LinkPort() override { close(); }
    // Opens COM<port> on device (empty: the port's own device). 0, or -1
    // with error naming the device and the reason.
    int open(int port, const std::string& device, std::string& error);

    void send(const DORVPKT& cmd) override;
    void poll_receive() override;
    void set_break(bool on) override;
    ProbeResult probe(PortSettings& ps) override;
    void configure_both_ports(const PortSettings& ps) override;
    void close() override;

  private:
    MONITOR_SHELL& shell_;
    int port_ = 0;
    std::unique_ptr<SerialDevice> dev_;
    DORVPKT rpt_{};
};
