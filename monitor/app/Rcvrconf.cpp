#include "Rcvrconf.h"

TForm_GPS::TForm_GPS(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, rcvr_config_groups());
}

DLG_VALUES TForm_GPS::current() const {
    return shell_ ? rcvr_config_values(shell_->reports.settings) : DLG_VALUES{};
}

DLG_RESULT TForm_GPS::build(const DLG_VALUES& v) const {
    return shell_ ? rcvr_config_build(v, shell_->reports.settings) : DLG_RESULT{};
}

void TForm_GPS::showEvent(QShowEvent* e) {
    if (shell_) shell_->port->send(rcvr_config_query());
    ConfigDialog::showEvent(e);
}
