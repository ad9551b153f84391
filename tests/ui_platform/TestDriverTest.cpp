// The test driver itself, the handheld's screen and the shell stand-ins, and dialogs asked for by the worker.

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>

#include "UiTestSupport.h"

#include "platform/Controls.h"
#include "platform/Thread.h"

using namespace uitest;
namespace td = platform::test;

class TestDriverTest : public UiTest {};

TEST_F(TestDriverTest, MessageBoxes_AnsweredFromTheQueueThenByTheirDefaultButton)
{
    td::AnswerNextMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox(L"Proceed?", MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST), IDNO);
    EXPECT_EQ(AfxMessageBox(L"Again?", MB_YESNO | MB_DEFBUTTON2), IDNO) << "empty queue: the default button";
    EXPECT_EQ(AfxMessageBox(L"Done"), IDOK);
    CDialog dlg(IDD_FORM);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    EXPECT_EQ(dlg.MessageBox(L"Box of a window", L"Title", MB_OKCANCEL), IDOK);
    const auto boxes = td::MessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, CString(L"Proceed?"));
    EXPECT_EQ(boxes[0].type, (UINT)(MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST));
    EXPECT_EQ(boxes[0].result, IDNO);
    EXPECT_EQ(boxes[3].caption, CString(L"Title"));
    EXPECT_EQ(td::PendingMessageBoxAnswers(), 0u);
    dlg.DestroyWindow();
}

TEST_F(TestDriverTest, Actions_RefuseHiddenDisabledAndReadOnlyControls)
{
    CDialog dlg(IDD_FORM);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    EXPECT_FALSE(td::Click(&dlg, 4242)) << "no such control";
    dlg.GetDlgItem(IDC_APPLY - 9)->ShowWindow(SW_HIDE); // IDC_NAME
    EXPECT_FALSE(td::Type(&dlg, IDC_NAME, L"x"));
    dlg.GetDlgItem(IDC_NAME)->ShowWindow(SW_SHOW);
    static_cast<CEdit*>(dlg.GetDlgItem(IDC_NAME))->SetReadOnly(TRUE);
    EXPECT_FALSE(td::Type(&dlg, IDC_NAME, L"x"));
    EXPECT_FALSE(td::Pick(&dlg, IDC_UNITS, 0)) << "an empty combo has no entry 0";
    EXPECT_FALSE(td::Pick(&dlg, IDC_UNITS, L"mm"));
    EXPECT_TRUE(td::Type(&dlg, IDC_COUNT, L"12a3")) << "a number edit takes digits only";
    EXPECT_EQ(td::Text(&dlg, IDC_COUNT), CString(L"123"));
    dlg.DestroyWindow();
}

TEST_F(TestDriverTest, Screen_MetricsFollowTheChosenScreen)
{
    struct Case {
        int cx, cy, fullHeight, dpi;
    } cases[] = {{480, 640, 536, 192}, {240, 320, 268, 96}};
    for (const Case& c : cases) {
        platform::SetScreenSize(c.cx, c.cy);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.cx);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), c.cy);
        EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), c.cx);
        EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), c.fullHeight);
        EXPECT_EQ(platform::GetScreenLogPixels(), c.dpi);
    }
    platform::SetScreenSize(480, 640);
}

TEST_F(TestDriverTest, ShellCalls_AreRecordedAndTheInputPanelStateKept)
{
    platform::ClearShellCalls();
    SipShowIM(SIPF_ON);
    EXPECT_TRUE(platform::IsInputPanelShown());
    SipShowIM(SIPF_OFF);
    EXPECT_FALSE(platform::IsInputPanelShown());
    CallShellOrdinal(21, 2);
    EXPECT_FALSE(ShellOpen(L"http://example.invalid")) << "nothing is started";
    const auto calls = platform::GetShellCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, CString(L"SipShowIM"));
    EXPECT_EQ(calls[2].name, CString(L"Ordinal"));
    EXPECT_EQ(calls[2].args[0], 21u);
    EXPECT_EQ(calls[2].args[1], 2u);
    EXPECT_EQ(calls[3].text, CString(L"http://example.invalid"));
}

