#include "IniTime.h"

#include <QPushButton>
#include <chrono>

#include "dlg_core.h"

TForm_InitialTime::TForm_InitialTime(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    clock = [] {
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    };
    QPushButton* send = ui.ButtonBox->button(QDialogButtonBox::Apply);
    send->setText("&Send");
    connect(send, &QPushButton::clicked, this, &TForm_InitialTime::send_time);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wide enough for any week and time, so the window does not jump.
    ui.Panel_PCTime->setMinimumWidth(ui.Panel_PCTime->fontMetrics().horizontalAdvance(
                                         "GPS week 99999, Wed 23:59:59.99 (TOW 604799.99 s)") +
                                     12);
    ui.Panel_Reply->setMinimumWidth(ui.Panel_PCTime->minimumWidth());
    ui.Panel_Reply->setMinimumHeight(ui.Panel_Reply->fontMetrics().height() + 6);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &TForm_InitialTime::tick);
}

void TForm_InitialTime::tick() {
    if (!shell_) return;
    const int leap = time_leap_seconds(shell_->reports);
    ui.Panel_PCTime->setText(QString::fromStdString(pc_gps_time(clock(), leap).text));
    ui.Label_Leap->setText(QString("GPS - UTC: %1 s%2")
                               .arg(leap)
                               .arg(shell_->reports.utc_offset > 0 ? " (from the receiver)"
                                                                   : " (until the receiver says)"));
}

void TForm_InitialTime::send_time() {
    if (!shell_) return;
    const PC_GPS_TIME t = pc_gps_time(clock(), time_leap_seconds(shell_->reports));
    shell_->reports.settings.time_set_reply.clear();
    ui.Panel_Reply->setText("waiting for the receiver...");
    shell_->port->send(initial_time_command(t));
}

void TForm_InitialTime::settings_received(int report) {
    if (report == 0x4E && shell_)
        ui.Panel_Reply->setText(QString::fromStdString(shell_->reports.settings.time_set_reply));
}

void TForm_InitialTime::showEvent(QShowEvent* e) {
    ui.Panel_Reply->clear();
    tick();
    timer_.start();
    QDialog::showEvent(e);
}

void TForm_InitialTime::hideEvent(QHideEvent* e) {
    timer_.stop();
    QDialog::hideEvent(e);
}
