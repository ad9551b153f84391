// The picked-sensors monitor page through the main dialog, headless: the pick table (as the logger's list left it;
// the EEPROM read finds no logger here and leaves the table as it was) shown in the combos and captions, a pending
// row, Refresh with its countdown, and picks beyond the sensor list. The worker is not running: the tests store the
// reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "ui/monitor/DlgTabMonitorPick.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;

namespace {

using PickPage = CDlgTabMonitorPick;

// These tests drive the pick page on tab 1 through the main dialog, with the pick table in the
// logger's current record as the state both sides share. ConnectPicks fills that table before the
// tab is picked, because the page takes its combos and captions from it at focus. Reading texts
// come after the focus, which resets them, and show once the page's timer has run. With no worker
// running, a posted request stays in the mailbox until the test calls TakeRequest.
class MonitorPickTest : public MonitorPageTest {
protected:
    // The VQ3460 with `count` sensors "S1".. and the pick table starting with picks (the rest 255).
    void ConnectPicks(int count, std::vector<int> picks)
    {
        // Must be set before ConnectLogger shows the page set, since this setting makes tab 1 the
        // pick page; otherwise P() returns null.
        m_app->m_settings.MonitorPick = 1;
        std::vector<CSensorRecord*> sensors;
        for (int i = 0; i < count; ++i)
            sensors.push_back(VW(CString(L"S") + CString(std::to_wstring(i + 1).c_str())));
        ConnectLogger(DEVICE_VQ3460, sensors, 40);
        BYTE* table = L().m_CurrentRecord.m_Bytes;
        // Bytes past the given picks become 0xFF, the end mark: {200, 1, 255} fills bytes 0 to 2
        // and the rest read 255. A pick is a zero-based sensor index and must fit a byte.
        for (int i = 0; i < PickPage::kPickBytes; ++i)
            table[i] = i < (int)picks.size() ? (BYTE)picks[i] : 0xFF;
    }
    // The worker's readings after the focus reset them: every sensor at its zero.
    void FeedReadings()
    {
        // Each sensor gets a text, picked or not, so a row that still shows "--" does so because
        // of its pick and not for lack of a reading.
        for (int i = 0; i < (int)L().m_CurrentSensors.GetSize(); ++i)
            L().SetReadingText(i, L"8123.5");
        platform::test::Run(2000);
    }
    // Null when tab 1 holds another page. Enabled and Selected dereference the result unchecked,
    // so the Monitor tab must be picked first.
    PickPage* P() { return dynamic_cast<PickPage*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id) { return P()->GetDlgItem(id)->IsWindowEnabled(); }
    // Combo entry 0 is "--" and entry n is the sensor at index n - 1, so pick 3 is shown as
    // selection 4.
    int Selected(int row) { return dynamic_cast<CComboBox*>(P()->GetDlgItem(PickPage::kComboIds[row]))->GetCurSel(); }
    std::vector<CString> Readings()
    {
        std::vector<CString> out;
        for (const int id : PickPage::kReadingIds)
            out.push_back(T(id));
        return out;
    }
};

TEST_F(MonitorPickTest, PickTableShownInCombosAndCaptions_ItemsBeyondTheFirstEndRead_XX)
{
    ConnectPicks(40, {3, 17, 255, 5, 6});
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    FeedReadings();
    // Pick 17 gives selection 18 and caption B8: 17 / 10 = 1 is group B, and 17 % 10 + 1 = 8 is
    // the place in it. The 255 in row 3 ends the combos and the readings, but the captions of rows
    // 4 and 5 still follow their own bytes, 5 and 6.
    const struct {
        int selected;
        const wchar_t* caption;
        const wchar_t* reading;
    } rows[] = {
        {4, L"A4 S4", L"0.0 kPa"}, {18, L"B8 S18", L"0.0 kPa"}, {0, L"XX", L"--"},
        {0, L"A6 S6", L"--"},      {0, L"A7 S7", L"--"},
    };
    for (int k = 0; k < PickPage::kRows; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Selected(k), rows[k].selected) << "the first end mark ends the combos' picks";
        EXPECT_EQ(T(PickPage::kCaptionIds[k]), CString(rows[k].caption));
        EXPECT_EQ(T(PickPage::kReadingIds[k]), CString(rows[k].reading)) << "the end mark ends the readings";
    }
    EXPECT_FALSE(Enabled(PickPage::kRadioIds[2]));
    EXPECT_FALSE(Enabled(PickPage::kPrecisionIds[2]));
    // 40 sensors and the "--" entry.
    EXPECT_EQ(dynamic_cast<CComboBox*>(P()->GetDlgItem(PickPage::kComboIds[0]))->GetCount(), 41);
}

