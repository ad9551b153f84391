// The 4-20 mA and tilt Sensors tabs the whole way through, with the worker and the simulated logger on shared virtual
// time: connect from the Status tab, edit on the Sensors tab, Apply, let the worker write the sensor pages and connect
// again through the settings readers, and the page shows what the logger now holds.

#include "SensorsPageTestSupport.h"

#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"
#include "ui/sensors/DlgTabSensors420.h"
#include "ui/sensors/DlgTabSensorsTilt.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

constexpr int kAnalogCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects
constexpr DWORD kAnalogWaitMs = 600000;

class AnalogRoundTripTest : public SensorsPageTest {
protected:
    void Start(const sim::SimSettingsFixture& fixture)
    {
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        m_sim = std::make_unique<sim::SimLogger>(fixture.model);
        fixture.Apply(*m_sim);
        m_state = sim::RegisterUploadCommands(*m_sim);
        ASSERT_TRUE(m_sim->StartVirtual(kAnalogCablePort));
        m_started = true;
        ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
        ASSERT_NO_FATAL_FAILURE(ConnectByCable(kAnalogWaitMs, 5));
        // The logger answers "S" with the serial number its settings carry: the worker's same-logger check passes.
        m_sim->SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
        m_app->m_bDataDownloaded = TRUE;
        PickSensors();
    }
    void TearDown() override
    {
        DestroyMain();
        if (m_started) {
            m_sim->Stop();
            platform::vtime::End();
        }
        SensorsPageTest::TearDown();
    }
    // Apply with the restart question answered No (append), then the worker's write and the new settings read.
    // `done` tells when the list as read holds the edit.
    void ApplyAndReread(int applyButton, const std::function<bool()>& done)
    {
        // The mailbox takes one request: wait until the worker has taken whatever is pending (its status refresh).
        ASSERT_TRUE(platform::test::Run(kAnalogWaitMs, [&] { return !L().IsRequestPending(); }));
        AnswerNextMessageBox(IDNO);
        platform::test::ClearMessageBoxes();
        const size_t from = m_sim->Commands().size();
        ASSERT_TRUE(Click(Shown(), applyButton));
        ASSERT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_SENSOR_PAGES)
            << (BoxTexts().empty() ? "" : BoxTexts().back().ToUtf8());
        ASSERT_TRUE(RunUntilReadAfterWrite(
            *m_sim, from, kAnalogWaitMs, [&] { return SettingsRead(); }, done))
            <<
            [&] {
                std::string out;
                for (const auto& b : BoxTexts())
                    out += "box: " + b.ToUtf8() + "\n";
                out += "status: " + platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).ToUtf8();
                return out;
            }();
        PickStatus();
        PickSensors();
    }

    std::unique_ptr<sim::SimLogger> m_sim;
    std::shared_ptr<sim::SimUploadState> m_state;
    bool m_started = false;
};

TEST_F(AnalogRoundTripTest, VQ5280_RangeDelayAndLabel_BackFromTheLogger)
{
    using Page420 = CDlgTabSensors420;
    Start(sim::FixtureVQ5280());
    ASSERT_EQ(Entries(Page420::IDC_SENSOR), (std::vector<CString>{L"Pressure", L"Level", L"Air"}));
    EXPECT_EQ(Text(Page420::IDC_DELAY), CString(L"0.50"));

    ASSERT_TRUE(Type(Shown(), Page420::IDC_SENSOR, L"Well 3"));
    if (!Checked(Page420::IDC_ENG)) {
        ASSERT_TRUE(Click(Shown(), Page420::IDC_ENG));
    }
    ASSERT_TRUE(Click(Shown(), Page420::IDC_RANGE));
    ASSERT_TRUE(Type(Shown(), Page420::IDC_LOW_CURRENT, L"4"));
    ASSERT_TRUE(Type(Shown(), Page420::IDC_HIGH_CURRENT, L"20"));
    ASSERT_TRUE(Type(Shown(), Page420::IDC_LOW_ENG, L"0"));
    ASSERT_TRUE(Type(Shown(), Page420::IDC_HIGH_ENG, L"700"));
    ASSERT_TRUE(Type(Shown(), Page420::IDC_DELAY, L"2.5"));
    ApplyAndReread(Page420::IDC_APPLY,
                   [&] { return AsRead().GetSize() == 3 && AsRead()[0]->SensorLabel == CString(L"Well 3"); });
    const CCalibrationRecord& cal = AsRead()[0]->m_Calibration;
    EXPECT_FLOAT_EQ(cal.LinearCal, 43.75f);
    EXPECT_FLOAT_EQ(cal.LinearZero, -175.0f);
    EXPECT_EQ(cal.EnableEng, 1);
    EXPECT_EQ(AsRead()[0]->ReadingDelay, 50);

    EXPECT_EQ(Entries(Page420::IDC_SENSOR), (std::vector<CString>{L"Well 3", L"Level", L"Air"}));
    EXPECT_TRUE(Checked(Page420::IDC_ENG));
    EXPECT_NEAR(_wtof(Text(Page420::IDC_BM)), 43.75, 1e-4);
    EXPECT_NEAR(_wtof(Text(Page420::IDC_CZ)), -175.0, 1e-3);
    EXPECT_EQ(Text(Page420::IDC_DELAY), CString(L"2.50"));
}

