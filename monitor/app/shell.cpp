/*
 * Decides what the main window shows and what goes to the receiver, working through the port, view
 * and dialogs that MONITOR_SHELL points to. Two timers drive it: break_tick counts break_step down
 * through the start-up sequence and turns polling on part-way, and poll_tick then sends requests
 * and reads the port. Reports come back through dispatch_report, sent packets through tx_activity.
 * The three pointers must be set before the ticks and menu commands run; only shell_shutdown tests
 * the port for null.
 */
#include "shell.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>

#include "t_format.h"

namespace fs = std::filesystem;

// ---- Command line ----------------------------------------------------------

int port_from_arg(const std::string& arg) {
    // The cast matters because isdigit is undefined for a negative char. "-c12" gives 1 * 10 + 2 =
    // 12; "-c123" gives 12 as well, since nothing past the fourth character is read.
    if (arg.size() < 3 || !std::isdigit(static_cast<unsigned char>(arg[2]))) return 0;
    int port = arg[2] - '0';
    if (arg.size() > 3 && std::isdigit(static_cast<unsigned char>(arg[3])))
        port = port * 10 + (arg[3] - '0');
    return port;
}

const char* monitor_usage() {
    return "usage: dorvmonitor32 [-c<n>] [Qt options]\n"
           "       dorvmonitor32 --version\n"
           "  -c<n>  open port n (1..99) at once: the device $DORV_COM<n>, else /dev/ttyS<n-1>;\n"
           "         without it the port dialog asks\n"
           "  Qt's own options (-platform NAME, -style NAME, ...) are taken out first.\n"
           "  A device name is a path, tcp:HOST:PORT, replay:FILE or sim.\n";
}

