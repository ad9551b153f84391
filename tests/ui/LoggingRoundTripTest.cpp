// The Logging tab the whole way through with the worker and the simulated logger on shared virtual time: connect from
// the Status tab, change the interval, start time, memory-full mode and label, let the worker write them, connect
// again, and the page shows what the logger now holds; a logger that refuses the restart is reported with what it
// holds.

#include "LoggingTestSupport.h"

#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"

using namespace logging_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Pick;

namespace {

constexpr int kCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects
constexpr int kStopOnFullAddress = 268;
constexpr int kLabelAddress = 192;

class LoggingRoundTripTest : public LoggingTest {
protected:
    void SetUp() override
    {
        LoggingTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        fixture.sensors = {sim::SimSensorRecord::VW("Pile 1", -0.0187f, 0), sim::SimSensorRecord::Thermistor("Air", 1)};
        fixture.Apply(m_sim);
        m_sim.SetBytes(sim::SimMemory::Eeprom, kStopOnFullAddress, std::string(1, '\0')); // wrap on memory full
        m_state = sim::RegisterUploadCommands(m_sim);
        ASSERT_TRUE(m_sim.StartVirtual(kCablePort));
    }
    void TearDown() override
    {
        DestroyMain();
        m_sim.Stop();
        platform::vtime::End();
        LoggingTest::TearDown();
    }
    bool SettingsRead()
    {
        return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).Find(L"settings read") >= 0 &&
               Cur().m_bLoggerReady && !L().IsRequestPending();
    }
    void ConnectFromStatusTab()
    {
        ASSERT_TRUE(Pick(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232")));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return TabCaptions().size() == 5 && SettingsRead(); }));
        m_sim.SetSerialNumber(Cur().SerialNumber.ToUtf8());
        m_app->m_bDataDownloaded = TRUE;
    }
    std::string Commands()
    {
        std::string out;
        for (const auto& b : BoxTexts())
            out += "box: " + b.ToUtf8() + "\n";
        for (const auto& c : m_sim.Commands())
            out += "cmd: " + c + "\n";
        return out;
    }

    sim::SimLogger m_sim{"VQ3520"};
    sim::SimSettingsFixture fixture;
    std::shared_ptr<sim::SimUploadState> m_state;
};

TEST_F(LoggingRoundTripTest, ApplyAndUpdateLabel_TheLoggerHoldsThemAndThePageShowsThem)
{
    m_main = std::make_unique<CDlgMain>(nullptr);
    m_app->m_pMainWnd = m_main.get();
    ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
    m_main->ShowWindow(SW_SHOW);
    ConnectFromStatusTab();
    PickLogging();
    EXPECT_TRUE(Checked(P(), Page::IDC_WRAP));
    EXPECT_TRUE(Checked(P(), Page::IDC_MULTI)); // the fixture logs with a schedule
    EXPECT_FALSE(Enabled(Page::IDC_HOURS));

    platform::test::Click(P(), Page::IDC_FIXED);
    EXPECT_TRUE(Enabled(Page::IDC_HOURS));
    TypeInterval(L"0", L"30", L"0");
    platform::test::Click(P(), Page::IDC_STOP);
    platform::test::Click(P(), Page::IDC_USE_START_TIME);
    platform::test::Type(P(), Page::IDC_START_HOUR, L"7");
    platform::test::Type(P(), Page::IDC_START_MINUTE, L"5");
    // The mailbox takes one request: wait until the worker has taken whatever is pending (its status refresh).
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDYES); // overwritten
    AnswerNextMessageBox(IDYES); // erased
    size_t from = m_sim.Commands().size();
    Click(Page::IDC_APPLY);
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SINGLE_INTERVAL | UPLOAD_STOP_ON_FULL | UPLOAD_ERASE_RESTART));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] { return m_state->Interval(1) == "0:30:0 0" && m_state->RestartCommand() == "RL 7:5:00"; }))
        << Commands();
    EXPECT_EQ(m_sim.GetBytes(sim::SimMemory::Eeprom, kStopOnFullAddress, 1), std::string(1, '\x01'));
    EXPECT_EQ(m_state->Cleans(), 1); // the user agreed to the erase

    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    P()->GetDlgItem(Page::IDC_LABEL)->SetWindowText(L"Crest 2");
    from = m_sim.Commands().size();
    Click(Page::IDC_UPDATE_LABEL);
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] { return m_sim.GetBytes(sim::SimMemory::Eeprom, kLabelAddress, 8) == std::string("Crest 2\0", 8); }))
        << Commands();

    // A new connection reads the settings back from the logger.
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    Cur().LoggerLabel.Empty();
    Cur().StopOnMemFull = 0;
    from = m_sim.Commands().size();
    ASSERT_TRUE(L().PostRequest(REQUEST_CONNECT));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); }, [&] { return Cur().LoggerLabel == CString(L"Crest 2"); }));
    PickStatus();
    PickLogging();
    EXPECT_EQ(Text(Page::IDC_LABEL), CString(L"Crest 2"));
    EXPECT_TRUE(Checked(P(), Page::IDC_STOP));
}

} // namespace

namespace {

// Apply with a start time, and the logger refuses the restart command after it stopped logging: the user is told that
// logging did not restart and what the logger holds (the new settings, its records not erased), and it does.
TEST_F(LoggingRoundTripTest, ApplyWithStartTime_RestartRefused_SaysLoggingDidNotRestartAndWhatTheLoggerHolds)
{
    m_main = std::make_unique<CDlgMain>(nullptr);
    m_app->m_pMainWnd = m_main.get();
    ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
    m_main->ShowWindow(SW_SHOW);
    ConnectFromStatusTab();
    m_state->SetLogging(true);
    PickLogging();
    platform::test::Click(P(), Page::IDC_FIXED);
    TypeInterval(L"0", L"30", L"0");
    platform::test::Click(P(), Page::IDC_USE_START_TIME);
    platform::test::Type(P(), Page::IDC_START_HOUR, L"7");
    platform::test::Type(P(), Page::IDC_START_MINUTE, L"5");
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    m_sim.InjectFault("RL 7:5:00", sim::SimFault::Reject(), -1);
    const size_t boxes = BoxTexts().size();
    AnswerNextMessageBox(IDYES); // overwritten
    AnswerNextMessageBox(IDYES); // erased
    Click(Page::IDC_APPLY);
    auto told = [&] {
        const std::vector<CString> shown = BoxTexts();
        for (size_t i = boxes; i < shown.size(); ++i)
            if (shown[i].Find(L"Logging did not restart") >= 0)
                return shown[i];
        return CString();
    };
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !told().IsEmpty(); })) << Commands();
    const CString text = told();
    EXPECT_GE(text.Find(L"\"RL 7:5:00\""), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"new settings"), 0) << text.ToUtf8();
    EXPECT_GE(text.Find(L"not erased"), 0) << text.ToUtf8();
    // What the logger holds is what the box says.
    EXPECT_FALSE(m_state->Logging());
    EXPECT_EQ(m_state->Interval(1), "0:30:0 0");
    EXPECT_EQ(m_state->Cleans(), 0);
}

} // namespace
