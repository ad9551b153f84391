// The remote loggers dialog with the worker on the simulated radio hub and the loggers behind it, as a user drives
// it: discovery of a listed and a new node, a ping with its signal strength and lamp, a connect that succeeds and one
// that fails, a remote download to its end, its cancel and its failure, and Disconnect. Every simulator sits behind a
// virtual serial line on shared virtual time, so the protocol's pauses cost no real time and hold on a busy machine.

#include "RemoteTestSupport.h"

#include <memory>

#include "logger/CommWorker.h"
#include "platform/VirtualTime.h"
#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimHub.h"
#include "tests/sim/SimLogger.h"

using namespace remote_test;
using platform::test::AnswerNextMenu;

namespace {

constexpr int kHubComPort = 45;      ///< COM number of the hub's module
constexpr int kNodeComPort = 47;     ///< COM number of the listed node's own logger (the hub holds the line)
constexpr DWORD kHubWaitMs = 600000; ///< virtual ms
const char kHubDemoFixture[] = MORVANE_SIM_FIXTURES "/demo_vq3520b.sim";

class RemoteHubDialogTest : public RemoteTest {
protected:
    void SetUp() override
    {
        RemoteTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        ASSERT_TRUE(m_hub.StartVirtual(kHubComPort));
        m_hub.EnableRadioModule(true);
        m_hub.SetRadioGuardTime(100);
        sim::SetHubModuleParams(m_hub);
        m_radio = std::make_unique<sim::SimHub>(m_hub);
        // The listed node: a logger of its own; the new one answers the discovery only.
        ASSERT_TRUE(m_node->LoadFixture(kHubDemoFixture) && m_node->StartVirtual(kNodeComPort));
        sim::RegisterDownloadCommands(*m_node, &m_download);
        sim::AnswerAsLogger(*m_node, "35201");
        sim::SimRemoteNode listed;
        listed.high = "0013A200";
        listed.low = "41000001";
        listed.ident = sim::SimNodeIdent(0x55, "35201", listed.high, listed.low, 60, "Pile cap");
        listed.pollReply = "R1";
        listed.logger = m_node;
        ASSERT_TRUE(m_radio->AddNode(listed));
        sim::SimRemoteNode fresh;
        fresh.high = "0013A200";
        fresh.low = "41000002";
        fresh.ident = sim::SimNodeIdent(0x55, "35299", fresh.high, fresh.low, 12, "Abutment");
        fresh.silent = false;
        ASSERT_TRUE(m_radio->AddNode(fresh));
        WriteFile(RemoteIniPath(),
                  RemoteIni({{"0013A200", "41000001", "35201", DEVICE_VQ3520B, "Pile cap", 0x1234, 0, 0}}));

        // The program on the hub's port: the worker connects to the hub by itself.
        m_main = std::make_unique<CDlgMain>(nullptr);
        m_app->m_pMainWnd = m_main.get();
        L().m_Serial.m_nPort = kHubComPort;
        L().m_Serial.m_bRadioLink = 1;
        L().m_Serial.m_bPortSelected = 1;
        ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
        m_main->ShowWindow(SW_SHOW);
        // The Status tab starts on the cable; the hub is on the radio link: connect again there, as Disconnect does.
        L().m_Serial.m_nPort = kHubComPort;
        L().m_Serial.m_bRadioLink = 1;
        L().m_Serial.m_bPortSelected = 1;
        ASSERT_TRUE(platform::test::Run(kHubWaitMs, [&] { return L().PostRequest(REQUEST_CONNECT) == 1; }));
        ASSERT_TRUE(platform::test::Run(kHubWaitMs,
                                        [&] {
                                            return L().m_Serial.m_nState == STATE_REMOTE_IDLE &&
                                                   L().GetDeviceType() == DEVICE_REMOTE &&
                                                   m_main->StatusPage()->m_btnVQLink.IsWindowVisible() &&
                                                   !L().IsRequestPending();
                                        }))
            << "state " << L().m_Serial.m_nState.load() << " type " << L().GetDeviceType() << " port "
            << L().m_Serial.m_nPort.load() << " radio " << L().m_Serial.m_bRadioLink.load();
    }
    void TearDown() override
    {
        DestroyMain();
        m_radio.reset();
        m_node->Stop();
        m_hub.Stop();
        platform::vtime::End();
        RemoteTest::TearDown();
    }
    bool RunUntil(const std::function<bool()>& done) { return platform::test::Run(kHubWaitMs, done) != 0; }
    static COLORREF StatusBk(Dlg& dlg) { return dlg.m_staticStatus.GetBkColor(); }
    bool WorkerIdle() { return L().m_Serial.m_nState == STATE_REMOTE_IDLE && !L().IsRequestPending(); }

