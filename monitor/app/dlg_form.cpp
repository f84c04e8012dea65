/*
 * Builds a settings dialog from field descriptions and moves values between its controls and the
 * receiver. The subclass calls setup, which fills rows_, the map from field name to description,
 * control and error label that the other methods work on. Values travel as text keyed by field
 * name: load puts those from current() into the controls, values() reads them back, and apply
 * hands them to build() and sends the packets that result. The shell given to bind tells which
 * reports have arrived and carries the packets out, so until then the controls stay disabled.
 */
#include "dlg_form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void ConfigDialog::bind(MONITOR_SHELL& s) {
    shell_ = &s;
}

// The rows keep pointers into groups, so the vector must outlive the dialog. Each field takes two
// grid rows, the control on the first and its hidden error text on the second: the first field of
// a group has rows 0 and 1, the next 2 and 3.
void ConfigDialog::setup(QLabel* waiting, QBoxLayout* into, QDialogButtonBox* buttons,
                         const std::vector<DLG_GROUP>& groups) {
    waiting_ = waiting;
    waiting_->setText(DLG_WAITING);
    for (const DLG_GROUP& g : groups) {
        auto* box = new QGroupBox(g.caption, this);
        box->setObjectName(g.name);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const DLG_FIELD& f : g.fields) {
            QWidget* c = nullptr;
            if (f.kind == DLG_CHECK) {
                auto* cb = new QCheckBox(f.label, box);
                connect(cb, &QCheckBox::toggled, this, &ConfigDialog::update_enabled);
                grid->addWidget(cb, row, 0, 1, 3);
                c = cb;
            } else {
                auto* label = new QLabel(QString(f.label) + ":", box);
                grid->addWidget(label, row, 0);
                if (f.kind == DLG_CHOICE) {
                    auto* combo = new QComboBox(box);
                    for (const DLG_ITEM& it : f.items)
                        combo->addItem(it.text, it.code);
                    // Connected after the items are in, because the first item added to an empty
                    // combo box becomes the current one and would fire update_enabled in the
                    // middle of the build.
                    connect(combo, &QComboBox::currentIndexChanged, this,
                            &ConfigDialog::update_enabled);
                    c = combo;
                } else {
                    auto* edit = new QLineEdit(box);
                    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("-6378137.00") +
                                          16);
                    c = edit;
                }
                label->setBuddy(c);
                grid->addWidget(c, row, 1);
                if (*f.unit) grid->addWidget(new QLabel(f.unit, box), row, 2);
            }
            c->setObjectName(f.name);
            auto* err = new QLabel(box);
            err->setObjectName(QString("Label_Error_") + f.name);
            err->setStyleSheet("color: red");
            err->hide();
            grid->addWidget(err, row + 1, 1, 1, 2);
            rows_[f.name] = {&f, c, err};
            row += 2;
        }
        grid->setColumnStretch(3, 1);
        into->addWidget(box);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ConfigDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (QPushButton* b = buttons->button(QDialogButtonBox::Apply))
        connect(b, &QPushButton::clicked, this, &ConfigDialog::apply);
    update_enabled();
}

// Check boxes give "1" or "0", choices give the item's code in decimal rather than its position,
// and edits give the text as typed. A choice with nothing selected gives "-1".
DLG_VALUES ConfigDialog::values() const {
    DLG_VALUES v;
    for (const auto& [name, row] : rows_) {
        if (auto* cb = qobject_cast<QCheckBox*>(row.control))
            v[name] = std::string(1, cb->isChecked() ? '1' : '0');
        else if (auto* combo = qobject_cast<QComboBox*>(row.control))
            v[name] = QString::number(combo->currentIndex() < 0 ? -1 : combo->currentData().toInt())
                          .toStdString();
        else if (auto* edit = qobject_cast<QLineEdit*>(row.control))
            v[name] = edit->text().toStdString();
    }
    return v;
}

