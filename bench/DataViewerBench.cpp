// The data-file viewer over a 100,000-row VQ3520 file, through the file view as a user opens it on the 480 x 640
// screen: View File until the first page is painted, then the scroll bar's end until the last page is painted (each
// painted as the window system paints it: the table window rendered whole, as Qt's grab renders a window). The first
// page is printed over a bare Qt table of the same size painting the same cells (made, filled, shown and rendered the
// same way; goal at most 1.3), and both pages over the time to read the same file line by line (std::getline; goal
// for the last page at most 1.5), from the fastest repetitions. The file's part of the first page
// (the reader's open, header, first row and a page of rows split into fields, without the window) is printed over
// the line-by-line read too, to tell it from the window's making, filling and painting.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "logger/download/DataFileReader.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "ui/tools/DlgFileView.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

namespace {

constexpr int kRows = 100000;
using Clock = std::chrono::steady_clock;
double g_bestRead = 1e9, g_bestFirst = 1e9, g_bestLast = 1e9, g_bestReaderFirst = 1e9, g_bestBare = 1e9;

// What the viewer's first page showed: its headings and cells, and the table's size, for the bare Qt table.
struct ShownPage {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> cells;
    int width = 0, height = 0;
};
ShownPage g_shown;

// Renders the window whole as the window system paints it (Qt's grab, the test driver's pixel read).
void Paint(CWnd* pWnd)
{
    benchmark::DoNotOptimize(platform::test::GrabPixel(pWnd, 0, 0));
}

void KeepShownPage(CDlgDataView* t)
{
    if (!g_shown.cells.empty())
        return;
    CRect r;
    t->m_list.GetClientRect(&r);
    g_shown.width = r.Width();
    g_shown.height = r.Height();
    const int columns = t->m_list.GetHeaderCtrl()->GetItemCount();
    for (int c = 0; c < columns; ++c) {
        wchar_t text[128] = {};
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = 127;
        t->m_list.GetColumn(c, &col);
        g_shown.headings.push_back(CString(text).ToUtf8());
    }
    for (int row = 0; row < t->m_list.GetItemCount(); ++row) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c)
            cells.push_back(t->m_list.GetItemText(row, c).ToUtf8());
        g_shown.cells.push_back(cells);
    }
}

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
                Paint(pTable);
                first = Seconds(t0, Clock::now());
                KeepShownPage(t);
                const auto t1 = Clock::now();
                t->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), (LPARAM)t->m_scroll.GetSafeHwnd());
                Paint(pTable);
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

// A bare Qt table of the viewer's size with the cells of its first page: made, filled, shown and rendered.
void BM_BareQtTableFirstPage(benchmark::State& state)
{
    if (g_shown.cells.empty()) {
        state.SkipWithError("the viewer's first page was not kept (run the viewer first)");
        return;
    }
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QTableWidget table(static_cast<int>(g_shown.cells.size()), static_cast<int>(g_shown.headings.size()));
        QStringList headings;
        for (const std::string& h : g_shown.headings)
            headings << QString::fromStdString(h);
        table.setHorizontalHeaderLabels(headings);
        table.verticalHeader()->hide();
        for (size_t r = 0; r < g_shown.cells.size(); ++r)
            for (size_t c = 0; c < g_shown.cells[r].size(); ++c)
                table.setItem(static_cast<int>(r), static_cast<int>(c),
                              new QTableWidgetItem(QString::fromStdString(g_shown.cells[r][c])));
        table.resize(g_shown.width, g_shown.height);
        table.show();
        benchmark::DoNotOptimize(table.grab().toImage().pixel(0, 0));
        g_bestBare = std::min(g_bestBare, Seconds(t0, Clock::now()));
    }
}

} // namespace

BENCHMARK(BM_ReadLineByLine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReaderFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ViewerFirstAndLastPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareQtTableFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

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
    std::printf("first painted page / bare Qt table of the same cells: %.3f (goal 1.3)\n", g_bestFirst / g_bestBare);
    std::printf("first painted page / line-by-line read: %.4f\n", g_bestFirst / g_bestRead);
    std::printf("last painted page / line-by-line read: %.4f (goal 1.5)\n", g_bestLast / g_bestRead);
    std::printf("the file's part of the first page / line-by-line read: %.4f\n", g_bestReaderFirst / g_bestRead);
    platform::test::Uninstall();
    platform::SetDeviceRootForTest("");
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return 0;
}
