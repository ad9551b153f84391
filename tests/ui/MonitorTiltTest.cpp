// The tilt monitor page through the main dialog, headless: the raw tilt as a sine or in degrees, the Units box and the
// raw unit combo, the graph axis, a logger with one axis, and the direct stop at the program's end. The worker is not
// running: the tests store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "persist/AppSettings.h"
#include "ui/monitor/DlgTabMonitorTilt.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;

namespace {

using Tilt = CDlgTabMonitorTilt;

// Connects a tilt logger with one or two axes and checks how the page turns raw sine readings into
// text, which controls it enables, and which choices reach the settings and the sensor records.
// Axis builds a record whose `eng` value sets both the conversion and the Units box, so 0 gives a
// raw axis and 1 a converted one. Each test connects, picks the monitor tab and then works through
// P(). New reading texts show only after the clock has run.
CSensorRecord* Axis(const wchar_t* label, int eng)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_TILT;
    s->SensorLabel = label;
    s->TiltCalValid = 1;
    s->m_Calibration.EnableEng = eng;
    s->m_MonitorUnitsOn = eng;
    return s;
}

class MonitorTiltTest : public MonitorPageTest {
protected:
    void ConnectTilt(std::vector<CSensorRecord*> axes)
    {
        // The axes are added between BeginConnect and EndConnect, so the list is complete when the
        // pages are set up. Their order fixes the rows: the first is A, the second B.
        CLogger& l = BeginConnect(DEVICE_TILT_L);
        for (CSensorRecord* s : axes)
            l.m_CurrentSensors.Add(s);
        EndConnect(STATUS_PAGES_TILT);
    }
    Tilt* P() { return dynamic_cast<Tilt*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id) { return P()->GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(MonitorTiltTest, RawTilt_SineOrDegrees)
{
    ConnectTilt({Axis(L"North", 0), Axis(L"East", 0)});
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    // The reading is a sine: 0.5 in degrees is asin(0.5) = 30. Values beyond -1 to 1 have no angle
    // and show NAN, in the Sine unit too, as the -1.01 case checks.
    const struct {
        const wchar_t* reading;
        int unitItem; ///< 0 "Sine", 1 "Degrees"
        const wchar_t* shown;
    } cases[] = {
        {L"0.5", 1, L"30.000 deg"}, {L"0.5", 0, L"0.5 sin"}, {L"-0.5", 1, L"-30.000 deg"},
        {L"1.2", 1, L"NAN"},        {L"-1.01", 0, L"NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        ASSERT_TRUE(Pick(P(), Tilt::IDC_TILT_UNITS_A, c.unitItem));
        // The choice is in the settings as soon as it is picked, before a reading arrives or the
        // page is left.
        EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsA, (DWORD)c.unitItem);
        L().SetReadingText(0, c.reading);
        platform::test::Run(2000);
        EXPECT_EQ(T(Tilt::IDC_READING_A), CString(c.shown));
    }
}

TEST_F(MonitorTiltTest, UnitsBoxTurnsTheRawUnitComboOff_GraphPlotsTheCheckedAxis_LeavingStoresTheSettings)
{
    // With `eng` at 1 the axes start with Units on, so the raw unit combo starts disabled; the two
    // clicks below check both directions.
    ConnectTilt({Axis(L"North", 1), Axis(L"East", 1)});
    PickMonitor();
    EXPECT_FALSE(Enabled(Tilt::IDC_TILT_UNITS_B)) << "Units is on for axis B";
    ASSERT_TRUE(Click(P(), Tilt::IDC_UNITS_B)); // off
    EXPECT_TRUE(Enabled(Tilt::IDC_TILT_UNITS_B));
    ASSERT_TRUE(Click(P(), Tilt::IDC_UNITS_B)); // on
    EXPECT_FALSE(Enabled(Tilt::IDC_TILT_UNITS_B));

    ASSERT_TRUE(Click(P(), Tilt::IDC_GRAPH_B));
    // Axis A would give 0, so -1 tells a dialog that never opened from a wrong axis.
    int channel = -1;
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(P(), Tilt::IDC_GRAPH));
    // Graph channels count from 0, so axis B is 1.
    EXPECT_EQ(channel, 1);

    ASSERT_TRUE(Click(P(), Tilt::IDC_UNITS_A)); // off: the combo can be used
    ASSERT_TRUE(Pick(P(), Tilt::IDC_TILT_UNITS_A, L"Degrees"));
    // The pick had already stored 1. Setting it back to 0 makes the check below depend on what
    // leaving the page writes.
    persist::GetActiveSettings()->MonitorUserTiltUnitsA = 0; // the leaving writes it again
    PickStatus();
    EXPECT_EQ(persist::GetActiveSettings()->MonitorUserTiltUnitsA, 1u);
    EXPECT_FALSE(L().m_CurrentSensors[0]->m_MonitorUnitsOn);
}

TEST_F(MonitorTiltTest, OneAxis_RowBEmpty_NotReadyShowsNumberAndLabel)
{
    ConnectTilt({Axis(L"North", 0)});
    // While the logger is not ready, the reading field of a present axis holds its number and
    // label instead of a value.
    L().m_CurrentRecord.m_bLoggerReady = 0;
    PickMonitor();
    EXPECT_EQ(T(Tilt::IDC_READING_A), CString(L"1 North"));
    EXPECT_EQ(T(Tilt::IDC_READING_B), CString(L"XX"));
    for (const int id : {Tilt::IDC_PRECISION_B, Tilt::IDC_UNITS_B, Tilt::IDC_GRAPH_B})
        EXPECT_FALSE(Enabled(id)) << id;
    // The empty row's "XX" is only its opening text; once the clock has run, the field shows "--".
    platform::test::Run(2000);
    EXPECT_EQ(T(Tilt::IDC_READING_B), CString(L"--"));
}

TEST_F(MonitorTiltTest, ProgramEnd_EndsTheRunDirectly_FlagsLeftAsTheyAre)
{
    ConnectTilt({Axis(L"North", 0)});
    PickMonitor();
    // The start request has to go first, or the check for no posted request would find it.
    TakeRequest();
    // Marks a run as started, as the page would otherwise have nothing to stop. The stop sequence
    // sets it back to -1, which is how the test sees that it ran.
    L().m_nMonitorStartedType = DEVICE_TILT_L; // the worker started it
    P()->DestroyWindow();
    EXPECT_EQ(L().m_nMonitorStartedType.load(), -1) << "the stop sequence ran";
    EXPECT_EQ(Posted(), 0u) << "nothing goes through the worker";
    EXPECT_TRUE(m_app->m_bMonitorRunning);
}

TEST_F(MonitorTiltTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectTilt({Axis(L"North", 0), Axis(L"East", 0)});
        PickMonitor();
        ASSERT_TRUE(Pick(P(), Tilt::IDC_TILT_UNITS_A, L"Degrees"));
        // These sines are about 1 and -0.5 degrees; only axis A is switched to Degrees.
        L().SetReadingText(0, L"0.01745");
        L().SetReadingText(1, L"-0.00873");
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {Tilt::IDC_READING_A, Tilt::IDC_READING_B})
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_tilt_240x320" : "monitor_tilt_480x640");
    });
}

} // namespace
