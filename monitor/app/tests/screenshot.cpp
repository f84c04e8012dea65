// Runs the main window against the simulated receiver until the break
// sequence has set the port and reports arrive, checks that no text of the
// window is cut off, and writes the window and the About box as PNGs.
//   monitor_screenshot OUT_PREFIX [--font-scale F]
// The scaling comes from QT_SCALE_FACTOR.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "About.h"
#include "Comm.h"
#include "app.h"
#include "shapes.h"
#include "sim_register.h"
#include "test_dialogs.h"

namespace {

int failures = 0;

// A label's text fits when the width it needs is at most what it has.
void check_fits(QWidget* top) {
    if (!QTest::qWaitForWindowExposed(top)) ++failures;
    for (QLabel* l : top->findChildren<QLabel*>()) {
        // Hidden ones that keep their place are checked too: they show later.
        const bool placed = l->isVisibleTo(top) || l->sizePolicy().retainSizeWhenHidden();
        if (l->window() != top || !placed || l->wordWrap()) continue;
        // Also the longest text the label is made for.
        const int need =
            qMax(l->fontMetrics().horizontalAdvance(l->text()),
                 l->fontMetrics().horizontalAdvance(l->property("sample").toString())) +
            2 * l->frameWidth();
        if (need > l->contentsRect().width() + 2 * l->frameWidth() ||
            l->fontMetrics().height() > l->contentsRect().height()) {
            std::fprintf(stderr, "clipped: %s \"%s\" needs %d x %d, has %d x %d\n",
                         qPrintable(l->objectName()), qPrintable(l->text()), need,
                         l->fontMetrics().height(), l->contentsRect().width(),
                         l->contentsRect().height());
            ++failures;
        }
    }
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
        if (b->window() != top || !b->isVisibleTo(top) || b->text().isEmpty()) continue;
        if (b->sizeHint().width() > b->width() || b->sizeHint().height() > b->height()) {
            std::fprintf(stderr, "clipped: %s \"%s\"\n", qPrintable(b->objectName()),
                         qPrintable(b->text()));
            ++failures;
        }
    }
    for (QGroupBox* g : top->findChildren<QGroupBox*>()) {
        if (g->window() == top && g->minimumSizeHint().width() > g->width()) {
            std::fprintf(stderr, "clipped: group %s needs %d, has %d\n",
                         qPrintable(g->objectName()), g->minimumSizeHint().width(), g->width());
            ++failures;
        }
    }
}

void save(QWidget* w, const QString& path) {
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("DORV_COM1", "sim:seed=3", 1);
    QApplication qapp(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: monitor_screenshot OUT_PREFIX [--font-scale F]\n");
        return 2;
    }
    const QString prefix = argv[1];
    if (argc > 3 && std::strcmp(argv[2], "--font-scale") == 0) {
        QFont f = QApplication::font();
        f.setPointSizeF(f.pointSizeF() * std::atof(argv[3]));
        QApplication::setFont(f);
    }
    dorv_sim_register();

    ScriptedDialogs dialogs;
    MONITOR_APP app;
    if (monitor_start(app, dialogs, {"-c1"}) != -1) {
        std::fprintf(stderr, "the port did not open\n");
        return 1;
    }
    TForm_Main& m = *app.main;
    auto* serial = m.findChild<QLabel*>("Panel_Serial");
    auto* rx = m.findChild<TShape*>("Shape_RxLED");
    // Settled and receiving: the port panel is set and the Rx light lit.
    if (!wait_for([&] { return !serial->text().isEmpty() && m.shell.first_break_sequence == 0; }) ||
        !wait_for([&] { return rx->brushColor() == clLime; })) {
        std::fprintf(stderr, "the simulated receiver did not answer\n");
        return 1;
    }
    check_fits(&m);
    save(&m, prefix + "main.png");

    app.forms.about->set_copyright();
    app.forms.about->show();
    check_fits(app.forms.about);
    save(app.forms.about, prefix + "about.png");
    app.forms.about->hide();

    TForm_Comm comm(nullptr);
    comm.show();
    check_fits(&comm);
    save(&comm, prefix + "comm.png");

    std::printf("%d clipped\n", failures);
    return failures ? 1 : 0;
}
