// The forms on Qt's offscreen platform: start-up and the port, the main
// window's texts, menus and hints, recording through the menu, the signals
// that end the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "About.h"
#include "Comm.h"
#include "Filters.h"
#include "IOOpts.h"
#include "IniPos.h"
#include "IniTime.h"
#include "ProdVers.h"
#include "Rcvrconf.h"
#include "Serial.h"
#include "Track.h"
#include "alm_load.h"
#include "app.h"
#include "child_process.h"
#include "fake_serial.h"
#include "shapes.h"
#include "t_parser.h"
#include "test_dialogs.h"
#include "test_files.h"

namespace {

// Each test starts the program afresh on its own environment.
struct FormsFixture : ::testing::Test {
    // Answers the message boxes and file dialogs from a script and keeps what was shown. It is
    // declared before app, so it is destroyed after it: app is started with it.
    ScriptedDialogs dialogs;
    MONITOR_APP app;
    TEMP_DIR dev{"dev"}; // no serial adapters for the port dialog

    // Qt needs its application object before the first widget exists, so qt_app() comes before a
    // test can call start().
    void SetUp() override {
        qt_app();
        // The environment belongs to the whole process, and tests leave these variables set. A
        // leftover would change the device a later test opens or the names in the port dialog.
        // DORV_COM3 isn't in the list because its one test removes it itself.
        for (const char* v : {"DORV_COM1", "DORV_COM2", "DORV_COM12"})
            unsetenv(v);
    }
    // Returns -1 when the program is up and should run on, otherwise the exit status. The list of
    // adapters is taken from dev.dir, so the machine's real devices don't matter.
    int start(const QStringList& args) { return monitor_start(app, dialogs, args, dev.dir); }
    TForm_Main& main() { return *app.main; }
    // Uses EXPECT because ASSERT works only in functions returning void. A wrong name is reported
    // here, but the null pointer still goes back to the caller.
    template <class T = QLabel> T* find(const char* name) {
        T* w = app.main->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return find(name)->text(); }
    // Until the start-up break sequence has set both ports.
    bool settled() {
        return wait_for([&] { return main().shell.first_break_sequence == 0; });
    }
};

// The port dialog, once it is up, answers with the radio button named.
void answer_port_dialog(const char* button) {
    // Must be queued before start(): the port dialog is modal and holds start() inside its own
    // event loop, and that loop is what runs this timer.
    QTimer::singleShot(0, [button] {
        auto* dlg = qobject_cast<TForm_Comm*>(QApplication::activeModalWidget());
        // Leaves only this lambda, not the test that queued it.
        ASSERT_NE(dlg, nullptr);
        // A null name chooses nothing, which tests what Continue does by default.
        if (button) dlg->findChild<QRadioButton*>(button)->setChecked(true);
        dlg->findChild<QPushButton*>("Button_Continue")->click();
    });
}

} // namespace

TEST_F(FormsFixture, PortThatCannotBeOpenedEndsWith255BeforeTheMainWindow) {
    setenv("DORV_COM3", "/nonexistent/tty", 1);
    EXPECT_EQ(start({"-c3"}), EXIT_PORT_FAILED);
    EXPECT_FALSE(main().isVisible());
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Serial Port Error");
    EXPECT_EQ(dialogs.shown[0].text, "Could not initialize COM port.");
    // The detail has to name both the device that was tried and the system's reason.
    EXPECT_NE(dialogs.shown[0].detail.find("/nonexistent/tty"), std::string::npos);
    EXPECT_NE(dialogs.shown[0].detail.find("No such file"), std::string::npos);
    unsetenv("DORV_COM3");
}

TEST_F(FormsFixture, TwoDigitPortFromTheCommandLine) {
    setenv("DORV_COM12", "sim", 1);
    ASSERT_EQ(start({"-c12"}), -1);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().shell.port_number, 12);
    // The text below is read only after the start-up sequence, when the port's settings are known.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(text("Panel_Serial").startsWith("COM12 ")) << text("Panel_Serial").toStdString();
}

// In "-c1x" the third character is 1 and the fourth is x, so the port is 1. In "-c12" both are
// digits and make 12.
TEST_F(FormsFixture, NonDigitFourthCharacterUsesOnlyTheThird) {
    setenv("DORV_COM1", "sim", 1);
    ASSERT_EQ(start({"-c1x"}), -1);
    EXPECT_EQ(main().shell.port_number, 1);
}

