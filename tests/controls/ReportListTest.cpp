// The report list: sort orders, cell colours, check-box modes, row moves and in-place editing, on a real list
// window inside a host window that records the list's messages.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "controls/EditableListCtrl.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"

namespace {

// Used as the list's window id and again in the notifications that ClickHeader builds; the two
// must agree.
const int kListId = 1005;
const int kEditId = 1; // the in-place editor's id inside the list

// The list's parent: records WM_LIST_CHECKED / SORTED / EDITED.
class CListHost : public CWnd {
public:
    // One message as it arrived. The tests read the row or column from wParam and the rest from
    // lParam.
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Received> received;

    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.message == message ? 1 : 0;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LIST_CHECKED || message == WM_LIST_SORTED || message == WM_LIST_EDITED) {
            // Recorded and answered here without going to the base class; all other messages,
            // WM_NOTIFY among them, must go on, or the list would not get its reflected
            // notifications.
            received.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Built on the plain gtest fixture, so it installs and removes the test platform itself. Every
// test has a visible host with one list in it: the test fills the list, acts on it by call, tap or
// key, then checks both the list's contents and the messages that the host collected.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::test::UseVirtualClock();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 480, 640), nullptr, 0));
        // LVS_ICON and LVS_EDITLABELS are passed although the list must not keep them; the test of
        // the forced styles relies on that.
        ASSERT_TRUE(m_list.Create(WS_BORDER | LVS_EDITLABELS | LVS_ICON, CRect(0, 0, 460, 300), &m_host, kListId));
    }
    void TearDown() override
    {
        // The child goes first, then its parent, and the platform under both goes last.
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        platform::test::Uninstall();
    }

