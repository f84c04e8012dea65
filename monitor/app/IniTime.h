// The dialog that sends the PC's time to the receiver.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_IniTime.h"

class TForm_InitialTime : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_InitialTime(QWidget* parent = nullptr);

  private:
    Ui::TForm_InitialTime ui;
};
