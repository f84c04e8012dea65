// The best signal level seen in each 5-degree cell of the sky over the run:
// what blocks the view of the sky (masks, trees, roofs) shows as holes.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

struct TRACK_MODEL;

class ObstructionMap : public QWidget {
  public:
    explicit ObstructionMap(TRACK_MODEL* model, QWidget* parent = nullptr);
    // Without a model (as a form creates it) it draws an empty one.
    explicit ObstructionMap(QWidget* parent = nullptr) : ObstructionMap(nullptr, parent) {}
    void set_model(TRACK_MODEL* model);
    QSize sizeHint() const override { return {240, 240}; }

    // Cells where no satellite was seen.
    static inline const QColor HOLE{205, 205, 200};

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    TRACK_MODEL* model_;
    // The cells change a few times a minute: drawn again only then.
    QImage cache_;
    uint64_t cache_changes_ = ~uint64_t{0};
};