    sim::SimLogger m_hub{"VQ3520B"};
    std::unique_ptr<sim::SimHub> m_radio;
    std::shared_ptr<sim::SimLogger> m_node = std::make_shared<sim::SimLogger>();
    sim::SimDownloadState m_download;
};

TEST_F(RemoteHubDialogTest, Discover_MarksTheListedNodeAndAddsTheNewOne)
{
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        ASSERT_EQ(Rows(dlg), 1);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DISCOVER));
        ASSERT_TRUE(RunUntil([&] { return StatusText(dlg).Find(L"found") >= 0; })) << StatusText(dlg).ToUtf8();
        EXPECT_EQ(StatusText(dlg), CString(L"2 found"));
        EXPECT_TRUE(StatusBk(dlg) == Dlg::kRowSuccess || StatusBk(dlg) == Dlg::kRowImported);
        ASSERT_EQ(Rows(dlg), 2);
        EXPECT_EQ(Cell(dlg, 0, dlg.m_nColFound), CString(L"F"));
        EXPECT_EQ(Cell(dlg, 1, dlg.m_nColFound), CString(L"N"));
        EXPECT_EQ(Cell(dlg, 1, dlg.m_nColSerial), CString(L"35299"));
        EXPECT_EQ(Cell(dlg, 1, dlg.m_nColLabel), CString(L"Abutment"));
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(1, 4), Dlg::kRowDiscovered);
        for (const int id : {Dlg::IDC_PING, Dlg::IDC_CONNECT, Dlg::IDC_DOWNLOAD})
            EXPECT_FALSE(Enabled(&dlg, id)) << id;
        EXPECT_TRUE(Enabled(&dlg, Dlg::IDC_DISCOVER));
    }));
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].SerialNum, CString(L"35299"));
}

// A serial listed on two rows (a list written by hand may hold that) marks and updates both of them; the row of a
// node that did not answer is left as it was, and the new node comes after all the listed rows.
TEST_F(RemoteHubDialogTest, Discover_UpdatesEveryRowOfTheSerialAndKeepsTheOrder)
{
    WriteFile(RemoteIniPath(), RemoteIni({{"0013A200", "41000001", "35201", DEVICE_VQ3520B, "Row A", 0x1234, 0, 0},
                                          {"0013A200", "41000005", "35555", DEVICE_VQ3520B, "Row B", 0x1234, 0, 0},
                                          {"0013A200", "41000009", "35201", DEVICE_VQ3520B, "Row C", 0x1234, 0, 0}}));
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        ASSERT_EQ(Rows(dlg), 3);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DISCOVER));
        ASSERT_TRUE(RunUntil([&] { return StatusText(dlg).Find(L"found") >= 0; })) << StatusText(dlg).ToUtf8();
        EXPECT_EQ(StatusText(dlg), CString(L"2 found"));
        ASSERT_EQ(Rows(dlg), 4);
        struct Expected {
            const wchar_t *found, *serial, *label, *address;
        };
        const Expected rows[] = {{L"F", L"35201", L"Pile cap", L"0013A20041000001"},
                                 {L" ", L"35555", L"Row B", L"0013A20041000005"},
                                 {L"F", L"35201", L"Pile cap", L"0013A20041000001"},
                                 {L"N", L"35299", L"Abutment", L"0013A20041000002"}};
        for (int row = 0; row < 4; ++row) {
            const Expected& want = rows[row];
            EXPECT_EQ(Cell(dlg, row, dlg.m_nColFound), CString(want.found)) << row;
            EXPECT_EQ(Cell(dlg, row, dlg.m_nColSerial), CString(want.serial)) << row;
            EXPECT_EQ(Cell(dlg, row, dlg.m_nColLabel), CString(want.label)) << row;
            EXPECT_EQ(Cell(dlg, row, dlg.m_nColAddress), CString(want.address)) << row;
        }
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(3, 0), Dlg::kRowDiscovered);
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(3, dlg.m_nColNetID), Dlg::kRowDiscovered);
    }));
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[2].Label, CString(L"Pile cap"));
    EXPECT_EQ(stored[3].SerialNum, CString(L"35299"));
}

