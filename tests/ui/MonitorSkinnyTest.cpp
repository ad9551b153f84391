// The channel-and-bus monitor page through the main dialog, headless: the node combo of channels and bus nodes,
// channel and node mode, the rows of nodes of A-B-T, A-T and A only, the graph channel, the start request on every
// choice, and nodes beyond the tables. The worker is not running: the tests store the reading texts as the worker
// would.

#include "MonitorPageTestSupport.h"

#include "ui/monitor/DlgTabMonitorSkinny.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;

namespace {

using Skinny = CDlgTabMonitorSkinny;

// Builds a logger from made-up channel and bus sensors, opens the monitor tab on it and checks
// what the page shows and what it writes to the current record. A test connects first, then picks
// the tab, and only then uses P(), which looks up tab 1 of the main dialog. Combo picks and clicks
// drive the page while Feed plays the worker's part by storing texts. Results are read back from
// control texts, the posted request and the record's monitor fields, so a pending request has to
// be taken before the next one can be checked.
CSensorRecord* BusRecord(int kind, const wchar_t* label, int nodeCount, int eng = 0)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorLabel = label;
    s->NodeSensorNum = nodeCount;
    s->m_Calibration.EnableEng = eng;
    return s;
}

class MonitorSkinnyTest : public MonitorPageTest {
protected:
    // Four channel sensors and the bus nodes "N1" (A, B, T), "N2" (A, T) and "N3" (A only); the node table holds
    // `nodeCount` of them.
    void ConnectSkinny(int nodeCount = 3, int channels = 4)
    {
        std::vector<CSensorRecord*> sensors;
        // The fourth channel (i == 3) is a TH sensor with an empty label, which is why the combo
        // test expects an empty fourth item. The others are VW sensors named "Ch1" to "Ch3".
        for (int i = 0; i < channels; ++i)
            sensors.push_back(i == 3 ? TH(L"") : VW(CString(L"Ch") + CString(std::to_wstring(i + 1).c_str())));
        ConnectLogger(DEVICE_VQ3810, sensors, 8);
        CLogger& l = L();
        // The order matters: a record's position here is its index in m_CurrentBusSensors, which
        // the node index, the captions and the graph channel all refer to. Each record repeats the
        // size of its own node.
        const struct {
            int kind;
            const wchar_t* label;
            int count;
        } records[] = {
            {SENSOR_BUS_TILT_A, L"N1", 3}, {SENSOR_BUS_TILT_B, L"N1 B", 3},    {SENSOR_BUS_TILT_TEMP, L"", 3},
            {SENSOR_BUS_TILT_A, L"N2", 2}, {SENSOR_BUS_TILT_TEMP, L"N2 T", 2}, {SENSOR_BUS_TILT_A, L"N3", 1},
        };
        for (const auto& r : records)
            l.m_CurrentBusSensors.Add(BusRecord(r.kind, r.label, r.count));
        // Position of each node's first record: N1 fills 0 to 2, so N2 starts at 3; N2 has two
        // records, so N3 starts at 5.
        const int firsts[] = {0, 3, 5};
        for (int j = 0; j < 3; ++j)
            l.m_BusNodeIndex[j] = firsts[j];
        // Only the count is limited. With nodeCount 2 the record of N3 and its index entry are
        // still present, so a page that ignored the count would list it.
        l.m_CurrentRecord.m_BusNodeCount = nodeCount;
    }
    // Gives null when tab 1 holds another kind of page, so the tests check it once after opening
    // the tab; T and Enabled use it unchecked.
    Skinny* P() { return dynamic_cast<Skinny*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id) { return P()->GetDlgItem(id)->IsWindowEnabled(); }
    std::vector<CString> Rows(const int (&ids)[3]) { return {T(ids[0]), T(ids[1]), T(ids[2])}; }
    static constexpr int kCaptions[3] = {Skinny::IDC_CAPTION_A, Skinny::IDC_CAPTION_B, Skinny::IDC_CAPTION_T};
    static constexpr int kReadings[3] = {Skinny::IDC_READING_A, Skinny::IDC_READING_B, Skinny::IDC_READING_T};
    // The reading texts as the worker stores them: channels first, then the bus records.
    void Feed(std::vector<const wchar_t*> texts)
    {
        // The position in `texts` is the reading index. With four channels, bus record k is text 4
        // + k: N2's first record is k = 3 and takes text 7.
        for (int i = 0; i < (int)texts.size(); ++i)
            L().SetReadingText(i, texts[i]);
        platform::test::Run(3000);
    }
    int GraphChannel()
    {
        // Starts at a value no test expects, so a graph dialog that never opens fails the caller's
        // comparison.
        int channel = -2;
        // The handler has to be set before the click, because the click opens the modal dialog. It
        // reads the channel while that dialog is up, then cancels it so that Click can return.
        platform::test::OnNextModal([&](CWnd* dlg) {
            channel = L().m_CurrentRecord.m_nGraphChannel;
            dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
        });
        EXPECT_TRUE(Click(P(), Skinny::IDC_GRAPH));
        return channel;
    }
};

