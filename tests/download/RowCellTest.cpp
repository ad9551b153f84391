// The cells of the CSV and TOA5 data rows: one table of cases (sensor kind, calibration, flags, device type and
// layout) instead of near-copies, then whole rows: the empty row, load-cell averages, the tail.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "DownloadTestSupport.h"
#include "logger/download/DataRows.h"

using download_test::SensorSet;

namespace {

// Expected text for one reading, written by both cell writers in both layouts: csvA and toa5A come
// from AppendBlockACell, csvB and toa5B from AppendBlockBCell. A TOA5 text is filled in where it
// departs from the CSV one, or where spelling it out helps.
struct CellCase {
    const char* name;
    int kind;
    bool eng;          // EnableEng
    int linearCalOnly; // SensorMode
    int deviceType;
    float value;
    const char* csvA;
    const char* csvB;
    const char* toa5A; // null: as csvA
    const char* toa5B; // null: as csvB
    // Runs after the test has filled in its defaults, so it can override any of them; null keeps
    // the defaults. It is a plain function pointer, so a lambda used here cannot capture.
    void (*setup)(CSensorRecord& s, CRowContext& ctx, CMemoryRecord& r);
};

// Engineering value is LinearCal * (LinearZero - reading): 0.5 * (2000 - 2500) = -250. Block B
// still shows the raw 2500.
void Linear(CSensorRecord& s, CRowContext&, CMemoryRecord&)
{
    s.m_Calibration.LinearCal = 0.5f;
    s.m_Calibration.LinearZero = 2000.0f;
}
// A reading of 2.0 becomes 5.0 in both blocks. At 2.1 the scaled 5.25 is NAN in CSV block A but is
// printed in TOA5; at 5.5 block A is NAN in both layouts. Block B prints the scaled number in all
// three cases.
void ScaleTilt(CSensorRecord& s, CRowContext& ctx, CMemoryRecord&)
{
    s.TiltCalValid = 0;
    ctx.channelScale = 2.5f;
}
// Clearing the valid flag does not blank the cell: block A still prints 12.000000, while block B
// marks the reading by its sign, -12.000000.
void Invalid(CSensorRecord&, CRowContext&, CMemoryRecord& r)
{
    r.m_bValid[0] = 0;
}
// Block A converts, 20 to 68.00, and block B keeps the unconverted 20.000000. A reading of 150
// still prints as 302.00, and 150.1 is NAN.
void Fahrenheit(CSensorRecord&, CRowContext& ctx, CMemoryRecord&)
{
    ctx.fahrenheit = 1;
}
// With 900 seconds between records a count becomes an hourly rate in CSV block A: 10 * 3600 / 900
// = 40. TOA5 prints the count itself, not the rate.
void Quarter(CSensorRecord&, CRowContext& ctx, CMemoryRecord&)
{
    ctx.intervalSeconds = 15 * 60;
}
// The count of 10 lies under the threshold of 11, so the rate is 0 instead of 40. The interval
// must be usable here, or the cell could be NAN for that reason instead.
void Threshold(CSensorRecord&, CRowContext& ctx, CMemoryRecord&)
{
    ctx.intervalSeconds = 15 * 60;
    ctx.countThreshold = 11;
}
// Dividing by this interval would give a rate of -10; the cell must say NAN instead. Block B and
// TOA5 need no interval and keep the count.
void NegativeInterval(CSensorRecord&, CRowContext& ctx, CMemoryRecord&)
{
    ctx.intervalSeconds = -3600;
}
// With no channel counted, channel 0 lies past the total and block A falls back to the whole part
// in hexadecimal: 255.5 gives 255, printed as FF. Block B ignores the total.
void BeyondCounted(CSensorRecord&, CRowContext& ctx, CMemoryRecord&)
{
    ctx.countedTotal = 0;
}
void ModbusDoubling(CSensorRecord& s, CRowContext&, CMemoryRecord&)
{
    s.m_Calibration.LinearCal = -2.0f; // -2 * (0 - v) = 2v
    s.m_Calibration.LinearZero = 0.0f;
}

// Takes the expected text from the same conversion the cell uses. The case therefore proves that
// type 4 and two decimals are applied, not that the conversion itself is accurate.
std::string Ohms10k()
{
    CThermistor t;
    t.m_nType = 4;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", t.OhmsToCelsius(10000.0));
    return text;
}

// Must stay above kCases, which stores this string's c_str(): objects in one source file are
// initialized in order of definition. It must also stay unmodified, or that pointer would dangle.
const std::string kTenK = Ohms10k();

// For a gauge, SensorMode 0 prints hertz, the square root of 1000 times the B units: 2500 gives
// 1581.14. Readings are floats, which shows in the sixth decimal: 99.9f gives 316.069615, and
// 150.1f prints as 150.100006. The device type decides what a thermistor reading means: 10000 is
// ohms on DEVICE_VQ3520 but degrees, and so out of range, on DEVICE_ZELK_G. Pairs such as 30 and
// 30.01 pin down which side of a limit is still accepted.
const CellCase kCases[] = {
    {"vw below its range (99.9 as a float)", SENSOR_VW, false, 0, DEVICE_VQ3520, 99.9f, "NAN", "316.069615", nullptr,
     nullptr, nullptr},
    {"vw in hertz", SENSOR_VW, false, 0, DEVICE_VQ3520, 2500.0f, "1581.14", "1581.138830", nullptr, nullptr, nullptr},
    {"vw in B units", SENSOR_VW, false, 1, DEVICE_VQ3520, 2500.0f, "2500.00", "2500.000000", nullptr, nullptr, nullptr},
    {"vw linear calibration", SENSOR_VW, true, 1, DEVICE_VQ3520, 2500.0f, "-250.000000", "2500.000000", nullptr,
     nullptr, Linear},
    {"vw negative reading", SENSOR_VW, false, 0, DEVICE_VQ3520, -5.0f, "NAN", "99999.000000", nullptr, nullptr,
     nullptr},
    {"thermistor ohms", SENSOR_THERMISTOR, false, 1, DEVICE_VQ3520, 10000.0f, kTenK.c_str(), "10000.000000", nullptr,
     nullptr, [](CSensorRecord& s, CRowContext&, CMemoryRecord&) { s.ThermType = 4; }},
    {"thermistor degrees elsewhere", SENSOR_THERMISTOR, false, 1, DEVICE_ZELK_G, 10000.0f, "NAN", "10000.000000",
     nullptr, nullptr, nullptr},
    {"thermistor in F", SENSOR_THERMISTOR, false, 1, DEVICE_ZELK_G, 20.0f, "68.00", "20.000000", nullptr, nullptr,
     Fahrenheit},
    {"thermistor limit", SENSOR_THERMISTOR, false, 1, DEVICE_ZELK_G, 150.0f, "302.00", "150.000000", nullptr, nullptr,
     Fahrenheit},
    {"thermistor above limit", SENSOR_THERMISTOR, false, 1, DEVICE_ZELK_G, 150.1f, "NAN", "150.100006", nullptr,
     nullptr, Fahrenheit},
    {"tilt scaled", SENSOR_TILT, false, 1, DEVICE_TILT_L, 2.0f, "5.000000", "5.000000", nullptr, nullptr, ScaleTilt},
    {"tilt scaled out of range", SENSOR_TILT, false, 1, DEVICE_TILT_L, 2.1f, "NAN", "5.250000", "5.250000", nullptr,
     ScaleTilt},
    {"tilt reading out of range", SENSOR_TILT, false, 1, DEVICE_TILT_L, 5.5f, "NAN", "13.750000", "NAN", nullptr,
     ScaleTilt},
    {"4-20 mA at its limit", SENSOR_CURRENT_LOOP, false, 1, DEVICE_VQ5280, 30.0f, "30.000000", "30.000000", nullptr,
     nullptr, nullptr},
    {"4-20 mA above", SENSOR_CURRENT_LOOP, false, 1, DEVICE_VQ5280, 30.01f, "NAN", "30.010000", nullptr, nullptr,
     nullptr},
    {"4-20 mA below", SENSOR_CURRENT_LOOP, false, 1, DEVICE_VQ5280, -0.01f, "NAN", "-0.010000", nullptr, nullptr,
     nullptr},
    {"4-20 mA invalid", SENSOR_CURRENT_LOOP, false, 1, DEVICE_VQ5280, 12.0f, "12.000000", "-12.000000", nullptr,
     nullptr, Invalid},
    {"acoustic rate", SENSOR_COUNT, false, 1, DEVICE_JEX5930, 10.0f, "40", "10", "10.000000", "10.000000", Quarter},
    {"acoustic below threshold", SENSOR_COUNT, false, 1, DEVICE_JEX5930, 10.0f, "0", "10", "10.000000", "10.000000",
     Threshold},
    {"acoustic without interval", SENSOR_COUNT, false, 1, DEVICE_JEX5930, 10.0f, "NAN", "10", "10.000000", "10.000000",
     NegativeInterval},
    {"acoustic above TOA5 range", SENSOR_COUNT, false, 1, DEVICE_JEX5930, 101.0f, "404", "101", "NAN", "101.000000",
     Quarter},
    {"beyond the counted total", SENSOR_VW, false, 1, DEVICE_VQ3520, 255.5f, "FF", "255.500000", nullptr, nullptr,
     BeyondCounted},
    {"modbus node", SENSOR_MODBUS, true, 1, DEVICE_VQ3690, 1.5f, "3.000000", "1.500000", "1.500000", nullptr,
     ModbusDoubling},
    {"kind no writer handles", 9, false, 1, DEVICE_VQ3520, 7.9f, "7", "7.900000", "7.900000", nullptr, nullptr},
    {"infinite reading", SENSOR_STRAIN, false, 1, DEVICE_VQ3740, INFINITY, "NAN", "NAN", nullptr, nullptr, nullptr},
    {"infinite pressure", SENSOR_BUS_PRESSURE, false, 1, DEVICE_VQ3690, INFINITY, "NAN", "NAN", nullptr, nullptr,
     nullptr},
};

} // namespace

