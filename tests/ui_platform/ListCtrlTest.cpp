// The report list's table as the view shows it: which cells get painted after a change, rows filled before the list
// is shown, and columns inserted or deleted among others.

#include "UiTestSupport.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <set>
#include <utility>

#include "platform/Controls.h"
#include "platform/qt/WindowBackend.h"

namespace {

// A dialog with the controls template that records every cell the list paints (its custom draw per cell).
class CListPaintDlg : public CDialog {
public:
    CListPaintDlg() : CDialog(uitest::IDD_CONTROLS) {}
    CListCtrl m_list;
    std::set<std::pair<int, int>> m_painted; ///< (row, column) of each cell drawn
    int m_nPerPageAtInit = -1;               ///< rows per page as the list counts them before it is first shown

    afx_msg void OnCustomDraw(NMHDR* p, LRESULT* r)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(p);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            *r = CDRF_NOTIFYSUBITEMDRAW;
        else {
            m_painted.insert({(int)cd->nmcd.dwItemSpec, cd->iSubItem});
            *r = CDRF_DODEFAULT;
        }
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, uitest::IDC_LIST, m_list); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_nPerPageAtInit = m_list.GetCountPerPage();
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListPaintDlg, CDialog)
ON_NOTIFY(NM_CUSTOMDRAW, uitest::IDC_LIST, &CListPaintDlg::OnCustomDraw)
END_MESSAGE_MAP()

class ListCtrlTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dlg.Create(uitest::IDD_CONTROLS));
    }
    void TearDown() override
    {
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    // Three rows of two columns, every cell with a text.
    void Fill()
    {
        CListCtrl& list = dlg.m_list;
        list.InsertColumn(0, L"#", LVCFMT_LEFT, 40);
        list.InsertColumn(1, L"Reading", LVCFMT_RIGHT, 80);
        for (int i = 0; i < 3; ++i) {
            CString n;
            n.Format(L"%d", i + 1);
            list.InsertItem(i, n);
            list.SetItemText(i, 1, L"3100.25");
        }
    }
    // Shows the dialog and lets every paint it asked for happen.
    void ShowAndPaint()
    {
        dlg.ShowWindow(SW_SHOW);
        platform::test::Run(50);
    }
    CListPaintDlg dlg;
};

} // namespace

TEST_F(ListCtrlTest, FilledWhileHidden_EveryCellIsDrawnOnceShown)
{
    Fill();
    EXPECT_TRUE(dlg.m_painted.empty()) << "nothing is drawn while the list is hidden";
    ShowAndPaint();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            EXPECT_TRUE(dlg.m_painted.count({row, col})) << "cell " << row << "," << col;
    CRect r0, r2;
    ASSERT_TRUE(dlg.m_list.GetItemRect(0, &r0, LVIR_BOUNDS));
    ASSERT_TRUE(dlg.m_list.GetItemRect(2, &r2, LVIR_BOUNDS));
    EXPECT_GT(r0.Height(), 0);
    EXPECT_EQ(r2.top, r0.top + 2 * r0.Height()) << "rows filled while hidden are laid out one under the other";
}

TEST_F(ListCtrlTest, ShownList_ACellSetRedrawsThatCellAndNoOtherRow)
{
    Fill();
    ShowAndPaint();
    dlg.m_painted.clear();
    ASSERT_TRUE(dlg.m_list.SetItemText(1, 1, L"-12.5"));
    platform::test::Run(50);
    EXPECT_TRUE(dlg.m_painted.count({1, 1})) << "the changed cell is drawn again";
    for (int col = 0; col < 2; ++col) {
        EXPECT_FALSE(dlg.m_painted.count({0, col})) << "row 0 is left alone";
        EXPECT_FALSE(dlg.m_painted.count({2, col})) << "row 2 is left alone";
    }
    // A new row appears at once too.
    dlg.m_painted.clear();
    ASSERT_EQ(dlg.m_list.InsertItem(3, L"4"), 3);
    platform::test::Run(50);
    EXPECT_TRUE(dlg.m_painted.count({3, 0}));
    // Emptied, the list draws no row.
    ASSERT_TRUE(dlg.m_list.DeleteAllItems());
    dlg.m_painted.clear();
    dlg.m_list.Invalidate();
    platform::test::Run(50);
    EXPECT_TRUE(dlg.m_painted.empty());
}

