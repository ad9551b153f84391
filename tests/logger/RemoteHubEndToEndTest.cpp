// The handheld on the radio hub, end to end: the worker thread on the hub's simulated module, three remote loggers
// behind it, each a simulated logger with an image of its own (the fixtures of tests/sim). Discovery, ping and a
// remote connect; the remote download, whose CSV file must be the one a cable download of the same logger gives, with
// and without the memory clear afterwards; and the faults: a remote logger that stops answering in the middle of the
// download, a hub module that ignores "+++". Every simulator sits behind a virtual serial line on shared virtual time
// (platform/VirtualTime.h): the protocol's pauses and windows cost no real time and hold on a busy machine.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logger/CommWorker.h"
#include "persist/AppSettings.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/VirtualTime.h"
#include "tests/logger/MonitorTestSupport.h"
#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimHub.h"

using sim::SimLogger;
using sim::SimRemoteNode;
using test_support::CRecordingWnd;

namespace {

constexpr int kHubPort = 45;      // COM number of the hub's module
constexpr int kDirectPort = 46;   // COM number of the cable to the same logger, for the reference download
constexpr int kNodePortBase = 47; // COM numbers of the remote loggers' lines (the hub holds them)
constexpr DWORD kLongWaitMs = 600000;
const char kDemoFixture[] = MORVANE_SIM_FIXTURES "/demo_vq3520b.sim";
const char kVq3460Fixture[] = MORVANE_SIM_FIXTURES "/vq3460.sim";

// What two downloads of one logger may differ in: the handheld's clock in the file header, and the way the data
// came ("Dnl using USB", "Dnl using VQLink Comp"), which goes to *pLink.
std::string WithoutClockAndLink(const std::string& csv, std::string* pLink = nullptr)
{
    std::string out;
    size_t start = 0;
    while (start < csv.size()) {
        size_t end = csv.find('\n', start);
        end = end == std::string::npos ? csv.size() : end + 1;
        std::string line = csv.substr(start, end - start);
        const size_t link = line.find(",Dnl using ");
        if (link != std::string::npos) {
            if (pLink != nullptr)
                *pLink = line.substr(link + 1, line.find('\r') - link - 1);
            line = line.substr(0, link) + "\r\n";
        }
        if (line.rfind("Current Time,", 0) != 0)
            out += line;
        start = end;
    }
    return out;
}

std::string ReadFile(const CString& handheldPath)
{
    std::ifstream in(platform::ToLinuxPath(handheldPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A simulated logger with the download commands, from a fixture, behind a virtual line on COM port comPort.
struct SimNodeLogger {
    SimNodeLogger(const char* fixture, int comPort)
    {
        ok = logger->LoadFixture(fixture) && logger->StartVirtual(comPort);
        sim::RegisterDownloadCommands(*logger, &state);
    }
    std::shared_ptr<SimLogger> logger = std::make_shared<SimLogger>();
    sim::SimDownloadState state;
    bool ok = false;
};

class RemoteHubEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/morvane-hub-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        platform::SetDeviceRootForTest(m_root);
        platform::ReloadRegistryForTest();
        m_settings.useUSBPort = 1;
        persist::SetActiveSettings(&m_settings);
        platform::vtime::Begin();
        platform::test::Install();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"hub test", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));

        // The hub's module: a fast guard time, the parameters the hub read after a reset asks for.
        ASSERT_TRUE(hub.StartVirtual(kHubPort));
        hub.EnableRadioModule(true);
        hub.SetRadioGuardTime(100);
        sim::SetHubModuleParams(hub);

        // Three loggers in range: the demo VQ3520B twice (two serial numbers) and a VQ3460.
        radio = std::make_unique<sim::SimHub>(hub);
        const char* fixtures[] = {kDemoFixture, kDemoFixture, kVq3460Fixture};
        for (int i = 0; i < 3; ++i) {
            nodes.push_back(std::make_unique<SimNodeLogger>(fixtures[i], kNodePortBase + i));
            ASSERT_TRUE(nodes.back()->ok) << nodes.back()->logger->LastError();
            SimRemoteNode n;
            n.high = "0013A200";
            n.low = "4100000" + std::to_string(i + 1);
            n.ident = sim::SimNodeIdent(0x55, "3520" + std::to_string(i + 1), n.high, n.low, 60,
                                        "Node " + std::to_string(i + 1));
            n.pollReply = "R1";
            n.logger = nodes.back()->logger;
            ASSERT_TRUE(radio->AddNode(n));
        }
        sim::AnswerAsLogger(*nodes[1]->logger, "35202");

        logger.m_Serial.m_nPort = kHubPort;
        logger.m_Serial.m_bRadioLink = 1;
        logger.m_Serial.m_bPortSelected = 1;
        logger.m_pDataDownloaded = &downloaded;
        logger.SetStatusWnd(&wnd);
    }

