// The acoustic-array sensor page writer against the simulated logger: the records it stores, the gain and
// hysteresis of the array, the channel mask, the display-format table and the change marks, and a refusal at each
// of its steps (the upload fails, nothing is stamped or erased, logging is restarted and the logger sent to sleep).

#include <set>

#include "tests/upload/UploadLogSupport.h"

using namespace uploadtest;

namespace {

constexpr size_t kRecord0 = 8; // the VQ3520 fixture: header 8 bytes, records of 96, three a page
constexpr size_t kRecordSize = 96;
const std::set<int> kClosingAddresses = {59, 76, 768, 832, 833, 960};

class JexTest : public UploadTest {
protected:
    /// Four channels on two pages; the first carries the array's gain and hysteresis.
    void ConnectJex()
    {
        ConnectVQ3520();
        logger.m_Serial.m_nDeviceType = DEVICE_JEX5930;
        logger.m_DesiredSensors.Add(new CSensorRecord(*logger.m_DesiredSensors[0]));
        CSensorRecord& first = *logger.m_DesiredSensors[0];
        first.SensorLabel = L"Hydrophone 1";
        first.GainJEX = 12;
        first.HysteresisJEX = 1000;
        first.m_Calibration.PolyA = 9.5f;
        first.m_Calibration.PolyD = 7.25f;
        first.m_Calibration.PolyConversion = 1;
        first.SweepType = 6;
        first.m_CurrentSweep.Decrement = 0x0203;
        first.m_CurrentSweep.HalfCycles = 7;
        first.m_CurrentSweep.Delay = 0x0405;
        logger.m_DesiredRecord.JEXMask = 0x0105;
        logger.m_CurrentRecord.JEXMask = 0x000F;
    }
    std::string Record(int k) const
    {
        return sim.GetBytes(sim::SimMemory::Flash,
                            static_cast<uint32_t>((k / 3) * sim::kPageSize + kRecord0 + (k % 3) * kRecordSize),
                            kRecordSize);
    }
    size_t Pos(const std::string& line) const
    {
        const std::vector<std::string> l = Lines();
        return static_cast<size_t>(std::find(l.begin(), l.end(), line) - l.begin());
    }
};

TEST_F(JexTest, RecordsThenGainHysteresisMaskTableAndMarks)
{
    ConnectJex();
    const DWORD changes = logger.m_CurrentRecord.SettingsChangeCount;
    logger.m_bRestartLogging = 0;
    EXPECT_EQ(1, Upload(0x100000));

    const std::string r0 = Record(0);
    EXPECT_EQ(r0.substr(0, 12), std::string(12, '\0')); // no polynomial or range in these records
    EXPECT_EQ(r0.substr(44, 4), std::string(4, '\0'));
    EXPECT_EQ(r0[20], '\x01'); // the conversion as it is, not the fixed form
    EXPECT_EQ(r0[48], '\x06'); // the sweep type
    EXPECT_EQ(r0.substr(53, 5), std::string("\x03\x02\x07\x05\x04", 5));
    EXPECT_EQ(r0.substr(64, 13), std::string("Hydrophone 1\0", 13));
    EXPECT_EQ(Record(3)[39], '\x03'); // the fourth channel on page 1
    EXPECT_EQ(Record(1).substr(64, 7), std::string("Pile 2\0", 7));

    // Pages, then the array settings, then the EEPROM bytes; no sensor count at 59.
    EXPECT_LT(Pos("CBP 2 1"), Pos(""));
    EXPECT_LT(Pos(""), Pos("JEXG 12"));
    EXPECT_LT(Pos("JEXG 12"), Pos("JEXH 6600"));
    EXPECT_EQ(WrittenAmong(Lines(), kClosingAddresses), (std::vector<int>{960, 768, 76, 832, 833}));
    EXPECT_EQ(state->JexGain(), 12);
    EXPECT_EQ(state->JexHysteresis(), 6600);
    EXPECT_EQ(Eeprom(960, 2), std::string("\x05\x01", 2));
    EXPECT_EQ(logger.m_CurrentRecord.JEXMask, 0x0105u);
    std::string formats;
    for (INT_PTR i = 0; i < logger.m_DesiredSensors.GetSize(); ++i)
        formats.push_back(static_cast<char>(logger.m_DesiredSensors[i]->DisplayFormat));
    EXPECT_EQ(Eeprom(768, 4), formats);
    EXPECT_EQ(Eeprom(76, 4), LittleEndian(changes + 1, 4));
    EXPECT_EQ(Eeprom(832, 1), "\x01");

    // A list of channels posts its progress, and no sensor-page success of its own.
    EXPECT_EQ(ProgressPosts(wnd), (std::vector<int>{20, 25, 50, 75, 100, 100}));
    EXPECT_EQ(wnd.Status(25, 1), 0);
}

TEST_F(JexTest, EmptyList_NoArraySettingsButTheMaskAndMarks)
{
    ConnectJex();
    for (INT_PTR i = 0; i < logger.m_DesiredSensors.GetSize(); ++i)
        delete logger.m_DesiredSensors[i];
    logger.m_DesiredSensors.RemoveAll();
    logger.m_bRestartLogging = 0;
    EXPECT_EQ(1, Upload(0x100000));
    EXPECT_EQ(Count("WBB"), 0);
    EXPECT_EQ(Count("CBP"), 0);
    EXPECT_EQ(Count("JEX"), 0);
    EXPECT_EQ(WrittenAmong(Lines(), kClosingAddresses), (std::vector<int>{960, 76, 832, 833}));
    EXPECT_EQ(wnd.Status(25, 1), 1);
}

TEST_F(JexTest, NoHysteresis_NoHysteresisCommand)
{
    ConnectJex();
    logger.m_DesiredSensors[0]->HysteresisJEX = 0;
    logger.m_bRestartLogging = 0;
    EXPECT_EQ(1, Upload(0x100000));
    EXPECT_EQ(Count("JEXG 12"), 1);
    EXPECT_EQ(Count("JEXH"), 0);
}

struct JexFault {
    const char* name;
    const char* refused;
    int detail;     ///< status 25 detail that names the step; 0 when the step posts none
    bool maskTaken; ///< the current record already took the channel mask
};

const JexFault kJexFaults[] = {
    {"FirstPageLoad", "CPB 0 ", 2, false},  {"BufferWrite", "WBB", 3, false},
    {"FullPageStore", "CBP 2 0", 4, false}, {"NextPageLoad", "CPB 1 ", 5, false},
    {"LastPageStore", "CBP 2 1", 6, false}, {"Gain", "JEXG", 11, false},
    {"Hysteresis", "JEXH", 0, false},       {"ChannelMask", "WE 3C0 ", 10, false},
    {"ChangeCounter", "WE 4C ", 10, true},  {"ChangedFlag", "WE 340 ", 11, true},
    {"ChangeStamp", "WE 341 ", 12, true},
};

class JexFaultTest : public JexTest, public ::testing::WithParamInterface<JexFault> {};

TEST_P(JexFaultTest, FailsWithoutStampOrEraseAndRestartsLogging)
{
    const JexFault& f = GetParam();
    ConnectJex();
    logger.m_bRestartLogging = 1;
    RejectAll(sim, f.refused);
    EXPECT_EQ(0, Upload(0x100000 | 0x100));
    sim.WaitForCommand("# 0", 5000);
    std::vector<int> details;
    for (const auto& p : wnd.m_status)
        if (p.first == 25)
            details.push_back(static_cast<int>(p.second));
    EXPECT_EQ(details, f.detail ? (std::vector<int>{f.detail, 0}) : (std::vector<int>{0}));
    EXPECT_EQ(logger.m_CurrentRecord.JEXMask, f.maskTaken ? 0x0105u : 0x000Fu);
    EXPECT_EQ(Count("WE 346"), 0); // 838: no settings stamp for a set that was not written
    EXPECT_EQ(state->Cleans(), 0);
    EXPECT_EQ(state->RestartCommand(), "RL 6");
    EXPECT_TRUE(state->Logging());
    EXPECT_EQ(Lines().back(), "# 0");
}

INSTANTIATE_TEST_SUITE_P(Steps, JexFaultTest, ::testing::ValuesIn(kJexFaults),
                         [](const ::testing::TestParamInfo<JexFault>& i) { return std::string(i.param.name); });

} // namespace
