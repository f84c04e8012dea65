/*
 * Sets up the form, which its button box's rejected signal closes.
 */
#include "IniTime.h"

TForm_InitialTime::TForm_InitialTime(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
