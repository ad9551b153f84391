// The first-generation single-channel logger's settings read end to end over the pseudo-terminal against the
// simulated VQ3170: its EEPROM bytes and blocks, the two sensors it makes, the sweep letter, the memory pointers, the
// failures of each read, and the connected-logger object's own queries (the clock past 2038).

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "logger/readers/SingleChannelReader.h"
#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"
#include "tests/sim/SimModelSettings.h"

using readerstest::SimReaderTest;
using Posts = std::vector<std::pair<int, int>>;

namespace {

// The single-channel queries with their plain commands; the notices to the Status tab are recorded.
class TestQueries : public readers::ISingleChannelQueries {
public:
    TestQueries(CSerial& serial, readers::IReaderHost& host) : m_serial(serial), m_host(host) {}
    int ReadEEByte(int address, BYTE& value) override { return m_host.ReadEE(address, &value, 1); }
    int ReadLoggingOptionsEE() override
    {
        BYTE b[4];
        return m_host.ReadEE(268, b, 4);
    }
    int ReadLabel() override { return Send(L"L"); }
    int ReadSerialNumber() override { return Send(L"SN"); }
    int ReadBattery() override { return Send(L"B"); }
    int ReadFirmwareVersion() override { return Send(L"F"); }
    // The live reading as the program takes it: its echo line and its reading line.
    int ReadMonitorValue() override
    {
        char reply[8192];
        return m_serial.CmdSendMonitorVQ(reply);
    }
    void NotifyStatus(int code, int detail) override { notices.emplace_back(code, detail); }

    Posts notices;

private:
    int Send(const wchar_t* command)
    {
        char reply[8192];
        return m_serial.CmdSend(CString(command), reply, 1200);
    }
    CSerial& m_serial;
    readers::IReaderHost& m_host;
};

class ReaderSingleChannelTest : public SimReaderTest {
protected:
    int Read() { return readers::ReadSettingsSingleChannel(parts.ctx, queries); }
    void Use(const sim::SimSingleChannelSettings& s)
    {
        s.Apply(sim);
        parts.serial.m_nDeviceType = DEVICE_VQ3170;
        parts.serial.m_nMonitorTimeout = 1200; // the connection's window for the live reading
        sim.ClearCommands();
        host.Clear();
        queries.notices.clear();
    }
    // The command lines without the one-byte reads ("RE", "RCR").
    std::vector<std::string> BlockAndTextCommands() const
    {
        std::vector<std::string> out;
        for (const std::string& c : sim.Commands())
            if (c.rfind("RE ", 0) != 0 && c.rfind("RCR ", 0) != 0)
                out.push_back(c);
        return out;
    }

    TestQueries queries{parts.serial, host};
};

TEST_F(ReaderSingleChannelTest, Read_CommandsRecordAndTwoSensors)
{
    // What an earlier logger left: load cells and sensors in every list.
    parts.rec.LoadCellOn = 3;
    parts.rec.m_LoadCellPending = 3;
    for (CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork, &parts.busRead, &parts.busWork})
        list->Add(new CSensorRecord());
    const sim::SimSingleChannelSettings s;
    Use(s);
    ASSERT_EQ(1, Read());
    EXPECT_EQ(BlockAndTextCommands(),
              (std::vector<std::string>{"REB 01B0-01DF", "REB 0073-008E", "REB 012F-01AF", "TU 3", "VWU 3", "L", "SN",
                                        "ML", "B", "F", "RT", "M 1"}));
    EXPECT_EQ(host.Posts(), (Posts{{49, 0}}));
    EXPECT_TRUE(queries.notices.empty());

