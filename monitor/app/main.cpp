/*
 * Runs the main window and ties the shell, the port, the report display and the other windows
 * together. The constructor wires the shell to this window before FormCreate starts it; set_forms
 * then supplies the dialogs that the menu handlers open, and open_port connects a receiver. From
 * there a timer drives the polling, and the shell calls back through the show_ and set_ methods to
 * change lights, texts, cursors and timers. FormDestroy undoes this, whether the window is closed
 * or destroyed first.
 */
#include "main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

#include "About.h"
#include "Filters.h"
#include "IOOpts.h"
#include "IniPos.h"
#include "IniTime.h"
#include "ProdVers.h"
#include "Rcvrconf.h"
#include "Serial.h"
#include "Track.h"
#include "alm_load.h"
#include "mon_clock.h"
#include "panels.h"
#include "shapes.h"

TForm_Main::TForm_Main(MonitorDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs) {
    ui.setupUi(this);
    // A fixed single border with minimise and system menu only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Setting the intervals starts nothing; set_poll_timer and set_break_timer do that. Once
    // running, the poll handler is called about five times a second.
    Timer_DORV.setInterval(200);
    TimerBreak.setInterval(400);
    connect(&Timer_DORV, &QTimer::timeout, this, &TForm_Main::DORVTimer);
    connect(&TimerBreak, &QTimer::timeout, this, &TForm_Main::TimerBreakTimer);

    connect(ui.Button_ResetLLA, &QPushButton::clicked, this, &TForm_Main::Button_ResetLLAClick);
    // The actions are connected by triggered, which a click emits but setChecked does not, so
    // show_recording can tick the record items without running their handlers again.
    const std::pair<QAction*, void (TForm_Main::*)()> menu[] = {
        {ui.InitializeCold, &TForm_Main::InitializeColdClick},
        {ui.InitializeWarm, &TForm_Main::InitializeWarmClick},
        {ui.InitializePosition, &TForm_Main::InitializePositionClick},
        {ui.InitializeTime, &TForm_Main::InitializeTimeClick},
        {ui.InitializeUpload, &TForm_Main::InitializeUploadClick},
        {ui.InitializeDownload, &TForm_Main::InitializeDownloadClick},
        {ui.InitializeTimeToPC, &TForm_Main::InitializeTimeToPCClick},
        {ui.ConfigureIO, &TForm_Main::ConfigureIOClick},
        {ui.ConfigureGPS, &TForm_Main::ConfigureGPSClick},
        {ui.ConfigureFilters, &TForm_Main::ConfigureFiltersClick},
        {ui.ConfigureSerial, &TForm_Main::ConfigureSerialClick},
        {ui.RecordFile, &TForm_Main::RecordFileClick},
        {ui.RecordDataOn, &TForm_Main::RecordDataOnClick},
        {ui.RecordDataOff, &TForm_Main::RecordDataOffClick},
        {ui.WindowTrack, &TForm_Main::WindowTrackClick},
        {ui.WindowProductInfo, &TForm_Main::WindowProductInfoClick},
        {ui.HelpAbout, &TForm_Main::HelpAboutClick},
    };
    for (const auto& [action, handler] : menu)
        connect(action, &QAction::triggered, this, handler);

    // One reel at most is visible at a time. Keeping the space of the hidden ones stops the layout
    // from shifting whenever the picture changes.
    for (auto* reel : {ui.Image_Record1, ui.Image_Record2, ui.Image_Record3}) {
        QSizePolicy sp = reel->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        reel->setSizePolicy(sp);
        reel->hide();
    }
    ui.Panel_X->hide();
    ui.Panel_Y->hide();
    ui.Panel_DeltaLat->hide();
    ui.Panel_DeltaLon->hide();
    ui.Panel_DeltaXYZ->raise();
    ui.Panel_DeltaXYZ2->raise();
    size_panels();

    // FormCreate passes the shell to shell_create, so the view, dialogs and port are filled in
    // before it is called at the end.
    shell.view = this;
    shell.dialogs = &dialogs_;
    shell.port = &port_;
    display_.add_form(this);
    MON_REPORTS& r = shell.reports;
    r.display = &display_;
    // The report handlers and the track window share this one model, which the main window owns;
    // set_forms gives the same pointer to the track window.
    r.track = track_model_.get();
    r.program_path = QCoreApplication::applicationFilePath().toStdString();
    r.hooks.message = [this](const std::string& title, const std::string& text) {
        dialogs_.message(title, text);
    };
    r.hooks.set_clock = mon_set_pc_clock;
    // The leading :: is needed because the member function of the same name would hide the shell's
    // function here.
    r.hooks.disable_config_items = [this] { ::disable_receiver_config(shell); };
    FormCreate();
}

TForm_Main::~TForm_Main() {
    FormDestroy();
}

