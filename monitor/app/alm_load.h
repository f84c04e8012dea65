// The almanac loader window: upload and download.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_alm_load.h"

class TForm_Alm : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Alm(QWidget* parent = nullptr);

  private:
    Ui::TForm_Alm ui;
};
