// The configuration dialogs without widgets: the commands that a typical
// change sends, byte for byte; what is refused and where it is shown; the
// current values from the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dlg_core.h"
#include "fake_serial.h"
#include "t_format.h"
#include "wgs84.h"

namespace {

// Flattens a result to one string per packet, so a single comparison with a vector covers the
// number of packets, their order and their bytes. The call inside the loop goes to the overload
// for one packet. A refused dialog has no packets and gives an empty vector.
std::vector<std::string> packet_hex(const DLG_RESULT& r) {
    std::vector<std::string> out;
    for (const DORVPKT& p : r.packets)
        out.push_back(packet_hex(p));
    return out;
}

// Runs an encoder on a zeroed packet and returns its bytes as text. An expectation built this way
// proves which command was chosen and with which arguments; it can't catch an error in the encoder
// itself, so some tests also compare with literal bytes.
template <class ENC> std::string encoded(ENC enc) {
    DORVPKT p{};
    enc(p);
    return packet_hex(p);
}

// A receiver that has reported all its settings. The tests take the dialog values from it and
// change a field or two, so whatever differs in a packet or is refused comes from that change.
MON_SETTINGS receiver() {
    MON_SETTINGS s;
    s.have_io = true;
    const uint8_t io[4] = {0x02 | 0x40, 0x02, 0x00, 0x08}; // LLA, an unnamed bit 6, ENU, dB-Hz
    std::copy(io, io + 4, s.io);
    s.have_datum = true;
    s.datum_idx = 0;
    s.have_filters = true;
    const uint8_t f[4] = {1, 0, 1, 7};
    std::copy(f, f + 4, s.filters);
    s.have_rcvr = true;
    // The values go in by position: 4 comes back as ComboBox_OpMode, the angle as Edit_ElevMask
    // and 12 as Edit_PDOPMask. A new order of the members would shift them without a compile error
    // where the types still fit.
    s.rcvr = {0, 4, 2, 1, 9, static_cast<float>(5 * M_PI / 180), 6.0f, 12.0f, 8.0f, 30};
    for (int port = 0; port < 2; ++port) {
        // In the order of the BC command: port, input rate, output rate, data bits, parity, then
        // the rest, with the protocols near the end. Both ports start equal, so a test that
        // changes one of them shows at once if the other was used.
        const uint8_t bc[10] = {static_cast<uint8_t>(port), 7, 7, 3, 1, 0, 0, 2, 2, 0};
        std::copy(bc, bc + 10, s.port[port]);
        s.have_port[port] = true;
    }
    return s;
}

} // namespace

// Values are texts keyed by the name of the widget. The lookups use at(), which throws for a
// missing key, so a field that was never filled fails the test instead of reading as empty.
TEST(DialogValues, CurrentValuesComeFromTheReports) {
    const MON_SETTINGS s = receiver();
    const DLG_VALUES io = io_options_values(s);
    EXPECT_EQ(io.at("CheckBox_PosLLA"), "1");
    EXPECT_EQ(io.at("CheckBox_PosECEF"), "0");
    EXPECT_EQ(io.at("CheckBox_VelENU"), "1");
    EXPECT_EQ(io.at("CheckBox_AuxDBHz"), "1");
    EXPECT_EQ(io.at("Edit_Datum"), "0");
    const DLG_VALUES rc = rcvr_config_values(s);
    EXPECT_EQ(rc.at("ComboBox_OpMode"), "4");
    // A float holds 5 degrees in radians only nearly, so the plain "5" also needs rounding on the
    // way back.
    EXPECT_EQ(rc.at("Edit_ElevMask"), "5"); // degrees, though the report carries radians
    EXPECT_EQ(rc.at("Edit_PDOPMask"), "12");
    EXPECT_EQ(serial_values(s).at("ComboBox_OutBaudB"), "7");
    // Nothing before the reports: the fields wait.
    EXPECT_TRUE(io_options_values(MON_SETTINGS{}).empty());
    EXPECT_TRUE(serial_values(MON_SETTINGS{}).empty());
    // Both answers rest on the have flags, which a default MON_SETTINGS leaves unset.
    EXPECT_FALSE(dlg_have(MON_SETTINGS{}, DLG_PORT_B));
}

