// The dialog of the receiver's and the PC's serial ports.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_Serial.h"

class TForm_Serial : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Serial(QWidget* parent = nullptr);

  private:
    Ui::TForm_Serial ui;
};
