// A strip chart per satellite of its signal level over the last ten
// minutes, newest at the right; gaps where it was not tracked.
#pragma once

#include <QPointF>
#include <QWidget>
#include <array>

#include "track_model.h"

class SignalHistory : public QWidget {
  public:
    explicit SignalHistory(TRACK_MODEL* model, QWidget* parent = nullptr);
    // Without a model (as a form creates it) it draws an empty one.
    explicit SignalHistory(QWidget* parent = nullptr) : SignalHistory(nullptr, parent) {}
    void set_model(TRACK_MODEL* model);
    QSize sizeHint() const override { return {360, 260}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TRACK_MODEL* model_;
    std::array<QPointF, TRACK_HISTORY> points_; // one strip's line, reused
};

// Where a level `ago` ticks back lies in strip `row` of `rows`.
QPointF history_point(QSize size, int row, int rows, int ago, float level);
