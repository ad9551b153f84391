#pragma once
// Downloads and dumps through the communication worker against the simulated logger: a CLogger open on the
// simulator's pseudo-terminal, set up as connected to the VQ3520 of the download tests (the same records and sensors,
// so a whole download gives the golden files), a worker driven pass by pass on the test thread, and a window that
// records the worker's posts.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DownloadTestSupport.h"
#include "logger/CommWorker.h"
#include "platform/Messages.h"
#include "platform/SerialPort.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimPages.h"

namespace worker_test {

constexpr int kSimPort = 44;
constexpr int kFirstPage = 5;
constexpr int kRecords = 30;           // two full pages of 13 and 4 records in the page being filled
constexpr int kPerPage = 13;
constexpr uint32_t kCounter23 = 4; // the counter at RAM 23 that the header prints
constexpr uint32_t kStart = 681388200; // 2021/08/04 10:30:00

inline std::string Golden(const char* name)
{
    std::ifstream in(std::string(MORVANE_DOWNLOAD_GOLDEN) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The "Current Time" line holds the handheld's clock.
inline std::string WithoutClockLine(const std::string& bytes)
{
    const size_t at = bytes.find("Current Time,");
    if (at == std::string::npos) {
        return bytes;
    }
    const size_t end = bytes.find("\r\n", at);
    return bytes.substr(0, at) + "Current Time,<clock>" + bytes.substr(end);
}

// The golden file cut after its header, table and the first `rows` data rows (each row one line).
inline std::string GoldenWithRows(const char* name, int rows)
{
    const std::string all = WithoutClockLine(Golden(name));
    const int total = kRecords;
    size_t end = all.size();
    for (int i = 0; i < total - rows; ++i) {
        end = all.rfind("\r\n", end - 3) + 2;
    }
    return all.substr(0, end);
}

// "" when equal, else the first line in which they differ.
inline std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    size_t start = 0;
    for (int line = 1;; ++line) {
        const size_t e = expected.find('\n', start), a = actual.find('\n', start);
        const std::string le = expected.substr(start, e == std::string::npos ? e : e - start + 1);
        const std::string la = actual.substr(start, a == std::string::npos ? a : a - start + 1);
        if (le != la)
            return "line " + std::to_string(line) + ": expected [" + le + "] got [" + la + "]";
        if (e == std::string::npos)
            return "";
        start = e + 1;
    }
}

// The readings of the download tests (their golden files).
inline std::vector<sim::SimRecord> Readings()
{
    std::vector<sim::SimRecord> records;
    for (int i = 0; i < kRecords; ++i) {
        sim::SimRecord r;
        r.seconds = kStart + static_cast<uint32_t>(i) * 900;
        const int tempCode = 1000 + 215 + i;
        r.flags[0] = static_cast<uint8_t>((9 << 3) | ((tempCode >> 8) & 7) | (i == 0 ? 0x80 : 0));
        r.flags[1] = static_cast<uint8_t>(tempCode & 0xFF);
        r.flags[2] = static_cast<uint8_t>((i % 8) << 4 | (i == 7 ? 0x80 : 0));
        r.flags[3] = 0;
        r.values = {
            sim::SimCodeHundredths(2500.0 + i * 1.25),
            sim::SimCodeHundredths(i == 12 ? 99.5 : 3100.0 - i * 2.5),
            sim::SimCodeHundredths(1800.0 + i),
            sim::SimCodeThermistor(16000 - i * 40),
            sim::SimCodeThermistor(i == 20 ? 32700 : 9000 + i * 25),
            sim::SimCodeHundredths(0.0),
            sim::SimCodeRaw16(0x8F, 15936 + i * 100),
            sim::SimCodeRaw16(0x8F, i == 5 ? -400 : 7968 + i * 50),
            sim::SimCodeHundredths(45.5 + i * 0.5),
            sim::SimCodeRaw20(0xE0, 0x01000 + i * 16),
        };
        records.push_back(r);
    }
    return records;
}

class CRecordingWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> m_status;
    std::vector<std::pair<WPARAM, LPARAM>> m_notify;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LOGGER_STATUS)
            m_status.emplace_back(wParam, lParam);
        else if (message == WM_LOGGER_NOTIFY)
            m_notify.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int Status(WPARAM code, LPARAM detail) const
    {
        return static_cast<int>(std::count(m_status.begin(), m_status.end(), std::make_pair(code, detail)));
    }
    int StatusCode(WPARAM code) const
    {
        return static_cast<int>(std::count_if(m_status.begin(), m_status.end(),
                                              [code](const std::pair<WPARAM, LPARAM>& p) { return p.first == code; }));
    }
    int Notice(WPARAM code, LPARAM detail) const
    {
        return static_cast<int>(std::count(m_notify.begin(), m_notify.end(), std::make_pair(code, detail)));
    }
};

