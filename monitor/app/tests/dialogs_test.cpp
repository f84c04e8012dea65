// The configuration dialogs and the almanac loader on screen (offscreen):
// on a recording port with reports fed by hand, then in the whole program
// against the simulated receiver, where what a dialog set is read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Filters.h"
#include "IOOpts.h"
#include "IniPos.h"
#include "IniTime.h"
#include "Rcvrconf.h"
#include "Serial.h"
#include "alm_load.h"
#include "app.h"
#include "fake_serial.h"
#include "gpsalm.h"
#include "sim_receiver.h"
#include "sim_reports.h"
#include "t_format.h"
#include "t_parser.h"
#include "test_dialogs.h"
#include "test_files.h"

namespace {

// Keeps what is sent; the PC port change and the break as lines of their own.
struct RecordingPort : MonitorPort {
    // One entry per call, in call order, so a test can compare the packets and the port changes
    // between them as one sequence.
    std::vector<std::string> log;
    // What line_follows() answers; false plays a line whose settings the PC cannot change.
    bool follows = true;
    void send(const DORVPKT& cmd) override { log.push_back(packet_hex(cmd)); }
    bool line_follows() const override { return follows; }
    void poll_receive() override {}
    void set_break(bool on) override { log.push_back(on ? "break on" : "break off"); }
    ProbeResult probe(PortSettings&) override { return PROBE_SILENT; }
    void configure_both_ports(const PortSettings&) override { log.push_back("configure"); }
    void reconfigure_pc_port(const PortSettings& ps) override {
        // The port number is fixed at 1, so these entries begin with "pc port COM1" whatever the
        // shell holds.
        log.push_back("pc port " + port_status_text(1, ps));
    }
    void close() override {}
};

// Swallows what the report handlers write to the main window's panels. The dialog tests look at
// the dialogs' own fields and at s.reports.settings instead.
struct NullDisplay : MON_DISPLAY {
    void set_text(const char*, std::string_view) override {}
    void set_caption(const char*, std::string_view) override {}
    void set_hint(const char*, std::string_view) override {}
    void set_visible(const char*, bool) override {}
    void set_colour(const char*, MON_COLOUR) override {}
};

struct NullView : MonitorView {
    // The one view call that is kept: no QTimer runs here, so this is how a test sees that
    // shell_restart_break was called.
    bool break_timer = false;
    void show_tx_light(bool) override {}
    void show_rx_light(bool) override {}
    void show_record_picture(int) override {}
    void show_recording(bool) override {}
    void set_busy(bool) override {}
    void set_poll_timer(bool) override {}
    void set_break_timer(bool on) override { break_timer = on; }
    void disable_receiver_config() override {}
    void age_satellite_rows() override {}
    void show_port_status(const std::string&) override {}
    void show_port_lost(const std::string&, const std::string&) override {}
    void show_port_back(const std::string&) override {}
};

// One dialog on a recording port; reports go in through the handlers.
struct DialogFixture : ::testing::Test {
    RecordingPort port;
    NullView view;
    ScriptedDialogs dialogs;
    NullDisplay display;
    MONITOR_SHELL s;
    // Bare pointers to the forms that make() handed out. The test owns the forms and must keep
    // them alive as long as it feeds reports, because the hook below calls each of them.
    std::vector<ConfigDialog*> open;