TEST_F(FormsFixture, ArgumentThatIsNoPortAsksAndContinueWithNothingChosenOpensCom2) {
    // Port 2 is what gets opened when nothing is chosen, so the simulator is put there. The
    // dialog's answer has to be queued before start().
    setenv("DORV_COM2", "sim", 1);
    answer_port_dialog(nullptr);
    ASSERT_EQ(start({"-c"}), -1);
    EXPECT_EQ(main().shell.port_number, 2);
    // Shows that the start-up sequence has begun, which happens only with an open port.
    EXPECT_TRUE(main().TimerBreak.isActive());
}

TEST_F(FormsFixture, PortDialogOffersTheSimulatorAndNamesEachComDevice) {
    setenv("DORV_COM1", "sim:seed=4", 1);
    answer_port_dialog("RadioButton_Sim");
    ASSERT_EQ(start({}), -1);
    // The simulator's own button gives plain "sim"; the seed set for COM1 belongs to COM1 alone.
    EXPECT_EQ(app.comm->choice.device, "sim");
    EXPECT_EQ(app.comm->findChild<QLabel*>("Label_COM1Device")->text(), "\u2192 sim:seed=4");
    // DORV_COM2 is unset by SetUp, so the built-in device name appears.
    EXPECT_EQ(app.comm->findChild<QLabel*>("Label_COM2Device")->text(), "\u2192 /dev/ttyS1");
    EXPECT_EQ(app.comm->windowTitle(), "DORVMonitor32");
    EXPECT_EQ(app.comm->findChild<QGroupBox*>("RadioGroup_Port")->title(), "Select Serial Port");
    for (const char* com :
         {"RadioButton_COM1", "RadioButton_COM2", "RadioButton_COM3", "RadioButton_COM4"})
        EXPECT_FALSE(app.comm->findChild<QRadioButton*>(com)->isChecked()) << com;
}

TEST_F(FormsFixture, PortDialogListsTheAdaptersFound) {
    namespace fs = std::filesystem;
    fs::create_directories(dev.dir / "serial" / "by-id");
    // Writing one byte creates the file, and the temporary stream closes it at the end of the
    // statement. An ordinary file is enough to be listed as an adapter.
    std::ofstream(dev.dir / "ttyUSB0").put('x');
    std::ofstream(dev.dir / "ttyACM0").put('x');
    // The target is relative to the link's own directory: two levels up from serial/by-id is
    // dev.dir. This adapter is then offered under its by-id name, while ttyACM0, which has no
    // link, keeps its plain path.
    fs::create_symlink("../../ttyUSB0", dev.dir / "serial" / "by-id" / "usb-Cable_A1-if00-port0");
    // The second adapter, ttyACM0, does not exist as a device: the open fails.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TForm_Comm*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QRadioButton*>("RadioButton_Device2")->setChecked(true);
        dlg->findChild<QPushButton*>("Button_Continue")->click();
    });
    EXPECT_EQ(start({}), EXIT_PORT_FAILED);
    // A device chosen from the list has no COM number, so this constant stands in its place.
    EXPECT_EQ(app.comm->choice.port, OTHER_DEVICE_PORT);
    EXPECT_EQ(app.comm->choice.device, (dev.dir / "ttyACM0").string());
    auto* first = app.comm->findChild<QRadioButton*>("RadioButton_Device1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toStdString(),
              (dev.dir / "serial" / "by-id" / "usb-Cable_A1-if00-port0").string());
    // The linked adapter is listed once, not again as ttyUSB0, so two files give two buttons.
    // findChild is called directly because find() would report the null that is wanted here.
    EXPECT_EQ(app.comm->findChild<QRadioButton*>("RadioButton_Device3"), nullptr);
}

