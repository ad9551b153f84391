#pragma once
// Shared by the single-channel download tests: a temporary device root, golden-file comparison, and the synthetic
// logger (record, schedule, channels and memory) that the golden files are written from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "logger/download/SingleChannelMemory.h"
#include "tests/download/DownloadTestSupport.h"
#include "tests/download/GoldenFiles.h"
#include "model/DeviceTypes.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "tests/sim/SimSingleChannel.h"

namespace single_test {

// Compares bytes with golden/single/<name>. MORVANE_UPDATE_GOLDEN=1 writes the golden file instead (then look at it).
inline void ExpectGolden(const std::string& name, const std::string& actual)
{
    const std::filesystem::path path = std::filesystem::path(MORVANE_DOWNLOAD_GOLDEN) / "single" / name;
    const char* update = std::getenv("MORVANE_UPDATE_GOLDEN");
    if (update && *update == '1') {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    const std::string expected = download_test::ReadFile(path);
    ASSERT_FALSE(expected.empty()) << "missing golden file " << path;
    EXPECT_EQ(expected, actual) << "differs from " << path;
}

// The "Current Time," line holds the handheld's time of the run: its value is replaced by a mark.
inline std::string MaskCurrentTime(std::string bytes)
{
    const std::string key = "Current Time,";
    for (size_t p = bytes.find(key); p != std::string::npos; p = bytes.find(key, p + 1)) {
        const size_t end = bytes.find("\r\n", p);
        bytes.replace(p + key.size(), end - p - key.size(), "<now>");
    }
    return bytes;
}

// The download tests' temporary device root, with the bytes of a file by its handheld path.
class TempRootTest : public download_test::TempRootTest {
protected:
    std::string FileBytes(const CString& handheldPath) const { return ReadBytes(handheldPath); }
};

// The logger record of the synthetic VQ3170 as its settings read leaves it.
inline void FillRecord(CLoggerRecord& rec)
{
    rec.LoggerModel = _T("VQ3170");
    rec.LoggerLabel = _T("North\r\n Dam");
    rec.SerialNumber = _T("31701234");
    rec.Firmware = 2.10f;
    rec.LoggerStopped = 0;
    rec.TimeStart = CTime(2023, 3, 26, 0, 30, 0);
    rec.m_MultiInterval = 1;
    rec.StopOnMemFull = 1;
    rec.m_CurrentInterval = 0;
    rec.IntervalNum = 1;
    rec.m_BatteryText1 = _T("3.65");
    rec.m_BatteryText2 = _T("87%");
    rec.m_MonitorMin = 160.0;   // 400 Hz
    rec.m_MonitorMax = 16000.0; // 4000 Hz
    rec.SensorMode = 1;
    rec.SensorNum = 2;
    rec.ShortCircuitResistance = 1.5;
    rec.OpenCircuitResistance = 1937320.0;
    rec.ScalingResistance = 1.0;
    rec.m_CustomUnits.m_Factor = 1.0f;
}

// The vibrating-wire channel (linear conversion with temperature correction) and the thermistor.
inline void FillChannels(CSensorRecord& vw, CSensorRecord& th)
{
    vw.SensorType = SENSOR_VW;
    vw.m_Calibration.EnableEng = 1;
    vw.m_Calibration.PolyConversion = 0;
    vw.m_Calibration.LinearCal = -0.05f;
    vw.m_Calibration.LinearZero = 8000.0f;
    vw.m_Calibration.EnableTemp = 1;
    vw.m_Calibration.TempCal = 0.1f;
    vw.m_Calibration.TempInitial = 20.0f;
    vw.m_Calibration.EnableUnits = 0;
    th.SensorType = SENSOR_THERMISTOR;
    th.ThermType = 0;
}

// What the logger recorded across the night clocks went forward (Europe/Paris, 2023-03-26 02:00 -> 03:00): a schedule
// record, three readings before the first clock record (so the memory, being wrapped, starts 45 minutes before it),
// readings every 15 minutes through the change, an error sample, the lowest valid reading, a battery record, an end
// record and a restart.
inline sim::SimSingleChannelStream NightStream()
{
    sim::SimSingleChannelStream s;
    s.Schedule(0, 0, 15, 0, 0).Reading(20000, 16000).Reading(20100, 16010).Reading(20200, 16020);
    s.Clock(2023, 3, 26, 1, 30, 0);
    for (int i = 0; i < 6; ++i)
        s.Reading(20300 + 50 * i, 16030 + 7 * i);
    s.Reading(65530, 16100); // an error code of the logger
    s.Reading(0, 16110);     // 400 Hz: exactly the lowest valid reading
    s.Battery(3, 6, 5).Empty();
    s.End(2023, 3, 26, 3, 40, 0).Start(2023, 3, 26, 4, 10, 0);
    s.Reading(30000, 17000).Reading(30010, 17010);
    return s;
}

// The memory starts this many bytes before its end, so the night stream wraps.
constexpr uint32_t kWrappedStart = sim::kSingleChannelMemorySize - 40;

// A download object prepared as the logger's constants say, with the schedule and thermistor of the record.
inline void Prepare(CMemoryDownload& md, const CLoggerRecord& rec)
{
    md.Reset();
    md.m_nFreqStart = 400;
    md.m_nFreqEnd = 4000;
    md.m_dClockHz = 4000000.0;
    md.m_nCycles = 255;
    md.m_timeStart = CClockTime::FromLocal(rec.TimeStart);
    md.m_schedule[0] = CScheduleEntry();
    md.m_schedule[0].m_nMinutes = 15;
    md.m_thermistor.m_nType = 0;
}

} // namespace single_test
