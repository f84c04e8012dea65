// The product information window: firmware versions and dates.
// For now its caption only; its controls come with the report handlers.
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
