// The receiver configuration dialog.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_Rcvrconf.h"

class TForm_GPS : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_GPS(QWidget* parent = nullptr);

  private:
    Ui::TForm_GPS ui;
};
