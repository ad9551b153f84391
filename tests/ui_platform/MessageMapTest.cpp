// Message maps: dispatch by message and by control notification, reflection to the control, WindowProc and
// PreTranslateMessage overrides; posting from another thread and to windows that are gone.

#include <atomic>
#include <thread>
#include <vector>

#include "UiTestSupport.h"

#include "platform/Controls.h"
#include "platform/Thread.h"

using namespace uitest;
namespace td = platform::test;

namespace {

// Lets dialogs record in counters and vectors what reaches their message map, WindowProc and
// PreTranslateMessage, then checks those records. A click on a subclassed button is offered to the
// button's reflected handler first and goes on to the dialog's map when that handler declines it.
// The modal tests hand their script to OnNextModal before DoModal, because DoModal blocks until
// the dialog ends. The later tests post messages or ask questions from worker threads and check
// that the work is done on the thread that owns the window, or is refused once the window is gone.
#define WM_LOGGER_STATUS (WM_USER + 100)

// A button that handles its own click: the plain form keeps the notice, the _EX form passes it on when asked.
class CSelfButton : public CButton {
public:
    int m_nClicks = 0;
    BOOL m_bPassOn = FALSE;
    afx_msg BOOL OnClicked()
    {
        ++m_nClicks;
        // TRUE ends the routing at the button and FALSE lets the parent's map see the click, hence
        // the inversion of m_bPassOn.
        return !m_bPassOn;
    }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, &CSelfButton::OnClicked)
END_MESSAGE_MAP()

class CKeepButton : public CButton {
public:
    int m_nClicks = 0;
    // A void handler cannot decline, so with ON_CONTROL_REFLECT the dialog does not see the click
    // at all.
    afx_msg void OnClicked() { ++m_nClicks; }

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeepButton, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, &CKeepButton::OnClicked)
END_MESSAGE_MAP()

class CMapDlg : public CDialog {
public:
    CMapDlg() : CDialog(IDD_FORM) {}
    std::vector<std::pair<WPARAM, LPARAM>> m_status;
    // Runs parallel to m_status: entry i is the thread that handled message i, so the two must be
    // pushed together.
    std::vector<DWORD> m_statusThreads;
    int m_nApply = 0, m_nOk = 0, m_nNameChanges = 0, m_nSettingChange = 0, m_nLabelClicks = 0;
    CSelfButton m_btnOk;
    CKeepButton m_btnCancel;
    BOOL m_bEatEnter = FALSE;

