// The checks the pages call before a write, as tables: VW reading times, minimum scan times with the radio margins,
// the interval check, the time code of the Modbus time-out, and the change detection between the lists.

#include <gtest/gtest.h>

#include <cmath>

#include "logger/Logger.h"

namespace {

// Returns the new record so that a test can set further fields in the same expression.
CSensorRecord* Add(CSensorRecordList& list, int kind)
{
    CSensorRecord* s = new CSensorRecord(); // the logger's lists own their records
    s->SensorType = kind;
    list.Add(s);
    return s;
}

void SetInterval(CIntervalEntry& e, int h, int m, int s)
{
    e.IntervalStructH = static_cast<signed char>(h);
    e.IntervalStructM = static_cast<signed char>(m);
    e.IntervalStructS = static_cast<signed char>(s);
}

} // namespace

TEST(ScanChecks, VWReadingTimeOfTheStandardSweeps)
{
    CLogger logger;
    EXPECT_EQ(CLogger::VWReadingTime(logger.m_sweepPresets[0]), 317);
    EXPECT_EQ(CLogger::VWReadingTime(logger.m_sweepPresets[1]), 798);
    EXPECT_EQ(CLogger::VWReadingTime(logger.m_sweepPresets[2]), 252);
    EXPECT_EQ(CLogger::VWSweepTime(logger.m_sweepPresets[0]), 126);
}

TEST(ScanChecks, MinimumScanTimeWithRadioMargins)
{
    // The sensors are the same in each row, so the differences come from the radio. With a capable
    // radio, enabled 1 adds 127000 to the minimum (632 to 127632) and 126000 to the recommended
    // time (1765 to 127765), while enabled 2 adds 20000 to both. Without a capable radio the
    // enabled value adds nothing, as in the second row.
    struct Case {
        int capable, enabled, minimum, recommended;
    } cases[] = {
        {0, 0, 632, 1765}, {0, 1, 632, 1765}, {1, 1, 127632, 127765}, {1, 2, 20632, 21765}, {1, 0, 632, 1765},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        CLogger logger;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        CSensorRecordList list;
        Add(list, SENSOR_VW)->SweepType = 1;
        Add(list, SENSOR_THERMISTOR);
        logger.m_CurrentRecord.m_Radio.xBeeCapable = static_cast<BYTE>(c.capable);
        logger.m_CurrentRecord.m_Radio.xBeeEnabled = static_cast<BYTE>(c.enabled);
        int minimum = 0, recommended = 0;
        EXPECT_EQ(1, logger.MinimumScanTime(list, &minimum, &recommended));
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(recommended, c.recommended);
        // This list is local and not one of the logger's, so its records are deleted by hand.
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            delete list[i];
    }
}

TEST(ScanChecks, SingleIntervalCheck)
{
    // Intervals are in seconds, the limits in milliseconds. 7 s is refused because 86400 divided
    // by 7 leaves 6; 2 s is 2000 ms and clears both 632 and 1765. In this single check a zero
    // interval counts as below the minimum.
    struct Case {
        int h, m, s, result;
    } cases[] = {
        {0, 0, 7, INTERVAL_NOT_DAY_DIVISOR},
        {0, 0, 10, 0},
        {0, 0, 1, INTERVAL_BELOW_RECOMMENDED | INTERVAL_BELOW_MINIMUM},
        {0, 0, 0, INTERVAL_BELOW_MINIMUM},
        {1, 0, 0, 0},
        {0, 0, 2, 0},
    };
    CLogger logger;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        SetInterval(logger.m_DesiredIntervals[0], c.h, c.m, c.s);
        // 1 s is below a minimum of 1015 ms: refused outright.
        const int minimum = c.s == 1 ? 1015 : 632;
        // Under the minimum that flag comes alone, although 1000 ms is also below the recommended
        // 1765.
        const int expected = c.s == 1 ? INTERVAL_BELOW_MINIMUM : c.result;
        EXPECT_EQ(logger.CheckIntervals(minimum, 1765, 0), expected);
    }
    // Against a minimum of 632 the same second is long enough, but still short of the recommended
    // time, so it draws the other flag.
    SetInterval(logger.m_DesiredIntervals[0], 0, 0, 1);
    EXPECT_EQ(logger.CheckIntervals(632, 1765, 0), INTERVAL_BELOW_RECOMMENDED);
}

