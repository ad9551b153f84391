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
#include "GoldenFiles.h"
#include "logger/CommWorker.h"
#include "platform/TestDriver.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimPages.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SimPort.h"

namespace worker_test {

using download_test::FirstDifference;
using download_test::Golden;
using download_test::kFirstPage;
using download_test::kRecords;
using download_test::kStart;
using download_test::Readings;
using download_test::WithoutClockLine;

constexpr int kPerPage = 13;
constexpr uint32_t kCounter23 = 4; // the counter at RAM 23 that the header prints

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

using test_support::CRecordingWnd;

class WorkerTest : public download_test::TempRootTest {
protected:
    void SetUp() override
    {
        download_test::TempRootTest::SetUp();
        platform::test::Install();
        ASSERT_TRUE(test_support::OpenOnVirtualSim(simLogger, logger.m_Serial));
        sim::RegisterDownloadCommands(simLogger, &simState, "INFO,VQ3520B,1234,settings text\r\n");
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
        test_support::CloseVirtualSim(simLogger);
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
