// What each logger model answers to the per-model questions of the connected logger's commands and the settings
// write, held as literal tables: one row per device type (and the VQ3930 variant where the variant matters), asked
// through the functions the program calls. A change to any model's answer, wanted or not, shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "model/CodeTexts.h"
#include "tests/support/ModelRules.h"
#include "model/DeviceTypes.h"
#include "tests/logger/LoggerTestSupport.h"
#include "tests/upload/UploadTestSupport.h"

namespace worker_model_rules {

using test_support::kDeviceTypes;
using test_support::NameOf;

std::string Repeated(const std::string& head, const std::string& pair, int count)
{
    std::string s = head;
    for (int i = 0; i < count; ++i)
        s += pair;
    return s;
}

bool Sent(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int SentWithPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// How the main sensor-page writer lays out a record: the calibration it puts first (the polynomial's or the linear
// range's), or none at all.
enum FirstField { POLY, RANGE, ZERO, UNWRITTEN };

class LoggerModelRulesWorkerSim : public loggertest::LoggerSimTest {};

// The settings write's fixture: a VQ3520 read as the connection reads it, with the settings-write commands answered.
class LoggerModelRulesWorkerUpload : public uploadtest::UploadTest {};

} // namespace worker_model_rules

using namespace worker_model_rules;

// Whether two sensors that differ only in their sweep letter, or only in their sweep type, count as the same
// settings; and whether a vibrating-wire sensor adds its recommended second to the scan time.
TEST(LoggerModelRulesWorker, SensorComparisonAndScanTime_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        bool sweepLetterCounts; // CLogger::SameSensorSettings: a sweep letter of its own makes another sensor
        bool sweepTypeCounts;   // ... a sweep type of its own
        int recommendedMs;      // CLogger::MinimumScanTime: the recommended time of one VW sensor, ms
    } rows[] = {
        // type            letter sweep  recommended
        {DEVICE_NONE,      false, false, 1015},
        {DEVICE_PX5582,    false, false, 1015},
        {DEVICE_PX4471,    false, false, 1015},
        {DEVICE_PX9,       false, false, 1015},
        {DEVICE_PX617,     false, false, 1015},
        {DEVICE_PX238,     false, false, 1015},
        {DEVICE_VQ3520,    false, true,  1015},
        {DEVICE_VQ3460,    false, true,  1015},
        {DEVICE_VQ3170,    true,  false, 15},
        {DEVICE_PX846,     false, false, 1015},
        {DEVICE_PX592,     false, false, 1015},
        {DEVICE_TILT_L,    false, false, 1015},
        {DEVICE_VQ3170B,   false, true,  1015},
        {DEVICE_ZELK_G,    false, false, 1015},
        {DEVICE_PX4471B,   false, false, 1015},
        {DEVICE_VQ3520B,   false, true,  1015},
        {DEVICE_ZELK_C,    false, false, 1015},
        {DEVICE_RTU,       false, false, 1015},
        {DEVICE_VQ5280,    false, false, 1015},
        {DEVICE_TILT_LOG,  false, false, 1015},
        {DEVICE_REMOTE,    false, false, 1015},
        {DEVICE_PX5582B,   false, false, 1015},
        {DEVICE_PX73,      false, false, 1015},
        {DEVICE_VQ3690,    false, false, 1015},
        {DEVICE_VQ3810,    false, false, 1015},
        {DEVICE_VQ3930,    false, false, 1015},
        {DEVICE_VQ3740,    false, false, 1015},
        {DEVICE_JEX5930,   false, false, 1015},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    CSensorRecord base;
    base.SensorType = SENSOR_VW;
    base.m_SweepLetter = 'A';
    base.SweepType = 1;
    CSensorRecord otherLetter = base;
    otherLetter.m_SweepLetter = 'C';
    CSensorRecord otherSweep = base;
    otherSweep.SweepType = 2;
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        CLogger logger;
        logger.m_Serial.m_nDeviceType = row.type;
        ASSERT_TRUE(logger.SameSensorSettings(base, base));
        EXPECT_EQ(row.sweepLetterCounts, !logger.SameSensorSettings(base, otherLetter));
        EXPECT_EQ(row.sweepTypeCounts, !logger.SameSensorSettings(base, otherSweep));

        CSensorRecordList list;
        list.Add(new CSensorRecord(base));
        int minimum = 0, recommended = 0;
        logger.MinimumScanTime(list, &minimum, &recommended);
        EXPECT_GT(minimum, 0);
        EXPECT_EQ(row.recommendedMs, recommended);
        delete list[0];
        list.RemoveAll();
    }
}

