// A settings round trip of the first-generation single-channel logger: its settings read from the simulated VQ3170,
// the gauge's calibration, sweep and thermistor and the logger's custom sweep written by the single-channel settings
// write, and read back by the settings read.

#include "logger/upload/UploadRun.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/upload/UploadTestSupport.h"

using uploadtest::UploadTest;

TEST_F(UploadTest, SingleChannel_CalibrationSweepAndThermistorRoundTrip)
{
    sim::SimSingleChannelSettings settings;
    settings.Apply(sim);
    state = sim::RegisterUploadCommands(sim);
    sim.RegisterCommand("VW", [](sim::SimLogger&, const sim::SimCommand&, sim::SimReply&) {});
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3170;
    ASSERT_EQ(1, logger.ReadSettingsSingleChannel());
    Deliver();
    ASSERT_EQ(logger.m_DesiredSensors.GetSize(), 2);

    CSensorRecord& vw = *logger.m_DesiredSensors[0];
    vw.m_Calibration.LinearCal = 0.75f;
    vw.m_Calibration.LinearZero = 7000.0f;
    vw.m_Calibration.TempCal = -0.25f;
    vw.m_Calibration.UnitsOutput = 6;
    vw.m_SweepCommand = L"VW U";
    vw.m_SweepLetter = 'U';
    logger.m_DesiredSensors[1]->ThermType = 3;
    desired = logger.m_CurrentRecord;
    desired.m_Sweep.vwFreq1 = 800;
    desired.m_Sweep.vwFreq2 = 2600;
    desired.m_Sweep.Decrement = 7;
    desired.m_strRestartCmd = L"RL 6";
    ASSERT_EQ(
        1, logger.UploadSettingsSingleChannel(&desired, static_cast<int>(UPLOAD_SENSOR_PAGES | UPLOAD_CUSTOM_SWEEP)));
    Deliver();

    ASSERT_EQ(1, logger.ReadSettingsSingleChannel());
    Deliver();
    ASSERT_EQ(logger.m_CurrentSensors.GetSize(), 2);
    const CSensorRecord& g = *logger.m_CurrentSensors[0];
    EXPECT_FLOAT_EQ(g.m_Calibration.LinearCal, 0.75f);
    EXPECT_FLOAT_EQ(g.m_Calibration.LinearZero, 7000.0f);
    EXPECT_FLOAT_EQ(g.m_Calibration.TempCal, -0.25f);
    EXPECT_EQ(g.m_Calibration.UnitsOutput, 6);
    EXPECT_FLOAT_EQ(g.m_Calibration.PolyA, settings.polyA); // the linear form leaves the polynomial as it was
    EXPECT_EQ(g.m_SweepLetter, 'U');
    EXPECT_EQ(g.m_CurrentSweep.vwFreq1, 800); // the custom sweep, as written
    EXPECT_EQ(g.m_CurrentSweep.Decrement, 7);
    EXPECT_EQ(logger.m_CurrentRecord.m_Sweep.vwFreq2, 2600);
    EXPECT_EQ(logger.m_CurrentSensors[1]->ThermType, 3);
}
