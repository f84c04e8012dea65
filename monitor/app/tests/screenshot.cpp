// Runs the main window against the simulated receiver until the break
// sequence has set the port and its panels show live data, checks that no
// text of a window is cut off and no panel still waits with "?", and writes
// the main, tracking and product windows, the About box and every dialog as
// PNGs.
//   monitor_screenshot OUT_PREFIX [--font-scale F]
// The scaling comes from QT_SCALE_FACTOR.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QTimer>

#include "About.h"
#include "Comm.h"
#include "Filters.h"
#include "IOOpts.h"
#include "IniPos.h"
#include "IniTime.h"
#include "ProdVers.h"
#include "Rcvrconf.h"
#include "Serial.h"
#include "Track.h"
#include "alm_load.h"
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

// Panels that every receiver fills within a few seconds of polling.
const char* const LIVE_PANELS[] = {
    "Panel_Time",     "Panel_Date",    "Panel_Week",    "Panel_TOW",    "Panel_LatDeg",
    "Panel_LatMin",   "Panel_LonDeg",  "Panel_LonMin",  "Panel_Alt_Z",  "Panel_Vel1",
    "Panel_SV1",      "Panel_AMU1",    "Panel_RecMode", "Panel_Health", "Panel_PDOP",
    "Panel_DeltaLat", "Panel_Version", "Panel_Serial"};

bool waiting(QWidget* form, const char* panel) {
    auto* l = form->findChild<QLabel*>(panel);
    return l == nullptr || l->text().isEmpty() || l->text() == "?";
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
    if (!wait_for([&] {
            for (const char* p : LIVE_PANELS)
                if (waiting(&m, p)) return false;
            return true;
        })) {
        for (const char* p : LIVE_PANELS)
            if (waiting(&m, p)) std::fprintf(stderr, "no live data: %s\n", p);
        ++failures;
    }
    check_fits(&m);
    save(&m, prefix + "main.png");

    // The tracking window once its lines and views have something to show.
    m.WindowTrackClick();
    // Enough fixes for the scatter's circles to mean something.
    if (!wait_for([&] { return !waiting(app.forms.track, "Panel_TS1"); }) ||
        !wait_for([&] { return m.shell.reports.track->run_fixes >= 15; }, 30000))
        ++failures;
    QTest::qWait(1200); // the views repaint once a second
    check_fits(app.forms.track);
    save(app.forms.track, prefix + "track.png");
    app.forms.track->hide();

    // The product window is modal from the menu: looked at from inside it.
    QTimer::singleShot(0, [&] {
        for (const char* p : {"Panel_NavVersion", "Panel_Port", "Panel_Probe", "Panel_Received"})
            if (!wait_for([&] { return !waiting(app.forms.product, p); })) {
                std::fprintf(stderr, "no live data: %s\n", p);
                ++failures;
            }
        check_fits(app.forms.product);
        save(app.forms.product, prefix + "product.png");
        app.forms.product->reject();
    });
    m.WindowProductInfoClick();

    app.forms.about->set_copyright();
    app.forms.about->show();
    check_fits(app.forms.about);
    save(app.forms.about, prefix + "about.png");
    app.forms.about->hide();

    // The dialogs as the menu opens them, once the receiver's values are in.
    const struct {
        QDialog* form;
        const char* action; // sends the requests the dialog needs
        const char* name;
        int report; // whose values the dialog waits for; 0: none
    } dialogs_shown[] = {
        {app.forms.io_options, "ConfigureIO", "io_options", 0x55},
        {app.forms.gps, "ConfigureGPS", "rcvr_config", 0xBB},
        {app.forms.filters, "ConfigureFilters", "filters", 0x70},
        {app.forms.serial, "ConfigureSerial", "serial", DLG_PORT_B},
        {app.forms.initial_pos, nullptr, "initial_pos", 0},
        {app.forms.initial_time, nullptr, "initial_time", 0},
        {app.forms.alm, nullptr, "alm", 0},
    };
    for (const auto& d : dialogs_shown) {
        if (d.action) {
            if (d.form->isModal() || d.action == std::string("ConfigureIO") ||
                d.action == std::string("ConfigureGPS")) {
                // Modal from the menu: opened by the handler's exec, looked
                // at from inside it.
                QTimer::singleShot(0, [&] {
                    if (!wait_for([&] { return dlg_have(m.shell.reports.settings, d.report); }))
                        ++failures;
                    QTest::qWait(50);
                    check_fits(d.form);
                    save(d.form, prefix + d.name + ".png");
                    d.form->reject();
                });
                m.findChild<QAction*>(d.action)->trigger();
                continue;
            }
            m.findChild<QAction*>(d.action)->trigger();
            if (!wait_for([&] { return dlg_have(m.shell.reports.settings, d.report); })) ++failures;
            QTest::qWait(50);
        } else {
            d.form->show();
        }
        check_fits(d.form);
        save(d.form, prefix + d.name + ".png");
        d.form->hide();
    }

    // What is wrong, under its field.
    app.forms.gps->show();
    app.forms.gps->findChild<QLineEdit*>("Edit_ElevMask")->setText("95");
    app.forms.gps->apply();
    check_fits(app.forms.gps);
    save(app.forms.gps, prefix + "rcvr_config_error.png");
    app.forms.gps->hide();

    TForm_Comm comm(nullptr);
    comm.show();
    check_fits(&comm);
    save(&comm, prefix + "comm.png");

    std::printf("%d clipped\n", failures);
    return failures ? 1 : 0;
}
