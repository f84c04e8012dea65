#include "link_port.h"

LinkPort::LinkPort(MONITOR_SHELL& shell) : shell_(shell) {
    // Sending is on from the start; with no port open the packets go nowhere.
    link.sending_enabled = true;
    link.events.tx_activity = [this] { tx_activity(shell_); };
    link.events.port_status = [this](const std::string& text) {
        shell_.view->show_port_status(text);
    };
    link.events.break_timer_off = [this] { shell_.view->set_break_timer(false); };
    link.events.device_lost = [this](const std::string& device, const std::string& reason) {
        shell_.view->show_port_lost(device, reason);
    };
}

int LinkPort::open(int port, const std::string& device, std::string& error) {
    const int r = device.empty() ? open_port(link, port) : open_port(link, port, device);
    if (r != 0) error = link.error;
    return r;
}

int LinkPort::attach(int port, std::unique_ptr<SerialDevice> device) {
    return attach_port(link, port, std::move(device));
}

void LinkPort::send(const DORVPKT& cmd) {
    send_packet(link, cmd);
}

void LinkPort::poll_receive() {
    ::poll_receive(link, [this](const LINK_PACKET& p) { dispatch_report(shell_, p); });
}

void LinkPort::set_break(bool on) {
    set_line_break(link, on);
}

ProbeResult LinkPort::probe(PortSettings& ps) {
    char text[PROBE_TEXT_MAX + 1];
    const ProbeResult r = probe_read(link, text);
    // A malformed reply leaves what it could read; the settings are applied
    // as they stand.
    if (r == PROBE_TEXT) parse_probe_reply(text, ps);
    return r;
}

void LinkPort::configure_both_ports(const PortSettings& ps) {
    ::configure_both_ports(link, ps);
}

void LinkPort::close() {
    close_port(link);
}
