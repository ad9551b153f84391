// Round trips of the sensor pages for the models beyond the VQ3520: each model's fixture read by its reader, a label
// and a factor changed in the working lists, written by the model's page writer, read back and compared.

#include "tests/sim/SimModelSettings.h"
#include "tests/upload/UploadTestSupport.h"

using uploadtest::UploadTest;

namespace {

struct Model {
    const char* name;
    sim::SimSettingsFixture (*fixture)();
    int deviceType;
    int (CLogger::*read)();
    bool bus; ///< the edited sensor is the first of the bus list
};

sim::SimSettingsFixture Tilt()
{
    return sim::FixtureTilt();
}

const Model kModels[] = {
    {"VQ3460", sim::FixtureVQ3460, DEVICE_VQ3460, &CLogger::ReadSettingsImageVQ3460, false},
    {"Tilt", Tilt, DEVICE_TILT_L, &CLogger::ReadSettingsImageTilt, false},
    {"VQ3690", sim::FixtureVQ3690, DEVICE_VQ3690, &CLogger::ReadSettingsImageVQ3690, true},
    {"VQ3810 analog", sim::FixtureVQ3810, DEVICE_VQ3810, &CLogger::ReadSettingsImageVQ3810, false},
    {"VQ3810 bus", sim::FixtureVQ3810, DEVICE_VQ3810, &CLogger::ReadSettingsImageVQ3810, true},
};

class UploadModelsTest : public UploadTest, public ::testing::WithParamInterface<Model> {};

} // namespace

TEST_P(UploadModelsTest, SensorPagesRoundTrip)
{
    const Model& m = GetParam();
    fixture = m.fixture();
    fixture.Apply(sim);
    state = sim::RegisterUploadCommands(sim);
    logger.m_Serial.m_nDeviceType = m.deviceType;
    ASSERT_EQ(1, (logger.*m.read)());
    Deliver();
    CSensorRecordList& work = m.bus ? logger.m_DesiredBusSensors : logger.m_DesiredSensors;
    ASSERT_GT(work.GetSize(), 0);
    const INT_PTR analogBefore = logger.m_DesiredSensors.GetSize();
    const INT_PTR busBefore = logger.m_DesiredBusSensors.GetSize();
    work[0]->SensorLabel = L"Edited";
    work[0]->m_Calibration.LinearCal = 0.625f;
    logger.m_bRestartLogging = 0;
    ASSERT_EQ(1, Upload(UPLOAD_SENSOR_PAGES)) << m.name;
    EXPECT_EQ(state->Cleans(), 0);

    ASSERT_EQ(1, (logger.*m.read)());
    Deliver();
    CSensorRecordList& read = m.bus ? logger.m_CurrentBusSensors : logger.m_CurrentSensors;
    EXPECT_EQ(logger.m_DesiredSensors.GetSize(), analogBefore);
    EXPECT_EQ(logger.m_DesiredBusSensors.GetSize(), busBefore);
    ASSERT_GT(read.GetSize(), 0);
    EXPECT_EQ(read[0]->SensorLabel, L"Edited");
    EXPECT_FLOAT_EQ(read[0]->m_Calibration.LinearCal, 0.625f);
}

INSTANTIATE_TEST_SUITE_P(Models, UploadModelsTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<Model>& i) {
                             std::string n = i.param.name;
                             for (char& c : n)
                                 if (c == ' ')
                                     c = '_';
                             return n;
                         });