    const CLoggerRecord& r = parts.rec;
    EXPECT_EQ(r.m_FilePrefix, L"VQ3170_");
    EXPECT_EQ(r.LoadCellOn, 0);
    EXPECT_EQ(r.m_LoadCellPending, 0);
    EXPECT_EQ(r.m_Sweep.HalfCycles, 3);
    EXPECT_EQ(r.m_Sweep.vwFreq1, 700);
    EXPECT_EQ(r.m_Sweep.MaxCount, 90);
    EXPECT_EQ(r.IntervalNum, 2);
    EXPECT_EQ(parts.scheduleRead[1].IntervalStructM, 15);
    EXPECT_EQ(parts.scheduleEdit[0].IntervalStructIter, 10);
    EXPECT_EQ(r.m_MultiInterval, 1u);
    EXPECT_EQ(r.KAVEX_status, 4);
    EXPECT_EQ(r.m_Radio.xBeeCapable, 0);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.TimeStart, CTime(2023, 3, 26, 1, 2, 3));
    EXPECT_EQ(r.m_Aux6, 500u);
    EXPECT_EQ(r.m_MemoryFull, 420u);
    EXPECT_EQ(r.m_SensorNumRead, 2);
    EXPECT_EQ(r.SensorNum, 2);
    EXPECT_EQ(r.MaxChannelNum, 2);
    EXPECT_EQ(r.m_SensorNumText, L"2");
    EXPECT_DOUBLE_EQ(r.OpenCircuitResistance, 1937320.0);
    EXPECT_DOUBLE_EQ(r.m_MonitorMin, 1440.0);
    EXPECT_DOUBLE_EQ(r.m_MonitorMax, 12602.5);

    ASSERT_EQ(parts.sensorsRead.GetSize(), 2);
    ASSERT_EQ(parts.sensorsWork.GetSize(), 2);
    EXPECT_EQ(parts.busRead.GetSize(), 0);
    EXPECT_EQ(parts.busWork.GetSize(), 0);
    for (const CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork}) {
        const CSensorRecord& vw = *list->GetAt(0);
        EXPECT_EQ(vw.SensorType, SENSOR_VW);
        EXPECT_EQ(vw.LinkedChannel, 1);
        EXPECT_FLOAT_EQ(vw.m_Calibration.PolyA, 0.5f);
        EXPECT_FLOAT_EQ(vw.m_Calibration.LinearZero, 8000.0f);
        EXPECT_FLOAT_EQ(vw.m_Calibration.TempCal, 0.1f);
        EXPECT_EQ(vw.m_Calibration.UnitsOutput, 4);
        EXPECT_FLOAT_EQ(vw.m_Calibration.UnitsOffset, 1.5f);
        EXPECT_EQ(vw.m_Calibration.EnableUnits, 1);
        EXPECT_EQ(vw.EngUnitsOutput, 1);
        EXPECT_EQ(vw.m_SweepLetter, 'B');
        EXPECT_EQ(vw.m_CurrentSweep.Decrement, parts.presetB.Decrement);
        EXPECT_EQ(vw.m_CurrentSweep.vwFreq2, 3550);
        const CSensorRecord& th = *list->GetAt(1);
        EXPECT_EQ(th.SensorType, SENSOR_THERMISTOR);
        EXPECT_EQ(th.LinkedChannel, 0);
        EXPECT_EQ(th.ThermType, 2);
        EXPECT_EQ(th.m_Calibration.EnableEng, 0);
        EXPECT_EQ(th.EngUnitsOutput, 1);
    }
    // Gauge on preset B and the thermistor.
    EXPECT_EQ(r.ScanTimeMin, static_cast<DWORD>(readers::VWReadingTime(parts.presetB, 0.0, TRUE) + 300 + 15));
    EXPECT_EQ(r.ScanTimeWarning, 1765u);
}