// A typical change in each dialog, and the bytes that go out.
TEST(DialogCommands, TypicalChangeSendsTheEncodersBytes) {
    const MON_SETTINGS s = receiver();

    DLG_VALUES io = io_options_values(s);
    // Position byte: 0x42 as reported, plus bit 0 for ECEF, gives 0x43. The UTC box turns the
    // third byte from 0 to 1, while the second and fourth keep their 2 and 8.
    io["CheckBox_PosECEF"] = "1";
    io["CheckBox_TimeUTC"] = "1";
    io["Edit_Datum"] = "12";
    // Bit 6 has no field and is kept.
    EXPECT_EQ(packet_hex(io_options_build(io, s)),
              (std::vector<std::string>{encoded([](DORVPKT& p) { cmd_0x35s(p, 0x43, 2, 1, 8); }),
                                        encoded([](DORVPKT& p) { cmd_0x8E15s(p, 12); })}));
    // The literal pins the encoder as well, which the comparison above uses on both sides.
    EXPECT_EQ(packet_hex(io_options_build(io, s))[0], "35 43 02 01 08");
    // The datum goes only when it changed.
    EXPECT_EQ(io_options_build(io_options_values(s), s).packets.size(), 1u);

    DLG_VALUES rc = rcvr_config_values(s);
    rc["ComboBox_OpMode"] = "0";
    rc["Edit_ElevMask"] = "10";
    rc["Edit_DGPSAge"] = "60";
    // Starts from the reported configuration because the command carries the whole of it: fields
    // the user left alone must go back as they were.
    DORV_RCVR_CFG cfg = s.rcvr;
    cfg.operating_mode = 0;
    // Packets are compared byte for byte, with no tolerance, so the angle has to be rounded to
    // float just as the dialog's code rounds it.
    cfg.elev_mask = static_cast<float>(10 * M_PI / 180);
    cfg.dgps_age_limit = 60;
    EXPECT_EQ(packet_hex(rcvr_config_build(rc, s)),
              std::vector<std::string>{encoded([&](DORVPKT& p) { cmd_0xBBs(p, cfg); })});

    DLG_VALUES f = filters_values(s);
    f["CheckBox_StaticFilter"] = "1";
    f["CheckBox_AltFilter"] = "0";
    // Reported 1, 0, 1, 7: the second byte rises to 1 for the static filter, the third drops to 0
    // for the altitude filter, and the outer two are kept.
    EXPECT_EQ(packet_hex(filters_build(f, s)), std::vector<std::string>{"70 01 01 00 07"});

    DLG_VALUES pos = {{"ComboBox_Format", "0"},
                      {"ComboBox_Accuracy", "0"},
                      {"Edit_Lat", "37.5"},
                      {"Edit_Lon", "-122.25"},
                      {"Edit_Alt", "10"}};
    // Kept as text because the next check expects the same packet from another spelling of the
    // place.
    const std::string lla = encoded(
        [](DORVPKT& p) { cmd_0x2B(p, dorv_deg_to_rad(37.5), dorv_deg_to_rad(-122.25), 10.0f); });
    EXPECT_EQ(packet_hex(initial_pos_build(pos)), std::vector<std::string>{lla});
    // Degrees and minutes with hemisphere letters are the same place.
    pos["Edit_Lat"] = "37 30 N";
    // 122 degrees 15 minutes is 122 + 15/60 = 122.25, and W makes it negative. Halves and quarters
    // are exact in binary, so both spellings can give identical bytes.
    pos["Edit_Lon"] = "122\u00B015' W";
    EXPECT_EQ(packet_hex(initial_pos_build(pos)), std::vector<std::string>{lla});
    pos["ComboBox_Accuracy"] = "1";
    // The accuracy picks the command: 2B with code 0, 32 with code 1. Only the command code is
    // compared here.
    EXPECT_EQ(packet_hex(initial_pos_build(pos))[0].substr(0, 2), "32");
    const DLG_VALUES ecef = {{"ComboBox_Format", "1"},
                             {"ComboBox_Accuracy", "1"},
                             {"Edit_X", "-2700000"},
                             {"Edit_Y", "-4290000"},
                             {"Edit_Z", "3860000"}};
    // Whole metres of this size fit a float exactly, so the literals and the parsed texts agree to
    // the last bit.
    EXPECT_EQ(packet_hex(initial_pos_build(ecef)), std::vector<std::string>{encoded([](DORVPKT& p) {
                  cmd_0x31(p, -2700000.0f, -4290000.0f, 3860000.0f);
              })});
}