TEST_F(MonitorPickTest, ChangedComboMarksOnlyItsRowPending_GroupNamesByIndex)
{
    ConnectPicks(40, {0, 9, 10, 29, 39});
    PickMonitor();
    std::vector<CString> captions;
    for (const int id : PickPage::kCaptionIds)
        captions.push_back(T(id));
    // The picks sit on the group edges: index 9 is still A10 and 10 is already B1, while 29 and 39
    // are the last places of C and D.
    EXPECT_EQ(captions, (std::vector<CString>{L"A1 S1", L"A10 S10", L"B1 S11", L"C10 S30", L"D10 S40"}));

    // Entry 3 means index 2, while the table still holds 9 for this row. That difference makes the
    // row pending, so its reading is withheld although its sensor has a text.
    ASSERT_TRUE(Pick(P(), PickPage::kComboIds[1], 3));
    FeedReadings();
    const std::vector<CString> shown = Readings();
    EXPECT_EQ(shown[1], CString(L"--"));
    EXPECT_NE(shown[0], CString(L"--"));
    EXPECT_NE(shown[2], CString(L"--"));
    EXPECT_EQ(P()->m_staticReading[1].GetBkColor(), PickPage::kPending);
    EXPECT_EQ(P()->m_staticReading[0].GetBkColor(), PickPage::kReadingBk);
    EXPECT_EQ(L().m_CurrentRecord.m_Bytes[1], 9) << "stored only by Refresh or leaving";

    PickStatus();
    EXPECT_EQ(L().m_CurrentRecord.m_Bytes[1], 2) << "leaving stores the combos";
    EXPECT_FALSE(L().m_CurrentRecord.m_bPickChanged) << "leaving marks nothing for the logger";
}

TEST_F(MonitorPickTest, Refresh_StoresAndMarksThePicks_StopsThenRestartsOnTheCountdownsFifthTick)
{
    ConnectPicks(40, {0, 1, 2, 3, 4});
    PickMonitor();
    // Takes the start posted at focus, so that the request seen after the click is the one Refresh
    // posted.
    TakeRequest();
    ASSERT_TRUE(Pick(P(), PickPage::kComboIds[2], 0)); // "--"
    ASSERT_TRUE(Click(P(), PickPage::IDC_REFRESH));
    // Points into the live record, so it shows what the click stored: "--" in row 3 became 255 and
    // the bytes after it kept their picks.
    const BYTE* table = L().m_CurrentRecord.m_Bytes;
    EXPECT_EQ(std::vector<int>(table, table + 5), (std::vector<int>{0, 1, 255, 3, 4}));
    EXPECT_TRUE(L().m_CurrentRecord.m_bPickChanged);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_STOP);
    EXPECT_FALSE(Enabled(PickPage::IDC_REFRESH));
    EXPECT_FALSE(Enabled(PickPage::IDC_GRAPH));
    EXPECT_EQ(T(PickPage::IDC_REFRESH), CString(L"Refreshing"));
    // Frees the mailbox of the stop, so that the restart can be recognized in the loop.
    TakeRequest();

    std::vector<CString> labels;
    int startTick = 0;
    for (int tick = 1; tick <= 10; ++tick) {
        platform::test::Run(2000);
        labels.push_back(T(PickPage::IDC_WAIT_LABEL));
        // Only the first start counts. It is found after the sixth run, when the label reads "Wait
        // 5".
        if (Posted() == REQUEST_MONITOR_START && !startTick) {
            startTick = tick;
            TakeRequest();
        }
    }
    EXPECT_EQ(labels, (std::vector<CString>{L"Wait 10", L"Wait 9", L"Wait 8", L"Wait 7", L"Wait 6", L"Wait 5",
                                            L"Wait 4", L"Wait 3", L"Wait 2", L"Wait"}));
    EXPECT_EQ(startTick, 6);
    EXPECT_TRUE(Enabled(PickPage::IDC_REFRESH));
    EXPECT_EQ(T(PickPage::IDC_REFRESH), CString(L"Refresh"));
    EXPECT_EQ(Readings(), (std::vector<CString>{L"--", L"--", L"--", L"--", L"--"})) << "frozen while counting";
    // The countdown's last label is still up after ten runs; this further run hides it and lets
    // the readings through again.
    FeedReadings();
    EXPECT_FALSE(P()->GetDlgItem(PickPage::IDC_WAIT_LABEL)->IsWindowVisible());
    const std::vector<CString> after = Readings();
    EXPECT_NE(after[0], CString(L"--"));
    EXPECT_EQ(after[2], CString(L"--"));
    EXPECT_EQ(after[4], CString(L"--")) << "rows after the end mark";
}

