#pragma once
// What the tests of the two bus sensors pages share: a simulated VQ3690 (or VQ3810) on the virtual line, connected
// from the Status tab as a user does it, its settings read by the worker through the readers, and the bus tab picked;
// helpers to look at and work the page's controls.

#include "ShellTestSupport.h"

#include <string>
#include <vector>

#include "controls/EditableListCtrl.h"
#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/TimedMessageBoxDlg.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"
#include "ui/sensors/DlgTabSensorsBus.h"

namespace bus_test {

using Page = CDlgTabSensorsBus;
constexpr int kCablePort = 1;       ///< the RS-232 cable's COM port, where the Status tab connects
constexpr DWORD kLongWait = 600000; ///< ms of virtual time for a connection or an upload

class BusPageTest : public shell_test::ShellTest {
public:
    // The page of these tests, named in the fixture too: in a batch of test files compiled together, other suites'
    // namespaces name other pages "Page".
    using Page = CDlgTabSensorsBus;

protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_app->m_settings.DeviceID = 0; // nothing chosen: no connect at start-up
        // The folders the program makes at start-up: the configuration files go there.
        for (const wchar_t* folder :
             {L"\\My Documents", L"\\My Documents\\Morvane", L"\\My Documents\\Morvane\\CfgFiles"})
            CreateDirectory(folder, nullptr);
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
    }
    void TearDown() override
    {
        DestroyMain();
        if (m_sim)
            m_sim->Stop();
        platform::vtime::End();
        ShellTest::TearDown();
    }