    void TearDown() override
    {
        logger.StopWorker();
        logger.m_Serial.m_bStop = 0;
        logger.CloseLoggerPort();
        radio.reset();
        for (auto& n : nodes)
            n->logger->Stop();
        hub.Stop();
        if (wnd.GetSafeHwnd())
            wnd.DestroyWindow();
        platform::PumpMessages(0);
        platform::test::Uninstall();
        platform::vtime::End();
        persist::SetActiveSettings(nullptr);
        platform::SetDeviceRootForTest("");
        platform::ReloadRegistryForTest();
        std::filesystem::remove_all(m_root);
    }

    bool RunUntil(const std::function<bool()>& done, DWORD ms = kLongWaitMs) { return platform::test::Run(ms, done); }
    CLoggerRecord& Rec() { return logger.m_CurrentRecord; }
    int State() const { return logger.m_Serial.m_nState; }
    bool Saw(WPARAM code, LPARAM detail) const { return wnd.Status(code, detail) > 0; }

    // The worker connects to the hub by itself: reset, the hub's module read, its idle state.
    void ConnectToHub()
    {
        logger.StartWorker(&wnd);
        ASSERT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; })) << Trace();
    }
    // The remote-logger list as remote.ini would give it; returns the index of the node.
    int AddToList(int node)
    {
        auto* r = new CRemoteNodeRecord;
        r->RemoteSerialNumHigh = L"0013A200";
        r->RemoteSerialNumLow = CString::FromUtf8("4100000" + std::to_string(node + 1));
        return static_cast<int>(logger.m_RemoteNodes.Add(r));
    }
    void Post(DWORD request)
    {
        ASSERT_TRUE(RunUntil([&] { return logger.PostRequest(request) == 1; }, 60000));
    }
    // A remote download of the listed node; true when the worker is back on the hub afterwards.
    bool Download(int index)
    {
        Rec().m_nCurrentNode = index;
        Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_STARTING;
        Post(REQUEST_REMOTE_DOWNLOAD);
        return RunUntil([&] {
            const int s = Rec().m_nRemoteDownloadStatus;
            return (s == REMOTE_DOWNLOAD_COMPLETE || s == REMOTE_DOWNLOAD_FAILED) && State() == STATE_REMOTE_IDLE;
        });
    }
    // The CSV file of a cable download of a logger made from the same fixture.
    std::string DirectDownloadCsv(const char* fixture)
    {
        SimNodeLogger direct(fixture, kDirectPort);
        EXPECT_TRUE(direct.ok);
        CLogger cable;
        cable.m_Serial.m_nPort = kDirectPort;
        cable.m_Serial.m_bPortSelected = 1;
        cable.SetStatusWnd(&wnd);
        cable.StartWorker(&wnd);
        EXPECT_TRUE(
            RunUntil([&] { return cable.m_Serial.m_nState == STATE_IDLE && cable.m_CurrentRecord.m_SettingsValid; }));
        EXPECT_TRUE(RunUntil([&] { return cable.PostRequest(REQUEST_COLLECT_DATA) == 1; }, 60000));
        EXPECT_TRUE(RunUntil([&] { return wnd.Status(17, 1) > 0; }));
        const CString name = cable.m_decoder.m_csvFile.GetDataFileName();
        cable.StopWorker();
        cable.CloseLoggerPort();
        direct.logger->Stop();
        wnd.m_status.clear();
        const std::string csv = ReadFile(name);
        std::filesystem::remove(platform::ToLinuxPath(name));
        return csv;
    }
    std::string Trace() const
    {
        std::string text = "state " + std::to_string(logger.m_Serial.m_nState.load()) + "; posts";
        for (const auto& c : wnd.m_status)
            text += " " + std::to_string(c.first) + "/" + std::to_string(c.second);
        text += "; hub lines";
        for (const std::string& l : hub.Commands())
            text += " [" + l + "]";
        text += "; first node's lines";
        for (const std::string& l : nodes[0]->logger->Commands())
            text += " [" + l + "]";
        text += "; " + logger.m_strDownloadError.ToUtf8();
        return text;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string m_root;
    CAppSettings m_settings;
    CRecordingWnd wnd;
    SimLogger hub{"VQ3520B"};
    std::unique_ptr<sim::SimHub> radio;
    std::vector<std::unique_ptr<SimNodeLogger>> nodes;
    std::atomic<BOOL> downloaded{0};
    CLogger logger;
};