    void SetUp() override {
        // Qt needs its application object before the first widget is created, and the tests create
        // dialogs right after this.
        qt_app();
        s.port = &port;
        s.view = &view;
        s.dialogs = &dialogs;
        s.reports.display = &display;
        // Passes the report's number to all dialogs made so far, so one report can refresh several
        // open windows.
        s.reports.hooks.settings_received = [this](int report) {
            for (ConfigDialog* d : open)
                d->settings_received(report);
        };
    }
    // Binds the form to the shell before adding it to open, so no report can reach a dialog that
    // has no shell yet. The caller owns the result.
    template <class FORM> std::unique_ptr<FORM> make() {
        auto f = std::make_unique<FORM>();
        f->bind(s);
        open.push_back(f.get());
        return f;
    }
    // A report as the receiver sends it: the set form's layout under the
    // report's ID.
    void report(DORVPKT p, uint8_t id) {
        // The packet came by value, so changing its code leaves the caller's copy as it was.
        p.code = id;
        show_report(s.reports, id, p.buf, static_cast<uint32_t>(p.len));
    }
    // Feeds one complete set of settings. The tests count on these values: LLA on and ECEF off,
    // datum 0, static filter off, an elevation mask of 5 degrees, and rate code 7 on both ports.
    void feed_receiver() {
        DORVPKT p{};
        sim_rpt_0x55(p, 0x02, 0x02, 0x00, 0x00);
        report(p, 0x55);
        const double k[5] = {};
        sim_rpt_0x8F15(p, 0, k);
        report(p, 0x8F);
        cmd_0x70s(p, 1, 0, 1, 0);
        report(p, 0x70);
        // The mask travels in radians and is shown in degrees: 5 * pi / 180 here appears as "5" in
        // Edit_ElevMask.
        DORV_RCVR_CFG c{0, 0, 2, 1, 0, static_cast<float>(5 * M_PI / 180), 6, 12, 5, 30};
        cmd_0xBBs(p, c);
        report(p, 0xBB);
        for (uint8_t n = 0; n < 2; ++n) {
            cmd_0xBCs(p, n, 7, 7, 3, 0, 0, 0, 2, 2, 0);
            report(p, 0xBC);
        }
    }
    static QWidget* field(QWidget* form, const char* name) {
        QWidget* w = form->findChild<QWidget*>(name);
        // EXPECT, because ASSERT can only be used in a function that returns void. The name is
        // printed, so a misspelt widget can be told from a failing check.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void click(QWidget* form, QDialogButtonBox::StandardButton b) {
        // click() does nothing on a disabled button, just as a real mouse click would, so a test
        // cannot get past a button that the dialog has switched off.
        form->findChild<QDialogButtonBox*>("ButtonBox")->button(b)->click();
    }
};

} // namespace

TEST_F(DialogFixture, FieldsWaitForTheirReportThenShowTheReceiversValues) {
    auto io = make<TForm_IOOptions>();
    io->show();
    auto* waiting = io->findChild<QLabel*>("Label_Waiting");
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), "waiting for the receiver...");
    EXPECT_FALSE(field(io.get(), "CheckBox_PosLLA")->isEnabled());
    // OK while waiting sends nothing.
    click(io.get(), QDialogButtonBox::Ok);
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(io->isVisible());

    feed_receiver();
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(field(io.get(), "CheckBox_PosLLA")->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(field(io.get(), "CheckBox_PosLLA"))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(field(io.get(), "CheckBox_PosECEF"))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(field(io.get(), "Edit_Datum"))->text(), "0");

    // A report refreshes its own fields only: what is being typed elsewhere stays.
    auto* lla = qobject_cast<QCheckBox*>(field(io.get(), "CheckBox_PosLLA"));
    auto* datum = qobject_cast<QLineEdit*>(field(io.get(), "Edit_Datum"));
    lla->setChecked(false);
    datum->setText("7");
    DORVPKT p{};
    // Only the datum report is fed now. The 7 typed into the datum goes back to 0, while the LLA
    // box unticked by hand stays unticked until the 0x55 report below restores it.
    const double k[5] = {};
    sim_rpt_0x8F15(p, 0, k);
    report(p, 0x8F);
    EXPECT_FALSE(lla->isChecked());
    EXPECT_EQ(datum->text(), "0");
    sim_rpt_0x55(p, 0x02, 0x02, 0x00, 0x00);
    report(p, 0x55);
    EXPECT_TRUE(lla->isChecked());

    auto gps = make<TForm_GPS>();
    gps->show();
    // This port never answers the query, yet the fields are filled: the dialog starts from the
    // settings that the earlier reports left in the shell.
    EXPECT_EQ(port.log, std::vector<std::string>{"BB 00"}); // asks as it opens
    EXPECT_EQ(qobject_cast<QComboBox*>(field(gps.get(), "ComboBox_DGPSMode"))->currentText(),
              "Auto: corrected when corrections arrive");
    EXPECT_EQ(qobject_cast<QLineEdit*>(field(gps.get(), "Edit_ElevMask"))->text(), "5");
}