// A shown list hears of the rows added and the cells set in a burst together: a picture taken at once shows them all
// (the view is told before it paints), and so does the loop's next turn, with every row laid out under the others.
TEST_F(ListCtrlTest, ShownList_RowsAndCellsSetInABurst_AreDrawnInAPictureTakenAtOnce)
{
    Fill();
    ShowAndPaint();
    CListCtrl& list = dlg.m_list;
    dlg.m_painted.clear();
    for (int i = 3; i < 6; ++i)
        ASSERT_EQ(list.InsertItem(i, L"new"), i);
    ASSERT_TRUE(list.SetItemText(4, 1, L"7.5"));
    ASSERT_TRUE(list.SetItemText(0, 1, L"-1"));
    EXPECT_FALSE(platform::test::GrabPng(&dlg).empty());
    for (const auto& cell : {std::pair<int, int>{0, 1}, {3, 0}, {4, 1}, {5, 0}})
        EXPECT_TRUE(dlg.m_painted.count(cell)) << "cell " << cell.first << "," << cell.second;
    dlg.m_painted.clear();
    ASSERT_TRUE(list.SetItemText(5, 1, L"8"));
    platform::test::Run(50);
    EXPECT_TRUE(dlg.m_painted.count({5, 1}));
    CRect r0, r5;
    ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(5, &r5, LVIR_BOUNDS));
    EXPECT_EQ(r5.top, r0.top + 5 * r0.Height());
}

// Columns inserted or deleted among others: every other column keeps its width and its cells, and the cells sit
// where the widths say. Each case starts from the columns A (30), B (50), C (70) on one row "a", "b", "c", made on
// the list in sight and on the list hidden (whose view hears of the columns only when it is shown again).
TEST_F(ListCtrlTest, InsertAndDeleteColumn_OthersKeepTheirWidthsAndTexts)
{
    struct Case {
        const char* what;
        bool insert;
        int at;
        std::vector<int> widths;
        std::vector<CString> texts;
    };
    const Case cases[] = {
        {"insert first", true, 0, {35, 30, 50, 70}, {L"", L"a", L"b", L"c"}},
        {"insert between", true, 2, {30, 50, 35, 70}, {L"a", L"b", L"", L"c"}},
        {"insert last", true, 3, {30, 50, 70, 35}, {L"a", L"b", L"c", L""}},
        {"delete first", false, 0, {50, 70}, {L"b", L"c"}},
        {"delete between", false, 1, {30, 70}, {L"a", L"c"}},
    };
    ShowAndPaint();
    CListCtrl& list = dlg.m_list;
    for (const bool hidden : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(hidden ? "made hidden" : "made in sight");
            if (hidden)
                list.ShowWindow(SW_HIDE);
            while (list.DeleteColumn(0)) {
            }
            list.DeleteAllItems();
            list.InsertColumn(0, L"A", LVCFMT_LEFT, 30);
            list.InsertColumn(1, L"B", LVCFMT_LEFT, 50);
            list.InsertColumn(2, L"C", LVCFMT_LEFT, 70);
            list.InsertItem(0, L"a");
            list.SetItemText(0, 1, L"b");
            list.SetItemText(0, 2, L"c");
            if (c.insert)
                ASSERT_EQ(list.InsertColumn(c.at, L"New", LVCFMT_CENTER, 35), c.at);
            else
                ASSERT_TRUE(list.DeleteColumn(c.at));
            list.ShowWindow(SW_SHOW);
            ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), (int)c.widths.size());
            CRect first;
            ASSERT_TRUE(list.GetSubItemRect(0, 0, LVIR_BOUNDS, first));
            int left = first.left;
            for (int col = 0; col < (int)c.widths.size(); ++col) {
                EXPECT_EQ(list.GetColumnWidth(col), c.widths[(size_t)col]) << "column " << col;
                EXPECT_EQ(list.GetItemText(0, col), c.texts[(size_t)col]) << "column " << col;
                CRect r;
                ASSERT_TRUE(list.GetSubItemRect(0, col, LVIR_BOUNDS, r));
                EXPECT_EQ(r.left, left) << "column " << col;
                EXPECT_EQ(r.Width(), c.widths[(size_t)col]) << "column " << col;
                left += c.widths[(size_t)col];
            }
        }
}

