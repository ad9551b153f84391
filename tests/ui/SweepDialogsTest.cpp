// The VW sweep dialogs through a small opener of the test: the estimates as tables, the checks of Save, OK and Sweep,
// the decrement and sweep-time rows, and Save's write of the custom sweep.

#include "ToolDialogsTestSupport.h"

#include "ui/tools/SensorToolDialogs.h"

using namespace tools_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Type;

namespace {

TEST(SweepEstimates, SweepTimeDecrementAndExactTime)
{
    // The 'B' preset: 1200-3550 Hz, decrement 9, 2 half cycles: 126 ms by either formula.
    EXPECT_EQ(CDlgVW::EstimateSweepTime(1200, 3550, 9, 2), 126);
    EXPECT_EQ(CDlgDecrSweep::ExactSweepTime(9, 2, 1200, 3550), 126);
    // 1200-3550 Hz for 126 ms with 3 half cycles: decrement 14 (122 ms) or 13 (131 ms); the estimate of 14 is 121.
    const double d = CDlgDecrSweep::EstimateDecrement(126, 3, 1200, 3550);
    EXPECT_EQ((int)std::ceil(d), 14);
    EXPECT_EQ((int)std::floor(d), 13);
    EXPECT_EQ(CDlgDecrSweep::ExactSweepTime(14, 3, 1200, 3550), 122);
    EXPECT_EQ(CDlgDecrSweep::ExactSweepTime(13, 3, 1200, 3550), 131);
    EXPECT_EQ(CDlgVW::EstimateSweepTime(1200, 3550, 14, 3), 121);
    // A decrement or half-cycle count of 0 has no sweep time, and divides by nothing.
    EXPECT_EQ(CDlgVW::EstimateSweepTime(1200, 3550, 0, 2), -1);
    EXPECT_EQ(CDlgVW::EstimateSweepTime(1200, 3550, 9, 0), -1);
    EXPECT_EQ(CDlgVW::EstimateSweepTime(0, 3550, 9, 2), -1);
    EXPECT_EQ(CDlgDecrSweep::ExactSweepTime(0, 2, 1200, 3550), -1);
}

TEST(SweepEstimates, ChecksInTheirOrder)
{
    const struct {
        int fs, fe, delay, pulses, sweep;
        BOOL save;
        const wchar_t* message;
    } cases[] = {
        {1200, 3550, 75, 100, 126, TRUE, L""},
        {349, 3550, 75, 100, 126, TRUE, L"Start Frequency value is invalid.\nMinimum value is 350."},
        {1200, 10001, 75, 100, 126, TRUE, L"End Frequency value is invalid.\nMaximum value is 10000."},
        {1200, 1200, 75, 100, 126, TRUE, L"Start Frequency must be smaller than End Frequency"},
        {1200, 3550, 0, 100, 126, TRUE, L"Delay after sweep is invalid.\nMinimum value is 1."},
        {1200, 3550, 75, 100, 9, TRUE, L"Sweep Time is invalid.\nMinimum value is 10."},
        {1200, 3550, 75, 100, -1, TRUE, L"Sweep Time is invalid.\nMinimum value is 10."},
        {1200, 3550, 75, 100, 9, FALSE, L""}, // the sweep-time minimum is Save's alone
        {1200, 3550, 75, 0, 126, TRUE, L"Count Value is invalid.\nMinimum value is 1."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDlgVW::CheckValues(c.fs, c.fe, c.delay, c.pulses, c.sweep, c.save), CString(c.message))
            << c.fs << " " << c.fe << " " << c.delay << " " << c.pulses << " " << c.sweep;
}

class SweepDialogsTest : public ToolDialogTest {
protected:
    CLogger& L() { return m_main->Logger(); }
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        Prepare();
    }
    void Prepare()
    {
        CreateMain();
        L().m_Serial.m_nDeviceType = DEVICE_VQ3520;
        L().m_Serial.m_bConnected = 1;
        L().m_CurrentRecord.m_bLoggerReady = 1;
        L().m_CurrentRecord.m_Sweep = CSweepRecord('U', 800, 2800, 20, 2, 50, 60, 500);
        platform::test::ClearMessageBoxes(); // the main dialog's own at its start
    }
    int Run(const CSweepRecord& sweep, int readOnly, const std::function<void(CDlgVW*)>& script)
    {
        CDlgVW dlg;
        dlg.m_pLogger = &L();
        dlg.m_sweep = sweep;
        dlg.m_bReadOnly = readOnly;
        platform::test::OnNextModal([&](CWnd* pDlg) { script(dynamic_cast<CDlgVW*>(pDlg)); });
        const int result = (int)dlg.DoModal();
        last = dlg.m_sweep;
        return result;
    }
    static void Close(CWnd* d) { d->SendMessage(WM_COMMAND, IDCANCEL, 0); }
    CSweepRecord last;
};

// A preset opens read-only: Defaults and Sweep are greyed, yet Save writes it as the logger's custom sweep.
TEST_F(SweepDialogsTest, PresetReadOnly_SaveWritesItAsTheCustomSweep)
{
    Run(L().m_sweepPresets[0], 1, [&](CDlgVW* d) {
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_SWEEP_TIME), CString(L"126"));
        EXPECT_FALSE(platform::test::Control(d, CDlgVW::IDC_START)->IsWindowEnabled());
        EXPECT_FALSE(platform::test::Control(d, CDlgVW::IDC_DEFAULTS)->IsWindowEnabled());
        EXPECT_FALSE(platform::test::Control(d, CDlgVW::IDC_SWEEP)->IsWindowEnabled());
        L().m_CurrentRecord.m_bCheckSensorChanges = 1;
        ASSERT_TRUE(Click(d, CDlgVW::IDC_SAVE));
        Close(d);
    });
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_CUSTOM_SWEEP);
    const CSweepRecord& s = L().m_DesiredRecord.m_Sweep;
    EXPECT_EQ(s.vwFreq1, 1200);
    EXPECT_EQ(s.vwFreq2, 3550);
    EXPECT_EQ(s.Decrement, 9);
    EXPECT_EQ(s.HalfCycles, 2);
    EXPECT_EQ(s.TimeOut, 1000 * 101 / 1200);
    EXPECT_EQ(L().m_CurrentRecord.m_bCheckSensorChanges, 0);
}

