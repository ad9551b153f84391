// The data-file viewer over a 100,000-row VQ3520 file, through the file view as a user opens it on the 480 x 640
// screen: View File until the first page is shown, then the scroll bar's end until the last page is shown. Each is
// printed over the time to read the same file line by line (std::getline). Goals: first page at most 0.05, last page at
// most 1.5, from the fastest repetitions. The file's part of the first page (the reader's open, header, first row
// and a page of rows split into fields, without the window) is printed the same way, to tell it from the window's
// making and filling.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "logger/download/DataFileReader.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "ui/tools/DlgFileView.h"

namespace {

constexpr int kRows = 100000;
using Clock = std::chrono::steady_clock;
double g_bestRead = 1e9, g_bestFirst = 1e9, g_bestLast = 1e9, g_bestReaderFirst = 1e9;

std::string g_root;
std::string g_path;

void WriteFile()
{
    std::ofstream out(g_path, std::ios::binary);
    out << "Model,VQ3520\r\nName,Dam West\r\nSerial Number,1234\r\nFirmware Version,3.12,Software Version,2.67\r\n"
           "Sampling Status,LOGGING\r\nSampling Rate,FIXED\r\nCurrent Interval,0:15:0\r\n"
           "Start Time,2021/08/04,10:30:00\r\nCurrent Time,2024/09/21,02:41:05\r\nNumber Of Sensors,10\r\n"
           "Number Of Records,"
        << kRows
        << "\r\nSensor Upload Num / Status Code,3,0,0,4\r\n\r\n\r\n\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"P1\"\r\n"
           "\"UNITS->\",,\"Volts\",\"EU\",\"B Units\",\"kPa\",\"deg F\",\"deg F\",\"B "
           "Units\",\"F\",\"mA\",\"%\",\"X\",,\r\n";
    char row[256];
    for (int r = 1; r <= kRows; ++r) {
        std::snprintf(
            row, sizeof row,
            "2021/08/%02d %02d:%02d:00,%d,3.%02d,%.6f,%.2f,%.6f,%.2f,%.2f,12.50,%.3f,%.6f,%.3f,0.007812,,,,\r\n",
            1 + r / 96 % 28, r / 4 % 24, r % 4 * 15, r, 30 + r % 7, 1376.8 - r % 100, 3100.0, -12.3, 100.7, 88.7, 122.0,
            6.0, 90.0);
        out << row;
    }
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_ReadLineByLine(benchmark::State& state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::ifstream in(g_path, std::ios::binary);
        std::string line;
        long long n = 0;
        while (std::getline(in, line))
            ++n;
        benchmark::DoNotOptimize(n);
        g_bestRead = std::min(g_bestRead, Seconds(t0, Clock::now()));
    }
}

void BM_ReaderFirstPage(benchmark::State& state)
{
    constexpr int kPage = 21; // the table's page on the 480 x 640 screen
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CDataFileReader reader;
        reader.m_strPath = L"\\My Documents\\Morvane\\big.csv";
        int parsed = 0;
        if (reader.Open() && reader.ReadHeader() && reader.FindFirstRecord() && reader.ReadRecords(1, kPage)) {
            for (int i = 0; i < kPage; ++i)
                parsed += reader.ParseRecord(i);
        }
        reader.Close();
        g_bestReaderFirst = std::min(g_bestReaderFirst, Seconds(t0, Clock::now()));
        if (parsed != kPage)
            state.SkipWithError("the first page does not read");
    }
}

void BM_ViewerFirstAndLastPage(benchmark::State& state)
{
    for (auto _ : state) {
        CDlgFileView view;
        double first = 0, last = 0;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            auto* v = dynamic_cast<CDlgFileView*>(pDlg);
            platform::test::Pick(v, CDlgFileView::IDC_FILES, v->m_listFiles.FindStringExact(-1, L"big.csv"));
            Clock::time_point t0;
            platform::test::OnNextModal([&](CWnd* pTable) {
                auto* t = dynamic_cast<CDlgDataView*>(pTable);
                first = Seconds(t0, Clock::now());
                const auto t1 = Clock::now();
                t->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), (LPARAM)t->m_scroll.GetSafeHwnd());
                last = Seconds(t1, Clock::now());
                if (t->m_list.GetItemText(t->m_nPageSize - 1, 0) != CString(std::to_string(kRows).c_str()))
                    state.SkipWithError("the last page does not end on the last record");
                pTable->SendMessage(WM_COMMAND, IDCANCEL, 0);
            });
            t0 = Clock::now();
            platform::test::Click(v, CDlgFileView::IDC_VIEW);
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        view.DoModal();
        g_bestFirst = std::min(g_bestFirst, first);
        g_bestLast = std::min(g_bestLast, last);
    }
}

} // namespace

BENCHMARK(BM_ReadLineByLine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReaderFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ViewerFirstAndLastPage)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/morvane-bench-XXXXXX";
    g_root = mkdtemp(tmpl);
    platform::SetDeviceRootForTest(g_root);
    platform::test::Install();
    platform::test::UseVirtualClock();
    platform::SetScreenSize(480, 640);
    std::filesystem::create_directories(platform::ToLinuxPath(L"\\My Documents\\Morvane"));
    g_path = platform::ToLinuxPath(L"\\My Documents\\Morvane\\big.csv");
    WriteFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("first page / line-by-line read: %.4f (goal 0.05)\n", g_bestFirst / g_bestRead);
    std::printf("last page / line-by-line read: %.4f (goal 1.5)\n", g_bestLast / g_bestRead);
    std::printf("the file's part of the first page / line-by-line read: %.4f\n", g_bestReaderFirst / g_bestRead);
    platform::test::Uninstall();
    platform::SetDeviceRootForTest("");
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return 0;
}
