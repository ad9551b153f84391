// The convergence and strain monitor page through the main dialog, headless: the framed rows, a sensor without a
// conversion, the graph row, one sensor only, and the direct stop at the program's end (the strain logger's too).

#include "MonitorPageTestSupport.h"

#include "ui/monitor/DlgTabMonitorZELK.h"

using namespace monitor_test;
using platform::test::Click;

namespace {

using Zelk = CDlgTabMonitorZELK;

// Sets up a logger with one or two sensors and checks the page's two rows, the graph choice and
// the stop when the page is destroyed. Channel builds a record whose `eng` value turns on both the
// conversion and the Units setting; ConnectTwoChannel adds the records in row order. A test then
// picks the monitor tab and reads the controls through P(). Readings are stored by hand and show
// after the clock has run.
CSensorRecord* Channel(int kind, const wchar_t* label, int eng)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = kind;
    s->SensorLabel = label;
    s->m_Calibration.EnableEng = eng;
    s->m_MonitorUnitsOn = eng;
    return s;
}

class MonitorZelkTest : public MonitorPageTest {
protected:
    // The logger type and the page set are passed separately because the strain logger uses
    // another page set than the ZELK types; the caller has to keep the two matched.
    void ConnectTwoChannel(int type, int pageSet, std::vector<CSensorRecord*> sensors)
    {
        CLogger& l = BeginConnect(type);
        for (CSensorRecord* s : sensors)
            l.m_CurrentSensors.Add(s);
        EndConnect(pageSet);
    }
    Zelk* P() { return dynamic_cast<Zelk*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    BOOL Enabled(int id) { return P()->GetDlgItem(id)->IsWindowEnabled(); }
};

TEST_F(MonitorZelkTest, StrainLogger_RowsGraphRowAndTheStopAtTheEnd)
{
    // One sensor has a conversion and the other has none, so a single page shows both states of
    // the Units box.
    ConnectTwoChannel(DEVICE_VQ3740, STATUS_PAGES_VQ3740,
                      {Channel(SENSOR_STRAIN, L"Rib 1", 1), Channel(SENSOR_STRAIN, L"Rib 2", 0)});
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    EXPECT_EQ(T(Zelk::IDC_CAPTION_1), CString(L"1 Rib 1"));
    EXPECT_EQ(T(Zelk::IDC_CAPTION_2), CString(L"2 Rib 2"));
    EXPECT_TRUE(Enabled(Zelk::IDC_UNITS_1));
    EXPECT_FALSE(Enabled(Zelk::IDC_UNITS_2)) << "no conversion: the reading stays raw";
    EXPECT_FALSE(Enabled(Zelk::IDC_PRECISION_2));

    ASSERT_TRUE(Click(P(), Zelk::IDC_GRAPH_2));
    int channel = -1;
    // Set before the Graph click, which opens the modal dialog. The handler notes the channel and
    // cancels, so the click can return.
    platform::test::OnNextModal([&](CWnd* dlg) {
        channel = L().m_CurrentRecord.m_nGraphChannel;
        dynamic_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(Click(P(), Zelk::IDC_GRAPH));
    // The second row is channel 1, counted from 0.
    EXPECT_EQ(channel, 1);

    // The run this page started ends with the strain logger's stop sequence, on this thread.
    TakeRequest();
    // Without a worker nothing has marked the run as started, so the test does it. After the stop
    // sequence the value is -1, and no request may have been posted.
    L().m_nMonitorStartedType = DEVICE_VQ3740;
    P()->DestroyWindow();
    EXPECT_EQ(L().m_nMonitorStartedType.load(), -1);
    EXPECT_EQ(Posted(), 0u);
}

TEST_F(MonitorZelkTest, OneSensor_SecondRowXX_ItsReadingLeftAsItWas)
{
    ConnectTwoChannel(DEVICE_ZELK_G, STATUS_PAGES_ZELK, {Channel(SENSOR_LP_ZELK, L"Span", 1)});
    PickMonitor();
    L().SetReadingText(0, L"12.5");
    platform::test::Run(2000);
    EXPECT_EQ(T(Zelk::IDC_CAPTION_2), CString(L"XX"));
    // The "---" is the text the field held before. A refresh that touched the missing sensor's row
    // would replace it, for example with "--".
    EXPECT_EQ(T(Zelk::IDC_READING_2), CString(L"---"));
    // Shows that the refresh did run for row 1; without this, the untouched second row would prove
    // nothing.
    EXPECT_NE(T(Zelk::IDC_READING_1), CString(L"--"));
    EXPECT_FALSE(Enabled(Zelk::IDC_GRAPH_2));
}

TEST_F(MonitorZelkTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        // "Wall" has no conversion, so the picture holds one converted and one raw reading.
        ConnectTwoChannel(DEVICE_ZELK_C, STATUS_PAGES_ZELK,
                          {Channel(SENSOR_LP_ZELK, L"Crown", 1), Channel(SENSOR_LP_ZELK, L"Wall", 0)});
        PickMonitor();
        L().SetReadingText(0, L"12.5");
        L().SetReadingText(1, L"0.4521");
        platform::test::Run(2000);
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {Zelk::IDC_READING_1, Zelk::IDC_READING_2})
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_zelk_240x320" : "monitor_zelk_480x640");
    });
}

} // namespace