// The header's height follows the list's font: a heading measured in one font is not taken for its size in another.
TEST_F(ListCtrlTest, HeaderHeight_FollowsTheFontBothWays)
{
    Fill();
    ShowAndPaint();
    CListCtrl& list = dlg.m_list;
    auto firstRowTop = [&] {
        CRect r;
        EXPECT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
        return (int)r.top;
    };
    CFont* small = list.GetFont();
    ASSERT_NE(small, nullptr);
    const int smallTop = firstRowTop();
    CFont big;
    ASSERT_TRUE(big.CreatePointFont(200, L"Arial"));
    list.SetFont(&big);
    platform::test::Run(50);
    const int bigTop = firstRowTop();
    EXPECT_GT(bigTop, smallTop + 8) << "the taller font makes a taller header";
    list.SetFont(small);
    platform::test::Run(50);
    EXPECT_EQ(firstRowTop(), smallTop);
    list.SetFont(&big);
    platform::test::Run(50);
    EXPECT_EQ(firstRowTop(), bigTop);
    list.SetFont(small);
}

class ListAfterClosedDialogTest : public uitest::UiTest {};

// A list in a dialog opened after another dialog's list has gone starts as a new list does, whatever the first was
// given (rows and columns, colour, font, scrolling), and its cells, taps and drawing belong to the new dialog.
TEST_F(ListAfterClosedDialogTest, StartsAsANewListAndAnswersTheNewDialog)
{
    namespace td = platform::test;
    struct Fresh {
        int rowTop = 0;
        COLORREF empty = 0; ///< the list's colour below its rows
        QWidget* view = nullptr;
    };
    auto firstRow = [](CListCtrl& list) {
        list.InsertColumn(0, L"#", LVCFMT_LEFT, 40);
        list.InsertItem(0, L"1");
        td::Run(50);
        CRect r;
        EXPECT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
        return r;
    };
    Fresh fresh;
    CListPaintDlg first;
    td::OnNextModal([&](CWnd* d) {
        CListCtrl& list = first.m_list;
        const CRect row = firstRow(list);
        fresh.rowTop = row.top;
        fresh.empty = td::GrabPixel(&list, 10, row.bottom + 3 * row.Height());
        fresh.view = platform::qt::Find(list.m_hWnd)->widget;
        for (int c = 1; c < 4; ++c)
            list.InsertColumn(c, L"Reading", LVCFMT_RIGHT, 60);
        for (int i = 1; i < 50; ++i) {
            list.InsertItem(i, L"more");
            list.SetItemText(i, 1, L"3100.25");
        }
        list.SetBkColor(RGB(255, 0, 0));
        CFont big;
        big.CreatePointFont(200, L"Arial");
        list.SetFont(&big);
        list.EnsureVisible(49, FALSE);
        td::Run(50);
        EXPECT_GT(list.GetTopIndex(), 0);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    first.DoModal();
    ASSERT_NE(fresh.view, nullptr);
    EXPECT_NE(fresh.empty, RGB(255, 0, 0));

    CListPaintDlg second;
    td::OnNextModal([&](CWnd* d) {
        CListCtrl& list = second.m_list;
        EXPECT_EQ(platform::qt::Find(list.m_hWnd)->widget, fresh.view) << "the closed list's view is taken again";
        EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 0);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(second.m_nPerPageAtInit, first.m_nPerPageAtInit) << "measured before it is shown, as a new list";
        const CRect row = firstRow(list);
        EXPECT_EQ(row.top, fresh.rowTop) << "the header is as tall as in a new list";
        list.InsertColumn(1, L"Reading", LVCFMT_RIGHT, 60);
        list.InsertItem(1, L"2");
        EXPECT_EQ(list.GetItemText(1, 1), CString()) << "a new row has none of the closed list's texts";
        list.DeleteColumn(1);
        EXPECT_EQ(list.GetTopIndex(), 0);
        EXPECT_EQ(list.GetColumnWidth(0), 40);
        EXPECT_EQ(td::GrabPixel(&list, 10, row.bottom + 3 * row.Height()), fresh.empty);
        EXPECT_TRUE(second.m_painted.count({0, 0})) << "the new dialog hears the list's drawing";
        EXPECT_TRUE(td::ClickListItem(d, uitest::IDC_LIST, 0));
        EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), (UINT)LVIS_SELECTED) << "a tap reaches the new list";
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    const size_t firstPainted = first.m_painted.size();
    second.DoModal();
    EXPECT_EQ(first.m_painted.size(), firstPainted) << "the closed dialog hears nothing more";
}

// A list whose style turned its scroll bars off leaves them to the style of the list that takes its view next.
TEST_F(ListAfterClosedDialogTest, ScrollBarsFollowTheNewListsStyle)
{
    namespace td = platform::test;
    auto barShown = [](CListCtrl& list) {
        list.InsertColumn(0, L"#", LVCFMT_LEFT, 40);
        for (int i = 0; i < 50; ++i)
            list.InsertItem(i, L"row");
        td::Run(50);
        auto* area = qobject_cast<QAbstractScrollArea*>(platform::qt::Find(list.m_hWnd)->widget.data());
        return area != nullptr && area->verticalScrollBar()->isVisible();
    };
    QWidget* view = nullptr;
    bool firstBar = true;
    CListPaintDlg first;
    td::OnNextModal([&](CWnd* d) {
        first.m_list.ModifyStyle(0, LVS_NOSCROLL);
        firstBar = barShown(first.m_list);
        view = platform::qt::Find(first.m_list.m_hWnd)->widget;
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    first.DoModal();
    EXPECT_FALSE(firstBar);

    CListPaintDlg second;
    td::OnNextModal([&](CWnd* d) {
        EXPECT_EQ(platform::qt::Find(second.m_list.m_hWnd)->widget, view) << "the closed list's view is taken again";
        EXPECT_TRUE(barShown(second.m_list)) << "fifty rows scroll in a list of the usual style";
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    second.DoModal();
}

// What a list filled before it is shown tells of its layout is what it tells once shown: rows per page and where the
// first row is, and a row made visible while hidden is in sight when the list appears.
TEST_F(ListCtrlTest, FilledWhileHidden_LayoutAsOnceShown)
{
    CListCtrl& list = dlg.m_list;
    list.InsertColumn(0, L"#", LVCFMT_LEFT, 40);
    list.InsertColumn(1, L"Reading", LVCFMT_RIGHT, 80);
    for (int i = 0; i < 40; ++i)
        list.InsertItem(i, L"row");
    CRect hiddenRow;
    ASSERT_TRUE(list.GetItemRect(0, &hiddenRow, LVIR_BOUNDS));
    const int hiddenPerPage = list.GetCountPerPage();
    ShowAndPaint();
    CRect shownRow;
    ASSERT_TRUE(list.GetItemRect(0, &shownRow, LVIR_BOUNDS));
    EXPECT_EQ(hiddenRow, shownRow);
    EXPECT_EQ(hiddenPerPage, list.GetCountPerPage());

    dlg.ShowWindow(SW_HIDE);
    list.EnsureVisible(39, FALSE);
    ShowAndPaint();
    EXPECT_GT(list.GetTopIndex(), 0);
    CRect last;
    ASSERT_TRUE(list.GetItemRect(39, &last, LVIR_BOUNDS));
    CRect client;
    list.GetClientRect(&client);
    EXPECT_LE(last.bottom, client.bottom) << "the row made visible while hidden is in sight";
}

// Rows added, removed and put between others while the list is hidden, before and after it was asked where a row is:
// once shown, the view has every row of the list, each drawn and laid out one under the other, and none more.
TEST_F(ListCtrlTest, RowsChangedWhileHidden_TheViewHasEveryRowOnceShown)
{
    CListCtrl& list = dlg.m_list;
    list.InsertColumn(0, L"#", LVCFMT_LEFT, 40);
    for (int i = 0; i < 5; ++i)
        list.InsertItem(i, L"a");
    CRect asked;
    ASSERT_TRUE(list.GetItemRect(4, &asked, LVIR_BOUNDS)) << "a row made while hidden is where it will be shown";
    list.InsertItem(5, L"b");
    list.InsertItem(6, L"c");
    ASSERT_TRUE(list.DeleteItem(6)); // a row the view was not yet told of
    ASSERT_TRUE(list.DeleteItem(0)); // and one it was
    ASSERT_EQ(list.InsertItem(2, L"d"), 2);
    ASSERT_EQ(list.InsertItem(100, L"e"), 6);
    ASSERT_EQ(list.GetItemCount(), 7);
    ShowAndPaint();
    CRect r0, client;
    ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
    list.GetClientRect(&client);
    for (int row = 0; row < 7; ++row) {
        CRect r;
        ASSERT_TRUE(list.GetItemRect(row, &r, LVIR_BOUNDS)) << row;
        EXPECT_EQ(r.top, r0.top + row * r0.Height()) << row;
        if (r.top < client.bottom) {
            EXPECT_TRUE(dlg.m_painted.count({row, 0})) << "row " << row << " in sight is drawn";
        }
    }
    EXPECT_TRUE(dlg.m_painted.count({3, 0}));
    EXPECT_FALSE(dlg.m_painted.count({7, 0})) << "no row beyond the list's";
    EXPECT_EQ(CString(L"d"), list.GetItemText(2, 0));
    EXPECT_EQ(CString(L"e"), list.GetItemText(6, 0));
}

// Rows made after the list was emptied are new rows: none has a text, an image, item data or a state of a row
// that was there before.
TEST_F(ListCtrlTest, RowsAfterDeleteAll_HoldNothingOfTheRowsBefore)
{
    CListCtrl& list = dlg.m_list;
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    for (int c = 0; c < 3; ++c)
        list.InsertColumn(c, L"Col", LVCFMT_LEFT, 40);
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE, i, L"old row", LVIS_SELECTED, LVIS_SELECTED,
                        2, 77);
        list.SetItemText(i, 1, L"an old reading");
        list.SetItemText(i, 2, L"x");
        list.SetCheck(i, TRUE);
    }
    ASSERT_TRUE(list.DeleteAllItems());
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(list.InsertItem(i, L"n"), i);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.GetItemText(i, 0), CString(L"n")) << i;
        EXPECT_EQ(list.GetItemText(i, 1), CString()) << i;
        EXPECT_EQ(list.GetItemText(i, 2), CString()) << i;
        EXPECT_EQ(list.GetItemData(i), 0u) << i;
        EXPECT_EQ(list.GetItemState(i, LVIS_SELECTED), 0u) << i;
        EXPECT_FALSE(list.GetCheck(i)) << i;
        LVITEM it{};
        it.mask = LVIF_IMAGE;
        it.iItem = i;
        ASSERT_TRUE(list.GetItem(&it));
        EXPECT_EQ(it.iImage, -1) << i;
    }
}