TEST_F(FormsFixture, TcpChoiceWantsAServer) {
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TForm_Comm*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->findChild<QRadioButton*>("RadioButton_Tcp")->setChecked(true);
        dlg->findChild<QPushButton*>("Button_Continue")->click();
        // Continue with an empty address keeps the dialog open, so the same timer can type one and
        // press again. If it had closed, the second click would have nothing to act on.
        EXPECT_TRUE(dlg->isVisible()); // nothing typed yet
        dlg->findChild<QLineEdit*>("Edit_Tcp")->setText("127.0.0.1:1");
        dlg->findChild<QPushButton*>("Button_Continue")->click();
    });
    EXPECT_EQ(start({}), EXIT_PORT_FAILED); // nobody listens there
    EXPECT_EQ(app.comm->choice.device, "tcp:127.0.0.1:1");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Serial Port Error");
}

TEST_F(FormsFixture, DialogClosedOtherwiseRunsWithNoPort) {
    // Closes the dialog without a choice. The tests that need only the window start this way,
    // since no receiver can then change what they check.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().shell.port_number, 0);
    // With no port there is nothing to set or to read, so both timers stay stopped.
    EXPECT_FALSE(main().TimerBreak.isActive());
    EXPECT_FALSE(main().Timer_DORV.isActive());
}

TEST(TcpDeviceName, PrefixAddedWhenMissing) {
    EXPECT_EQ(tcp_device_name("host:4001"), "tcp:host:4001");
    // The colons inside the brackets belong to the IPv6 address, and an existing prefix must not
    // be doubled.
    EXPECT_EQ(tcp_device_name("tcp:[::1]:4001"), "tcp:[::1]:4001");
}

// Runs with no port, so every text is the one the form starts with. Panels that wait for a report
// show "?", while others start empty.
TEST_F(FormsFixture, MainWindowAtStart) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    EXPECT_EQ(main().windowTitle(), "DORVMonitor32");
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(main().minimumSize(), main().maximumSize()); // fixed size
    for (const char* p : {"Panel_Time", "Panel_Date", "Panel_Week", "Panel_TOW", "Panel_Alt_Z",
                          "Panel_LatDeg", "Panel_LonMin", "Panel_NorthSouth", "Panel_Vel1",
                          "Panel_RecMode", "Panel_Health", "Panel_DGPS", "Panel_PDOP", "Panel_TDOP",
                          "Panel_DeltaLat", "Label_TimeMode", "Label_Lat_X", "Label_Vel3"})
        EXPECT_EQ(text(p), "?") << p;
    for (const char* p : {"Panel_Datum", "Panel_SV1", "Panel_EL8", "Panel_Version", "Panel_Serial",
                          "Label_GPS_UTC", "Panel_DeltaXYZ"})
        EXPECT_EQ(text(p), "") << p;
    for (const char* s : {"Shape_TxLED", "Shape_RxLED", "Shape_Err1", "Shape_Err4"})
        EXPECT_EQ(find<TShape>(s)->brushColor(), clGray) << s;
    EXPECT_EQ(find<TShape>("Shape_TxLED")->size(), QSize(7, 7));
    // The start-up format is latitude and longitude, so the panel for X is hidden and the one for
    // degrees is shown.
    EXPECT_FALSE(find("Panel_X")->isVisible());
    EXPECT_TRUE(find("Panel_LatDeg")->isVisible());
    for (const char* r : {"Image_Record1", "Image_Record2", "Image_Record3"})
        EXPECT_FALSE(find<TReel>(r)->isVisible()) << r;
    EXPECT_EQ(text("Label_AlmanacLed"), "complete & current");
    for (const char* unit : {"Label_Pmode1", "Label_Pmode2", "Label_Altitude"})
        EXPECT_EQ(text(unit), "m") << unit;
    EXPECT_EQ(text("Label_Datum"), "HAE");
}

