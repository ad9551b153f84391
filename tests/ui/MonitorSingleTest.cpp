// The single-channel monitor page through the main dialog, headless: the first-generation logger and the VQ3170B at
// focus, the Therm row's Units box, the graph row, a logger with one sensor, and the stop at the program's end. The
// worker is not running: the tests store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "ui/monitor/DlgTabMonitorSingle.h"

using namespace monitor_test;
using platform::test::Click;

namespace {

using Single = CDlgTabMonitorSingle;

// These tests check the single-channel page on tab 1, where sensor 0 feeds the VW row and sensor 1
// the Therm row. Each test connects a logger type, picks the tab and then looks at the controls,
// the mailbox and the monitoring flags. The application's monitoring flag outlives the main
// dialog, so the tests that loop over logger types destroy the dialog and clear the flag before
// the next pass.
class MonitorSingleTest : public MonitorPageTest {
protected:
    // Null unless tab 1 holds the single-channel page, so the helpers below need the Monitor tab
    // picked first.
    Single* P() { return dynamic_cast<Single*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id) { return P()->GetDlgItem(id)->IsWindowEnabled(); }
    BOOL Checked(int id) { return dynamic_cast<CButton*>(P()->GetDlgItem(id))->GetCheck() == BST_CHECKED; }
    // Picks the Monitor tab and returns the channel the graph window opens with.
    int GraphChannel()
    {
        // Stays -2 when no window opens, which none of the tests expects as a channel. The page
        // must already be shown, as only its Graph button is clicked here.
        int channel = -2;
        // Set before the click, because the window opens within it; ending the dialog lets the
        // click return.
        platform::test::OnNextModal([&](CWnd* dlg) {
            channel = L().m_CurrentRecord.m_nGraphChannel;
            dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
        });
        EXPECT_TRUE(Click(P(), Single::IDC_GRAPH));
        return channel;
    }
};

TEST_F(MonitorSingleTest, Focus_StartRequestOnlyForTheVQ3170B_ThermUnitsOnlyThere_CorrectionsCopied)
{
    // The VQ3170 posts no request at focus, yet monitor mode and the running flag are set for both
    // types.
    const struct {
        int type;
        DWORD posted;
        BOOL thermUnits;
    } cases[] = {
        {DEVICE_VQ3170, 0, FALSE},
        {DEVICE_VQ3170B, REQUEST_MONITOR_START, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CSensorRecord* th = TH(L"Air");
        // Checks the Therm row's Units box for both types, which shows that the box follows the
        // sensor even where it is disabled.
        th->m_MonitorUnitsOn = 1;
        ConnectLogger(c.type, {VW(L"Pile"), th}, 1);
        // Set before the tab is picked, since the focus copies them to the thermistor conversion.
        // The three values are exact in float, so they can be compared for equality after the
        // narrowing.
        L().m_CurrentRecord.ShortCircuitResistance = 2.25;
        L().m_CurrentRecord.OpenCircuitResistance = -1.0;
        L().m_CurrentRecord.ScalingResistance = 1.5;
        PickMonitor();
        ASSERT_NE(P(), nullptr);
        EXPECT_EQ(Posted(), c.posted);
        EXPECT_TRUE(L().m_bMonitorMode) << "the worker's idle pass reads the first-generation logger";
        EXPECT_TRUE(m_app->m_bMonitorRunning);
        EXPECT_EQ(Enabled(Single::IDC_UNITS_THERM), c.thermUnits);
        EXPECT_TRUE(Checked(Single::IDC_UNITS_THERM)) << "follows the sensor";
        EXPECT_FALSE(P()->GetDlgItem(Single::IDC_PRECISION_THERM)->IsWindowVisible());
        EXPECT_EQ(L().m_Thermistor.m_fSeriesOffset, 2.25f);
        EXPECT_EQ(L().m_Thermistor.m_fParallelR, -1.0f);
        EXPECT_EQ(L().m_Thermistor.m_fMultiplier, 1.5f);

        // Stored after the focus and shown by the timer run that follows. 8123.5 is the sensor's
        // zero reading, hence 0.0 kPa.
        L().SetReadingText(0, L"8123.5");
        platform::test::Run(2000);
        EXPECT_EQ(T(Single::IDC_READING_VW), CString(L"0.0 kPa")) << "the reading at the zero, in units";
        EXPECT_NE(T(Single::IDC_READING_THERM), CString(L"XX"));
        DestroyMain();
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorSingleTest, GraphPlotsTheCheckedRow_UnitsStoredWhenLeft)
{
    CSensorRecord* vw = VW(L"Pile");
    vw->m_MonitorUnitsOn = 0;
    ConnectLogger(DEVICE_VQ3170B, {vw, TH(L"Air")}, 1);
    PickMonitor();
    EXPECT_FALSE(Checked(Single::IDC_UNITS_VW));
    // Nothing has been clicked yet, so the VW row, channel 0, is the one plotted.
    EXPECT_EQ(GraphChannel(), 0);
    ASSERT_TRUE(Click(P(), Single::IDC_GRAPH_THERM));
    EXPECT_EQ(GraphChannel(), 1);
    ASSERT_TRUE(Click(P(), Single::IDC_UNITS_VW));
    // Cleared behind the page's back after the box was checked, so a set flag at the end can only
    // come from the page storing its box when it is left.
    L().m_CurrentSensors[0]->m_MonitorUnitsOn = 0;
    PickStatus();
    EXPECT_TRUE(L().m_CurrentSensors[0]->m_MonitorUnitsOn);
}

TEST_F(MonitorSingleTest, OneSensor_ThermRowEmpty_RawOnlyVWHasNoUnitsNorPrecision)
{
    CSensorRecord* vw = VW(L"Pile");
    // Without engineering units the VW row has raw readings only, so its Units and Precision
    // controls are disabled while its graph choice stays available.
    vw->m_Calibration.EnableEng = 0;
    ConnectLogger(DEVICE_VQ3170B, {vw}, 1);
    // Has to follow ConnectLogger, which sets the flag.
    L().m_CurrentRecord.m_bLoggerReady = 0;
    PickMonitor();
    EXPECT_EQ(T(Single::IDC_READING_THERM), CString(L"XX"));
    for (const int id : {Single::IDC_UNITS_THERM, Single::IDC_GRAPH_THERM, Single::IDC_UNITS_VW, Single::IDC_PRECISION})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Single::IDC_GRAPH_VW));
    // The empty Therm row changes from "XX" at focus to "--" once the timer has run.
    platform::test::Run(2000);
    EXPECT_EQ(T(Single::IDC_READING_THERM), CString(L"--"));
}

TEST_F(MonitorSingleTest, ProgramEnd_StopsByRequestOnlyWhileMonitoring)
{
    const struct {
        int type;
        bool running; ///< the monitoring flag at destroy
        DWORD posted;
    } cases[] = {
        {DEVICE_VQ3170B, true, REQUEST_MONITOR_STOP},
        {DEVICE_VQ3170B, false, 0},
        {DEVICE_VQ3170, true, 0}, // no stop sequence: the flags alone end it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.running);
        ConnectLogger(c.type, {VW(L"Pile"), TH(L"Air")}, 1);
        PickMonitor();
        // Takes the start that the VQ3170B posted at focus, so that a request found after the
        // destroy is the page's own.
        TakeRequest();
        if (c.type == DEVICE_VQ3170B)
            L().m_nMonitorStartedType = c.type; // the worker started it
        // Overrides what the focus set. With false the page is destroyed as if the run had already
        // ended, while the logger's monitor mode is still on from the focus.
        m_app->m_bMonitorRunning = c.running;
        // Only the page is destroyed; the main dialog stays, so the logger's mailbox and flags can
        // still be read.
        P()->DestroyWindow();
        EXPECT_EQ(Posted(), c.posted);
        EXPECT_FALSE(m_app->m_bMonitorRunning);
        // Monitor mode is cleared when the page ended a run itself and is left set when the
        // running flag was already false.
        EXPECT_EQ((bool)L().m_bMonitorMode, !c.running) << "cleared only with the run";
        DestroyMain();
        m_app->m_bMonitorRunning = FALSE;
    }
}

TEST_F(MonitorSingleTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectLogger(DEVICE_VQ3170B, {VW(L"Pile"), TH(L"Air")}, 1);
        PickMonitor();
        // Index 0 is the VW row and index 1 the Therm row. Both texts must be stored before the
        // timer run, or the picture would not show them.
        L().SetReadingText(0, L"2712.4");
        L().SetReadingText(1, L"3061.2");
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {Single::IDC_READING_VW, Single::IDC_READING_THERM})
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_single_240x320" : "monitor_single_480x640");
    });
}

} // namespace
