/*
 * Gives each label of a form a size policy that keeps its place when hidden and, where it has a
 * sample, a minimum size measured in its current font.
 */
#include "panels.h"

#include <QLabel>

void fit_panels(QWidget* form) {
    for (QLabel* panel : form->findChildren<QLabel*>()) {
        panel->setBackgroundRole(QPalette::Base);
        QSizePolicy sp = panel->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(sp);
        const QString sample = panel->property("sample").toString();
        if (sample.isEmpty()) continue;
        const QFontMetrics fm(panel->font());
        // The wider of the two, so a text already longer than its sample still fits.
        const int text = qMax(fm.horizontalAdvance(sample), fm.horizontalAdvance(panel->text()));
        panel->setMinimumWidth(text + 2 * panel->frameWidth() + fm.averageCharWidth() + 4);
        panel->setMinimumHeight(fm.height() + 2 * panel->frameWidth() + 2);
    }
}