TEST_F(FormsFixture, HintsAsToolTipsAndInTheHintBox) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    // Compared exactly, with the leading space of the position hint and the trailing one of
    // Shape_Err1. The order matters at the end: Label_Vel1 comes after a widget that has a hint,
    // so its empty text shows that entering it clears the box.
    const struct {
        const char* widget;
        const char* hint;
    } cases[] = {
        {"GroupBox_Time", "Time: Packets 21, 41."},
        {"GroupBox_Position", " Position: Packet 0x42"},
        {"GroupBox_Satellites", "Tracking Status: Pkts 3C, 5C;  SV Selection: Pkts 24, 6D"},
        {"GroupBox_Status", "Health: 26, 46, 4B;  Mode: 24, 6D;  DGPS: 62, 82"},
        {"GroupBox_DOP", "Dilution of Precision: Packets 24, 6D"},
        {"GroupBox_Delta", "Change in position"},
        {"Label_Datum", "Height Above Ellipsoid (datum)"},
        {"Label_VelUnit2", "meters/second"},
        {"Label_SV", "Satellite Vehicle"},
        {"Label_AMU", "Signal Strength"},
        {"Panel_SV3", "When green, this SV is being used for fixes"},
        {"Panel_AZ3", "Tracking Status: Packets 3C, 5C"},
        {"Panel_RecMode", "Receiver Mode: Packet 6D"},
        {"Panel_Health", "Receiver Health: Packet 46"},
        {"Panel_DGPS", "Differential GPS Mode: Packet 82"},
        {"Label_RTCLed", "Receiver Status: Packet 4B"},
        {"Shape_Err1", "When yellow, there was no battery back-up at start-up "},
        {"Shape_Err2", "When red, there is an antenna feed line fault"},
        {"Label_HDOP", "Horizontal Dilution of Precision"},
        {"Label_dEast", "Delta east"},
        {"Button_ResetLLA", "Press to set current position as initial position"},
        {"Panel_SerialActivity", "Serial Activity"},
        {"Panel_Hint", "Hint Box"},
        {"Panel_Record", "Data Recording Off"},
        {"Panel_Version", "Firmware Version"},
        {"Panel_Serial", "Serial Port Configuration"},
        // No hint of its own: its group's.
        {"Panel_Week", "Time: Packets 21, 41."},
        {"Label_Vel1", ""},
    };
    for (const auto& c : cases) {
        QWidget* w = find<QWidget>(c.widget);
        ASSERT_NE(w, nullptr);
        // An Enter event made by hand takes the place of the mouse. sendEvent() delivers it before
        // it returns, so the hint box can be read on the next line without waiting.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w, &enter);
        EXPECT_EQ(text("Panel_Hint").toStdString(), c.hint) << c.widget;
    }
}

TEST_F(FormsFixture, MenuTextsAndShortCuts) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    // The menus are written out as one list of lines, indented by level, with "-" for a separator
    // and " *" for a checked entry. One comparison then finds entries that are missing, added,
    // renamed or moved.
    QStringList got;
    for (QAction* top : main().menuBar()->actions()) {
        got << top->text();
        for (QAction* a : top->menu()->actions()) {
            QString t = a->isSeparator() ? "-" : a->text();
            // toString() gives the portable form by default, so "Ctrl+K" reads the same on every
            // platform.
            if (!a->shortcut().isEmpty()) t += " " + a->shortcut().toString();
            got << "  " + t;
            // menu() is null for an ordinary entry; only Data Recording has entries below it.
            if (a->menu())
                for (QAction* sub : a->menu()->actions())
                    got << "    " + sub->text() + (sub->isChecked() ? " *" : "");
        }
    }
    const QStringList want = {
        "&Initialize",
        "  &Cold Reset Ctrl+K",
        "  &Warm Reset Ctrl+R",
        "  -",
        "  Upload &Position...",
        "  Upload &Time From PC...",
        "  &Upload Almanac...",
        "  -",
        "  &Download Almanac...",
        "  Down&load Time To PC",
        "&Configure",
        "  &I/O Options...",
        "  &GPS...",
        "  &Filters...",
        "  &Serial Ports...",
        "&Record",
        "  &File...",
        "  &Data Recording",
        "    &On",
        "    O&ff *",
        "&Window",
        "  &Track Status...",
        "  &Product Info...",
        "&Help",
        "  &About...",
    };
    EXPECT_EQ(got, want);
}

