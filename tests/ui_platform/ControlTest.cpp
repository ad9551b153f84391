// The common controls: what the program sets and reads, and what a person's actions notify.

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

#include "UiTestSupport.h"
#include "../support/Contrast.h"

#include "platform/Controls.h"
#include "platform/Grid.h"
#include "platform/qt/WindowBackend.h"

using namespace uitest;
namespace td = platform::test;

namespace {

// The controls dialog with the notifications it receives logged.
class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(IDD_CONTROLS) {}
    CListCtrl m_list;
    CTabCtrl m_tabs;
    CProgressCtrl m_progress;
    CSpinButtonCtrl m_spin;
    CListBox m_entries;
    CSliderCtrl m_slider;
    // Notifications in order of arrival, one text each. Tests compare the whole log or clear it
    // before the step they look at.
    std::vector<CString> m_log;
    // Handed back as the answer to TCN_SELCHANGING: zero lets the tab change go on, anything else
    // stops it.
    LRESULT m_refuseTabChange = 0;
    COLORREF m_rowColor = RGB(255, 180, 180);

    // Logs the row with its old and new state bits in hex. A row going from no state to selected
    // (LVIS_SELECTED is 2) reads "changed 1 0>2".
    afx_msg void OnItemChanged(NMHDR* p, LRESULT* r)
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(p);
        CString s;
        s.Format(L"changed %d %X>%X", nm->iItem, nm->uOldState, nm->uNewState);
        m_log.push_back(s);
        *r = 0;
    }
    afx_msg void OnListClick(NMHDR* p, LRESULT*)
    {
        CString s;
        s.Format(L"click %d", reinterpret_cast<NMITEMACTIVATE*>(p)->iItem);
        m_log.push_back(s);
    }
    // Custom draw comes in stages, and each answer asks for the next: the list's prepaint asks for
    // the rows, a row's prepaint asks for its cells, and only then can one cell be coloured. A
    // wrong answer at an early stage means the later ones never arrive.
    afx_msg void OnCustomDraw(NMHDR* p, LRESULT* r)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(p);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
            *r = CDRF_NOTIFYSUBITEMDRAW;
        else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            // Just the cell in row 1, column 1 gets the colour; its neighbours go through the same
            // branch untouched, which gives the test something to compare with.
            if (cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 1)
                cd->clrTextBk = m_rowColor;
            *r = CDRF_DODEFAULT;
        }
    }
    // Logs before answering, so a refused change still leaves "changing" in the log, without the
    // "change" that follows an accepted one.
    afx_msg void OnTabChanging(NMHDR*, LRESULT* r)
    {
        m_log.push_back(L"changing");
        *r = m_refuseTabChange;
    }
    afx_msg void OnTabChange(NMHDR*, LRESULT*) { m_log.push_back(L"change"); }
    // The bar is null when a window's own scroll bar sends the message, and 0 is logged for it;
    // otherwise the control's ID tells which one sent it.
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        CString s;
        s.Format(L"vscroll %u %u %d", code, pos, bar ? bar->GetDlgCtrlID() : 0);
        m_log.push_back(s);
    }
    afx_msg void OnEntrySel() { m_log.push_back(L"entry"); }

protected:
    // Binds the members to the template's controls and moves no values. The tests can use m_list
    // and the others only once Create has run this exchange.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Control(pDX, IDC_TABS, m_tabs);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_SPIN, m_spin);
        DDX_Control(pDX, IDC_ENTRIES, m_entries);
        DDX_Control(pDX, IDC_SLIDER, m_slider);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LIST, &CControlsDlg::OnItemChanged)
ON_NOTIFY(NM_CLICK, IDC_LIST, &CControlsDlg::OnListClick)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_LIST, &CControlsDlg::OnCustomDraw)
ON_NOTIFY(TCN_SELCHANGING, IDC_TABS, &CControlsDlg::OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, &CControlsDlg::OnTabChange)
ON_WM_VSCROLL()
ON_LBN_SELCHANGE(IDC_ENTRIES, &CControlsDlg::OnEntrySel)
END_MESSAGE_MAP()

