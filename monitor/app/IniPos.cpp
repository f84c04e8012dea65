#include "IniPos.h"

TForm_InitialPos::TForm_InitialPos(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, initial_pos_groups());
}

DLG_VALUES TForm_InitialPos::current() const {
    return shell_ ? initial_pos_values(shell_->reports) : DLG_VALUES{};
}

DLG_RESULT TForm_InitialPos::build(const DLG_VALUES& v) const {
    return shell_ ? initial_pos_build(v) : DLG_RESULT{};
}
