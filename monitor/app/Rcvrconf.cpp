/*
 * Builds the form and lets its button box reject the dialog.
 */
#include "Rcvrconf.h"

TForm_GPS::TForm_GPS(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
