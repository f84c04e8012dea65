#include "Track.h"

TForm_Track::TForm_Track(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
