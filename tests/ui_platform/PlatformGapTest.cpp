// Pieces of the window platform that the common controls lean on: delivery of what a menu posted, the pushed state of
// a released button, synchronous repaints, the dialog manager's keys, the default control colours, list rows tall
// enough for their images, wrapped multi-line captions, and the pointer and cursor.

#include "UiTestSupport.h"

#include <vector>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"

using namespace uitest;
namespace td = platform::test;

namespace {

// The form dialog, recording the commands it gets instead of closing on IDOK / IDCANCEL.
class CCommandDialog : public CDialog {
public:
    CCommandDialog() : CDialog(IDD_FORM) {}
    std::vector<UINT> m_menuCommands;   ///< commands without a control (menus)
    std::vector<UINT> m_buttonCommands; ///< BN_CLICKED of controls and of IDOK / IDCANCEL
    int m_drawItems = 0;
    HWND m_cursorAskedFor = nullptr; ///< the window under the pen when the dialog was last asked for a cursor

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL)
            m_menuCommands.push_back(LOWORD(wParam));
        else if (HIWORD(wParam) == BN_CLICKED)
            m_buttonCommands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            return TRUE; // stays open: the test looks at what arrived
        return CDialog::OnCommand(wParam, lParam);
    }
    afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { ++m_drawItems; }
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT, UINT)
    {
        m_cursorAskedFor = pWnd ? pWnd->m_hWnd : nullptr;
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandDialog, CDialog)
ON_WM_DRAWITEM()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class PlatformGapTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(m_dlg.Create(IDD_FORM));
        m_dlg.ShowWindow(SW_SHOW);
        td::Run(0);
    }
    void TearDown() override
    {
        m_dlg.DestroyWindow();
        UiTest::TearDown();
    }
    // Posts a key down to a window and pumps the queue the way a progress dialog does, the dialog manager first.
    void PumpKey(CWnd* pTarget, UINT vk)
    {
        pTarget->PostMessage(WM_KEYDOWN, vk, 1);
        Pump();
    }
    void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!::IsDialogMessage(m_dlg.m_hWnd, &msg))
                ::DispatchMessage(&msg);
    }
    CWnd* Item(int id) { return m_dlg.GetDlgItem(id); }

    CCommandDialog m_dlg;
};

} // namespace

TEST_F(PlatformGapTest, RunZero_DeliversTheCommandAMenuHasJustPosted)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_OPTIONS));
    td::AnswerNextMenu(IDM_WIRELESS);
    menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &m_dlg);
    td::Run(0);
    EXPECT_EQ(m_dlg.m_menuCommands, std::vector<UINT>{IDM_WIRELESS});
}

TEST_F(PlatformGapTest, IsDialogMessage_TabMovesFocusBothWays_EnterAndEscapeCommand_OtherWindowsRefused)
{
    CWnd* name = Item(IDC_NAME);
    CWnd* count = Item(IDC_COUNT);
    name->SetFocus();
    PumpKey(name, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), count);
    PumpKey(count, VK_SHIFT); // Shift held while the next key comes
    PumpKey(count, VK_TAB);
    EXPECT_EQ(CWnd::GetFocus(), name);
    count->PostMessage(WM_KEYUP, VK_SHIFT, 1);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Enter in an edit: the default button (IDOK); on a push button: that button; Escape: IDCANCEL.
    PumpKey(name, VK_RETURN);
    PumpKey(Item(IDCANCEL), VK_RETURN);
    PumpKey(name, VK_ESCAPE);
    EXPECT_EQ(m_dlg.m_buttonCommands, (std::vector<UINT>{IDOK, IDCANCEL, IDCANCEL}));

    // A message of another window is left to the caller; one of the dialog's windows is dispatched here.
    CCommandDialog other;
    ASSERT_TRUE(other.Create(IDD_FORM));
    MSG foreign{other.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {0, 0}};
    EXPECT_FALSE(::IsDialogMessage(m_dlg.m_hWnd, &foreign));
    EXPECT_TRUE(other.m_buttonCommands.empty());
    other.DestroyWindow();
    MSG own{Item(IDC_LABEL)->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Set by dispatch"), 0, {0, 0}};
    EXPECT_TRUE(::IsDialogMessage(m_dlg.m_hWnd, &own));
    EXPECT_EQ(td::Text(&m_dlg, IDC_LABEL), CString(L"Set by dispatch"));
}

TEST_F(PlatformGapTest, Button_LiftingThePenClearsThePushedStateThatSetStateGave)
{
    auto* ok = static_cast<CButton*>(Item(IDOK));
    ok->SetState(TRUE);
    ASSERT_TRUE(ok->GetState() & BST_PUSHED);
    CRect rc;
    ok->GetClientRect(&rc);
    ASSERT_TRUE(td::Tap(ok, rc.Width() / 2, rc.Height() / 2));
    EXPECT_FALSE(ok->GetState() & BST_PUSHED);
}

