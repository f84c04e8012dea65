// The start-up port dialog: COM1..COM4, and beyond them the serial adapters
// found on this machine, the built-in simulated receiver and a TCP serial
// server.
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "ui_Comm.h"

// The port to open: its number for the status text, and the device when it
// is not the number's own ($DORV_COM<n> or /dev/ttyS<n-1>).
struct PORT_CHOICE {
    int port = 0; // 0 = none chosen
    std::string device;
};

// A device picked beyond COM1..COM4 runs as port 1.
inline constexpr int OTHER_DEVICE_PORT = 1;

class TForm_Comm : public QDialog {
    Q_OBJECT

  public:
    // dev is where to look for serial adapters.
    explicit TForm_Comm(QWidget* parent = nullptr, const std::string& dev = "/dev");

    // Takes the port from the first program argument, if it names one.
    void FormCreate(const QStringList& args);
    void Button_ContinueClick();

    PORT_CHOICE choice;

  private:
    Ui::TForm_Comm ui;
    QButtonGroup group_;
    std::vector<std::string> devices_;
};

// "tcp:HOST:PORT" from what was typed, with or without the "tcp:".
std::string tcp_device_name(const std::string& typed);