class WorkerTest : public download_test::TempRootTest {
protected:
    void SetUp() override
    {
        download_test::TempRootTest::SetUp();
        platform::test::Install();
        platform::SetClockScale(5.0);
        ASSERT_TRUE(simLogger.Start()) << simLogger.LastError();
        sim::RegisterDownloadCommands(simLogger, &simState, "INFO,VQ3520B,1234,settings text\r\n");
        platform::SetComPortPathForTest(kSimPort, simLogger.SlavePath());
        ASSERT_EQ(1, logger.m_Serial.OpenPort(kSimPort, 115200));
        logger.m_Serial.m_nCharDelay = 0;
        logger.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        logger.m_Serial.m_bConnected = 1;
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"download test", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        logger.SetMainWndForTest(&wnd);
        logger.SetStatusWnd(&wnd);
        logger.m_pDataDownloaded = &dataDownloaded;
        worker.m_pLogger = &logger;
        ConfigureLogger();
        m_settings.useUSBPort = 1;
    }
    void TearDown() override
    {
        logger.m_decoder.m_csvFile.Close();
        logger.m_decoder.m_toa5File.Close();
        logger.m_memDump.CloseFile();
        logger.m_Serial.ClosePort();
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        simLogger.Stop();
        platform::SetComPortPathForTest(kSimPort, "");
        platform::SetClockScale(1.0);
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::TempRootTest::TearDown();
    }

    // The records in pages from firstPage on, the pointers in RAM and in the combined status.
    sim::SimStoredRecords Store(int firstPage)
    {
        const sim::SimStoredRecords s = sim::StoreRecords(simLogger, firstPage, Readings(), kCounter23);
        sim::SetMemoryStatus(simLogger, s.firstPage, s.lastPage, s.bufferRecords, kRecords);
        return s;
    }

    void ConfigureLogger()
    {
        download_test::ConfigureGoldenLogger(logger, sensors, kRecords, 0);
        logger.m_CurrentRecord.m_nMemoryStartPage = 1;
        logger.m_CurrentRecord.m_nBitReadDelay = 30;
    }

    void Enter(int state)
    {
        logger.m_Serial.m_nState = state;
        worker.m_nNextState = state;
        worker.m_bStateChanged = 1;
    }
    int State() const { return logger.m_Serial.m_nState; }
    void Deliver() { platform::PumpMessages(0); }

    // The page reads the simulator received.
    std::vector<std::string> PageReads() const
    {
        std::vector<std::string> reads;
        for (const std::string& line : simLogger.Commands())
            if (line.rfind("RPM", 0) == 0 || line.rfind("RPB", 0) == 0 || line.rfind("RPRC", 0) == 0 ||
                line.rfind("RBB", 0) == 0)
                reads.push_back(line);
        return reads;
    }

    // Passes until the worker leaves the download (or dump) states, at most n; the state it left for.
    int RunUntilLeft(int n, const std::function<void(int pass)>& between = nullptr)
    {
        for (int i = 0; i < n; ++i) {
            worker.Pass();
            Deliver();
            const int s = State();
            const bool inside = (s >= STATE_DOWNLOAD_START && s <= STATE_PAGE_DUMP_BUFFER) || s == STATE_PAGE_DUMP_INFO;
            if (!inside)
                return s;
            if (between)
                between(i);
        }
        return State();
    }

    CString CsvName() const { return logger.m_decoder.m_csvFile.GetDataFileName(); }
    CString DatName() const { return logger.m_decoder.m_toa5File.GetDataFileName(); }
    // "x.csv" -> "x_incomplete.csv".
    static CString Incomplete(const CString& name)
    {
        const int dot = name.ReverseFind(L'.');
        return name.Left(dot) + L"_incomplete" + name.Mid(dot);
    }
    static bool Exists(const CString& handheld) { return GetFileAttributes(handheld) != INVALID_FILE_ATTRIBUTES; }

    sim::SimLogger simLogger{"VQ3520"};
    sim::SimDownloadState simState;
    CLogger logger;
    CCommWorker worker;
    CRecordingWnd wnd;
    download_test::SensorSet sensors;
    std::atomic<BOOL> dataDownloaded{0};
};

} // namespace worker_test
