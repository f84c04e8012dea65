// Test helpers of the monitor's forms: dialogs that answer from a script,
// a wait for a condition that keeps the message loop running, and the
// offscreen application.
#pragma once

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell.h"
#include "sim_register.h"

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
    std::deque<std::optional<std::string>> almanac_files; // cancelled when empty
    std::optional<std::string> choose_almanac_file(bool) override {
        if (almanac_files.empty()) return std::nullopt;
        auto f = almanac_files.front();
        almanac_files.pop_front();
        return f;
    }
    int file_dialogs = 0;
};

// Runs the message loop until cond holds or timeout_ms passed.
inline bool wait_for(const std::function<bool()>& cond, int timeout_ms = 10000) {
    return QTest::qWaitFor(cond, timeout_ms);
}

// One offscreen application for the whole test program, with the "sim" device.
inline void qt_app() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "monitor_test";
        static char* argv[] = {name, nullptr};
        dorv_sim_register();
        return new QApplication(argc, argv);
    }();
    (void)app;
}