TEST_F(RemoteHubEndToEndTest, DiscoverPingAndConnect)
{
    ConnectToHub();
    EXPECT_TRUE(Saw(STATUS_CONNECTED, CONNECTED_LOGGER)) << "the hub is connected";

    Rec().m_nDiscoveredCount = 0;
    Post(REQUEST_REMOTE_DISCOVER);
    ASSERT_TRUE(RunUntil([&] { return Rec().m_nDiscoveredCount >= 3; })) << Trace();
    Post(REQUEST_REMOTE_STOP);
    ASSERT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; }));
    EXPECT_EQ(3, logger.GetDiscoveredNodeCount());
    CRemoteNodeRecord found;
    ASSERT_TRUE(logger.GetDiscoveredNode(1, found));
    EXPECT_EQ(CString(L"41000002"), found.RemoteSerialNumLow);

    const int second = AddToList(1);
    logger.m_RemoteNodes.GetAt(second)->SerialNum = L"35202";
    Rec().m_nCurrentNode = second;
    Rec().m_bPingReply = 0;
    Post(REQUEST_REMOTE_PING);
    ASSERT_TRUE(RunUntil([&] { return Rec().m_nRemoteLinkStatus == REMOTE_PING_RSSI_READ; })) << Trace();
    EXPECT_EQ(-0x2B, logger.m_RemoteNodes.GetAt(second)->m_nRssi);
    EXPECT_EQ(CString(L"Node 2"), logger.m_RemoteNodes.GetAt(second)->Label);
    Post(REQUEST_REMOTE_STOP);
    ASSERT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; }));

    // Connect: the handshake, then the logger behind the hub answers, its settings are read, the node takes its
    // identity and the connect is reported as done.
    Rec().m_nCurrentNode = second;
    Rec().m_nRemoteLinkStatus = REMOTE_LINK_STARTING;
    Post(REQUEST_REMOTE_CONNECT);
    ASSERT_TRUE(RunUntil([&] { return State() == STATE_IDLE && Rec().m_SettingsValid; })) << Trace();
    EXPECT_EQ(REMOTE_LINK_CONNECTED, Rec().m_nRemoteLinkStatus);
    EXPECT_EQ(DEVICE_VQ3520B, logger.m_Serial.m_nDeviceType.load());
    const CRemoteNodeRecord* node = logger.m_RemoteNodes.GetAt(second);
    EXPECT_EQ(1, node->ConSuccess);
    EXPECT_EQ(CString(L"35202"), node->SerialNum);
    EXPECT_FALSE(nodes[1]->logger->Commands().empty()) << "the second node's own logger answered";
    EXPECT_TRUE(nodes[0]->logger->Commands().empty());
}