    afx_msg LRESULT OnLoggerStatus(WPARAM w, LPARAM l)
    {
        m_status.emplace_back(w, l);
        m_statusThreads.push_back(GetCurrentThreadId());
        return 0;
    }
    afx_msg void OnBnClickedOk()
    {
        ++m_nOk;
        EndDialog(IDOK);
    }
    afx_msg void OnNameChange() { ++m_nNameChanges; }
    afx_msg void OnLabelClicked() { ++m_nLabelClicks; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Subclassing is what routes the buttons' messages through their own maps. Without it a
        // click on IDOK would go straight to OnBnClickedOk and m_nClicks would stay 0.
        DDX_Control(pDX, IDOK, m_btnOk);
        DDX_Control(pDX, IDCANCEL, m_btnCancel);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Modal dialogs drop WM_SETTINGCHANGE.
        if (message == WM_SETTINGCHANGE) {
            ++m_nSettingChange;
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // TRUE tells the caller that the key is dealt with, so it is not translated or dispatched
        // and the default button does not fire.
        if (m_bEatEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
            return TRUE;
        return CDialog::PreTranslateMessage(pMsg);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapDlg, CDialog)
ON_MESSAGE(WM_LOGGER_STATUS, &CMapDlg::OnLoggerStatus)
ON_BN_CLICKED(IDOK, &CMapDlg::OnBnClickedOk)
ON_EN_CHANGE(IDC_NAME, &CMapDlg::OnNameChange)
ON_STN_CLICKED(IDC_LABEL, &CMapDlg::OnLabelClicked)
END_MESSAGE_MAP()

} // namespace

class MessageMapTest : public UiTest {};

TEST_F(MessageMapTest, ReflectedClick_PlainFormKeepsIt_ExFormPassesItOn)
{
    CMapDlg dlg;
    // The lambda runs inside DoModal, with d being the running dialog, so dlg must be captured by
    // reference to read the live counters.
    td::OnNextModal([&](CWnd* d) {
        td::Click(d, IDOK); // the _EX handler keeps it: the dialog's OnBnClickedOk does not run
        EXPECT_EQ(dlg.m_btnOk.m_nClicks, 1);
        EXPECT_EQ(dlg.m_nOk, 0);
        td::Click(d, IDCANCEL); // the plain reflected handler keeps it: no OnCancel
        EXPECT_EQ(dlg.m_btnCancel.m_nClicks, 1);
        EXPECT_EQ(td::ActiveModal(), d);
        dlg.m_btnOk.m_bPassOn = TRUE;
        td::Click(d, IDOK); // passed on: the dialog's handler ends the dialog
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The button counts the kept click and the passed-on one, the dialog just the second: 2
    // against 1.
    EXPECT_EQ(dlg.m_btnOk.m_nClicks, 2);
    EXPECT_EQ(dlg.m_nOk, 1);
}

TEST_F(MessageMapTest, NotificationsAndMessages_ReachTheirHandlers)
{
    CMapDlg dlg;
    td::OnNextModal([&](CWnd* d) {
        td::Type(d, IDC_NAME, L"ab");
        EXPECT_EQ(dlg.m_nNameChanges, 2) << "one per typed character";
        d->SetDlgItemText(IDC_NAME, L"set"); // the program's text change notifies too, as on the handheld
        EXPECT_EQ(dlg.m_nNameChanges, 3);
        td::Click(d, IDC_LABEL);
        EXPECT_EQ(dlg.m_nLabelClicks, 1);
        EXPECT_EQ(d->SendMessage(WM_SETTINGCHANGE, 0, 0), 0);
        EXPECT_EQ(dlg.m_nSettingChange, 1);
        d->SendMessage(WM_LOGGER_STATUS, 36, 2);
        EXPECT_EQ(dlg.m_status.size(), 1u);
        dlg.m_bEatEnter = TRUE;
        td::PressKey(VK_RETURN, d->GetDlgItem(IDC_NAME));
        EXPECT_EQ(td::ActiveModal(), d) << "PreTranslateMessage ate the Enter key";
        dlg.m_bEatEnter = FALSE;
        // Enter presses the default button, whose reflected handler would keep the click. Without
        // this flag the dialog would stay open and DoModal would not return.
        dlg.m_btnOk.m_bPassOn = TRUE;
        td::PressKey(VK_RETURN, d->GetDlgItem(IDC_NAME));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(MessageMapTest, PostMessageFromWorker_ArrivesInOrderOnTheUserInterfaceThread)
{
    CMapDlg dlg;
    const DWORD uiThread = GetCurrentThreadId();
    td::OnNextModal([&](CWnd* d) {
        // The worker gets the plain handle and not the CWnd, which belongs to this thread.
        const HWND h = d->m_hWnd;
        std::atomic<int> failures{0};
        std::thread worker([h, &failures] {
            for (int i = 0; i < 50; ++i)
                if (!::PostMessage(h, WM_LOGGER_STATUS, (WPARAM)i, 7))
                    ++failures;
        });
        // Joining before pumping puts the 50 messages in the queue first, so posting is shown not
        // to wait for the receiver.
        worker.join();
        EXPECT_EQ(failures.load(), 0);
        td::Run(1000, [&] { return dlg.m_status.size() >= 50; });
        td::Click(d, IDCANCEL);
        // The first Cancel is kept by CKeepButton and leaves the dialog open. Once the button is
        // unsubclassed the same click reaches the dialog's own cancel handling and ends it.
        dlg.m_btnCancel.UnsubclassWindow();
        td::Click(d, IDCANCEL);
    });
    dlg.DoModal();
    ASSERT_EQ(dlg.m_status.size(), 50u);
    for (size_t i = 0; i < 50; ++i) {
        // The worker sent its loop counter as wParam, so a value equal to its index proves the
        // order.
        EXPECT_EQ(dlg.m_status[i].first, (WPARAM)i);
        EXPECT_EQ(dlg.m_statusThreads[i], uiThread);
    }
}

TEST_F(MessageMapTest, PostToDestroyedWindow_FailsAndQueuedMessagesAreDropped)
{
    // Lives on the heap so that it can be deleted while the posted message is still waiting in the
    // queue.
    auto* dlg = new CMapDlg;
    ASSERT_TRUE(dlg->Create(IDD_FORM));
    const HWND h = dlg->m_hWnd;
    EXPECT_TRUE(::PostMessage(h, WM_LOGGER_STATUS, 1, 0));
    dlg->DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    delete dlg; // the object is gone too: the queued message must not reach it
    platform::PumpMessages(0);
    // Clears the old code, so that the one read below must come from the failed PostMessage.
    SetLastError(0);
    EXPECT_FALSE(::PostMessage(h, WM_LOGGER_STATUS, 2, 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(::SendMessage(h, WM_LOGGER_STATUS, 3, 0), 0);
    // Posting from another thread to the stale handle fails the same way.
    BOOL fromWorker = TRUE;
    // The join comes before the read, so a plain BOOL is enough here.
    std::thread([&] { fromWorker = ::PostMessage(h, WM_LOGGER_STATUS, 4, 0); }).join();
    EXPECT_FALSE(fromWorker);
}

TEST_F(MessageMapTest, WorkerQuestion_IsAskedOnTheUserInterfaceThread)
{
    UseScaledClock();
    td::AnswerNextMessageBox(IDNO);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = AfxMessageBox(L"Overwrite?", MB_YESNO | MB_ICONQUESTION);
        done = true;
    });
    // Pumps instead of joining at once: the question is shown on this thread, so a bare join would
    // leave both threads waiting for each other.
    EXPECT_TRUE(td::Run(kThreadWaitMs, [&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(answer.load(), IDNO);
    ASSERT_EQ(td::MessageBoxes().size(), 1u);
    EXPECT_EQ(td::MessageBoxes()[0].text, CString(L"Overwrite?"));
}

TEST_F(MessageMapTest, WorkerQuestion_StopFlagEndsTheWaitWithoutAnAnswer)
{
    UseScaledClock();
    std::atomic<int> stop{0};
    // Starts at a value that is no button's, so a worker that wrote nothing cannot pass for one
    // that got an answer.
    std::atomic<int> result{-5};
    // The user-interface thread is busy (it never pumps here), as when it is joining the worker.
    std::thread worker([&] {
        platform::SetThreadStopFlag(&stop);
        result = AfxMessageBox(L"Question", MB_YESNO);
        // The flag is a local of the test, so the thread lets go of it before it ends.
        platform::SetThreadStopFlag(nullptr);
    });
    // Gives the worker time to reach its wait without pumping a message that would show the box.
    Sleep(50);
    stop = 1;
    worker.join(); // returns although nobody answered
    EXPECT_EQ(result.load(), IDYES) << "the box's default button";
    // A question still queued would be shown by this pump.
    platform::PumpMessages(0);
    EXPECT_TRUE(td::MessageBoxes().empty()) << "a question given up before it was shown never appears";
}