TEST_F(RemoteHubDialogTest, Ping_ShowsTheSignalStrengthAndLightsTheLamp)
{
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        SelectRow(dlg, 0);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_PING));
        bool lampLit = false;
        ASSERT_TRUE(RunUntil([&] {
            lampLit = lampLit || dlg.m_staticLamp.GetBkColor() == Dlg::kLampOn;
            return StatusText(dlg).Find(L"Transmit") >= 0 && lampLit;
        })) << StatusText(dlg).ToUtf8();
        // The node goes quiet after its last reply: the signal strength of that reply stays on the line, and the
        // lamp goes out.
        m_radio->SetSilent(0, true);
        ASSERT_TRUE(RunUntil([&] {
            return StatusText(dlg) == CString(L"RSSI -43 dB") &&
                   dlg.m_staticLamp.GetBkColor() == ::GetSysColor(COLOR_BTNFACE);
        })) << StatusText(dlg).ToUtf8();
        m_radio->SetSilent(0, false);
        EXPECT_EQ(StatusBk(dlg), Dlg::kRowSuccess);
        EXPECT_EQ(dlg.m_listNodes.GetNextItem(RSM_SELECTED, -1), 0);
        EXPECT_TRUE(Enabled(&dlg, Dlg::IDC_STOP));
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_STOP));
        EXPECT_EQ(StatusText(dlg), CString(L" "));
        ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));
    }));
    EXPECT_EQ(StoredNodes()[0].ConSuccess, 1) << "the ping's result is kept";
}

TEST_F(RemoteHubDialogTest, Connect_ClosesTheDialogAndTheNodeIsGreenInTheList)
{
    bool closed = false;
    ASSERT_TRUE(OpenRemote(
        [&](Dlg& dlg) {
            SelectRow(dlg, 0);
            ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_CONNECT));
            closed = RunUntil([&] { return StatusText(dlg) == CString(L"VQLink Connected"); });
            EXPECT_EQ(StatusBk(dlg), Dlg::kRowSuccess);
        },
        false)); // the dialog closes by itself once the node is connected
    EXPECT_TRUE(closed);
    ASSERT_TRUE(RunUntil([&] { return L().GetDeviceType() == DEVICE_VQ3520B && Cur().m_SettingsValid; }));
    EXPECT_EQ(StoredNodes()[0].ConSuccess, 1);
    EXPECT_FALSE(m_node->Commands().empty()) << "the node's own logger answered";
}

TEST_F(RemoteHubDialogTest, ConnectThroughAHubThatIgnoresCommandMode_Fails)
{
    m_hub.InjectFault("+++", sim::SimFault::NoReply(), -1);
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        SelectRow(dlg, 0);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_CONNECT));
        ASSERT_TRUE(RunUntil([&] { return StatusText(dlg) == CString(L"Failed to Connect"); }))
            << StatusText(dlg).ToUtf8();
        EXPECT_EQ(StatusBk(dlg), Dlg::kRowFailure);
        EXPECT_FALSE(Enabled(&dlg, Dlg::IDC_STOP));
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(0, 0), Dlg::kRowNone) << "the row changes when the list is filled";
        dlg.FillNodeList();
        EXPECT_EQ(dlg.m_listNodes.GetItemBkColor(0, 0), Dlg::kRowFailure);
        m_hub.ClearFaults();
        ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));
    }));
    EXPECT_EQ(StoredNodes()[0].ConSuccess, 2);
}

