// The dialog that sends the PC's clock to the receiver as GPS week and time
// of week (0x2E), shown live, and shows the receiver's answer (0x4E).
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

#include "shell.h"
#include "ui_IniTime.h"

class TForm_InitialTime : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_InitialTime(QWidget* parent = nullptr);
    void bind(MONITOR_SHELL& s) { shell_ = &s; }
    void settings_received(int report);
    // Sends the time the clock shows now.
    void send_time();
    // The PC's clock as Unix time; tests put a fixed one in.
    std::function<double()> clock;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    void tick();

    Ui::TForm_InitialTime ui;
    MONITOR_SHELL* shell_ = nullptr;
    QTimer timer_;
};
