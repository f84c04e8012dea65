// Start-up: the forms in their order, the port from the command line or the
// port dialog, the signals that end the program like closing the window.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include "main.h"

class TForm_Comm;

struct MONITOR_APP {
    std::unique_ptr<TForm_Main> main;
    TForm_Comm* comm = nullptr; // owned by main, like every other form
    MONITOR_FORMS forms;
    bool quit_requested = false;
    std::unique_ptr<QObject> signal_notifier;
};

// Exit status when the chosen port cannot be opened.
inline constexpr int EXIT_PORT_FAILED = 255;

// Creates the forms, opens the port named by args (the program arguments
// without Qt's) or chosen in the port dialog, and shows the main window.
// -1 when the program goes on in the message loop; otherwise the exit
// status: EXIT_PORT_FAILED after the error box, 0 when a signal came while
// the dialog was open. dev is where the dialog looks for serial adapters.
int monitor_start(MONITOR_APP& app, MonitorDialogs& dialogs, const QStringList& args,
                  const std::string& dev = "/dev");

// SIGINT, SIGTERM and SIGHUP close the main window (or the port dialog)
// from the message loop, so the record file and the port are closed as on
// a normal exit.
void monitor_catch_signals(MONITOR_APP& app);

// The whole program.
int monitor_main(int argc, char** argv);
