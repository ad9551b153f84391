// Files as the handheld writes them load and save back byte for byte.

#include <fstream>
#include <iterator>

#include "PersistTestSupport.h"
#include "persist/ConfigFile.h"

using persist_test::FakeLogger;
using persist_test::TempRootTest;

namespace {

// Reads from the fixture folder on the host, not through a handheld path. Binary mode keeps each
// CR LF as it is. A file that cannot be opened gives an empty string, not an error.
std::string Fixture(const char* name)
{
    std::ifstream in(std::string(MORVANE_PERSIST_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FixtureRoundTripTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        cfg.SetLoggerView(log.View());
    }
    // The view given to cfg holds pointers into log and lambdas that capture it, so log is
    // declared first and therefore destroyed after cfg.
    FakeLogger log;
    CConfigFile cfg;
};

} // namespace

TEST_F(FixtureRoundTripTest, SensorConfigFile_LoadsAndSavesBackIdentically)
{
    const std::string original = Fixture("vw_th.cfg");
    ASSERT_FALSE(original.empty());
    const wchar_t* path = L"\\My Documents\\Morvane\\vw_th.cfg";
    WriteBytes(path, original);
    log.deviceType = DEVICE_VQ3520;
    log.rec.Firmware = 3.12f;
    cfg.SetPath(path);
    CCustomUnitsRecord units;
    ASSERT_TRUE(cfg.LoadSensorConfig(log.desired, units));
    ASSERT_EQ(log.desired.GetSize(), 2);
    const CSensorRecord& vw = *log.desired[0];
    EXPECT_EQ(vw.SensorLabel, L"VW gauge 1");
    EXPECT_EQ(vw.m_CurrentSweep.vwFreq1, 1400);
    // Allows for rounding between decimal text and float; the byte comparison at the end is the
    // exact check.
    EXPECT_FLOAT_EQ(vw.m_Calibration.LinearCal, -3.621e-4f);
    EXPECT_EQ(vw.LinkedChannel, 1);
    EXPECT_EQ(vw.m_LoggerDisplayMode, 2);
    EXPECT_EQ(vw.m_LoggerDisplayDigits, 2);
    EXPECT_EQ(log.desired[1]->SensorType, 2);
    EXPECT_EQ(units.m_Label, L"in");
    // The load also writes to the logger record, which it reaches through the view's
    // pCurrentRecord, and not just to the list passed in.
    EXPECT_EQ(log.rec.SensorNUMInclNullConf, 2);

    // Emptied so that the final comparison can pass only on bytes the save wrote, not on the
    // fixture left in place.
    WriteBytes(path, "");
    ASSERT_TRUE(cfg.SaveSensorConfig(log.desired, units));
    EXPECT_EQ(ReadBytes(path), original);
}

TEST_F(FixtureRoundTripTest, RemoteList_LoadsAndSavesBackIdentically)
{
    const std::string original = Fixture("remote.ini");
    const wchar_t* path = L"\\My Documents\\Morvane\\remote.ini";
    WriteBytes(path, original);
    CTypedPtrArray<CPtrArray, CRemoteNodeRecord*> nodes;
    int lastSel = 0;
    ASSERT_EQ(cfg.LoadRemoteNodes(nodes, path, &lastSel, TRUE), 1);
    ASSERT_EQ(nodes.GetSize(), 2);
    EXPECT_EQ(nodes[0]->Label, L"North portal");
    EXPECT_EQ(nodes[0]->DownloadTime, L"2024/01/31,14:25:01");
    EXPECT_EQ(nodes[1]->AutoDownload, 3);
    EXPECT_EQ(nodes[1]->NetID, -1);
    // lastSel goes back as it was loaded, so the selection is part of the round trip.
    ASSERT_EQ(cfg.SaveRemoteNodes(nodes, path, lastSel, TRUE), 1);
    EXPECT_EQ(ReadBytes(path), original);
    // This list is local and not one of log's, so the FakeLogger destructor does not clear it.
    CRemoteNodeListRef(nodes).Clear();
}

TEST_F(FixtureRoundTripTest, RadioFile_LoadsAndSavesBackIdentically)
{
    const std::string original = Fixture("radio_hp900.ini");
    const wchar_t* path = L"\\My Documents\\Morvane\\CfgFiles\\radio.ini";
    CreateDirectory(L"\\My Documents\\Morvane\\CfgFiles", nullptr);
    WriteBytes(path, original);
    log.rec.m_Radio.ModuleType = 1;
    cfg.SetPath(path);
    CRadioNetworkRecord rec;
    ASSERT_TRUE(cfg.LoadRadioSettings(&rec));
    EXPECT_EQ(rec.HP900MaskHigh, 255);
    // The cast compares the bit pattern: the same 32 bits read as a signed int are -524289.
    EXPECT_EQ(static_cast<DWORD>(rec.HP900MaskLow), 0xFFF7FFFFu);
    EXPECT_EQ(rec.TXOptions, 40);
    EXPECT_EQ(rec.xBeeBaseSerialNumLow, L"40B0C0D0");
    WriteBytes(path, "");
    ASSERT_TRUE(cfg.SaveRadioSettings(&rec));
    EXPECT_EQ(ReadBytes(path), original);
}
