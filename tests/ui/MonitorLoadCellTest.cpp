// The load-cell monitor page through the main dialog, headless: the averages of each load cell's gauges and
// thermistors, "No LC" where a load cell has none, the Units box and precision of a load cell's gauges, tags outside
// the load cells. The worker is not running: the tests store the reading texts as the worker would.

#include "MonitorPageTestSupport.h"

#include "ui/monitor/DlgTabMonitorLCell.h"

using namespace monitor_test;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

using LC = CDlgTabMonitorLCell;

// A gauge whose engineering value is its reading (zero 0, the factor that the logger's sign convention makes 1) in
// the first pressure unit.
CSensorRecord* Gauge(const wchar_t* label, int tag)
{
    CSensorRecord* s = VW(label, -1.0f);
    s->m_Calibration.LinearZero = 0.0f;
    s->LCtag = (BYTE)tag;
    return s;
}

CSensorRecord* Therm(const wchar_t* label, int tag)
{
    CSensorRecord* s = TH(label);
    s->LCtag = (BYTE)tag;
    return s;
}

class MonitorLoadCellTest : public MonitorPageTest {
protected:
    void ConnectLoadCells(std::vector<CSensorRecord*> sensors, int cells)
    {
        CreateMain();
        L().m_CurrentRecord.m_bLoadCellShown = 1;
        L().m_CurrentRecord.LoadCellOn = (BYTE)cells;
        ConnectLogger(DEVICE_VQ3460, sensors, 40);
    }
    LC* P() { return dynamic_cast<LC*>(m_main->TabCtrl().GetTabPage(1)); }
    CString T(int id) { return platform::test::Text(P(), id); }
    void Readings(const std::vector<const wchar_t*>& texts)
    {
        for (int i = 0; i < (int)texts.size(); ++i)
            L().SetReadingText(i, texts[i]);
        platform::test::Run(2000);
    }
};

TEST_F(MonitorLoadCellTest, Averages_PerLoadCell_NoLCWhereItHasNone)
{
    ConnectLoadCells({Therm(L"T1", 0), Therm(L"T2", 0), Gauge(L"G1", 1), Gauge(L"G2", 1), Gauge(L"G3", 1),
                      Therm(L"T3", 2), Current420(L"mA", 1), Gauge(L"Stray", 12)},
                     3);
    ASSERT_EQ(TabCaptions()[1], CString(L"Mon LC"));
    PickMonitor();
    ASSERT_NE(P(), nullptr);
    EXPECT_EQ(Posted(), (DWORD)REQUEST_MONITOR_START);
    CComboBox* combo = dynamic_cast<CComboBox*>(P()->GetDlgItem(LC::IDC_LOAD_CELL));
    ASSERT_EQ(combo->GetCount(), 3);

    for (int i = 2; i <= 4; ++i) {
        L().m_CurrentSensors[i]->m_MonitorPrecisionMode = 2;
        L().m_CurrentSensors[i]->m_MonitorDigits = 1;
    }
    L().m_CurrentSensors[6]->m_MonitorUnitsOn = 1;
    ASSERT_TRUE(Pick(P(), LC::IDC_LOAD_CELL, L"LC 2"));
    ASSERT_TRUE(Click(P(), LC::IDC_GAUGE_UNITS)); // the gauges in engineering units
    Readings({L"4000.0", L"5000.0", L"100.0", L"110.0", L"120.0", L"4500.0", L"12.0", L"99999.0"});
    EXPECT_EQ(T(LC::IDC_GAUGE_READING), CString(L"110.0 kPa"));
    EXPECT_EQ(T(LC::IDC_TEMP_READING), CString(L"No LC")) << "load cell 2 has no thermistor";
    EXPECT_DOUBLE_EQ(L().m_adLoadCellVW[1], 110.0);
    EXPECT_FALSE(L().m_CurrentSensors[6]->m_MonitorUnitsOn) << "a 4-20 mA sensor is no load-cell sensor";

    // Load cell 1: two thermistors, no gauge; the temperature is their average.
    ASSERT_TRUE(Pick(P(), LC::IDC_LOAD_CELL, L"LC 1"));
    platform::test::Run(2000);
    EXPECT_EQ(T(LC::IDC_GAUGE_READING), CString(L"No LC"));
    CString unit;
    const double t1 = L().FormatTemperatureParts(L"4000.0", L().m_CurrentSensors[0], &unit, TRUE);
    const double t2 = L().FormatTemperatureParts(L"5000.0", L().m_CurrentSensors[1], &unit, TRUE);
    unit.Trim();
    CString expected;
    expected.Format(L"%.1f %s", (t1 + t2) / 2, (LPCTSTR)unit);
    EXPECT_EQ(T(LC::IDC_TEMP_READING), expected);
    EXPECT_EQ(unit, CString(L"°C"));
    // The gauge tagged 12 belongs to no load cell: nothing counts it.
    for (int c = 0; c < LC::kMaxLoadCells; ++c)
        EXPECT_LT(L().m_adLoadCellVW[c], 1000.0) << c;
}