    // Rows of one column each (plus two more columns "b<i>", "c<i>").
    void Fill(const std::vector<CString>& first)
    {
        // Setting the columns also drops the rows of an earlier Fill, which lets the sort test
        // call Fill three times over.
        m_list.SetColumns(L"A,80;B,80;C,80");
        for (size_t i = 0; i < first.size(); ++i) {
            // The other cells are written to the row that InsertItem reports. Their number is the
            // row's place before any sort: Fill({"10", "A"}) gives 10, b0, c0 and A, b1, c1, so
            // "b1" at the top later means that the second row has moved there.
            const int row = m_list.InsertItem(static_cast<int>(i), first[i]);
            CString b, c;
            b.Format(L"b%d", static_cast<int>(i));
            c.Format(L"c%d", static_cast<int>(i));
            m_list.SetItemText(row, 1, b);
            m_list.SetItemText(row, 2, c);
        }
    }
    std::vector<CString> Column(int col)
    {
        std::vector<CString> v;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            v.push_back(m_list.GetItemText(i, col));
        return v;
    }
    // A tap in the middle of a cell.
    void TapCell(int item, int subItem)
    {
        CRect rc;
        // An ASSERT here leaves only this helper; the test itself goes on with its next line.
        ASSERT_TRUE(m_list.GetSubItemRect(item, subItem, LVIR_LABEL, rc));
        ASSERT_TRUE(platform::test::Tap(&m_list, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    }
    // What a tap on a column header does: LVN_COLUMNCLICK from the list to its parent (reflected to the list).
    void ClickHeader(int column)
    {
        // hwndFrom and idFrom name the list as the sender, which the host needs to reflect the
        // message back to it. iItem is -1 because a header click concerns no row. The message is
        // sent, not posted, so the sort is complete when this returns.
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = m_list.m_hWnd;
        nm.hdr.idFrom = kListId;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = column;
        m_host.SendMessage(WM_NOTIFY, kListId, reinterpret_cast<LPARAM>(&nm));
    }

    CListHost m_host;
    CEditableListCtrl m_list;
};

using Texts = std::vector<CString>;

TEST(ReportListCompare, CompareTexts_HexThenNumberThenDateThenText)
{
    // sign is the direction expected. Both texts must fit a kind for it to be used: "9", "A" and
    // "10" are all hexadecimal, so they rank as 9, 10 and 16, whereas "12" against "xyz" shares no
    // numeric kind and is decided by characters.
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        {L"9", L"A", -1},                // hexadecimal: 9 < 0xA
        {L"A", L"10", -1},               // 0xA < 0x10
        {L"ff", L"FE", 1},               // letters a-f are numbers, case does not matter
        {L"-1", L"5", 1},                // a minus sign wraps to a large unsigned value
        {L"5%", L"45%", -1},             // numbers with a percent sign
        {L"12.5", L"3", 1},              // decimals
        {L"3.0", L"3", 0},               // 3.0 is no hex text, so both compare as numbers
        {L"2021/06/15", L"2021/1/2", 1}, // dates
        {L"12", L"xyz", -1},             // a number and a word compare as text
        {L"x", L"Y", 1},                 // text compares case-sensitively: capitals first
        {L"B", L"a", 1},                 // B and a are hexadecimal numbers: 11 > 10
        {L"", L"", 0},
    };
    for (const Case& c : cases) {
        const int r = CEditableListCtrl::CompareTexts(c.a, c.b);
        // Reduced to -1, 0 or 1, since only the sign of the result matters, not its size.
        EXPECT_EQ(c.sign, r > 0 ? 1 : (r < 0 ? -1 : 0))
            << CString(c.a).GetString() << " vs " << CString(c.b).GetString();
    }
}

// Texts that the C library would read as numbers of its own kinds ("NAN", "inf", hexadecimal floats): they are texts
// here, so the comparison stays a strict order (a NaN would be equal to every number and break the sort).
TEST(ReportListCompare, CompareTexts_NanInfinityAndHexFloatsAreTexts_OrderIsStrict)
{
    // None of these may pass as a number, not even when the text on the other side is one.
    const wchar_t* special[] = {L"NAN", L"nan", L"inf", L"-INF", L"infinity", L"0x1p3", L"1e400x"};
    const wchar_t* numbers[] = {L"3.5", L"-2.25", L"12.5%", L"1e3", L"0.0"};
    auto sign = [](int r) { return r > 0 ? 1 : (r < 0 ? -1 : 0); };
    for (const wchar_t* s : special) {
        for (const wchar_t* n : numbers) {
            // Three things must hold for each pair: it is never equal, swapping the two texts
            // flips the sign, and the sign is that of a plain text comparison. For "-INF" and
            // "-2.25" the first characters match, and "I" after "2" makes the result 1.
            const int r = sign(CEditableListCtrl::CompareTexts(s, n));
            EXPECT_NE(0, r) << CString(s).GetString() << " vs " << CString(n).GetString();
            EXPECT_EQ(-r, sign(CEditableListCtrl::CompareTexts(n, s)))
                << CString(n).GetString() << " vs " << CString(s).GetString();
            // Compared as texts, character by character.
            EXPECT_EQ(sign(CString(s).Compare(n)), r) << CString(s).GetString() << " vs " << CString(n).GetString();
        }
    }
}

TEST_F(ReportListTest, Create_ForcesReportStylesAndKeepsFullRowSelect)
{
    const DWORD style = m_list.GetStyle();
    EXPECT_EQ(static_cast<DWORD>(LVS_REPORT), style & LVS_TYPEMASK);
    EXPECT_EQ(0u, style & LVS_EDITLABELS);
    // Asks for every extended style to be cleared; the two that the list depends on must survive
    // it.
    m_list.SetExtendedStyle(0);
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES),
              m_list.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES));
}

