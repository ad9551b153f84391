// The multi-sensor monitor page through the main dialog, headless, as a user taps it: what focus starts, the rows'
// captions, readings and controls, paging and the group combo of the 40-sensor logger, the precision and Units
// choices, leaving the page and the program's end. The worker is not running: the tests see what the page posts and
// store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include <string>

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

using MonitorPage = CDlgTabMonitor;

// List index i carries label G(i + 1), so a caption such as "C1 G21" shows both the name made from
// the index and the record really used, index 20.
std::vector<CSensorRecord*> Gauges(int n)
{
    std::vector<CSensorRecord*> out;
    for (int i = 0; i < n; ++i) {
        CString label;
        label.Format(L"G%d", i + 1);
        out.push_back(VW(label));
    }
    return out;
}

// Gives the five visible rows from top to bottom, following the page's id table and not the
// numeric order of the ids. Rows without a sensor are included as "XX".
std::vector<CString> Captions(MonitorPage* p)
{
    std::vector<CString> out;
    for (const int id : MonitorPage::kCaptionIds)
        out.push_back(platform::test::Text(p, id));
    return out;
}

// Goes through the rows in the same order as Captions(), so element k of both belongs to the same
// row.
std::vector<CString> Readings(MonitorPage* p)
{
    std::vector<CString> out;
    for (const int id : MonitorPage::kReadingIds)
        out.push_back(platform::test::Text(p, id));
    return out;
}

