#include "alm_load.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int ALM_DRAIN_MS = 20;
}

TForm_Alm::TForm_Alm(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.Button_Upload, &QPushButton::clicked, this, [this] { transfer(true); });
    connect(ui.Button_Download, &QPushButton::clicked, this, [this] { transfer(false); });
    connect(ui.Button_Cancel, &QPushButton::clicked, this, &TForm_Alm::cancel);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &TForm_Alm::reject);
    ui.Button_Cancel->setEnabled(false);
    const int wide = fontMetrics().horizontalAdvance(
        "No acknowledgement from the receiver for Almanac SV32 after 3 tries");
    ui.Label_Summary->setMinimumWidth(wide);
    ui.Label_Item->setMinimumWidth(wide);
    ui.Label_File->setMinimumWidth(wide);
    ui.Label_Summary->setMinimumHeight(3 * fontMetrics().lineSpacing());
    ui.Label_Summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

short TForm_Alm::run_upload() {
    show();
    raise();
    return transfer(true);
}

short TForm_Alm::run_download() {
    show();
    raise();
    return transfer(false);
}

short TForm_Alm::transfer(bool upload) {
    if (!shell_ || run_) return ALM_ABORTED;
    const auto path = shell_->dialogs->choose_almanac_file(!upload);
    if (!path) return ALM_ABORTED;
    MON_ALM_RUN run;
    run_ = &run;
    ui.Label_File->setText(QString("File: %1").arg(QString::fromStdString(*path)));
    ui.Label_Summary->clear();
    ui.Label_Item->setText(upload ? "Uploading ..." : "Downloading ...");
    ui.ProgressBar_Alm->setValue(0);
    ui.Button_Upload->setEnabled(false);
    ui.Button_Download->setEnabled(false);
    ui.Button_Cancel->setEnabled(true);
    ui.ButtonBox->setEnabled(false);
    const short status = mon_alm_transfer(
        *shell_, upload, *path, run,
        [this, &run](int32_t ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            // Between the poll ticks too, so that each answer is taken as it
            // arrives rather than at the next tick: a whole almanac in a few
            // seconds instead of one item per tick.
            QTimer drain;
            connect(&drain, &QTimer::timeout, &loop, [this] { shell_->port->poll_receive(); });
            drain.start(ALM_DRAIN_MS);
            run.wake = [&loop] { loop.quit(); };
            loop.exec();
            run.wake = nullptr;
        },
        [this] { show_progress(); });
    show_progress();
    ui.Label_Item->setText(status == ALM_DONE ? (upload ? "Upload complete" : "Download complete")
                           : status == ALM_ABORTED ? "Cancelled"
                                                   : "Failed");
    if (status == ALM_DONE) ui.ProgressBar_Alm->setValue(ui.ProgressBar_Alm->maximum());
    ui.Button_Upload->setEnabled(true);
    ui.Button_Download->setEnabled(true);
    ui.Button_Cancel->setEnabled(false);
    ui.ButtonBox->setEnabled(true);
    run_ = nullptr;
    // Whatever the receiver took, its health now says what it holds.
    if (upload) menu_almanac_uploaded(*shell_);
    return status;
}

void TForm_Alm::show_progress() {
    if (!run_) return;
    ui.ProgressBar_Alm->setMaximum(std::max(run_->items, 1));
    ui.ProgressBar_Alm->setValue(std::max(run_->done - 1, 0));
    ui.Label_Item->setText(QString::fromStdString(run_->item));
    QStringList lines;
    for (const std::string& l : run_->lines)
        lines << QString::fromStdString(l);
    ui.Label_Summary->setText(lines.join("\n"));
}

void TForm_Alm::reject() {
    // Esc or closing during a transfer cancels it; the window closes after.
    if (run_) {
        cancel();
        return;
    }
    QDialog::reject();
}
