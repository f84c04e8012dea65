// Message boxes and file dialogs as the program shows them. Tests put a
// MonitorDialogs of their own in place.
#pragma once

#include <QString>

#include "shell.h"

class QWidget;

class QtDialogs : public MonitorDialogs {
  public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }
    bool confirm(const std::string& title, const std::string& text) override;
    void message(const std::string& title, const std::string& text,
                 const std::string& detail) override;
    std::optional<std::string> choose_record_file() override;

  private:
    QWidget* parent_;
};

inline constexpr const char* RECORD_FILE_FILTER = "DORV Files (*.dvp);;All Files (*.*)";
