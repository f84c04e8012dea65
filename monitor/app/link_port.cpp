#include "link_port.h"

#include <cstring>
#include <vector>

#include "t_format.h"
#include "t_parser.h"

int LinkPort::open(int port, const std::string& device, std::string& error) {
    close();
    const std::string name = device.empty() ? serial_device_for_port(port) : device;
    dev_ = serial_open(name, SERIAL_SETTINGS{9600, 8, 1, 'N'}, error);
    if (!dev_) return -1;
    port_ = port;
    dev_->purge();
    return 0;
}

void LinkPort::send(const DORVPKT& cmd) {
    tx_activity(shell_);
    if (!dev_) return;
    std::vector<uint8_t> frame;
    send_cmd(cmd, [&](uint8_t b) {
        frame.push_back(b);
        return int16_t{0};
    });
    dev_->write_bytes(frame.data(), frame.size(), 0);
}

void LinkPort::poll_receive() {
    if (!dev_) return;
    uint8_t buf[8192];
    const ssize_t n = dev_->read_some(buf, sizeof buf);
    if (n == SERIAL_LOST) {
        const std::string name = dev_->name(), why = dev_->error();
        dev_.reset();
        shell_.view->show_port_lost(name, why);
        return;
    }
    for (ssize_t i = 0; i < n; ++i) {
        dorv_input_proc(rpt_, buf[i]);
        if (rpt_.status != RX_COMPLETE) continue;
        dispatch_report(shell_, LINK_PACKET{rpt_.code, rpt_.buf, static_cast<uint32_t>(rpt_.len)});
        rpt_.status = RX_IDLE;
    }
}

void LinkPort::set_break(bool on) {
    if (dev_) dev_->set_break(on);
}

ProbeResult LinkPort::probe(PortSettings&) {
    if (!dev_) return PROBE_SILENT;
    uint8_t buf[8192];
    const ssize_t n = dev_->read_some(buf, sizeof buf);
    if (n <= 0) return PROBE_SILENT;
    for (ssize_t i = 0; i + 1 < n; ++i)
        if (buf[i] == 'P' && buf[i + 1] == 'R') return PROBE_TEXT;
    return PROBE_BINARY;
}

void LinkPort::configure_both_ports(const PortSettings& ps) {
    static const char* const parity[] = {"None", "Odd", "Even"};
    shell_.view->show_port_status("COM" + std::to_string(port_) + " 9600, 8-" +
                                  parity[ps.parity % 3] + "-1");
}

void LinkPort::close() {
    if (!dev_) return;
    dev_->purge();
    dev_.reset();
}