TEST_F(ReportListTest, SetColumns_SplitsEntriesKeepsBlanksAndReadsWidthAndAlignment)
{
    // Only the semicolon parts the entries, so the blank after it stays in the name: the second
    // column is called " Label". The blank before a width does no harm, and " 120" reads as 120.
    ASSERT_TRUE(m_list.SetColumns(L"Graph #, 70; Label, 120; Type, 100; Reading, 150; Address, 90"));
    ASSERT_EQ(5, m_list.GetColumnCount());
    wchar_t name[64] = {};
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // GetColumn writes the name into this buffer, so each further call overwrites the name of the
    // column before. The size counts the terminating zero.
    col.pszText = name;
    col.cchTextMax = 64;
    ASSERT_TRUE(m_list.GetColumn(1, &col));
    EXPECT_STREQ(L" Label", name);
    EXPECT_EQ(120, col.cx);
    EXPECT_EQ(LVCFMT_LEFT, col.fmt & LVCFMT_JUSTIFYMASK);

    // Empty entries and the nameless ",," are dropped, which leaves Name, Value and Mid. A third
    // field of 2 means right-aligned.
    ASSERT_TRUE(m_list.SetColumns(L";;Name;Value,50,2;,,;Mid,,1"));
    ASSERT_EQ(3, m_list.GetColumnCount());
    ASSERT_TRUE(m_list.GetColumn(0, &col));
    EXPECT_EQ(100, col.cx); // no width given
    ASSERT_TRUE(m_list.GetColumn(1, &col));
    EXPECT_EQ(50, col.cx);
    EXPECT_EQ(LVCFMT_RIGHT, col.fmt & LVCFMT_JUSTIFYMASK);
    ASSERT_TRUE(m_list.GetColumn(2, &col));
    EXPECT_STREQ(L"Mid", name);

    // With no usable entry the call fails, yet the columns from before are gone as well.
    EXPECT_FALSE(m_list.SetColumns(L";;"));
    EXPECT_EQ(0, m_list.GetColumnCount());
}

TEST_F(ReportListTest, ColumnClick_SortsAscendingDescendingAscending_InsertResetsIt)
{
    // All three texts are hexadecimal: 9, then A = 10, then 10 = 16. Sorted as text, "10" would
    // come first.
    Fill({L"10", L"A", L"9"});
    ClickHeader(0);
    EXPECT_EQ((Texts{L"9", L"A", L"10"}), Column(0));
    EXPECT_EQ((Texts{L"b2", L"b1", L"b0"}), Column(1)); // whole rows move
    ASSERT_EQ(1, m_host.Count(WM_LIST_SORTED));
    // wParam is the sorted column and lParam is 1 for ascending.
    EXPECT_EQ(0u, m_host.received.back().wParam);
    EXPECT_EQ(1, m_host.received.back().lParam);

    ClickHeader(0);
    EXPECT_EQ((Texts{L"10", L"A", L"9"}), Column(0));
    EXPECT_FALSE(m_list.IsSortAscending());
    ClickHeader(0);
    EXPECT_EQ((Texts{L"9", L"A", L"10"}), Column(0));

    // Another column first sorts ascending.
    ClickHeader(0); // descending on column 0
    // Had the direction carried over from column 0, this click would have put c2 first.
    ClickHeader(2);
    EXPECT_EQ((Texts{L"c0", L"c1", L"c2"}), Column(2));

    // A new row forgets the last sort: the next click on column 2 sorts ascending again.
    m_list.InsertItem(3, L"7");
    m_list.SetItemText(3, 2, L"c9");
    EXPECT_EQ(-1, m_list.GetSortColumn());
    // If the insertion had left the last sort in force, this would be the second click on column 2
    // and would sort descending.
    ClickHeader(2);
    EXPECT_TRUE(m_list.IsSortAscending());
    EXPECT_EQ(L"c0", Column(2).front());
}

TEST_F(ReportListTest, Sort_PercentAndDecimalNumbersAndMixedTexts)
{
    // Sorted as text these would start with "100%", so the order shows that the values are
    // compared.
    Fill({L"45%", L"5%", L"12.5%", L"100%"});
    m_list.Sort(0, TRUE);
    EXPECT_EQ((Texts{L"5%", L"12.5%", L"45%", L"100%"}), Column(0));
    Fill({L"12.5", L"3", L"0.5", L"-2.5"});
    m_list.Sort(0, FALSE);
    EXPECT_EQ((Texts{L"12.5", L"3", L"0.5", L"-2.5"}), Column(0));
    // Numbers against words: every pair has some order, the sort ends and keeps every row.
    Fill({L"zeta", L"12", L"alpha!", L"3", L"", L"Beta"});
    m_list.Sort(0, TRUE);
    EXPECT_EQ(6, m_list.GetItemCount());
}

