#include "link_port.h"

#include <filesystem>
#include <system_error>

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
    link.events.device_back = [this](const std::string& device) {
        shell_.view->show_port_back(device);
    };
}

LinkPort::LINE_KIND LinkPort::line_kind(const std::string& device) {
    if (device.rfind("tcp:", 0) == 0) return LINE_TCP;
    if (device.rfind("replay:", 0) == 0) return LINE_REPLAY;
    std::error_code ec;
    std::string path = std::filesystem::canonical(device, ec).string();
    if (ec) path = device;
    return path.rfind("/dev/pts/", 0) == 0 ? LINE_PTY : LINE_SERIAL;
}

int LinkPort::open(int port, const std::string& device, std::string& error) {
    const int r = device.empty() ? open_port(link, port) : open_port(link, port, device);
    if (r != 0) error = link.error;
    kind_ = r == 0 ? line_kind(link.device_name) : LINE_SERIAL;
    return r;
}

int LinkPort::attach(int port, std::unique_ptr<SerialDevice> device) {
    const int r = attach_port(link, port, std::move(device));
    kind_ = r == 0 ? line_kind(link.device_name) : LINE_SERIAL;
    return r;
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
    // What is queued stays for the poll tick.
    if (kind_ != LINE_SERIAL) return PROBE_SILENT;
    char text[PROBE_TEXT_MAX + 1];
    const ProbeResult r = probe_read(link, text);
    // A malformed reply leaves what it could read; the settings are applied
    // as they stand.
    if (r == PROBE_TEXT) parse_probe_reply(text, ps);
    return r;
}

void LinkPort::configure_both_ports(const PortSettings& ps) {
    if (kind_ == LINE_SERIAL) {
        ::configure_both_ports(link, ps);
        return;
    }
    // Moving the receiver's port would leave it on settings that this end
    // cannot follow: only the PC end is set.
    ::reconfigure_pc_port(link, ps);
    if (kind_ == LINE_TCP && link.events.port_status)
        link.events.port_status("COM" + std::to_string(link.port) + " TCP server");
}

void LinkPort::reconfigure_pc_port(const PortSettings& ps) {
    ::reconfigure_pc_port(link, ps);
}

void LinkPort::close() {
    close_port(link);
}