    // Starts the simulated logger with `fixture`, connects from the Status tab and waits for the settings read.
    void ConnectTo(const sim::SimSettingsFixture& fixture)
    {
        if (m_sim)
            m_sim->Stop();
        m_sim = std::make_unique<sim::SimLogger>(fixture.model);
        fixture.Apply(*m_sim);
        m_state = sim::RegisterUploadCommands(*m_sim);
        ASSERT_TRUE(m_sim->StartVirtual(kCablePort));
        if (!m_main) {
            m_main = std::make_unique<CDlgMain>(nullptr);
            m_app->m_pMainWnd = m_main.get();
            ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
            m_main->ShowWindow(SW_SHOW);
        }
        ASSERT_TRUE(platform::test::Pick(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232")));
        ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return SettingsRead(); })) << StatusLine().ToUtf8();
        // The logger answers "S" with the serial number its settings carry: the worker's same-logger check passes.
        m_sim->SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
        m_app->m_bDataDownloaded = TRUE;
        // The mailbox takes one request: whatever the worker has pending (its status refresh) is taken first.
        ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
    }
    void ConnectVQ3690(double firmware) { ConnectTo(sim::FixtureVQ3690Bus(firmware)); }

    CString StatusLine() { return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE); }
    bool SettingsRead() { return StatusLine().Find(L"settings read") >= 0 && Idle(); }
    bool Idle() { return L().m_CurrentRecord.m_bLoggerReady && !L().IsRequestPending(); }

    // Picks the tab of the bus page (its position in the page set).
    void PickBusTab(int index = 3)
    {
        ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, index));
        m_page = dynamic_cast<Page*>(m_main->TabCtrl().GetTabPage(index));
        ASSERT_NE(m_page, nullptr);
    }
    // Leaves the bus page for the Logging tab (the Status tab would have the settings read again).
    void PickLogging() { ASSERT_TRUE(platform::test::PickTab(m_main.get(), CDlgMain::IDC_TAB, 2)); }

    Page* P() { return m_page; }
    CLogger& L() { return m_main->Logger(); }
    CSensorRecordList& Working() { return L().m_DesiredBusSensors; }
    CSensorRecordList& AsRead() { return L().m_CurrentBusSensors; }
    CSensorRecord& Entry(int i) { return *Working()[i]; }

    CString Text(int id) { return platform::test::Text(P(), id); }
    BOOL Type(int id, LPCTSTR text) { return platform::test::Type(P(), id, text); }
    BOOL Click(int id) { return platform::test::Click(P(), id); }
    BOOL PickNode(int node) { return platform::test::Pick(P(), Page::IDC_NODE, node); }
    BOOL Visible(int id)
    {
        CWnd* w = P()->GetDlgItem(id);
        return w && w->IsWindowVisible();
    }
    BOOL Enabled(int id)
    {
        CWnd* w = P()->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    BOOL Checked(int id)
    {
        CButton* b = dynamic_cast<CButton*>(P()->GetDlgItem(id));
        return b && b->GetCheck() == BST_CHECKED;
    }
    std::vector<CString> Entries(int id)
    {
        std::vector<CString> out;
        CComboBox* c = dynamic_cast<CComboBox*>(P()->GetDlgItem(id));
        for (int i = 0; c && i < c->GetCount(); ++i) {
            CString t;
            c->GetLBText(i, t);
            out.push_back(t);
        }
        return out;
    }
    int Selection(int id)
    {
        CComboBox* c = dynamic_cast<CComboBox*>(P()->GetDlgItem(id));
        return c ? c->GetCurSel() : -2;
    }
    CEditableListCtrl* List() { return dynamic_cast<CEditableListCtrl*>(P()->GetDlgItem(Page::IDC_MODBUS_LIST)); }
    CString Cell(int row, int column) { return List()->GetItemText(row, column); }

    // Clicks a popup button of the page and chooses `command` in its menu (0 dismisses it).
    BOOL Menu(int id, UINT command)
    {
        platform::test::AnswerNextMenu(command);
        return Click(id);
    }
    // Saves the working lists as `name` through File (or, `direct`, the page's operation as File calls it) and the
    // save dialog; the outcome box is answered.
    void SaveCfg(const wchar_t* name, bool direct = false)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Type(pDlg, CFileSaveDlg::IDC_NAME, name);
            platform::test::Click(pDlg, IDOK);
        });
        platform::test::AnswerNextMessageBox(IDOK);
        if (direct) {
            P()->SaveConfigFile();
        } else {
            ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_SAVE_FILE));
        }
    }
    // Loads `name` through File (or `direct`, as in SaveCfg) and the browse dialog; the outcome box is answered.
    void LoadCfg(const wchar_t* name, bool direct = false)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            platform::test::Pick(pDlg, CFileBrowseDlg::IDC_FILE_LIST, name);
            platform::test::Click(pDlg, IDOK);
        });
        platform::test::AnswerNextMessageBox(IDOK);
        if (direct) {
            P()->LoadConfigFile();
        } else {
            ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_LOAD_FILE));
        }
    }
    // The kinds of the working list, in order.
    std::vector<int> Kinds()
    {
        std::vector<int> out;
        for (INT_PTR i = 0; i < Working().GetSize(); ++i)
            out.push_back(Working()[i]->SensorType);
        return out;
    }
    // The node table, the node count and the entry counters describe the list as it is.
    void ExpectConsistent()
    {
        std::vector<int> heads;
        for (INT_PTR i = 0; i < Working().GetSize(); ++i) {
            const int k = Working()[i]->SensorType;
            if (IsBusNodeOpener(k) && (P()->IsModbusPage() || k != SENSOR_MODBUS))
                heads.push_back((int)i);
        }
        const CLoggerRecord& cur = L().m_CurrentRecord;
        ASSERT_EQ(cur.m_BusNodeCount, (int)heads.size());
        for (size_t n = 0; n < heads.size(); ++n)
            EXPECT_EQ(L().m_BusNodeIndex[n], heads[n]) << "node " << n;
        EXPECT_EQ(cur.SensorNumIPI, (int)Working().GetSize());
        EXPECT_EQ(Entries(Page::IDC_NODE).size(), heads.size());
        // Each pressure node's temperature names its head.
        int head = -1;
        for (INT_PTR i = 0; i < Working().GetSize(); ++i) {
            const CSensorRecord& e = *Working()[i];
            if (IsBusNodeOpener(e.SensorType)) {
                head = (int)i;
            } else if (e.SensorType == SENSOR_BUS_CUSTOM && e.CustomSensorParentType == SENSOR_BUS_PRESSURE) {
                EXPECT_EQ(e.CustomSensorParentIndex, head) << "entry " << i;
            }
        }
    }

    // Catches the page's next short notice (it closes at once).
    void CatchNotice()
    {
        platform::test::OnNextModal([this](CWnd* pDlg) {
            m_notices.push_back(platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE));
            platform::test::Click(pDlg, IDCANCEL);
        });
    }
    std::vector<CString> BoxTexts()
    {
        std::vector<CString> out;
        for (const auto& b : platform::test::MessageBoxes())
            out.push_back(b.text);
        return out;
    }

    std::unique_ptr<sim::SimLogger> m_sim;
    std::shared_ptr<sim::SimUploadState> m_state;
    Page* m_page = nullptr;
    std::vector<CString> m_notices;
};

} // namespace bus_test
