// The data-file viewer through a small opener of the test, over files the download writer makes: the file list and
// header panel, View File's refusals, and the record table's paging on small and very large files.

#include "ToolDialogsTestSupport.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "logger/download/DataFileReader.h"
#include "ui/tools/DlgFileView.h"

using namespace tools_test;
using platform::test::Click;

namespace {

using View = CDlgFileView;
using Table = CDlgDataView;

std::string Golden(const std::string& name)
{
    std::ifstream in(std::string(MORVANE_DOWNLOAD_GOLDEN) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A VQ3520 file of `records` rows in the layout of the download writer (header, channel table, units line).
std::string Vq3520File(int records, int loadCells = 0)
{
    std::string out = "Model,VQ3520\r\nName,Dam West\r\nSerial Number,1234\r\nFirmware Version,3.12,Software "
                      "Version,2.67\r\nSampling Status,LOGGING\r\nSampling Rate,FIXED\r\nCurrent Interval,0:15:0\r\n"
                      "Start Time,2021/08/04,10:30:00\r\nCurrent Time,2024/09/21,02:41:05\r\nNumber Of Sensors,3";
    if (loadCells)
        out += ",Load Cell Mode," + std::to_string(loadCells);
    out += "\r\nNumber Of Records," + std::to_string(records) +
           "\r\nSensor Upload Num / Status Code,3,0,0,4\r\n\r\n\r\n\"TIMESTAMP\",\"RECORD\",\"BATTERY\",\"P1\",\"P2\","
           "\"T1\"\r\n\"UNITS->\",,\"Volts\",\"kPa\",\"EU\",\"deg C\"";
    if (loadCells)
        out += ",,\"kN\",\"deg C\",\"kN\",\"deg C\"";
    out += ",\r\n";
    char row[160];
    for (int r = 1; r <= records; ++r) {
        std::snprintf(row, sizeof row, "2021/08/%02d %02d:%02d:00,%d,3.%02d,%.2f,%.2f,%.1f", 1 + r / 96 % 28,
                      r / 4 % 24, r % 4 * 15, r, 30 + r % 7, 100.0 + r % 100, 3000.0 - r % 50, 21.5);
        out += row;
        if (loadCells)
            out += ",,150.5,21.4,151.0,21.6";
        out += ",\r\n";
    }
    return out;
}

TEST(DataTableArithmetic, ScaleRangeAndPageSteps)
{
    EXPECT_EQ(Table::Scale(32767), 1.0);
    EXPECT_DOUBLE_EQ(Table::Scale(100000), 100000 / 32767.0);
    EXPECT_EQ(Table::ScrollMaximum(20, 12, 1.0), 9);
    EXPECT_EQ(Table::FirstRecordAt(9, 1.0, 20, 12), 9);
    EXPECT_EQ(Table::StepUnit(100000), 61);
    EXPECT_EQ(Table::StepUnit(20), 1);
    const struct {
        int repeat, current, step;
    } steps[] = {{1, 1, 1}, {2, 1, 61}, {3, 61, 305}, {4, 305, 305}, {5, 305, 610}, {9, 610, 610}};
    for (const auto& s : steps)
        EXPECT_EQ(Table::PageStep(s.repeat, 61, s.current), s.step) << s.repeat;
    // The last position shows a full last page whatever the scale rounds to.
    for (const int records : {32768, 32800, 65535, 100000, 99999, 1000003}) {
        for (const int page : {12, 13, 17}) {
            const double scale = Table::Scale(records);
            const int max = Table::ScrollMaximum(records, page, scale);
            EXPECT_LE(max, Table::kScrollUnits + 1);
            EXPECT_EQ(Table::FirstRecordAt(max, scale, records, page), records - page + 1) << records << " " << page;
        }
    }
    // A header's record count near the int limit overflows nothing.
    EXPECT_GT(Table::StepUnit(INT_MAX), 1);
    const double big = Table::Scale(INT_MAX);
    EXPECT_EQ(Table::FirstRecordAt(Table::ScrollMaximum(INT_MAX, 12, big), big, INT_MAX, 12), INT_MAX - 11);
}

class DataViewerTest : public ToolDialogTest {
protected:
    void Put(const char* name, const std::string& bytes)
    {
        ASSERT_TRUE(WriteBytes((CString(kDataFolder) + CString(name)).GetString(), bytes));
    }
    // Runs the file view; `script` works it, then it is closed.
    void RunView(const std::function<void(View*)>& script)
    {
        View dlg;
        dlg.m_strPlace = L"Main Memory";
        platform::test::OnNextModal([&](CWnd* pDlg) {
            script(dynamic_cast<View*>(pDlg));
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0); // the caption's close box
        });
        dlg.DoModal();
    }
    // View File on `name`; `script` gets the record table.
    void ViewFile(View* v, const wchar_t* name, const std::function<void(Table*)>& script)
    {
        const int i = v->m_listFiles.FindStringExact(-1, name);
        ASSERT_GE(i, 0);
        ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, i));
        ASSERT_NE(v->m_nModel, 0) << v->m_reader.m_strError.ToUtf8() << " sel " << v->m_nSel << " of " << i;
        platform::test::OnNextModal([script](CWnd* pDlg) {
            script(dynamic_cast<Table*>(pDlg));
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0); // the caption's close box
        });
        ASSERT_TRUE(Click(v, View::IDC_VIEW));
        ASSERT_EQ(platform::test::PendingModalScripts(), 0u) << "the table did not open: " << [&] {
            std::string out;
            for (const CString& b : BoxTexts())
                out += b.ToUtf8() + "; ";
            for (const CString& m : platform::test::MissingTemplates())
                out += "missing " + m.ToUtf8() + "; ";
            return out;
        }();
        EXPECT_FALSE(v->m_reader.m_bOpen) << "the file is closed after the table";
    }
    static std::vector<CString> Files(View* v)
    {
        std::vector<CString> out;
        for (int i = 0; i < v->m_listFiles.GetCount(); ++i) {
            CString t;
            v->m_listFiles.GetText(i, t);
            out.push_back(t);
        }
        return out;
    }
    static CString Cell(CListCtrl& list, int row, int col) { return list.GetItemText(row, col); }
    static void Scroll(Table* t, UINT code, int pos = 0)
    {
        t->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), (LPARAM)t->m_scroll.GetSafeHwnd());
    }
};