// Builds sensor, context and record anew for each case, so one setup cannot leak into the next,
// and names the case and layout in a failure.
TEST(RowCells, KindCalibrationFlagsAndDeviceType)
{
    for (const CellCase& c : kCases) {
        SensorSet set;
        CSensorRecordList list;
        CSensorRecord& s = set.AddOwned(list, c.kind, L"S");
        s.m_Calibration.EnableEng = c.eng;
        CThermistor thermistor;
        CRowContext ctx;
        ctx.sensors = CSensorSpan::Of(list);
        // One counted channel puts channel 0 inside the total; BeyondCounted takes it back out.
        ctx.countedTotal = 1;
        ctx.deviceType = c.deviceType;
        ctx.linearCalOnly = c.linearCalOnly;
        ctx.thermistor = &thermistor;
        CMemoryRecord r;
        r.m_fValues[0] = c.value;
        r.m_bValid[0] = 1;
        // Has to come after the defaults above, since a setup may overwrite the calibration, the
        // context or the valid flag.
        if (c.setup) {
            c.setup(s, ctx, r);
        }
        // Both layouts read the same context and record. The strings are declared inside the loop
        // because the writers append to what is there.
        for (RowLayout layout : {RowLayout::Csv, RowLayout::Toa5}) {
            const bool toa5 = layout == RowLayout::Toa5;
            std::string a, b;
            AppendBlockACell(ctx, r, 0, layout, a, nullptr);
            AppendBlockBCell(ctx, r, 0, layout, b);
            EXPECT_EQ(toa5 && c.toa5A ? c.toa5A : c.csvA, a) << c.name << (toa5 ? " (TOA5)" : " (CSV)");
            EXPECT_EQ(toa5 && c.toa5B ? c.toa5B : c.csvB, b) << c.name << (toa5 ? " (TOA5)" : " (CSV)");
        }
    }
}