// The commands of live monitoring and of the factory resets that name the model: the monitor count, the power-down
// timer's normal value that the stop sends, the channel string of the older factory reset and the current-loop
// reset of the newer one.
TEST_F(LoggerModelRulesWorkerSim, MonitorAndResetCommands_EveryDeviceType)
{
    const std::string vw5 = Repeated("WSC", " V T", 5);
    const std::string vw20 = Repeated("WSC", " V T", 20);
    const std::string loop5 = Repeated("WSC", " I T", 5);
    // clang-format off
    const struct {
        int type;
        const char* monitorCount; // CLogger::StartMonitor
        const char* powerDown;    // CLogger::StopMonitor, after a start
        const std::string* oldResetChannels; // CLogger::FactoryResetOld, null: none sent
        bool loopReset;           // CLogger::FactoryReset sends "IPIA 0 0 3"
    } rows[] = {
        // type            count     power down  old reset  loop
        {DEVICE_NONE,      "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX5582,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX4471,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX9,       "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX617,     "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX238,     "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3520,    "MN 100", "PDT 10",   &vw5,      false},
        {DEVICE_VQ3460,    "MN 100", "PDT 40",   &vw20,     false},
        {DEVICE_VQ3170,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX846,     "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX592,     "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_TILT_L,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3170B,   "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_ZELK_G,    "MN 300", "PDT 10",   nullptr,   false},
        {DEVICE_PX4471B,   "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3520B,   "MN 100", "PDT 10",   &vw5,      false},
        {DEVICE_ZELK_C,    "MN 300", "PDT 10",   nullptr,   false},
        {DEVICE_RTU,       "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ5280,    "MN 100", "PDT 10",   &loop5,    true},
        {DEVICE_TILT_LOG,  "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_REMOTE,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX5582B,   "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_PX73,      "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3690,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3810,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3930,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_VQ3740,    "MN 100", "PDT 10",   nullptr,   false},
        {DEVICE_JEX5930,   "MN 100", "PDT 10",   nullptr,   false},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    for (int i = 0; i < kDeviceTypes; ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        logger.m_Serial.m_nDeviceType = row.type;

        sim.ClearCommands();
        logger.StartMonitor();
        logger.StopMonitor();
        const std::vector<std::string> monitor = sim.Commands();
        EXPECT_TRUE(Sent(monitor, row.monitorCount));
        EXPECT_EQ(1, SentWithPrefix(monitor, "MN "));
        EXPECT_TRUE(Sent(monitor, row.powerDown));
        EXPECT_EQ(1, SentWithPrefix(monitor, "PDT ") - SentWithPrefix(monitor, "PDT 200"));

        sim.ClearCommands();
        logger.FactoryResetOld();
        const std::vector<std::string> old = sim.Commands();
        EXPECT_EQ(row.oldResetChannels != nullptr ? 1 : 0, SentWithPrefix(old, "WSC"));
        if (row.oldResetChannels != nullptr) {
            EXPECT_TRUE(Sent(old, *row.oldResetChannels));
        }

        sim.ClearCommands();
        logger.FactoryReset();
        EXPECT_EQ(row.loopReset, Sent(sim.Commands(), "IPIA 0 0 3"));
    }
}

// The sensor-page step of the settings write for every model: the writer it takes, the first record's layout (the
// linear range in place of the polynomial, the fixed conversion form), whether the sensor count goes to EEPROM 59
// and whether the ZELK loggers' "RSC" follows; a VQ3520 or VQ3520B of variant 2 is the VQ3930.
TEST_F(LoggerModelRulesWorkerUpload, SensorPageLayout_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        int variant;
        FirstField first; // bytes 0-3 of the first record
        bool fixedForm;   // byte 20 holds 2 and byte 48 the conversion
        bool countAt59;   // "WE 3B ..." follows the pages
        bool rsc;         // "RSC" follows the pages
    } rows[] = {
        // type            var  first      fixed  59     RSC
        {DEVICE_NONE,      0,   POLY,      false, true,  false},
        {DEVICE_PX5582,    0,   POLY,      false, true,  false},
        {DEVICE_PX4471,    0,   POLY,      false, true,  false},
        {DEVICE_PX9,       0,   POLY,      false, true,  false},
        {DEVICE_PX617,     0,   POLY,      false, true,  false},
        {DEVICE_PX238,     0,   POLY,      false, true,  false},
        {DEVICE_VQ3520,    0,   POLY,      false, true,  false},
        {DEVICE_VQ3460,    0,   POLY,      false, true,  false},
        {DEVICE_VQ3170,    0,   POLY,      false, true,  false},
        {DEVICE_PX846,     0,   POLY,      false, true,  false},
        {DEVICE_PX592,     0,   POLY,      false, true,  false},
        {DEVICE_TILT_L,    0,   POLY,      true,  true,  false},
        {DEVICE_VQ3170B,   0,   POLY,      false, false, false},
        {DEVICE_ZELK_G,    0,   RANGE,     true,  true,  true},
        {DEVICE_PX4471B,   0,   POLY,      false, true,  false},
        {DEVICE_VQ3520B,   0,   POLY,      false, true,  false},
        {DEVICE_ZELK_C,    0,   RANGE,     true,  true,  true},
        {DEVICE_RTU,       0,   POLY,      false, true,  false},
        {DEVICE_VQ5280,    0,   RANGE,     true,  true,  false},
        {DEVICE_TILT_LOG,  0,   POLY,      true,  true,  false},
        {DEVICE_REMOTE,    0,   POLY,      false, true,  false},
        {DEVICE_PX5582B,   0,   POLY,      false, true,  false},
        {DEVICE_PX73,      0,   POLY,      false, true,  false},
        {DEVICE_VQ3690,    0,   UNWRITTEN, false, true,  false},
        {DEVICE_VQ3810,    0,   POLY,      false, true,  false},
        {DEVICE_VQ3930,    0,   POLY,      false, true,  false},
        {DEVICE_VQ3740,    0,   RANGE,     true,  true,  false},
        {DEVICE_JEX5930,   0,   ZERO,      false, false, false},
        // the VQ3930 on either board
        {DEVICE_VQ3520,    2,   RANGE,     true,  true,  false},
        {DEVICE_VQ3520B,   2,   RANGE,     true,  true,  false},
    };
    // clang-format on
    ConnectVQ3520();
    ASSERT_GE(logger.m_DesiredSensors.GetSize(), 1);
    CSensorRecord& s = *logger.m_DesiredSensors[0];
    s.SensorType = SENSOR_VW;
    s.m_Calibration.PolyA = 1.5f;
    s.m_Calibration.LowerReading = 2.5f;
    s.m_Calibration.PolyConversion = 1;
    s.SweepType = 3;
    logger.m_bRestartLogging = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(NameOf(row.type) + " variant " + std::to_string(row.variant));
        logger.m_Serial.m_nDeviceType = row.type;
        logger.m_CurrentRecord.m_Variant = static_cast<signed char>(row.variant);
        sim.SetBytes(sim::SimMemory::Flash, 0, std::string(sim::kPageSize, '\0'));
        sim.ClearCommands();
        Upload(UPLOAD_SENSOR_PAGES);
        const std::string rec = sim.GetBytes(sim::SimMemory::Flash, 8, 96);
        float firstValue = 0.0f;
        std::memcpy(&firstValue, rec.data(), sizeof firstValue);
        const FirstField first = rec[61] == 0         ? UNWRITTEN
                                 : firstValue == 1.5f ? POLY
                                 : firstValue == 2.5f ? RANGE
                                 : firstValue == 0.0f ? ZERO
                                                      : static_cast<FirstField>(-1);
        EXPECT_EQ(row.first, first);
        if (first != UNWRITTEN) {
            EXPECT_EQ(row.fixedForm ? 2 : 1, rec[20]);
            EXPECT_EQ(row.fixedForm ? 1 : 3, rec[48]);
        }
        EXPECT_EQ(row.countAt59 ? 1 : 0, Count("WE 3B "));
        EXPECT_EQ(row.rsc ? 1 : 0, Count("RSC"));
    }
}
