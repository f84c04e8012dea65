/*
 * Builds the form; its button box's rejected signal closes the window.
 */
#include "alm_load.h"

TForm_Alm::TForm_Alm(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