// The name needs only the logger type and the index, so no dialog is built. On the VQ3460 index 29
// gives group 29 / 10 = 2, letter C, and number 29 % 10 + 1 = 10. The trailing space belongs to
// the name and parts it from the label in a caption.
TEST(MonitorPageNames, SensorNameForIndex_GroupLettersOnTheFortySensorLogger)
{
    const struct {
        int type, index;
        const wchar_t* name;
    } cases[] = {
        {DEVICE_VQ3460, 0, L"A1 "},   {DEVICE_VQ3460, 9, L"A10 "},  {DEVICE_VQ3460, 10, L"B1 "},
        {DEVICE_VQ3460, 29, L"C10 "}, {DEVICE_VQ3460, 39, L"D10 "}, {DEVICE_VQ3520, 0, L"1 "},
        {DEVICE_VQ3520, 10, L"11 "},  {DEVICE_VQ3930, 4, L"5 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MonitorPage::SensorNameForIndex(c.type, c.index), CString(c.name)) << c.type << " " << c.index;
}

TEST_F(MonitorPageTest, Focus_StartsMonitoringOnce_RowsShowSensorsAndFormattedReadings)
{
    ConnectLogger(DEVICE_VQ3520, {VW(L"Pile 1"), TH(L""), Current420(L"", 0)});
    PickMonitor();
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    EXPECT_TRUE(m_app->m_bMonitorRunning);
    EXPECT_TRUE(L().m_bMonitorMode);
    // A sensor without a label is captioned by its kind. Three sensors leave the last two of the
    // five rows empty.
    EXPECT_EQ(Captions(M()), (std::vector<CString>{L"1 Pile 1", L"2 TH Sensor", L"3 420 Sensor", L"XX", L"XX"}));
    // Until a reading arrives every row reads "--".
    EXPECT_EQ(Readings(M()), (std::vector<CString>{L"--", L"--", L"--", L"--", L"--"}));
    // Taking the request empties the mailbox as the worker would, so that a later Posted() sees
    // new requests only.
    TakeRequest();
    L().SetReadingText(0, L"8234.5");
    L().SetReadingText(1, L"3000.0");
    L().SetReadingText(2, L"12.000");
    platform::test::Run(2000);
    const std::vector<CString> r = Readings(M());
    // The row must show just what the logger's own formatter returns for the same text and sensor.
    EXPECT_EQ(r[0], L().FormatReading(L"8234.5", L().m_CurrentSensors[0]));
    EXPECT_NE(r[0].Find(L"kPa"), -1) << r[0].ToUtf8(); // engineering units shown with their unit
    EXPECT_NE(r[1], CString(L"--"));
    EXPECT_EQ(r[3], CString(L"--"));
    // The refresh alone gives the lamp this colour. The other one needs the reading status sent
    // further down.
    EXPECT_EQ(M()->m_staticAct.GetBkColor(), CMonitorTabPage::kLampRefresh);

    // Rows without a sensor: caption "XX", their controls unusable.
    for (const int k : {3, 4}) {
        EXPECT_FALSE(MEnabled(MonitorPage::kPrecisionIds[k]));
        EXPECT_FALSE(MEnabled(MonitorPage::kUnitsIds[k]));
        EXPECT_FALSE(MEnabled(MonitorPage::kRadioIds[k]));
    }
    // The gauge with a conversion has "F" and Units; the thermistor Units only; the raw 4-20 mA neither.
    EXPECT_TRUE(MEnabled(MonitorPage::kPrecisionIds[0]));
    EXPECT_TRUE(MEnabled(MonitorPage::kUnitsIds[0]));
    EXPECT_FALSE(MEnabled(MonitorPage::kPrecisionIds[1]));
    EXPECT_TRUE(MEnabled(MonitorPage::kUnitsIds[1]));
    EXPECT_FALSE(MEnabled(MonitorPage::kPrecisionIds[2]));
    EXPECT_FALSE(MEnabled(MonitorPage::kUnitsIds[2]));
    // Three sensors fit into five rows, so there is nothing to page to, and the group combo is for
    // the 40-sensor logger.
    EXPECT_FALSE(MEnabled(MonitorPage::IDC_PAGE_DOWN));
    EXPECT_FALSE(M()->GetDlgItem(MonitorPage::IDC_GROUP)->IsWindowVisible());

    // A reading arriving turns the lamp green (the main dialog's dispatcher).
    Status(STATUS_MONITOR_READING, 0);
    EXPECT_EQ(M()->m_staticAct.GetBkColor(), CMonitorTabPage::kLampReading);

    // Back to the monitor page while monitoring still runs: nothing is posted again.
    PickStatus();
    TakeRequest();                   // the Status page's refresh
    m_app->m_bMonitorRunning = TRUE; // as if the Status page had not stopped it
    PickMonitor();
    EXPECT_EQ(Posted(), 0u);
}

TEST_F(MonitorPageTest, RefusedStart_SaysBusy_LeavesMonitoringOff_NextFocusTriesAgain)
{
    ConnectLogger(DEVICE_VQ3520, {VW(L"P1")});
    // The mailbox holds one request. With this one waiting, the page's own start request is turned
    // down.
    ASSERT_EQ(L().PostRequest(REQUEST_STATUS_REFRESH), 1); // the mailbox is taken
    // The catcher has to be in place before the tab is picked, since the notice comes up during
    // the pick.
    CatchNotice();
    PickMonitor();
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Communication in progress.\nPlease wait..."}));
    // Both flags must be off after the refusal. If the running flag stayed on, the next focus
    // would take monitoring as started and post nothing.
    EXPECT_FALSE(m_app->m_bMonitorRunning);
    EXPECT_FALSE(L().m_bMonitorMode);

    PickStatus();
    // Without this the mailbox would still be full and the second start refused like the first.
    TakeRequest(); // the worker took the Status page's refresh
    PickMonitor();
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    EXPECT_TRUE(m_app->m_bMonitorRunning);
}

TEST_F(MonitorPageTest, NotConnected_FocusDoesNothing)
{
    ConnectLogger(DEVICE_VQ3520, {VW(L"P1")});
    // The link is cut only after the connection is complete, so the monitor page is there to be
    // picked and the missing link alone keeps it quiet.
    L().m_Serial.m_bConnected = 0;
    PickMonitor();
    EXPECT_EQ(Posted(), 0u);
    EXPECT_FALSE(m_app->m_bMonitorRunning);
}

TEST_F(MonitorPageTest, FortySensorLogger_GroupsPagingAndTheMonitoredGroup)
{
    ConnectLogger(DEVICE_VQ3460, Gauges(25), 40);
    PickMonitor();
    TakeRequest();
    EXPECT_TRUE(M()->GetDlgItem(MonitorPage::IDC_GROUP)->IsWindowVisible());
    // 25 sensors in groups of ten make three groups, the last one half full; group D is not
    // offered.
    EXPECT_EQ(MEntries(MonitorPage::IDC_GROUP), (std::vector<CString>{L"A", L"B", L"C"}));
    EXPECT_EQ(MSelected(MonitorPage::IDC_GROUP), CString(L"A"));

    ASSERT_TRUE(Pick(M(), MonitorPage::IDC_GROUP, L"C"));
    EXPECT_EQ(Captions(M()), (std::vector<CString>{L"C1 G21", L"C2 G22", L"C3 G23", L"C4 G24", L"C5 G25"}));
    EXPECT_FALSE(MEnabled(MonitorPage::IDC_PAGE_DOWN));
    EXPECT_TRUE(MEnabled(MonitorPage::IDC_PAGE_UP));
    // The monitored group is kept as the list index of its first sensor, 20 for C, not as a group
    // number.
    EXPECT_EQ(L().m_nMonitorGroup, 20);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    TakeRequest();

    // The group already monitored: nothing is sent and nothing posted.
    ASSERT_TRUE(Pick(M(), MonitorPage::IDC_GROUP, L"C"));
    EXPECT_EQ(Posted(), 0u);

    ASSERT_TRUE(Pick(M(), MonitorPage::IDC_GROUP, L"B"));
    TakeRequest();
    EXPECT_EQ(MText(MonitorPage::kCaptionIds[0]), CString(L"B1 G11"));
    // Paging moves by one sensor, not by a page or group. The first row goes from index 10 to 9,
    // which crosses into group A, and the combo follows.
    ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_UP)); // from 10 to 9
    EXPECT_EQ(MText(MonitorPage::kCaptionIds[0]), CString(L"A10 G10"));
    EXPECT_EQ(MSelected(MonitorPage::IDC_GROUP), CString(L"A"));
    EXPECT_EQ(L().m_nMonitorGroup, 10) << "paging does not move the monitored group";
    EXPECT_EQ(Posted(), 0u);

    // Paging on to the end of the list.
    for (int i = 0; i < 30 && MEnabled(MonitorPage::IDC_PAGE_DOWN); ++i)
        ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_DOWN));
    // The last possible first row is 25 sensors less 5 rows = 20. From 9 that takes 11 clicks; the
    // loop's limit of 30 keeps it from running on if the button never went off.
    EXPECT_EQ(M()->m_nFirstRow, 20);
    EXPECT_EQ(MText(MonitorPage::kCaptionIds[4]), CString(L"C5 G25"));
}