TEST(DialogCommands, InvalidInputSendsNothingAndNamesTheField) {
    const MON_SETTINGS s = receiver();
    struct CASE {
        const char* dialog;
        const char* field;
        const char* typed;
    };
    // Each row spoils one field of an otherwise valid dialog. Some rows depend on another field:
    // output rate code 8 on port A is refused because the input rate stays at 7, while both at 8
    // are accepted. Minutes stop below 60, and a minus sign together with a hemisphere letter is
    // refused.
    const CASE cases[] = {
        {"rcvr", "Edit_ElevMask", "90"},
        {"rcvr", "Edit_PDOPMask", "0.5"},
        {"rcvr", "Edit_DGPSAge", "2.5"},
        {"rcvr", "Edit_SignalMask", "six"},
        {"rcvr", "ComboBox_Dynamics", "0"},
        {"rcvr", "Edit_PDOPSwitch", ""},
        {"io", "Edit_Datum", "-3"},
        {"io", "Edit_Datum", "256"},
        {"pos", "Edit_Lat", "91"},
        {"pos", "Edit_Lat", "-37 S"},
        {"pos", "Edit_Lat", "37 61"},
        {"pos", "Edit_Lon", "12 30 E W"},
        {"pos", "Edit_Alt", "1e6"},
        {"ecef", "Edit_X", "0"},
        {"serial", "ComboBox_InBaudB", "0"},
        {"serial", "ComboBox_DataBitsA", "2"},
        {"serial", "ComboBox_OutBaudA", "8"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed);
        const std::string d = c.dialog;
        DLG_RESULT r;
        if (d == "rcvr") {
            DLG_VALUES v = rcvr_config_values(s);
            v[c.field] = c.typed;
            r = rcvr_config_build(v, s);
        } else if (d == "io") {
            DLG_VALUES v = io_options_values(s);
            v[c.field] = c.typed;
            r = io_options_build(v, s);
        } else if (d == "pos" || d == "ecef") {
            // Both formats are filled in, so the spoiled field is the only reason for a refusal,
            // whichever format is chosen.
            DLG_VALUES v = {{"ComboBox_Format", d == "pos" ? "0" : "1"},
                            {"ComboBox_Accuracy", "0"},
                            {"Edit_Lat", "37.5"},
                            {"Edit_Lon", "-122.25"},
                            {"Edit_Alt", "10"},
                            {"Edit_X", "-2700000"},
                            {"Edit_Y", "-4290000"},
                            {"Edit_Z", "3860000"}};
            v[c.field] = c.typed;
            // X = 0 alone is a possible place. With Y and Z also 0 the point is the centre of the
            // Earth, and that is what gets refused, with the error at Edit_X.
            if (d == "ecef") v["Edit_Y"] = v["Edit_Z"] = "0";
            r = initial_pos_build(v);
        } else {
            DLG_VALUES v = serial_values(s);
            v[c.field] = c.typed;
            r = serial_build(v, s);
        }
        // Nothing goes out in part: a bad datum also holds back the I/O options command, which
        // would be valid on its own.
        EXPECT_TRUE(r.packets.empty());
        EXPECT_EQ(r.errors.count(c.field), 1u);
    }
}

// A leftover text in a hidden format must not block the dialog. The point here lies on the equator
// at longitude 0, so a zero in Y and Z is accepted as long as X isn't zero too.
TEST(DialogCommands, FieldsOfTheOtherFormatAreNotChecked) {
    const DLG_VALUES v = {{"ComboBox_Format", "1"}, {"ComboBox_Accuracy", "0"},
                          {"Edit_Lat", "nonsense"}, {"Edit_X", "6378137"},
                          {"Edit_Y", "0"},          {"Edit_Z", "0"}};
    EXPECT_TRUE(initial_pos_build(v).ok());
    EXPECT_FALSE(initial_pos_used(v, "Edit_Lat"));
    EXPECT_TRUE(initial_pos_used(v, "Edit_X"));
}