// Save without a ready logger or with a busy mailbox leaves the desired record alone; a time-out with no room in the
// reading's window ends Save and OK.
TEST_F(SweepDialogsTest, SaveRefusals_TouchNothing)
{
    const CSweepRecord before = L().m_DesiredRecord.m_Sweep;
    std::vector<CString> boxes;
    Run(L().m_CurrentRecord.m_Sweep, 0, [&](CDlgVW* d) {
        L().m_CurrentRecord.m_bLoggerReady = 0;
        CatchNotice();
        ASSERT_TRUE(Click(d, CDlgVW::IDC_SAVE));
        L().m_CurrentRecord.m_bLoggerReady = 1;
        L().PostRequest(REQUEST_MONITOR_STOP);
        CatchNotice();
        ASSERT_TRUE(Click(d, CDlgVW::IDC_SAVE));
        // 1000 pulses at 1200 Hz take 834 ms: no room beside the sweep and the delay.
        Type(d, CDlgVW::IDC_START, L"1200");
        Type(d, CDlgVW::IDC_PULSES, L"1000");
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(d, CDlgVW::IDC_SAVE));
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(d, IDOK));
        Type(d, CDlgVW::IDC_PULSES, L"0");
        AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(d, IDOK));
        Close(d);
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Communication in progress.\nPlease wait...",
                                               L"Communication in progress.\nPlease wait..."}));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Time out Value is invalid.\nMaximum value is 1000.",
                                                L"Time out Value is invalid.\nMaximum value is 1000.",
                                                L"Count Value is invalid.\nMinimum value is 1."}));
    EXPECT_EQ(L().m_DesiredRecord.m_Sweep.vwFreq1, before.vwFreq1);
    EXPECT_EQ(L().GetUploadMask(), 0u);
}