// Runs one form through Cancel, Esc and Apply in turn. The log is not cleared in between, so a
// packet sent by either of the first two would also spoil the final comparison.
TEST_F(DialogFixture, OkSendsTheChangeCancelAndEscSendNothing) {
    feed_receiver();
    auto f = make<TForm_Filters>();
    f->show();
    qobject_cast<QCheckBox*>(field(f.get(), "CheckBox_StaticFilter"))->setChecked(true);
    click(f.get(), QDialogButtonBox::Cancel);
    f->show();
    qobject_cast<QCheckBox*>(field(f.get(), "CheckBox_StaticFilter"))->setChecked(true);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_TRUE(port.log.empty());
    EXPECT_FALSE(f->isVisible());

    f->show();
    // Shown again: the receiver's values, not what was left.
    EXPECT_FALSE(qobject_cast<QCheckBox*>(field(f.get(), "CheckBox_StaticFilter"))->isChecked());
    qobject_cast<QCheckBox*>(field(f.get(), "CheckBox_StaticFilter"))->setChecked(true);
    click(f.get(), QDialogButtonBox::Apply);
    // The fed filters were 1, 0, 1, 0. The command carries all four, so the three that were not
    // touched go back as they were received and only the second turns to 1.
    EXPECT_EQ(port.log, std::vector<std::string>{"70 01 01 01 00"});
    EXPECT_TRUE(f->isVisible()); // Apply keeps a window that is not modal open
}

TEST_F(DialogFixture, InvalidInputIsMarkedBesideTheFieldAndNothingGoes) {
    feed_receiver();
    auto gps = make<TForm_GPS>();
    gps->show();
    // Drops the BB 00 query that the dialog sent on opening; from here the log holds only what OK
    // sends.
    port.log.clear();
    // Just beyond the upper limit of 89.9, so the text is a valid number and only the range check
    // can refuse it.
    qobject_cast<QLineEdit*>(field(gps.get(), "Edit_ElevMask"))->setText("95");
    click(gps.get(), QDialogButtonBox::Ok);
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(gps->isVisible());
    QLabel* err = gps->error_label("Edit_ElevMask");
    EXPECT_TRUE(err->isVisible());
    EXPECT_EQ(err->text(), "Enter a number from 0 to 89.9");
    // The mark belongs to the field at fault; its neighbours stay unmarked.
    EXPECT_FALSE(gps->error_label("Edit_PDOPMask")->isVisible());

    qobject_cast<QLineEdit*>(field(gps.get(), "Edit_ElevMask"))->setText("10");
    click(gps.get(), QDialogButtonBox::Ok);
    EXPECT_FALSE(gps->isVisible());
    ASSERT_EQ(port.log.size(), 1u);
    // The expected packet starts from the configuration the receiver reported and replaces the
    // mask alone. Whole packets are compared, so a dialog that altered any other field, or rounded
    // the mask differently, would fail here.
    DORV_RCVR_CFG c = s.reports.settings.rcvr;
    c.elev_mask = static_cast<float>(10 * M_PI / 180);
    DORVPKT want{};
    cmd_0xBBs(want, c);
    EXPECT_EQ(port.log[0], packet_hex(want));
}

TEST_F(DialogFixture, InitialPositionOffersThePositionShownAndSendsTheFormatChosen) {
    DORVPKT p{};
    sim_rpt_0x4A(p, dorv_deg_to_rad(37.5), dorv_deg_to_rad(-122.25), 10.0f, 0, 100);
    report(p, 0x4A);
    auto pos = make<TForm_InitialPos>();
    pos->show();
    // As the report's single carries it.
    const QString lat = qobject_cast<QLineEdit*>(field(pos.get(), "Edit_Lat"))->text();
    const QString lon = qobject_cast<QLineEdit*>(field(pos.get(), "Edit_Lon"))->text();
    // -122.25 degrees is about -2.13 radians, where neighbouring singles lie 2.4e-7 apart, or
    // 1.4e-5 degrees. Rounding costs at most half of that, 6.8e-6, which is inside the tolerance.
    EXPECT_NEAR(lat.toDouble(), 37.5, 1e-5);
    EXPECT_NEAR(lon.toDouble(), -122.25, 1e-5);
    EXPECT_FALSE(field(pos.get(), "Edit_X")->isEnabled()); // the other format is off
    click(pos.get(), QDialogButtonBox::Ok);
    DORVPKT want{};
    // Built from the texts in the fields and not from 37.5 and -122.25: OK converts what is shown,
    // and the packets must agree byte for byte.
    cmd_0x2B(want, dorv_deg_to_rad(lat.toDouble()), dorv_deg_to_rad(lon.toDouble()), 10.0f);
    EXPECT_EQ(port.log, std::vector<std::string>{packet_hex(want)});

    pos->show();
    auto* format = qobject_cast<QComboBox*>(field(pos.get(), "ComboBox_Format"));
    // Looked up by the code stored with the item, so the order of the list does not matter; code 1
    // is the X, Y, Z format.
    format->setCurrentIndex(format->findData(1));
    EXPECT_TRUE(field(pos.get(), "Edit_X")->isEnabled());
    EXPECT_FALSE(field(pos.get(), "Edit_Lat")->isEnabled());
    auto* x = qobject_cast<QLineEdit*>(field(pos.get(), "Edit_X"));
    EXPECT_FALSE(x->text().isEmpty()); // the same place as X, Y, Z
    x->clear();
    click(pos.get(), QDialogButtonBox::Ok);
    // Still only the latitude and longitude packet from before: the empty X held OK back.
    EXPECT_EQ(port.log.size(), 1u);
    EXPECT_TRUE(pos->error_label("Edit_X")->isVisible());
    x->setText("-2700000");
    click(pos.get(), QDialogButtonBox::Ok);
    ASSERT_EQ(port.log.size(), 2u);
    // Only the packet ID is compared. 23 is the X, Y, Z command, where the first OK sent 2B; Y and
    // Z come from the dialog's own conversion and are not checked.
    EXPECT_EQ(port.log[1].substr(0, 2), "23");
}