TEST(DialogCommands, PositionNowShownIsTheDefault) {
    MON_REPORTS m;
    // Without a position the key is absent, not present with an empty text.
    EXPECT_EQ(initial_pos_values(m).count("Edit_Lat"), 0u);
    m.pos_mode = MON_POS_LLA;
    m.shown_lla[0] = 37.5 * M_PI / 180;
    m.shown_lla[1] = -122.25 * M_PI / 180;
    m.shown_lla[2] = 12.34;
    const DLG_VALUES v = initial_pos_values(m);
    EXPECT_EQ(v.at("Edit_Lat"), "37.500000");
    EXPECT_EQ(v.at("Edit_Lon"), "-122.250000");
    EXPECT_EQ(v.at("Edit_Alt"), "12.3");
    // The same place as X, Y, Z, for a switch of the format.
    const GNSS_VEC xyz = lla_to_ecef(m.shown_lla[0], m.shown_lla[1], m.shown_lla[2]);
    // One decimal is shown, so the text may be off by half a unit of it, 0.05 m.
    EXPECT_NEAR(std::stod(v.at("Edit_X")), xyz.x, 0.05);
    EXPECT_NEAR(std::stod(v.at("Edit_Z")), xyz.z, 0.05);

    // shown_lla still holds the earlier place, whose latitude of 37.5 differs from that of the new
    // X, Y, Z. The latitude expected below can therefore come only from shown_ecef.
    m.pos_mode = MON_POS_ECEF;
    m.shown_ecef[0] = -2700000.04;
    m.shown_ecef[1] = -4290000;
    m.shown_ecef[2] = 3860000;
    const DLG_VALUES e = initial_pos_values(m);
    EXPECT_EQ(e.at("ComboBox_Format"), "1");
    EXPECT_EQ(e.at("Edit_X"), "-2700000.0");
    const LLA_POS lla = ecef_to_lla(-2700000.04, -4290000, 3860000);
    // Six decimals round to within 0.0000005 degrees, inside this tolerance.
    EXPECT_NEAR(std::stod(e.at("Edit_Lat")), lla.lat * 180 / M_PI, 1e-6);
}