TEST_F(RemoteHubEndToEndTest, RemoteDownload_GivesTheCsvOfTheCableDownload_WithAndWithoutTheClear)
{
    std::string cableLink;
    const std::string expected = WithoutClockAndLink(DirectDownloadCsv(kDemoFixture), &cableLink);
    EXPECT_EQ("Dnl using USB", cableLink);
    int rows = 0;
    for (size_t at = expected.find("\n2024/02/"); at != std::string::npos; at = expected.find("\n2024/02/", at + 1))
        ++rows;
    EXPECT_EQ(sim::kDemoReadings, rows) << "every reading of the logger is in the file";
    ASSERT_FALSE(expected.empty());
    ConnectToHub();
    const int first = AddToList(0);

    // Without the clear; with a clear the logger refuses (the data stay on it); with the clear.
    struct Case {
        bool overwrite, clearRefused;
    };
    for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        const bool overwrite = c.overwrite && !c.clearRefused;
        SCOPED_TRACE(!c.overwrite ? "without the clear" : c.clearRefused ? "clear refused" : "with the clear");
        m_settings.AutoDownloadOverwrite = c.overwrite ? 1 : 0;
        SimLogger& node = *nodes[0]->logger;
        node.ClearFaults();
        if (c.clearRefused)
            node.InjectFault("CLEAN", sim::SimFault::Reject(), -1);
        node.ClearCommands();
        wnd.m_status.clear();
        downloaded = 0;
        ASSERT_TRUE(Download(first)) << Trace();
        ASSERT_EQ(REMOTE_DOWNLOAD_COMPLETE, Rec().m_nRemoteDownloadStatus) << Trace();
        EXPECT_TRUE(Saw(STATUS_REMOTE_NODE, NODE_DONE));
        EXPECT_FALSE(Saw(STATUS_REMOTE_NODE, NODE_FAILED));
        EXPECT_EQ(c.clearRefused, Saw(STATUS_RESULT, RESULT_RESTART)) << "a refused clear is reported";
        EXPECT_EQ(1, downloaded.load());
        const CString name = logger.m_decoder.m_csvFile.GetDataFileName();
        std::string link;
        EXPECT_EQ(expected, WithoutClockAndLink(ReadFile(name), &link));
        EXPECT_EQ("Dnl using VQLink Comp", link);
        std::filesystem::remove(platform::ToLinuxPath(name));

        const CRemoteNodeRecord* n = logger.m_RemoteNodes.GetAt(first);
        EXPECT_EQ(1, n->ConSuccess);
        EXPECT_EQ(CString(L"35201"), n->SerialNum);
        EXPECT_EQ(DEVICE_VQ3520B, n->LoggerID);
        EXPECT_EQ(0, n->AutoDownload);
        EXPECT_FALSE(n->DownloadTime.IsEmpty());

        const std::vector<std::string> lines = node.Commands();
        ASSERT_TRUE(node.WaitForCommand("SLEEP", 5000));
        EXPECT_TRUE(Has(node.Commands(), "PDT 10"));
        EXPECT_EQ(c.overwrite, Has(lines, "CLEAN"));
        EXPECT_EQ(overwrite ? 1 : 0, nodes[0]->state.cleans);
        if (overwrite) {
            EXPECT_EQ(std::string(4, '\0'), node.GetBytes(sim::SimMemory::Eeprom, 61, 4));
            EXPECT_EQ(std::string(4, '\0'), node.GetBytes(sim::SimMemory::Eeprom, 106, 4));
            EXPECT_TRUE(nodes[0]->state.logging) << "logging restarted";
        }
        EXPECT_TRUE(Saw(STATUS_CONNECTED, CONNECTED_LOGGER)) << "back on the hub";
    }
}