TEST_F(DialogFixture, SerialPortOfThePcAsksThenMovesThePcAndRestartsTheBreak) {
    feed_receiver();
    auto ser = make<TForm_Serial>();
    ser->show();
    for (const char* name : {"ComboBox_InBaudA", "ComboBox_OutBaudA"}) {
        auto* c = qobject_cast<QComboBox*>(field(ser.get(), name));
        // Code 8 is 19200, as the status text further down shows. The fed port had 7 in both
        // directions, so both have to change.
        c->setCurrentIndex(c->findData(8));
    }
    // The scripted reply to the dialog's Yes/No question: first a No, to show that the question
    // comes before anything is sent.
    dialogs.answers = {false};
    click(ser.get(), QDialogButtonBox::Ok);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Serial Port Configuration");
    EXPECT_TRUE(port.log.empty()); // No: nothing sent
    dialogs.answers = {true};
    click(ser.get(), QDialogButtonBox::Ok);
    // The order is the point: the receiver must get its command at the old rate, and only then may
    // the PC's port change. The other way round the command would arrive at a rate the receiver is
    // not listening to.
    EXPECT_EQ(port.log, (std::vector<std::string>{"BC 00 08 08 03 00 00 00 02 02 00",
                                                  "pc port COM1 19200, 8-None-1"}));
    // No timer ticks in this fixture, so the step still stands where shell_restart_break put it.
    EXPECT_EQ(s.break_step, BREAK_STEPS);
    EXPECT_TRUE(view.break_timer);
}

TEST_F(DialogFixture, SerialPortOfThePcStaysWhereTheLineIsSetElsewhere) {
    feed_receiver();
    port.follows = false; // a TCP serial server
    auto ser = make<TForm_Serial>();
    ser->show();
    for (const char* name : {"ComboBox_InBaudA", "ComboBox_OutBaudA"}) {
        auto* c = qobject_cast<QComboBox*>(field(ser.get(), name));
        c->setCurrentIndex(c->findData(8));
    }
    // A Yes is ready, so if the dialog did ask and went ahead, the log would show it. Nothing is
    // asked at all: the change is refused beside the rate field.
    dialogs.answers = {true};
    click(ser.get(), QDialogButtonBox::Ok);
    EXPECT_TRUE(port.log.empty());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(ser->error_label("ComboBox_OutBaudA")->isVisible());
}

