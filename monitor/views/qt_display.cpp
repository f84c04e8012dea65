/*
 * Carries out the display calls on Qt widgets: each setter finds its control by object name and
 * then acts on the kind of widget it got. find searches the forms in the order they were added and
 * remembers hits in found_. Both lists hold guarded pointers that turn null when a widget is
 * deleted, so forms may go away while the display lives on. A call for an unknown name does
 * nothing.
 */
#include "qt_display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>

namespace {

QString qs(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

} // namespace

void QtDisplay::add_form(QWidget* form) {
    forms_.emplace_back(form);
    found_.clear();
}

QWidget* QtDisplay::find(const char* control) {
    // Wraps the caller's characters without copying them, so this key is good only during the
    // call; the insert below makes its own copy.
    const QByteArray name = QByteArray::fromRawData(control, qstrlen(control));
    const auto it = found_.constFind(name);
    // An entry whose widget was deleted is null; the search then runs again.
    if (it != found_.constEnd() && it.value()) return it.value();
    QWidget* w = nullptr;
    for (const QPointer<QWidget>& f : forms_) {
        if (!f) continue;
        // findChild looks at descendants only, so the form itself is tested first.
        if (f->objectName() == QLatin1String(control)) w = f;
        if (!w) w = f->findChild<QWidget*>(QString::fromLatin1(control));
        if (w) break;
    }
    // A name no form has is looked for again next time: forms may come later.
    if (w) found_.insert(QByteArray(control), w);
    return w;
}

void QtDisplay::set_text(const char* control, std::string_view text) {
    // qobject_cast passes null through, so a missing control falls past all branches. Other
    // widgets take the text through their "text" property.
    QWidget* w = find(control);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(qs(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(qs(text));
    else if (w)
        w->setProperty("text", qs(text));
}

void QtDisplay::set_caption(const char* control, std::string_view text) {
    QWidget* w = find(control);
    if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(qs(text));
    else if (w)
        w->setWindowTitle(qs(text));
}

void QtDisplay::set_hint(const char* control, std::string_view text) {
    if (QWidget* w = find(control)) w->setToolTip(qs(text));
}

void QtDisplay::set_visible(const char* control, bool visible) {
    if (QWidget* w = find(control)) w->setVisible(visible);
}

QColor display_colour(MON_COLOUR colour, const QWidget* w) {
    switch (colour) {
    case MON_GREY: return {128, 128, 128};
    case MON_LIME: return {0, 255, 0};
    case MON_YELLOW: return {255, 255, 0};
    case MON_RED: return {255, 0, 0};
    case MON_WINDOW: return QApplication::palette(w).color(QPalette::Base);
    case MON_INACTIVE_CAPTION_TEXT: return QApplication::palette(w).color(QPalette::Window);
    }
    // A value outside the list gives an invalid colour.
    return {};
}

void QtDisplay::set_colour(const char* control, MON_COLOUR colour) {
    QWidget* w = find(control);
    if (!w) return;
    const QColor c = display_colour(colour, w);
    // The lights paint their own brush; panels fill their background role.
    if (w->property("brushColor").isValid()) {
        // An unchanged colour is not written again.
        if (w->property("brushColor").value<QColor>() != c) w->setProperty("brushColor", c);
        return;
    }
    QPalette p = w->palette();
    // A matching palette entry is not enough: without auto-fill the widget would not paint that
    // background, so both are checked.
    if (p.color(w->backgroundRole()) == c && w->autoFillBackground()) return;
    p.setColor(w->backgroundRole(), c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
