// The main window: the groups of panels, the status bar, the menu and the
// two timers. What happens on a tick or a menu item is decided in shell.cpp;
// this class shows it.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "link_port.h"
#include "qt_display.h"
#include "shell.h"
#include "track_model.h"
#include "ui_main.h"

class TForm_Alm;
class TForm_Filters;
class TForm_InitialPos;
class TForm_InitialTime;
class TForm_IOOptions;
class TForm_Product;
class TForm_GPS;
class TForm_Serial;
class TForm_Track;
class TForm_About;

// The windows that the menu opens.
struct MONITOR_FORMS {
    TForm_Alm* alm = nullptr;
    TForm_Filters* filters = nullptr;
    TForm_InitialPos* initial_pos = nullptr;
    TForm_InitialTime* initial_time = nullptr;
    TForm_IOOptions* io_options = nullptr;
    TForm_Product* product = nullptr;
    TForm_GPS* gps = nullptr;
    TForm_Serial* serial = nullptr;
    TForm_Track* track = nullptr;
    TForm_About* about = nullptr;
};

class TForm_Main : public QMainWindow, public MonitorView {
    Q_OBJECT

  public:
    explicit TForm_Main(MonitorDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm_Main() override;

    // The tracking and product windows are written by the report handlers too.
    void set_forms(const MONITOR_FORMS& forms);
    // Opens the chosen port and starts the break sequence. 0, or -1 with
    // error naming the device and the reason.
    int open_port(int port, const std::string& device, std::string& error);

    MONITOR_SHELL shell;
    QTimer Timer_DORV;
    QTimer TimerBreak;

    // MonitorView
    void show_tx_light(bool lit) override;
    void show_rx_light(bool lit) override;
    void show_record_picture(int picture) override;
    void show_recording(bool on) override;
    void set_busy(bool busy) override;
    void set_poll_timer(bool on) override;
    void set_break_timer(bool on) override;
    void disable_receiver_config() override;
    void age_satellite_rows() override {}
    void show_port_status(const std::string& text) override;
    void show_port_lost(const std::string& device, const std::string& reason) override;
    void show_port_back(const std::string& device) override;

    void FormCreate();
    void FormDestroy();
    void DORVTimer();
    void TimerBreakTimer();
    void Button_ResetLLAClick();
    void InitializeColdClick();
    void InitializeWarmClick();
    void InitializePositionClick();
    void InitializeTimeClick();
    void InitializeUploadClick();
    void InitializeDownloadClick();
    void InitializeTimeToPCClick();
    void ConfigureIOClick();
    void ConfigureGPSClick();
    void ConfigureFiltersClick();
    void ConfigureSerialClick();
    void RecordFileClick();
    void RecordDataOnClick();
    void RecordDataOffClick();
    void WindowTrackClick();
    void WindowProductInfoClick();
    void HelpAboutClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void size_panels();
    std::vector<class ConfigDialog*> config_dialogs() const;
    QList<QWidget*> busy_widgets() const;

    Ui::TForm_Main ui;
    MonitorDialogs& dialogs_;
    QtDisplay display_;
    std::unique_ptr<TRACK_MODEL> track_model_ = std::make_unique<TRACK_MODEL>();
    LinkPort port_{shell};
    MONITOR_FORMS forms_;
    bool destroyed_ = false;
    bool port_lost_ = false;
    QString port_status_; // the settings last shown, for when a lost port is back
};
