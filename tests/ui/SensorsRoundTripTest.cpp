// The whole way through with the worker and the simulated logger on shared virtual time: connect from the Status tab,
// edit a sensor on the Sensors tab, Apply, let the worker write the sensor pages and connect again through the
// settings readers, and the page shows what the logger now holds.

#include "SensorsPageTestSupport.h"

#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

constexpr int kCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects

class SensorsRoundTripTest : public SensorsPageTest {
protected:
    void SetUp() override
    {
        SensorsPageTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        fixture.sensors = {sim::SimSensorRecord::VW("Pile 1", -0.0187f, 0),
                           sim::SimSensorRecord::VW("Pile 2", 0.25f, 1), sim::SimSensorRecord::Thermistor("Air", 2)};
        fixture.Apply(m_sim);
        m_state = sim::RegisterUploadCommands(m_sim);
        ASSERT_TRUE(m_sim.StartVirtual(kCablePort));
    }
    void TearDown() override
    {
        DestroyMain();
        m_sim.Stop();
        platform::vtime::End();
        SensorsPageTest::TearDown();
    }
    bool SettingsRead()
    {
        return platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).Find(L"settings read") >= 0 &&
               L().m_CurrentRecord.m_bLoggerReady && !L().IsRequestPending();
    }

    sim::SimLogger m_sim{"VQ3520"};
    sim::SimSettingsFixture fixture;
    std::shared_ptr<sim::SimUploadState> m_state;
};

TEST_F(SensorsRoundTripTest, EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    m_main = std::make_unique<CDlgMain>(nullptr);
    m_app->m_pMainWnd = m_main.get();
    ASSERT_TRUE(m_main->Create(CDlgMain::IDD, nullptr));
    m_main->ShowWindow(SW_SHOW);
    ASSERT_TRUE(Pick(m_main->StatusPage(), CDlgTabStatus::IDC_DEVICE_COMBO, _T("RS232")));
    ASSERT_TRUE(platform::test::Run(600000, [&] { return TabCaptions().size() == 5 && SettingsRead(); }));
    // The logger answers "S" with the serial number its settings carry: the worker's same-logger check passes.
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    m_app->m_bDataDownloaded = TRUE;
    PickSensors();
    ASSERT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Pile 1", L"Pile 2", L"Air"}));

    ASSERT_TRUE(Type(P(), Page::IDC_SENSOR, L"Crest"));
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    ASSERT_TRUE(Pick(P(), Page::IDC_SWEEP, 1)); // long strain gauge
    // The mailbox takes one request: wait until the worker has taken whatever is pending (its status refresh).
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDYES); // restart logging and erase
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART));
    ASSERT_TRUE(platform::test::Run(
        600000,
        [&] { return AsRead().GetSize() == 3 && AsRead()[0]->SensorLabel == CString(L"Crest") && SettingsRead(); }))
        << [&] {
               std::string out;
               for (const auto& b : BoxTexts())
                   out += "box: " + b.ToUtf8() + "\n";
               for (const auto& c : m_sim.Commands())
                   out += "cmd: " + c + "\n";
               out += "label0: " + (AsRead().GetSize() ? AsRead()[0]->SensorLabel.ToUtf8() : std::string("-")) + "\n";
               out += "status: " + platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).ToUtf8();
               return out;
           }();
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearCal, 0.0456f);
    EXPECT_EQ(AsRead()[0]->SweepType, 2);

    PickStatus();
    PickSensors();
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Crest", L"Pile 2", L"Air"}));
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 0.0456, 1e-6);
    EXPECT_EQ(Selection(Page::IDC_SWEEP), 1);
}

} // namespace
