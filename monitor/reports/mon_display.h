// What the report handlers write to: the controls of the monitor's windows,
// named as the forms name them. The program implements it by looking the
// widget up by object name; the tests record the calls.
#pragma once

#include <string_view>

enum MON_COLOUR {
    MON_GREY,                  // a light that is off
    MON_LIME,                  // a light that is on, an SV used in the fix
    MON_YELLOW,                // a warning light
    MON_RED,                   // a fault light
    MON_WINDOW,                // a panel's own background
    MON_INACTIVE_CAPTION_TEXT, // the covers over the delta panels
};

// Texts are UTF-8.
struct MON_DISPLAY {
    virtual ~MON_DISPLAY() = default;
    // The text of a panel or label.
    virtual void set_text(const char* control, std::string_view text) = 0;
    // The title of a group box.
    virtual void set_caption(const char* control, std::string_view text) = 0;
    // The text shown in the hint box while the pointer is over the control.
    virtual void set_hint(const char* control, std::string_view text) = 0;
    virtual void set_visible(const char* control, bool visible) = 0;
    // The fill of a shape, or the background of a panel.
    virtual void set_colour(const char* control, MON_COLOUR colour) = 0;
};