// Every panel is wide enough for the longest text it will show, in the
// font it has now, and keeps its place when hidden; the window is then
// fixed at the size its layout asks for.
void TForm_Main::size_panels() {
    fit_panels(this);
    for (QLabel* cover : {ui.Panel_DeltaXYZ, ui.Panel_DeltaXYZ2})
        cover->setBackgroundRole(QPalette::Window);
    // The reels and the reset button are squares as high as a line of the record panel's text, so
    // they follow the font.
    const int side = QFontMetrics(ui.Panel_Record->font()).height();
    for (auto* reel : {ui.Image_Record1, ui.Image_Record2, ui.Image_Record3})
        reel->setFixedSize(side, side);
    ui.Button_ResetLLA->setFixedSize(side, side);
    ui.Panel_Hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The layout has to take in the new panel sizes first; otherwise the size hint that fixes the
    // window could still be the old one.
    centralWidget()->layout()->activate();
    adjustSize();
    setFixedSize(sizeHint());
}

// Forms may be left null here, and those are skipped. The configuration dialogs, the initial time
// window and the almanac window get the shell, while the track and product windows are added to
// the display so that reports can reach them.
void TForm_Main::set_forms(const MONITOR_FORMS& forms) {
    forms_ = forms;
    for (ConfigDialog* d : config_dialogs())
        d->bind(shell);
    if (forms_.initial_time) forms_.initial_time->bind(shell);
    if (forms_.alm) forms_.alm->bind(shell);
    // A report is offered to each dialog in turn, and the dialog decides whether it concerns it;
    // the ConfigDialog version ignores it while hidden.
    shell.reports.hooks.settings_received = [this](int report) {
        for (ConfigDialog* d : config_dialogs())
            d->settings_received(report);
        if (forms_.initial_time) forms_.initial_time->settings_received(report);
    };
    for (QWidget* f : {static_cast<QWidget*>(forms_.track), static_cast<QWidget*>(forms_.product)})
        if (f) display_.add_form(f);
    if (forms_.track) forms_.track->set_model(track_model_.get());
}

std::vector<ConfigDialog*> TForm_Main::config_dialogs() const {
    std::vector<ConfigDialog*> all;
    for (ConfigDialog* d :
         {static_cast<ConfigDialog*>(forms_.io_options), static_cast<ConfigDialog*>(forms_.gps),
          static_cast<ConfigDialog*>(forms_.filters), static_cast<ConfigDialog*>(forms_.serial),
          static_cast<ConfigDialog*>(forms_.initial_pos)})
        if (d) all.push_back(d);
    return all;
}

void TForm_Main::FormCreate() {
    shell_create(shell);
    // Hints: tool tips, and the hint of whatever is under the pointer in
    // the hint box.
    qApp->installEventFilter(this);
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    screen()->availableGeometry()));
}