class ControlTest : public UiTest {
protected:
    // The dialog is modeless, so Create returns and the test body can drive the controls directly.
    // The members of dlg are bound by then.
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(dlg.Create(IDD_CONTROLS));
        dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The window goes before the base class cleans up, while the support code it was made
        // under is still in place.
        dlg.DestroyWindow();
        UiTest::TearDown();
    }
    CControlsDlg dlg;
};

} // namespace

TEST_F(ControlTest, ComboBox_SortedEntriesDataAndSelection)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 100), &dlg, 3000));
    // Each return value is the place the sorted box chose: "mm" goes to 0, "Hz" goes before it at
    // 0, and "in" lands between them at 1, leaving Hz, in, mm.
    EXPECT_EQ(combo.AddString(L"mm"), 0);
    EXPECT_EQ(combo.AddString(L"Hz"), 0);
    EXPECT_EQ(combo.AddString(L"in"), 1);
    // An index of -1 appends, so the entry lands at 3 whatever its text.
    EXPECT_EQ(combo.InsertString(-1, L"zz"), 3) << "InsertString does not sort";
    EXPECT_EQ(combo.SetItemData(2, 77), CB_OKAY);
    EXPECT_EQ(combo.GetItemData(2), 77u);
    // Neither adding entries nor setting item data selects anything.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(2), 2);
    CString t;
    combo.GetLBText(2, t);
    EXPECT_EQ(t, CString(L"mm"));
    combo.GetWindowText(t);
    EXPECT_EQ(t, CString(L"mm"));
    // A start of -1 searches from the first entry. "I" finds "in" at 1 by prefix, while the exact
    // search below needs the whole text, so "H" does not find "Hz".
    EXPECT_EQ(combo.FindString(-1, L"I"), 1) << "prefix, any case";
    EXPECT_EQ(combo.FindStringExact(-1, L"HZ"), 0);
    EXPECT_EQ(combo.FindStringExact(-1, L"H"), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "an index outside the entries clears the selection";
    // DeleteString returns how many entries are left, 3 of the 4, not an index.
    EXPECT_EQ(combo.DeleteString(0), 3);
    EXPECT_EQ(combo.GetLBTextLen(7), CB_ERR);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

// An editable combo's list is made when it first opens, long after the box became editable: it is still the list of
// an editable box, which scrolls with a scroll bar, and a tapped entry fills the field.
TEST_F(ControlTest, ComboBox_EditableBoxOfManyEntries_ItsListScrollsAndATappedEntryFillsTheField)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWN | WS_VSCROLL | WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 100), &dlg, 3001));
    for (int i = 0; i < 40; ++i) {
        CString s;
        s.Format(L"entry %d", i);
        combo.AddString(s);
    }
    auto* box = qobject_cast<QComboBox*>(platform::qt::Find(combo.m_hWnd)->widget.data());
    // A QComboBox has a line edit only while it is editable, so this confirms that CBS_DROPDOWN
    // made an editable box.
    ASSERT_TRUE(box && box->lineEdit());
    EXPECT_EQ(box->completer(), nullptr) << "typing completes nothing";
    combo.ShowDropDown(TRUE);
    ASSERT_TRUE(box->view()->isVisible());
    // 40 entries are more than the open list shows at once, so the scroll bar has to be there.
    EXPECT_TRUE(box->view()->verticalScrollBar()->isVisible());
    combo.ShowDropDown(FALSE);
    ASSERT_TRUE(td::Pick(&dlg, 3001, 35));
    EXPECT_EQ(combo.GetCurSel(), 35);
    CString t;
    combo.GetWindowText(t);
    EXPECT_EQ(t, CString(L"entry 35"));
}

TEST_F(ControlTest, ListBox_UserChoiceNotifies_ProgramChoiceDoesNot)
{
    dlg.m_entries.AddString(L"one");
    dlg.m_entries.AddString(L"two");
    // A selection made by the program stays silent; only the Pick below, which acts as the user,
    // may add "entry" to the log.
    dlg.m_entries.SetCurSel(1);
    EXPECT_TRUE(dlg.m_log.empty());
    EXPECT_TRUE(td::Pick(&dlg, IDC_ENTRIES, 0));
    EXPECT_EQ(dlg.m_log, (std::vector<CString>{L"entry"}));
    EXPECT_EQ(dlg.m_entries.GetCurSel(), 0);
    CString s;
    dlg.m_entries.GetText(1, s);
    EXPECT_EQ(s, CString(L"two"));
}

