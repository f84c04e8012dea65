// The initial position dialog: LLA or ECEF, approximate or accurate
// (0x2B, 0x32, 0x23, 0x31), with the position now shown as the default.
#pragma once

#include "dlg_form.h"
#include "ui_IniPos.h"

class TForm_InitialPos : public ConfigDialog {
    Q_OBJECT

  public:
    explicit TForm_InitialPos(QWidget* parent = nullptr);

  protected:
    DLG_VALUES current() const override;
    DLG_RESULT build(const DLG_VALUES& v) const override;
    bool used(const DLG_VALUES& v, const std::string& field) const override {
        return initial_pos_used(v, field);
    }

  private:
    Ui::TForm_InitialPos ui;
};