TEST_F(DialogFixture, TimeFromPcShowsTheClockAndTheReceiversAnswer) {
    TForm_InitialTime t;
    t.bind(s);
    // This form was not made by make(), so the fixture's hook would not reach it. The hook set
    // here takes that one's place and must not be called once t is gone.
    s.reports.hooks.settings_received = [&](int r) { t.settings_received(r); };
    // GPS time runs 18 s ahead of UTC, so the clock is set 18 s early. The GPS epoch is 315964800
    // in Unix time, and (1708819200 - 315964800) / 604800 is exactly 2303, hence week 2303 and
    // time of week 0.
    t.clock = [] { return 1708819200.0 - 18; }; // a Sunday, 00:00:00 GPS
    t.show();
    EXPECT_EQ(t.findChild<QLabel*>("Panel_PCTime")->text(),
              "GPS week 2303, Sun 00:00:00.00 (TOW 0.00 s)");
    EXPECT_EQ(t.findChild<QLabel*>("Label_Leap")->text(),
              "GPS - UTC: 18 s (until the receiver says)");
    t.findChild<QDialogButtonBox*>("ButtonBox")->button(QDialogButtonBox::Apply)->click();
    // Four zero bytes are the time of week as a single, 0.0; 08 FF is the week, 8 * 256 + 255 =
    // 2303, high byte first.
    EXPECT_EQ(port.log, std::vector<std::string>{"2E 00 00 00 00 08 FF"});
    DORVPKT p{};
    // 'Y' is the receiver's acceptance; SimFixture covers the refusal.
    sim_rpt_0x4E(p, 'Y');
    report(p, 0x4E);
    EXPECT_EQ(t.findChild<QLabel*>("Panel_Reply")->text(), "Time set accepted");
}

// ---- The whole program against the simulated receiver ---------------------------

namespace {

// Runs the whole program on the simulator. Each test begins after the start-up break sequence,
// with polling on and the I/O options already reported.
struct SimFixture : ::testing::Test {
    ScriptedDialogs dialogs;
    MONITOR_APP app;
    TEMP_DIR dev{"dev"};

    void SetUp() override {
        qt_app();
        // Set before monitor_start, which opens the port: -c1 takes its device from this variable.
        // The fixed seed gives each run the same receiver.
        setenv("DORV_COM1", "sim:seed=11", 1);
        ASSERT_EQ(monitor_start(app, dialogs, {"-c1"}, dev.dir.string()), -1);
        // break_tick clears this at step 0, after it has configured both ports, so a test cannot
        // start in the middle of a change of settings.
        ASSERT_TRUE(wait_for([&] { return m().shell.first_break_sequence == 0; }));
        ASSERT_TRUE(wait_for([&] { return m().shell.reports.settings.have_io; }));
    }
    TForm_Main& m() { return *app.main; }
    MON_SETTINGS& settings() { return m().shell.reports.settings; }
    void menu(const char* action) { m().findChild<QAction*>(action)->trigger(); }
    // A modal dialog that the menu opens: act() runs inside it.
    void modal(const char* action, const std::function<void()>& act) {
        // Queued before the menu is triggered, because triggering it does not return until the
        // dialog closes. The zero timer then fires in the dialog's own event loop. act() has to
        // close the dialog, or modal() would not come back.
        QTimer::singleShot(0, act);
        menu(action);
    }
    static void set_combo(QWidget* form, const char* name, int code) {
        auto* c = form->findChild<QComboBox*>(name);
        ASSERT_NE(c, nullptr) << name;
        // Selects by the code stored with the item, not by its place in the list.
        c->setCurrentIndex(c->findData(code));
    }
    static void ok(QWidget* form) {
        form->findChild<QDialogButtonBox*>("ButtonBox")->button(QDialogButtonBox::Ok)->click();
    }
};

} // namespace