TEST_F(RemoteHubEndToEndTest, RemoteLoggerThatStopsAnsweringMidDownload_NodeFailsFileKeptAsIncomplete)
{
    ConnectToHub();
    const int first = AddToList(0);
    // The logger answers up to its pages, then its radio goes out of range: only the page reads' long windows
    // follow.
    SimLogger& node = *nodes[0]->logger;
    for (const char* read : {"RPRC", "RPM"}) {
        node.RegisterCommand(read, [this](SimLogger&, const sim::SimCommand&, sim::SimReply& r) {
            radio->SetSilent(0, true);
            r.silent = true;
        });
    }
    Rec().m_nCurrentNode = first;
    Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_STARTING;
    Post(REQUEST_REMOTE_DOWNLOAD);
    ASSERT_TRUE(RunUntil([&] { return Rec().m_nRemoteDownloadStatus == REMOTE_DOWNLOAD_FAILED; })) << Trace();
    ASSERT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; })) << Trace();
    EXPECT_TRUE(Saw(STATUS_RESULT, RESULT_DOWNLOAD)) << Trace();
    EXPECT_TRUE(Saw(STATUS_REMOTE_NODE, NODE_FAILED));
    EXPECT_EQ(3, logger.m_RemoteNodes.GetAt(first)->AutoDownload);
    EXPECT_EQ(0, downloaded.load());
    // What was written stays, under a name that says the download did not complete.
    const CString name = logger.m_decoder.m_csvFile.GetDataFileName();
    const int dot = name.ReverseFind(L'.');
    const CString incomplete = name.Left(dot) + L"_incomplete" + name.Mid(dot);
    EXPECT_NE(std::string::npos, ReadFile(incomplete).find("Current Time,"));
    EXPECT_TRUE(Saw(STATUS_CONNECTED, CONNECTED_LOGGER)) << "back on the hub";
}

TEST_F(RemoteHubEndToEndTest, HubModuleThatIgnoresPlusPlusPlus_DownloadAndConnectFail)
{
    ConnectToHub();
    const int first = AddToList(0);
    hub.InjectFault("+++", sim::SimFault::NoReply(), -1);
    hub.ClearCommands();

    Rec().m_nCurrentNode = first;
    Rec().m_nRemoteLinkStatus = REMOTE_LINK_STARTING;
    Post(REQUEST_REMOTE_CONNECT);
    ASSERT_TRUE(RunUntil([&] { return Rec().m_nRemoteLinkStatus == REMOTE_LINK_FAILED; })) << Trace();
    EXPECT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; }));

    Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_STARTING;
    Post(REQUEST_REMOTE_DOWNLOAD);
    ASSERT_TRUE(RunUntil([&] { return Rec().m_nRemoteDownloadStatus == REMOTE_DOWNLOAD_FAILED; })) << Trace();
    EXPECT_TRUE(RunUntil([&] { return Saw(STATUS_REMOTE_NODE, NODE_FAILED); }));
    EXPECT_EQ(3, logger.m_RemoteNodes.GetAt(first)->AutoDownload);
    EXPECT_EQ(0, [&] {
        int n = 0;
        for (const std::string& l : hub.Commands())
            n += l.rfind("AT", 0) == 0;
        return n;
    }()) << "no AT command without command mode";
    EXPECT_TRUE(nodes[0]->logger->Commands().empty());
    // Back to the hub: its read after the reset keeps trying until the module answers again.
    ASSERT_TRUE(RunUntil([&] { return State() == STATE_HUB_RADIO_AFTER_RESET; }));
    hub.ClearFaults();
    EXPECT_TRUE(RunUntil([&] { return State() == STATE_REMOTE_IDLE; })) << Trace();
}

} // namespace