TEST_F(MonitorPageTest, ThermistorInRowTwo_UnitsOnlyOnTheLoggersThatMonitorIt)
{
    // Six sensors in five rows allow exactly one step down, enough to bring the thermistor from
    // the second row to the first.
    ConnectLogger(DEVICE_VQ3930, {VW(L"P1"), TH(L"T1"), VW(L"P3"), VW(L"P4"), VW(L"P5"), VW(L"P6")});
    PickMonitor();
    EXPECT_EQ(Posted(), 0u); // this logger is monitored without a start request
    EXPECT_TRUE(m_app->m_bMonitorRunning);
    // On this logger the box depends on the row in which the thermistor stands, not on the sensor
    // alone: the same sensor gets its Units box back one row higher.
    EXPECT_FALSE(MEnabled(MonitorPage::kUnitsIds[1]));
    ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_DOWN)); // the thermistor moves to row 1
    EXPECT_EQ(MText(MonitorPage::kCaptionIds[0]), CString(L"2 T1"));
    EXPECT_TRUE(MEnabled(MonitorPage::kUnitsIds[0]));
}

TEST_F(MonitorPageTest, Precision_OkChangesTheSensorAndMarksTheFormats_CancelChangesNothing)
{
    ConnectLogger(DEVICE_VQ3520, {VW(L"P1"), VW(L"P2")});
    PickMonitor();
    CSensorRecord* s = L().m_CurrentSensors[1];
    platform::test::OnNextModal([](CWnd* dlg) {
        EXPECT_TRUE(Click(dlg, precision_dialog::IDC_MANUAL));
        EXPECT_TRUE(Type(dlg, precision_dialog::IDC_DIGITS, L"4"));
        EXPECT_TRUE(Click(dlg, IDCANCEL));
    });
    // The dialog was filled in before it was cancelled, so mode 0 and 2 digits afterwards show
    // that the entries were dropped and not merely left untouched.
    ASSERT_TRUE(Click(M(), MonitorPage::kPrecisionIds[1]));
    EXPECT_EQ(s->m_MonitorPrecisionMode, 0);
    EXPECT_EQ(s->m_MonitorDigits, 2);
    EXPECT_FALSE(L().m_bPrecisionChanged);

    platform::test::OnNextModal([](CWnd* dlg) {
        EXPECT_TRUE(Click(dlg, precision_dialog::IDC_MANUAL));
        EXPECT_TRUE(Type(dlg, precision_dialog::IDC_DIGITS, L"4"));
        EXPECT_TRUE(Click(dlg, IDOK));
    });
    ASSERT_TRUE(Click(M(), MonitorPage::kPrecisionIds[1]));
    // OK stores mode 2 for the manual choice along with the digits, and sets the logger's flag
    // that the formats have changed.
    EXPECT_EQ(s->m_MonitorPrecisionMode, 2);
    EXPECT_EQ(s->m_MonitorDigits, 4);
    EXPECT_TRUE(L().m_bPrecisionChanged);
    L().SetReadingText(1, L"8300.0");
    platform::test::Run(2000);
    const CString shown = MText(MonitorPage::kReadingIds[1]);
    const int point = shown.Find(L'.');
    ASSERT_GE(point, 0) << shown.ToUtf8();
    // Only the run of digits straight after the point is counted, so the unit behind the number
    // does not matter: "1.2345 kPa" would give 4.
    EXPECT_EQ(shown.Mid(point + 1).SpanIncluding(L"0123456789").GetLength(), 4) << shown.ToUtf8();
}