TEST_F(SimFixture, EachDialogsChangeIsReadBackFromTheReceiver) {
    // I/O options: ECEF positions on, and a datum.
    modal("ConfigureIO", [&] {
        auto* f = app.forms.io_options;
        // The menu has just asked for the datum. Its report overwrites the field, so a 3 typed
        // before the answer came would be lost.
        ASSERT_TRUE(wait_for([&] { return settings().have_datum; }));
        f->findChild<QCheckBox*>("CheckBox_PosECEF")->setChecked(true);
        f->findChild<QLineEdit*>("Edit_Datum")->setText("3");
        ok(f);
    });
    // The settings are filled from reports, so this holds only once the receiver has sent the new
    // values back. Bit 0 of the first I/O byte is the ECEF position choice.
    EXPECT_TRUE(wait_for([&] { return (settings().io[0] & 1) && settings().datum_idx == 3; }));

    // Receiver configuration: the elevation mask, read back after a query.
    modal("ConfigureGPS", [&] {
        auto* f = app.forms.gps;
        // The dialog sends its query as it opens, and the fields stay disabled until the
        // configuration has arrived.
        ASSERT_TRUE(
            wait_for([&] { return f->findChild<QLineEdit*>("Edit_ElevMask")->isEnabled(); }));
        f->findChild<QLineEdit*>("Edit_ElevMask")->setText("12.5");
        set_combo(f, "ComboBox_Dynamics", 3);
        ok(f);
    });
    EXPECT_TRUE(wait_for([&] {
        // 12.5 degrees is about 0.218 radians, held as a single, so it is compared within 1e-6 and
        // not for equality.
        return std::fabs(settings().rcvr.elev_mask - 12.5 * M_PI / 180) < 1e-6 &&
               settings().rcvr.dyn_code == 3;
    }));

    // Filters, not modal.
    menu("ConfigureFilters");
    // This window is not modal: the menu call has already returned, and the steps can follow in
    // line instead of inside modal().
    auto* fl = app.forms.filters;
    ASSERT_TRUE(wait_for([&] { return settings().have_filters; }));
    auto* st = fl->findChild<QCheckBox*>("CheckBox_StaticFilter");
    // Turns over whatever the simulator starts with, so the test does not depend on its default.
    const bool was = st->isChecked();
    st->setChecked(!was);
    ok(fl);
    EXPECT_TRUE(wait_for([&] { return (settings().filters[1] != 0) == !was; }));

    // Port B of the receiver.
    menu("ConfigureSerial");
    auto* ser = app.forms.serial;
    ASSERT_TRUE(wait_for([&] { return settings().have_port[1]; }));
    // The PC talks to the receiver's port 0, so a new parity on port B leaves the link itself
    // running. It is read back from index 4 of that port's settings.
    set_combo(ser, "ComboBox_ParityB", 2);
    ok(ser);
    EXPECT_TRUE(wait_for([&] { return settings().port[1][4] == 2; }));
}

TEST_F(SimFixture, TimeFromPcGetsTheReceiversAnswer) {
    // The simulator has its time already, so it declines.
    modal("InitializeTime", [&] {
        auto* t = app.forms.initial_time;
        t->findChild<QDialogButtonBox*>("ButtonBox")->button(QDialogButtonBox::Apply)->click();
        auto* reply = t->findChild<QLabel*>("Panel_Reply");
        // Waits inside the dialog, whose label takes the answer when its report arrives.
        EXPECT_TRUE(wait_for([&] { return reply->text() == "Time set rejected or not required"; }));
        // Closes the dialog, which lets modal() return.
        t->reject();
    });
}

TEST_F(SimFixture, SerialDialogMovesBothEndsTo19200AndReportsKeepFlowing) {
    menu("ConfigureSerial");
    auto* ser = app.forms.serial;
    ASSERT_TRUE(wait_for([&] { return settings().have_port[0]; }));
    set_combo(ser, "ComboBox_InBaudA", 8);
    set_combo(ser, "ComboBox_OutBaudA", 8);
    // Yes to the question that a change of the PC's own port brings up.
    dialogs.answers = {true};
    ok(ser);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // "COM1 19200," is 11 characters; the data bits and parity after it are left out of the
    // comparison.
    EXPECT_EQ(m().findChild<QLabel*>("Panel_Serial")->text().left(11), "COM1 19200,");
    // The break has run its two steps and reports arrive at the new rate.
    ASSERT_TRUE(wait_for([&] { return !m().TimerBreak.isActive(); }));
    // Counted only after the break is over, so reports that came in at the old rate cannot satisfy
    // the check below.
    const uint64_t before = m().shell.reports.received;
    EXPECT_TRUE(wait_for([&] { return m().shell.reports.received > before + 5; }));
    // Had the two ends settled on different rates, packets would be missing or damaged; none was
    // refused.
    EXPECT_EQ(m().shell.reports.refused, 0u);
    // Asked again, the receiver says 19200 on port A.
    DORVPKT q{};
    cmd_0xBCq(q, 0);
    m().shell.port->send(q);
    // Clearing the flag after the send is still in time: the answer is read by the poll tick,
    // which gets its turn in wait_for.
    settings().have_port[0] = false;
    ASSERT_TRUE(wait_for([&] { return settings().have_port[0]; }));
    // Indexes 1 and 2 hold the input and the output rate code, and both must have moved from the
    // old rate to 8.
    EXPECT_EQ(settings().port[0][1], 8);
    EXPECT_EQ(settings().port[0][2], 8);
}

