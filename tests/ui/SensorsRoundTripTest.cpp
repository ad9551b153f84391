// The whole way through with the worker and the simulated logger on shared virtual time: connect from the Status tab,
// edit a sensor on the Sensors tab, Apply, let the worker write the sensor pages and connect again through the
// settings readers, and the page shows what the logger now holds.

#include "SensorsPageTestSupport.h"

#include "platform/VirtualTime.h"
#include "tests/sim/SimDemo.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimSettings.h"
#include "tests/sim/SimUpload.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

constexpr int kCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects

/// A logger of one model with its settings fixture. Single-channel loggers have no label to type on the page: what
/// they store is the channel's own label.
struct Model {
    const char* name;
    sim::SimSettingsFixture (*fixture)();
    bool typedLabel;
    const wchar_t* storedLabel; ///< the first sensor's label after Apply
};

sim::SimSettingsFixture FixtureVQ3520()
{
    sim::SimSettingsFixture f;
    f.sensors = {sim::SimSensorRecord::VW("Pile 1", -0.0187f, 0), sim::SimSensorRecord::VW("Pile 2", 0.25f, 1),
                 sim::SimSensorRecord::Thermistor("Air", 2)};
    return f;
}

const Model kModels[] = {
    {"VQ3520", FixtureVQ3520, true, L"Crest"},
    {"VQ3460", sim::FixtureVQ3460, true, L"Crest"},
    {"VQ3170B", sim::FixtureVQ3170B, false, L"VW Sensor"},
};

// The page with its worker and the simulated logger on shared virtual time.
class SimSensorsTest : public SensorsPageTest {
protected:
    // The logger holds `settings` and answers on the cable's port.
    void StartLogger(const sim::SimSettingsFixture& settings)
    {
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        fixture = settings;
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
    sim::SimLogger m_sim{"VQ3520"};
    sim::SimSettingsFixture fixture;
    std::shared_ptr<sim::SimUploadState> m_state;
};

class SensorsRoundTripTest : public SimSensorsTest, public ::testing::WithParamInterface<Model> {
protected:
    void SetUp() override
    {
        SimSensorsTest::SetUp();
        StartLogger(GetParam().fixture());
    }
    /// The labels of the sensors as read, in list order.
    std::vector<CString> LabelsAsRead()
    {
        std::vector<CString> labels;
        for (INT_PTR i = 0; i < AsRead().GetSize(); ++i)
            labels.push_back(AsRead()[i]->SensorLabel);
        return labels;
    }
};

TEST_P(SensorsRoundTripTest, EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    const Model& model = GetParam();
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    // The logger answers "S" with the serial number its settings carry: the worker's same-logger check passes.
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    m_app->m_bDataDownloaded = TRUE;
    const std::vector<CString> before = LabelsAsRead();
    ASSERT_FALSE(before.empty());
    std::vector<CString> expected = before;
    PickSensors();

    if (model.typedLabel) {
        ASSERT_TRUE(Type(P(), Page::IDC_SENSOR, model.storedLabel));
    }
    expected[0] = model.storedLabel;
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    ASSERT_TRUE(Pick(P(), Page::IDC_SWEEP, 1)); // long strain gauge
    // The mailbox takes one request: wait until the worker has taken whatever is pending (its status refresh).
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDYES); // restart logging and erase
    const size_t from = m_sim.Commands().size();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] {
            return AsRead().GetSize() == (INT_PTR)expected.size() && AsRead()[0]->m_Calibration.LinearCal == 0.0456f;
        }))
        << [&] {
               std::string out;
               for (const auto& b : BoxTexts())
                   out += "box: " + b.ToUtf8() + "\n";
               for (const auto& c : m_sim.Commands())
                   out += "cmd: " + c + "\n";
               out += "status: " + platform::test::Text(m_main->StatusPage(), CDlgTabStatus::IDC_STATUS_LINE).ToUtf8();
               return out;
           }();
    EXPECT_EQ(LabelsAsRead(), expected);
    EXPECT_EQ(AsRead()[0]->SweepType, 2);

    PickStatus();
    PickSensors();
    if (model.typedLabel) {
        EXPECT_EQ(Entries(Page::IDC_SENSOR), expected);
    }
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 0.0456, 1e-6);
    EXPECT_EQ(Selection(Page::IDC_SWEEP), 1);
}

// A box that holds no number refuses Apply: nothing is posted and the logger's pages stay as they were; the mended
// box then writes the typed value.
TEST_P(SensorsRoundTripTest, BoxWithADecimalComma_ApplyWritesNothing_TheLoggerKeepsItsSensors)
{
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    m_app->m_bDataDownloaded = TRUE;
    const float before = AsRead()[0]->m_Calibration.LinearCal;
    PickSensors();
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    std::vector<std::string> pages;
    for (int p = 0; p < 32; ++p)
        pages.push_back(m_sim.Page(p));
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0,0456"));
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Cal Factor: \"0,0456\" has a comma.\nPlease use a point for the "
                                                L"decimals.",
                                                L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
    platform::test::Run(5000);
    for (int p = 0; p < 32; ++p)
        EXPECT_EQ(m_sim.Page(p), pages[p]) << "page " << p;
    EXPECT_EQ(m_state->Cleans(), 0);
    EXPECT_EQ(Working()[0]->m_Calibration.LinearCal, before);

    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    AnswerNextMessageBox(IDNO); // append
    const size_t from = m_sim.Commands().size();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() > 0 && AsRead()[0]->m_Calibration.LinearCal == 0.0456f; }));
}

