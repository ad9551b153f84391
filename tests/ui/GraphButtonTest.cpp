// The Status tab's Graph button, through the main dialog: the tunnel-convergence loggers (ZELK G, ZELK C) get it, and
// it opens their graph settings ("ZELK Graph") on a copy of the current record, which Update writes back with the
// graph block's upload mask; every other logger, and no logger, gets no button. Pictures of the dialog as the button
// opens it, on both screens.

#include "ShellTestSupport.h"

#include "controls/TimedMessageBoxDlg.h"
#include "graph/DlgGraphZELK.h"

using namespace shell_test;

namespace {

// The graph block of the settings write that the graph dialog's Update asks for.
constexpr DWORD kGraphUploadMask = 0x800;

// A connected logger of `type` whose settings were read (one displacement sensor in mm), as the worker leaves it, with
// its page set, shown on the Status tab.
void FillConnected(CDlgMain& main, int type, const wchar_t* model, int pageSet)
{
    CLogger& logger = main.Logger();
    CLoggerRecord& r = logger.m_CurrentRecord;
    logger.m_Serial.m_nDeviceType = type;
    logger.m_Serial.m_bConnected = 1;
    r.LoggerModel = model;
    r.LoggerLabel = L"Portal East";
    r.SerialNumber = L"1601";
    r.Firmware = 2.10f;
    r.m_BatteryText1 = L"3.58V";
    r.m_BatteryValues[0] = 3.58;
    r.TimeStart = CTime(2026, 12, 1, 8, 0, 0);
    r.m_LoggerTime = CTime::GetCurrentTime();
    r.m_ReadTime = r.m_LoggerTime;
    r.m_RecordCount = 1234;
    r.FlashPageNum = 8192;
    r.m_nMemoryStartPage = 64;
    r.RecordsPerPage = 12;
    CIntervalEntry& e = logger.m_ReadIntervals[0];
    e.IntervalStructM = 15;
    CZELKSettingsRecord& z = r.m_ZelkSettings;
    z.GraphYAxisAbsMaxZELK = 200.0f;
    z.GraphYAxisAbsMinZELK = 0.0f;
    z.GraphYAxisMaxZELK = 150.0f;
    z.GraphYAxisMinZELK = 10.0f;
    z.GraphSpanTimeZELK = 43200;
    CSensorRecord* s = new CSensorRecord; // the list owns it
    s->SensorType = SENSOR_LP_ZELK;
    s->m_Calibration.EnableEng = TRUE;
    s->m_Calibration.EnableUnits = TRUE;
    s->m_Calibration.UnitsType = UNITS_DISTANCE;
    s->m_Calibration.UnitsOutput = 0; // mm
    logger.m_DesiredSensors.Add(s);
    r.m_SettingsValid = 1;
    main.OnLoggerStatus(STATUS_CONNECTED, 1);
    main.OnLoggerStatus(pageSet, 0);
    main.OnLoggerStatus(STATUS_SETTINGS, 400);
    main.StatusPage()->SendMessage(WM_LOGGER_NOTIFY, 7, 1);
    main.StatusPage()->SendMessage(WM_LOGGER_NOTIFY, 8, 1);
    main.StatusPage()->RefreshNow();
}

bool GraphButtonShown(CDlgMain& main)
{
    CWnd* button = platform::test::Control(main.StatusPage(), CDlgTabStatus::IDC_GRAPH);
    return button && button->IsWindowVisible();
}

struct GraphCase {
    int type;
    const wchar_t* model;
    int pageSet;
    bool offered;
};

class GraphButtonTest : public ShellTest, public testing::WithParamInterface<GraphCase> {};

// The tunnel-convergence loggers, whose Status tab shows the button, and loggers of the other families, whose tab does
// not.
const GraphCase kGraphCases[] = {
    {DEVICE_ZELK_G, L"ZELK G", STATUS_PAGES_ZELK, true},      {DEVICE_ZELK_C, L"ZELK C", STATUS_PAGES_ZELK, true},
    {DEVICE_VQ3520B, L"VQ3520B", STATUS_PAGES_VQ3520, false}, {DEVICE_VQ3170, L"VQ3170", STATUS_PAGES_VQ3170, false},
    {DEVICE_TILT_L, L"TILT L", STATUS_PAGES_TILT, false},     {DEVICE_VQ5280, L"VQ5280", STATUS_PAGES_VQ5280, false},
    {DEVICE_VQ3690, L"VQ3690", STATUS_PAGES_VQ3690, false},   {DEVICE_VQ3740, L"VQ3740", STATUS_PAGES_VQ3740, false},
    {DEVICE_REMOTE, L"REMOTE", STATUS_PAGES_REMOTE, false},
};

TEST_P(GraphButtonTest, ShownForItsFamilies_OpensTheGraphSettings_UpdateWritesTheGraphBlock)
{
    const GraphCase c = GetParam();
    SCOPED_TRACE(testing::Message() << "device type " << c.type);
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    EXPECT_FALSE(GraphButtonShown(*m_main)); // no logger yet
    FillConnected(*m_main, c.type, c.model, c.pageSet);
    platform::test::Run(300);
    EXPECT_EQ(GraphButtonShown(*m_main), c.offered);
    if (!c.offered) {
        EXPECT_FALSE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_GRAPH));
        EXPECT_FALSE(m_main->Logger().IsRequestPending());
        return;
    }
    CString caption, axisMax, axisMin, span, unit;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        EXPECT_NE(dynamic_cast<CDlgGraphZELK*>(pDlg), nullptr);
        pDlg->GetWindowText(caption);
        axisMax = platform::test::Text(pDlg, CDlgGraphZELK::IDC_AXIS_MAX);
        axisMin = platform::test::Text(pDlg, CDlgGraphZELK::IDC_AXIS_MIN);
        span = platform::test::Text(pDlg, CDlgGraphZELK::IDC_SPAN);
        unit = platform::test::Text(pDlg, CDlgGraphZELK::IDC_MAX_UNIT);
        platform::test::Type(pDlg, CDlgGraphZELK::IDC_AXIS_MAX, L"120");
        EXPECT_TRUE(platform::test::Click(pDlg, IDOK));
    });
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_GRAPH));
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u); // the dialog ran
    EXPECT_EQ(caption, CString(L"ZELK Graph"));
    EXPECT_EQ(axisMax, CString(L"150.00"));
    EXPECT_EQ(axisMin, CString(L"10.00"));
    EXPECT_EQ(span, CString(L"12"));
    EXPECT_EQ(unit, CString(L"mm")); // the dialog reads the connected logger's sensors
    // The copy goes to the worker under the graph block's mask; the logger's own record waits for the write.
    EXPECT_TRUE(m_main->Logger().IsRequestPending());
    EXPECT_EQ(m_main->Logger().GetUploadMask(), kGraphUploadMask);
    ASSERT_NE(m_main->Logger().GetUploadRecord(), nullptr);
    EXPECT_EQ(m_main->Logger().GetUploadRecord()->m_ZelkSettings.GraphYAxisMaxZELK, 120.0f);
    EXPECT_EQ(m_main->Logger().m_CurrentRecord.m_ZelkSettings.GraphYAxisMaxZELK, 150.0f);
}

