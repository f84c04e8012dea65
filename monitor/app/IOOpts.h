// The I/O options dialog: which reports the receiver sends and how (0x35,
// answered by 0x55), and its datum (0x8E-15).
#pragma once

#include "dlg_form.h"
#include "ui_IOOpts.h"

class TForm_IOOptions : public ConfigDialog {
    Q_OBJECT

  public:
    explicit TForm_IOOptions(QWidget* parent = nullptr);

  protected:
    DLG_VALUES current() const override;
    DLG_RESULT build(const DLG_VALUES& v) const override;

  private:
    Ui::TForm_IOOptions ui;
};