TEST_F(FormsFixture, WindowsOfTheMenuHaveTheirClassAndCaption) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    // The windows exist as soon as the program has started, so their captions can be read without
    // opening them.
    const MONITOR_FORMS& f = app.forms;
    const std::pair<QWidget*, const char*> cases[] = {
        {f.alm, "Almanac Loading Status"},
        {f.filters, "Configure Filters"},
        {f.initial_pos, "Initial Position"},
        {f.initial_time, "Time From PC"},
        {f.io_options, "I/O Options"},
        {f.gps, "Receiver Configuration"},
        {f.serial, "Serial Port Configuration"},
        {f.product, "Product Information"},
        {f.track, "Tracking Status"},
        {f.about, "About DORVMonitor32"},
    };
    for (const auto& [w, caption] : cases)
        EXPECT_EQ(w->windowTitle(), caption) << w->metaObject()->className();
    // className() gives the name of the class itself only if it has Q_OBJECT; without it the name
    // of a base class would come back.
    EXPECT_STREQ(f.track->metaObject()->className(), "TForm_Track");
    EXPECT_STREQ(f.gps->metaObject()->className(), "TForm_GPS");
    EXPECT_STREQ(f.product->metaObject()->className(), "TForm_Product");

    // Non-modal ones open and stay open.
    main().findChild<QAction*>("WindowTrack")->trigger();
    EXPECT_TRUE(f.track->isVisible());
    // The About box: the version, and the copyright line made when shown.
    QTimer::singleShot(0, [&] { f.about->findChild<QPushButton*>("Button_OK")->click(); });
    // The box is modal, so trigger() returns only after the click queued above has closed it. The
    // labels are read afterwards and still hold what was shown.
    main().findChild<QAction*>("HelpAbout")->trigger();
    EXPECT_EQ(f.about->findChild<QLabel*>("Label_Version")->text(), "Version 1.04");
    EXPECT_EQ(f.about->findChild<QLabel*>("Label_Copyright")->text(), about_copyright_line());
    // Only the century is fixed, so the check holds as the year moves on.
    EXPECT_TRUE(about_copyright_line().startsWith("Copyright (c) 20"));
    EXPECT_EQ(f.about->findChild<QPushButton*>("Button_OK")->text(), "&OK");
    EXPECT_EQ(f.about->width(), 242);
}

TEST_F(FormsFixture, ResetsFromTheMenuSendOnlyOnYes) {
    // Shared with the register, so the test can look into the line while the program writes to it.
    auto line = std::make_shared<FAKE_SERIAL>();
    // The name has to be registered before start(), which looks up the device that DORV_COM1
    // names.
    fake_serial_register("fakeline", line);
    setenv("DORV_COM1", "fakeline", 1);
    ASSERT_EQ(start({"-c1"}), -1);
    main().TimerBreak.stop(); // only what the menu sends
    // Each reset is tried with No, then with Yes. The code is the command expected on the line: 1E
    // for the cold reset, 25 for the warm one.
    const struct {
        const char* action;
        bool yes;
        uint8_t code;
        int sent;
    } cases[] = {
        {"InitializeCold", false, 0x1E, 0},
        {"InitializeCold", true, 0x1E, 1},
        {"InitializeWarm", false, 0x25, 0},
        {"InitializeWarm", true, 0x25, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Without this the packet of an earlier case would be counted again.
        line->sent.clear();
        dialogs.answers = {c.yes};
        main().findChild<QAction*>(c.action)->trigger();
        EXPECT_EQ(line->sent_count(c.code), c.sent);
        // The total must match too, so no other command may go out along with the reset.
        EXPECT_EQ(line->sent.size(), static_cast<size_t>(c.sent));
    }
    EXPECT_EQ(dialogs.asked.size(), 4u);
    // The questions add up over the four cases: index 1 is the cold reset answered Yes, index 3
    // the warm one. No differs from Yes only in the answer, not in the question.
    EXPECT_EQ(dialogs.asked[1],
              (SHOWN_BOX{"Cold reset?", "Really clear battery backed-up RAM?", ""}));
    EXPECT_EQ(dialogs.asked[3], (SHOWN_BOX{"Warm reset?", "Really restart the receiver?", ""}));
}

// dialogs.files is left empty, so the file dialog returns no name, as it does when the user
// cancels.
TEST_F(FormsFixture, RecordOnWithCancelledDialogLeavesOffChecked) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    ASSERT_EQ(start({}), -1);
    auto* on = main().findChild<QAction*>("RecordDataOn");
    auto* off = main().findChild<QAction*>("RecordDataOff");
    // Triggering a checkable entry checks it before any handler decides, so a failed start has to
    // put the mark back on Off.
    on->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], (SHOWN_BOX{"Error", "Unable to open data record file.", ""}));
    EXPECT_FALSE(on->isChecked());
    EXPECT_TRUE(off->isChecked());
    EXPECT_EQ(find<QWidget>("Panel_Record")->toolTip(), "Data Recording Off");
}