TEST_F(RemoteHubDialogTest, Download_RunsToDoneAndItsCancelAndFailureAreShown)
{
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        SelectRow(dlg, 0);
        // With a connection flagged, the logger on the line is put to sleep before the request goes out.
        L().m_Serial.m_bConnected = 1;
        m_hub.ClearCommands();
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DOWNLOAD));
        EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_REMOTE_DOWNLOAD);
        ASSERT_TRUE(RunUntil([&] { return m_hub.Commands().size() >= 3; }));
        const std::vector<std::string> lines = m_hub.Commands();
        EXPECT_EQ(lines[0], "PDT 10");
        EXPECT_EQ(lines[1], "SLEEP");
        EXPECT_EQ(lines[2], "+++") << "then the worker's download";
        EXPECT_EQ(TabCaptions().size(), 2u) << "Status and Exit only while the download runs";
        EXPECT_FALSE(Enabled(&dlg, Dlg::IDC_STOP)) << "a download is cancelled with the other Stop";
        bool percent = false;
        ASSERT_TRUE(RunUntil([&] {
            percent = percent || StatusText(dlg).Find(L"Downloading ") == 0;
            return StatusText(dlg) == CString(L"Downloading Done");
        })) << StatusText(dlg).ToUtf8();
        EXPECT_EQ(StatusBk(dlg), Dlg::kRowSuccess);
        for (const int id : {Dlg::IDC_PING, Dlg::IDC_CONNECT, Dlg::IDC_DOWNLOAD, Dlg::IDC_DISCOVER})
            EXPECT_TRUE(Enabled(&dlg, id)) << id;
        ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));

        // Cancelled with "Stop" (IDCANCEL) while it runs: the dialog stays and says the download failed.
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DOWNLOAD));
        ASSERT_TRUE(RunUntil([&] {
            const int state = Cur().m_nRemoteDownloadStatus;
            return state >= REMOTE_DOWNLOAD_DESTINATION_SET && state < REMOTE_DOWNLOAD_COMPLETE;
        }));
        ASSERT_TRUE(platform::test::Click(&dlg, IDCANCEL));
        ASSERT_TRUE(RunUntil([&] { return StatusText(dlg).Find(L"Download Fail from VQ0") == 0; }))
            << StatusText(dlg).ToUtf8();
        EXPECT_EQ(StatusText(dlg), CString(L"Download Fail from VQ035201"));
        EXPECT_EQ(StatusBk(dlg), Dlg::kRowFailure);
        EXPECT_EQ(platform::test::ActiveModal(), &dlg) << "the dialog stays open";
        ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));

        // The node goes out of range: the download fails.
        m_radio->SetSilent(0, true);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DOWNLOAD));
        ASSERT_TRUE(RunUntil([&] { return StatusText(dlg).Find(L"Download Fail from VQ0") == 0; }))
            << StatusText(dlg).ToUtf8();
        ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));
    }));
    EXPECT_EQ(StoredNodes()[0].ConSuccess, 2);
}

