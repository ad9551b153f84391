// The graph settings dialog and the convergence logger's graph dialog, headless: what they show from the records,
// what OK and Update store, the checks and their messages (nothing is stored before every check passed), the point
// count, and pictures of both dialogs on both screens.

#include <functional>
#include <memory>

#include "GraphTestSupport.h"
#include "graph/DlgGraphOptions.h"
#include "graph/DlgGraphZELK.h"

namespace {

using platform::test::Click;
using platform::test::OnNextModal;
using platform::test::Text;
using platform::test::Type;

// Each test queues a script with OnNextModal, then runs the dialog modally. The script reads and
// operates the controls while the dialog is open, and the test checks the records once DoModal has
// returned. Because DoModal blocks, the script has to be queued first and has to end with a click
// on OK or Cancel. The settings dialog works on the logger's current record and its sensor list,
// while the convergence dialog also gets a working copy of the record, so the stored result can be
// told from the logger's own values. The picture test runs both dialogs once per screen and saves
// each as a PNG.
class GraphOptionsTest : public graph_test::GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        m_sensor = new CSensorRecord;
        m_sensor->SensorType = SENSOR_VW;
        m_logger.m_CurrentSensors.Add(m_sensor);
        Rec().m_dGraphMin = 1.5;
        Rec().m_dGraphMax = 9.25;
        Rec().m_bGraphAutoMin = TRUE;
        Rec().m_bGraphAutoMax = FALSE;
        // At two seconds a point, 3600 points make 7200 s, the "2 hours" entry of the span list.
        Rec().m_nGraphPoints = 3600;
    }
    CLoggerRecord& Rec() { return m_logger.m_CurrentRecord; }
    // Returns the code the dialog was closed with. The channel is read from the fixture at call
    // time, so a test can change m_nChannel before calling.
    int Run(const std::function<void(CWnd*)>& script)
    {
        CDlgGraphOptions dlg;
        dlg.m_pLogger = &m_logger;
        dlg.m_nChannel = m_nChannel;
        dlg.m_pSensors = &m_logger.m_CurrentSensors;
        OnNextModal(script);
        return (int)dlg.DoModal();
    }
    static CComboBox* Span(CWnd* pDlg)
    {
        return static_cast<CComboBox*>(platform::test::Control(pDlg, CDlgGraphOptions::IDC_SPAN));
    }
    static int Checked(CWnd* pDlg, int id)
    {
        return static_cast<CButton*>(platform::test::Control(pDlg, id))->GetCheck();
    }
    CLogger m_logger;
    CSensorRecord* m_sensor = nullptr;
    int m_nChannel = 0;
};

TEST_F(GraphOptionsTest, ShowsTheRecord_OkKeepsIt)
{
    EXPECT_EQ(IDOK, Run([](CWnd* pDlg) {
                  EXPECT_EQ(6, Span(pDlg)->GetCount());
                  EXPECT_EQ(5, Span(pDlg)->GetCurSel()); // 3600 points: "2 hours"
                  EXPECT_EQ(CString(L"1.5"), Text(pDlg, CDlgGraphOptions::IDC_MIN));
                  EXPECT_EQ(BST_CHECKED, Checked(pDlg, CDlgGraphOptions::IDC_AUTO_MIN));
                  EXPECT_EQ(BST_UNCHECKED, Checked(pDlg, CDlgGraphOptions::IDC_AUTO_MAX));
                  Click(pDlg, IDOK);
              }));
    EXPECT_EQ(3600, Rec().m_nGraphPoints);
    EXPECT_DOUBLE_EQ(9.25, Rec().m_dGraphMax);
}

TEST_F(GraphOptionsTest, UnlistedSpan_OpensAtFiveMinutes)
{
    // 120 points would be 4 minutes, which the list does not offer. The box falls back to entry 1,
    // and OK then stores that entry's 150 points (300 s at 2 s each) over the 120.
    Rec().m_nGraphPoints = 120;
    Run([](CWnd* pDlg) {
        EXPECT_EQ(1, Span(pDlg)->GetCurSel());
        Click(pDlg, IDOK);
    });
    EXPECT_EQ(150, Rec().m_nGraphPoints);
}