// The gauge cell should be LinearCal * (LinearZero - reading) + TempCal * (t - TempInitial), with
// t taken from the linked thermistor's reading in ohms.
TEST(RowCells, LinkedThermistorCorrectsTheGauge)
{
    SensorSet set;
    CSensorRecordList list;
    CSensorRecord& vw = set.AddOwned(list, SENSOR_VW, L"P1");
    CSensorRecord& th = set.AddOwned(list, SENSOR_THERMISTOR, L"T1");
    th.ThermType = 4;
    // The link is an index into the list, counted from 0, so 1 means T1.
    vw.LinkedChannel = 1;
    vw.m_Calibration.EnableEng = 1;
    vw.m_Calibration.EnableTemp = 1;
    vw.m_Calibration.LinearCal = 1.0f;
    vw.m_Calibration.LinearZero = 0.0f;
    vw.m_Calibration.TempCal = 2.0f;
    vw.m_Calibration.TempInitial = 20.0f;
    CThermistor thermistor;
    CRowContext ctx;
    ctx.sensors = CSensorSpan::Of(list);
    ctx.countedTotal = 2;
    ctx.deviceType = DEVICE_VQ3520;
    ctx.thermistor = &thermistor;
    CMemoryRecord r;
    r.m_fValues[0] = 1000.0f;
    r.m_fValues[1] = 10000.0f;
    thermistor.m_nType = 4;
    const double t = thermistor.OhmsToCelsius(10000.0);
    // Puts the type back after computing the expected value. Without this the later check for type
    // 4 would pass even if the cell code never set it.
    thermistor.m_nType = 0;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6f", (0.0 - 1000.0) + 2.0 * (t - 20.0));
    std::string a;
    AppendBlockACell(ctx, r, 0, RowLayout::Csv, a, nullptr);
    EXPECT_EQ(expected, a);
    EXPECT_EQ(4, thermistor.m_nType); // the thermistor's type was set before the conversion
    // A link outside the list takes 25 degrees.
    vw.LinkedChannel = 7;
    // The writer appends, so the first result has to go before the second call.
    a.clear();
    AppendBlockACell(ctx, r, 0, RowLayout::Csv, a, nullptr);
    // With the substitute 25 degrees the correction is 2 * (25 - 20) = 10, giving -990.000000.
    std::snprintf(expected, sizeof expected, "%.6f", -1000.0 + 2.0 * (25.0 - 20.0));
    EXPECT_EQ(expected, a);
}

