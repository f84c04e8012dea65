/*
 * Starts the program: builds the windows, settles on a port, opens it and runs Qt's event loop.
 * monitor_start returns -1 to go on into the loop, or an exit status of 0 or more that
 * monitor_main returns at once. Signals are caught before that, so a quit request can also end the
 * port dialog.
 */
#include "app.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
#include "dialogs.h"
#include "sim_register.h"

int monitor_start(MONITOR_APP& app, MonitorDialogs& dialogs, const QStringList& args,
                  const std::string& dev) {
    app.main = std::make_unique<TForm_Main>(dialogs);
    TForm_Main* m = app.main.get();
    MONITOR_FORMS& f = app.forms;
    // The forms are children of the main window, which deletes them; the pointers in app.forms and
    // app.comm do not own them and die with app.main.
    f.alm = new TForm_Alm(m);
    app.comm = new TForm_Comm(m, dev);
    f.filters = new TForm_Filters(m);
    f.initial_pos = new TForm_InitialPos(m);
    f.initial_time = new TForm_InitialTime(m);
    f.io_options = new TForm_IOOptions(m);
    f.product = new TForm_Product(m);
    f.gps = new TForm_GPS(m);
    f.serial = new TForm_Serial(m);
    f.track = new TForm_Track(m);
    f.about = new TForm_About(m);
    m->set_forms(f);

    app.comm->FormCreate(args);
    // A port named in the arguments skips the dialog.
    if (app.comm->choice.port == 0) {
        if (app.comm->exec() != QDialog::Accepted) {
            // A signal has rejected the dialog. quit() cannot stop the main event loop before it
            // starts, so this flag carries the request out.
            if (app.quit_requested) return 0;
            // No port: the window runs with no data.
            m->show();
            return -1;
        }
    }
    std::string error;
    if (m->open_port(app.comm->choice.port, app.comm->choice.device, error) != 0) {
        std::fprintf(stderr, "dorvmonitor32: %s\n", error.c_str());
        dialogs.message("Serial Port Error", "Could not initialize COM port.", error);
        return EXIT_PORT_FAILED;
    }
    m->show();
    return -1;
}

namespace {

// Read end, then write end; -1 until the pipe is made.
int signal_pipe[2] = {-1, -1};

// Runs in signal context, where few calls are allowed, so it only writes a byte and leaves the
// work to the notifier. A full pipe loses the byte harmlessly, as those already waiting wake the
// notifier.
void on_signal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(signal_pipe[1], &c, 1);
}

} // namespace

void monitor_catch_signals(MONITOR_APP& app) {
    // The pipe is made once and kept by later calls. Without O_NONBLOCK the draining read below
    // would hang on an empty pipe, and the handler's write on a full one.
    if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&app] {
        char buf[16];
        // Leftover bytes would fire the notifier again; several signals in a row can thus end in
        // one quit.
        while (read(signal_pipe[0], buf, sizeof buf) > 0) {
        }
        app.quit_requested = true;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The port dialog, a message box or a modal form: out of it
            // first, then out of the program.
            if (auto* dlg = qobject_cast<QDialog*>(modal))
                dlg->reject();
            else
                modal->close();
        }
        if (app.main && app.main->isVisible())
            app.main->close();
        else
            QApplication::quit();
    });
    app.signal_notifier = std::move(notifier);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

int monitor_main(int argc, char** argv) {
    // Looked for before QApplication exists, so help works without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(monitor_usage(), stdout);
            return 0;
        }
    }
    // Qt takes its own options out of argv.
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("DORVMonitor32");
    dorv_sim_register();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // Declared before app and so destroyed after it, because the main window that app owns was
    // given these dialogs.
    QtDialogs dialogs;
    MONITOR_APP app;
    monitor_catch_signals(app);
    const int status = monitor_start(app, dialogs, args);
    if (status >= 0) return status;
    dialogs.set_parent(app.main.get());
    return QApplication::exec();
}
