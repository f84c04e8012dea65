/*
 * Sets up the form; a rejection from its button box closes it.
 */
#include "IOOpts.h"

TForm_IOOptions::TForm_IOOptions(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