TEST_F(ReaderSingleChannelTest, SweepLetter_ErasedCodesAndUnknown)
{
    struct Case {
        int stored, freq1, freq2;
        char letter;
        int sweepDecrement; ///< of the gauge's current sweep afterwards
        bool notice;
    } cases[] = {
        {0xFF, 1200, 3550, 'B', 9, false}, {0xFF, 10000, 20000, 'U', 5, false}, {2, 1200, 3550, 'C', 19, false},
        {5, 1200, 3550, 'F', 2, false},    {'U', 1200, 3550, 'U', 5, false},    {3, 1300, 3000, 3, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        sim::SimSingleChannelSettings s;
        s.sweepLetter = c.stored;
        s.freq1 = c.freq1;
        s.freq2 = c.freq2;
        Use(s);
        ASSERT_EQ(1, Read());
        const CSensorRecord& vw = *parts.sensorsRead[0];
        EXPECT_EQ(vw.m_SweepLetter, c.letter);
        EXPECT_EQ(vw.m_CurrentSweep.Decrement, c.sweepDecrement);
        EXPECT_EQ(queries.notices, c.notice ? (Posts{{38, 0}}) : Posts{});
        EXPECT_DOUBLE_EQ(vw.vwFreq1Sq, c.freq1 * static_cast<double>(c.freq1) / 1000.0);
        EXPECT_DOUBLE_EQ(vw.vwFreq2Sq, c.freq2 * static_cast<double>(c.freq2) / 1000.0);
        // A letter that names no sweep keeps the gauge's frequencies; its scan time is preset B's.
        if (c.notice) {
            EXPECT_EQ(vw.m_CurrentSweep.vwFreq1, 1300);
            EXPECT_EQ(parts.rec.ScanTimeMin,
                      static_cast<DWORD>(readers::VWReadingTime(parts.presetB, 0.0, TRUE) + 315));
        }
    }
}

TEST_F(ReaderSingleChannelTest, MemoryPointers_OutOfRangeIsTwoWithoutTheSuccessCode)
{
    struct Case {
        uint32_t start, end;
        int result;
        Posts posts;
    } cases[] = {{131071, 131071, 1, {{49, 0}}}, {131072, 0, 2, {}}, {0, 0xFFFFFFFF, 2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        sim::SimSingleChannelSettings s;
        s.startPointer = c.start;
        s.endPointer = c.end;
        Use(s);
        EXPECT_EQ(c.result, Read());
        EXPECT_EQ(host.Posts(), c.posts);
        EXPECT_EQ(parts.sensorsWork.GetSize(), 2); // the read went on
    }
}

TEST_F(ReaderSingleChannelTest, Calibration_LimitsAndAFailedBlock)
{
    sim::SimSingleChannelSettings s;
    s.polyA = 10000000.0f;
    s.polyB = 10000001.0f;
    s.tempCal = -10000001.0f;
    s.unitsType = 10;
    s.unitsInput = 9;
    s.enableEng = 2;
    Use(s);
    ASSERT_EQ(1, Read());
    const CCalibrationRecord& c = parts.sensorsWork[0]->m_Calibration;
    EXPECT_FLOAT_EQ(c.PolyA, 10000000.0f);
    EXPECT_FLOAT_EQ(c.PolyB, -1.0f);
    EXPECT_FLOAT_EQ(c.TempCal, 0.0f);
    EXPECT_EQ(c.UnitsType, 0);
    EXPECT_EQ(c.UnitsInput, 9);
    EXPECT_EQ(c.EnableEng, 0);
    EXPECT_EQ(parts.sensorsWork[0]->EngUnitsOutput, 0);

    // A block that does not arrive leaves the new sensor's own calibration, not the bytes of the last read.
    Use(sim::SimSingleChannelSettings());
    sim.InjectFault("REB 01B0", sim::SimFault::BadCheckByte(), 1);
    ASSERT_EQ(1, Read());
    const CCalibrationRecord fresh;
    EXPECT_FLOAT_EQ(parts.sensorsRead[0]->m_Calibration.PolyA, fresh.PolyA);
    EXPECT_FLOAT_EQ(parts.sensorsRead[0]->m_Calibration.LinearCal, fresh.LinearCal);
}

TEST_F(ReaderSingleChannelTest, Failures_EachReadEndsItWithNothingPosted)
{
    struct Case {
        const char* prefix;
        int sensorsLeft;
    } cases[] = {
        {"RE 80", 0},    // the gauge's frequencies
        {"REB 0073", 0}, // the custom sweep block
        {"RE 45", 1},    // the thermistor type: the gauge alone stays
        {"REB 012F", 2}, // the schedule block
        {"RE 96", 2},    // the radio network status
        {"RE 100", 2},   // the start time
        {"RCR 0", 2},    // the CPU RAM
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        sim.ClearFaults();
        Use(sim::SimSingleChannelSettings());
        sim.InjectFault(c.prefix, sim::SimFault::NoReply(), -1);
        EXPECT_EQ(0, Read());
        EXPECT_TRUE(host.Posts().empty());
        EXPECT_EQ(parts.sensorsRead.GetSize(), c.sensorsLeft);
        EXPECT_EQ(parts.sensorsWork.GetSize(), c.sensorsLeft);
        EXPECT_TRUE(CommandsStarting("TU").empty());
    }
    // Queries without an answer do not stop it.
    sim.ClearFaults();
    Use(sim::SimSingleChannelSettings());
    sim.InjectFault("VWU", sim::SimFault::NoReply(), -1);
    sim.InjectFault("RT", sim::SimFault::NoReply(), -1);
    EXPECT_EQ(1, Read());
    sim.ClearFaults();
}

TEST_F(ReaderSingleChannelTest, Read_NeverWakesOrSendsTheLoggerToSleep)
{
    Use(sim::SimSingleChannelSettings());
    ASSERT_EQ(1, Read());
    EXPECT_TRUE(CommandsStarting("#").empty());
}

// The connected-logger object's own read: its queries fill the record, and a clock past 2038 reads.
TEST_F(ReaderSingleChannelTest, LoggerObject_ReadsTheQueriesAndAClockPast2038)
{
    parts.serial.ClosePort();
    CLogger logger;
    ASSERT_EQ(1, logger.m_Serial.OpenPort(test_support::kSimPort, 115200));
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    sim::SimSingleChannelSettings s;
    s.Apply(sim);
    ASSERT_EQ(1, logger.ReadSettingsSingleChannel());
    const CLoggerRecord& r = logger.m_CurrentRecord;
    EXPECT_EQ(r.m_LoggerTime, CTime(2039, 1, 2, 3, 4, 5));
    EXPECT_EQ(r.LoggerLabel, L"Weir 2");
    EXPECT_EQ(r.SerialNumber, L"31705555");
    EXPECT_FLOAT_EQ(r.Firmware, 2.10f);
    EXPECT_EQ(r.StopOnMemFull, 1);
    EXPECT_EQ(r.m_strWord270, L"5");
    EXPECT_EQ(r.m_CurrentInterval, 1);
    EXPECT_EQ(logger.m_CurrentSensors.GetSize(), 2);
    EXPECT_EQ(logger.m_DesiredSensors.GetSize(), 2);

    s.clock = "99/12/31 23:59:59";
    s.Apply(sim);
    ASSERT_EQ(1, logger.ReadSettingsSingleChannel());
    EXPECT_EQ(logger.m_CurrentRecord.m_LoggerTime, CTime(2099, 12, 31, 23, 59, 59));
    logger.m_Serial.ClosePort();
}

} // namespace