TEST_F(GraphOptionsTest, NoEngineeringConversion_BoxDisabled_OkClearsTheToggle)
{
    // Starts switched on, so the 0 checked at the end can only come from OK storing the cleared
    // box.
    m_sensor->m_MonitorUnitsOn = 1;
    m_sensor->m_Calibration.EnableEng = FALSE;
    Run([](CWnd* pDlg) {
        CWnd* pBox = platform::test::Control(pDlg, CDlgGraphOptions::IDC_ENG_UNITS);
        EXPECT_FALSE(pBox->IsWindowEnabled());
        EXPECT_EQ(BST_UNCHECKED, Checked(pDlg, CDlgGraphOptions::IDC_ENG_UNITS));
        Click(pDlg, IDOK);
    });
    EXPECT_EQ(0, m_sensor->m_MonitorUnitsOn);
}

TEST_F(GraphOptionsTest, ValueNotANumber_StoresNothing)
{
    Run([](CWnd* pDlg) {
        // The valid changes come first and the bad minimum last. A dialog that stored field by
        // field would leave 12, the flipped toggle or the first span behind in the record.
        Type(pDlg, CDlgGraphOptions::IDC_MAX, L"12");
        Click(pDlg, CDlgGraphOptions::IDC_AUTO_MAX);
        platform::test::Pick(pDlg, CDlgGraphOptions::IDC_SPAN, 0);
        // The automatic minimum is still ticked here, and the text is checked all the same.
        Type(pDlg, CDlgGraphOptions::IDC_MIN, L"abc");
        Click(pDlg, IDOK);
        EXPECT_FALSE(platform::test::MessageBoxes().empty());
        // The refused OK leaves the dialog open, so the script has to close it itself.
        Click(pDlg, IDCANCEL);
    });
    EXPECT_DOUBLE_EQ(1.5, Rec().m_dGraphMin);
    EXPECT_DOUBLE_EQ(9.25, Rec().m_dGraphMax);
    EXPECT_FALSE(Rec().m_bGraphAutoMax);
    EXPECT_EQ(3600, Rec().m_nGraphPoints);
}

TEST_F(GraphOptionsTest, ReversedRange_StoredAsTyped)
{
    Run([](CWnd* pDlg) {
        // The record starts with the automatic minimum on, so this click turns it off.
        Click(pDlg, CDlgGraphOptions::IDC_AUTO_MIN);
        Type(pDlg, CDlgGraphOptions::IDC_MIN, L"10");
        Type(pDlg, CDlgGraphOptions::IDC_MAX, L"5");
        Click(pDlg, IDOK);
    });
    EXPECT_DOUBLE_EQ(10, Rec().m_dGraphMin);
    EXPECT_DOUBLE_EQ(5, Rec().m_dGraphMax);
    EXPECT_FALSE(Rec().m_bGraphAutoMin);
}

TEST_F(GraphOptionsTest, ChannelOutsideTheList_NoSensorTouched)
{
    // The list holds one sensor, at index 0. Index 7 must not be looked up, and OK still has to
    // close the dialog normally.
    m_nChannel = 7;
    EXPECT_EQ(IDOK, Run([](CWnd* pDlg) { Click(pDlg, IDOK); }));
}

// ---- The convergence logger's graph dialog

// The dialog, telling whether its modal loop has been ended (the loop itself returns only after the script).
class CZelkProbe : public CDlgGraphZELK {
public:
    // A modal result of -1 is taken to mean that neither OK nor Cancel has ended the dialog yet.
    bool Ended() const { return m_nModalResult != -1; }
};