TEST_F(MonitorSkinnyTest, NodeCombo_ChannelsThenNodes_FocusStartsFromChannelOne)
{
    ConnectSkinny();
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    std::vector<CString> items;
    for (int i = 0; i < P()->m_comboNode.GetCount(); ++i) {
        CString t;
        P()->m_comboNode.GetLBText(i, t);
        items.push_back(t);
    }
    // A node's number is its combo position plus one, counted on from the channels: N1 is at index
    // 4 and reads "5 - N1".
    EXPECT_EQ(items, (std::vector<CString>{L"Ch1", L"Ch2", L"Ch3", L"", L"5 - N1", L"6 - N2", L"7 - N3"}));
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItemKind, Skinny::MODE_CHANNEL);
    EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItem, 0);
    EXPECT_EQ(Rows(kCaptions), (std::vector<CString>{L"Ch1", L"XX", L"XX"}));
    EXPECT_FALSE(P()->m_comboTiltA.IsWindowVisible());

    // Item 3 is the TH channel without a label: the caption falls back to the sensor kind, and
    // Units can be used while Precision cannot.
    ASSERT_TRUE(Pick(P(), Skinny::IDC_NODE, 3));
    EXPECT_EQ(T(Skinny::IDC_CAPTION_A), CString(L"TH Sensor"));
    EXPECT_TRUE(Enabled(Skinny::IDC_UNITS_A));
    EXPECT_FALSE(Enabled(Skinny::IDC_PRECISION_A));
}