// A typed label with a character that has no 8-bit form (U+010D, whose low byte is a CR) reaches the logger as "?".
TEST_P(SensorsRoundTripTest, LabelWithACharacterAboveEightBits_TheLoggerHoldsAQuestionMark)
{
    if (!GetParam().typedLabel)
        GTEST_SKIP() << "no label to type on this logger's page";
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    m_app->m_bDataDownloaded = TRUE;
    const CString first = AsRead()[0]->SensorLabel;
    PickSensors();
    ASSERT_TRUE(Type(P(), Page::IDC_SENSOR,
                     L"Pile \x10D"
                     L"2"));
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDNO); // append
    const size_t from = m_sim.Commands().size();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() > 0 && AsRead()[0]->SensorLabel != first; }))
        << BoxTexts().size();
    EXPECT_EQ(AsRead()[0]->SensorLabel, CString(L"Pile ?2"));
}

// The sensor chosen from the list is the one edited: VW2 chosen in the combo's own drop-down list, renamed in the
// combo's field (a tap, Ctrl+A, typing), its factor typed after a tap into Cal Factor; Apply writes both into the
// logger's sensor 2, and sensor 1 keeps its own.
class SensorChoiceTest : public SimSensorsTest {
protected:
    void SetUp() override
    {
        SimSensorsTest::SetUp();
        sim::SimSettingsFixture f;
        f.model = "VQ3520B";
        f.sensors = {sim::SimSensorRecord::VW("VW1", 0.25f, 0), sim::SimSensorRecord::VW("VW2", 0.5f, 1),
                     sim::SimSensorRecord::Thermistor("TH3", 2)};
        StartLogger(f);
    }
};

TEST_F(SensorChoiceTest, TheSensorPickedFromTheListIsRenamedAndItsFactorWritten)
{
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    m_sim.SetSerialNumber(L().m_CurrentRecord.SerialNumber.ToUtf8());
    m_app->m_bDataDownloaded = TRUE;
    ASSERT_EQ(L().GetDeviceType(), DEVICE_VQ3520B);
    PickSensors();
    ASSERT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"VW1", L"VW2", L"TH3"}));

    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, L"VW2"));
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 0.5, 1e-6); // the page shows sensor 2
    ASSERT_TRUE(Type(P(), Page::IDC_SENSOR, L"PIEZO-7B"));
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"VW1", L"PIEZO-7B", L"TH3"}));
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"VW1", L"PIEZO-7B", L"TH3"}));

    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDYES); // restart logging and erase
    const size_t from = m_sim.Commands().size();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    ASSERT_TRUE(L().IsRequestPending());
    // The worker writes the sensor pages and reads the settings back from the logger.
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() == 3 && AsRead()[1]->SensorLabel == L"PIEZO-7B"; }))
        << (SettingsRead() && AsRead().GetSize() > 1 ? AsRead()[1]->SensorLabel.ToUtf8() : std::string());
    EXPECT_EQ(AsRead()[0]->SensorLabel, CString(L"VW1"));
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearCal, 0.25f);
    EXPECT_FLOAT_EQ(AsRead()[1]->m_Calibration.LinearCal, 0.0456f);
    EXPECT_EQ(AsRead()[2]->SensorLabel, CString(L"TH3"));
}

INSTANTIATE_TEST_SUITE_P(Models, SensorsRoundTripTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& i) { return std::string(i.param.name); });

// The demonstration logger (what ./scripts/start.sh starts) keeps the sensor pages a settings write copies back into
// its flash, so the settings read after a newcomer's first Apply shows what was typed.
class DemoSensorsRoundTripTest : public SimSensorsTest {
protected:
    void SetUp() override
    {
        SimSensorsTest::SetUp();
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        ASSERT_TRUE(m_sim.SetModel("VQ3520B"));
        sim::ApplyDemoLogger(m_sim, "35201");
        ASSERT_TRUE(m_sim.StartVirtual(kCablePort));
    }
};

TEST_F(DemoSensorsRoundTripTest, LabelAndFactorApplied_TheReReadShowsThem)
{
    ASSERT_NO_FATAL_FAILURE(CreateMainWithWorker());
    ASSERT_NO_FATAL_FAILURE(ConnectByCable(600000));
    m_app->m_bDataDownloaded = TRUE;
    ASSERT_EQ(AsRead().GetSize(), (INT_PTR)sim::kDemoSensors);
    PickSensors();
    ASSERT_TRUE(Type(P(), Page::IDC_SENSOR, L"Crest"));
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
    ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
    AnswerNextMessageBox(IDYES); // restart logging and erase
    const size_t from = m_sim.Commands().size();
    ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
    ASSERT_TRUE(RunUntilReadAfterWrite(
        m_sim, from, 600000, [&] { return SettingsRead(); },
        [&] {
            return AsRead().GetSize() == (INT_PTR)sim::kDemoSensors && AsRead()[0]->SensorLabel == CString(L"Crest") &&
                   AsRead()[0]->m_Calibration.LinearCal == 0.0456f;
        }))
        << [&] {
               std::string out;
               for (const auto& b : BoxTexts())
                   out += "box: " + b.ToUtf8() + "\n";
               for (const auto& c : m_sim.Commands())
                   out += "cmd: " + c + "\n";
               return out;
           }();
    PickStatus();
    PickSensors();
    EXPECT_EQ(Entries(Page::IDC_SENSOR).front(), CString(L"Crest"));
    EXPECT_NEAR(_wtof(Text(Page::IDC_CAL_FACTOR)), 0.0456, 1e-6);
}

} // namespace
