/*
 * Builds the form and closes it when its button box rejects.
 */
#include "Filters.h"

TForm_Filters::TForm_Filters(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
