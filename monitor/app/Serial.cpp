#include "Serial.h"

TForm_Serial::TForm_Serial(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, serial_groups());
}

DLG_VALUES TForm_Serial::current() const {
    return shell_ ? serial_values(shell_->reports.settings) : DLG_VALUES{};
}

DLG_RESULT TForm_Serial::build(const DLG_VALUES& v) const {
    if (!shell_) return {};
    DLG_RESULT r = serial_build(v, shell_->reports.settings);
    // The receiver would move and this end could not follow.
    if (r.pc_port && !shell_->port->line_follows()) {
        r.packets.clear();
        r.errors["ComboBox_OutBaudA"] =
            "The PC's line is set elsewhere (pseudo-terminal, TCP server or replay); port A "
            "keeps its settings";
    }
    return r;
}

void TForm_Serial::sent(const DLG_RESULT& r) {
    if (!r.pc_port) return;
    // The 0xBC has been queued; the PC's end follows once it has left, and a
    // break makes the receiver start afresh at the new settings.
    shell_->port_settings = *r.pc_port;
    shell_->port->reconfigure_pc_port(*r.pc_port);
    shell_restart_break(*shell_);
}
