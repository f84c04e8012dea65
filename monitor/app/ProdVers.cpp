/*
 * Builds the form, then fits its panels, which setupUi() must create first.
 */
#include "ProdVers.h"

#include "panels.h"

TForm_Product::TForm_Product(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fit_panels(this);
}
