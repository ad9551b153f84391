// The convergence alarms dialog: Update's checks as a table through a small opener, Clear, and the Status tab's Alarm
// posting the alarm write of its working copy.

#include "ToolDialogsTestSupport.h"

#include "ui/tools/DlgAlarmsZELK.h"

using namespace tools_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Type;

namespace {

using Dlg = CDlgAlarmsZELK;

// Keeps one settings record that Run hands to the dialog by pointer, so a test reads the outcome
// from that record once the dialog has closed. The Status tab tests use the main dialog's logger
// instead and leave this record alone.
class AlarmsTest : public ToolDialogTest {
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        Reset();
    }
    void Reset()
    {
        // The limits are stored as distances from the baseline: 50 + 150 puts the upper one at
        // 200, and 50 - 50 puts the lower one at 0. Both lie exactly on the graph's Y range of 0
        // to 200, so an unedited record raises no range question.
        CZELKSettingsRecord& z = record.m_ZelkSettings;
        z.AlarmEnableZELK = FALSE;
        z.LEDPulseOnTimeZELK = 50;
        z.LEDPeriodZELK = 60;
        z.BaselineZELK = 50.0f;
        z.UpperLimitZELK = 150.0f;
        z.LowerLimitZELK = 50.0f;
        z.GraphYAxisAbsMaxZELK = 200.0f;
        z.GraphYAxisAbsMinZELK = 0.0f;
        // These two feed the last alarm's count and reading fields; the fraction in 212.4 lets the
        // opening test see that the reading is shown as 212.
        z.m_Extra2 = 3;
        z.m_Extra4 = 212.4f;
    }
    // Opens the dialog on `record`; `script` works it. Returns the modal result.
    int Run(const std::function<void(Dlg*)>& script)
    {
        Dlg dlg;
        dlg.m_pRecord = &record;
        dlg.m_strUnits = L"mm";
        dlg.m_strAlarmStatus = L"2026/12/01 10:15:00";
        // The script has to be registered before DoModal, which does not return until the script
        // has closed the dialog. The reference captures stay valid because the script runs inside
        // that call.
        platform::test::OnNextModal([&](CWnd* pDlg) {
            script(dynamic_cast<Dlg*>(pDlg)); // a script that leaves the dialog open ends with Cancel
        });
        return (int)dlg.DoModal();
    }
    // A main dialog with a convergence logger connected and its settings read.
    CLogger& ConnectConvergenceLogger()
    {
        // CreateMain comes first because the logger belongs to the main dialog. The fields below
        // are set directly, so no serial traffic is needed to look connected.
        CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = DEVICE_ZELK_G;
        L.m_Serial.m_bConnected = 1;
        L.m_CurrentRecord.m_SettingsValid = 1;
        L.m_CurrentRecord.m_bLoggerReady = 1;
        return L;
    }
    CLoggerRecord record;
};

TEST(AlarmNumbers, OnlyWholeFiniteNumbersAreRead)
{
    // Both start at -1, so the values compared below can only come from a successful parse.
    double d = -1;
    int n = -1;
    EXPECT_TRUE(Dlg::ParseNumber(L" 12.5 ", &d));
    EXPECT_EQ(d, 12.5);
    // Covers empty text, a numeric prefix with trailing letters, the words for infinity and
    // not-a-number, and 1e999, which is beyond the range of a double.
    for (const wchar_t* bad : {L"", L"abc", L"12abc", L"inf", L"nan", L"1e999"})
        EXPECT_FALSE(Dlg::ParseNumber(bad, &d)) << CString(bad).ToUtf8();
    EXPECT_TRUE(Dlg::ParseInteger(L"1000", &n));
    EXPECT_EQ(n, 1000);
    // A fraction is refused, not truncated, and 99999999999 does not fit a 32-bit int.
    for (const wchar_t* bad : {L"", L"1.5", L"x", L"99999999999"})
        EXPECT_FALSE(Dlg::ParseInteger(bad, &n)) << CString(bad).ToUtf8();
}

TEST_F(AlarmsTest, OpensWithAbsoluteLimitsAndTheLastAlarm)
{
    Run([&](Dlg* d) {
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_BASELINE), CString(L"50"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_UPPER), CString(L"200"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_LOWER), CString(L"0"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_COUNT), CString(L"3"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_READING), CString(L"212"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_TIME), CString(L"2026/12/01 10:15:00"));
        EXPECT_EQ(platform::test::Text(d, Dlg::IDC_READING_UNIT), CString(L"mm"));
        Click(d, IDCANCEL);
    });
}

