#include "IOOpts.h"

TForm_IOOptions::TForm_IOOptions(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, io_options_groups());
}

DLG_VALUES TForm_IOOptions::current() const {
    return shell_ ? io_options_values(shell_->reports.settings) : DLG_VALUES{};
}

DLG_RESULT TForm_IOOptions::build(const DLG_VALUES& v) const {
    return shell_ ? io_options_build(v, shell_->reports.settings) : DLG_RESULT{};
}
