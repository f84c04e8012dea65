// The I/O options dialog: report formats and the datum.
// For now its caption only; its controls come with the report handlers.
#pragma once

#include <QDialog>

#include "ui_IOOpts.h"

class TForm_IOOptions : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_IOOptions(QWidget* parent = nullptr);

  private:
    Ui::TForm_IOOptions ui;
};