void ConfigDialog::set_value(const std::string& field, const std::string& value) {
    const auto it = rows_.find(field);
    if (it == rows_.end()) return;
    QWidget* c = it->second.control;
    if (auto* cb = qobject_cast<QCheckBox*>(c)) {
        cb->setChecked(value == "1");
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        const int code = std::atoi(value.c_str());
        int i = combo->findData(code);
        if (i < 0) {
            // A code the list does not name is shown as it is, so that it
            // can be kept.
            combo->addItem(QString("code %1").arg(code), code);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        edit->setText(QString::fromStdString(value));
    }
}

QWidget* ConfigDialog::control(const std::string& field) const {
    const auto it = rows_.find(field);
    return it == rows_.end() ? nullptr : it->second.control;
}

QLabel* ConfigDialog::error_label(const std::string& field) const {
    const auto it = rows_.find(field);
    return it == rows_.end() ? nullptr : it->second.error;
}

void ConfigDialog::load(int report) {
    // Only the fields of the report that came: what is being typed into the
    // others stays.
    auto fed = [report](const DLG_FIELD& f) {
        // A negative report stands for all fields. Report 0xBC feeds both ports, so load(0xBC)
        // refills the fields marked DLG_PORT_A as well as those marked DLG_PORT_B.
        return report < 0 || f.report == report ||
               (report == 0xBC && (f.report == DLG_PORT_A || f.report == DLG_PORT_B));
    };
    // Setting a check box or a choice can fire update_enabled. With the flag up it returns at
    // once, so used() does not judge a mix of old and new values; one call after the loop does the
    // work.
    loading_ = true;
    for (const auto& [name, value] : current()) {
        const auto it = rows_.find(name);
        if (it == rows_.end() || !fed(*it->second.field)) continue;
        set_value(name, value);
        it->second.error->hide();
    }
    loading_ = false;
    if (report < 0)
        for (auto& [name, row] : rows_)
            row.error->hide();
    update_enabled();
}

// A field can be edited when its report has arrived and used() says it counts with the present
// values. One field still without its report is enough to show the waiting text, and with no shell
// bound none has one.
void ConfigDialog::update_enabled() {
    if (loading_) return;
    const DLG_VALUES v = values();
    bool waiting = false;
    for (auto& [name, row] : rows_) {
        const bool have = shell_ && dlg_have(shell_->reports.settings, row.field->report);
        waiting = waiting || !have;
        row.control->setEnabled(have && used(v, name));
    }
    waiting_->setVisible(waiting);
}

// A hidden dialog can skip the report, since showEvent loads everything again.
void ConfigDialog::settings_received(int report) {
    if (isVisible()) load(report);
}

void ConfigDialog::showEvent(QShowEvent* e) {
    load();
    QDialog::showEvent(e);
}

bool ConfigDialog::apply() {
    const DLG_RESULT r = build(values());
    // Fields without an error are cleared too, so the message from an earlier try goes away once
    // its value is valid.
    for (auto& [name, row] : rows_) {
        const auto it = r.errors.find(name);
        row.error->setVisible(it != r.errors.end());
        row.error->setText(it != r.errors.end() ? QString::fromStdString(it->second) : QString());
    }
    if (!r.ok() || r.packets.empty() || !shell_) return false;
    if (!r.warning.empty()) {
        std::string question = r.warning;
        question.append("\n\nSend it?");
        if (!shell_->dialogs->confirm(windowTitle().toStdString(), question)) return false;
    }
    for (const DORVPKT& p : r.packets)
        shell_->port->send(p);
    sent(r);
    return true;
}

void ConfigDialog::accept() {
    const DLG_RESULT r = build(values());
    // OK with nothing changed closes; with something invalid it stays.
    if (!r.ok()) {
        apply();
        return;
    }
    // Nothing to send yet because the receiver has not answered: the user
    // is waiting for its values, so the window stays.
    if (r.packets.empty() && waiting_->isVisible()) return;
    // Refusing the question makes apply return false and keeps the window open. With no packets
    // apply is left out, because it returns false for that case as well.
    if (!r.packets.empty() && !apply()) return;
    QDialog::accept();
}
