// The linear-potentiometer and strain pages the whole way through, with the worker and the simulated logger on
// shared virtual time: connect from the Status tab, edit a channel, Apply, let the worker write the sensor pages
// and connect again through the settings readers, and the page shows what the logger now holds.

#include "LinearPagesTestSupport.h"

#include "platform/VirtualTime.h"
#include "tests/sim/SimLogger.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimUpload.h"

using namespace linear_test;

namespace {

constexpr int kLinearCablePort = 1; ///< the RS-232 cable's COM port, where the Status tab connects
constexpr DWORD kLinearPatienceMs = 600000;

sim::SimSettingsFixture FixtureVQ3930()
{
    sim::SimSettingsFixture f;
    f.model = "VQ3520B";
    f.variant = 2;
    f.maxSensors = 18;
    f.sensors = {sim::SimSensorRecord(SENSOR_LP_VQ3930).Label("Tape 1").Channel(0),
                 sim::SimSensorRecord(SENSOR_LP_VQ3930).Label("Tape 2").Channel(1)};
    return f;
}

template <class PageT> class LinearRoundTripTest : public LinearPageTest<PageT> {
protected:
    using Base = LinearPageTest<PageT>;
    void StartLogger(const char* model, const sim::SimSettingsFixture& fixture)
    {
        platform::test::UseVirtualClock(false);
        platform::vtime::Begin();
        m_sim = std::make_unique<sim::SimLogger>(model);
        fixture.Apply(*m_sim);
        m_state = sim::RegisterUploadCommands(*m_sim);
        ASSERT_TRUE(m_sim->StartVirtual(kLinearCablePort));
        m_started = true;
    }
    void TearDown() override
    {
        this->DestroyMain();
        if (m_started) {
            m_sim->Stop();
            platform::vtime::End();
        }
        Base::TearDown();
    }
    // Connects from the Status tab as a user does and opens the Sensors tab.
    void ConnectFromStatusTab()
    {
        ASSERT_NO_FATAL_FAILURE(this->CreateMainWithWorker());
        ASSERT_NO_FATAL_FAILURE(this->ConnectByCable(kLinearPatienceMs, 5));
        // The logger answers "S" with the serial number its settings carry: the worker's same-logger check passes.
        m_sim->SetSerialNumber(this->L().m_CurrentRecord.SerialNumber.ToUtf8());
        this->m_app->m_bDataDownloaded = TRUE;
        this->PickSensors();
        // The mailbox takes one request: wait until the worker has taken whatever is pending (its status refresh).
        ASSERT_TRUE(platform::test::Run(kLinearPatienceMs, [&] { return !this->L().IsRequestPending(); }));
    }
    // Applies, waits for the write and the new settings read, and shows the Sensors tab again.
    void ApplyAndReconnect(int channel, const wchar_t* label)
    {
        const size_t from = m_sim->Commands().size();
        this->ClickApply();
        ASSERT_TRUE(this->RunUntilReadAfterWrite(
            *m_sim, from, kLinearPatienceMs, [&] { return this->SettingsRead(); },
            [&] {
                return this->AsRead().GetSize() > channel && this->AsRead()[channel]->SensorLabel == CString(label);
            }))
            << [&] {
                   std::string out;
                   for (const auto& b : this->BoxTexts())
                       out += "box: " + b.ToUtf8() + "\n";
                   for (const auto& c : m_sim->Commands())
                       out += "cmd: " + c + "\n";
                   return out;
               }();
        this->PickStatus();
        this->PickSensors();
    }

    std::unique_ptr<sim::SimLogger> m_sim;
    std::shared_ptr<sim::SimUploadState> m_state;
    bool m_started = false;
};

using ZelkRoundTripTest = LinearRoundTripTest<CDlgTabSensorsZELK>;
using StrainRoundTripTest = LinearRoundTripTest<CDlgTabSensorsStrain>;

TEST_F(ZelkRoundTripTest, ZELK_EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    StartLogger("ZELKGRAPH", sim::FixtureZELK());
    ConnectFromStatusTab();
    ASSERT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Crown", L"Wall"}));
    ASSERT_TRUE(Type(Page::IDC_SENSOR, L"Crest"));
    ASSERT_TRUE(Click(Page::IDC_RANGE));
    ASSERT_TRUE(Type(Page::IDC_LOW_READING, L"0.5"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_READING, L"4.5"));
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"0"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"100"));
    ASSERT_TRUE(Type(Page::IDC_AXIS_MAX, L"220"));
    ASSERT_TRUE(Type(Page::IDC_AXIS_MIN, L"3"));
    ApplyAndReconnect(0, L"Crest");
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_ZELK_GROUP);
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearCal, 25.0f);
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearZero, -12.5f);
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_ZelkSettings.GraphYAxisAbsMaxZELK, 220.0f);
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_ZelkSettings.GraphYAxisAbsMinZELK, 3.0f);
    // The logger's display range, 5 to 250, is clamped into the new scale at its top only: the write compared the
    // logger's range, not a record's defaults (200 and 0, which would have left 250 and lowered 5 to 3).
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_ZelkSettings.GraphYAxisMaxZELK, 220.0f);
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_ZelkSettings.GraphYAxisMinZELK, 5.0f);

    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Crest", L"Wall"}));
    EXPECT_EQ(Text(Page::IDC_BM), CString(L"2.5000e+01"));
    EXPECT_EQ(Text(Page::IDC_HIGH_ENG), CString(L"100.00"));
    EXPECT_EQ(Text(Page::IDC_AXIS_MAX), CString(L"220.00"));
    EXPECT_TRUE(Checked(Page::IDC_RANGE));
}