// The custom sweep: Custom and Defaults load, Sweep offers 14 and 13 for 126 ms with 3 half cycles, the choice comes
// back, and OK hands the values to the opener; a sweep with decrement 0 shows "---".
TEST_F(SweepDialogsTest, CustomSweepThroughTheDecrementRows)
{
    CSweepRecord zero('U', 1200, 3550, 0, 2, 75, 100, 500);
    const int result = Run(zero, 0, [&](CDlgVW* d) {
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_SWEEP_TIME), CString(L"---"));
        ASSERT_TRUE(Click(d, CDlgVW::IDC_CUSTOM));
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_START), CString(L"800"));
        ASSERT_TRUE(Click(d, CDlgVW::IDC_DEFAULTS));
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_START), CString(L"1200"));
        platform::test::OnNextModal([&](CWnd* p) {
            EXPECT_EQ(platform::test::Text(p, CDlgDecrSweep::IDC_WANTED), CString(L"126"));
            AnswerNextMessageBox(IDOK);
            ASSERT_TRUE(Click(p, IDOK)); // nothing chosen
            ASSERT_TRUE(Click(p, CDlgDecrSweep::IDC_FIRST_RADIO + 4));
            EXPECT_EQ(platform::test::Text(p, CDlgDecrSweep::IDC_FIRST_DECREMENT + 4), CString(L"14"));
            EXPECT_EQ(platform::test::Text(p, CDlgDecrSweep::IDC_FIRST_TIME + 4), CString(L"122"));
            EXPECT_EQ(platform::test::Text(p, CDlgDecrSweep::IDC_FIRST_DECREMENT + 5), CString(L"13"));
            EXPECT_EQ(platform::test::Text(p, CDlgDecrSweep::IDC_FIRST_TIME + 5), CString(L"131"));
            ASSERT_TRUE(Click(p, IDOK));
        });
        ASSERT_TRUE(Click(d, CDlgVW::IDC_SWEEP));
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_DECREMENT), CString(L"14"));
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_HALF_CYCLES), CString(L"3"));
        EXPECT_EQ(platform::test::Text(d, CDlgVW::IDC_SWEEP_TIME), CString(L"122"));
        ASSERT_TRUE(Click(d, IDOK));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(last.Decrement, 14);
    EXPECT_EQ(last.HalfCycles, 3);
    EXPECT_EQ(last.vwFreq1, 1200);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Please make a selection or click Cancel."}));
}

TEST_F(SweepDialogsTest, SingleChannelLogger_NoCustom_SaveOnlyReadOnly)
{
    L().m_Serial.m_nDeviceType = DEVICE_VQ3170;
    for (const int readOnly : {1, 0}) {
        Run(L().m_sweepPresets[1], readOnly, [&](CDlgVW* d) {
            EXPECT_FALSE(platform::test::Control(d, CDlgVW::IDC_CUSTOM)->IsWindowVisible());
            EXPECT_EQ(platform::test::Control(d, CDlgVW::IDC_SAVE)->IsWindowVisible(), readOnly == 1);
            Close(d);
        });
    }
}

TEST_F(SweepDialogsTest, Pictures_BothScreens)
{
    DestroyMain();
    OnBothScreens([&](bool small) {
        Prepare();
        Run(L().m_CurrentRecord.m_Sweep, 0, [&](CDlgVW* d) {
            Picture(d, small ? "VW_240x320" : "VW_480x640");
            platform::test::OnNextModal([&](CWnd* p) {
                Click(p, CDlgDecrSweep::IDC_FIRST_RADIO + 2);
                Picture(p, small ? "DecrSweep_240x320" : "DecrSweep_480x640");
                Click(p, IDCANCEL);
            });
            Click(d, CDlgVW::IDC_SWEEP);
            Close(d);
        });
    });
}

} // namespace