std::vector<std::string> list_serial_devices(const std::string& dev) {
    std::vector<std::string> by_id, plain;
    std::set<fs::path> named; // what the by-id links point to
    std::error_code ec;
    // With ec, a missing folder yields an end iterator and the loop is skipped instead of
    // throwing.
    for (const auto& e : fs::directory_iterator(fs::path(dev) / "serial" / "by-id", ec)) {
        by_id.push_back(e.path().string());
        const fs::path target = fs::canonical(e.path(), ec);
        if (!ec) named.insert(target);
    }
    for (const auto& e : fs::directory_iterator(fs::path(dev), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
        const fs::path real = fs::canonical(e.path(), ec);
        // A name that cannot be resolved stays in the list; only one known to be the target of a
        // by-id link is dropped.
        if (!ec && named.count(real)) continue;
        plain.push_back(e.path().string());
    }
    std::sort(by_id.begin(), by_id.end());
    // ttyUSB before ttyACM, each in number order.
    std::sort(plain.begin(), plain.end(), [](const std::string& a, const std::string& b) {
        const auto key = [](const std::string& p) {
            const std::string n = fs::path(p).filename().string();
            const bool acm = n.rfind("ttyACM", 0) == 0;
            const std::string digits = n.substr(6);
            // At most nine digits, so stol fits even a 32-bit long. Comparing numbers puts ttyUSB2
            // before ttyUSB10, which plain string order would reverse; names without a usable
            // number count as 0 and are ordered by name.
            const bool numeric = !digits.empty() && digits.size() < 10 &&
                                 std::all_of(digits.begin(), digits.end(),
                                             [](unsigned char c) { return std::isdigit(c) != 0; });
            return std::make_tuple(acm, numeric ? std::stol(digits) : 0L, n);
        };
        return key(a) < key(b);
    });
    by_id.insert(by_id.end(), plain.begin(), plain.end());
    return by_id;
}

// ---- Lifecycle ---------------------------------------------------------------

void shell_create(MONITOR_SHELL& s) {
    s.polling_active = 1;
    s.record_anim = RECORD_ANIM_START;
    s.startup_countdown = STARTUP_REQUESTS;
}

void shell_port_opened(MONITOR_SHELL& s, int port_number) {
    s.port_number = port_number;
    s.break_step = BREAK_STEPS;
    s.view->set_break_timer(true);
    s.view->set_busy(true);
}

void shell_restart_break(MONITOR_SHELL& s) {
    // first_break_sequence is left alone: once the start-up sequence has cleared it, break_tick
    // stops after the release at step 5.
    s.break_step = BREAK_STEPS;
    s.view->set_break_timer(true);
}

void shell_shutdown(MONITOR_SHELL& s) {
    // Polling goes off first, so a late poll tick returns before it reaches the closed port.
    s.polling_active = 0;
    record_close(s.record_file);
    if (s.port) s.port->close();
}

// ---- Timers --------------------------------------------------------------------

void break_tick(MONITOR_SHELL& s) {
    // Start-up takes seven ticks, 6 down to 0, about 2.8 s at 400 ms. Polling starts at step 3,
    // and steps 2 and 1 only leave time for reports.
    switch (s.break_step) {
    case 6: s.port->set_break(true); break;
    case 5:
        s.port->set_break(false);
        if (!s.first_break_sequence) {
            // A later break only wakes the receiver; the dialog that asked
            // for it has set both ports already.
            s.view->set_break_timer(false);
            // Sends any further tick to the default branch, which just stops the timer again.
            s.break_step = -1;
            return;
        }
        break;
    // Kept in reports and not acted on until step 0, because disable_receiver_config may still
    // change it to PROBE_BINARY in between.
    case 4: s.reports.probe_result = s.port->probe(s.port_settings); break;
    case 3: s.view->set_poll_timer(true); break;
    case 2:
    case 1: break;
    case 0:
        s.view->set_busy(false);
        switch (s.reports.probe_result) {
        // Both fallbacks keep the flag and differ only in the fourth value, 0 here and 1 for a
        // binary reply.
        case PROBE_SILENT: s.port_settings = PortSettings{s.port_settings.flag, 7, 3, 0, 0}; break;
        case PROBE_BINARY:
            disable_receiver_config(s);
            s.port_settings = PortSettings{s.port_settings.flag, 7, 3, 1, 0};
            // Poll ticks since step 3 have used up some of the start-up requests under the earlier
            // settings, so all four go out again.
            s.startup_countdown = STARTUP_REQUESTS;
            break;
        default: break; // as the reply gave them
        }
        s.view->set_break_timer(false);
        s.port->configure_both_ports(s.port_settings);
        s.first_break_sequence = 0;
        break;
    default: // past the end: nothing left to do
        s.view->set_break_timer(false);
        return;
    }
    --s.break_step;
}

namespace {

void send_periodic_request(MONITOR_SHELL& s) {
    // Advanced before use, so the first tick runs phase 1. Five phases at 200 ms bring each
    // request round once a second.
    s.poll_phase = (s.poll_phase + 1) % POLL_PHASES;
    switch (s.poll_phase) {
    case 0: send_command(s, cmd_0x26); break;
    case 1: send_command(s, cmd_0x24); break;
    case 2: {
        DORVPKT cmd{};
        cmd_0x3C(cmd, 0);
        s.port->send(cmd);
        break;
    }
    case 3:
        // This phase sends nothing; the rows age before the view is told to follow them.
        age_satellite_rows(s.reports);
        s.view->age_satellite_rows();
        break;
    case 4: send_command(s, cmd_0x1F); break;
    }
}

void send_startup_request(MONITOR_SHELL& s) {
    switch (s.startup_countdown) {
    case 4: send_command(s, cmd_0x62q); break;
    case 3: send_command(s, cmd_0x35q); break;
    case 2: send_command(s, cmd_0x8E15q); break;
    case 1: send_command(s, cmd_0x21); break;
    // Returns before the decrement, so the countdown rests at 0 once all four requests are out.
    default: return;
    }
    --s.startup_countdown;
}

// Three pictures, two ticks each.
void animate_record(MONITOR_SHELL& s) {
    int show = 0;
    switch (s.record_anim) {
    case 5: show = 2; break;
    case 3: show = 3; break;
    case 1:
        show = 1;
        // 7 becomes 6 through the decrement below. The count runs 5, 4, 3, 2, 1, 6, 5, showing
        // picture 2 at 5, 3 at 3 and 1 at 1.
        s.record_anim = 7;
        break;
    }
    if (show) s.view->show_record_picture(show);
    --s.record_anim;
}

} // namespace

void poll_tick(MONITOR_SHELL& s) {
    if (!s.polling_active) return;
    // A light goes grey at the second tick after the activity that lit it.
    if (s.tx_led_lit) {
        s.tx_lime = false;
        s.tx_led_lit = 0;
        s.view->show_tx_light(false);
    }
    if (s.rx_led_lit) {
        s.rx_lime = false;
        s.rx_led_lit = 0;
        s.view->show_rx_light(false);
    }
    // Marks a light that is still on; the next tick clears it. Activity between two ticks
    // therefore shows for more than 200 and up to 400 ms.
    if (s.tx_lime) s.tx_led_lit = 1;
    if (s.rx_lime) s.rx_led_lit = 1;

    send_startup_request(s);
    if (s.recording_on) animate_record(s);
    s.port->poll_receive();
    send_periodic_request(s);
}

// ---- Link events -----------------------------------------------------------------

void tx_activity(MONITOR_SHELL& s) {
    s.tx_lime = true;
    s.view->show_tx_light(true);
}

void dispatch_report(MONITOR_SHELL& s, const LINK_PACKET& pkt) {
    s.rx_lime = true;
    s.view->show_rx_light(true);
    show_report(s.reports, pkt.id, pkt.data, pkt.length);
    if (s.report_tap) s.report_tap(pkt);
    if (!s.recording_on) return;
    if (record_packet(s.record_file, pkt.id, pkt.data, pkt.length) == 0) return;
    // Off before the box: the poll tick goes on inside it and must not
    // report the same failure again.
    const std::string why = s.record_file.error;
    menu_record_off(s);
    s.dialogs->message("Error", RECORD_WRITE_ERROR, why);
}

void disable_receiver_config(MONITOR_SHELL& s) {
    // Set on every call, even when the menu items are already off; the view is told only once.
    s.reports.probe_result = PROBE_BINARY;
    if (!s.receiver_config_enabled) return;
    s.receiver_config_enabled = false;
    s.view->disable_receiver_config();
}

// ---- Menu commands -------------------------------------------------------------

void send_command(MONITOR_SHELL& s, void (*encoder)(DORVPKT&)) {
    DORVPKT cmd{};
    encoder(cmd);
    s.port->send(cmd);
}

void menu_cold_reset(MONITOR_SHELL& s) {
    if (!s.dialogs->confirm("Cold reset?", "Really clear battery backed-up RAM?")) return;
    DORVPKT cmd{};
    cmd_0x1E(cmd, DORV_RESET_ERASE_RAM);
    s.port->send(cmd);
}

void menu_warm_reset(MONITOR_SHELL& s) {
    if (!s.dialogs->confirm("Warm reset?", "Really restart the receiver?")) return;
    send_command(s, cmd_0x25);
}

void menu_time_to_pc(MONITOR_SHELL& s) {
    send_command(s, cmd_0x21);
    // The start-up requests send the same command, so this flag is what marks a request meant for
    // the PC clock.
    s.reports.pc_time_requested = true;
}

void menu_io_options(MONITOR_SHELL& s) {
    send_command(s, cmd_0x8E15q);
}

void menu_filters(MONITOR_SHELL& s) {
    send_command(s, cmd_0x70q);
}

void menu_serial_ports(MONITOR_SHELL& s) {
    for (uint8_t port = 0; port < 2; ++port) {
        DORVPKT cmd{};
        cmd_0xBCq(cmd, port);
        s.port->send(cmd);
    }
}

void menu_product_info(MONITOR_SHELL& s) {
    send_command(s, cmd_0x1F);
}

void menu_almanac_uploaded(MONITOR_SHELL& s) {
    send_command(s, cmd_0x26);
}

namespace {

// Runs the file dialog; an accepted name replaces the record file.
void choose_record_file(MONITOR_SHELL& s) {
    const std::optional<std::string> name = s.dialogs->choose_record_file();
    // A cancelled dialog leaves the current record file as it was.
    if (name) record_open(s.record_file, *name);
}

} // namespace

void menu_record_file(MONITOR_SHELL& s) {
    choose_record_file(s);
    if (!record_is_open(s.record_file))
        s.dialogs->message("Error", RECORD_OPEN_ERROR, s.record_file.error);
}

void menu_record_on(MONITOR_SHELL& s) {
    if (!record_is_open(s.record_file)) choose_record_file(s);
    // Covers a cancelled dialog as well as a failed open; recording stays off in both cases.
    if (!record_is_open(s.record_file)) {
        s.dialogs->message("Error", RECORD_OPEN_ERROR, s.record_file.error);
        return;
    }
    s.recording_on = 1;
    s.view->show_recording(true);
}

void menu_record_off(MONITOR_SHELL& s) {
    // The file is not closed here; while it stays open, menu_record_on goes on with it and shows
    // no dialog.
    s.recording_on = 0;
    s.view->show_record_picture(0);
    s.view->show_recording(false);
}
