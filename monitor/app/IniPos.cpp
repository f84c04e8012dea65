/*
 * Builds the form and ties its button box's rejection to reject().
 */
#include "IniPos.h"

TForm_InitialPos::TForm_InitialPos(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
