// The initial position dialog.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_IniPos.h"

class TForm_InitialPos : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_InitialPos(QWidget* parent = nullptr);

  private:
    Ui::TForm_InitialPos ui;
};
