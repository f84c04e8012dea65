// The fixes of the run in local metres (east right, north up) around their
// mean, with the circles that hold half (CEP50) and 95 % (CEP95) of them.
#pragma once

#include <QPointF>
#include <QWidget>
#include <array>

#include "track_model.h"

class PositionScatter : public QWidget {
  public:
    explicit PositionScatter(TRACK_MODEL* model, QWidget* parent = nullptr);
    // Without a model (as a form creates it) it draws an empty one.
    explicit PositionScatter(QWidget* parent = nullptr) : PositionScatter(nullptr, parent) {}
    void set_model(TRACK_MODEL* model);
    QSize sizeHint() const override { return {260, 260}; }

    static inline const QColor CEP50_COLOUR{0, 105, 200};
    static inline const QColor CEP95_COLOUR{215, 100, 0};

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TRACK_MODEL* model_;
    std::array<QPointF, TRACK_SCATTER> points_;
};

// The plot's half-width: the CEP95 circle fills a third to most of it, on a
// round number of metres; its centre is the widget's.
double scatter_extent_m(const TRACK_SCATTER_VIEW& v);
double scatter_pixels_per_metre(QSize size, const TRACK_SCATTER_VIEW& v);
