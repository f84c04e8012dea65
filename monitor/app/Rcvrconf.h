// The receiver configuration dialog (0xBB): operating and DGPS mode,
// dynamics, masks and the DGPS age limit. It asks for the current values
// each time it opens.
#pragma once

#include "dlg_form.h"
#include "ui_Rcvrconf.h"

class TForm_GPS : public ConfigDialog {
    Q_OBJECT

  public:
    explicit TForm_GPS(QWidget* parent = nullptr);

  protected:
    DLG_VALUES current() const override;
    DLG_RESULT build(const DLG_VALUES& v) const override;
    void showEvent(QShowEvent* e) override;

  private:
    Ui::TForm_GPS ui;
};