TEST_F(ReportListTest, Sort_RowsKeepTheirColoursChecksAndUserValues)
{
    Fill({L"3", L"1", L"2"});
    m_list.SetCheckboxes(1);
    // Column -1 colours the whole row. The row with "3" then moves from 0 to 2, and its colour,
    // check and user value must be found there, while row 0, now "1", must show none of them.
    m_list.SetItemBkColor(0, -1, RGB(255, 0, 0), FALSE);
    m_list.SetCheck(0, TRUE);
    m_list.SetItemData(0, 333);
    m_list.Sort(0, TRUE);
    EXPECT_EQ(L"3", m_list.GetItemText(2, 0));
    EXPECT_EQ(RGB(255, 0, 0), m_list.GetItemBkColor(2, 1));
    EXPECT_NE(RGB(255, 0, 0), m_list.GetItemBkColor(0, 1));
    EXPECT_TRUE(m_list.GetCheck(2));
    EXPECT_FALSE(m_list.GetCheck(0));
    EXPECT_EQ(333u, m_list.GetItemData(2));
    EXPECT_EQ(0u, m_list.GetItemData(0));
}

TEST_F(ReportListTest, Sort_HeaderWithoutButtonsIgnoresIt)
{
    CEditableListCtrl plain;
    // With LVS_NOSORTHEADER the call to Sort changes nothing: the rows stay, no sort column is
    // remembered and the host hears nothing.
    ASSERT_TRUE(plain.Create(LVS_NOSORTHEADER, CRect(0, 310, 460, 400), &m_host, kListId + 1));
    plain.SetColumns(L"A,80");
    plain.InsertItem(0, L"b");
    plain.InsertItem(1, L"a");
    plain.Sort(0, TRUE);
    EXPECT_EQ(L"b", plain.GetItemText(0, 0));
    EXPECT_EQ(-1, plain.GetSortColumn());
    EXPECT_EQ(0, m_host.Count(WM_LIST_SORTED));
    plain.DestroyWindow();
}

TEST_F(ReportListTest, Colours_OneCellOneColumnOrWholeRowAndSystemDefault)
{
    Fill({L"a", L"b", L"c"});
    const COLORREF tint = RGB(0xB4, 0xFF, 0xB4);
    // Row -1 stands for all rows, here in column 2 alone.
    m_list.SetItemBkColor(-1, 2, tint, TRUE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tint, m_list.GetItemBkColor(i, 2));
        EXPECT_EQ(GetSysColor(COLOR_WINDOW), m_list.GetItemBkColor(i, 1));
    }
    m_list.SetItemBkColor(1, 99, RGB(1, 2, 3), FALSE); // a column outside the list: the whole row
    EXPECT_EQ(RGB(1, 2, 3), m_list.GetItemBkColor(1, 0));
    EXPECT_EQ(RGB(1, 2, 3), m_list.GetItemBkColor(1, 2));
    // The colour -1 takes the cell's own colour away, so reading it gives the system's window
    // colour again.
    m_list.SetItemBkColor(1, 0, static_cast<COLORREF>(-1), FALSE);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), m_list.GetItemBkColor(1, 0));
    m_list.SetItemTextColor(0, 0, RGB(200, 0, 0), FALSE);
    EXPECT_EQ(RGB(200, 0, 0), m_list.GetItemTextColor(0, 0));
    // Reading outside the list gives -1 and not the window colour: there is no row 7, and columns
    // 0 to 2 are all there are.
    EXPECT_EQ(static_cast<COLORREF>(-1), m_list.GetItemBkColor(7, 0));
    EXPECT_EQ(static_cast<COLORREF>(-1), m_list.GetItemBkColor(0, 3));

    // A column added later gets its colour entries in every row; the old ones move with their columns.
    m_list.InsertColumn(0, L"New", LVCFMT_LEFT, 40);
    // Inserting at 0 moves the tinted column from 2 to 3, and the new column starts without a
    // colour; deleting it moves the tint back to 2.
    EXPECT_EQ(tint, m_list.GetItemBkColor(0, 3));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), m_list.GetItemBkColor(0, 0));
    m_list.DeleteColumn(0);
    EXPECT_EQ(tint, m_list.GetItemBkColor(0, 2));
}

