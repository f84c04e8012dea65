#include "Filters.h"

TForm_Filters::TForm_Filters(QWidget* parent) : ConfigDialog(parent) {
    ui.setupUi(this);
    setup(ui.Label_Waiting, ui.Layout_Fields, ui.ButtonBox, filters_groups());
}

DLG_VALUES TForm_Filters::current() const {
    return shell_ ? filters_values(shell_->reports.settings) : DLG_VALUES{};
}

DLG_RESULT TForm_Filters::build(const DLG_VALUES& v) const {
    return shell_ ? filters_build(v, shell_->reports.settings) : DLG_RESULT{};
}
