// The progress window: task states in the list, the percentage text, Cancel as a flag, the owner disabled while it
// exists, and a handler deleting the window while one of its calls pumps messages.

#include "ControlsTestSupport.h"

#include "controls/ProgressTaskDlg.h"

using namespace controls_test;

namespace {

const int kModule = 3;
const char kScript[] = R"(
9301 DIALOG 0, 0, 120, 100
STYLE WS_POPUP | WS_CAPTION
CAPTION "Main"
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON "Connect", 1001, 5, 5, 50, 14, WS_TABSTOP
END
)";

// A private message that the tests post to the owner; it stays in the queue until something pumps
// messages, which is how the deletion lands in the middle of a progress call.
const UINT kDeleteProgress = WM_USER + 77;

// The owner; deletes the progress window when it receives kDeleteProgress, as the main dialog does on its timer.
class COwner : public CDialog {
public:
    // This pointer owns the window. Whoever deletes it must also set it to null, because TearDown
    // deletes it once more.
    CProgressTaskDlg* m_pProgress = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // This can run while a method of the very object being deleted is still on the stack.
        // Clearing the pointer afterwards lets the test see that the deletion took place.
        if (message == kDeleteProgress) {
            delete m_pProgress;
            m_pProgress = nullptr;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// Counts the texts written into the percentage field.
class CCountingStatic : public CStatic {
public:
    int m_nSetText = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETTEXT)
            ++m_nSetText;
        return CStatic::WindowProc(message, wParam, lParam);
    }
};

// Each test gets a fresh owner dialog and calls Open for the progress window. The window then
// belongs to m_owner.m_pProgress, whether the test deletes it, the owner's message handler does,
// or TearDown does.
class ProgressTaskTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        InstallTestResources(kModule, kScript);
        ASSERT_TRUE(CreateFromTestModule(m_owner, kModule, 9301));
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also serves tests in which the window is gone
        // already. The progress window goes before its owner.
        delete m_owner.m_pProgress;
        m_owner.m_pProgress = nullptr;
        m_owner.DestroyWindow();
        ControlsTest::TearDown();
    }
    // Sets the tasks before the window is created, then shows it with the range 0 to 100. A window
    // still open from an earlier call has to be deleted first, since its pointer is overwritten
    // here.
    CProgressTaskDlg* Open(std::initializer_list<LPCTSTR> tasks)
    {
        auto* pDlg = new CProgressTaskDlg(0);
        CStringArray arr;
        for (LPCTSTR t : tasks)
            arr.Add(t);
        pDlg->SetTasks(arr);
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function with a
        // result does not allow.
        EXPECT_TRUE(pDlg->Create(&m_owner));
        pDlg->ShowWindow(SW_SHOW);
        pDlg->SetRange(0, 100);
        m_owner.m_pProgress = pDlg;
        return pDlg;
    }
    static CListCtrl* List(CProgressTaskDlg* pDlg)
    {
        return static_cast<CListCtrl*>(pDlg->GetDlgItem(CProgressTaskDlg::IDC_TASK_LIST));
    }
    // The row's state image and whether it is selected.
    static std::pair<int, bool> Row(CProgressTaskDlg* pDlg, int row)
    {
        // Zeroed, so the sub-item is 0; stateMask limits the reported state to the selection bit.
        LVITEM item = {};
        item.mask = LVIF_IMAGE | LVIF_STATE;
        item.iItem = row;
        item.stateMask = LVIS_SELECTED;
        EXPECT_TRUE(List(pDlg)->GetItem(&item));
        return {item.iImage, (item.state & LVIS_SELECTED) != 0};
    }

    COwner m_owner;
};

