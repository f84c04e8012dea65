// Test helpers of the monitor's forms: dialogs that answer from a script,
// and a wait for a condition that keeps the message loop running.
#pragma once

#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell.h"

struct SHOWN_BOX {
    std::string title, text, detail;
    bool operator==(const SHOWN_BOX&) const = default;
};

class ScriptedDialogs : public MonitorDialogs {
  public:
    std::deque<bool> answers;                     // confirm: Yes = true; No when empty
    std::deque<std::optional<std::string>> files; // file dialog: cancelled when empty
    std::vector<SHOWN_BOX> asked, shown;

    bool confirm(const std::string& title, const std::string& text) override {
        asked.push_back({title, text, {}});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const std::string& title, const std::string& text,
                 const std::string& detail) override {
        shown.push_back({title, text, detail});
    }
    std::optional<std::string> choose_record_file() override {
        ++file_dialogs;
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    int file_dialogs = 0;
};

// Runs the message loop until cond holds or timeout_ms passed.
inline bool wait_for(const std::function<bool()>& cond, int timeout_ms = 10000) {
    return QTest::qWaitFor(cond, timeout_ms);
}