TEST_F(ReportListTest, Colours_ReachThePaintedCell)
{
    // The texts are empty so that no letter can lie on the pixel that is read.
    Fill({L"", L""});
    m_list.SetItemBkColor(1, 1, RGB(255, 0, 0), TRUE);
    // Gives the list time to paint before the pixels are read.
    platform::test::Run(50);
    CRect rc;
    ASSERT_TRUE(m_list.GetSubItemRect(1, 1, LVIR_BOUNDS, rc));
    // Four pixels in from the right edge, clear of the cell's border. The same spot in the row
    // above must not be red.
    EXPECT_EQ(RGB(255, 0, 0), platform::test::GrabPixel(&m_list, rc.right - 4, (rc.top + rc.bottom) / 2));
    ASSERT_TRUE(m_list.GetSubItemRect(0, 1, LVIR_BOUNDS, rc));
    EXPECT_NE(RGB(255, 0, 0), platform::test::GrabPixel(&m_list, rc.right - 4, (rc.top + rc.bottom) / 2));
}

TEST_F(ReportListTest, SingleCheckMode_OnlyTheLastCheckedRowStaysChecked)
{
    Fill({L"a", L"b", L"c"});
    // The mode decides what a check does: with 1 the rows are independent, with 2 at most one
    // stays checked, and with 3 a tap changes nothing.
    m_list.SetCheckboxes(1);
    m_list.SetCheck(0, TRUE);
    m_list.SetCheck(1, TRUE);
    m_list.SetCheckboxes(2); // the first checked row stays
    EXPECT_TRUE(m_list.GetCheck(0));
    EXPECT_FALSE(m_list.GetCheck(1));
    // In mode 2 checking row 2 unchecks row 0, so just one checked row is counted. Row 3 does not
    // exist and is refused.
    m_list.SetCheck(2, TRUE);
    EXPECT_EQ(1, m_list.GetItemCount(RSM_CHECKED));
    EXPECT_EQ(2, m_list.GetNextItem(RSM_CHECKED, -1));
    EXPECT_FALSE(m_list.SetCheck(3, TRUE));

    // A tap on a row's box does the same and tells the parent.
    ASSERT_TRUE(platform::test::ClickListItem(&m_host, kListId, 0, -1));
    EXPECT_TRUE(m_list.GetCheck(0));
    EXPECT_EQ(1, m_list.GetItemCount(RSM_CHECKED));
    EXPECT_EQ(0, m_list.GetNextItem(RSM_CHECKED | RSM_SELECTED | RSM_FOCUSED, -1));
    // One message in all, for the tap: the SetCheck calls above sent none. wParam is the row.
    ASSERT_EQ(1, m_host.Count(WM_LIST_CHECKED));
    EXPECT_EQ(0u, m_host.received.back().wParam);
}

TEST_F(ReportListTest, LockedCheckMode_TapLeavesTheBoxAsItWas)
{
    Fill({L"a", L"b"});
    m_list.SetCheckboxes(3);
    // The lock holds against taps only; the program can still set a check. One unchecked and one
    // checked row are tapped, so that neither direction slips through.
    m_list.SetCheck(1, TRUE);
    ASSERT_TRUE(platform::test::ClickListItem(&m_host, kListId, 0, -1));
    ASSERT_TRUE(platform::test::ClickListItem(&m_host, kListId, 1, -1));
    EXPECT_FALSE(m_list.GetCheck(0));
    EXPECT_TRUE(m_list.GetCheck(1));
    EXPECT_EQ(0, m_host.Count(WM_LIST_CHECKED));
}

