// The tracking status window: one line per satellite row (PRN, channel,
// signal, azimuth, elevation, age, used in fix), written by the report
// handlers, and the drawn views of the tracking model.
#pragma once

#include <QDialog>
#include <cstdint>

#include "ui_Track.h"

struct TRACK_MODEL;

class TForm_Track : public QDialog {
    Q_OBJECT

  public:
    explicit TForm_Track(QWidget* parent = nullptr);
    void set_model(TRACK_MODEL* model);
    // At the poll rate: the views that show what changed in the model are
    // drawn again, while the window is shown.
    void refresh();

  private:
    Ui::TForm_Track ui;
    TRACK_MODEL* model_ = nullptr;
    // The model's change counters at the last refresh.
    uint64_t sats_ = 0, ticks_ = 0, sky_ = 0, fixes_ = 0;
    uint64_t obstruction_tick_ = 0;
    static constexpr uint64_t OBSTRUCTION_TICKS = 5;
};