TEST(ScanChecks, MultiIntervalCheck_ZeroEntryIsADay)
{
    CLogger logger;
    logger.m_DesiredRecord.IntervalNumMulti = 2;
    // The zero entry raises no flag here, unlike in the single check, so the result below comes
    // from the 7 s entry.
    SetInterval(logger.m_DesiredIntervals[0], 0, 0, 0);
    SetInterval(logger.m_DesiredIntervals[1], 0, 0, 7);
    EXPECT_EQ(logger.CheckIntervals(632, 1765, 1), INTERVAL_NOT_DAY_DIVISOR);
    SetInterval(logger.m_DesiredIntervals[1], 0, 0, 1);
    EXPECT_EQ(logger.CheckIntervals(1015, 1765, 1), INTERVAL_BELOW_MINIMUM);
}

TEST(ScanChecks, DividesDayAndHms)
{
    for (int x : {1, 2, 3, 5, 10, 60, 900, 3600, 86400})
        EXPECT_TRUE(CLogger::DividesDay(x)) << x;
    // 86401 is longer than the day, and zero has to be turned down before it can serve as a
    // divisor.
    for (int x : {7, 11, 86401, 0, -5})
        EXPECT_FALSE(CLogger::DividesDay(x)) << x;
    EXPECT_EQ(CLogger::SecondsToHms(3725), L"1:2:5");
    EXPECT_EQ(CLogger::SecondsToHms(0), L"0:0:0");
    EXPECT_EQ(CLogger::SecondsToHms(86399), L"23:59:59");
    EXPECT_DOUBLE_EQ(CLogger::Round2(-1.235), -1.24);
}