// The rows' "F" buttons do not have ids in row order (row 4's stands apart): each opens the dialog on its own row's
// sensor, also after paging down.
TEST_F(MonitorPageTest, PrecisionButtons_EachRowSetsItsOwnSensor)
{
    // With six sensors and five rows the first visible row can be 0 or 1, and the outer loop takes
    // both.
    ConnectLogger(DEVICE_VQ3520, {VW(L"P1"), VW(L"P2"), VW(L"P3"), VW(L"P4"), VW(L"P5"), VW(L"P6")});
    PickMonitor();
    for (const int first : {0, 1}) {
        if (first == 1) {
            ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_DOWN));
        }
        for (int k = 0; k < MonitorPage::kRows; ++k) {
            // The rows get 3 to 7 digits, all different from the 2 to which every sensor is reset,
            // so a change to a wrong sensor cannot pass unseen.
            const int digits = 3 + k;
            for (int i = 0; i < (int)L().m_CurrentSensors.GetSize(); ++i)
                L().m_CurrentSensors[i]->m_MonitorDigits = 2;
            platform::test::OnNextModal([digits](CWnd* dlg) {
                EXPECT_TRUE(Click(dlg, precision_dialog::IDC_MANUAL));
                EXPECT_TRUE(Type(dlg, precision_dialog::IDC_DIGITS, std::to_wstring(digits).c_str()));
                EXPECT_TRUE(Click(dlg, IDOK));
            });
            ASSERT_TRUE(Click(M(), MonitorPage::kPrecisionIds[k]));
            // All sensors are checked, not just the expected one. With first = 1 and k = 3, sensor
            // index 4 must have 6 digits and the others still 2.
            for (int i = 0; i < (int)L().m_CurrentSensors.GetSize(); ++i)
                if (i == first + k)
                    EXPECT_EQ(L().m_CurrentSensors[i]->m_MonitorDigits, digits) << "row " << k << " from " << first;
                else
                    EXPECT_EQ(L().m_CurrentSensors[i]->m_MonitorDigits, 2) << "row " << k << " from " << first;
        }
    }
}