TEST_F(TestDriverTest, DoModalFromTheWorker_RunsOnTheUserInterfaceThread)
{
    UseScaledClock();
    const DWORD uiThread = GetCurrentThreadId();
    DWORD dialogThread = 0;
    td::OnNextModal([&](CWnd* d) {
        dialogThread = GetCurrentThreadId();
        EXPECT_TRUE(td::Click(d, IDCANCEL));
    });
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        CDialog question(IDD_NOTICE);
        question.m_bFullScreen = FALSE;
        result = question.DoModal();
        done = true;
    });
    EXPECT_TRUE(td::Run(kThreadWaitMs, [&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(dialogThread, uiThread);
    EXPECT_EQ(result.load(), IDCANCEL);
}

TEST_F(TestDriverTest, GrabPng_WritesAnImageOfTheWindow)
{
    CDialog dlg(IDD_FORM);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    const auto png = td::GrabPng(&dlg);
    ASSERT_GT(png.size(), 100u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_TRUE(td::GrabPngToFile(&dlg, L"/tmp/morvane_ui_platform_grab.png"));
    EXPECT_EQ(td::GrabPixel(&dlg, 100000, 0), (COLORREF)0xFFFFFFFF);
    dlg.DestroyWindow();
    EXPECT_TRUE(td::GrabPng(&dlg).empty());
}

TEST_F(TestDriverTest, WindowsTheTestDestroyed_LeaveNoWidgetBehindOnceTheDriverIsUninstalled)
{
    // Each round makes and destroys windows from the test's own code, outside any event, as a test's tear-down does;
    // the first round also fills what the platform keeps for reuse.
    const auto round = [] {
        for (int i = 0; i < 3; ++i) {
            CDialog dlg(IDD_FORM);
            ASSERT_TRUE(dlg.Create(IDD_FORM));
            dlg.ShowWindow(SW_SHOW);
            td::Run(0);
            dlg.DestroyWindow();
        }
        td::Run(0);
        td::Uninstall();
        td::Install();
        td::UseVirtualClock();
    };
    round();
    const qsizetype after = QApplication::allWidgets().size();
    round();
    EXPECT_EQ(QApplication::allWidgets().size(), after);
}

TEST_F(TestDriverTest, WorkerDialog_StopWhileItIsUp_ClosesItAndReturnsCancel)
{
    UseScaledClock();
    std::atomic<int> stop{0};
    std::atomic<INT_PTR> result{0};
    std::atomic<bool> done{false};
    bool shown = false;
    td::OnNextModal([&](CWnd*) {
        shown = true;
        stop = 1; // the worker is told to stop while its question is on the screen
    });
    std::thread worker([&] {
        platform::SetThreadStopFlag(&stop);
        CDialog question(IDD_NOTICE);
        result = question.DoModal();
        platform::SetThreadStopFlag(nullptr);
        done = true;
    });
    EXPECT_TRUE(td::Run(kThreadWaitMs, [&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(result.load(), IDCANCEL);
    EXPECT_EQ(td::ActiveModal(), nullptr);
}

// A box on the small screen breaks a long line at its sentence ends first: a sentence that fits a line is never
// split over two ("Please modify your / selection.").
TEST_F(TestDriverTest, RealBox_SmallScreen_BreaksAtSentenceEndsFirst)
{
    platform::SetScreenSize(240, 320);
    td::UseRealMessageBoxes();
    td::AnswerNextMessageBox(IDOK);
    AfxMessageBox(L"The VW Sensor Type is invalid. Please modify your selection.", MB_ICONSTOP | MB_OK);
    td::UseRealMessageBoxes(false);
    platform::SetScreenSize(480, 640);
    ASSERT_EQ(td::MessageBoxes().size(), 1u);
    const CString shown = td::MessageBoxes()[0].shownText;
    EXPECT_NE(shown.Find(L"\nPlease modify your selection."), -1) << shown.ToUtf8();
    EXPECT_EQ(shown.Find(L"your\n"), -1) << shown.ToUtf8();
}

// A message box asked by the worker, up on the screen when the worker is told to stop: the box is closed, and the
// worker's call returns (with the default answer) only once it is gone.
TEST_F(TestDriverTest, WorkerMessageBox_StopWhileItIsUp_ClosesItBeforeTheCallReturns)
{
    UseScaledClock();
    td::UseRealMessageBoxes();
    td::AnswerNextMessageBox(0); // nobody answers
    std::atomic<int> stop{0};
    std::atomic<int> result{0}, upAfterTheCall{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        platform::SetThreadStopFlag(&stop);
        result = AfxMessageBox(L"Overwrite?", MB_YESNO | MB_DEFBUTTON2);
        upAfterTheCall = td::MessageBoxesUp();
        platform::SetThreadStopFlag(nullptr);
        done = true;
    });
    // The stop comes from a third thread, as the program's shutdown would set it: this one is inside the box's loop.
    std::thread side([&] {
        for (int i = 0; i < 3000 && td::MessageBoxesUp() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop = 1;
    });
    EXPECT_TRUE(td::Run(kThreadWaitMs, [&] { return done.load(); }));
    side.join();
    worker.join();
    td::UseRealMessageBoxes(false);
    ASSERT_EQ(td::MessageBoxes().size(), 1u);
    EXPECT_EQ(upAfterTheCall.load(), 0);
    EXPECT_EQ(result.load(), IDNO);
    EXPECT_EQ(td::MessageBoxesUp(), 0);
}

TEST_F(TestDriverTest, WorkerDialog_StopBeforeItIsShown_NeverShowsIt)
{
    UseScaledClock();
    std::atomic<int> stop{1};
    bool shown = false;
    td::OnNextModal([&](CWnd*) { shown = true; });
    INT_PTR result = 0;
    std::thread worker([&] {
        platform::SetThreadStopFlag(&stop);
        CDialog question(IDD_NOTICE);
        result = question.DoModal(); // the user-interface thread is not pumping: the wait ends on the flag
        platform::SetThreadStopFlag(nullptr);
    });
    worker.join();
    platform::PumpMessages(0);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(shown);
    td::Uninstall(); // drop the unused script
    td::Install();
}