TEST_F(ReportListTest, MoveRow_ClampsAndCarriesTextsColoursChecksAndUserValue)
{
    Fill({L"a", L"b", L"c"});
    m_list.SetCheckboxes(1);
    m_list.SetItemTextColor(0, 1, RGB(9, 9, 9), FALSE);
    m_list.SetCheck(0, TRUE);
    m_list.SetItemData(0, 42);
    // The move calls return the row where the item ends up. Row 0 cannot go higher, so it stays at
    // 0 and the order is unchanged.
    EXPECT_EQ(0, m_list.MoveUp(0, 1));
    EXPECT_EQ((Texts{L"a", L"b", L"c"}), Column(0));
    EXPECT_EQ(1, m_list.MoveDown(0, 1));
    EXPECT_EQ((Texts{L"b", L"a", L"c"}), Column(0));
    EXPECT_EQ((Texts{L"b1", L"b0", L"b2"}), Column(1));
    EXPECT_EQ(RGB(9, 9, 9), m_list.GetItemTextColor(1, 1));
    EXPECT_TRUE(m_list.GetCheck(1));
    EXPECT_FALSE(m_list.GetCheck(0));
    EXPECT_EQ(42u, m_list.GetItemData(1));
    // Ten steps down from row 1 would be 11, and the last row is 2.
    EXPECT_EQ(2, m_list.MoveDown(1, 10)); // clamped to the last row
    EXPECT_EQ(L"a", m_list.GetItemText(2, 0));
    // A source row outside the list gives -1.
    EXPECT_EQ(-1, m_list.MoveRow(5, 0));
}

TEST_F(ReportListTest, DeleteByMask_CountsAndKeepsTheOthers)
{
    Fill({L"a", L"b", L"c", L"d"});
    m_list.SetCheckboxes(1);
    m_list.SetCheck(1, TRUE);
    m_list.SetCheck(3, TRUE);
    m_list.SetItemBkColor(2, -1, RGB(7, 7, 7), FALSE);
    // Rows 1 and 3 go and the count says so. The coloured "c" moves from row 2 to row 1 and must
    // bring its colour along, which fails if colours are kept by index and not closed up.
    EXPECT_EQ(2, m_list.DeleteAllItems(RSM_CHECKED));
    EXPECT_EQ((Texts{L"a", L"c"}), Column(0));
    EXPECT_EQ(RGB(7, 7, 7), m_list.GetItemBkColor(1, 0));

    m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(1, m_list.GetItemCount(RSM_SELECTED));
    EXPECT_TRUE(m_list.DeleteItem(0, TRUE));
    EXPECT_EQ(L"c", m_list.GetItemText(0, 0));
    EXPECT_FALSE(m_list.DeleteItem(4, FALSE));
    // Returns the number of rows removed, here the single one left.
    EXPECT_EQ(1, m_list.DeleteAllItems(RSM_ALL));
    EXPECT_EQ(0, m_list.GetItemCount());
}

