// The monitor commands of each family, the monitor and detection line parsing, the bus replies, the single-channel
// reading and the terminal bytes, as tables of cases.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "logger/MonitorProtocol.h"
#include "model/DeviceTypes.h"

namespace {

// A sensor list that owns its records.
struct OwnedList {
    CSensorRecordList list;
    // The records live here and list holds only raw pointers to them. Each record is a separate
    // heap object, so the pointers stay valid when this vector grows.
    std::vector<std::unique_ptr<CSensorRecord>> owned;

    // Returns a borrowed pointer, valid as long as the OwnedList lives. Tests use it, or owned[i],
    // to change a record after the list already points to it.
    CSensorRecord* Add(int kind, int channels = 1)
    {
        owned.push_back(std::make_unique<CSensorRecord>());
        CSensorRecord* s = owned.back().get();
        s->SensorType = kind;
        s->m_nChannels = channels;
        list.Add(s);
        return s;
    }
};

// Gives a std::string, so that EXPECT_EQ against a const char* compares the characters and not two
// addresses.
std::string Narrow(const CString& s)
{
    return s.ToUtf8();
}

} // namespace

// Checks the precedence among the three settings: a nonzero load cell mode gives the plain "M"
// whatever else is set, then a pick gives "M -10", and only then does the group count.
TEST(MonitorProtocol, StartCommand_VQ3460Table)
{
    struct Case {
        BYTE loadCell;
        BOOL pick;
        int group;
        const char* command;
    };
    // Without load cell mode or pick the number follows the tens of the group: 0 and 5 both give
    // 1, 20 gives 3 and 30 gives 4. The last two rows keep a pick or a group set to show that load
    // cell mode overrides it.
    const Case cases[] = {
        {0, 0, 0, "M -1"}, {0, 0, 10, "M -2"},  {0, 0, 20, "M -3"}, {0, 0, 30, "M -4"},
        {0, 0, 5, "M -1"}, {0, 1, 20, "M -10"}, {2, 1, 20, "M"},    {1, 0, 30, "M"},
    };
    for (const Case& c : cases) {
        CMonitorSelection sel;
        sel.deviceType = DEVICE_VQ3460;
        sel.loadCellMode = c.loadCell;
        sel.monitorPick = c.pick;
        sel.monitorGroup = c.group;
        const CMonitorCommand cmd = CMonitorProtocol::StartCommand(sel);
        EXPECT_EQ(c.command, Narrow(cmd.text)) << c.group << " pick " << c.pick;
        EXPECT_FALSE(cmd.hashAfter);
    }
}

// A node of n channels is named by its own index and those of the n - 1 nodes after it, cut off at
// the end of the node list. Start and renewal work this out differently, so both are checked.
TEST(MonitorProtocol, StartAndRenew_VQ3690FollowersBoundedByNodes)
{
    OwnedList nodes;
    // Six nodes make 0 to 5 the valid indices, which puts the cut-off within reach of a
    // three-channel node.
    for (int i = 0; i < 6; ++i)
        nodes.Add(SENSOR_BUS_THERM_ARRAY, 3);
    struct Case {
        int n;
        const char* start;
        const char* renew;
    };
    // Node 3 takes 4 and 5 as followers. Node 4 would need 5 and 6, but 6 is past the list, so
    // "4,5" remains, and node 5 stands alone.
    const Case cases[] = {
        {4, "M -6 4,5", "M -6 4,5"},
        {3, "M -6 3,4,5", "M -6 3,4,5"},
        {5, "M -6 5", "M -6 5"},
        {-1, "M", "M"}, // the page's row lies outside the row table
    };
    for (const Case& c : cases) {
        CMonitorSelection sel;
        sel.deviceType = DEVICE_VQ3690;
        sel.busIndex = c.n;
        sel.busNodes = &nodes.list;
        EXPECT_EQ(c.start, Narrow(CMonitorProtocol::StartCommand(sel).text)) << c.n;
        const CMonitorCommand renew = CMonitorProtocol::RenewCommand(sel);
        EXPECT_EQ(c.renew, Narrow(renew.text)) << c.n;
        EXPECT_TRUE(renew.stopFirst);
    }
    // Channel count 2 names one follower at start; the renewal ignores the count but skips kind-12 nodes.
    nodes.owned[1]->m_nChannels = 2;
    // Node 3 now counts as the start of another node for the renewal, so it must not appear as a
    // follower.
    nodes.owned[3]->SensorType = SENSOR_BUS_TILT_A;
    CMonitorSelection sel;
    sel.deviceType = DEVICE_VQ3690;
    sel.busIndex = 1;
    sel.busNodes = &nodes.list;
    EXPECT_EQ("M -6 1,2", Narrow(CMonitorProtocol::StartCommand(sel).text));
    // Same text as the start command, for another reason: the renewal looks at nodes 2 and 3 and
    // leaves out 3 because of its kind, while the start stops at 2 because of the count.
    EXPECT_EQ("M -6 1,2", Narrow(CMonitorProtocol::RenewCommand(sel).text));
    sel.busIndex = 2;
    // The renewal looks at 3 and 4, skips 3 and still names 4, so a skipped node does not end the
    // search.
    EXPECT_EQ("M -6 2,4", Narrow(CMonitorProtocol::RenewCommand(sel).text));
    // This setting wins over a valid busIndex: the same selection falls back to the plain "M".
    sel.monitorBusList = 1;
    EXPECT_EQ("M", Narrow(CMonitorProtocol::StartCommand(sel).text));
}