TEST_F(AnalogRoundTripTest, Tilt_AxisBFactorUnitsAndLabel_BackFromTheLogger)
{
    using PT = CDlgTabSensorsTilt;
    sim::SimSettingsFixture f = sim::FixtureTilt("VQL480B");
    f.sensors = {sim::SimSensorRecord(SENSOR_TILT).Label("Axis A"), sim::SimSensorRecord(SENSOR_TILT).Label("Axis B")};
    Start(f);
    ASSERT_EQ(Entries(PT::IDC_SENSOR), (std::vector<CString>{L"Axis A", L"Axis B"}));
    // The fixture's coefficients of axis A add up to exactly 1: the logger holds no calibration for it.
    EXPECT_EQ(Text(PT::IDC_CAL_STATE), CString(L"Calibration Error"));
    ASSERT_TRUE(Pick(Shown(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Text(PT::IDC_CAL_STATE), CString(L" "));

    ASSERT_TRUE(Type(Shown(), PT::IDC_SENSOR, L"Crest"));
    if (!Checked(PT::IDC_ENG)) {
        ASSERT_TRUE(Click(Shown(), PT::IDC_ENG));
    }
    ASSERT_TRUE(Type(Shown(), PT::IDC_CAL_FACTOR, L"1.125"));
    ASSERT_TRUE(Type(Shown(), PT::IDC_ZERO, L"-0.0625"));
    if (!Checked(PT::IDC_UNITS)) {
        ASSERT_TRUE(Click(Shown(), PT::IDC_UNITS));
    }
    ASSERT_TRUE(Pick(Shown(), PT::IDC_UNIT_TYPE, (int)PT::ITEM_INCLINE));
    ASSERT_TRUE(Pick(Shown(), PT::IDC_OUTPUT, 1)); // radians
    ASSERT_TRUE(Type(Shown(), PT::IDC_OFFSET, L"0.25"));
    ApplyAndReread(PT::IDC_APPLY,
                   [&] { return AsRead().GetSize() == 2 && AsRead()[1]->SensorLabel == CString(L"Crest"); });
    const CCalibrationRecord& cal = AsRead()[1]->m_Calibration;
    EXPECT_FLOAT_EQ(cal.LinearCal, 1.125f);
    EXPECT_FLOAT_EQ(cal.LinearZero, -0.0625f);
    EXPECT_EQ(cal.UnitsType, UNITS_INCLINE);
    EXPECT_EQ(cal.UnitsOutput, 1);
    EXPECT_FLOAT_EQ(cal.UnitsOffset, 0.25f);

    ASSERT_TRUE(Pick(Shown(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Entries(PT::IDC_SENSOR), (std::vector<CString>{L"Axis A", L"Crest"}));
    EXPECT_NEAR(_wtof(Text(PT::IDC_CAL_FACTOR)), 1.125, 1e-6);
    EXPECT_EQ(Selection(PT::IDC_UNIT_TYPE), (int)PT::ITEM_INCLINE);
    EXPECT_EQ(Selection(PT::IDC_OUTPUT), 1);
    EXPECT_EQ(Text(PT::IDC_OFFSET_UNIT), CString(L"rad"));
}

} // namespace