TEST_F(ReportListTest, InPlaceEdit_SecondTapEditsEscapeCancelsEnterCommits)
{
    Fill({L"a", L"b", L"c"});
    m_list.SetCheckboxes(0);
    m_list.SetEditable(TRUE);

    // The first tap on a row that is not selected may only select it; otherwise every choice of a
    // row would open the editor.
    TapCell(1, 1); // selects the row only
    EXPECT_EQ(-1, m_list.GetEditItem());
    EXPECT_TRUE(m_list.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);

    TapCell(1, 1); // edits the cell
    ASSERT_EQ(1, m_list.GetEditItem());
    ASSERT_EQ(1, m_list.GetEditSubItem());
    CEdit* pEdit = m_list.GetEditCtrl();
    ASSERT_TRUE(pEdit->m_hWnd);
    EXPECT_TRUE(pEdit->IsWindowVisible());
    CString text;
    pEdit->GetWindowText(text);
    EXPECT_EQ(L"b1", text);
    // The selection runs from 0 to 2, the whole of "b1", so typing replaces the old text.
    int start = -1, end = -1;
    pEdit->GetSel(start, end);
    EXPECT_EQ(0, start);
    EXPECT_EQ(2, end);

    ASSERT_TRUE(platform::test::Type(&m_list, kEditId, L"changed"));
    ASSERT_TRUE(platform::test::PressKey(VK_ESCAPE));
    EXPECT_EQ(-1, m_list.GetEditItem());
    // The editor is hidden, not destroyed, so pEdit can still be asked here.
    EXPECT_FALSE(pEdit->IsWindowVisible());
    EXPECT_EQ(L"b1", m_list.GetItemText(1, 1));
    EXPECT_EQ(0, m_host.Count(WM_LIST_EDITED));

    // One tap is enough this time because row 1 is still selected from before.
    TapCell(1, 2);
    ASSERT_EQ(2, m_list.GetEditSubItem());
    ASSERT_TRUE(platform::test::Type(&m_list, kEditId, L"new"));
    ASSERT_TRUE(platform::test::PressKey(VK_RETURN));
    EXPECT_EQ(L"new", m_list.GetItemText(1, 2));
    ASSERT_EQ(1, m_host.Count(WM_LIST_EDITED));
    // wParam is the row and lParam the column of the committed cell. The cancelled edit above sent
    // no message, so the count is 1.
    EXPECT_EQ(1u, m_host.received.back().wParam);
    EXPECT_EQ(2, m_host.received.back().lParam);
}

TEST_F(ReportListTest, InPlaceEdit_TabWrapsUpDownMoveAndStopAtTheEnds)
{
    Fill({L"a", L"b"});
    m_list.SetCheckboxes(0);
    m_list.SetEditable(TRUE);
    // Starts in the last column, so Tab has to wrap to column 0, and it does so within the same
    // row.
    ASSERT_TRUE(m_list.StartEdit(1, 2));
    ASSERT_TRUE(platform::test::PressKey(VK_TAB));
    EXPECT_EQ(1, m_list.GetEditItem());
    EXPECT_EQ(0, m_list.GetEditSubItem());
    ASSERT_TRUE(platform::test::PressKey(VK_DOWN)); // no row below: the edit stays
    EXPECT_EQ(1, m_list.GetEditItem());
    ASSERT_TRUE(platform::test::Type(&m_list, kEditId, L"up"));
    ASSERT_TRUE(platform::test::PressKey(VK_UP)); // commits and moves up
    // The text goes into the cell being left, (1, 0); the editor and the selection then move to
    // row 0 in the same column.
    EXPECT_EQ(L"up", m_list.GetItemText(1, 0));
    EXPECT_EQ(0, m_list.GetEditItem());
    EXPECT_EQ(0, m_list.GetEditSubItem());
    EXPECT_TRUE(m_list.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
    EXPECT_FALSE(m_list.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);

    // Setting a text while editing commits the edit first.
    ASSERT_TRUE(platform::test::Type(&m_list, kEditId, L"typed"));
    // The text is set in (1, 1) while (0, 0) is being edited, so the commit must go to the edited
    // cell and not to the one being set.
    m_list.SetItemText(1, 1, L"other");
    EXPECT_EQ(-1, m_list.GetEditItem());
    EXPECT_EQ(L"typed", m_list.GetItemText(0, 0));

    m_list.SetEditable(FALSE);
    // StartEdit obeys the same switch as the taps do.
    EXPECT_FALSE(m_list.StartEdit(0, 0));
}

TEST_F(ReportListTest, InPlaceEdit_NotEditableListOnlySelects)
{
    Fill({L"a"});
    m_list.SetCheckboxes(0);
    // The same two taps that open the editor in an editable list; without SetEditable the second
    // one must leave the row just selected.
    TapCell(0, 1);
    TapCell(0, 1);
    EXPECT_EQ(-1, m_list.GetEditItem());
    EXPECT_TRUE(m_list.GetItemState(0, LVIS_SELECTED) & LVIS_SELECTED);
}

} // namespace
