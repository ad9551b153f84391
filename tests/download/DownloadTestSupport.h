#pragma once
// Shared by the download tests: a temporary device root for the data files, sensor records the test owns, and the
// bytes of a file by its handheld path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "tests/persist/PersistTestSupport.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"

namespace download_test {

// A data file that refuses bytes, as a full disk or a pulled card does: once armed, the files whose path holds
// pathPart (".csv", ".dat") take allowBytes more bytes, then their writes fail with err (and their flush to the medium
// too). Disarmed when the object goes, so no other test meets the fault.
class RefusedWrites {
public:
    RefusedWrites() = default;
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;
    ~RefusedWrites() { platform::SetFileWriteFaultForTest(L"", 0, 0); }
    void Arm(const wchar_t* pathPart, unsigned long long allowBytes, int err = ENOSPC)
    {
        platform::SetFileWriteFaultForTest(pathPart, allowBytes, err);
    }
};

// Sensor records of a test. Add puts a record into a CLogger's list, which owns it (the logger frees it); AddOwned
// puts it into a list of the test's own and this set frees it.
class SensorSet {
public:
    CSensorRecord& Add(CSensorRecordList& list, int kind, const wchar_t* label)
    {
        CSensorRecord* s = new CSensorRecord();
        Fill(*s, kind, label);
        list.Add(s);
        return *s;
    }
    CSensorRecord& AddOwned(CSensorRecordList& list, int kind, const wchar_t* label)
    {
        m_Records.push_back(std::make_unique<CSensorRecord>());
        CSensorRecord& s = *m_Records.back();
        Fill(s, kind, label);
        list.Add(&s);
        return s;
    }

private:
    static void Fill(CSensorRecord& s, int kind, const wchar_t* label)
    {
        s.SensorType = kind;
        s.SensorLabel = label;
    }
    std::vector<std::unique_ptr<CSensorRecord>> m_Records;
};

// The example logger of the golden files: a VQ3520 with ten channels of every common kind, 13 records a page, the
// degree sign in its label and Fahrenheit on. Its records are handed to the logger's list.
inline void ConfigureGoldenLogger(CLogger& logger, SensorSet& sensors, int records, int ram23Counter)
{
    CLoggerRecord& r = logger.m_CurrentRecord;
    r.LoggerModel = L"VQ3520";
    r.LoggerLabel = L"Dam \xB0"
                    L"West"; // 8-bit text goes out as its byte
    r.SerialNumber = L"1234";
    r.m_FilePrefix = L"VQ3520_";
    r.Firmware = 3.12f;
    r.SensorNum = 10;
    r.MaxSensorNum = 10;
    r.RecordLength = 38;
    r.RecordsPerPage = 13;
    r.BatteryType = 2;
    r.SensorMode = 1;
    r.m_RecordCount = records;
    r.m_nRam23Counter = ram23Counter;
    r.SensorUpdateNum = 3;
    r.TimeStart = CTime(2021, 8, 4, 10, 30, 0);
    r.m_LoggerTime = CTime::GetCurrentTime();
    r.m_ReadTime = r.m_LoggerTime;
    r.m_bCampbellFile = 1;
    r.SensorNumVWT = 6;
    r.SensorNum420 = 2;
    r.SensorNumLP = 1;
    r.SensorNumStrain = 1;
    r.ShortCircuitResistance = 1.5;
    r.OpenCircuitResistance = 1937320.0;
    r.ScalingResistance = 1.0;
    logger.m_ReadIntervals[0].IntervalStructM = 15;
    logger.m_bFahrenheit = 1;

    CSensorRecordList& list = logger.m_CurrentSensors;
    CSensorRecord& p1 = sensors.Add(list, SENSOR_VW, L"P1");
    p1.SweepType = 1;
    p1.m_Calibration.EnableEng = 1;
    p1.m_Calibration.LinearCal = 0.25f;
    p1.m_Calibration.LinearZero = 8000.0f;
    p1.m_Calibration.EnableTemp = 1;
    p1.m_Calibration.TempCal = 0.1f;
    p1.m_Calibration.TempInitial = 20.0f;
    p1.LinkedChannel = 3;
    sensors.Add(list, SENSOR_VW, L"P2").SweepType = 2;
    CSensorRecord& p3 = sensors.Add(list, SENSOR_VW, L"P3");
    p3.SweepType = 5;
    p3.m_Calibration.EnableEng = 1;
    p3.m_Calibration.EnableUnits = 1;
    p3.m_Calibration.UnitsType = UNITS_PRESSURE;
    p3.m_Calibration.UnitsInput = 1;  // psi
    p3.m_Calibration.UnitsOutput = 0; // kPa
    p3.m_Calibration.UnitsOffset = 1.5f;
    p3.m_Calibration.LinearCal = 0.02f;
    p3.m_Calibration.LinearZero = 1700.0f;
    sensors.Add(list, SENSOR_THERMISTOR, L"T1").ThermType = 4;
    sensors.Add(list, SENSOR_THERMISTOR, L"T2").ThermType = 0;
    sensors.Add(list, SENSOR_FIXED_VALUE, L"FIX").DefaultValue = 12.5f;
    CSensorRecord& m1 = sensors.Add(list, SENSOR_CURRENT_LOOP, L"M1");
    m1.m_Calibration.EnableEng = 1;
    m1.m_Calibration.LinearCal = 6.25f;
    m1.m_Calibration.LinearZero = -25.0f;
    m1.m_Calibration.EnableUnits = 1;
    m1.m_Calibration.UnitsType = UNITS_TEMPERATURE;
    m1.m_Calibration.UnitsInput = 0;
    m1.m_Calibration.UnitsOutput = 1; // degrees F, written with the degree sign
    sensors.Add(list, SENSOR_CURRENT_LOOP, L"M2");
    CSensorRecord& lp = sensors.Add(list, SENSOR_LP_VQ3930, L"LP1");
    lp.m_Calibration.EnableEng = 1;
    lp.m_Calibration.LinearCal = 2.0f;
    lp.m_Calibration.LinearZero = -1.0f;
    sensors.Add(list, SENSOR_STRAIN, L"SG1");
}

// Empties one of a CLogger's lists between cases, freeing its records (the logger owns them).
// The cells of a CSV line, split at every comma.
inline std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t pos; (pos = line.find(',', start)) != std::string::npos; start = pos + 1) {
        cells.push_back(line.substr(start, pos - start));
    }
    cells.push_back(line.substr(start));
    return cells;
}

inline void FreeSensors(CSensorRecordList& list)
{
    for (int i = 0; i < list.GetSize(); ++i)
        delete list.GetAt(i);
    list.RemoveAll();
}

// An empty device root per test (the persistence tests' fixture), the clock fast, the application settings that
// the data files read registered.
class TempRootTest : public persist_test::TempRootTest {
protected:
    void SetUp() override
    {
        persist_test::TempRootTest::SetUp();
        persist::SetActiveSettings(&m_settings);
    }
    void TearDown() override
    {
        persist::SetActiveSettings(nullptr);
        persist_test::TempRootTest::TearDown();
    }

    static std::string ReadBytes(const CString& handheld) { return persist_test::TempRootTest::ReadBytes(handheld); }

    // The lines of a file's bytes, split at CR LF (the last line without one is kept when not empty).
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
            lines.push_back(bytes.substr(start, pos - start));
        }
        if (start < bytes.size()) {
            lines.push_back(bytes.substr(start));
        }
        return lines;
    }

    CAppSettings m_settings;
};

} // namespace download_test