namespace {

// Keeps the default sensor span and totals, so rows have no channel cells. The context points at
// the caller's thermistor, which must outlive it.
CRowContext EmptyContext(CThermistor& thermistor)
{
    CRowContext ctx;
    ctx.deviceType = DEVICE_VQ3520;
    ctx.thermistor = &thermistor;
    return ctx;
}

CMemoryRecord ExampleRecord()
{
    CMemoryRecord r;
    r.m_strTimestamp = L"2021/06/15 08:30:00";
    r.m_fBattery = 3.6f;
    r.m_fLoggerTemp = 25.0f;
    return r;
}

} // namespace

// Pins the fixed frame of a row: time, record number and battery, then the empty separators. CSV
// goes on with logger temperature, flags and a three-digit status; TOA5 quotes the time and ends
// after the separators. Neither row carries a line end.
TEST(DataRow, WithoutChannels)
{
    CThermistor thermistor;
    const CRowContext ctx = EmptyContext(thermistor);
    std::string csv, toa5;
    FormatDataRow(ctx, ExampleRecord(), 1, RowLayout::Csv, csv);
    FormatDataRow(ctx, ExampleRecord(), 1, RowLayout::Toa5, toa5);
    EXPECT_EQ("2021/06/15 08:30:00,1,3.60,,,,25.00,0,0,0,000", csv);
    EXPECT_EQ("\"2021/06/15 08:30:00\",1,3.60,,,", toa5);
}

// The status of 7 ends the row as 007. At the default hardware level the temperature cell is left
// empty but its comma stays, so later columns do not shift; level 2 fills it.
TEST(DataRow, ZelkTailShowsAlarmBitsAndHidesTemperatureOnOldBoards)
{
    CThermistor thermistor;
    CRowContext ctx = EmptyContext(thermistor);
    ctx.deviceType = DEVICE_ZELK_G;
    CMemoryRecord r = ExampleRecord();
    r.m_nStatus = 7;
    std::string row;
    FormatDataRow(ctx, r, 3, RowLayout::Csv, row);
    EXPECT_EQ("2021/06/15 08:30:00,3,3.60,,,,,0,0,0,007", row);
    ctx.hardwareLevel = 2;
    row.clear();
    FormatDataRow(ctx, r, 3, RowLayout::Csv, row);
    EXPECT_EQ("2021/06/15 08:30:00,3,3.60,,,,25.00,0,0,0,007", row);
}

// Channels A, B and T form the first load cell and C the second, as the counts below say. The
// averages follow block B in the CSV row.
TEST(DataRow, LoadCellAverages)
{
    SensorSet set;
    CSensorRecordList list;
    for (const wchar_t* label : {L"A", L"B"}) {
        CSensorRecord& s = set.AddOwned(list, SENSOR_VW, label);
        s.m_Calibration.EnableEng = 1;
        s.m_Calibration.LinearCal = -1.0f; // -1 * (0 - v): the reading itself
        s.m_Calibration.LinearZero = 0.0f;
    }
    set.AddOwned(list, SENSOR_THERMISTOR, L"T");
    set.AddOwned(list, SENSOR_VW, L"C").LCtag = 1;
    CThermistor thermistor;
    CRowContext ctx = EmptyContext(thermistor);
    // Also keeps 21.4 from being taken as ohms, as it would be on DEVICE_VQ3520.
    ctx.deviceType = DEVICE_VQ3690; // thermistor readings in degrees C
    ctx.linearCalOnly = 1;
    ctx.sensors = CSensorSpan::Of(list);
    ctx.countedTotal = 4;
    ctx.loadCells = 2;
    ctx.loadCellCount[0] = 2;
    ctx.loadCellThermCount[0] = 1;
    ctx.loadCellCount[1] = 1;
    // The decimals apply to the gauge average: 6 gives 101.000000 and 1 gives 300.0. The
    // thermistor average shows one decimal, 21.4, even in the load cell set to 6.
    ctx.loadCellDecimals[0] = 6;
    ctx.loadCellDecimals[1] = 1;
    CMemoryRecord r = ExampleRecord();
    r.m_fValues[0] = 100.5f;
    r.m_fValues[1] = 101.5f;
    r.m_fValues[2] = 21.4f;
    r.m_fValues[3] = 300.0f;
    std::string row;
    FormatDataRow(ctx, r, 1, RowLayout::Csv, row);
    // The first average is (100.5 + 101.5) / 2 = 101.
    EXPECT_NE(std::string::npos, row.find(",101.000000,21.4,300.0,,,")) << row;
    // The TOA5 row keeps three empty cells between the blocks.
    std::string toa5;
    FormatDataRow(ctx, r, 1, RowLayout::Toa5, toa5);
    // 300.00 is the last cell of block A and 100.500000 the first of block B, so no averages stand
    // between them.
    EXPECT_NE(std::string::npos, toa5.find(",300.00,,,,100.500000")) << toa5;
    // A gauge that is not a number is left out of its load cell's average.
    r.m_fValues[1] = NAN;
    row.clear();
    FormatDataRow(ctx, r, 1, RowLayout::Csv, row);
    // The divisor drops along with the bad gauge: the average is 100.5 / 1, neither NAN nor 50.25.
    // The gauge's own cell in block B is empty while block A says NAN.
    EXPECT_NE(std::string::npos, row.find(",NAN,21.40,300.00,,100.500000,21.4,300.0,,,")) << row;
}

