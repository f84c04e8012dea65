/*
 * Sets up the form and routes its button box's rejection to reject().
 */
#include "Serial.h"

TForm_Serial::TForm_Serial(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