INSTANTIATE_TEST_SUITE_P(Families, GraphButtonTest, testing::ValuesIn(kGraphCases));

class GraphButtonOnce : public ShellTest {};

TEST_F(GraphButtonOnce, Cancel_WritesNothing)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    FillConnected(*m_main, DEVICE_ZELK_C, L"ZELK C", STATUS_PAGES_ZELK);
    platform::test::Run(300);
    platform::test::OnNextModal([](CWnd* pDlg) { EXPECT_TRUE(platform::test::Click(pDlg, IDCANCEL)); });
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_GRAPH));
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    EXPECT_FALSE(m_main->Logger().IsRequestPending());
}

TEST_F(GraphButtonOnce, SettingsNotRead_NoticeInsteadOfTheDialog)
{
    m_app->m_settings.DeviceID = 8;
    CreateMain();
    FillConnected(*m_main, DEVICE_ZELK_G, L"ZELK G", STATUS_PAGES_ZELK);
    platform::test::Run(300);
    m_main->Logger().m_CurrentRecord.m_SettingsValid = 0; // a new read has begun
    bool graphOpened = false;
    CString notice;
    platform::test::OnNextModal([&](CWnd* pDlg) {
        graphOpened = dynamic_cast<CDlgGraphZELK*>(pDlg) != nullptr;
        notice = platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE);
        platform::test::Click(pDlg, IDCANCEL);
    });
    ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_GRAPH));
    EXPECT_FALSE(graphOpened);
    EXPECT_EQ(notice, CString(L"Communication in progress.\nPlease wait..."));
    EXPECT_FALSE(m_main->Logger().IsRequestPending());
}

TEST_F(GraphButtonOnce, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        m_app->m_settings.DeviceID = 8;
        CreateMain();
        FillConnected(*m_main, DEVICE_ZELK_G, L"ZELK G", STATUS_PAGES_ZELK);
        platform::test::Run(300);
        Picture(m_main.get(), small ? "status_zelk_small" : "status_zelk_tall");
        platform::test::OnNextModal([&](CWnd* pDlg) {
            Picture(pDlg, small ? "graph_zelk_small" : "graph_zelk_tall");
            platform::test::Click(pDlg, IDCANCEL);
        });
        ASSERT_TRUE(platform::test::Click(m_main->StatusPage(), CDlgTabStatus::IDC_GRAPH));
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    });
}

} // namespace
