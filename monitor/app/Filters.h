// The position filter dialog (0x70); not modal, so Apply sends and stays.
#pragma once

#include "dlg_form.h"
#include "ui_Filters.h"

class TForm_Filters : public ConfigDialog {
    Q_OBJECT

  public:
    explicit TForm_Filters(QWidget* parent = nullptr);

  protected:
    DLG_VALUES current() const override;
    DLG_RESULT build(const DLG_VALUES& v) const override;

  private:
    Ui::TForm_Filters ui;
};
