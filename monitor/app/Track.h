// The tracking status window: a row per satellite channel.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_Track.h"

class TForm_Track : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Track(QWidget* parent = nullptr);

  private:
    Ui::TForm_Track ui;
};
