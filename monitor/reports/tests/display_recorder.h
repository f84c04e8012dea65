// A display that remembers what the handlers wrote: the last value of each
// control, and every call in order.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mon_display.h"

// Each setter overwrites the control's entry in its map and appends to calls, so the maps tell
// what a control shows now, while calls also keeps repeats and order. Reading caption, hint or
// colour with [] adds a default entry for a control never written, where get leaves the map alone.
struct DISPLAY_RECORDER : MON_DISPLAY {
    std::map<std::string, std::string> text, caption, hint;
    std::map<std::string, bool> visible;
    std::map<std::string, MON_COLOUR> colour;
    // Grows with each write until a test clears it to see only the writes of the next report.
    std::vector<std::string> calls; // "kind control"

    void set_text(const char* c, std::string_view t) override {
        text[c] = std::string(t);
        calls.push_back(std::string("text ") + c);
    }
    void set_caption(const char* c, std::string_view t) override {
        caption[c] = std::string(t);
        calls.push_back(std::string("caption ") + c);
    }
    void set_hint(const char* c, std::string_view t) override {
        hint[c] = std::string(t);
        calls.push_back(std::string("hint ") + c);
    }
    void set_visible(const char* c, bool v) override {
        visible[c] = v;
        calls.push_back(std::string("visible ") + c);
    }
    void set_colour(const char* c, MON_COLOUR k) override {
        colour[c] = k;
        calls.push_back(std::string("colour ") + c);
    }

    // "<unset>" for a control never written.
    std::string get(const std::string& c) const {
        const auto it = text.find(c);
        return it == text.end() ? "<unset>" : it->second;
    }
    // A control that set_visible never touched is neither shown nor hidden, so either answer being
    // true also proves that a handler wrote it.
    bool shown(const std::string& c) const {
        const auto it = visible.find(c);
        return it != visible.end() && it->second;
    }
    bool hidden(const std::string& c) const {
        const auto it = visible.find(c);
        return it != visible.end() && !it->second;
    }
};