// Update with the fields typed: the first refusal's message, or the values stored (relative to the baseline).
TEST_F(AlarmsTest, UpdateChecks)
{
    struct Case {
        const wchar_t *baseline, *upper, *lower, *pulse, *period;
        // The negative-limit message is about the stored distance, not the typed number: an upper
        // limit of 40 with baseline 50 gives -10 and is refused. Text that does not parse gets the
        // same message as an out-of-range value in that field.
        const wchar_t* message; // null: accepted
        // Upper is typed minus baseline, lower is baseline minus typed, so a lower limit of 80
        // with baseline 50 is stored as -30. Refused rows do not use these.
        float storedUpper, storedLower;
    } cases[] = {
        {L"50", L"200", L"0", L"50", L"60", nullptr, 150, 50},
        {L"50", L"120", L"80", L"1000", L"1", nullptr, 70, -30}, // a lower limit above the baseline
        {L"-1", L"200", L"0", L"50", L"60", L"Baseline value cannot be negative.", 0, 0},
        {L"abc", L"200", L"0", L"50", L"60", L"Baseline value cannot be negative.", 0, 0},
        {L"50", L"40", L"0", L"50", L"60", L"Upper Limit value cannot be negative.", 0, 0},
        {L"50", L"", L"0", L"50", L"60", L"Upper Limit value cannot be negative.", 0, 0},
        {L"50", L"100", L"100", L"50", L"60", L"Upper Limit value must be greater than Lower Limit value.", 0, 0},
        {L"50", L"100", L"x", L"50", L"60", L"Upper Limit value must be greater than Lower Limit value.", 0, 0},
        {L"50", L"200", L"0", L"0", L"60", L"Pulse ON Time cannot be zero or negative.", 0, 0},
        {L"50", L"200", L"0", L"-5", L"60", L"Pulse ON Time cannot be zero or negative.", 0, 0},
        {L"50", L"200", L"0", L"1001", L"60", L"Pulse ON Time cannot be greater than 1000.", 0, 0},
        {L"50", L"200", L"0", L"5ms", L"60", L"Pulse ON Time cannot be zero or negative.", 0, 0},
        {L"50", L"200", L"0", L"50", L"0", L"Pulse Period cannot be zero or negative.", 0, 0},
        {L"50", L"200", L"0", L"50", L"1001", L"Pulse Period cannot be greater than 1000.", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.baseline).ToUtf8() + " " + CString(c.upper).ToUtf8() + " " + CString(c.lower).ToUtf8() +
                     " " + CString(c.pulse).ToUtf8() + " " + CString(c.period).ToUtf8());
        // An accepted row writes into the shared record, so each row starts again from the
        // defaults.
        Reset();
        const CZELKSettingsRecord before = record.m_ZelkSettings;
        platform::test::ClearMessageBoxes();
        // Only a refused row shows a message box; an answer queued for an accepted row would be
        // left over for a later one.
        if (c.message)
            AnswerNextMessageBox(IDOK);
        const int result = Run([&](Dlg* d) {
            Type(d, Dlg::IDC_BASELINE, c.baseline);
            Type(d, Dlg::IDC_UPPER, c.upper);
            Type(d, Dlg::IDC_LOWER, c.lower);
            Type(d, Dlg::IDC_PULSE_ON, c.pulse);
            Type(d, Dlg::IDC_PERIOD, c.period);
            // The record starts with the alarm disabled, so this click turns it on: an accepted
            // row must store TRUE and a refused one must still hold FALSE.
            Click(d, Dlg::IDC_ENABLE);
            Click(d, IDOK);
            // A refused Update leaves the dialog open, and without this Cancel the modal loop
            // would not end. The IDCANCEL result below also shows that Update did not close it.
            if (c.message)
                Click(d, IDCANCEL);
        });
        const CZELKSettingsRecord& z = record.m_ZelkSettings;
        if (!c.message) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(BoxTexts().empty());
            // Exact comparison is fine here because these whole numbers are represented exactly in
            // a float.
            EXPECT_EQ(z.UpperLimitZELK, c.storedUpper);
            EXPECT_EQ(z.LowerLimitZELK, c.storedLower);
            EXPECT_EQ(z.LEDPulseOnTimeZELK, _wtoi(c.pulse));
            EXPECT_EQ(z.LEDPeriodZELK, _wtoi(c.period));
            EXPECT_TRUE(z.AlarmEnableZELK);
            EXPECT_EQ(z.m_bClearAlarms, 0);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // Exactly one message is expected, so checking stops at the first refusal.
            EXPECT_EQ(BoxTexts(), std::vector<CString>{c.message});
            // Nothing of a refused Update reaches the record.
            EXPECT_EQ(z.BaselineZELK, before.BaselineZELK);
            EXPECT_EQ(z.UpperLimitZELK, before.UpperLimitZELK);
            EXPECT_EQ(z.LowerLimitZELK, before.LowerLimitZELK);
            EXPECT_EQ(z.AlarmEnableZELK, before.AlarmEnableZELK);
            EXPECT_EQ(z.LEDPulseOnTimeZELK, before.LEDPulseOnTimeZELK);
        }
    }
}

