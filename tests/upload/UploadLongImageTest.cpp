// Round trips of the settings of the strain logger VQ3740 and the acoustic array logger JEX5930 through the settings
// write: each model's fixture read by its reader, its sensor page edited in the working list, written, read back and
// compared; for the acoustic logger also its gain, hysteresis and channel mask.

#include "tests/sim/SimModelSettings.h"
#include "tests/upload/UploadTestSupport.h"

using uploadtest::UploadTest;

namespace {

constexpr int kGainAddress = 944;                 // the acoustic gain in EEPROM
constexpr int kHysteresisResistanceAddress = 962; // the resistance the hysteresis is worked out from

class UploadLongImageTest : public UploadTest {
protected:
    void Connect(const sim::SimSettingsFixture& f, int deviceType, int (CLogger::*read)())
    {
        f.Apply(sim);
        state = sim::RegisterUploadCommands(sim);
        logger.m_Serial.m_nDeviceType = deviceType;
        ASSERT_EQ(1, (logger.*read)());
        Deliver();
        logger.m_bRestartLogging = 0;
        wnd.m_status.clear();
        sim.ClearCommands();
    }
    // The acoustic logger keeps its gain and its hysteresis resistance where the reader finds them.
    void AnswerAcousticCommands()
    {
        sim.RegisterCommand("JEXG", [](sim::SimLogger& s, const sim::SimCommand& c, sim::SimReply& r) {
            if (c.args.size() != 1) {
                r.reject = true;
                return;
            }
            s.SetBytes(sim::SimMemory::Eeprom, kGainAddress, std::string(1, static_cast<char>(std::stoi(c.args[0]))));
        });
        sim.RegisterCommand("JEXH", [](sim::SimLogger& s, const sim::SimCommand& c, sim::SimReply& r) {
            if (c.args.size() != 1) {
                r.reject = true;
                return;
            }
            const uint32_t ohms = static_cast<uint32_t>(std::stoul(c.args[0]));
            std::string b(4, '\0');
            for (int i = 0; i < 4; ++i)
                b[static_cast<size_t>(i)] = static_cast<char>((ohms >> (8 * i)) & 0xFF);
            s.SetBytes(sim::SimMemory::Eeprom, kHysteresisResistanceAddress, b);
        });
    }
};

} // namespace

TEST_F(UploadLongImageTest, VQ3740_SensorPageRoundTrip)
{
    Connect(sim::FixtureVQ3740(), DEVICE_VQ3740, &CLogger::ReadSettingsImageVQ3740);
    ASSERT_EQ(logger.m_DesiredSensors.GetSize(), 3);
    CSensorRecord& s = *logger.m_DesiredSensors[1];
    s.SensorLabel = L"Edited";
    s.m_Calibration.LinearCal = 0.625f;
    s.m_Calibration.UpperEngUnits = 300.0f;
    ASSERT_EQ(1, Upload(UPLOAD_SENSOR_PAGES));

    ASSERT_EQ(1, logger.ReadSettingsImageVQ3740());
    Deliver();
    ASSERT_EQ(logger.m_CurrentSensors.GetSize(), 3);
    const CSensorRecord& r = *logger.m_CurrentSensors[1];
    EXPECT_EQ(r.SensorLabel, L"Edited");
    EXPECT_EQ(r.SensorType, SENSOR_STRAIN);
    EXPECT_FLOAT_EQ(r.m_Calibration.LinearCal, 0.625f);
    EXPECT_FLOAT_EQ(r.m_Calibration.UpperEngUnits, 300.0f);
    EXPECT_EQ(logger.m_CurrentSensors[0]->SensorLabel, L"SG 1");
    EXPECT_FLOAT_EQ(logger.m_CurrentRecord.SysCal420mAmult, sim::SimLongImageBlocks().sysCalMult);
}

TEST_F(UploadLongImageTest, JEX5930_ChannelsGainHysteresisAndMaskRoundTrip)
{
    Connect(sim::FixtureJEX5930(), DEVICE_JEX5930, &CLogger::ReadSettingsImageJEX5930);
    AnswerAcousticCommands();
    ASSERT_EQ(logger.m_DesiredSensors.GetSize(), 3);
    ASSERT_EQ(logger.m_DesiredSensors[0]->HysteresisJEX, 164); // 40000 ohms in the fixture
    CSensorRecord& first = *logger.m_DesiredSensors[0];
    first.GainJEX = 55;
    first.HysteresisJEX = 66; // written as 6600000 / 66 = 100000 ohms
    logger.m_DesiredSensors[2]->SensorLabel = L"Edited";
    desired.JEXMask = 9;
    logger.m_DesiredRecord.JEXMask = 9; // a write outside the mailbox takes the mask from the desired record
    ASSERT_EQ(1, Upload(UPLOAD_SENSOR_PAGES));
    EXPECT_EQ(logger.m_CurrentRecord.JEXMask, 9u);

    ASSERT_EQ(1, logger.ReadSettingsImageJEX5930());
    Deliver();
    ASSERT_EQ(logger.m_CurrentSensors.GetSize(), 3);
    EXPECT_EQ(logger.m_CurrentSensors[2]->SensorLabel, L"Edited");
    EXPECT_EQ(logger.m_CurrentSensors[2]->SensorType, SENSOR_ACOUSTIC);
    EXPECT_EQ(logger.m_CurrentSensors[0]->GainJEX, 55);
    EXPECT_EQ(logger.m_DesiredSensors[0]->HysteresisJEX, 66);
    EXPECT_EQ(logger.m_CurrentRecord.JEXMask, 9u);
}