TEST_F(DataViewerTest, EmptyFolder_LabelsOnly_NoFilesToView)
{
    RunView([&](View* v) {
        EXPECT_EQ(v->m_listFiles.GetCount(), 0);
        ASSERT_EQ(v->m_listInfo.GetItemCount(), 10);
        EXPECT_EQ(Cell(v->m_listInfo, 0, 0), CString(L"Name :"));
        EXPECT_EQ(Cell(v->m_listInfo, 9, 0), CString(L"Number Of Records :"));
        EXPECT_EQ(Cell(v->m_listInfo, 9, 1), CString());
        EXPECT_EQ(platform::test::Text(v, View::IDC_PLACE), CString(L"Main Memory"));
        platform::test::AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(v, View::IDC_VIEW));
        ASSERT_TRUE(Click(v, View::IDC_NEXT)); // nothing to move to
    });
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"No files to view."}));
}

// Only regular CSV files are listed; the header panel, the arrows that wrap, and a file whose header does not read.
TEST_F(DataViewerTest, FileListHeaderPanelAndArrows)
{
    Put("vq3520.csv", Golden("vq3520.csv"));
    Put("broken.csv", "Model,NOSUCH\r\n");
    Put("notes.txt", "x");
    CreateDirectory(L"\\My Documents\\Morvane\\old.csv", nullptr);
    RunView([&](View* v) {
        std::vector<CString> files = Files(v);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<CString>{L"broken.csv", L"vq3520.csv"}));
        const int good = v->m_listFiles.FindStringExact(-1, L"vq3520.csv");
        ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, good));
        EXPECT_EQ(platform::test::Text(v, View::IDC_INFO_TITLE), CString(L"File Information : \nvq3520.csv"));
        ASSERT_EQ(v->m_listInfo.GetItemCount(), 10);
        EXPECT_EQ(Cell(v->m_listInfo, 1, 1), CString(L"1234"));
        EXPECT_EQ(Cell(v->m_listInfo, 7, 1), CString(L"N/A"));
        EXPECT_EQ(Cell(v->m_listInfo, 9, 1), CString(L"30"));
        // The arrows wrap around the list.
        ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, 1));
        ASSERT_TRUE(Click(v, View::IDC_NEXT));
        EXPECT_EQ(v->m_listFiles.GetCurSel(), 0);
        ASSERT_TRUE(Click(v, View::IDC_PREV));
        EXPECT_EQ(v->m_listFiles.GetCurSel(), 1);
        const int bad = v->m_listFiles.FindStringExact(-1, L"broken.csv");
        ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, bad));
        ASSERT_EQ(v->m_listInfo.GetItemCount(), 1);
        EXPECT_EQ(Cell(v->m_listInfo, 0, 0), CString(L"Error reading file header."));
        platform::test::AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(v, View::IDC_VIEW));
    });
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Can not view file\nError in file format."}));
}