// With a remote logger connected through the hub, the dialog offers Disconnect only; Disconnect goes back to the hub.
TEST_F(RemoteHubDialogTest, ConnectedRemoteLogger_OnlyDisconnect_ThenBackToTheHub)
{
    m_app->m_bDataDownloaded = TRUE;
    ASSERT_TRUE(OpenRemote(
        [&](Dlg& dlg) {
            SelectRow(dlg, 0);
            ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_CONNECT));
            ASSERT_TRUE(RunUntil([&] { return StatusText(dlg) == CString(L"VQLink Connected"); }));
        },
        false));
    ASSERT_TRUE(RunUntil([&] {
        return L().GetDeviceType() == DEVICE_VQ3520B && Cur().m_SettingsValid && L().m_Serial.m_nState == STATE_IDLE &&
               !L().IsRequestPending();
    }));
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        for (const int id : {Dlg::IDC_EDIT, Dlg::IDC_PING, Dlg::IDC_STOP, Dlg::IDC_DISCOVER, Dlg::IDC_CONNECT,
                             Dlg::IDC_DOWNLOAD, Dlg::IDC_SETTINGS, Dlg::IDC_APPEND, Dlg::IDC_OVERWRITE})
            EXPECT_FALSE(Enabled(&dlg, id)) << id;
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_DISCONNECT));
        EXPECT_EQ((int)Cur().m_nRemoteLinkStatus, (int)REMOTE_LINK_FAILED);
        EXPECT_EQ((int)Cur().m_nRemoteDownloadStatus, (int)REMOTE_DOWNLOAD_FAILED);
        EXPECT_FALSE(Enabled(&dlg, Dlg::IDC_DISCONNECT));
        EXPECT_TRUE(Enabled(&dlg, Dlg::IDC_PING));
        EXPECT_EQ(m_app->m_bDataDownloaded.load(), 0);
        EXPECT_TRUE(RunUntil([&] { return L().GetDeviceType() == DEVICE_REMOTE && WorkerIdle(); }));
    }));
}

} // namespace

// Stop during a ping gives Edit back while the worker still reads the pinged node's signal strength: the row deleted
// and OK pressed meanwhile free the list's record, which the worker never writes into (its results go to the node
// with that serial number, if any); the other node keeps its own values.
TEST_F(RemoteHubDialogTest, PingStoppedAndItsRowDeleted_TheWorkerWritesIntoNoOtherRecord)
{
    WriteFile(RemoteIniPath(),
              RemoteIni({{"0013A200", "41000001", "35201", DEVICE_VQ3520B, "Pile cap", 0x1234, 0, 0},
                         {"0013A200", "41000002", "35299", DEVICE_VQ3520B, "Abutment", 0x1234, 0, 0}}));
    ASSERT_TRUE(OpenRemote([&](Dlg& dlg) {
        ASSERT_EQ(Rows(dlg), 2);
        SelectRow(dlg, 0);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_PING));
        // The worker inside the signal strength read of the pinged node (the clock stands still until this script
        // waits again).
        ASSERT_TRUE(RunUntil([&] { return L().m_Serial.m_nState == STATE_REMOTE_HANDSHAKE_END; }));
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_STOP));
        ASSERT_TRUE(Enabled(&dlg, Dlg::IDC_EDIT));
        SelectRow(dlg, 0);
        AnswerNextMenu(Dlg::ID_EDIT_DEL_SEL);
        ASSERT_TRUE(platform::test::Click(&dlg, Dlg::IDC_EDIT));
        ASSERT_EQ(Rows(dlg), 1);
    }));
    // Records made after the deleted one was freed (the allocator hands its memory out again first) keep their
    // values while the worker ends its read.
    std::vector<std::unique_ptr<CRemoteNodeRecord>> later;
    for (int i = 0; i < 16; ++i)
        later.push_back(std::make_unique<CRemoteNodeRecord>());
    ASSERT_TRUE(RunUntil([&] { return WorkerIdle(); }));
    for (const auto& r : later)
        EXPECT_EQ(r->m_nRssi, 0) << "the worker wrote into memory the list no longer owns";
    {
        // The worker is idle: the list is the test's to read.
        ASSERT_EQ(L().m_RemoteNodes.GetSize(), 1);
        const CRemoteNodeRecord& left = *L().m_RemoteNodes.GetAt(0);
        EXPECT_EQ(left.SerialNum, CString(L"35299"));
        EXPECT_EQ(left.m_nRssi, 0) << "the pinged node's signal strength is not the other node's";
        EXPECT_EQ(left.Label, CString(L"Abutment"));
    }
    const std::vector<CRemoteNodeRecord> stored = StoredNodes();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].SerialNum, CString(L"35299"));
}