TEST_F(MonitorSkinnyTest, Nodes_RowsReadingsAndGraphChannel)
{
    // Items 4 to 6 are the three nodes after four channels. The caption number is the position in
    // the bus list plus one, not the row: N2's first record is at 3 and reads "4 N2". An empty
    // label becomes "Channel 3", and a row the node lacks shows "XX" and later "--".
    const struct {
        int item;
        std::vector<CString> captions;
        std::vector<CString> readings;
        int graphRadio; ///< clicked before Graph
        int channel;    ///< bus record the graph plots
    } cases[] = {
        {4, {L"1 N1", L"2 N1 B", L"3 Channel 3"}, {L"0.1 sin", L"0.2 sin", L"21.5 \u00B0C"}, Skinny::IDC_GRAPH_T, 2},
        {5, {L"4 N2", L"XX", L"5 N2 T"}, {L"0.4 sin", L"--", L"22.5 \u00B0C"}, Skinny::IDC_GRAPH_T, 4},
        {6, {L"6 N3", L"XX", L"XX"}, {L"0.6 sin", L"--", L"--"}, Skinny::IDC_GRAPH_A, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ConnectSkinny();
        PickMonitor();
        // Removes the start request posted when the page opened; otherwise the check after the
        // pick would pass on the old one.
        TakeRequest();
        ASSERT_TRUE(Pick(P(), Skinny::IDC_NODE, c.item));
        EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START) << "posted again while monitoring runs";
        EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItemKind, Skinny::MODE_NODE);
        // The record counts nodes from 0, without the channels: combo item 5 is stored as 1.
        EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItem, c.item - 4) << "the node number";
        CString number;
        number.Format(L"%d", c.item + 1);
        EXPECT_EQ(T(Skinny::IDC_ITEM_NUMBER), number);
        EXPECT_TRUE(P()->m_comboTiltA.IsWindowVisible());
        EXPECT_EQ(Rows(kCaptions), c.captions);
        // Four channel texts come first, then one for each of the six bus records. For N2 the page
        // has to take texts 7 and 8, "0.4" and "22.5".
        Feed({L"8000", L"8000", L"8000", L"3000", L"0.1", L"0.2", L"21.5", L"0.4", L"22.5", L"0.6"});
        EXPECT_EQ(Rows(kReadings), c.readings);
        ASSERT_TRUE(Click(P(), c.graphRadio));
        EXPECT_EQ(GraphChannel(), c.channel);
        DestroyMain();
        // The flag belongs to the application and outlives the main dialog, so it is cleared by
        // hand to let the next case start as a fresh run.
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorSkinnyTest, NodeBeyondTheNodeCount_FallsBackToItemZeroInChannelMode)
{
    ConnectSkinny(2); // the table names two nodes: the third entry is not one
    PickMonitor();
    EXPECT_EQ(P()->m_comboNode.GetCount(), 6);
    // Item 5 is N2, node 1, the last one the table counts. It is valid when picked and stops being
    // so once the count drops to 1.
    ASSERT_TRUE(Pick(P(), Skinny::IDC_NODE, 5));
    EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItemKind, Skinny::MODE_NODE);
    L().m_CurrentRecord.m_BusNodeCount = 1; // the node table shrank under the page
    L().m_BusNodeIndex[0] = 40;             // and its first entry points beyond the list
    platform::test::Run(3000);
    EXPECT_EQ(T(Skinny::IDC_READING_A), CString(L"--")) << "nothing read outside the tables";
    // Item 4 is node 0, still inside the count of 1, but its index entry of 40 lies past the six
    // bus records. That alone has to send the page back to channel mode, with combo and record
    // both at item 0.
    ASSERT_TRUE(Pick(P(), Skinny::IDC_NODE, 4));
    EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItemKind, Skinny::MODE_CHANNEL);
    EXPECT_EQ(L().m_CurrentRecord.m_nMonitorItem, 0);
    EXPECT_EQ(P()->m_comboNode.GetCurSel(), 0);
}

TEST_F(MonitorSkinnyTest, NoChannelsAndNoNodes_RowsEmpty_DestroyStopsByRequest)
{
    ConnectSkinny(0, 0);
    PickMonitor();
    EXPECT_EQ(Rows(kCaptions), (std::vector<CString>{L"XX", L"XX", L"XX"}));
    platform::test::Run(3000);
    EXPECT_EQ(Rows(kReadings), (std::vector<CString>{L"--", L"--", L"--"}));
    EXPECT_FALSE(Enabled(Skinny::IDC_GRAPH_A));
    // Clears the start request so that the stop request below is known to come from destroying the
    // page.
    TakeRequest();
    L().m_nMonitorStartedType = DEVICE_VQ3810; // the worker started it
    P()->DestroyWindow();
    // This page ends its run by a request and clears both flags, whereas the tilt and ZELK pages
    // post nothing when destroyed.
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_STOP);
    EXPECT_FALSE(m_app->m_bMonitorRunning);
    EXPECT_FALSE(L().m_bMonitorMode);
}

TEST_F(MonitorSkinnyTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectSkinny();
        PickMonitor();
        ASSERT_TRUE(Pick(P(), Skinny::IDC_NODE, 4));
        ASSERT_TRUE(Pick(P(), Skinny::IDC_TILT_UNITS_A, L"Degrees"));
        // Seven texts reach as far as N1's three records, the node picked above. In degrees,
        // 0.01745 is about 1.
        Feed({L"2712.4", L"3061.2", L"2950.0", L"3000", L"0.01745", L"-0.00873", L"21.5"});
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : kReadings)
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_skinny_240x320" : "monitor_skinny_480x640");
    });
}

} // namespace