TEST_F(SimFixture, AlmanacDownloadUploadToAFreshReceiverAndDownloadAgainGiveTheSameFile) {
    ALM_DIR dir;
    const std::string first = dir.file("first.dat"), second = dir.file("second.dat");
    auto* alm = app.forms.alm;
    dialogs.almanac_files = {first};
    // The window answers during the transfer: Cancel is live and the poll
    // cycle goes on (reports other than 0x58 keep coming).
    const uint64_t before = m().shell.reports.received;
    bool progress_seen = false;
    QTimer probe;
    // This callback runs only if the transfer lets Qt handle events. A download that blocked the
    // window would leave progress_seen false, however well it ended.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (alm->findChild<QProgressBar*>("ProgressBar_Alm")->value() > 0 &&
            alm->findChild<QPushButton*>("Button_Cancel")->isEnabled())
            progress_seen = true;
    });
    probe.start(20);
    ASSERT_EQ(alm->run_download(), ALM_DONE);
    probe.stop();
    EXPECT_TRUE(progress_seen);
    EXPECT_GT(m().shell.reports.received, before + 35);
    EXPECT_NE(alm->findChild<QLabel*>("Label_Summary")->text().indexOf("Stored in"), -1);
    ASSERT_FALSE(slurp(first).empty());
    app.main->close();
    // Replaces the window pointers held in app, so alm from above must not be used past this
    // point; the lines below go through app.forms.alm again.
    app = MONITOR_APP{};

    // A fresh receiver: another seed, so its almanac is not the file's.
    setenv("DORV_COM1", "sim:seed=12", 1);
    ASSERT_EQ(monitor_start(app, dialogs, {"-c1"}, dev.dir.string()), -1);
    ASSERT_TRUE(wait_for([&] { return m().shell.first_break_sequence == 0; }));
    // One name for each file dialog, in order: the upload reads the first, the download after it
    // writes the second.
    dialogs.almanac_files = {first, second};
    ASSERT_EQ(app.forms.alm->run_upload(), ALM_DONE);
    // false is the download direction; the almanac just loaded is fetched back from the receiver.
    ASSERT_EQ(app.forms.alm->transfer(false), ALM_DONE);
    // Equal bytes mean that nothing was lost on the way up, in the receiver or on the way down.
    // The other seed rules out that the receiver simply had this almanac from the start.
    EXPECT_EQ(slurp(first), slurp(second));
}

TEST_F(SimFixture, CancelDuringADownloadKeepsTheOldFile) {
    ALM_DIR dir;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    // Puts a file under the chosen name first, so that there is something a cancelled download
    // could spoil.
    spill(dir.file(), old);
    dialogs.almanac_files = {dir.file()};
    auto* alm = app.forms.alm;
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        // Waits for the third item, so Cancel comes when part of the almanac has already been
        // received and not before the transfer has begun.
        if (alm->findChild<QProgressBar*>("ProgressBar_Alm")->value() >= 3)
            alm->findChild<QPushButton*>("Button_Cancel")->click();
    });
    clicker.start(10);
    EXPECT_EQ(alm->run_download(), ALM_ABORTED);
    clicker.stop();
    // Unchanged to the byte: the part that was received did not reach the file.
    EXPECT_EQ(slurp(dir.file()), old);
    EXPECT_EQ(alm->findChild<QLabel*>("Label_Item")->text(), "Cancelled");
    EXPECT_NE(alm->findChild<QLabel*>("Label_Summary")->text().indexOf("not changed"), -1);
}

TEST_F(SimFixture, DamagedAlmanacFileSendsNothingAndKeepsItsName) {
    ALM_DIR dir;
    std::vector<uint8_t> bytes(100, 0x55);
    // The 8 bytes of the signature are right and the other 92 are filler, so the file has to be
    // refused by a check that looks beyond its beginning.
    std::copy(GPSALM_MAGIC, GPSALM_MAGIC + 8, bytes.begin());
    spill(dir.file(), bytes);
    dialogs.almanac_files = {dir.file()};
    auto* alm = app.forms.alm;
    // Nothing of the transfer goes out: no 0x38.
    struct COUNTING : MonitorPort {
        MonitorPort* inner;
        int loads = 0;
        explicit COUNTING(MonitorPort* p) : inner(p) {}
        void send(const DORVPKT& cmd) override {
            // Counts the transfer's own command only. Everything is still passed on, so the poll
            // cycle goes on through this port during the attempt.
            if (cmd.code == 0x38) ++loads;
            inner->send(cmd);
        }
        void poll_receive() override { inner->poll_receive(); }
        void set_break(bool on) override { inner->set_break(on); }
        ProbeResult probe(PortSettings& ps) override { return inner->probe(ps); }
        void configure_both_ports(const PortSettings& ps) override {
            inner->configure_both_ports(ps);
        }
        void reconfigure_pc_port(const PortSettings& ps) override {
            inner->reconfigure_pc_port(ps);
        }
        void close() override { inner->close(); }
    } counting(m().shell.port);
    // The shell holds a bare pointer, so the counting port is put in for the upload alone and the
    // real one goes back before counting leaves scope.
    m().shell.port = &counting;
    EXPECT_EQ(alm->run_upload(), ALM_FILE_ERROR);
    m().shell.port = counting.inner;
    const int loads = counting.loads;
    EXPECT_EQ(loads, 0);
    EXPECT_NE(alm->findChild<QLabel*>("Label_Summary")->text().indexOf("GPSALM.DAT"), -1);
    EXPECT_EQ(alm->findChild<QLabel*>("Label_Item")->text(), "Failed");
}