TEST_F(ControlTest, ListCtrl_ReportRowsStatesAndTapNotifications)
{
    CListCtrl& list = dlg.m_list;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, L"Reading", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_TRUE(list.GetHeaderCtrl()->GetStyle() & HDS_BUTTONS);
    EXPECT_EQ(list.InsertItem(0, L"VW1"), 0);
    EXPECT_EQ(list.InsertItem(1, L"VW2"), 1);
    // Inserting at 0 pushes the others down: the rows are now T1, VW1, VW2, so row 2 below is VW2
    // and row 5 does not exist.
    EXPECT_EQ(list.InsertItem(0, L"T1"), 0);
    EXPECT_TRUE(list.SetItemText(2, 1, L"3.25"));
    EXPECT_FALSE(list.SetItemText(5, 0, L"x"));
    list.SetItemData(2, 1234);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(2, 1), CString(L"3.25"));
    EXPECT_EQ(list.GetItemData(2), 1234u);
    // Setting up the rows may have logged changes of its own; from here the log holds only what
    // the next step causes.
    dlg.m_log.clear();
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(dlg.m_log.size(), 1u) << "the program's state change notifies too";
    dlg.m_log.clear();
    // A tap on row 2: the single-selection list moves the selection, then NM_CLICK.
    EXPECT_TRUE(td::ClickListItem(&dlg, IDC_LIST, 2, 1));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    // The search starts after the given row, so -1 here means that no later row is selected.
    // Together with the line above, which finds row 2 first, it shows that row 1 lost its
    // selection.
    EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), -1);
    EXPECT_EQ(list.GetItemState(2, LVIS_FOCUSED), (UINT)LVIS_FOCUSED);
    ASSERT_FALSE(dlg.m_log.empty());
    // Only the last entry is compared, because the state changes of the moving selection are
    // logged before the click.
    EXPECT_EQ(dlg.m_log.back(), CString(L"click 2"));
    // The check box column.
    EXPECT_FALSE(list.GetCheck(0));
    // Column -1 stands for the row's check box, and the tap toggles it.
    EXPECT_TRUE(td::ClickListItem(&dlg, IDC_LIST, 0, -1));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.SetCheck(0, FALSE));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.SetCheck(9, TRUE));
    // Hit test in the middle of row 1, column 0.
    CRect r;
    ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, r));
    UINT flags = 0;
    // 30 pixels in from the left edge is past the check box, so the hit is on the label and not on
    // the state image.
    EXPECT_EQ(list.HitTest(CPoint(r.left + 30, (r.top + r.bottom) / 2), &flags), 1);
    EXPECT_EQ(flags, (UINT)LVHT_ONITEMLABEL);
    EXPECT_TRUE(list.DeleteItem(0));
    // The rows below a deleted one move up, so VW1 is now row 0.
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"VW1"));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ControlTest, ListCtrl_CustomDrawColoursTheCell)
{
    CListCtrl& list = dlg.m_list;
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, L"A", LVCFMT_LEFT, 60);
    list.InsertColumn(1, L"B", LVCFMT_LEFT, 60);
    // Empty texts keep letter pixels away from the points sampled below.
    for (int i = 0; i < 3; ++i)
        list.InsertItem(i, L"");
    CRect r;
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, r));
    EXPECT_EQ(td::GrabPixel(&list, r.left + 20, (r.top + r.bottom) / 2), RGB(255, 180, 180));
    // Column 0 of the same row must stay white: the colour set for one cell may not spread to the
    // rest of its row.
    ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, r));
    EXPECT_EQ(td::GrabPixel(&list, r.left + 20, (r.top + r.bottom) / 2), RGB(255, 255, 255));
}