TEST_F(ProgressTaskTest, Tasks_CurrentDonePending_AdvanceOneAtATime_BadIndexIgnored)
{
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors..."), _T("Restarting Logger...")});
    ASSERT_EQ(2, List(pDlg)->GetItemCount());
    EXPECT_EQ(CString(_T("Restarting Logger...")), List(pDlg)->GetItemText(1, 1));
    EXPECT_EQ(std::make_pair((int)CProgressTaskDlg::kImageCurrent, true), Row(pDlg, 0));
    EXPECT_EQ(std::make_pair((int)CProgressTaskDlg::kImagePending, false), Row(pDlg, 1));

    pDlg->SetCurrentTask(1);
    EXPECT_EQ(std::make_pair((int)CProgressTaskDlg::kImageDone, false), Row(pDlg, 0));
    EXPECT_EQ(std::make_pair((int)CProgressTaskDlg::kImageCurrent, true), Row(pDlg, 1));

    // 2 is one past the last task and -1 lies below the first; both must leave task 1 current.
    for (int bad : {2, -1}) {
        pDlg->SetCurrentTask(bad);
        EXPECT_EQ(1, pDlg->GetCurrentTask());
        EXPECT_EQ(std::make_pair((int)CProgressTaskDlg::kImageCurrent, true), Row(pDlg, 1));
    }
    CString caption;
    pDlg->GetWindowText(caption);
    EXPECT_EQ(CString(_T("Operation in Progress, Please Wait...")), caption);
}

TEST_F(ProgressTaskTest, SetPos_PercentText_ForRangesAndPositions)
{
    struct Case {
        int lower, upper, pos;
        const wchar_t* text;
    };
    // The text is the share of the range, cut to a whole number: 20..220 at 120 gives 100 of 200,
    // so 50%, and 1 of 3 gives 33%. Positions outside the range are not held to its ends: 150
    // reads 50% and -30 reads -30%. Neighbouring rows use different positions, because SetPos with
    // an unchanged position writes no text.
    const Case cases[] = {
        {0, 100, 50, L"50%"},   {0, 100, 100, L"100%"}, {0, 100, 0, L"0%"},
        {0, 100, 150, L"50%"},  {20, 220, 120, L"50%"}, {0, 3, 1, L"33%"},
        {0, 100, -30, L"-30%"}, {10, 10, 10, L"0%"}, // equal bounds: no division by the empty range
    };
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors...")});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " at " << c.pos);
        pDlg->SetRange(c.lower, c.upper);
        pDlg->SetPos(c.pos);
        EXPECT_EQ(CString(c.text), platform::test::Text(pDlg, CProgressTaskDlg::IDC_PERCENT));
    }
}

TEST_F(ProgressTaskTest, SetPos_SamePositionTwice_TextWrittenOnce_ReturnsPreviousPosition)
{
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors...")});
    CCountingStatic percent;
    ASSERT_TRUE(percent.SubclassDlgItem(CProgressTaskDlg::IDC_PERCENT, pDlg));
    pDlg->SetPos(40);
    // The second call returns 40, the position already set, and the count stays at 1. The call
    // with 60 returns 40 too, being the position it replaces, but writes a new text.
    EXPECT_EQ(40, pDlg->SetPos(40));
    EXPECT_EQ(1, percent.m_nSetText);
    EXPECT_EQ(40, pDlg->SetPos(60));
    EXPECT_EQ(2, percent.m_nSetText);
    // The dialog outlives this local object, so the field must be detached from it before it goes
    // out of scope.
    percent.UnsubclassWindow();
}

TEST_F(ProgressTaskTest, Cancel_RaisesFlagOnce_WindowStaysOpen)
{
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors...")});
    ASSERT_TRUE(platform::test::Click(pDlg, IDCANCEL));
    ASSERT_TRUE(platform::test::Click(pDlg, IDCANCEL)); // twice before the next look counts once
    EXPECT_TRUE(::IsWindow(pDlg->m_hWnd));
    EXPECT_TRUE(pDlg->IsWindowVisible());
    // TakeCancel reads the flag and clears it in one go: two clicks give one TRUE, then FALSE
    // until Cancel or Escape raises it again.
    EXPECT_TRUE(pDlg->TakeCancel());
    EXPECT_FALSE(pDlg->TakeCancel());
    EXPECT_TRUE(platform::test::PressKey(VK_ESCAPE, pDlg));
    EXPECT_TRUE(pDlg->TakeCancel());
}