TEST_F(FormsFixture, RecordingTurnsTheReelAndOffHidesIt) {
    TEMP_DIR dir("rec");
    setenv("DORV_COM1", "sim", 1);
    ASSERT_EQ(start({"-c1"}), -1);
    // The name has to be waiting before On is triggered, because the file dialog opens during that
    // call.
    dialogs.files.push_back(dir.file("a.dvp"));
    auto* on = main().findChild<QAction*>("RecordDataOn");
    auto* off = main().findChild<QAction*>("RecordDataOff");
    on->trigger();
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
    EXPECT_EQ(find<QWidget>("Panel_Record")->toolTip(), "Data Recording On");
    auto* reels = main().findChild<QWidget*>("Panel_Record");
    // Counts the visible reel pictures. The reel seems to turn because one of them is shown at a
    // time, so the count is 1 while recording and 0 when off.
    auto shown = [&] {
        int n = 0;
        for (TReel* r : reels->findChildren<TReel*>())
            n += r->isVisible() ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(wait_for([&] { return shown() == 1; }));
    // Reports recorded while on.
    ASSERT_TRUE(wait_for([&] { return slurp(dir.file("a.dvp")).size() > 4; }));
    off->trigger();
    // Checked without waiting: the reel must be gone when trigger() returns, not at the next tick
    // of a timer.
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(off->isChecked());
    EXPECT_FALSE(on->isChecked());
    EXPECT_EQ(find<QWidget>("Panel_Record")->toolTip(), "Data Recording Off");
}

TEST_F(FormsFixture, DeviceThatGoesAwayIsShownOnceAndThePanelsStay) {
    TEMP_DIR dir("replay");
    // Two health reports, then the end of the recording.
    spill(dir.file("t.dvp"),
          {0x10, 0x46, 0x00, 0x00, 0x10, 0x03, 0x10, 0x46, 0x00, 0x00, 0x10, 0x03});
    // The bytes above are two framed reports: 10 opens one, 46 is the code, two data bytes follow
    // and 10 03 closes it. The text passed here is a temporary, which is fine because setenv()
    // copies it.
    setenv("DORV_COM1", ("replay:" + dir.file("t.dvp") + ",fast").c_str(), 1);
    ASSERT_EQ(start({"-c1"}), -1);
    ASSERT_TRUE(wait_for([&] { return text("Panel_Serial") == "COM1 lost"; }));
    EXPECT_TRUE(text("Panel_Hint").endsWith(": end of the recording"))
        << text("Panel_Hint").toStdString();
    // Health reports say nothing about the time, so this panel keeps its start-up text after the
    // loss too.
    EXPECT_EQ(text("Panel_Time"), "?");
    // Nothing reads the device again, and the window stays usable.
    EXPECT_FALSE(port_is_open(static_cast<LinkPort*>(main().shell.port)->link));
    // Still shown once the break sequence has set the port.
    ASSERT_TRUE(wait_for([&] { return main().shell.first_break_sequence == 0; }));
    // The start-up sequence writes to this panel when it ends and must not replace the message
    // about the loss.
    EXPECT_EQ(text("Panel_Serial"), "COM1 lost");
    main().findChild<QAction*>("InitializeTimeToPC")->trigger();
    // The menu still reacts: the request is noted although no report can answer it any more.
    EXPECT_TRUE(main().shell.reports.pc_time_requested);
}

TEST_F(FormsFixture, SignalsCloseTheWindowTheRecordFileAndThePort) {
    // Each signal gets a program and a directory of its own, since the one before has already been
    // told to quit. The fixture's app isn't started here.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        TEMP_DIR dir("rec");
        setenv("DORV_COM1", "sim", 1);
        MONITOR_APP a;
        // Must come before raise(): by default each of these signals ends the process, which here
        // would be the test program itself.
        monitor_catch_signals(a);
        ASSERT_EQ(monitor_start(a, dialogs, {"-c1"}, dev.dir), -1);
        dialogs.files.push_back(dir.file("a.dvp"));
        a.main->findChild<QAction*>("RecordDataOn")->trigger();
        // Proves the file was open, so that finding it closed afterwards means something.
        ASSERT_TRUE(record_is_open(a.main->shell.record_file));
        raise(sig);
        // The closing is waited for, not expected at once when raise() returns.
        ASSERT_TRUE(wait_for([&] { return !a.main->isVisible(); }));
        EXPECT_FALSE(record_is_open(a.main->shell.record_file));
        EXPECT_TRUE(a.quit_requested);
    }
}

