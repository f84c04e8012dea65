// What the configuration dialogs share on screen: rows of label, control,
// unit and error text built from the fields of dlg_core, the "waiting for
// the receiver..." state, and OK/Apply that checks, asks, then sends.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "dlg_core.h"
#include "shell.h"

class QBoxLayout;
class QDialogButtonBox;
class QLabel;

class ConfigDialog : public QDialog {
    Q_OBJECT

  public:
    explicit ConfigDialog(QWidget* parent = nullptr) : QDialog(parent) {}
    // Where the dialog reads the receiver's settings and sends its commands.
    void bind(MONITOR_SHELL& s);
    // A report with current values came (the hook of the report handlers).
    virtual void settings_received(int report);
    // OK or Apply: checks; shows what is invalid beside it; asks when the
    // change can cut the PC off; sends. True when it sent.
    bool apply();

    // The values as the controls hold them.
    DLG_VALUES values() const;
    void set_value(const std::string& field, const std::string& value);
    QWidget* control(const std::string& field) const;
    QLabel* error_label(const std::string& field) const;

  protected:
    void setup(QLabel* waiting, QBoxLayout* into, QDialogButtonBox* buttons,
               const std::vector<DLG_GROUP>& groups);
    virtual DLG_VALUES current() const = 0;
    virtual DLG_RESULT build(const DLG_VALUES& v) const = 0;
    // Whether a field counts with the other values as they are.
    virtual bool used(const DLG_VALUES&, const std::string&) const { return true; }
    virtual void sent(const DLG_RESULT&) {}
    // The current values into the controls: all of them, or those that the
    // report feeds.
    void load(int report = -1);
    void update_enabled();
    void showEvent(QShowEvent* e) override;
    void accept() override;

    MONITOR_SHELL* shell_ = nullptr;

  private:
    struct ROW {
        const DLG_FIELD* field;
        QWidget* control;
        QLabel* error;
    };
    std::map<std::string, ROW> rows_;
    QLabel* waiting_ = nullptr;
    bool loading_ = false;
};
