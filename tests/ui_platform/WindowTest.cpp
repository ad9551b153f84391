// Windows: focus messages of tab pages, destruction order and detaching, subclassing, custom windows.

#include <vector>

#include "UiTestSupport.h"

#include "platform/Controls.h"

using namespace uitest;
namespace td = platform::test;

namespace {

std::vector<CString> g_log;

// A tab page: a modeless child dialog that logs its focus messages.
class CPage : public CDialog {
public:
    explicit CPage(const wchar_t* name) : m_name(name) {}
    CString m_name;

    afx_msg void OnSetFocus(CWnd* pOld)
    {
        CDialog::OnSetFocus(pOld);
        g_log.push_back(m_name + L" set");
    }
    afx_msg void OnKillFocus(CWnd* pNew)
    {
        CDialog::OnKillFocus(pNew);
        g_log.push_back(m_name + L" kill");
    }
    afx_msg void OnDestroy()
    {
        g_log.push_back(m_name + L" destroy");
        CDialog::OnDestroy();
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPage, CDialog)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
END_MESSAGE_MAP()

class CLoggingButton : public CButton {
public:
    afx_msg void OnDestroy()
    {
        g_log.push_back(L"button destroy");
        CButton::OnDestroy();
    }
    // Logs without deleting the object: the test keeps the button on the stack, so a delete here
    // would free memory that is not on the heap.
    void PostNcDestroy() override { g_log.push_back(L"button gone"); }
    // Runs when SubclassDlgItem attaches the object to an existing control, hence the first entry
    // in the destruction test's log.
    void PreSubclassWindow() override { g_log.push_back(L"button subclassed"); }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLoggingButton, CButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

class CCanvas : public CWnd {
public:
    int creates = 0, paints = 0;
    CSize size;
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        ++creates;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        // Covers just a corner, so the test can tell painted pixels from the background: (2, 2) is
        // red, (20, 20) stays white.
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCanvas, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

class WindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The log is a global and outlives a test; entries left by an earlier one would break the
        // comparisons of the whole vector.
        g_log.clear();
    }
};

TEST_F(WindowTest, TabPages_FocusMovesFromPageToPage_KillBeforeSet)
{
    CDialog host(IDD_CONTROLS);
    ASSERT_TRUE(host.Create(IDD_CONTROLS));
    host.ShowWindow(SW_SHOW);
    CWnd* tabs = host.GetDlgItem(IDC_TABS);
    CPage a(L"a"), b(L"b");
    // The template's style has no WS_VISIBLE, so both pages start hidden and the log must still be
    // empty after they are created.
    ASSERT_TRUE(a.Create(IDD_PAGE, tabs));
    ASSERT_TRUE(b.Create(IDD_PAGE, tabs));
    EXPECT_EQ(a.GetParent(), tabs);
    EXPECT_TRUE(g_log.empty()) << "creating hidden pages moves no focus";

    a.ShowWindow(SW_SHOW);
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a) << "a page keeps the focus itself";
    // The next page takes over: hiding the old one first does not move the focus.
    a.ShowWindow(SW_HIDE);
    // There is no "a kill" yet: the hidden page still holds the focus, and its loss is logged when
    // b takes the focus below.
    EXPECT_EQ(g_log, (std::vector<CString>{L"a set"}));
    b.ShowWindow(SW_SHOW);
    b.SetFocus();
    EXPECT_EQ(g_log, (std::vector<CString>{L"a set", L"a kill", L"b set"}));
    // A tap on a control of the page takes the focus from the page.
    td::Click(&b, IDC_APPLY);
    EXPECT_EQ(g_log.back(), CString(L"b kill"));
    EXPECT_EQ(CWnd::GetFocus(), b.GetDlgItem(IDC_APPLY));
    // Destroying the host takes the pages down with the tab control. The two objects live on the
    // stack and outlive their windows, so their handles must be reset to null.
    host.DestroyWindow();
    EXPECT_EQ(a.m_hWnd, nullptr);
    EXPECT_EQ(b.m_hWnd, nullptr);
}

TEST_F(WindowTest, Destroy_ParentHearsFirst_ChildrenDetached_PostNcDestroyLast)
{
    CPage page(L"page");
    CLoggingButton button;
    ASSERT_TRUE(page.Create(IDD_FORM));
    ASSERT_TRUE(button.SubclassDlgItem(IDOK, &page));
    EXPECT_EQ(page.GetDlgItem(IDOK), &button);
    EXPECT_EQ(button.GetDlgCtrlID(), IDOK);
    // Saved now because the button's own handle is null once the page is destroyed.
    const HWND hb = button.m_hWnd;
    page.DestroyWindow();
    EXPECT_EQ(g_log, (std::vector<CString>{L"button subclassed", L"page destroy", L"button destroy", L"button gone"}));
    EXPECT_EQ(button.m_hWnd, nullptr);
    EXPECT_FALSE(::IsWindow(hb));
    EXPECT_FALSE(button.DestroyWindow());
}

TEST_F(WindowTest, DeletingAnObjectWithItsWindow_DestroysTheWindow)
{
    auto* page = new CPage(L"p");
    ASSERT_TRUE(page->Create(IDD_FORM));
    // Both handles are read before the delete, as the page cannot be asked afterwards; the edit
    // control's handle shows that children go too.
    const HWND h = page->m_hWnd;
    const HWND hEdit = page->GetDlgItem(IDC_NAME)->m_hWnd;
    delete page;
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(::IsWindow(hEdit));
}

TEST_F(WindowTest, CustomWindow_CreatedInCode_GetsCreateSizeAndPaint)
{
    CDialog host(IDD_CONTROLS);
    ASSERT_TRUE(host.Create(IDD_CONTROLS));
    CCanvas canvas;
    // The rectangle is left, top, right, bottom: 50 - 10 by 40 - 10 gives the 40 by 30 that OnSize
    // must receive.
    ASSERT_TRUE(canvas.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 40), &host, 2000));
    EXPECT_EQ(canvas.creates, 1);
    EXPECT_EQ(canvas.size, CSize(40, 30));
    EXPECT_EQ(host.GetDlgItem(2000), &canvas);
    EXPECT_EQ(td::GrabPixel(&canvas, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(td::GrabPixel(&canvas, 20, 20), RGB(255, 255, 255));
    EXPECT_GE(canvas.paints, 1);
    // What a client DC draws outside WM_PAINT stays when the window is shown again.
    {
        // The inner scope releases the DC before the pixel is read. The square spans 20 to 24 both
        // ways, so (21, 21) lies inside it and outside the red corner of OnPaint.
        CClientDC dc(&canvas);
        dc.FillSolidRect(20, 20, 5, 5, RGB(0, 0, 255));
    }
    EXPECT_EQ(td::GrabPixel(&canvas, 21, 21), RGB(0, 0, 255));
    const auto png = td::GrabPng(&host);
    // A PNG begins with a signature of eight bytes whose second is 'P', so a size above 8 means
    // that data follows it.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    canvas.SetWindowPos(nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(canvas.size, CSize(60, 20));
    host.DestroyWindow();
}

namespace {
BOOL LogVisit(CWnd* pChild, LPARAM lParam)
{
    auto* out = reinterpret_cast<std::vector<int>*>(lParam);
    out->push_back(pChild->GetDlgCtrlID());
    return FALSE; // the walk goes on whatever the callback answers
}
} // namespace

TEST_F(WindowTest, ForEachChildWindow_DepthFirstAChildThenItsDescendantsThenTheNextSibling)
{
    CDialog host(IDD_CONTROLS);
    ASSERT_TRUE(host.Create(IDD_CONTROLS));
    CDialog page(IDD_PAGE);
    ASSERT_TRUE(page.Create(IDD_PAGE, host.GetDlgItem(IDC_TABS)));
    // Gives the page an id of its own, so that its place in the walk can be recognised in the list
    // of ids.
    page.SetDlgCtrlID(1020);
    // The tab control's page and the page's two controls come between the tab control and the progress bar.
    const std::vector<int> expected = {1011, IDC_TABS, 1020, IDC_APPLY, IDC_NAME, 1013, 1015, 1014, 1016, 1017};
    std::vector<int> visited;
    EXPECT_EQ(ForEachChildWindow(&host, LogVisit, reinterpret_cast<LPARAM>(&visited)), 1);
    EXPECT_EQ(visited, expected);

    // A window without children, and a missing callback.
    CWnd* leaf = host.GetDlgItem(1013);
    ASSERT_NE(leaf, nullptr);
    // Emptied first, or the ids of the walk above would hide whether the callback ran for the
    // leaf.
    visited.clear();
    EXPECT_EQ(ForEachChildWindow(leaf, LogVisit, reinterpret_cast<LPARAM>(&visited)), 0);
    EXPECT_TRUE(visited.empty());
    // A childless window and a missing callback both answer 0; the last error identifies the
    // second case, and clearing it first proves that this call set it.
    SetLastError(0);
    EXPECT_EQ(ForEachChildWindow(&host, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    host.DestroyWindow();
}
