// The product information window: the navigation and signal processor
// versions and dates of the receiver's firmware, its machine ID, the port,
// what the probe found, and the counts of reports received and refused.
// The report handlers write its panels.
#pragma once

#include <QDialog>

#include "ui_ProdVers.h"

class TForm_Product : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Product(QWidget* parent = nullptr);

  private:
    Ui::TForm_Product ui;
};
