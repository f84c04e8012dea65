// The position filter dialog.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_Filters.h"

class TForm_Filters : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Filters(QWidget* parent = nullptr);

  private:
    Ui::TForm_Filters ui;
};
