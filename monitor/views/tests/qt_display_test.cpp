/*
 * Checks QtDisplay on two small widget trees that stand in for real forms. The fixture builds both
 * trees anew for each test and adds them to the display; the tests then call it by control name
 * and read the result back from the widgets. No form is shown, and the offscreen platform is
 * chosen when the environment names none, so no screen is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "qt_display.h"

namespace {

// QApplication keeps references to argc and argv, so these are static as well. The platform is
// picked in its constructor, so the variable must be set before that.
QApplication& app() {
    static int argc = 1;
    static char name[] = "mon_qt_display_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

// Two forms, as the main and tracking windows are.
struct Forms : ::testing::Test {
    Forms() {
        // Must come first: Qt does not allow a widget before the application exists.
        app();
        auto add = [](QWidget* parent, QWidget* w, const char* name) {
            w->setObjectName(name);
            w->setParent(parent);
            return w;
        };
        main_form = std::make_unique<QWidget>();
        group = static_cast<QGroupBox*>(add(main_form.get(), new QGroupBox, "GroupBox_Position"));
        // Placed inside the group box, so finding it needs a search below the form's direct
        // children.
        time = static_cast<QLabel*>(add(group, new QLabel("?"), "Panel_Time"));
        sv = static_cast<QLabel*>(add(main_form.get(), new QLabel, "Panel_SV1"));
        // set_colour writes to the widget's background role, so the tests read this panel's colour
        // from Base.
        sv->setBackgroundRole(QPalette::Base);
        light = add(main_form.get(), new QWidget, "Shape_RxLED");
        // Having this property is what makes set_colour treat a plain widget as a light.
        light->setProperty("brushColor", QColor(128, 128, 128));
        track_form = std::make_unique<QWidget>();
        ts = static_cast<QLabel*>(add(track_form.get(), new QLabel, "Panel_TS1"));
        d.add_form(main_form.get());
        d.add_form(track_form.get());
    }
    std::unique_ptr<QWidget> main_form, track_form;
    // The forms own these through Qt's parent links; ts dangles once track_form is reset.
    QGroupBox* group;
    QLabel *time, *sv, *ts;
    QWidget* light;
    QtDisplay d;
};

TEST_F(Forms, EachCallReachesTheWidgetOfThatName) {
    d.set_text("Panel_Time", "12:00:00");
    // C2 B0 is the degree sign in UTF-8 and must arrive as one character.
    d.set_text("Panel_TS1", "PRN  5   28\xC2\xB0");
    d.set_caption("GroupBox_Position", "LLA Position");
    d.set_hint("GroupBox_Position", "Position: Packet 4A");
    d.set_visible("Panel_Time", false);
    d.set_text("Panel_Nowhere", "ignored");
    EXPECT_EQ(time->text(), "12:00:00");
    EXPECT_EQ(ts->text(), QString::fromUtf8("PRN  5   28\u00B0"));
    EXPECT_EQ(group->title(), "LLA Position");
    EXPECT_EQ(group->toolTip(), "Position: Packet 4A");
    // isVisible would be false here in any case, as the form is not shown; isHidden tells whether
    // the label itself was hidden.
    EXPECT_TRUE(time->isHidden());
    EXPECT_EQ(d.find("Panel_Nowhere"), nullptr);
}

TEST_F(Forms, LightsTakeTheirBrushAndPanelsTheirBackground) {
    d.set_colour("Shape_RxLED", MON_LIME);
    EXPECT_EQ(light->property("brushColor").value<QColor>(), QColor(0, 255, 0));
    d.set_colour("Panel_SV1", MON_LIME);
    EXPECT_EQ(sv->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_TRUE(sv->autoFillBackground());
    // The colour has to come from the application's palette: the panel's own Base is still green
    // from the call before.
    d.set_colour("Panel_SV1", MON_WINDOW);
    EXPECT_EQ(sv->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

TEST_F(Forms, AFormThatGoesAwayIsForgotten) {
    // Fills the lookup cache, so the call after the reset meets a remembered entry whose widget is
    // gone.
    d.set_text("Panel_TS1", "x");
    track_form.reset();
    d.set_text("Panel_TS1", "y"); // no crash, nothing to write to
    EXPECT_EQ(d.find("Panel_TS1"), nullptr);
}

} // namespace
