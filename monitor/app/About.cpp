#include "About.h"

#include <QDate>
#include <QLocale>

TForm_About::TForm_About(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    for (QLabel* l : {ui.Label_Version, ui.Label_Copyright, ui.Label_Maker}) {
        l->setFont(font);
        l->setPalette(black);
    }
    connect(ui.Button_OK, &QPushButton::clicked, this, &TForm_About::Button_OKClick);
    set_copyright();
    // 242 x 242, or taller when a large font needs it.
    setFixedWidth(242);
    setFixedHeight(qMax(242, layout()->totalHeightForWidth(242)));
}

void TForm_About::set_copyright() {
    ui.Label_Copyright->setText(about_copyright_line());
}

void TForm_About::Button_OKClick() {
    accept();
}

QString about_copyright_line() {
    // __DATE__ pads a one-digit day with a second space, which simplified() folds so that the
    // format matches; the C locale reads its English month.
    const QDate built = QLocale::c().toDate(QString(__DATE__).simplified(), "MMM d yyyy");
    return QString("Copyright (c) %1 the DORV receiver tools authors").arg(built.year());
}