TEST_F(MonitorPageTest, UnitsBox_CountsFromTheNextRefresh_AndIsStoredWhenTheTabIsLeft)
{
    ConnectLogger(DEVICE_VQ3460, Gauges(12), 40);
    PickMonitor();
    TakeRequest();
    L().SetReadingText(0, L"8234.5");
    platform::test::Run(2000);
    const CString eng = MText(MonitorPage::kReadingIds[0]);
    ASSERT_TRUE(MChecked(MonitorPage::kUnitsIds[0]));
    ASSERT_TRUE(Click(M(), MonitorPage::kUnitsIds[0])); // off: the raw reading
    platform::test::Run(2000);
    // The stored text is the same as before; the row differs because the refresh now leaves out
    // the conversion.
    EXPECT_NE(MText(MonitorPage::kReadingIds[0]), eng);
    EXPECT_FALSE(L().m_CurrentSensors[0]->m_MonitorUnitsOn);

    ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_DOWN));
    // After one step down, row index 4 is sensor index 5. No time is run before the tab is left,
    // so the leaving has to store this box.
    ASSERT_TRUE(Click(M(), MonitorPage::kUnitsIds[4])); // sensor 6 off
    // The tick count is taken around the tab change alone, so the 2000 ms can come only from
    // leaving the page.
    const DWORD before = GetTickCount();
    PickStatus();
    EXPECT_GE(GetTickCount() - before, 2000u) << "the page waits while it is left";
    EXPECT_FALSE(L().m_CurrentSensors[5]->m_MonitorUnitsOn);
    // Paging by itself leaves the monitored group alone; it is the leaving that takes over first
    // row 1.
    EXPECT_EQ(L().m_nMonitorGroup, 1) << "the first visible row becomes the monitored group's start";
    EXPECT_FALSE(M()->m_bPageActive);
}

TEST_F(MonitorPageTest, Graph_OpensOnTheCheckedRowsSensor)
{
    ConnectLogger(DEVICE_VQ3520, Gauges(7));
    PickMonitor();
    ASSERT_TRUE(Click(M(), MonitorPage::IDC_PAGE_DOWN));
    // The radio row counts from the first visible sensor: first row 1 plus row 2 is list index 3.
    ASSERT_TRUE(Click(M(), MonitorPage::kRadioIds[2]));
    int channel = -9;
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(M(), MonitorPage::IDC_GRAPH));
    EXPECT_EQ(channel, 3);
}

TEST_F(MonitorPageTest, ProgramEnd_StopsTheRunThisPageStarted_ByRequest)
{
    ConnectLogger(DEVICE_VQ3520, {VW(L"P1")});
    PickMonitor();
    // The start request must be gone first, or Posted() would not show the stop request by itself.
    TakeRequest();
    // The page asks for a stop according to the logger type that was started. The worker normally
    // notes it, so the test sets it here.
    L().m_nMonitorStartedType = DEVICE_VQ3520; // the worker started it
    // Destroying the page window stands for the program's end, without a tab change first.
    M()->DestroyWindow();
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_STOP);
    EXPECT_FALSE(m_app->m_bMonitorRunning);
    EXPECT_FALSE(L().m_bMonitorMode);
}

TEST_F(MonitorPageTest, ProgramEnd_AFamilyWithoutStopSequenceGetsNothingSent)
{
    ConnectLogger(DEVICE_VQ3930, {VW(L"P1")});
    PickMonitor();
    ASSERT_TRUE(m_app->m_bMonitorRunning);
    M()->DestroyWindow();
    // No request goes out for this family, yet the running flag must still be cleared.
    EXPECT_EQ(Posted(), 0u);
    EXPECT_FALSE(m_app->m_bMonitorRunning);
}

TEST_F(MonitorPageTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectLogger(DEVICE_VQ3460,
                      {VW(L"Pile North"), VW(L"Pile South"), TH(L"Air"), VW(L""), VW(L"Crest"), VW(L"Toe")}, 40);
        // One row shows its raw reading, so the picture has rows with and without the conversion.
        L().m_CurrentSensors[1]->m_MonitorUnitsOn = 0;
        PickMonitor();
        TakeRequest();
        // The fifth text is not a number, so the last visible row shows how the page handles that.
        // The sixth sensor lies below the five rows.
        const wchar_t* texts[] = {L"8234.5", L"7980.1", L"3012.0", L"8100.0", L"NO_SENSOR", L"8000.0"};
        for (int i = 0; i < 6; ++i)
            L().SetReadingText(i, texts[i]);
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        // Captions and readings are both checked on each screen, as the labels here are longer
        // than in the other tests.
        for (const int id : MonitorPage::kCaptionIds)
            ExpectTextFits(M()->GetDlgItem(id), false);
        for (const int id : MonitorPage::kReadingIds)
            ExpectTextFits(M()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_page_240x320" : "monitor_page_480x640");
    });
}

} // namespace