// Holds AppendFixed to snprintf's "%.*f" character for character, so its rounding and the sign of
// negative zero must match the C library's.
TEST(RowNumbers, FixedCellsAreTheCLibrarysText)
{
    // Ties, values near a rounding edge, negative zero, large and tiny magnitudes, and a spread of random bit patterns.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  1.5,
                                  2.5,
                                  0.125,
                                  0.0078125,
                                  -0.0078125,
                                  1e-300,
                                  -1e-7,
                                  123456.5,
                                  2.675,
                                  1.005,
                                  9.9999995,
                                  999999.9999995,
                                  4.5e15,
                                  9.3e18,
                                  1e300,
                                  -2.5e-7,
                                  static_cast<double>(99.9f),
                                  static_cast<double>(0.1f)};
    // A fixed seed repeats the same values on each run. It must not be zero, because these shifts
    // and exclusive-ors would then yield zero forever.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        // Keeps the random sign and 52 fraction bits but replaces the exponent with 993 to 1062.
        // Magnitudes thus run from 2^-30 to just under 2^40, and no infinity, NaN or subnormal can
        // arise.
        const uint64_t bits = (state & 0x800FFFFFFFFFFFFFull) | (static_cast<uint64_t>(1023 - 30 + state % 70) << 52);
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // The same value rounded to a float and widened again, the form in which record readings
        // reach the formatter.
        values.push_back(static_cast<double>(static_cast<float>(v)));
    }
    for (double v : values) {
        for (int decimals : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
            // Large enough for the longest text: 1e300 has 301 digits, plus a point and 8
            // decimals.
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            std::string cell;
            AppendFixed(cell, v, decimals);
            // Stops at the first mismatch; a broken formatter could otherwise report hundreds of
            // thousands of them.
            ASSERT_EQ(expected, cell) << decimals << " decimals of " << v;
        }
    }
}

// Without m_MultiInterval, entry 0 applies whatever the index says, so {0, 2} gives 900 and not
// the 3600 of entry 2. With it the index picks the entry, and -1 and 16 fall outside the schedule.
TEST(RowContext, IntervalOfTheRatesComesFromTheScheduleInUse)
{
    CLogger logger;
    // A reference into the logger, so the edits below are seen by the next MakeRowContext call.
    CLoggerRecord& r = logger.m_CurrentRecord;
    logger.m_ReadIntervals[0].IntervalStructM = 15;
    logger.m_ReadIntervals[2].IntervalStructH = 1;
    struct Case {
        int multi, index, seconds;
    } cases[] = {{0, 2, 900}, {1, 2, 3600}, {1, 3, 86400}, {1, 16, 0}, {1, -1, 0}}; // 0:0:0 is a day; outside: none
    for (const Case& c : cases) {
        r.m_MultiInterval = c.multi;
        r.m_CurrentInterval = c.index;
        EXPECT_EQ(c.seconds, logger.MakeRowContext().intervalSeconds) << c.index;
    }
    r.LoadCellOn = 200; // more load cells than a logger has: the rows use the ten groups there are
    EXPECT_EQ(LOAD_CELL_GROUPS, logger.MakeRowContext().loadCells);
}