TEST_F(MonitorLoadCellTest, Precision_AppliesToEveryGaugeOfTheLoadCell)
{
    ConnectLoadCells({Gauge(L"G1", 0), Gauge(L"G2", 1), Gauge(L"G3", 1)}, 2);
    PickMonitor();
    ASSERT_TRUE(Pick(P(), LC::IDC_LOAD_CELL, L"LC 2"));
    platform::test::OnNextModal([](CWnd* dlg) {
        EXPECT_TRUE(Click(dlg, precision_dialog::IDC_SCIENTIFIC));
        EXPECT_TRUE(Type(dlg, precision_dialog::IDC_DIGITS, L"3"));
        EXPECT_TRUE(Click(dlg, IDOK));
    });
    ASSERT_TRUE(Click(P(), LC::IDC_GAUGE_PRECISION));
    for (const int i : {1, 2}) {
        EXPECT_EQ(L().m_CurrentSensors[i]->m_MonitorPrecisionMode, 3);
        EXPECT_EQ(L().m_CurrentSensors[i]->m_MonitorDigits, 3);
    }
    EXPECT_EQ(L().m_CurrentSensors[0]->m_MonitorPrecisionMode, 0);
    ASSERT_TRUE(Click(P(), LC::IDC_GAUGE_UNITS));
    Readings({L"1.0", L"250.0", L"350.0"});
    EXPECT_EQ(T(LC::IDC_GAUGE_READING), CString(L"3.000e+02 kPa"));
}

TEST_F(MonitorLoadCellTest, NoLoadCells_BothRowsNoLC)
{
    ConnectLoadCells({Gauge(L"G1", 0)}, 0);
    PickMonitor();
    Readings({L"100.0"});
    EXPECT_EQ(T(LC::IDC_GAUGE_READING), CString(L"No LC"));
    EXPECT_EQ(T(LC::IDC_TEMP_READING), CString(L"No LC"));
}

TEST_F(MonitorLoadCellTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        ConnectLoadCells({Gauge(L"G1", 0), Gauge(L"G2", 0), Therm(L"T1", 0)}, 1);
        PickMonitor();
        ASSERT_TRUE(Click(P(), LC::IDC_GAUGE_UNITS));
        ASSERT_TRUE(Click(P(), LC::IDC_TEMP_UNITS));
        Readings({L"1520.5", L"1498.3", L"3100.0"});
        Status(STATUS_MONITOR_READING, 0);
        for (const int id : {LC::IDC_GAUGE_READING, LC::IDC_TEMP_READING})
            ExpectTextFits(P()->GetDlgItem(id), false);
        Picture(m_main.get(), small ? "monitor_load_cell_240x320" : "monitor_load_cell_480x640");
    });
}

} // namespace
