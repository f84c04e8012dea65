// The dialog of the receiver's two serial ports (0xBC); not modal. A change
// of the port the PC is on moves the PC's port after it and restarts the
// break sequence.
#pragma once

#include "dlg_form.h"
#include "ui_Serial.h"

class TForm_Serial : public ConfigDialog {
    Q_OBJECT

  public:
    explicit TForm_Serial(QWidget* parent = nullptr);

  protected:
    DLG_VALUES current() const override;
    DLG_RESULT build(const DLG_VALUES& v) const override;
    void sent(const DLG_RESULT& r) override;

  private:
    Ui::TForm_Serial ui;
};