TEST(SerialDialog, PortOfThePcMovesThePcAfterAWarning) {
    const MON_SETTINGS s = receiver();
    DLG_VALUES v = serial_values(s);
    // Input and output rate change together, as the PC runs its port at one rate for both
    // directions.
    v["ComboBox_InBaudA"] = v["ComboBox_OutBaudA"] = "8"; // 19200
    const DLG_RESULT r = serial_build(v, s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(packet_hex(r), std::vector<std::string>{"BC 00 08 08 03 01 00 00 02 02 00"});
    ASSERT_TRUE(r.pc_port.has_value());
    // The PC has to follow with the same line settings or the two ends can't understand each
    // other: rate code 8 is new, while 3, 1 and 0 are carried over from the report.
    EXPECT_EQ(*r.pc_port, (PortSettings{0, 8, 3, 1, 0}));
    EXPECT_NE(r.warning.find("19200, 8-Odd-1"), std::string::npos) << r.warning;

    // Port B alone: no warning, the PC stays as it is.
    v = serial_values(s);
    // Parity goes from 1 to 0, the fifth byte after BC; the first byte after it, 01, names port B.
    v["ComboBox_ParityB"] = "0";
    const DLG_RESULT b = serial_build(v, s);
    EXPECT_EQ(packet_hex(b), std::vector<std::string>{"BC 01 07 07 03 00 00 00 02 02 00"});
    EXPECT_FALSE(b.pc_port);
    EXPECT_TRUE(b.warning.empty());

    // Nothing changed: nothing to send.
    EXPECT_TRUE(serial_build(serial_values(s), s).packets.empty());

    // A protocol change on the PC's port only warns; the line stays.
    v = serial_values(s);
    v["ComboBox_ProtoOutA"] = "0";
    const DLG_RESULT p = serial_build(v, s);
    EXPECT_EQ(p.packets.size(), 1u);
    EXPECT_FALSE(p.pc_port);
    // Only a phrase of the warning is checked, so the rest of its wording may change.
    EXPECT_NE(p.warning.find("loses the receiver"), std::string::npos);
}

TEST(SerialDialog, SettingsThePcPortCannotRunAreRefused) {
    const MON_SETTINGS s = receiver();
    struct CASE {
        const char* field;
        const char* code;
    };
    for (const CASE& c : {CASE{"ComboBox_InBaudA", "9"}, CASE{"ComboBox_DataBitsA", "2"}}) {
        SCOPED_TRACE(c.field);
        DLG_VALUES v = serial_values(s);
        v[c.field] = c.code;
        const DLG_RESULT r = serial_build(v, s);
        EXPECT_TRUE(r.packets.empty());
        EXPECT_FALSE(r.errors.empty());
        // The PC must not move to new settings when the receiver was never told of them.
        EXPECT_FALSE(r.pc_port);
    }
    // The other port may run what the PC could not.
    DLG_VALUES v = serial_values(s);
    // Input rate 9 now differs from output rate 7, which port B may do. Both changes travel in one
    // packet, since the command holds the whole port.
    v["ComboBox_InBaudB"] = "9";
    v["ComboBox_DataBitsB"] = "2";
    EXPECT_EQ(serial_build(v, s).packets.size(), 1u);
}

TEST(Angles, DegreesOrDegreesAndMinutes) {
    struct CASE {
        const char* text;
        double deg; // NAN: refused
    };
    // The limit itself is accepted, anything beyond it isn't. A comma counts as the decimal sign.
    // Minutes need whole degrees before them and can't be negative, a third number is refused, and
    // so is a second hemisphere letter.
    const CASE cases[] = {
        {"37.5", 37.5},     {"-37.5", -37.5},  {"37.5S", -37.5},
        {"s 37 30", -37.5}, {"37 30.0", 37.5}, {"37\u00B030'", 37.5},
        {"37,5", 37.5},     {"90", 90},        {"90.001", NAN},
        {"", NAN},          {"37 30 15", NAN}, {"37.5 30", NAN},
        {"37 -30", NAN},    {"N 37 S", NAN},   {"37.5 E", NAN},
        {"x", NAN},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // The two letters and the limit make this a latitude, which is why "37.5 E" is refused.
        const auto v = parse_angle(c.text, 'N', 'S', 90, error);
        // NAN is unequal even to itself, so the refused cases are told apart with isnan().
        if (std::isnan(c.deg)) {
            EXPECT_FALSE(v);
            EXPECT_FALSE(error.empty());
        } else {
            ASSERT_TRUE(v);
            EXPECT_DOUBLE_EQ(*v, c.deg);
        }
    }
}

TEST(TimeFromPc, WeekAndTimeOfWeekWithTheLeapSeconds) {
    // 2024-02-25 00:00:00 UTC is a Sunday; GPS time is 18 s ahead.
    const double unix_sunday = 1708819200.0;
    // From the GPS epoch, Unix time 315964800, to this Sunday are 1392854400 s, or exactly 2303
    // weeks of 604800 s. Starting 18 s early and adding 18 leap seconds lands on the first instant
    // of the week, so an offset left out or applied with the wrong sign would fall into another
    // week or second.
    const PC_GPS_TIME t = pc_gps_time(unix_sunday - 18, 18);
    EXPECT_EQ(t.week, 2303);
    EXPECT_EQ(t.tow, 0.0f);
    EXPECT_EQ(t.text, "GPS week 2303, Sun 00:00:00.00 (TOW 0.00 s)");
    // Four zero bytes for the time of week, then 08 FF, which is 2303 with the high byte first.
    EXPECT_EQ(packet_hex(initial_time_command(t)), "2E 00 00 00 00 08 FF");
    EXPECT_EQ(pc_gps_time(unix_sunday, 18).text, "GPS week 2303, Sun 00:00:18.00 (TOW 18.00 s)");

    MON_REPORTS m;
    // 18 is the value used until a report has brought the receiver's own offset; after that the
    // report wins.
    EXPECT_EQ(time_leap_seconds(m), 18);
    m.utc_offset = 17;
    EXPECT_EQ(time_leap_seconds(m), 17);
}