// The search for a hint climbs from the widget under the pointer through its parents and stops
// below the window itself. A label without a tool tip thus shows that of its group box, and if
// none is found the box is emptied. The event is passed on in either case.
bool TForm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() == this) {
            QString hint;
            for (QWidget* p = w; p && p != this && hint.isEmpty(); p = p->parentWidget())
                hint = p->toolTip();
            ui.Panel_Hint->setText(hint);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_Main::FormDestroy() {
    // closeEvent and the destructor both come here, so the second call must do nothing.
    if (destroyed_) return;
    destroyed_ = true;
    // A transfer waits in a loop of its own; it must not go on against a
    // closed port.
    if (forms_.alm) forms_.alm->cancel();
    qApp->removeEventFilter(this);
    // The timers stop before the shell is shut down, so that no tick can run on a shell that is
    // already closed.
    Timer_DORV.stop();
    TimerBreak.stop();
    shell_shutdown(shell);
}

void TForm_Main::closeEvent(QCloseEvent* event) {
    FormDestroy();
    event->accept();
    // The other windows may still be open; closing this one ends the program.
    QApplication::quit();
}

int TForm_Main::open_port(int port, const std::string& device, std::string& error) {
    // The shell hears of the port only once it is open; on failure error holds the reason and the
    // shell's state is left alone.
    if (port_.open(port, device, error) != 0) return -1;
    shell_port_opened(shell, port);
    return 0;
}

void TForm_Main::DORVTimer() {
    poll_tick(shell);
    // Redrawing once after the poll covers whatever reports came in during this tick, instead of
    // once for each report.
    if (forms_.track) forms_.track->refresh();
}

void TForm_Main::TimerBreakTimer() {
    break_tick(shell);
}

// ---- MonitorView -------------------------------------------------------------

void TForm_Main::show_tx_light(bool lit) {
    ui.Shape_TxLED->setBrushColor(lit ? clLime : clGray);
}

void TForm_Main::show_rx_light(bool lit) {
    ui.Shape_RxLED->setBrushColor(lit ? clLime : clGray);
}

// Pictures are numbered 1 to 3. Any other number, such as 0, hides all three.
void TForm_Main::show_record_picture(int picture) {
    ui.Image_Record1->setVisible(picture == 1);
    ui.Image_Record2->setVisible(picture == 2);
    ui.Image_Record3->setVisible(picture == 3);
}

void TForm_Main::show_recording(bool on) {
    ui.RecordDataOn->setChecked(on);
    ui.RecordDataOff->setChecked(!on);
    ui.Panel_Record->setToolTip(on ? "Data Recording On" : "Data Recording Off");
}

// The window is in the list along with its boxes and panels. The const_cast is there because the
// method is const while the list holds plain widget pointers.
QList<QWidget*> TForm_Main::busy_widgets() const {
    return {const_cast<TForm_Main*>(this),
            ui.GroupBox_Position,
            ui.GroupBox_Velocity,
            ui.GroupBox_Delta,
            ui.GroupBox_Time,
            ui.GroupBox_Satellites,
            ui.GroupBox_DOP,
            ui.GroupBox_Status,
            ui.Panel_RecMode,
            ui.Panel_Health,
            ui.Panel_DGPS};
}

void TForm_Main::set_busy(bool busy) {
    for (QWidget* w : busy_widgets()) {
        if (busy)
            w->setCursor(Qt::WaitCursor);
        else
            w->unsetCursor();
    }
}

void TForm_Main::set_poll_timer(bool on) {
    if (on)
        Timer_DORV.start();
    else
        Timer_DORV.stop();
}

void TForm_Main::set_break_timer(bool on) {
    if (on)
        TimerBreak.start();
    else
        TimerBreak.stop();
}

// The I/O options item is left enabled, and nothing in this class enables the other three again.
void TForm_Main::disable_receiver_config() {
    ui.ConfigureGPS->setEnabled(false);
    ui.ConfigureFilters->setEnabled(false);
    ui.ConfigureSerial->setEnabled(false);
}

void TForm_Main::show_port_status(const std::string& text) {
    // Kept even while the port is lost, so that show_port_back can put up the latest text and not
    // the one from before the loss.
    port_status_ = QString::fromStdString(text);
    if (port_lost_) return; // settings of a port that is gone mean nothing
    ui.Panel_Serial->setText(port_status_);
}

// With port_lost_ set, later status texts no longer replace the "COM2 lost" shown for port 2. The
// reason in the hint box lasts until the pointer enters another widget of this window.
void TForm_Main::show_port_lost(const std::string& device, const std::string& reason) {
    // Once: the link closes the device, so nothing reports it again.
    port_lost_ = true;
    ui.Panel_Serial->setText(QString("COM%1 lost").arg(shell.port_number));
    ui.Panel_Hint->setText(QString::fromStdString(device + ": " + reason));
}

void TForm_Main::show_port_back(const std::string& device) {
    port_lost_ = false;
    ui.Panel_Serial->setText(port_status_);
    ui.Panel_Hint->setText(QString::fromStdString(device + ": reconnected"));
}

// ---- Handlers ------------------------------------------------------------------

void TForm_Main::Button_ResetLLAClick() {
    reset_delta_reference(shell.reports);
}

void TForm_Main::InitializeColdClick() {
    menu_cold_reset(shell);
}

void TForm_Main::InitializeWarmClick() {
    menu_warm_reset(shell);
}

void TForm_Main::InitializePositionClick() {
    // exec returns when the dialog closes, but its own event loop keeps the timers going, so
    // reports still arrive and can fill the dialog meanwhile.
    forms_.initial_pos->exec();
}

void TForm_Main::InitializeTimeClick() {
    forms_.initial_time->exec();
}

// The window's own buttons send the health request after an upload too, so
// it is sent there.
void TForm_Main::InitializeUploadClick() {
    forms_.alm->run_upload();
}

void TForm_Main::InitializeDownloadClick() {
    forms_.alm->run_download();
}

void TForm_Main::InitializeTimeToPCClick() {
    menu_time_to_pc(shell);
}

void TForm_Main::ConfigureIOClick() {
    // The shell's part comes first, since exec does not return until the dialog is closed.
    menu_io_options(shell);
    forms_.io_options->exec();
}

void TForm_Main::ConfigureGPSClick() {
    forms_.gps->exec();
}

void TForm_Main::ConfigureFiltersClick() {
    menu_filters(shell);
    // Shown without blocking, so the main window stays usable. If the dialog is already open, show
    // changes nothing and raise brings it to the front.
    forms_.filters->show();
    forms_.filters->raise();
}

void TForm_Main::ConfigureSerialClick() {
    menu_serial_ports(shell);
    forms_.serial->show();
    forms_.serial->raise();
}

void TForm_Main::RecordFileClick() {
    menu_record_file(shell);
}

void TForm_Main::RecordDataOnClick() {
    menu_record_on(shell);
    // The click has toggled the item already; show what really holds.
    show_recording(shell.recording_on);
}

void TForm_Main::RecordDataOffClick() {
    menu_record_off(shell);
}

void TForm_Main::WindowTrackClick() {
    forms_.track->show();
    forms_.track->raise();
}

void TForm_Main::WindowProductInfoClick() {
    menu_product_info(shell);
    // The link state is taken from the serial panel as it reads now, so a lost port appears as
    // lost in the product window too. It is filled in before exec blocks.
    show_link_state(shell.reports, ui.Panel_Serial->text().toStdString(),
                    shell.reports.probe_result);
    forms_.product->exec();
}

void TForm_Main::HelpAboutClick() {
    forms_.about->set_copyright();
    forms_.about->exec();
}
