// Small drawn widgets of the main window: the 7 x 7 round lights and the
// record indicator's turning reel.
#pragma once

#include <QColor>
#include <QWidget>

// The colours the forms use, by their classic names.
inline const QColor clGray{128, 128, 128};
inline const QColor clLime{0, 255, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clRed{255, 0, 0};

// A round light, 7 x 7 at 100 % scaling.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

  public:
    explicit TShape(QWidget* parent = nullptr);
    QColor brushColor() const { return colour_; }
    void setBrushColor(const QColor& c);
    QSize sizeHint() const override { return {7, 7}; }
    QSize minimumSizeHint() const override { return {7, 7}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QColor colour_{clGray};
};

// One picture of a turning reel; frame 0..2 turns the spokes by 40 degrees each.
class TReel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int frame READ frame WRITE setFrame)

  public:
    explicit TReel(QWidget* parent = nullptr);
    int frame() const { return frame_; }
    void setFrame(int f);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    int frame_ = 0;
};

// The About box picture: a receiver's satellite over its orbit.
class TPicture : public QWidget {
    Q_OBJECT

  public:
    explicit TPicture(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {64, 64}; }

  protected:
    void paintEvent(QPaintEvent*) override;
};
