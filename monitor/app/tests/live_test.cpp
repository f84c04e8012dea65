// The whole program against the simulated receiver for a minute of
// simulated time, run at full speed: the timers' handlers are called as
// their ticks fall due and the receiver's clock moves with them. Every panel
// of the main window, the tracking window and the product window then shows
// the receiver's data; the three windows are written under the build tree
// as PNGs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <string>
#include <utility>
#include <vector>

#include "ProdVers.h"
#include "Track.h"
#include "app.h"
#include "gps_time.h"
#include "sim_wire.h"
#include "test_dialogs.h"

namespace {

// The simulated receiver on a clock that the test moves.
class SteppedSim final : public SerialDevice {
  public:
    SteppedSim(const SIM_OPTIONS& opt, double start) {
        name_ = "sim";
        std::string error;
        EXPECT_TRUE(sim_wire_init(w_, opt, start, error)) << error;
    }
    int64_t now_ns = 0;

    int configure(const SERIAL_SETTINGS& s) override {
        sim_wire_set_pc(w_, {s.baud, s.data_bits, s.parity, s.stop_bits}, now_ns);
        return 0;
    }
    ssize_t read_some(uint8_t* buf, size_t n) override {
        return static_cast<ssize_t>(sim_wire_read(w_, buf, n, now_ns));
    }
    ssize_t write_bytes(const uint8_t* p, size_t n, int) override {
        sim_wire_write(w_, p, n, now_ns);
        return static_cast<ssize_t>(n);
    }
    int set_break(bool on) override {
        sim_wire_break(w_, on, now_ns);
        return 0;
    }
    int drain() override { return 0; }
    int purge() override {
        sim_wire_purge(w_, now_ns);
        return 0;
    }
    int poll_fd() const override { return -1; }

  private:
    SIM_WIRE w_;
};

TEST(Live, AMinuteOfTheSimulatorFillsEveryPanel) {
    qt_app();
    setenv("DORV_COM1", "sim", 1);
    ScriptedDialogs dialogs;
    MONITOR_APP app;
    ASSERT_EQ(monitor_start(app, dialogs, {"-c1"}), -1);
    TForm_Main& m = *app.main;

    // The receiver from now on is one whose time the test keeps.
    SIM_OPTIONS opt;
    opt.start_set = true;
    opt.start = 2451 * GPS_WEEK_SECONDS + 379800; // a Thursday, 09:30 GPS
    auto owned = std::make_unique<SteppedSim>(opt, opt.start);
    SteppedSim* sim = owned.get();
    auto* port = dynamic_cast<LinkPort*>(m.shell.port);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->attach(1, std::move(owned)), 0);
    m.Timer_DORV.stop();
    shell_port_opened(m.shell, 1);
    app.forms.track->show();

    // 200 ms poll ticks and the 400 ms break ticks, for a minute.
    for (int tick = 1; tick <= 300; ++tick) {
        sim->now_ns = tick * 200'000'000LL;
        if (tick % 2 == 0 && m.TimerBreak.isActive()) m.TimerBreakTimer();
        if (m.Timer_DORV.isActive()) m.DORVTimer();
    }
    m.Timer_DORV.stop();
    m.TimerBreak.stop();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(m.shell.reports.refused, 0u);

    // A minute of fixes around the mean: the scatter has its points.
    EXPECT_GE(m.shell.reports.track->run_fixes, 55u);

    auto text = [&](QWidget* form, const char* name) {
        auto* l = form->findChild<QLabel*>(name);
        EXPECT_NE(l, nullptr) << name;
        return l ? l->text().toStdString() : std::string();
    };
    // The product window is modal: looked at from inside, then closed.
    std::vector<std::pair<const char*, std::string>> product;
    QTimer::singleShot(0, [&] {
        for (const char* p :
             {"Panel_NavVersion", "Panel_NavDate", "Panel_DspVersion", "Panel_DspDate",
              "Panel_MachineID", "Panel_Port", "Panel_Probe", "Panel_Received", "Panel_Refused"})
            product.emplace_back(p, text(app.forms.product, p));
        EXPECT_TRUE(app.forms.product->grab().save("live_product.png"));
        app.forms.product->reject();
    });
    m.WindowProductInfoClick();
    ASSERT_EQ(product.size(), 9u);
    for (const auto& [p, t] : product)
        EXPECT_FALSE(t.empty() || t == "?") << p << " shows \"" << t << "\"";
    EXPECT_EQ(product[6].second, "port settings reply");
    EXPECT_EQ(product[8].second, "reports refused: 0");
    for (const char* p :
         {"Panel_Time",    "Panel_Date",     "Panel_Week",     "Panel_TOW",     "Panel_NorthSouth",
          "Panel_LatDeg",  "Panel_LatMin",   "Panel_EastWest", "Panel_LonDeg",  "Panel_LonMin",
          "Panel_Alt_Z",   "Panel_Datum",    "Panel_Vel1",     "Panel_Vel2",    "Panel_Vel3",
          "Panel_SV1",     "Panel_AMU1",     "Panel_AZ1",      "Panel_EL1",     "Panel_RecMode",
          "Panel_Health",  "Panel_DGPS",     "Panel_PDOP",     "Panel_HDOP",    "Panel_VDOP",
          "Panel_TDOP",    "Panel_DeltaLat", "Panel_DeltaLon", "Panel_Version", "Panel_Serial",
          "Label_TimeMode"}) {
        const std::string t = text(&m, p);
        EXPECT_FALSE(t.empty() || t == "?") << p << " shows \"" << t << "\"";
    }
    EXPECT_EQ(text(&m, "Panel_Health"), "Doing Position Fixes");
    for (const char* p : {"Panel_TS1", "Panel_TS2", "Panel_TS3", "Panel_TS4"})
        EXPECT_EQ(text(app.forms.track, p).rfind("PRN", 0), 0u) << p;

    EXPECT_TRUE(m.grab().save("live_main.png"));
    EXPECT_TRUE(app.forms.track->grab().save("live_track.png"));
}

} // namespace
