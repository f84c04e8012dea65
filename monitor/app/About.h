// The About box: version, a copyright line made when it is shown, the maker.
#pragma once

#include <QDialog>
#include <QString>

#include "ui_About.h"

class TForm_About : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_About(QWidget* parent = nullptr);
    // The first label's text, set before the box is shown.
    void set_copyright();
    void Button_OKClick();

  private:
    Ui::TForm_About ui;
};

// "Copyright (c) <year> ...", the year being the one the program was built in.
QString about_copyright_line();