TEST_F(ControlTest, TabCtrl_TapNotifiesAndMayBeRefused_SetCurSelIsQuiet)
{
    CTabCtrl& tabs = dlg.m_tabs;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    // pszText is not const because GetItem writes through the same field; inserting only reads it,
    // so the cast is harmless here.
    item.pszText = const_cast<LPTSTR>(L"Status");
    item.lParam = 11;
    EXPECT_EQ(tabs.InsertItem(0, &item), 0);
    EXPECT_EQ(tabs.InsertItem(1, L"Exit"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // The first tab inserted becomes the current one without a SetCurSel.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    // SetCurSel returns the tab that was current before, here 0. For an index with no tab it
    // returns -1.
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.SetCurSel(5), -1);
    // Neither the inserts nor SetCurSel may notify; the two entries expected below come from the
    // tap alone.
    EXPECT_TRUE(dlg.m_log.empty());
    EXPECT_TRUE(td::PickTab(&dlg, IDC_TABS, 0));
    EXPECT_EQ(dlg.m_log, (std::vector<CString>{L"changing", L"change"}));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    dlg.m_refuseTabChange = 1;
    td::PickTab(&dlg, IDC_TABS, 1);
    EXPECT_EQ(tabs.GetCurSel(), 0) << "a non-zero TCN_SELCHANGING keeps the tab";
    wchar_t buf[16];
    TCITEM get{};
    get.mask = TCIF_TEXT | TCIF_PARAM;
    get.pszText = buf;
    // The size counts the terminating null: "Status" takes 7 of the 16 characters.
    get.cchTextMax = 16;
    ASSERT_TRUE(tabs.GetItem(0, &get));
    EXPECT_EQ(CString(buf), CString(L"Status"));
    EXPECT_EQ(get.lParam, 11);
    EXPECT_TRUE(tabs.HighlightItem(1, TRUE));
    // The mask chooses which fields GetItem fills in, and dwStateMask which state bits, so only
    // the highlight bit is compared.
    get.mask = TCIF_STATE;
    get.dwStateMask = TCIS_HIGHLIGHTED;
    tabs.GetItem(1, &get);
    EXPECT_EQ(get.dwState, (DWORD)TCIS_HIGHLIGHTED);
    EXPECT_TRUE(tabs.DeleteItem(1));
    EXPECT_EQ(tabs.GetItemCount(), 1);
}

TEST_F(ControlTest, ProgressSpinAndSlider_RangesPositionsAndNotices)
{
    CProgressCtrl& p = dlg.m_progress;
    p.SetRange(0, 100);
    // SetPos returns the position it replaces: first 0, then 50, although the 150 asked for in the
    // second call is cut to 100.
    EXPECT_EQ(p.SetPos(50), 0);
    EXPECT_EQ(p.SetPos(150), 50);
    EXPECT_EQ(p.GetPos(), 100) << "clamped to the range";
    p.SetStep(30);
    p.SetPos(90);
    // 90 + 30 is 120, which is 20 past the upper limit of 100; the bar starts again from 0 with
    // those 20.
    p.StepIt();
    EXPECT_EQ(p.GetPos(), 20) << "stepping past the end starts over";
    int lo, hi;
    p.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);

    CSpinButtonCtrl& spin = dlg.m_spin;
    EXPECT_EQ(spin.GetBuddy(), dlg.GetDlgItem(IDC_SPIN_EDIT)) << "the automatic buddy is the control before it";
    spin.SetRange(0, 10);
    spin.SetPos(9);
    EXPECT_EQ(td::Text(&dlg, IDC_SPIN_EDIT), CString(L"9"));
    // A tap on the up arrow: the position and the buddy follow, the parent hears WM_VSCROLL.
    CRect r;
    spin.GetClientRect(&r);
    // One pixel below the top edge is on the up arrow. The first tap goes from 9 to 10; the second
    // finds the upper limit, and the position stays at 10 instead of wrapping to 0.
    td::Tap(&spin, r.Width() / 2, 1);
    td::Tap(&spin, r.Width() / 2, 1);
    EXPECT_EQ(spin.GetPos(), 10);
    EXPECT_EQ(td::Text(&dlg, IDC_SPIN_EDIT), CString(L"10"));
    ASSERT_FALSE(dlg.m_log.empty());
    // Code 4 is SB_THUMBPOSITION, 10 the new position and 1014 the ID of the spin control. Only
    // the first entry is checked, so the test leaves open what the tap at the limit sends.
    EXPECT_EQ(dlg.m_log[0], CString(L"vscroll 4 10 1014"));
    dlg.GetDlgItem(IDC_SPIN_EDIT)->SetWindowText(L"3");
    // The position is in the low word; the high word is set when the buddy's text cannot be read
    // as a position.
    EXPECT_EQ(LOWORD(spin.GetPos()), 3) << "the position is read back from the buddy";

    CSliderCtrl& s = dlg.m_slider;
    s.SetRange(0, 20);
    s.SetPos(25);
    EXPECT_EQ(s.GetPos(), 20);
    EXPECT_EQ(s.GetRangeMax(), 20);
}

