// The almanac loader window: upload and download of the almanac data file
// with a progress bar, the item being transferred, Cancel and a summary.
// The message loop runs during a transfer, so the window answers and the
// poll cycle goes on.
#pragma once

#include <QDialog>

#include "alm_run.h"
#include "shell.h"
#include "ui_alm_load.h"

class TForm_Alm : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Alm(QWidget* parent = nullptr);
    void bind(MONITOR_SHELL& s) { shell_ = &s; }
    // The menu's items: the window opens and the transfer begins with the
    // file dialog. ALM_DONE when the transfer completed.
    short run_upload();
    short run_download();
    // Either button: asks for the file and transfers; ALM_ABORTED when the
    // file dialog was cancelled.
    short transfer(bool upload);
    bool busy() const { return run_ != nullptr; }
    // Stops a running transfer at its next wait.
    void cancel() {
        if (run_) run_->cancel = true;
    }

  protected:
    void reject() override;

  private:
    void show_progress();

    Ui::TForm_Alm ui;
    MONITOR_SHELL* shell_ = nullptr;
    MON_ALM_RUN* run_ = nullptr;
};