namespace {

// dorvsim as its own process; the first line it prints says where it serves.
struct DORVSIM {
    // Holds the process for as long as this object lives, so a test keeps the DORVSIM while the
    // port is in use.
    CHILD_PROCESS run;
    std::string where;

    explicit DORVSIM(const std::vector<std::string>& args) : run(DORVSIM_PATH, args) {
        where = run.first_line();
        // From "dorvsim: receiver on /dev/pts/3" the part "/dev/pts/3" is left. A line that begins
        // otherwise is kept whole, and an empty one stays empty, which the caller checks for.
        const std::string lead = "dorvsim: receiver on ";
        if (where.rfind(lead, 0) == 0) where = where.substr(lead.size());
        // A newline left at the end would become part of the device name.
        while (!where.empty() && where.back() == '\n')
            where.pop_back();
    }
};

} // namespace

// A position report of the full length in the record file: reports come
// through the line as it was left.
bool has_position_report(const std::vector<uint8_t>& file) {
    // Keeps the parser's state from byte to byte, so it lives outside the loop.
    DORVPKT rpt{};
    for (uint8_t b : file) {
        dorv_input_proc(rpt, b);
        // Most bytes only move the parser on; a report can be judged once its closing bytes have
        // been seen.
        if (rpt.status != RX_COMPLETE) continue;
        if (rpt.code == 0x4A && rpt.len == 20) return true;
        // A finished report has to be released before the parser can take the next one.
        rpt.status = RX_IDLE;
    }
    // Also the answer for an empty file or one that ends inside a report, so the caller can ask
    // again while the recording grows.
    return false;
}

TEST_F(FormsFixture, RunsAgainstDorvsimOnAPtyAndOnTcp) {
    // The pty's path is a device name as it stands, while the TCP address needs "tcp:" in front.
    // Port 0 lets the system pick a free one, and the simulator's first line tells which. The
    // panel shows line settings for the pty but none for TCP.
    const struct {
        std::vector<std::string> args;
        std::string prefix; // what the device name starts with
        const char* status;
        bool config_enabled;
    } cases[] = {
        {{"--pty", "--seed", "2"}, "", "COM1 9600, 8-None-1", true},
        {{"--tcp", "0", "--seed", "2"}, "tcp:", "COM1 TCP server", true},
    };
    for (const auto& c : cases) {
        // Declared before the program below and so destroyed after it: the simulator is still
        // there when the port is closed.
        DORVSIM sim(c.args);
        ASSERT_FALSE(sim.where.empty());
        SCOPED_TRACE(sim.where);
        setenv("DORV_COM1", (c.prefix + sim.where).c_str(), 1);
        MONITOR_APP a;
        ASSERT_EQ(monitor_start(a, dialogs, {"-c1"}, dev.dir), -1) << dialogs.shown.size();
        auto* serial = a.main->findChild<QLabel*>("Panel_Serial");
        auto* rx = a.main->findChild<TShape*>("Shape_RxLED");
        // The panel has its final text only after the start-up sequence, so this wait comes before
        // the checks.
        ASSERT_TRUE(wait_for([&] { return a.main->shell.first_break_sequence == 0; }));
        EXPECT_EQ(serial->text(), c.status);
        EXPECT_EQ(a.main->findChild<QAction*>("ConfigureGPS")->isEnabled(), c.config_enabled);
        // Lime shows that bytes are arriving, so the two programs are really talking.
        EXPECT_TRUE(rx->brushColor() == clLime);
        TEMP_DIR dir("rec");
        dialogs.files.push_back(dir.file("a.dvp"));
        a.main->findChild<QAction*>("RecordDataOn")->trigger();
        // Looks for a whole position report in the recording, not just some bytes, which shows
        // that the reports pass the line and the file intact.
        EXPECT_TRUE(wait_for([&] { return has_position_report(slurp(dir.file("a.dvp"))); }));
        // Closed by hand because dir was declared after a and is destroyed first; the program
        // should be done with the record file before its directory goes.
        a.main->close();
    }
}