TEST_F(ControlTest, Buttons_CheckStatesAndRadioGroups)
{
    CDialog form(IDD_FORM);
    ASSERT_TRUE(form.Create(IDD_FORM));
    form.ShowWindow(SW_SHOW);
    auto* check = static_cast<CButton*>(form.GetDlgItem(IDC_ENABLE));
    EXPECT_EQ(check->GetCheck(), BST_UNCHECKED);
    check->SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(check->GetCheck(), BST_CHECKED) << "a two-state box has no third state";
    // The first two IDs bound the group and the third is the button to check; the others in that
    // range are cleared.
    form.CheckRadioButton(IDC_MODE_A, IDC_MODE_C, IDC_MODE_B);
    EXPECT_EQ(form.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_B);
    td::Click(&form, IDC_MODE_A);
    EXPECT_EQ(form.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_A);
    EXPECT_EQ(form.IsDlgButtonChecked(IDC_MODE_B), 0u);
    auto* ok = static_cast<CButton*>(form.GetDlgItem(IDOK));
    // The low bits of the style hold the button type as a number, not as flags, so they are masked
    // out and compared whole.
    EXPECT_EQ(ok->GetButtonStyle() & BS_TYPEMASK, (UINT)BS_DEFPUSHBUTTON);
    EXPECT_EQ(ok->GetCheck(), 0);
    form.GetDlgItem(IDOK)->EnableWindow(FALSE);
    EXPECT_FALSE(td::Click(&form, IDOK)) << "a disabled button cannot be tapped";
    form.DestroyWindow();
}

// Greyed captions (a check box, a static, a push button) read on the button face: their darkest pixels stand out from
// it, in the platform's grey-text colour.
TEST_F(ControlTest, DisabledCaptions_ReadOnTheButtonFace)
{
    CDialog form(IDD_FORM);
    ASSERT_TRUE(form.Create(IDD_FORM));
    form.ShowWindow(SW_SHOW);
    // The casts give the braced list a single element type, int, which the loop needs to deduce
    // it.
    for (int id : {int(IDC_ENABLE), int(IDC_LABEL), IDCANCEL})
        form.GetDlgItem(id)->EnableWindow(FALSE);
    td::Run(0);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // One picture serves all three controls. It is taken after they are disabled, so it shows the
    // greyed captions.
    const td::Picture picture = td::GrabPicture(&form);
    for (int id : {int(IDC_ENABLE), int(IDC_LABEL), IDCANCEL}) {
        CWnd* ctl = form.GetDlgItem(id);
        CRect r;
        ctl->GetWindowRect(&r);
        // The picture is indexed in the form's client coordinates, while GetWindowRect answers in
        // screen coordinates.
        form.ScreenToClient(&r);
        // The check box's caption only, right of its box.
        const int left = id == IDC_ENABLE ? r.left + r.Height() + 4 : r.left + 2;
        // 1.0 is the contrast of a colour with itself, the lowest there is. The loop keeps the
        // strongest pixel, so the paler edge pixels of smoothed letters do not pull the result
        // down.
        double best = 1.0;
        // The two pixels left out on each side keep a control's border from counting as caption.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = left; x < r.right - 2; ++x)
                best = std::max(best, test_support::ContrastRatio(picture.Pixel(x, y), face));
        EXPECT_GE(best, test_support::kDisabledContrast) << "control " << id;
    }
    form.DestroyWindow();
}

