#include "Serial.h"

TForm_Serial::TForm_Serial(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, serial_groups());
}

DLG_VALUES TForm_Serial::current() const {
    return shell_ ? serial_values(shell_->reports.settings) : DLG_VALUES{};
}

DLG_RESULT TForm_Serial::build(const DLG_VALUES& v) const {
    return shell_ ? serial_build(v, shell_->reports.settings) : DLG_RESULT{};
}

void TForm_Serial::sent(const DLG_RESULT& r) {
    if (!r.pc_port) return;
    // The 0xBC has been queued; the PC's end follows once it has left, and a
    // break makes the receiver start afresh at the new settings.
    shell_->port_settings = *r.pc_port;
    shell_->port->reconfigure_pc_port(*r.pc_port);
    shell_restart_break(*shell_);
}
