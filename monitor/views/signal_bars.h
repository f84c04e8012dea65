// One bar per tracked satellite, in PRN order: its signal level, coloured
// by level, solid when the satellite is used in the fix.
#pragma once

#include <QRectF>
#include <QWidget>

struct TRACK_MODEL;

class SignalBars : public QWidget {
  public:
    explicit SignalBars(TRACK_MODEL* model, QWidget* parent = nullptr);
    // Without a model (as a form creates it) it draws an empty one.
    explicit SignalBars(QWidget* parent = nullptr) : SignalBars(nullptr, parent) {}
    void set_model(TRACK_MODEL* model);
    QSize sizeHint() const override { return {360, 160}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TRACK_MODEL* model_;
};

// The bar of the index-th of count satellites in a widget of that size.
QRectF signal_bar_rect(QSize size, int index, int count, float level);