TEST_F(ZelkRoundTripTest, VQ3930_EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    StartLogger("VQ3520B", FixtureVQ3930());
    ConnectFromStatusTab();
    ASSERT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Tape 1", L"Tape 2"}));
    EXPECT_EQ(Text(Page::IDC_READING_LABEL), CString(L"Percentage"));
    ASSERT_TRUE(Type(Page::IDC_SENSOR, L"Tape A"));
    ASSERT_TRUE(Click(Page::IDC_RANGE));
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"10"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"60"));
    ApplyAndReconnect(0, L"Tape A");
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearCal, 0.5f);
    EXPECT_FLOAT_EQ(AsRead()[0]->m_Calibration.LinearZero, 10.0f);
    EXPECT_EQ(AsRead()[0]->SensorType, SENSOR_LP_VQ3930);
    EXPECT_EQ(Text(Page::IDC_LOW_ENG), CString(L"10.00"));
    EXPECT_EQ(Text(Page::IDC_HIGH_ENG), CString(L"60.00"));
    EXPECT_EQ(Text(Page::IDC_BM), CString(L"5.0000e-01"));
}

TEST_F(StrainRoundTripTest, VQ3740_EditApplyReconnect_ThePageShowsWhatTheLoggerHolds)
{
    StartLogger("VQ3740", sim::FixtureVQ3740());
    ConnectFromStatusTab();
    ASSERT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"SG 1", L"SG 2", L"SG 3"}));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    ASSERT_TRUE(Type(Page::IDC_SENSOR, L"Strut"));
    ASSERT_TRUE(Click(Page::IDC_RANGE));
    ASSERT_TRUE(Type(Page::IDC_LOW_READING, L"0"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_READING, L"2.5"));
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"0"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"1000"));
    AnswerNextMessageBox(IDNO); // append to the data
    ApplyAndReconnect(1, L"Strut");
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_SENSOR_PAGES);
    ASSERT_EQ(AsRead().GetSize(), 3);
    EXPECT_EQ(AsRead()[1]->SensorLabel, CString(L"Strut"));
    EXPECT_FLOAT_EQ(AsRead()[1]->m_Calibration.LinearCal, 400.0f);
    EXPECT_EQ(AsRead()[1]->m_Calibration.PolyConversion, 1);
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"SG 1", L"Strut", L"SG 3"}));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(Text(Page::IDC_HIGH_ENG), CString(L"1000.00"));
    EXPECT_EQ(Text(Page::IDC_BM), CString(L"4.0000e+02"));
}

} // namespace
