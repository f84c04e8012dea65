// Every tracked satellite at its azimuth and elevation, coloured by its
// signal level, filled when it is used in the fix, with its PRN beside it.
#pragma once

#include <QWidget>

struct TRACK_MODEL;

class SkyPlot : public QWidget {
  public:
    explicit SkyPlot(TRACK_MODEL* model, QWidget* parent = nullptr);
    // Without a model (as a form creates it) it draws an empty one.
    explicit SkyPlot(QWidget* parent = nullptr) : SkyPlot(nullptr, parent) {}
    void set_model(TRACK_MODEL* model);
    QSize sizeHint() const override { return {240, 240}; }

    static constexpr double DOT_RADIUS = 5.5; // logical units

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TRACK_MODEL* model_;
};
