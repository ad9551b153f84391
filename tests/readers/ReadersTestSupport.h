#pragma once
// What the reader tests share: a reader context over small lists and buffers, a host that answers the connected-
// logger object's primitives with the plain commands over a CSerial and records the status codes posted, and a
// CSerial opened on the simulated logger with the platform clock running fast.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "comm/Serial.h"
#include "logger/readers/RadioQueries.h"
#include "logger/readers/ReaderContext.h"
#include "logger/readers/SettingsReader.h"
#include "model/LoggerMemberRecords.h"
#include "platform/Clock.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"
#include "tests/support/SimPort.h"

namespace readerstest {

/// The members a read fills, held together (what the connected-logger object holds).
struct LoggerParts {
    LoggerParts()
    {
        ctx.pSerial = &serial;
        ctx.pState = &state;
        ctx.pImage = image;
        ctx.pPage = page;
        ctx.pRecord = &rec;
        ctx.pSensorsRead = &sensorsRead;
        ctx.pSensorsWork = &sensorsWork;
        ctx.pBusRead = &busRead;
        ctx.pBusWork = &busWork;
        ctx.pBusDeviceIndex = busIndex;
        ctx.pBusAddressTexts = &busTexts;
        ctx.pModBusAddressTexts = &modBusTexts;
        ctx.pScheduleRead = scheduleRead;
        ctx.pScheduleEdit = scheduleEdit;
        ctx.pSweepPresetB = &presetB;
        ctx.pSweepPresetC = &presetC;
        ctx.pSweepPresetF = &presetF;
        ctx.pThermistors[0] = &thermistor;
        rec.Firmware = 3.12f;
        rec.MaxChannelNum = 10;
    }
    ~LoggerParts()
    {
        readers::ClearSensorList(sensorsRead);
        readers::ClearSensorList(sensorsWork);
        readers::ClearSensorList(busRead);
        readers::ClearSensorList(busWork);
    }
    LoggerParts(const LoggerParts&) = delete;
    LoggerParts& operator=(const LoggerParts&) = delete;

    CSerial serial;
    readers::CReaderState state;
    BYTE image[readers::kSettingsImageSize] = {};
    BYTE page[readers::kSensorPageSize] = {};
    CLoggerRecord rec;
    CSensorRecordList sensorsRead, sensorsWork, busRead, busWork;
    int busIndex[readers::kBusDeviceIndexSize] = {};
    CStringArray busTexts, modBusTexts;
    CIntervalEntry scheduleRead[INTERVAL_TABLE_SIZE], scheduleEdit[INTERVAL_TABLE_SIZE];
    CSweepRecord presetB{'B', 1200, 3550, 9, 2, 75, 100, 500};
    CSweepRecord presetC{'C', 450, 1200, 19, 2, 75, 100, 700};
    CSweepRecord presetF{'F', 2500, 6000, 2, 2, 75, 100, 500};
    CThermistor thermistor;
    readers::CReaderContext ctx;
};

/// The primitives with their plain commands; every post is recorded.
class TestHost : public readers::IReaderHost {
public:
    explicit TestHost(CSerial& serial) : m_serial(serial) {}

