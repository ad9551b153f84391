#pragma once
// What the shell's tests share: a temporary device root, the application object, the test driver on the virtual clock,
// the main dialog made without its worker (the dispatcher is driven by calling it as the worker's messages would), the
// folders the program makes at start-up, and the short notices caught as they are shown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"

#include "app/DlgMain.h"
#include "app/DlgTabExit.h"
#include "app/DlgTabStatus.h"
#include "app/MainApp.h"
#include "controls/TimedMessageBoxDlg.h"
#include "tests/sim/SimLogger.h"

namespace shell_test {

inline std::string MakeTempRoot()
{
    char tmpl[] = "/tmp/morvane-ui-XXXXXX";
    const char* p = mkdtemp(tmpl);
    return p ? p : "";
}

// A fresh device root and application object per test, the driver on the virtual clock.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeTempRoot();
        ASSERT_FALSE(m_root.empty());
        platform::SetDeviceRootForTest(m_root);
        platform::test::Install();
        platform::test::UseVirtualClock();
        platform::SetScreenSize(480, 640);
        m_app = std::make_unique<CMainApp>();
        m_app->m_settings.SetStartupValues();
        m_app->m_settings.FillEmptyFolders();
        persist::SetActiveSettings(&m_app->m_settings);
    }
    void TearDown() override
    {
        // A dialog whose template is missing never appeared: the user's click was lost.
        for (const CString& name : platform::test::MissingTemplates())
            ADD_FAILURE() << "dialog template " << name.ToUtf8() << " not found";
        DestroyMain();
        FreeResourceLibrary();
        AfxSetResourceHandle(AfxGetInstanceHandle());
        m_app.reset();
        platform::test::Run(0);
        platform::test::Uninstall();
        platform::SetDeviceRootForTest("");
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // The main dialog, modeless and shown, as the program's main window; its worker is not started (the mailbox
    // accepts requests that nobody takes).
    CDlgMain* CreateMain()
    {
        m_main = std::make_unique<CDlgMain>(nullptr);
        m_main->Logger().m_bWorkerRunning = TRUE;
        m_app->m_pMainWnd = m_main.get();
        EXPECT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
        m_main->ShowWindow(SW_SHOW);
        platform::test::Run(0);
        return m_main.get();
    }
    // The main dialog with its worker, modeless and shown, as the program's main window.
    void CreateMainWithWorker()
    {
        m_main = std::make_unique<CDlgMain>(nullptr);
        m_app->m_pMainWnd = m_main.get();
        ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
        m_main->ShowWindow(SW_SHOW);
    }
    // The worker is idle after a settings read: the Status tab's line says so, the logger is ready and no request is
    // pending.
    bool SettingsRead()
    {
        return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).Find(L"settings read") >= 0 &&
               m_main->Logger().m_CurrentRecord.m_bLoggerReady && !m_main->Logger().IsRequestPending();
    }
    // Runs until the settings read that follows a write has ended and then done() holds; `from` is the simulator's
    // command count when the write was asked for. The worker tells the windows that it reads the settings before it
    // sends the read's image command (the block read from the image's first address, "REB 0010-", which no write
    // sends: the erase after a write reads the start time with "REB 0100 0106"), so once the simulator has that
    // command and what was posted is delivered, the program's own signal that the read ended (settingsRead: the
    // Status tab says so and the worker is idle) is this read's. done() may then look at the worker's lists: the
    // read is over.
    static constexpr const char* kImageReadCommand = "REB 0010-";
    bool RunUntilReadAfterWrite(const sim::SimLogger& sim, size_t from, DWORD ms,
                                const std::function<bool()>& settingsRead, const std::function<bool()>& done)
    {
        const bool began = platform::test::Run(ms, [&] {
            const std::vector<std::string> lines = sim.Commands();
            for (size_t i = from; i < lines.size(); ++i)
                if (lines[i].rfind(kImageReadCommand, 0) == 0)
                    return true;
            return false;
        });
        if (!began)
            return false;
        platform::test::Run(0);
        return platform::test::Run(ms, [&] { return settingsRead() && done(); });
    }
    // Chooses the RS-232 cable on the Status tab, as a user does, and waits up to waitMs until the settings are read
    // and the tab row shows `tabs` tabs (0: any page set, more than the Status tab alone).
    void ConnectByCable(DWORD waitMs, size_t tabs = 0)
    {
        ASSERT_TRUE(platform::test::Pick(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232")));
        ASSERT_TRUE(platform::test::Run(waitMs, [&] {
            const size_t shown = TabCaptions().size();
            return (tabs ? shown == tabs : shown > 1) && SettingsRead();
        }));
    }
    void DestroyMain()
    {
        if (!m_main)
            return;
        if (m_main->GetSafeHwnd())
            m_main->DestroyWindow();
        m_app->m_pMainWnd = nullptr;
        m_main.reset();
    }
    void FreeResourceLibrary()
    {
        if (m_app && m_app->m_hResourceLib) {
            AfxSetResourceHandle(AfxGetInstanceHandle());
            FreeLibrary(m_app->m_hResourceLib);
            m_app->m_hResourceLib = nullptr;
        }
    }
    // Runs `body` once on each screen: first the taller 480 x 640 with the resource library's layouts, then the
    // program's own 240 x 320 (`small`). The main dialog that `body` creates goes after each pass.
    void OnBothScreens(const std::function<void(bool small)>& body)
    {
        for (const bool small : {false, true}) {
            SCOPED_TRACE(small ? "240x320" : "480x640");
            platform::SetScreenSize(small ? 240 : 480, small ? 320 : 640);
            if (!small) {
                m_app->m_hResourceLib = LoadLibrary(CMainApp::kResourceLibrary);
                ASSERT_NE(m_app->m_hResourceLib, nullptr);
                AfxSetResourceHandle(m_app->m_hResourceLib);
            }
            body(small);
            DestroyMain();
            FreeResourceLibrary();
        }
    }
    // The folders the program makes at start-up; withConfigFolder: the configuration folder too.
    static void MakeStartupFolders(bool withConfigFolder = true)
    {
        for (const wchar_t* folder : {L"\\My Documents", L"\\My Documents\\Morvane"})
            CreateDirectory(folder, nullptr);
        if (withConfigFolder)
            CreateDirectory(L"\\My Documents\\Morvane\\CfgFiles", nullptr);
    }
    // Catches the next short notice of whatever shows it into m_notices (it closes at once).
    void CatchNotice()
    {
        platform::test::OnNextModal([this](CWnd* pDlg) {
            m_notices.push_back(platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE));
            platform::test::Click(pDlg, IDCANCEL);
        });
    }
    // The texts of the message boxes shown so far, in order.
    static std::vector<CString> BoxTexts()
    {
        std::vector<CString> out;
        for (const auto& b : platform::test::MessageBoxes())
            out.push_back(b.text);
        return out;
    }
    LRESULT Status(int code, int detail) { return m_main->OnLoggerStatus((WPARAM)code, (LPARAM)detail); }
    std::vector<CString> TabCaptions()
    {
        std::vector<CString> out;
        CLockableTabCtrl& tab = m_main->TabCtrl();
        for (int i = 0; i < tab.GetItemCount(); ++i) {
            TCHAR buf[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = buf;
            item.cchTextMax = 63;
            tab.GetItem(i, &item);
            out.emplace_back(buf);
        }
        return out;
    }
    // Whether every tab of the main dialog's tab row lies inside the tab control, none cut at its edge.
    void ExpectTabsInsideTheTabControl()
    {
        CLockableTabCtrl& tab = m_main->TabCtrl();
        CRect client;
        tab.GetClientRect(&client);
        for (int i = 0; i < tab.GetItemCount(); ++i) {
            CRect item;
            ASSERT_TRUE(tab.GetItemRect(i, &item));
            EXPECT_TRUE(item.left >= client.left && item.right <= client.right)
                << "tab " << i << ": " << item.left << ".." << item.right << " of " << client.Width();
        }
    }
    // Whether a static's text, its lines wrapped as the static wraps them (wrap) or each on one line, lies inside it;
    // indent: what the control draws before the text (a check box's or radio button's box).
    static void ExpectTextFits(CWnd* pCtl, bool wrap, int indent = 0)
    {
        ASSERT_NE(pCtl, nullptr);
        CString text;
        pCtl->GetWindowText(text);
        CRect client;
        pCtl->GetClientRect(&client);
        CClientDC dc(pCtl);
        CFont* old = dc.SelectObject(pCtl->GetFont());
        CRect need(0, 0, client.Width() - indent, 0);
        dc.DrawText(text, &need, DT_CALCRECT | (wrap ? DT_WORDBREAK : 0u));
        dc.SelectObject(old);
        EXPECT_LE(need.Width() + indent, client.Width()) << text.ToUtf8();
        EXPECT_LE(need.Height(), client.Height()) << text.ToUtf8();
    }
    // Whether a check box or radio button could show `caption` (one line, after its box) whole.
    static void ExpectBoxCaptionFits(CWnd* pCtl, const CString& caption)
    {
        ASSERT_NE(pCtl, nullptr);
        CRect client;
        pCtl->GetClientRect(&client);
        CClientDC dc(pCtl);
        CFont* old = dc.SelectObject(pCtl->GetFont());
        const CSize need = dc.GetTextExtent(caption);
        dc.SelectObject(old);
        EXPECT_LE(need.cx + client.Height(), client.Width()) << caption.ToUtf8();
        EXPECT_LE(need.cy, client.Height()) << caption.ToUtf8();
    }
    // Whether the captions of a window's check boxes and radio buttons (one line each, after their box) fit them.
    static void ExpectBoxCaptionsFit(CWnd* pWnd, std::initializer_list<int> ids)
    {
        for (int id : ids) {
            CWnd* ctl = pWnd->GetDlgItem(id);
            ASSERT_NE(ctl, nullptr) << id;
            CRect r;
            ctl->GetClientRect(&r);
            ExpectTextFits(ctl, false, r.Height());
        }
    }
    // Whether every visible control of a window lies inside its client area and no two of them overlap.
    static void ExpectControlsInsideAndApart(CWnd* pWnd)
    {
        ASSERT_NE(pWnd, nullptr);
        CRect client;
        pWnd->GetClientRect(&client);
        std::vector<std::pair<int, CRect>> shown;
        for (CWnd* c = pWnd->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            if (!(c->GetStyle() & WS_VISIBLE))
                continue;
            CRect r;
            c->GetWindowRect(&r);
            pWnd->ScreenToClient(&r);
            EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << "control " << c->GetDlgCtrlID() << " outside the window";
            for (const auto& [id, other] : shown) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&r, &other)) << "controls " << id << " and " << c->GetDlgCtrlID();
            }
            shown.emplace_back(c->GetDlgCtrlID(), r);
        }
    }
    // Whether every entry of a combo box shows whole in its closed field, beside the drop-down arrow.
    static void ExpectComboEntriesFit(CWnd* pCombo)
    {
        auto* combo = dynamic_cast<CComboBox*>(pCombo);
        ASSERT_NE(combo, nullptr);
        CRect client;
        combo->GetClientRect(&client);
        CClientDC dc(combo);
        CFont* old = dc.SelectObject(combo->GetFont());
        const int room = client.Width() - GetSystemMetrics(SM_CXVSCROLL) - 4;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString text;
            combo->GetLBText(i, text);
            EXPECT_LE(dc.GetTextExtent(text).cx, room) << text.ToUtf8() << " in " << client.Width();
        }
        dc.SelectObject(old);
    }
    // Whether the last popup menu lay inside the window (a top-level window) in the window's own font.
    static void ExpectLastPopupInside(CWnd* pWnd)
    {
        const platform::PopupPlacement p = platform::LastPopupPlacement();
        CRect win;
        pWnd->GetWindowRect(&win);
        EXPECT_TRUE(p.rect.left >= win.left && p.rect.top >= win.top && p.rect.right <= win.right &&
                    p.rect.bottom <= win.bottom)
            << "menu " << p.rect.left << "," << p.rect.top << " to " << p.rect.right << "," << p.rect.bottom
            << " in the window " << win.left << "," << win.top << " to " << win.right << "," << win.bottom;
        CClientDC dc(pWnd);
        CFont* old = dc.SelectObject(pWnd->GetFont());
        const int line = dc.GetTextExtent(L"Ag").cy;
        dc.SelectObject(old);
        EXPECT_NEAR(p.fontPixelHeight, line, 2) << "the menu's font is the window's";
    }
    static void Picture(CWnd* pWnd, const char* name)
    {
        const std::string file = std::string(name) + ".png";
        EXPECT_TRUE(platform::test::GrabPngToFile(pWnd, std::wstring(file.begin(), file.end()).c_str()));
    }

    std::string m_root;
    std::unique_ptr<CMainApp> m_app;
    std::unique_ptr<CDlgMain> m_main;
    std::vector<CString> m_notices; ///< the short notices CatchNotice caught, in order
};

} // namespace shell_test