TEST_F(ProgressTaskTest, Owner_DisabledWhileWindowExists_EnabledAgainWhenDeleted)
{
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors...")});
    EXPECT_FALSE(m_owner.IsWindowEnabled());
    // A click on the disabled owner's button is turned down, so no second operation can be started
    // from there.
    EXPECT_FALSE(platform::test::Click(&m_owner, 1001));
    delete pDlg;
    m_owner.m_pProgress = nullptr;
    EXPECT_TRUE(m_owner.IsWindowEnabled());
}

TEST_F(ProgressTaskTest, HandlerDeletesWindowDuringSetPos_CallReturnsWithoutTouchingIt)
{
    CProgressTaskDlg* pDlg = Open({_T("Updating Sensors...")});
    // Posted, not sent: the owner gets it only when SetPos pumps messages, and it then deletes the
    // window under the running call. After that pDlg dangles, so only the returned value and the
    // owner are looked at.
    m_owner.PostMessage(kDeleteProgress);
    EXPECT_EQ(0, pDlg->SetPos(30));
    EXPECT_EQ(nullptr, m_owner.m_pProgress);
    EXPECT_TRUE(m_owner.IsWindowEnabled());

    pDlg = Open({_T("Updating Sensors...")});
    m_owner.PostMessage(kDeleteProgress);
    // The same for TakeCancel, on a new window: it pumps messages too and must return FALSE
    // without reading the deleted object.
    EXPECT_FALSE(pDlg->TakeCancel());
    EXPECT_EQ(nullptr, m_owner.m_pProgress);
}

// Every task's name fits its column, and the column lies inside the list.
void ExpectTasksShowWhole(CProgressTaskDlg* pDlg)
{
    auto* found = dynamic_cast<CListCtrl*>(pDlg->GetDlgItem(CProgressTaskDlg::IDC_TASK_LIST));
    ASSERT_NE(found, nullptr);
    CListCtrl& list = *found;
    CRect inside;
    list.GetClientRect(&inside);
    EXPECT_LE(list.GetColumnWidth(0) + list.GetColumnWidth(1), inside.Width());
    CClientDC dc(&list);
    // Text extents depend on the font selected into the DC, so the list's own font has to be
    // measured.
    CFont* old = dc.SelectObject(list.GetFont());
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const CString name = list.GetItemText(i, 1);
        // Eight pixels are kept for the cell's margins: a name 80 pixels wide needs a column of at
        // least 88.
        EXPECT_LE(dc.GetTextExtent(name).cx + 8, list.GetColumnWidth(1)) << name.ToUtf8();
    }
    // The font belongs to the list; it is taken out of the DC before the DC is released.
    dc.SelectObject(old);
}

TEST_F(ProgressTaskTest, Picture_ProgramAndTallLayouts)
{
    platform::SetScreenSize(240, 320);
    CProgressTaskDlg* pDlg =
        Open({_T("Updating Sensors..."), _T("Updating Single Interval..."), _T("Restarting Logger...")});
    pDlg->SetCurrentTask(1);
    pDlg->SetPos(45);
    platform::test::Run(0);
    Picture(pDlg, "ProgressTaskDlg_240x320");
    ExpectTasksShowWhole(pDlg);
    // The small window has to go before Open is called again, because m_pProgress holds just one.
    delete pDlg;
    m_owner.m_pProgress = nullptr;
    platform::SetScreenSize(480, 640);

    HMODULE hLib = LoadLibrary(_T("VQLoggerResDLL.dll"));
    // Skipping leaves only the second layout out; the checks on the 240x320 one have run by then.
    if (!hLib)
        GTEST_SKIP() << "the resource library is not beside the test";
    // The library is the resource source only while Open creates the dialog from it; right after
    // that the program's own resources are back.
    AfxSetResourceHandle(hLib);
    pDlg = Open({_T("Updating Sensors..."), _T("Updating Single Interval..."), _T("Restarting Logger...")});
    AfxSetResourceHandle(AfxGetInstanceHandle());
    pDlg->SetCurrentTask(1);
    pDlg->SetPos(45);
    platform::test::Run(0);
    Picture(pDlg, "ProgressTaskDlg_480x640");
    ExpectTasksShowWhole(pDlg);
}

} // namespace