    void NotifyMain(int code, int detail) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_posts.emplace_back(code, detail);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_posts.clear();
    }
    std::vector<std::pair<int, int>> Posts() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_posts;
    }
    int ReadEE(int address, BYTE* buffer, int n) override { return ReadBytes(L"RE %X", address, buffer, n); }
    int ReadCPURam(int address, BYTE* buffer, int n) override { return ReadBytes(L"RCR %X", address, buffer, n); }
    int ReadModelName() override { return Send(L"ML"); }
    int ReadBatteryStatus() override { return Send(L"B 3"); }
    int ReadCurrentIntervalIndex() override
    {
        BYTE b = 0;
        return ReadCPURam(16, &b, 1);
    }
    int ReadLTValue() override { return Send(L"LT"); }
    int ReadClock(CTime&) override { return Send(L"RT"); }
    int ReadMemoryPointersFromRam(int& first, int& last, BYTE&) override
    {
        first = last = -1;
        return 0;
    }
    int SetRadioCommandMode(int on) override { return readers::SetRadioCommandMode(m_serial, on); }
    int ReadRadioPresent() override { return readers::ReadRadioPresent(m_serial); }
    int ReadRadioEncryptionType1() override
    {
        return readers::ReadRadioEncryption(m_serial, readers::kRadioFieldKind1);
    }
    int ReadRadioEncryptionType2() override
    {
        return readers::ReadRadioEncryption(m_serial, readers::kRadioFieldKind2);
    }
    int ReadRadioPowerLevelType1() override
    {
        return readers::ReadRadioPowerLevel(m_serial, readers::kRadioFieldKind1);
    }
    int ReadRadioPowerLevelType2() override
    {
        return readers::ReadRadioPowerLevel(m_serial, readers::kRadioFieldKind2);
    }
    int ReadRadioRetries() override { return readers::ReadRadioRetries(m_serial); }
    int ReadRadioModuleInfo(CString& text) override { return readers::ReadRadioModuleInfo(m_serial, text); }

private:
    int Send(const wchar_t* command)
    {
        char reply[8192];
        return m_serial.CmdSend(CString(command), reply, 1200);
    }
    // One command per byte; the byte is the hexadecimal number one character after the echoed command.
    int ReadBytes(const wchar_t* format, int address, BYTE* buffer, int n)
    {
        for (int i = 0; i < n; ++i) {
            CString cmd;
            cmd.Format(format, address + i);
            char reply[8192];
            if (!m_serial.CmdSend(cmd, reply, 1200))
                return 0;
            const std::string text(reply);
            const size_t at = text.find(cmd.ToUtf8());
            if (at == std::string::npos)
                return 0;
            buffer[i] = static_cast<BYTE>(std::stoul(text.substr(at + cmd.GetLength() + 1, 2), nullptr, 16));
        }
        return 1;
    }

    CSerial& m_serial;
    mutable std::mutex m_lock;
    std::vector<std::pair<int, int>> m_posts;
};

/// A reader context whose CSerial talks to a simulated VQ3520-family logger, on shared virtual time: the readers'
/// windows and pauses cost no real time and hold on a busy machine.
class SimReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test_support::OpenOnVirtualSim(sim, parts.serial));
        parts.ctx.pHost = &host;
    }
    void TearDown() override
    {
        parts.serial.ClosePort();
        test_support::CloseVirtualSim(sim);
    }
    /// Applies the fixture and sets the device type it identifies as.
    void Use(const sim::SimSettingsFixture& f, int deviceType)
    {
        f.Apply(sim);
        parts.serial.m_nDeviceType = deviceType;
        sim.ClearCommands();
    }
    /// Runs the reading procedure. A read that ends well (not the quiet one) sends "# 0" last without waiting for a
    /// reply; this waits until the simulator has taken it, so that the command log is whole when the test looks.
    int RunRead(const readers::CReaderProfile& profile, bool quiet)
    {
        const size_t before = CommandsStarting("# 0").size();
        const int result = readers::RunSettingsRead(parts.ctx, profile, quiet);
        if (result == 1 && !quiet)
            AwaitCommands("# 0", before + 1);
        return result;
    }
    /// Waits (platform clock, bounded) until n command lines beginning with prefix have arrived.
    void AwaitCommands(const std::string& prefix, size_t n) const
    {
        const DWORD start = GetTickCount();
        while (CommandsStarting(prefix).size() < n && GetTickCount() - start < 60000)
            Sleep(5);
    }
    std::vector<std::string> CommandsStarting(const std::string& prefix) const
    {
        return test_support::CommandsStarting(sim, prefix);
    }

    sim::SimLogger sim{"VQ3520"};
    LoggerParts parts;
    TestHost host{parts.serial};
};

} // namespace readerstest