// Channel sensors and bus nodes share one numbering in the command: the sensors come first and the
// bus records continue after the last of them.
TEST(MonitorProtocol, StartAndRenew_VQ3810SensorsAndNodes)
{
    OwnedList sensors, nodes;
    for (int i = 0; i < 4; ++i)
        sensors.Add(SENSOR_VW);
    sensors.owned[1]->m_bCompanion = 1;
    // Index 3 is the last of the four sensors, so this companion exists and is added to the
    // command, unlike the 9 below.
    sensors.owned[1]->m_nCompanion = 3;
    sensors.owned[2]->m_bCompanion = 1;
    sensors.owned[2]->m_nCompanion = 9; // no such sensor
    nodes.Add(SENSOR_BUS_TILT_A);
    nodes.Add(SENSOR_BUS_TILT_B);
    nodes.Add(SENSOR_BUS_TILT_A);

    CMonitorSelection sel;
    sel.deviceType = DEVICE_VQ3810;
    sel.sensors = &sensors.list;
    sel.busNodes = &nodes.list;
    sel.monitorItem = 1;
    EXPECT_EQ("M -6 1,3", Narrow(CMonitorProtocol::StartCommand(sel).text));
    EXPECT_FALSE(CMonitorProtocol::StartCommand(sel).hashAfter);
    EXPECT_EQ("M -6 1", Narrow(CMonitorProtocol::RenewCommand(sel).text)); // no companion on renewal
    sel.monitorItem = 2;
    // The companion index 9 lies outside the list of four, so it is left out and the sensor is
    // still monitored alone.
    EXPECT_EQ("M -6 2", Narrow(CMonitorProtocol::StartCommand(sel).text));

    // Switches from channel sensors to bus nodes. The command then comes from busIndex and no
    // longer from monitorItem, which is still 2.
    sel.monitorItemKind = 1;
    sel.busIndex = 0; // node 1 follows; node 2 opens a node of its own
    const CMonitorCommand start = CMonitorProtocol::StartCommand(sel);
    // Four channel sensors take the numbers 0 to 3, so node 0 becomes 4 and its follower, node 1,
    // becomes 5.
    EXPECT_EQ("M -6 4,5", Narrow(start.text));
    // The extra "#" belongs to the bus node selection. The channel sensor selection of the same
    // family, checked above, does not ask for it.
    EXPECT_TRUE(start.hashAfter);
    const CMonitorCommand renew = CMonitorProtocol::RenewCommand(sel);
    EXPECT_EQ("M -6 4,5", Narrow(renew.text));
    EXPECT_TRUE(renew.hashAfter);
    EXPECT_TRUE(renew.stopFirst);
    // On the VQ3810 the second argument decides between 5000 and 4000 ms; the VQ3690 gets 5000
    // even with 0.
    EXPECT_EQ(5000, CMonitorProtocol::LineWindowMs(DEVICE_VQ3810, 1));
    EXPECT_EQ(4000, CMonitorProtocol::LineWindowMs(DEVICE_VQ3810, 0));
    EXPECT_EQ(5000, CMonitorProtocol::LineWindowMs(DEVICE_VQ3690, 0));
}