TEST_F(AlarmsTest, YRangeQuestions_NoKeepsTheDialogOpen)
{
    AnswerNextMessageBox(IDNO);
    EXPECT_EQ(Run([&](Dlg* d) {
                  // 250 is above the graph's maximum of 200, which triggers the question; the No
                  // queued above must leave the stored 150 untouched.
                  Type(d, Dlg::IDC_UPPER, L"250");
                  Click(d, IDOK);
                  Click(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(record.m_ZelkSettings.UpperLimitZELK, 150.0f);
    AnswerNextMessageBox(IDYES);
    EXPECT_EQ(Run([&](Dlg* d) {
                  Type(d, Dlg::IDC_UPPER, L"250");
                  Click(d, IDOK);
              }),
              IDOK);
    // After Yes the typed 250 is stored less the baseline of 50. The first run changed nothing, so
    // no Reset is needed between the two.
    EXPECT_EQ(record.m_ZelkSettings.UpperLimitZELK, 200.0f);
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[0], CString(L"Upper Limit + Baseline is greater than graph's Y scale range.\nWould you like "
                                     L"to proceed with new setup anyway?"));
}

// Clear asks, then ends with the clear request on the record as it was opened: the edits are not read.
TEST_F(AlarmsTest, Clear_UploadsTheRecordAsOpened)
{
    AnswerNextMessageBox(IDNO);
    AnswerNextMessageBox(IDYES);
    EXPECT_EQ(Run([&](Dlg* d) {
                  // Update would refuse a negative baseline, so ending with IDOK and no such
                  // message shows that Clear skips the field checks.
                  Type(d, Dlg::IDC_BASELINE, L"-7");
                  Click(d, Dlg::IDC_CLEAR);
                  EXPECT_EQ(record.m_ZelkSettings.m_bClearAlarms, 0) << "No keeps it open";
                  Click(d, Dlg::IDC_CLEAR);
              }),
              IDOK);
    EXPECT_EQ(record.m_ZelkSettings.m_bClearAlarms, 1);
    EXPECT_EQ(record.m_ZelkSettings.BaselineZELK, 50.0f);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>(2, L"Are you sure that you want to clear all alarms?")));
}

// The Status tab's Alarm on a connected convergence logger: Update posts the alarm write of its working copy.
TEST_F(AlarmsTest, StatusTabAlarm_PostsTheAlarmWrite)
{
    CLogger& L = ConnectConvergenceLogger();
    L.m_CurrentRecord.m_ZelkSettings.LEDPeriodZELK = 60;
    platform::test::OnNextModal([](CWnd* pDlg) {
        Type(pDlg, Dlg::IDC_PERIOD, L"30");
        Click(pDlg, IDOK);
    });
    // The button shows for the convergence loggers once their page set is built; its press as the tab receives it.
    m_main->StatusPage()->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTabStatus::IDC_ALARM, BN_CLICKED), 0);
    // No script left waiting means the button really opened the dialog; SendMessage returns only
    // after it has closed.
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    ASSERT_TRUE(L.IsRequestPending());
    EXPECT_EQ(L.GetUploadMask(), (DWORD)UPLOAD_ZELK_ALARMS);
    // Stops the test here, since the next check dereferences the pointer.
    ASSERT_NE(L.GetUploadRecord(), nullptr);
    EXPECT_EQ(L.GetUploadRecord()->m_ZelkSettings.LEDPeriodZELK, 30);
    EXPECT_EQ(L.m_CurrentRecord.m_ZelkSettings.LEDPeriodZELK, 60) << "the current record is not edited";
}

// With the worker still busy the mailbox refuses the write: the user is told, and the alarm write is not posted.
TEST_F(AlarmsTest, StatusTabAlarm_RefusedWriteIsReported)
{
    CLogger& L = ConnectConvergenceLogger();
    // Occupies the mailbox first, so the alarm write that follows finds a request already pending.
    ASSERT_TRUE(L.PostRequest(REQUEST_STATUS_REFRESH));
    platform::test::OnNextModal([](CWnd* pDlg) {
        Type(pDlg, Dlg::IDC_PERIOD, L"30");
        Click(pDlg, IDOK);
    });
    CString notice;
    // Scripts are used in the order they are registered: the first works the alarms dialog, this
    // one the notice that follows the refusal.
    platform::test::OnNextModal([&](CWnd* pDlg) {
        notice = platform::test::Text(pDlg, CTimedMessageBoxDlg::IDC_MESSAGE);
        Click(pDlg, IDCANCEL);
    });
    m_main->StatusPage()->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgTabStatus::IDC_ALARM, BN_CLICKED), 0);
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    EXPECT_EQ(notice, CString(kBusyNotice));
    EXPECT_EQ(L.GetUploadMask(), 0u) << "only the status refresh waits";
}

TEST_F(AlarmsTest, Pictures_BothScreens)
{
    // Cancel discards the enable click, so the second screen's picture starts from the same record
    // as the first.
    OnBothScreens([&](bool small) {
        Run([&](Dlg* d) {
            Click(d, Dlg::IDC_ENABLE);
            Picture(d, small ? "Alarms_240x320" : "Alarms_480x640");
            Click(d, IDCANCEL);
        });
    });
}

} // namespace
