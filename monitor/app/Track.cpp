#include "Track.h"

#include <QFontDatabase>

#include "track_model.h"

#include "panels.h"

TForm_Track::TForm_Track(QWidget* parent) : QDialog(parent) {
    ui.setupUi(this);
    connect(ui.ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The lines are columns of figures: they line up in a fixed font.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QLabel* line : {ui.Panel_TS1, ui.Panel_TS2, ui.Panel_TS3, ui.Panel_TS4, ui.Panel_TS5,
                         ui.Panel_TS6, ui.Panel_TS7, ui.Panel_TS8})
        line->setFont(fixed);
    fit_panels(this);
}

void TForm_Track::set_model(TRACK_MODEL* model) {
    model_ = model;
    ui.View_Sky->set_model(model);
    ui.View_Obstruction->set_model(model);
    ui.View_Scatter->set_model(model);
    ui.View_Bars->set_model(model);
    ui.View_History->set_model(model);
}

void TForm_Track::refresh() {
    if (!isVisible() || !model_) return;
    // The receiver's news comes once a second, in the tick that also ages
    // the rows: the views follow once a second, the obstruction map, which
    // changes slowly, at most every OBSTRUCTION_TICKS.
    if (model_->ticks == ticks_) return;
    ticks_ = model_->ticks;
    auto changed = [](uint64_t now, uint64_t& seen) {
        const bool c = now != seen;
        seen = now;
        return c;
    };
    if (changed(model_->sat_changes, sats_)) {
        ui.View_Sky->update();
        ui.View_Bars->update();
    }
    ui.View_History->update();
    if (changed(model_->fixes_added, fixes_)) ui.View_Scatter->update();
    if (model_->sky_changes != sky_ && ticks_ >= obstruction_tick_ + OBSTRUCTION_TICKS) {
        sky_ = model_->sky_changes;
        obstruction_tick_ = ticks_;
        ui.View_Obstruction->update();
    }
}