namespace {

// The almanac procedure as DORVCHAT's "!" and "@" keys run it: the shared
// transfer with its default options, GPSALM.DAT in the working folder, on a
// line to a simulated receiver whose clock moves only while it waits.
struct CHAT_SIDE {
    SIM_RECEIVER sim;
    // The simulated time in milliseconds since the start; sim_command gets it as seconds added to
    // sim.start.
    int32_t now = 0;
    std::deque<DORVPKT> rx;
    explicit CHAT_SIDE(uint64_t seed) {
        SIM_OPTIONS opt;
        opt.seed = seed;
        std::string error;
        // Starts in GPS week 2300, 345600 s or exactly four days into it. EXPECT is used because
        // ASSERT cannot return from a constructor.
        EXPECT_TRUE(sim_receiver_init(sim, opt, 2300 * 604800.0 + 345600.0, error)) << error;
    }
    ALM_LINK link() {
        ALM_LINK l;
        l.send = [this](const DORVPKT& cmd) {
            std::vector<SIM_EMIT> out;
            sim_command(sim, cmd, sim.start + now / 1000.0, out);
            for (const SIM_EMIT& e : out)
                if (e.pkt.code != 0) rx.push_back(e.pkt);
        };
        l.next_report = [this](DORVPKT& out, int32_t wait_ms) {
            // The only place where time moves: 40 ms for a report that is waiting, the full wait
            // when there is none. Time-outs therefore run out without real delay, and each run
            // takes the same course.
            now += rx.empty() ? wait_ms : 40;
            if (rx.empty()) return false;
            out = rx.front();
            rx.pop_front();
            return true;
        };
        l.now_ms = [this] { return now; };
        l.aborted = [] { return false; };
        l.progress = [](const std::string&) {};
        l.line = [](const std::string&) {};
        return l;
    }
};

} // namespace

TEST_F(SimFixture, AlmanacFilesOfDorvchatAndOfTheMonitorLoadIntoEachOther) {
    // The default options write GPSALM.DAT to the working folder, so the test moves into one of
    // its own before either side touches a file.
    IN_TEMP_DIR here("chat");
    // DORVCHAT's download, uploaded by the monitor.
    CHAT_SIDE chat(21);
    ASSERT_EQ(alm_download(chat.link(), ALM_OPTIONS{}), ALM_DONE);
    // The upload takes DORVCHAT's file, and the download after it writes monitor.dat.
    dialogs.almanac_files = {GPSALM_FILENAME, "monitor.dat"};
    ASSERT_EQ(app.forms.alm->run_upload(), ALM_DONE);
    // The monitor's download of it, uploaded by DORVCHAT to a fresh receiver
    // and read back there: the same bytes all the way.
    ASSERT_EQ(app.forms.alm->transfer(false), ALM_DONE);
    EXPECT_EQ(slurp("monitor.dat"), slurp(GPSALM_FILENAME));
    // Another seed again, so an equal file at the end can only come from the upload and not from
    // what this receiver held before.
    CHAT_SIDE fresh(22);
    ALM_OPTIONS from_monitor;
    from_monitor.path = "monitor.dat";
    ASSERT_EQ(alm_upload(fresh.link(), from_monitor), ALM_DONE);
    ALM_OPTIONS again;
    again.path = "again.dat";
    ASSERT_EQ(alm_download(fresh.link(), again), ALM_DONE);
    // Closes the chain: monitor.dat equals DORVCHAT's first file, and the copy read back from the
    // second receiver equals monitor.dat.
    EXPECT_EQ(slurp("again.dat"), slurp("monitor.dat"));
}
