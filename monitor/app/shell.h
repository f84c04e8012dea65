// DORVMonitor32's shell without widgets: the command line, the break
// sequence, the poll tick with its start-up requests and request rotation,
// the serial-activity lights, the record indicator and recording, and the
// menu commands that send packets. The main window implements MonitorView
// and only shows what this code decides; the port and the dialogs are seams
// that the tests replace.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mon_reports.h"
#include "port_settings.h"
#include "record_file.h"
#include "serial_link.h"
#include "t_struct.h"

// ---- Command line ----------------------------------------------------------

// The port of the first program argument: its third character is the first
// digit and a digit in the fourth makes a two-digit port ("-c1", "-c12");
// the first two characters are not looked at. 0 when the argument is shorter
// than three characters or its third is not a digit.
int port_from_arg(const std::string& arg);

// What --help prints.
const char* monitor_usage();

// The serial devices of this machine for the port dialog: the stable names
// under <dev>/serial/by-id, then <dev>/ttyUSB* and <dev>/ttyACM* that no
// by-id name points to; each group sorted.
std::vector<std::string> list_serial_devices(const std::string& dev = "/dev");

// ---- Seams -------------------------------------------------------------------

// The serial link as the shell uses it.
class MonitorPort {
  public:
    virtual ~MonitorPort() = default;
    // Sends a command; the link reports it back through tx_activity.
    virtual void send(const DORVPKT& cmd) = 0;
    // Frames what the port holds; each report comes back through dispatch_report.
    virtual void poll_receive() = 0;
    virtual void set_break(bool on) = 0;
    // Reads the reply to a break; on PROBE_TEXT fills ps from it.
    virtual ProbeResult probe(PortSettings& ps) = 0;
    // Tells the receiver's port 0 to use ps, then switches the PC port.
    virtual void configure_both_ports(const PortSettings& ps) = 0;
    // Switches the PC port alone, once what was sent has left.
    virtual void reconfigure_pc_port(const PortSettings& ps) = 0;
    // Whether the PC's end of the line follows a change of its settings;
    // not where the line is set elsewhere (a TCP serial server, a replay).
    virtual bool line_follows() const { return true; }
    virtual void close() = 0;
};

// What the main window shows for the shell.
class MonitorView {
  public:
    virtual ~MonitorView() = default;
    virtual void show_tx_light(bool lit) = 0;
    virtual void show_rx_light(bool lit) = 0;
    virtual void show_record_picture(int picture) = 0; // 1..3, 0 hides all three
    virtual void show_recording(bool on) = 0;          // menu checks and the indicator's hint
    virtual void set_busy(bool busy) = 0;              // wait cursors during the break sequence
    virtual void set_poll_timer(bool on) = 0;
    virtual void set_break_timer(bool on) = 0;
    virtual void disable_receiver_config() = 0; // "&GPS...", "&Filters...", "&Serial Ports..."
    virtual void age_satellite_rows() = 0;      // the rows have aged: the tracking window follows
    virtual void show_port_status(const std::string& text) = 0; // "COM1 9600, 8-None-1"
    // The device went away; shown once, the panels keep their values.
    virtual void show_port_lost(const std::string& device, const std::string& reason) = 0;
    // The lost device is open again, with the line settings it had; once.
    virtual void show_port_back(const std::string& device) = 0;
};

// Message boxes and file dialogs.
class MonitorDialogs {
  public:
    virtual ~MonitorDialogs() = default;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const std::string& title, const std::string& text) = 0;
    // A box with an OK button; detail, when not empty, below the text.
    virtual void message(const std::string& title, const std::string& text,
                         const std::string& detail = {}) = 0;
    // The record file dialog; empty when cancelled.
    virtual std::optional<std::string> choose_record_file() = 0;
    // The almanac data file dialog, to write (save) or to read; empty when
    // cancelled. Seams that never transfer an almanac need not offer it.
    virtual std::optional<std::string> choose_almanac_file(bool /*save*/) { return std::nullopt; }
};

// ---- State -------------------------------------------------------------------

inline constexpr int BREAK_STEPS = 6;
inline constexpr int STARTUP_REQUESTS = 4;
inline constexpr int POLL_PHASES = 5;
inline constexpr int RECORD_ANIM_START = 5;

struct MONITOR_SHELL {
    MonitorPort* port = nullptr;
    MonitorView* view = nullptr;
    MonitorDialogs* dialogs = nullptr;

    int polling_active = 0;
    int port_number = 0; // 0 = none opened
    int startup_countdown = STARTUP_REQUESTS;
    int poll_phase = 0;
    bool tx_lime = false, rx_lime = false; // the lights' colour
    int tx_led_lit = 0, rx_led_lit = 0;    // found lit at the previous tick
    int record_anim = RECORD_ANIM_START;
    int recording_on = 0;
    RECORD_FILE record_file;
    int break_step = 0;
    int first_break_sequence = 1;
    PortSettings port_settings;
    bool receiver_config_enabled = true;
    // What the reports show, with the state the handlers share with the
    // shell: the probe result, the delta reference, the PC clock request.
    MON_REPORTS reports;
    // Sees every report after its handler (the almanac transfer waits on it).
    std::function<void(const LINK_PACKET&)> report_tap;
};

// The main window exists: polling and the counters start.
void shell_create(MONITOR_SHELL& s);
// The port is open: the start-up break sequence begins.
void shell_port_opened(MONITOR_SHELL& s, int port_number);
// A later break, from the serial port dialog: break and release only.
void shell_restart_break(MONITOR_SHELL& s);
// Closes the record file, then the port.
void shell_shutdown(MONITOR_SHELL& s);

// TimerBreak, every 400 ms while on: one step of the break sequence.
void break_tick(MONITOR_SHELL& s);
// Timer_DORV, every 200 ms once on.
void poll_tick(MONITOR_SHELL& s);

// The link sent a packet.
void tx_activity(MONITOR_SHELL& s);
// A report arrived: the Rx light, its handler (show_report), and the record
// file while recording.
void dispatch_report(MONITOR_SHELL& s, const LINK_PACKET& pkt);
// An old receiver: the three configuration items go, the probe counts as
// binary-only from now on.
void disable_receiver_config(MONITOR_SHELL& s);

// ---- Menu commands -------------------------------------------------------

void send_command(MONITOR_SHELL& s, void (*encoder)(DORVPKT&));
void menu_cold_reset(MONITOR_SHELL& s); // asks first
void menu_warm_reset(MONITOR_SHELL& s); // asks first
void menu_time_to_pc(MONITOR_SHELL& s);
void menu_io_options(MONITOR_SHELL& s);   // the datum request before the dialog
void menu_filters(MONITOR_SHELL& s);      // the filter request before the dialog
void menu_serial_ports(MONITOR_SHELL& s); // both port requests before the dialog
void menu_product_info(MONITOR_SHELL& s); // the version request before the window
void menu_almanac_uploaded(MONITOR_SHELL& s);
void menu_record_file(MONITOR_SHELL& s);
void menu_record_on(MONITOR_SHELL& s);
void menu_record_off(MONITOR_SHELL& s);

inline constexpr const char* RECORD_OPEN_ERROR = "Unable to open data record file.";
inline constexpr const char* RECORD_WRITE_ERROR = "Unable to write data record file.";