// 20 records: the scroll bar runs to records - page + 1, line down stops there and the last page is full.
TEST_F(DataViewerTest, TwentyRecords_LastPageIsFull)
{
    Put("short.csv", Vq3520File(20));
    RunView([&](View* v) {
        ViewFile(v, L"short.csv", [&](Table* t) {
            const int page = t->m_nPageSize;
            ASSERT_GE(page, 4) << [&] {
                CRect rc;
                t->m_list.GetClientRect(&rc);
                return rc.Height();
            }();
            ASSERT_LT(page, 20);
            EXPECT_TRUE(t->m_scroll.IsWindowVisible());
            EXPECT_EQ(platform::test::Text(t, Table::IDC_COUNT), CString(L"Number of records: 20,     1"));
            EXPECT_EQ(t->m_si.nMax, 20 - page + 1);
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(L"1"));
            EXPECT_EQ(Cell(t->m_list, 0, 2), CString(L"101.00"));
            EXPECT_EQ(t->m_list.GetHeaderCtrl()->GetItemCount(), 5);
            Scroll(t, SB_BOTTOM);
            Scroll(t, SB_LINEDOWN);
            EXPECT_EQ(t->m_si.nPos, 20 - page + 1);
            ASSERT_EQ(t->m_list.GetItemCount(), page);
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(std::to_string(20 - page + 1).c_str()));
            EXPECT_EQ(Cell(t->m_list, page - 1, 0), CString(L"20"));
            EXPECT_EQ(Cell(t->m_list, page - 1, 2), CString(L"120.00"));
            CString line;
            line.Format(L"Number of records: 20, %6d", 20 - page + 1);
            EXPECT_EQ(platform::test::Text(t, Table::IDC_COUNT), line);
            Scroll(t, SB_TOP);
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(L"1"));
            // A drag rereads the file only when it ends.
            Scroll(t, SB_THUMBTRACK, 2);
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(L"1"));
            Scroll(t, SB_ENDSCROLL);
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(L"2"));
        });
    });
}

// The single-channel logger's own layout and a load-cell file, as the download writes them.
TEST_F(DataViewerTest, SingleChannelAndLoadCellColumns)
{
    Put("legacy.csv", Golden("single/legacy_plain.csv"));
    Put("cells.csv", Vq3520File(5, 2));
    RunView([&](View* v) {
        ViewFile(v, L"legacy.csv", [&](Table* t) {
            EXPECT_EQ(t->m_list.GetHeaderCtrl()->GetItemCount(), 5);
            EXPECT_FALSE(t->m_scroll.IsWindowVisible() && t->m_nRecords <= t->m_nPageSize);
            ASSERT_GE(t->m_list.GetItemCount(), 1);
            EXPECT_EQ(Cell(t->m_list, 0, 1).GetLength(), 14);
        });
        ViewFile(v, L"cells.csv", [&](Table* t) {
            EXPECT_FALSE(t->m_scroll.IsWindowVisible());
            EXPECT_EQ(platform::test::Text(t, Table::IDC_COUNT), CString());
            ASSERT_EQ(t->m_list.GetItemCount(), 5);
            EXPECT_EQ(t->m_list.GetHeaderCtrl()->GetItemCount(), 2 + 4);
            EXPECT_EQ(Cell(t->m_list, 0, 2), CString(L"150.5"));
            EXPECT_EQ(Cell(t->m_list, 4, 5), CString(L"21.6"));
        });
    });
}

// 100,000 records: the scroll bar is scaled, the step unit is 61 and the fifth page down in a row moves 610 pages.
TEST_F(DataViewerTest, HundredThousandRecords_ScaledScrolling)
{
    Put("big.csv", Vq3520File(100000));
    RunView([&](View* v) {
        ViewFile(v, L"big.csv", [&](Table* t) {
            EXPECT_DOUBLE_EQ(t->m_dScale, 100000 / 32767.0);
            EXPECT_EQ(t->m_nStepUnit, 61);
            const int page = t->m_nPageSize;
            int expected = 1;
            const int moves[] = {1, 61, 305, 305, 610, 610};
            for (const int m : moves) {
                Scroll(t, SB_PAGEDOWN);
                expected = std::min(expected + page * m, t->m_si.nMax);
                EXPECT_EQ(t->m_si.nPos, expected) << m;
            }
            Scroll(t, SB_ENDSCROLL);
            EXPECT_EQ(t->m_nPageStep, 1);
            Scroll(t, SB_BOTTOM);
            EXPECT_EQ(Cell(t->m_list, page - 1, 0), CString(L"100000"));
            EXPECT_EQ(Cell(t->m_list, page - 1, 2), CString(L"100.00")); // record 100000's own first value
            const int first = 100000 - page + 1;
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(std::to_string(first).c_str()));
            EXPECT_EQ(Cell(t->m_list, 0, 2), CString(std::to_string(100 + first % 100).c_str()) + L".00");
            // Back up through the file and to the middle: each page holds the records of its place.
            Scroll(t, SB_PAGEUP);
            Scroll(t, SB_THUMBPOSITION, t->m_si.nMax / 2);
            const int middle = t->m_nFirstRecord;
            EXPECT_EQ(Cell(t->m_list, 0, 0), CString(std::to_string(middle).c_str()));
            EXPECT_EQ(Cell(t->m_list, 0, 2), CString(std::to_string(100 + middle % 100).c_str()) + L".00");
        });
    });
}