class GraphZelkTest : public graph_test::GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        m_logger.m_Serial.m_nDeviceType = DEVICE_ZELK_G;
        CSensorRecord* s = new CSensorRecord;
        s->SensorType = SENSOR_LP_ZELK;
        s->m_Calibration.EnableEng = TRUE;
        s->m_Calibration.EnableUnits = TRUE;
        s->m_Calibration.UnitsType = UNITS_DISTANCE;
        s->m_Calibration.UnitsOutput = 0; // mm
        m_logger.m_DesiredSensors.Add(s);
        // Ten seconds is the base of the numbers below: 43200 s give 4320 points, and two
        // intervals are 20 s.
        SetInterval(0, 0, 10);
        CZELKSettingsRecord& z = m_logger.m_CurrentRecord.m_ZelkSettings; // as the logger reports them
        // The Abs pair is the scale that limits what may be typed; the other pair is the range
        // displayed.
        z.GraphYAxisAbsMaxZELK = 200.0f;
        z.GraphYAxisAbsMinZELK = 0.0f;
        z.GraphYAxisMaxZELK = 200.0f;
        z.GraphYAxisMinZELK = 0.0f;
        z.GraphSpanTimeZELK = 43200;
        // Not zero, so that an accepted Update can be seen to reset it to 0.
        z.m_nWriteSelect = 2;
        // Copied last, so the working record includes all the settings above. A test that reuses
        // it has to copy it again.
        m_record = m_logger.m_CurrentRecord;
    }
    // Sets entry 0 of the schedule. The fields are signed chars, so each part has to stay within
    // 127.
    void SetInterval(int h, int m, int sec)
    {
        CIntervalEntry& e = m_logger.m_ReadIntervals[0];
        e.IntervalStructH = (signed char)h;
        e.IntervalStructM = (signed char)m;
        e.IntervalStructS = (signed char)sec;
    }
    int Run(const std::function<void(CWnd*)>& script)
    {
        // Has to be a CZelkProbe, because Update casts the window it is handed to that type.
        CZelkProbe dlg;
        dlg.m_pLogger = &m_logger;
        dlg.m_pRecord = &m_record;
        OnNextModal(script);
        return (int)dlg.DoModal();
    }
    // Types the values, presses Update and closes the dialog if it stayed open; returns the messages shown.
    std::vector<CString> Update(const wchar_t* mx, const wchar_t* mn, const wchar_t* span, int unit, int* pResult)
    {
        // Limits the returned messages to those of this call.
        platform::test::ClearMessageBoxes();
        *pResult = Run([&](CWnd* pDlg) {
            Type(pDlg, CDlgGraphZELK::IDC_AXIS_MAX, mx);
            Type(pDlg, CDlgGraphZELK::IDC_AXIS_MIN, mn);
            // The unit is picked before the span is typed, because the span box reacts to typing
            // at once and its number is read in the chosen unit.
            platform::test::Pick(pDlg, CDlgGraphZELK::IDC_SPAN_UNIT, unit);
            Type(pDlg, CDlgGraphZELK::IDC_SPAN, span);
            Click(pDlg, IDOK);
            // Cancel is clicked only after a refusal, so an accepted Update keeps its IDOK and a
            // refused one returns IDCANCEL.
            if (!static_cast<CZelkProbe*>(pDlg)->Ended()) // refused: the dialog is still open
                Click(pDlg, IDCANCEL);
        });
        std::vector<CString> texts;
        for (const auto& box : platform::test::MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    CLogger m_logger;
    CLoggerRecord m_record;
};

TEST_F(GraphZelkTest, OpensWithTheRecord_PointCountShown)
{
    Run([](CWnd* pDlg) {
        EXPECT_EQ(CString(L"200.00"), Text(pDlg, CDlgGraphZELK::IDC_AXIS_MAX));
        EXPECT_EQ(CString(L"0.00"), Text(pDlg, CDlgGraphZELK::IDC_AXIS_MIN));
        EXPECT_EQ(CString(L"12"), Text(pDlg, CDlgGraphZELK::IDC_SPAN));
        EXPECT_EQ(CString(L"Hours"), Text(pDlg, CDlgGraphZELK::IDC_SPAN_UNIT));
        EXPECT_EQ(CString(L"mm"), Text(pDlg, CDlgGraphZELK::IDC_MAX_UNIT));
        // 12 hours are 43200 s, and at one reading every 10 s that makes 4320 points. This is
        // above 3000, hence the warning colour.
        EXPECT_EQ(CString(L"Graph display point number:  4320"), Text(pDlg, CDlgGraphZELK::IDC_POINTS));
        EXPECT_EQ(CDlgGraphZELK::kWarningColor,
                  static_cast<CColorStatic*>(platform::test::Control(pDlg, CDlgGraphZELK::IDC_POINTS))->GetTextColor());
        // The message appears on typing alone, without a click on Update.
        Type(pDlg, CDlgGraphZELK::IDC_SPAN, L"-3");
        EXPECT_EQ(CString(L"Time Span value invalid."), platform::test::MessageBoxes().back().text);
        Click(pDlg, IDCANCEL);
    });
}

TEST_F(GraphZelkTest, Update_ChecksTable_NothingStoredOnARefusal)
{
    // Some rows break two rules and so fix which message wins: 999.5 is also above the scale of
    // 200, and a minimum of 1000 is also above the maximum of 100, yet both expect the 999
    // message. Units 0 and 2 are seconds and hours. The 5 s row is shorter than the 10 s interval,
    // and its message names two intervals, 20 s.
    struct Case {
        const wchar_t *mx, *mn, *span;
        int unit;
        const wchar_t* message; ///< null: accepted
    } cases[] = {
        {L"999.5", L"0", L"1", 2, L"Axis Maximum Display value cannot be larger than 999."},
        {L"250", L"0", L"1", 2, L"Axis Maximum Display value cannot be larger than Axis Maximum Scale."},
        {L"-1", L"0", L"1", 2, L"Axis Maximum Display value cannot be negative."},
        {L"100", L"-2", L"1", 2, L"Axis Minimum Display value cannot be negative."},
        {L"100", L"1000", L"1", 2, L"Axis Minimum Display value cannot be larger than 999."},
        {L"50", L"50", L"1", 2, L"Axis Maximum Display value must be greater than Minimum Display value."},
        {L"150", L"20", L"5", 0, L"Time Span too short. Minimum Time Span is 20  seconds."},
        {L"150", L"20", L"2", 2, nullptr},
    };
    for (const Case& c : cases) {
        // Every row starts from the logger's values, so an accepted row cannot affect a later one.
        m_record = m_logger.m_CurrentRecord;
        int result = 0;
        const std::vector<CString> shown = Update(c.mx, c.mn, c.span, c.unit, &result);
        const CZELKSettingsRecord& z = m_record.m_ZelkSettings;
        if (c.message) {
            // Stops the test before back() is called on an empty vector.
            ASSERT_FALSE(shown.empty()) << c.mx;
            EXPECT_EQ(CString(c.message), shown.back());
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_FLOAT_EQ(200.0f, z.GraphYAxisMaxZELK) << c.mx; // the working record is untouched
            EXPECT_FLOAT_EQ(0.0f, z.GraphYAxisMinZELK) << c.mx;
            EXPECT_EQ(43200, z.GraphSpanTimeZELK);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(IDOK, result);
            EXPECT_FLOAT_EQ(150.0f, z.GraphYAxisMaxZELK);
            EXPECT_FLOAT_EQ(20.0f, z.GraphYAxisMinZELK);
            // 2 hours x 3600 s.
            EXPECT_EQ(7200, z.GraphSpanTimeZELK);
            EXPECT_EQ(0, z.m_nWriteSelect);
        }
    }
}

TEST_F(GraphZelkTest, IntervalOfHalfAnHour_MinimumNamesTwoIntervals)
{
    // One interval is 1800 s. 15 minutes are less than that, and the message names two intervals,
    // 3600 s, as 1 hour.
    SetInterval(0, 30, 0);
    int result = 0;
    std::vector<CString> shown = Update(L"100", L"0", L"15", 1, &result);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(CString(L"Time Span too short. Minimum Time Span is 1  hours."), shown[0]);
    // 45 minutes are longer than one interval and are accepted, stored as 45 x 60 = 2700 s.
    shown = Update(L"100", L"0", L"45", 1, &result);
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(2700, m_record.m_ZelkSettings.GraphSpanTimeZELK);
}

TEST_F(GraphZelkTest, MoreThan3000Points_AskedBeforeShortening)
{
    for (int answer : {IDNO, IDYES}) {
        m_record = m_logger.m_CurrentRecord;
        // Has to be queued before Update, since the question comes up while its script runs.
        platform::test::AnswerNextMessageBox(answer);
        int result = 0;
        const std::vector<CString> shown = Update(L"100", L"0", L"12", 2, &result);
        ASSERT_EQ(1u, shown.size());
        // 3000 points x 10 s are 30000 s, or 500 minutes. Yes stores that span and closes the
        // dialog; No leaves the record alone and the dialog open.
        EXPECT_NE(-1, shown[0].Find(L"Graph time span will be reduced to 500 minutes to keep"));
        EXPECT_EQ(answer == IDYES ? 30000 : 43200, m_record.m_ZelkSettings.GraphSpanTimeZELK);
        EXPECT_EQ(answer == IDYES ? IDOK : IDCANCEL, result);
    }
}

TEST_F(GraphZelkTest, ZeroInterval_IsADay_EmptyScheduleIsZero)
{
    // An interval of 0:0:0 counts as 86400 s, longer than the 43200 s span, so not a single point
    // fits.
    SetInterval(0, 0, 0);
    Run([](CWnd* pDlg) {
        EXPECT_EQ(CString(L"WARNING Graph will have no data points."), Text(pDlg, CDlgGraphZELK::IDC_POINTS));
        Click(pDlg, IDCANCEL);
    });
    // Only the logger's record is changed, not the working copy: the dialog takes the schedule
    // from the logger. With no entries the total is zero, which has a text of its own.
    m_logger.m_CurrentRecord.m_MultiInterval = 1;
    m_logger.m_CurrentRecord.IntervalNum = 0;
    Run([](CWnd* pDlg) {
        EXPECT_EQ(CString(L"Interval equals zero"), Text(pDlg, CDlgGraphZELK::IDC_POINTS));
        Click(pDlg, IDCANCEL);
    });
    m_logger.m_CurrentRecord.IntervalNum = 99; // more entries than the schedule holds: its 16 are used, the last 0:0:0
    Run([](CWnd* pDlg) {
        EXPECT_EQ(CString(L"WARNING Graph will have no data points."), Text(pDlg, CDlgGraphZELK::IDC_POINTS));
        Click(pDlg, IDCANCEL);
    });
}

// ---- Pictures of both dialogs on both screens

class GraphDialogPictures : public graph_test::GraphTest {};

TEST_F(GraphDialogPictures, BothDialogs_BothScreens)
{
    CLogger logger;
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_VW;
    s->m_Calibration.EnableEng = TRUE;
    logger.m_CurrentSensors.Add(s);
    logger.m_CurrentRecord.m_nGraphPoints = 900;
    logger.m_CurrentRecord.m_dGraphMax = 2500;
    logger.m_ReadIntervals[0].IntervalStructM = 15;
    OnBothScreens([&](int screen) {
        // Any width other than 240 gets the large screen's name, so the two passes write separate
        // files.
        const char* suffix = screen == 240 ? "_240x320.png" : "_480x640.png";
        CDlgGraphOptions options;
        options.m_pLogger = &logger;
        options.m_pSensors = &logger.m_CurrentSensors;
        // The script captures locals by reference, which works because DoModal runs it before this
        // pass ends.
        OnNextModal([&](CWnd* pDlg) {
            const std::string file = std::string("DlgGraphOptions") + suffix;
            // Widens the name one char at a time, which is enough for its plain ASCII letters.
            EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, std::wstring(file.begin(), file.end()).c_str()));
            Click(pDlg, IDCANCEL);
        });
        options.DoModal();
        // A new copy for each screen, so the values set below never reach the logger's record.
        CLoggerRecord record = logger.m_CurrentRecord;
        record.m_ZelkSettings.GraphYAxisAbsMaxZELK = record.m_ZelkSettings.GraphYAxisMaxZELK = 200.0f;
        record.m_ZelkSettings.GraphSpanTimeZELK = 43200;
        CDlgGraphZELK zelk;
        zelk.m_pLogger = &logger;
        zelk.m_pRecord = &record;
        OnNextModal([&](CWnd* pDlg) {
            const std::string file = std::string("DlgGraphZELK") + suffix;
            EXPECT_TRUE(platform::test::GrabPngToFile(pDlg, std::wstring(file.begin(), file.end()).c_str()));
            Click(pDlg, IDCANCEL);
        });
        zelk.DoModal();
    });
}

} // namespace
