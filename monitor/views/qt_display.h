// The display interface on real forms: each control is the widget of that
// object name in one of the forms given, looked up once.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "mon_display.h"

class QtDisplay : public MON_DISPLAY {
  public:
    // The forms whose controls the handlers write to.
    void add_form(QWidget* form);

    void set_text(const char* control, std::string_view text) override;
    void set_caption(const char* control, std::string_view text) override;
    void set_hint(const char* control, std::string_view text) override;
    void set_visible(const char* control, bool visible) override;
    void set_colour(const char* control, MON_COLOUR colour) override;

    // The widget of that name, or null when no form has one.
    QWidget* find(const char* control);

  private:
    std::vector<QPointer<QWidget>> forms_;
    QHash<QByteArray, QPointer<QWidget>> found_;
};

// A colour as the forms show it: the lights' own colours, and the
// palette's for the window and the covers.
QColor display_colour(MON_COLOUR colour, const QWidget* w);