TEST_F(MonitorPickTest, PicksBeyondTheList_OutOfRangeBoxForGraphAndPrecision_NoGraph)
{
    // With three sensors the valid indexes are 0 to 2, so 200 is beyond the list while 1 in the
    // next row is a good pick.
    ConnectPicks(3, {200, 1, 255});
    PickMonitor();
    EXPECT_EQ(T(PickPage::kCaptionIds[0]), CString(L"XX"));
    EXPECT_EQ(Selected(0), 0);
    EXPECT_EQ(Selected(1), 0) << "the rows after the first pick beyond the list select --";
    EXPECT_EQ(T(PickPage::kCaptionIds[1]), CString(L"A2 S2")) << "the caption follows the table";
    platform::test::Run(2000);
    EXPECT_EQ(Readings()[3], CString(L"--")) << "row 4 is beyond the three sensors";

    int graphs = 0;
    int channel = -1;
    // The handler stays armed until a modal window opens. The first Graph click only brings up the
    // message box, so the handler serves the second click, and the channel is read while that
    // window is open.
    platform::test::OnNextModal([&](CWnd* dlg) {
        ++graphs;
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(P(), PickPage::IDC_GRAPH)); // no row checked: row 1
    EXPECT_EQ(graphs, 0);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), CString(L"Sensor # out of range."));
    EXPECT_EQ(platform::test::MessageBoxes().back().type & MB_ICONMASK, (UINT)MB_ICONSTOP);
    // Kept to show that the second Graph click adds no further box.
    const size_t boxes = BoxTexts().size();
    ASSERT_TRUE(Click(P(), PickPage::kRadioIds[1]));
    ASSERT_TRUE(Click(P(), PickPage::IDC_GRAPH)); // the window the first click did not open
    EXPECT_EQ(graphs, 1);
    EXPECT_EQ(channel, 1) << "the checked row's pick";
    EXPECT_EQ(BoxTexts().size(), boxes);
}

TEST_F(MonitorPickTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectPicks(40, {3, 17, 22, 35, 255});
        // Renamed before the tab is picked, so that the caption made at focus carries the new
        // label.
        L().m_CurrentSensors[17]->SensorLabel = L"Crest";
        PickMonitor();
        const wchar_t* texts[] = {L"2712.4", L"3061.2", L"2950.0", L"8123.5"};
        const int picks[] = {3, 17, 22, 35};
        // Texts are stored by sensor index and not by row: row 2 shows the text stored at index
        // 17.
        for (int k = 0; k < 4; ++k)
            L().SetReadingText(picks[k], texts[k]);
        // Leaves row 4 pending, so the picture also shows that state: entry 12 is index 11, while
        // the table holds 35.
        ASSERT_TRUE(Pick(P(), PickPage::kComboIds[3], 12));
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : PickPage::kReadingIds)
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_pick_240x320" : "monitor_pick_480x640");
    });
}

} // namespace