// A file that refuses to be read after its header and first rows (a failing card): the table stays empty and says
// why, once however the user scrolls.
TEST_F(DataViewerTest, FileThatRefusesToBeRead_IsToldOnce)
{
    struct ReadFault {
        ~ReadFault() { platform::SetFileReadFaultForTest(L"", 0, 0); }
    } fault;
    Put("big.csv", Vq3520File(3000));
    RunView([&](View* v) {
        ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, v->m_listFiles.FindStringExact(-1, L"big.csv")));
        platform::SetFileReadFaultForTest(L"big.csv", 4096, EIO);
        platform::test::AnswerNextMessageBox(IDOK);
        platform::test::OnNextModal([&](CWnd* pDlg) {
            auto* t = dynamic_cast<Table*>(pDlg);
            EXPECT_EQ(t->m_list.GetItemCount(), 0);
            Scroll(t, SB_BOTTOM);
            Scroll(t, SB_PAGEUP);
            EXPECT_EQ(t->m_list.GetItemCount(), 0);
            pDlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_TRUE(Click(v, View::IDC_VIEW));
    });
    EXPECT_EQ(BoxTexts(),
              (std::vector<CString>{
                  L"The data file \\My Documents\\Morvane\\big.csv could not be read (Input/output error)."}));
}

// Both dialogs on both screens with a real file (tests/ui/FileView_*.png, DataView_*.png).
TEST_F(DataViewerTest, Pictures_BothScreens)
{
    Put("VQ3520_1234_20240921_024105.csv", Vq3520File(200));
    Put("VQ3170_31701234_20230327_090500.csv", Golden("single/legacy_plain.csv"));
    OnBothScreens([&](bool small) {
        RunView([&](View* v) {
            ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES,
                                             v->m_listFiles.FindStringExact(-1, L"VQ3520_1234_20240921_024105.csv")));
            Picture(v, small ? "FileView_240x320" : "FileView_480x640");
            ExpectControlsInsideAndApart(v);
            // The header panel does not scroll: its last row ("Number Of Records :") is seen whole.
            CRect client, last;
            v->m_listInfo.GetClientRect(&client);
            ASSERT_TRUE(v->m_listInfo.GetItemRect(v->m_listInfo.GetItemCount() - 1, &last, LVIR_BOUNDS));
            EXPECT_LE(last.bottom, client.bottom) << (small ? "240 x 320" : "480 x 640");
            // Every label shows whole in its column, and every value whole inside the panel.
            CListCtrl& info = v->m_listInfo;
            CClientDC dc(&info);
            CFont* old = dc.SelectObject(info.GetFont());
            for (int row = 0; row < info.GetItemCount(); ++row) {
                const CString label = info.GetItemText(row, 0), value = info.GetItemText(row, 1);
                EXPECT_LE(dc.GetTextExtent(label).cx + 4, info.GetColumnWidth(0)) << label.ToUtf8();
                EXPECT_LE(info.GetColumnWidth(0) + dc.GetTextExtent(value).cx + 4, client.Width()) << value.ToUtf8();
            }
            dc.SelectObject(old);
            ViewFile(v, L"VQ3520_1234_20240921_024105.csv", [&](Table* t) {
                Scroll(t, SB_PAGEDOWN);
                Picture(t, small ? "DataView_240x320" : "DataView_480x640");
                ExpectControlsInsideAndApart(t);
            });
        });
    });
}

// Without a title bar (a bare X server) each viewer closes with the OK of its caption row, on both screens.
TEST_F(DataViewerTest, OkInTheCaptionRowClosesBothViewers_BothScreens)
{
    Put("VQ3520_1234_20240921_024105.csv", Vq3520File(20));
    OnBothScreens([&](bool small) {
        View dlg;
        dlg.m_strPlace = L"Main Memory";
        bool tableClosed = false;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            auto* v = dynamic_cast<View*>(pDlg);
            ASSERT_NE(v, nullptr);
            ASSERT_TRUE(platform::test::Pick(v, View::IDC_FILES, 0));
            platform::test::OnNextModal([](CWnd* pTable) { EXPECT_TRUE(Click(pTable, IDOK)); });
            ASSERT_TRUE(Click(v, View::IDC_VIEW));
            tableClosed = platform::test::PendingModalScripts() == 0 && !v->m_reader.m_bOpen;
            EXPECT_TRUE(Click(v, IDOK));
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << (small ? "240 x 320" : "480 x 640");
        EXPECT_TRUE(tableClosed) << (small ? "240 x 320" : "480 x 640");
    });
}

} // namespace