TEST_F(PlatformGapTest, UpdateWindow_PaintsAnInvalidOwnerDrawnButtonAtOnce_ShownOrNot)
{
    CButton drawn;
    ASSERT_TRUE(drawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(4, 4, 60, 24), &m_dlg, 2000));
    for (bool shown : {true, false}) {
        m_dlg.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        drawn.UpdateWindow(); // what was pending from before
        const int before = m_dlg.m_drawItems;
        drawn.Invalidate();
        drawn.UpdateWindow();
        EXPECT_EQ(m_dlg.m_drawItems, before + 1) << (shown ? "shown" : "hidden");
    }
    // Off the screen, a window with nothing invalid is not painted again.
    const int before = m_dlg.m_drawItems;
    drawn.UpdateWindow();
    EXPECT_EQ(m_dlg.m_drawItems, before);
}

TEST_F(PlatformGapTest, CtlColor_DefaultAnswerIsTheFaceBrush_CheckBoxInsideAGroupBoxPaintsOnIt)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    HBRUSH hbr = reinterpret_cast<HBRUSH>(m_dlg.SendMessage(WM_CTLCOLORSTATIC, 0, 0));
    ASSERT_NE(hbr, nullptr);
    EXPECT_EQ(hbr, GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(m_dlg.SendMessage(WM_CTLCOLOREDIT, 0, 0)), GetSysColorBrush(COLOR_WINDOW));

    CButton group, check;
    ASSERT_TRUE(group.Create(L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(4, 4, 150, 60), &m_dlg, 2001));
    ASSERT_TRUE(check.Create(L"Inside", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 120, 30), &group, 2002));
    CRect rc;
    check.GetClientRect(&rc);
    EXPECT_EQ(td::GrabPixel(&check, rc.right - 2, rc.bottom - 2), face);
}

TEST_F(PlatformGapTest, ReportList_RowsAtLeastAsTallAsTheSmallImages)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), &m_dlg, 2003));
    list.InsertColumn(0, L"Task", LVCFMT_LEFT, 150);
    list.InsertItem(0, L"One");
    list.InsertItem(1, L"Two");
    CImageList images;
    ASSERT_TRUE(images.Create(32, 32, ILC_COLOR32, 0, 1));
    list.SetImageList(&images, LVSIL_SMALL);
    CRect r0, r1;
    ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &r1, LVIR_BOUNDS));
    EXPECT_GE(r0.Height(), 32);
    EXPECT_GE(r1.top, r0.bottom) << "rows do not overlap";
    list.SetImageList(nullptr, LVSIL_SMALL);
    list.DestroyWindow();
}

TEST_F(PlatformGapTest, MultilineButton_CaptionWrapsOntoSeveralLines)
{
    // The height of the band of rows holding dark caption pixels: two lines make it about twice one line's.
    auto captionHeight = [](CWnd& b) {
        CRect rc;
        b.GetClientRect(&rc);
        const td::Picture picture = td::GrabPicture(&b);
        int top = -1, bottom = -1;
        for (int y = 3; y < rc.Height() - 3; ++y)
            for (int x = 3; x < rc.Width() - 3; ++x) {
                const COLORREF c = picture.Pixel(x, y);
                if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        return top < 0 ? 0 : bottom - top + 1;
    };
    CButton multi, single;
    ASSERT_TRUE(multi.Create(L"Sync  Files", WS_CHILD | WS_VISIBLE | BS_MULTILINE, CRect(4, 4, 70, 60), &m_dlg, 2004));
    ASSERT_TRUE(single.Create(L"Sync  Files", WS_CHILD | WS_VISIBLE, CRect(4, 64, 70, 120), &m_dlg, 2005));
    multi.SetFont(m_dlg.GetFont());
    single.SetFont(m_dlg.GetFont());
    const int one = captionHeight(single);
    ASSERT_GT(one, 0);
    EXPECT_GT(captionHeight(multi), one * 3 / 2);
}

TEST_F(PlatformGapTest, Pointer_LastPositionSeen_WindowFromPoint_CursorHandles)
{
    CWnd* count = Item(IDC_COUNT);
    ASSERT_TRUE(td::MovePointer(count, 3, 4));
    POINT pt{};
    ASSERT_TRUE(GetCursorPos(&pt));
    POINT expected{3, 4};
    count->ClientToScreen(&expected);
    EXPECT_EQ(pt.x, expected.x);
    EXPECT_EQ(pt.y, expected.y);
    EXPECT_EQ(WindowFromPoint(pt), count->m_hWnd);
    EXPECT_EQ(m_dlg.m_cursorAskedFor, count->m_hWnd) << "the control's WM_SETCURSOR reaches its parent";
    // Over a group box the pen reaches the dialog (the box lets it through); outside every window, nothing.
    CButton group;
    ASSERT_TRUE(group.Create(L"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(200, 150, 260, 200), &m_dlg, 2006));
    POINT inGroup{210, 160};
    m_dlg.ClientToScreen(&inGroup);
    EXPECT_EQ(WindowFromPoint(inGroup), m_dlg.m_hWnd);
    CRect rcDlg;
    m_dlg.GetWindowRect(&rcDlg);
    EXPECT_EQ(WindowFromPoint(POINT{rcDlg.right + 500, rcDlg.bottom + 500}), nullptr);
    ASSERT_TRUE(SetCursorPos(7, 9));
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, 9);

    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    const HCURSOR wait = AfxGetApp() ? AfxGetApp()->LoadStandardCursor(IDC_WAIT) : LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(4242)), nullptr);
    const HCURSOR before = SetCursor(wait);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(before);
}