TEST(MonitorProtocol, OtherFamilies_PlainMAndStopSet)
{
    // The selection is left at its defaults except for the type, so the lists stay unset and the
    // plain command must come out without them.
    for (int type : {DEVICE_VQ3520, DEVICE_ZELK_G, DEVICE_VQ5280, DEVICE_JEX5930, DEVICE_PX592}) {
        CMonitorSelection sel;
        sel.deviceType = type;
        EXPECT_EQ("M", Narrow(CMonitorProtocol::StartCommand(sel).text)) << type;
        EXPECT_FALSE(CMonitorProtocol::RenewCommand(sel).stopFirst) << type;
    }
    // Device type numbers, not the names. The loop runs through 0 to 27, so a type missing from
    // this list must answer false, and a change to either side shows up here.
    const int withStop[] = {6, 7, 11, 12, 13, 15, 16, 18, 19, 23, 24, 26, 27};
    for (int t = 0; t <= 27; ++t) {
        const bool expected = std::find(std::begin(withStop), std::end(withStop), t) != std::end(withStop);
        EXPECT_EQ(expected, CMonitorProtocol::HasStopSequence(t)) << t;
    }
}

// A line is value, channel, two fields that are not checked here, then the count. Channels run
// from 0 to 169, so 169 is accepted and 170 dropped. A space before the count is allowed.
TEST(MonitorProtocol, ParseMonitorLine_Table)
{
    struct Case {
        const char* text;
        MonitorLineResult result;
        const char* value;
        int channel;
        int count;
    };
    const Case cases[] = {
        {"12.5,3,0,x,120", MONITOR_LINE_COMPLETE, "12.5", 3, 120},
        {"12.5,3,0,x,59", MONITOR_LINE_COMPLETE, "12.5", 3, 59},
        {"-4.25,169,1,abc, 7", MONITOR_LINE_COMPLETE, "-4.25", 169, 7},
        {"12.5,3,0,x", MONITOR_LINE_VALUE, "12.5", 3, 0},     // four fields: stored, never renewed
        {"12.5,3,0,x,abc", MONITOR_LINE_VALUE, "12.5", 3, 0}, // a count that is no number
        {"12.5,170,0,x,120", MONITOR_LINE_DROPPED, "", 0, 0},
        {"12.5,-1,0,x,120", MONITOR_LINE_DROPPED, "", 0, 0},
        {"12.5,3x,0,x,120", MONITOR_LINE_DROPPED, "", 0, 0},
        {"12.5,37.0,4,0,x,120", MONITOR_LINE_DROPPED, "", 0, 0}, // two lines run together
        {"12.5,,0,x,120", MONITOR_LINE_DROPPED, "", 0, 0},
        {"12.5,3", MONITOR_LINE_DROPPED, "", 0, 0},
        {"12.5", MONITOR_LINE_DROPPED, "", 0, 0},
        {"", MONITOR_LINE_DROPPED, "", 0, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a field left unset cannot pass with the value of the case
        // before.
        CMonitorLine line;
        // An ASSERT, because the result decides which of the fields below may be compared at all.
        ASSERT_EQ(c.result, CMonitorProtocol::ParseMonitorLine(c.text, &line)) << c.text;
        if (c.result == MONITOR_LINE_DROPPED)
            continue;
        EXPECT_EQ(c.value, Narrow(line.value)) << c.text;
        EXPECT_EQ(c.channel, line.channel) << c.text;
        // For a line without a usable count the 0 in the table is only a filler, so it is not
        // compared.
        if (c.result == MONITOR_LINE_COMPLETE) {
            EXPECT_EQ(c.count, line.count) << c.text;
        }
    }
}

// How far the line gets decides the result, and a field counts only once a comma closes it: in
// "2,1,5" the 5 is present but not reported as found, while "2,1,5,X" reports it and leaves out
// the flag.
TEST(MonitorProtocol, ParseDetectLine_Table)
{
    struct Case {
        const char* text;
        DetectLineResult result;
        int channel, expected, found;
        wchar_t flag;
        const char* rest;
    };
    // The text is everything after the fourth comma, further commas included, as "open, 0 Ohm"
    // shows.
    const Case cases[] = {
        {"3,1,1,A,3.2 kOhm", DETECT_LINE_COMPLETE, 3, 1, 1, L'A', "3.2 kOhm"},
        {"2,0,5,B,open, 0 Ohm", DETECT_LINE_COMPLETE, 2, 0, 5, L'B', "open, 0 Ohm"},
        {"2,1,5,X", DETECT_LINE_FOUND, 2, 1, 5, 0, ""}, // only three commas
        {"2,1,5", DETECT_LINE_EXPECTED, 2, 1, 0, 0, ""},
        {"2,1", DETECT_LINE_DROPPED, 0, 0, 0, 0, ""},
        {"170,1,1,A,x", DETECT_LINE_DROPPED, 0, 0, 0, 0, ""},
        {"x,1,1,A,x", DETECT_LINE_DROPPED, 0, 0, 0, 0, ""},
        {"5", DETECT_LINE_DROPPED, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CDetectLine line;
        ASSERT_EQ(c.result, CMonitorProtocol::ParseDetectLine(c.text, &line)) << c.text;
        if (c.result == DETECT_LINE_DROPPED)
            continue;
        EXPECT_EQ(c.channel, line.channel) << c.text;
        EXPECT_EQ(c.expected, line.expected) << c.text;
        if (c.result == DETECT_LINE_EXPECTED)
            continue;
        EXPECT_EQ(c.found, line.found) << c.text;
        if (c.result == DETECT_LINE_COMPLETE) {
            EXPECT_EQ(c.flag, line.flag) << c.text;
            EXPECT_EQ(c.rest, Narrow(line.text)) << c.text;
        }
    }
}

// The value is what follows the comma, without its spaces. A "?" makes the reply a failure even
// when digits precede it, and so does a missing comma, but an empty value after the comma is still
// a good reply.
TEST(MonitorProtocol, ParseBusReply_Table)
{
    struct Case {
        const char* reply;
        BusReplyResult result;
        const char* value;
    };
    // In " 12 34 567" the first 8 positions are a space, 1, 2, a space, 3, 4, a space and 5, which
    // leaves "12345". A negative number has its own result but still delivers its text.
    const Case cases[] = {
        {"IPIDA, 123\r\n", BUS_REPLY_OK, "123"},
        {"IPIDA,1234567890\r\n", BUS_REPLY_OK, "12345678"}, // cut to the first 8 positions
        {"IPIDA, 12 34 567\r", BUS_REPLY_OK, "12345"},      // spaces take positions too
        {"IPIDA, -5\r\n", BUS_REPLY_NEGATIVE, "-5"},
        {"IPIDA,\r\n", BUS_REPLY_OK, ""},
        {"IPIDA ?\r\n", BUS_REPLY_FAILED, ""},
        {"IPIDA, 12?\r\n", BUS_REPLY_FAILED, ""},
        {"IPIDA 123\r\n", BUS_REPLY_FAILED, ""},
        {"", BUS_REPLY_FAILED, ""},
    };
    for (const Case& c : cases) {
        // The starting text exposes a value that was never written: "IPIDA," must replace it with
        // an empty string. After a failure the content is not checked.
        CString value = L"old";
        ASSERT_EQ(c.result, CMonitorProtocol::ParseBusReply(c.reply, &value)) << c.reply;
        if (c.result != BUS_REPLY_FAILED) {
            EXPECT_EQ(c.value, Narrow(value)) << c.reply;
        }
    }
}

// The first line of the reply is skipped as the echo of the command. In the next one the text up
// to "B" is the reading and the rest is the temperature.
TEST(MonitorProtocol, ParseSingleReading_Table)
{
    struct Case {
        const char* reply;
        BOOL sawB;
        const char* reading;
        const char* temperature;
    };
    // With "1.0B,2.0B 3" the comma starts the reading afresh, so the last value before the
    // temperature wins.
    const Case cases[] = {
        {"M 1\r\n2345.6B 21.5\r\n", 1, "2345.6B", "21.5"},
        {"M 1\r\n21.5\r\n", 0, "old", "21.5"}, // no "B": the VW text stays, the line is the thermistor text
        {"M 1\r\n1.0B,2.0B 3\r\n", 1, "2.0B", "3"},
        {"M 1\r\n", 0, "old", ""},
        {"M", 0, "old", ""},
    };
    for (const Case& c : cases) {
        CString reading = L"old", temperature = L"x";
        // Neither 0 nor 1, so the test fails if the parser leaves the flag alone. The reading may
        // keep its old text, but the temperature must be replaced, if only by an empty string.
        BOOL sawB = 5;
        CMonitorProtocol::ParseSingleReading(c.reply, &reading, &temperature, &sawB);
        EXPECT_EQ(c.sawB, sawB) << c.reply;
        EXPECT_EQ(c.reading, Narrow(reading)) << c.reply;
        EXPECT_EQ(c.temperature, Narrow(temperature)) << c.reply;
    }
    // The scan ends at index 99 even without a line end.
    std::string longReply = "M 1\r\n" + std::string(200, '7');
    CString reading, temperature;
    BOOL sawB = 0;
    CMonitorProtocol::ParseSingleReading(longReply.c_str(), &reading, &temperature, &sawB);
    // The echo "M 1" with CR and LF fills indices 0 to 4, so the sevens from index 5 to 99 make 95
    // characters.
    EXPECT_EQ(95, temperature.GetLength());

    // The "B" after the number does not disturb the comparison with the limits.
    EXPECT_FALSE(CMonitorProtocol::ReadingOutOfRange(L"2345.6B", 400.0, 6000.0));
    EXPECT_TRUE(CMonitorProtocol::ReadingOutOfRange(L"245.6B", 400.0, 6000.0));
    EXPECT_TRUE(CMonitorProtocol::ReadingOutOfRange(L"6000.1B", 400.0, 6000.0));
    // The number overflows a double and must count as out of range even between very wide limits.
    EXPECT_TRUE(CMonitorProtocol::ReadingOutOfRange(L"1e999B", -1e300, 1e300));
}

TEST(MonitorProtocol, PrecisionAndPickBytes)
{
    OwnedList sensors;
    // More sensors than the table has bytes, to show that the result is capped at 40.
    for (int i = 0; i < 45; ++i) {
        CSensorRecord* s = sensors.Add(SENSOR_VW);
        s->m_LoggerDisplayDigits = i % 8;
        s->m_LoggerDisplayMode = i % 4 == 1 ? 7 : i % 4; // only the mode's two low bits count
    }
    const std::vector<BYTE> bytes = CMonitorProtocol::PrecisionBytes(&sensors.list, MONITOR_PRECISION_BYTES);
    ASSERT_EQ(40u, bytes.size());
    EXPECT_EQ(0x00, bytes[0]);
    // The mode goes into the top two bits and the digits below them. Sensor 1 has mode 7, whose
    // low bits are 3, and digits 1: 0xC0 + 0x01 = 0xC1. Sensor 2 gives 0x80 + 0x02 = 0x82.
    EXPECT_EQ(0xC1, bytes[1]);
    EXPECT_EQ(0x82, bytes[2]);
    EXPECT_EQ(0xC3, bytes[3]);
    EXPECT_TRUE(CMonitorProtocol::PrecisionBytes(nullptr, 40).empty());

    BYTE table[MONITOR_PICK_TABLE_SIZE];
    std::fill(std::begin(table), std::end(table), 3);
    // Without an end mark of 0xFF the whole table counts.
    EXPECT_EQ(40, CMonitorProtocol::PickTableLength(table));
    table[5] = 0xFF;
    // The length includes the end mark: five entries and the 0xFF make 6.
    EXPECT_EQ(6, CMonitorProtocol::PickTableLength(table));
    table[0] = 0xFF;
    // The mark at index 5 is still there, so this also shows that the first one ends the table. An
    // empty pick still has length 1.
    EXPECT_EQ(1, CMonitorProtocol::PickTableLength(table));
}

// CR alone ends a line. The LF after it is kept and becomes the first character of the next line,
// so callers that want clean text must strip it.
TEST(MonitorProtocol, TerminalBytes_LinesAtCRAndHighBytes)
{
    CString line;
    CStringArray lines;
    const BYTE first[] = {'O', 'K', '\r', '\n', 'A', 0xB0};
    CMonitorProtocol::AppendTerminalBytes(first, sizeof first, &line, &lines);
    ASSERT_EQ(1, lines.GetSize());
    EXPECT_EQ("OK", Narrow(lines[0]));
    ASSERT_EQ(3, line.GetLength());
    EXPECT_EQ(L'\n', line[0]);
    // The byte 0xB0 is widened as a signed char, which gives 0xFFB0 and not 0x00B0.
    EXPECT_EQ(static_cast<wchar_t>(0xFFB0), line[2]);
    const BYTE second[] = {'Z', '\r'}; // a line left open by one read is continued by the next
    CMonitorProtocol::AppendTerminalBytes(second, sizeof second, &line, &lines);
    ASSERT_EQ(2, lines.GetSize());
    // The open line held LF, "A" and the high character; "Z" makes four, and the CR itself is not
    // stored.
    EXPECT_EQ(4, lines[1].GetLength());
    EXPECT_TRUE(line.IsEmpty());

    // Line breaks are removed and not replaced by a space, so the two commands end up joined.
    EXPECT_EQ("RE 10WE 1", Narrow(CMonitorProtocol::WithoutLineBreaks(L"RE 10\r\nWE 1\r")));
}