TEST(TimeCode, EveryCodeRoundTripsAndLongTimeOutsStayLong)
{
    // Each value the decoder gives comes back to a code that decodes to the same value.
    for (int b = 0; b <= 249; ++b) {
        // The comparison is on decoded times, so a code may come back as another code of equal
        // meaning.
        const float s = CLogger::DecodeTimeCode(static_cast<BYTE>(b));
        EXPECT_FLOAT_EQ(CLogger::DecodeTimeCode(CLogger::EncodeTimeCode(s)), s) << b;
    }
    // Three scales share one byte: hundredths below 1 s (0.29 gives 29), tenths from 1 s as 100 +
    // (s - 1) * 10 (1.5 gives 105), and whole seconds from 11 s as s + 189 (60 gives 249). Longer
    // times stay at 249. 0.29f is not exact in binary, so cutting instead of rounding could give
    // 28.
    struct Case {
        float seconds;
        int code;
    } cases[] = {{0.29f, 29},  {1.0f, 100},  {1.5f, 105},  {9.9f, 189},  {10.0f, 190},   {10.5f, 195},
                 {10.9f, 199}, {11.0f, 200}, {60.0f, 249}, {61.0f, 249}, {3600.0f, 249}, {0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CLogger::EncodeTimeCode(c.seconds), c.code) << c.seconds;
    EXPECT_FLOAT_EQ(CLogger::DecodeTimeCode(255), 1.0f);
    EXPECT_FLOAT_EQ(CLogger::DecodeTimeCode(201), 12.0f);
}

TEST(RestartCommand, ByDeviceTypeAndFirmware)
{
    // The firmware limit is inclusive: DEVICE_VQ3460 gets "RL 0" at 3.10 and "RL 6" at 3.09.
    // DEVICE_VQ3170 and DEVICE_VQ3520 get "RL 6" even at 9.0, so a high firmware number alone does
    // not decide.
    struct Case {
        int type;
        float firmware;
        const wchar_t* command;
    } cases[] = {{DEVICE_VQ3460, 3.10f, L"RL 0"}, {DEVICE_VQ3460, 3.09f, L"RL 6"}, {DEVICE_TILT_L, 2.10f, L"RL 0"},
                 {DEVICE_TILT_L, 2.09f, L"RL 6"}, {DEVICE_VQ5280, 1.0f, L"RL 0"},  {DEVICE_VQ3170, 9.0f, L"RL 6"},
                 {DEVICE_VQ3520, 9.0f, L"RL 6"},  {DEVICE_VQ3520B, 3.12f, L"RL 0"}};
    CLogger logger;
    for (const Case& c : cases) {
        logger.m_CurrentRecord.Firmware = c.firmware;
        EXPECT_EQ(logger.RestartLoggingCommand(c.type), c.command) << c.type << " " << c.firmware;
    }
}

TEST(ChangeDetection, SensorKindsAndBusNodes)
{
    CLogger logger;
    EXPECT_EQ(logger.SensorTypesChanged(), 0); // both empty
    Add(logger.m_DesiredSensors, SENSOR_VW);
    EXPECT_EQ(logger.SensorTypesChanged(), 1);
    Add(logger.m_CurrentSensors, SENSOR_VW)->m_Calibration.LinearCal = 5.0f; // a coefficient only
    EXPECT_EQ(logger.SensorTypesChanged(), 0);
    Add(logger.m_DesiredSensors, SENSOR_THERMISTOR);
    Add(logger.m_CurrentSensors, SENSOR_VW);
    EXPECT_EQ(logger.SensorTypesChanged(), 1); // by position

    // Both nodes are of the same kind and differ in their configuration, which must count as a
    // change too.
    Add(logger.m_DesiredBusSensors, SENSOR_BUS_TILT_A)->NodeSensorConfig = 2;
    Add(logger.m_CurrentBusSensors, SENSOR_BUS_TILT_A)->NodeSensorConfig = 1;
    EXPECT_EQ(logger.BusSensorListChanged(), 1);
    logger.m_CurrentBusSensors[0]->NodeSensorConfig = 2;
    EXPECT_EQ(logger.BusSensorListChanged(), 0);
}

TEST(ChangeDetection, GroupCountAndTheRecordsTheWriterWrites)
{
    // The values follow n + 1 + (n + 1) / 3 in integer division: n = 4 gives 5 + 1 = 6, the six
    // blocks of the node below.
    const int groups[] = {1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(CLogger::GroupCountFor(n), groups[n]) << n;

    CLogger logger;
    CSensorRecord* node = Add(logger.m_DesiredBusSensors, SENSOR_MODBUS);
    node->NodeSensorNum = 4;
    node->ModBusDataType = 2;
    node->ModBusAddress = 30;
    for (int i = 0; i < 4; ++i)
        Add(logger.m_DesiredBusSensors, SENSOR_BUS_CUSTOM)->CustomSensorParentType = SENSOR_MODBUS;
    // The node, four children and the two fillers its six blocks need: what the bus writer stores.
    EXPECT_EQ(logger.BusRecordCount(), 7);
    logger.m_CurrentRecord.SensorNUMInclNullConf = 7;
    EXPECT_EQ(logger.NodeCountChanged(), 0);
    // With data type 1 there are no fillers: the node and its four children make 5, which no
    // longer matches the 7 in the current record.
    node->ModBusDataType = 1;
    EXPECT_EQ(logger.BusRecordCount(), 5);
    EXPECT_EQ(logger.NodeCountChanged(), 1);

    Add(logger.m_DesiredBusSensors, SENSOR_BUS_TILT_A)->SensorSerial = 5;
    Add(logger.m_DesiredBusSensors, SENSOR_BUS_THERM_ARRAY)->SensorSerial = 9;
    node->SensorSerial = 30;
    // 9 and not 30: the Modbus node is left out here although its serial is higher.
    EXPECT_EQ(logger.HighestVQBusAddress(), 9);
    EXPECT_EQ(logger.HighestModBusAddress(), 30);
}
