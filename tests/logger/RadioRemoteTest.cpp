// Remote loggers behind the radio hub through the worker, against the simulated hub (its module in transparent and
// AT mode, and several remote nodes behind it): the destination command and its address check, discovery, ping with
// the signal strength, the wake handshake with its poll packet.

#include "logger/RadioReplies.h"
#include "tests/logger/MonitorTestSupport.h"
#include "tests/sim/SimHub.h"

using monitortest::MonitorTest;
using sim::SimNodeIdent;
using sim::SimRemoteNode;

namespace {

// The packet is 20 bytes: two stars, 0x10, the four address halves at four bytes each in argument
// order, and a checksum. The checksum is the low byte of the sum of the address bytes: four times
// 0xFF is 0x3FC, hence 0xFC.
TEST(PollPacket, BytesAndChecksum)
{
    const std::string p = radio::BuildPollPacket(L"00000000", L"0000FFFF", L"0000FFFF", L"00000000");
    // The length is explicit because the packet holds zero bytes; without it the string would end
    // after three bytes.
    const std::string want("\x2A\x2A\x10\x00\x00\x00\x00\x00\x00\xFF\xFF\x00\x00\xFF\xFF\x00\x00\x00\x00\xFC", 20);
    EXPECT_EQ(want, p);
}

// The scan returns the character that settled the handshake, or 0 to go on reading. A reply is cut
// to six characters (A1234567 gives A12345), and what stands before its letter is skipped (ZR9
// gives R9).
TEST(PollPacket, StarPairsAcrossChunks)
{
    struct Case {
        std::vector<std::string> chunks;
        int result;
        const char* reply;
    } cases[] = {
        {{"*X**"}, 0, ""},
        {{"X**"}, '*', ""},
        {{"*", "*"}, 0, ""}, // a star opening a chunk is never next to one
        {{"A1234567\r"}, 'A', "A12345"},
        {{"ZR9\r"}, 'R', "R9"},
    };
    for (const Case& c : cases) {
        // Both live outside the chunk loop, so what one chunk leaves in them reaches the next.
        bool open = false;
        CString reply;
        int r = 0;
        for (const std::string& chunk : c.chunks)
            if ((r = radio::ScanPollChunk(chunk, open, reply)) != 0)
                break;
        EXPECT_EQ(c.result, r) << c.chunks[0];
        EXPECT_EQ(c.reply, reply.ToUtf8()) << c.chunks[0];
    }
}

TEST(RadioAddress, ExactlyEightHexadecimalDigits)
{
    for (const wchar_t* good : {L"0013A200", L"40a1b2c3", L"00000000"})
        EXPECT_TRUE(radio::IsRadioAddressHalf(good)) << CString(good).ToUtf8();
    // Four characters short of the size, FFFF is refused and not padded. Three others are exactly
    // eight characters long, such as 0013A2 with CR LF, so a length check alone would let them
    // through.
    for (const wchar_t* bad : {L"", L"0013A20", L"0013A2000", L"0013A20G", L"0013A2\r\n", L"1234 ATR", L"FFFF"})
        EXPECT_FALSE(radio::IsRadioAddressHalf(bad)) << CString(bad).ToUtf8();
}

class RemoteHubTest : public MonitorTest {
protected:
    void SetUp() override
    {
        Open("VQ3520B", DEVICE_REMOTE);
        sim->EnableRadioModule(true);
        sim->SetRadioGuardTime(100);
        // Hexadecimal: 0x28 is 40, which the ping test expects back as a signal strength of -40.
        sim->SetRadioParam("DB", "28");
        hub = std::make_unique<sim::SimHub>(*sim);
        logger->m_Serial.m_bRadioLink = 1;
        logger->m_CurrentRecord.m_Radio.xBeeBaseSerialNumHigh = L"0013A200";
        logger->m_CurrentRecord.m_Radio.xBeeBaseSerialNumLow = L"40000001";
        logger->m_CurrentRecord.m_Radio.NetworkID = 0x1234;
        // Cleared after the opening, so the counts and searches in a test do not see the commands
        // that opened the port.
        sim->ClearCommands();
        Enter(STATE_REMOTE_IDLE);
    }
    void TearDown() override
    {
        // The hub was built on *sim, so it goes before the base class tears down.
        hub.reset();
        MonitorTest::TearDown();
    }
    // i must be a single digit: it becomes the last of the eight digits of the low address half,
    // and 10 would make nine. Node(2) has the address 0013A200 41000002.
    SimRemoteNode Node(int i, const std::string& label = "")
    {
        SimRemoteNode n;
        n.high = "0013A200";
        n.low = "4100000" + std::to_string(i);
        n.ident = SimNodeIdent(0x21, "0000" + std::to_string(i), n.high, n.low, 100 + i,
                               label.empty() ? "Node " + std::to_string(i) : label);
        return n;
    }
    // Adds node to the remote-logger list (as remote.ini would) and selects it.
    void Select(const std::string& high, const std::string& low, const std::string& serial)
    {
        // The address is stored unchecked, which lets a test select a malformed one. The index
        // that Add returns becomes the current node, the one that ping, connect and download work
        // on.
        auto* node = new CRemoteNodeRecord;
        node->RemoteSerialNumHigh = CString(high.c_str());
        node->RemoteSerialNumLow = CString(low.c_str());
        node->SerialNum = CString(serial.c_str());
        logger->m_CurrentRecord.m_nCurrentNode = static_cast<int>(logger->m_RemoteNodes.Add(node));
    }
    CLoggerRecord& Rec() { return logger->m_CurrentRecord; }
    std::unique_ptr<sim::SimHub> hub;
};

TEST_F(RemoteHubTest, Discovery_ListsEachLoggerOnce_LabelsLoseControlCharacters)
{
    hub->AddNode(Node(1));
    // The literal is split because a hexadecimal escape takes every hexadecimal digit that
    // follows: unsplit, the a of "ast" would become part of \x1B.
    hub->AddNode(Node(2, "Dam\x07 e\x1B"
                         "ast\x7F"));
    hub->AddNode(Node(3));
    Request(REQUEST_REMOTE_DISCOVER);
    ASSERT_TRUE(Passes(60, [&] { return Rec().m_nDiscoveredCount >= 3 && State() == STATE_REMOTE_DISCOVER_REPLY; }))
        << Commands();
    // Ten more passes give a repeated answer the chance to raise the count above three.
    Passes(10);
    EXPECT_EQ(3, Rec().m_nDiscoveredCount);
    EXPECT_EQ(3, logger->GetDiscoveredNodeCount());
    EXPECT_EQ(DISCOVERY_RUNNING, Rec().m_nDiscoveryStatus);
    EXPECT_EQ("00000000", sim->RadioParam("DH"));
    EXPECT_EQ("0000FFFF", sim->RadioParam("DL"));
    bool found = false;
    for (int i = 0; i < logger->GetDiscoveredNodeCount(); ++i) {
        CRemoteNodeRecord n;
        ASSERT_TRUE(logger->GetDiscoveredNode(i, n));
        EXPECT_EQ(0x1234, n.NetID);
        // The node was announced with the serial number 00002; the leading zeros are gone once it
        // is parsed.
        if (n.SerialNum == L"2") {
            found = true;
            EXPECT_EQ("Dam east", n.Label.ToUtf8());
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(RemoteHubTest, Ping_ReplyThenSignalStrength)
{
    hub->AddNode(Node(1));
    Select("0013A200", "41000001", "1");
    Request(REQUEST_REMOTE_PING);
    // The ping completes in two steps: the node's reply sets the flag and brings the label, which
    // Select left empty, and only a later pass reads the signal strength.
    ASSERT_TRUE(Passes(10, [&] { return Rec().m_bPingReply == 1; })) << Commands();
    EXPECT_EQ(REMOTE_PING_PARSED, Rec().m_nRemoteLinkStatus);
    EXPECT_EQ("Node 1", logger->m_RemoteNodes.GetAt(0)->Label.ToUtf8());
    EXPECT_EQ(1, Rec().m_bNodeListChanged);
    ASSERT_TRUE(Passes(3, [&] { return Rec().m_nRemoteLinkStatus == REMOTE_PING_RSSI_READ; }));
    EXPECT_EQ(-40, logger->m_RemoteNodes.GetAt(0)->m_nRssi);
    EXPECT_EQ(STATE_REMOTE_PING_REPLY, State());
}

TEST_F(RemoteHubTest, Connect_WakeAndPollHandshake_ThenTheLoggerConnection)
{
    SimRemoteNode n = Node(1);
    n.wakeReply = "a1234567";
    hub->AddNode(n);
    Select("0013A200", "41000001", "1");
    Request(REQUEST_REMOTE_CONNECT);
    ASSERT_TRUE(Passes(10, [&] { return State() == STATE_CONNECT; })) << Commands();
    EXPECT_EQ(REMOTE_LINK_CONNECTED, Rec().m_nRemoteLinkStatus);
    EXPECT_EQ("A12345", Rec().m_strHandshakeReply.Get().ToUtf8());
    ASSERT_EQ(1u, hub->PollPackets().size());
    // The hub's own address from SetUp comes first, then the node's.
    EXPECT_EQ(radio::BuildPollPacket(L"0013A200", L"40000001", L"0013A200", L"41000001"), hub->PollPackets()[0]);
    EXPECT_EQ("41000001", sim->RadioParam("DL"));
}

TEST_F(RemoteHubTest, Connect_BusyRemoteGetsXXXAndGoesStraightToTheConnection)
{
    SimRemoteNode n = Node(1);
    n.wakeReply = "x a";
    hub->AddNode(n);
    Select("0013A200", "41000001", "1");
    Request(REQUEST_REMOTE_CONNECT);
    ASSERT_TRUE(Passes(10, [&] { return State() == STATE_CONNECT; })) << Commands();
    // The busy status lasts only until the logger itself answers; the end of this test sees it
    // turn into connected.
    EXPECT_EQ(REMOTE_LINK_BUSY_OR_PROBING, Rec().m_nRemoteLinkStatus);
    sim->WaitForCommand("XXX", 200); // what the hub radios on is logged by the hub, not the logger
    EXPECT_NE(std::string::npos, hub->Radioed().find("XXX"));
    // The logger behind the hub answers: the connect is reported as done, not as a probe still running.
    ASSERT_TRUE(Passes(10, [&] { return State() == STATE_READ_SETTINGS; })) << Commands();
    EXPECT_EQ(REMOTE_LINK_CONNECTED, Rec().m_nRemoteLinkStatus);
}

TEST_F(RemoteHubTest, AddressThatIsNotEightHexDigits_NeverReachesTheModule)
{
    hub->AddNode(Node(1));
    Select("0013A200", "41000001\rATRE", "1");
    Request(REQUEST_REMOTE_CONNECT);
    ASSERT_TRUE(Passes(5, [&] { return State() == STATE_REMOTE_IDLE; }));
    EXPECT_EQ(REMOTE_LINK_FAILED, Rec().m_nRemoteLinkStatus);
    // The address is checked before command mode is entered, so not even +++ is sent. The CR in it
    // would otherwise end the destination command and start a second one, ATRE.
    EXPECT_EQ(0, Count("+++"));
    EXPECT_EQ(-1, Find("AT"));
}

TEST_F(RemoteHubTest, PingOfANodeThatNeverAnswers_KeepsListeningUntilStop)
{
    SimRemoteNode n = Node(1);
    n.silent = true;
    hub->AddNode(n);
    Select("0013A200", "41000001", "1");
    Request(REQUEST_REMOTE_PING);
    Passes(5);
    EXPECT_EQ(STATE_REMOTE_PING_REPLY, State());
    EXPECT_EQ(0, Rec().m_bPingReply);
    Request(REQUEST_REMOTE_STOP);
    EXPECT_EQ(STATE_REMOTE_IDLE, State());
}

} // namespace

namespace {

// A cancel seen by the remote download's states: status 99 and a reconnection to the hub; only the pointer state
// counts it as the node's failure (its pointers were never read).
TEST_F(RemoteHubTest, DownloadCancel_ByState)
{
    // The three flags stand for what the loop checks: status 30/7, status 70/3, and an
    // AutoDownload of 3 on the node.
    struct Case {
        int state;
        bool pointerError, nodeCode, nodeFailed;
    } cases[] = {
        {STATE_REMOTE_DL_DESTINATION, false, true, false},
        {STATE_REMOTE_DL_CONNECT, false, false, false},
        {STATE_REMOTE_DL_POINTERS, true, true, true},
        {STATE_REMOTE_DL_PAGES, false, true, false},
    };
    Select("0013A200", "41000001", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Reset for each round, since the pointer case leaves a 3 behind.
        logger->m_RemoteNodes.GetAt(0)->AutoDownload = 0;
        Request(REQUEST_REMOTE_DOWNLOAD); // the worker takes the selected node as the download starts
        // The request has to come first, because it sets up the download; the statuses it posted
        // are then dropped and the state under test is forced, so that the single pass below meets
        // the cancel there.
        wnd.m_status.clear();
        Rec().m_nRemoteDownloadStatus = REMOTE_DOWNLOAD_DOWNLOADING;
        Enter(c.state);
        logger->m_bCancel = 1;
        Passes(1);
        EXPECT_EQ(0, logger->m_bCancel.load());
        EXPECT_EQ(REMOTE_DOWNLOAD_FAILED, Rec().m_nRemoteDownloadStatus);
        EXPECT_EQ(STATE_OPEN_PORT, State());
        EXPECT_EQ(c.pointerError ? 1 : 0, wnd.Status(30, 7));
        EXPECT_EQ(c.nodeCode ? 1 : 0, wnd.Status(70, 3));
        EXPECT_EQ(c.nodeFailed ? 3 : 0, logger->m_RemoteNodes.GetAt(0)->AutoDownload);
    }
}

} // namespace