namespace {
// Hosts a grid that no template holds: the test creates it as a child with ID 2100, the ID the
// message map below listens to. The two must stay the same, or the log stays empty.
class CGridHost : public CDialog {
public:
    CGridHost() : CDialog(IDD_CONTROLS) {}
    CGridCtrl m_grid;
    std::vector<CString> m_log;
    afx_msg void OnGridClick(NMHDR* p, LRESULT*)
    {
        auto* nm = reinterpret_cast<NM_GRIDVIEW*>(p);
        CString s;
        s.Format(L"click %d,%d", nm->iRow, nm->iColumn);
        m_log.push_back(s);
    }
    // Logs and answers -1 to turn down label editing. A tap that tried to start an edit would
    // leave "begin edit" in the log and fail the exact comparison in the test.
    afx_msg void OnBeginEdit(NMHDR*, LRESULT* r)
    {
        m_log.push_back(L"begin edit");
        *r = -1;
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGridHost, CDialog)
ON_NOTIFY(NM_CLICK, 2100, &CGridHost::OnGridClick)
ON_NOTIFY(GVN_BEGINLABELEDIT, 2100, &CGridHost::OnBeginEdit)
END_MESSAGE_MAP()
} // namespace

TEST_F(ControlTest, Grid_CheckCellsToggleOnATapAndTheDefaultCellColoursTheRest)
{
    CGridHost host;
    ASSERT_TRUE(host.Create(IDD_CONTROLS));
    host.ShowWindow(SW_SHOW);
    CGridCtrl& grid = host.m_grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 120), &host, 2100));
    grid.DeleteAllItems();
    // Set on the shared default cell and not on single cells; the pixel check at the end shows
    // that check cells without a colour of their own take it over.
    grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(255, 255, 224));
    grid.SetVirtualMode(FALSE);
    ASSERT_TRUE(grid.SetColumnCount(8));
    ASSERT_TRUE(grid.SetRowCount(2));
    // With no fixed rows or columns, cell (0, 0) is an ordinary cell and n maps straight to row n
    // / 8, column n % 8.
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    grid.EnableSelection(FALSE);
    float f = 902.4f;
    for (int n = 0; n < 16; ++n, f += 0.4f) {
        // The type has to be set first: the cast to CGridCellCheck in the last line of the loop
        // relies on it.
        ASSERT_TRUE(grid.SetCellType(n / 8, n % 8, RUNTIME_CLASS(CGridCellCheck)));
        CString label;
        label.Format(L"%.1f", f);
        grid.SetItemText(n / 8, n % 8, label);
        static_cast<CGridCellCheck*>(grid.GetCell(n / 8, n % 8))->SetCheck(n % 3 == 0);
    }
    EXPECT_FALSE(grid.SetCellType(2, 0, RUNTIME_CLASS(CGridCellCheck))) << "outside the grid";
    // Cell (1, 7) is n = 15: 902.4 + 15 * 0.4 = 908.4. Rounding to one decimal hides the small
    // errors that adding 0.4 repeatedly builds up.
    EXPECT_EQ(grid.GetItemText(1, 7), CString(L"908.4"));
    const int before = grid.GetColumnWidth(0);
    grid.AutoSizeColumns();
    EXPECT_NE(grid.GetColumnWidth(0), before);
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(1, 2, &cell));
    auto* check = static_cast<CGridCellCheck*>(grid.GetCell(1, 2)); // channel 10: not checked
    EXPECT_FALSE(check->GetCheck());
    // Five pixels in from the left edge hits the check box. The cell is n = 10, and 10 % 3 is 1,
    // so it started unchecked and one tap must check it.
    td::Tap(&grid, cell.left + 5, (cell.top + cell.bottom) / 2);
    EXPECT_TRUE(check->GetCheck());
    EXPECT_EQ(host.m_log, (std::vector<CString>{L"click 1,2"}));
    // The default cell's colour shows in a cell's free part (right of its text).
    EXPECT_EQ(td::GrabPixel(&grid, cell.right - 2, cell.top + 2), RGB(255, 255, 224));
    // The picture is written only when the environment variable names a folder; getenv gives null
    // when it is not set, and the test then leaves no file.
    if (const char* dir = std::getenv("MORVANE_TEST_PICTURES"))
        td::GrabPngToFile(&grid, CString::FromUtf8(std::string(dir) + "/grid.png"));
    host.DestroyWindow();
}
