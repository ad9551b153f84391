// Settings round trips of the ZELK and VQ5280 loggers: each model's fixture read by its reader, settings changed in
// the desired record, written by the settings upload, read back by the same reader and compared. What the upload
// writes and what the reader decodes must meet at the same addresses.

#include "tests/sim/SimModelSettings.h"
#include "tests/upload/UploadTestSupport.h"

using uploadtest::UploadTest;

namespace {

class UploadRoundTripTest : public UploadTest {
protected:
    /// Reads the fixture into the logger as the connection would and starts the desired record from it.
    void Connect(const sim::SimSettingsFixture& f, int deviceType, int (CLogger::*read)())
    {
        m_read = read;
        fixture = f;
        fixture.Apply(sim);
        state = sim::RegisterUploadCommands(sim);
        logger.m_Serial.m_nDeviceType = deviceType;
        ASSERT_EQ(1, (logger.*m_read)());
        logger.m_CurrentRecord.m_strRestartCmd = logger.RestartLoggingCommand(deviceType);
        Deliver();
        desired = logger.m_CurrentRecord;
        wnd.m_status.clear();
        sim.ClearCommands();
    }
    /// Writes the desired record under mask and reads the logger's settings again.
    void WriteAndReadBack(DWORD mask)
    {
        ASSERT_EQ(1, Upload(mask));
        ASSERT_EQ(1, (logger.*m_read)());
        Deliver();
    }
    const CZELKSettingsRecord& ReadZelk() const { return logger.m_CurrentRecord.m_ZelkSettings; }

    int (CLogger::*m_read)() = nullptr;
};

} // namespace

TEST_F(UploadRoundTripTest, Zelk_GraphDisplayAndDisplayOptions)
{
    Connect(sim::FixtureZELK(), DEVICE_ZELK_G, &CLogger::ReadSettingsImageZELK);
    CZELKSettingsRecord& z = desired.m_ZelkSettings;
    z.m_nWriteSelect = 0;
    z.GraphYAxisMaxZELK = 180.0f;
    z.GraphYAxisMinZELK = 12.5f;
    z.GraphSpanTimeZELK = 7200;
    z.m_nGraphFlags = 0x85;
    WriteAndReadBack(0x800);
    EXPECT_FLOAT_EQ(ReadZelk().GraphYAxisMaxZELK, 180.0f);
    EXPECT_FLOAT_EQ(ReadZelk().GraphYAxisMinZELK, 12.5f);
    EXPECT_EQ(ReadZelk().GraphSpanTimeZELK, 7200);
    EXPECT_EQ(ReadZelk().m_nGraphFlags, 0x05); // bit 7 stays in the handheld

    desired = logger.m_CurrentRecord;
    z.m_nWriteSelect = 1;
    z.m_nBacklight = 0;
    z.m_nPowerDownSel = 4;
    z.m_nBacklightOnSel = 1;
    WriteAndReadBack(0x800);
    EXPECT_EQ(ReadZelk().m_nBacklight, 0);
    EXPECT_EQ(ReadZelk().m_nPowerDownSel, 4);
    EXPECT_EQ(ReadZelk().m_nBacklightOnSel, 1);
}

TEST_F(UploadRoundTripTest, Zelk_FixedThenRateAlarm)
{
    Connect(sim::FixtureZELK(), DEVICE_ZELK_G, &CLogger::ReadSettingsImageZELK);
    CZELKSettingsRecord& z = desired.m_ZelkSettings;
    z.AlarmEnableZELK = 0;
    z.AlarmType = 0;
    z.UpperLimitZELK = 40.0f;
    z.BaselineZELK = 75.5f;
    z.LowerLimitZELK = 10.0f;
    z.LEDPulseOnTimeZELK = 250;
    z.LEDPeriodZELK = 90;
    WriteAndReadBack(0x10000);
    EXPECT_EQ(ReadZelk().AlarmEnableZELK, 0);
    EXPECT_EQ(ReadZelk().AlarmType, 0);
    EXPECT_FLOAT_EQ(ReadZelk().UpperLimitZELK, 40.0f);
    EXPECT_FLOAT_EQ(ReadZelk().BaselineZELK, 75.5f);
    EXPECT_FLOAT_EQ(ReadZelk().LowerLimitZELK, 10.0f);
    EXPECT_EQ(ReadZelk().LEDPulseOnTimeZELK, 250);
    EXPECT_EQ(ReadZelk().LEDPeriodZELK, 90);

    desired = logger.m_CurrentRecord;
    z.AlarmEnableZELK = 1;
    z.AlarmType = 1;
    z.TrackingNumZELK = 9;
    z.BaseAvgNumZELK = 2;
    z.RateZELK = 0.75f;
    WriteAndReadBack(0x10000);
    EXPECT_EQ(ReadZelk().AlarmType, 1);
    EXPECT_EQ(ReadZelk().TrackingNumZELK, 9);
    EXPECT_EQ(ReadZelk().BaseAvgNumZELK, 2);
    EXPECT_FLOAT_EQ(ReadZelk().RateZELK, 0.75f);
    EXPECT_FLOAT_EQ(ReadZelk().UpperLimitZELK, 40.0f); // the fixed limits stay as written before
}

// Clearing the alarms erases the last alarm's count, time and reading in the logger: read back, no alarm is left.
TEST_F(UploadRoundTripTest, Zelk_ClearedAlarmsReadBackAsNoAlarm)
{
    Connect(sim::FixtureZELK(), DEVICE_ZELK_G, &CLogger::ReadSettingsImageZELK);
    ASSERT_NE(ReadZelk().m_Extra3, 0u);
    desired.m_ZelkSettings.m_bClearAlarms = 1;
    ASSERT_EQ(1, Upload(0x10000));
    // The connected record shows no alarm at once, before any read: the status tab reads these fields.
    EXPECT_EQ(ReadZelk().m_Extra2, 0u);
    EXPECT_EQ(ReadZelk().m_Extra3, 0u);
    EXPECT_FLOAT_EQ(ReadZelk().m_Extra4, 0.0f);
    ASSERT_EQ(1, (logger.*m_read)());
    Deliver();
    EXPECT_EQ(ReadZelk().m_Extra2, 0u); // alarm count
    EXPECT_EQ(ReadZelk().m_Extra3, 0u); // time of the last alarm
    EXPECT_FLOAT_EQ(ReadZelk().m_Extra4, 0.0f);
}

TEST_F(UploadRoundTripTest, VQ5280_SystemCalibration)
{
    Connect(sim::FixtureVQ5280(), DEVICE_VQ5280, &CLogger::ReadSettingsImageVQ5280);
    desired.SysCal420mAmult = 0.995f;
    desired.SysCal420mAoffset = 0.0125f;
    WriteAndReadBack(0x400000);
    EXPECT_FLOAT_EQ(logger.m_CurrentRecord.SysCal420mAmult, 0.995f);
    EXPECT_FLOAT_EQ(logger.m_CurrentRecord.SysCal420mAoffset, 0.0125f);
    EXPECT_EQ(logger.m_CurrentSensors.GetSize(), 3);
}
