#include "PersistTestSupport.h"
#include "logger/Logger.h"
#include "persist/ConfigFile.h"

using persist_test::TempRootTest;

namespace {
class LoggerBindingTest : public TempRootTest {};
} // namespace

TEST_F(LoggerBindingTest, SetLogger_FileOperationsWorkOnTheLoggersParts)
{
    CLogger logger;
    logger.m_Serial.m_nDeviceType = DEVICE_VQ3810;
    logger.m_CurrentRecord.Firmware = 3.5f;
    logger.m_CurrentRecord.m_CustomUnits.m_Label = L"mm";
    CSensorRecord* r = new CSensorRecord();
    r->SensorType = 2;
    r->SensorLabel = L"TH";
    logger.m_DesiredSensors.Add(r);

    CConfigFile cfg;
    cfg.SetLogger(&logger);
    EXPECT_EQ(cfg.GetLogger(), &logger);
    cfg.SetPath(L"\\My Documents\\Morvane\\b.cfg");
    CCustomUnitsRecord units;
    ASSERT_TRUE(cfg.SaveSensorConfig(logger.m_DesiredSensors, units));
    int count = 0, first = 0;
    EXPECT_EQ(cfg.ProbeSensorConfig(&count, &first), 24);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(first, 2);
    // Loads into the list that was just saved and still holds its record; a size of 1 afterwards
    // shows that loading replaces the contents instead of appending.
    ASSERT_TRUE(cfg.LoadSensorConfig(logger.m_DesiredSensors, units));
    ASSERT_EQ(logger.m_DesiredSensors.GetSize(), 1);
    EXPECT_EQ(logger.m_DesiredSensors[0]->SensorLabel, L"TH");

    CRemoteNodeRecord* node = new CRemoteNodeRecord();
    node->SerialNum = L"42";
    logger.m_RemoteNodes.Add(node);
    logger.m_CurrentRecord.m_Radio.NetIDlastUsed = 17;
    const CString remote = L"\\My Documents\\Morvane\\remote.ini";
    ASSERT_EQ(cfg.SaveRemoteNodes(logger.m_RemoteNodes, remote, 0, TRUE), 1);
    // Cleared so that the 17 expected below can come only from the file.
    logger.m_CurrentRecord.m_Radio.NetIDlastUsed = 0;
    int lastSel = -1;
    ASSERT_EQ(cfg.LoadRemoteNodes(logger.m_RemoteNodes, remote, &lastSel, TRUE), 1);
    EXPECT_EQ(logger.m_CurrentRecord.m_Radio.NetIDlastUsed, 17);
    ASSERT_EQ(logger.m_RemoteNodes.GetSize(), 1);
    EXPECT_EQ(logger.m_RemoteNodes[0]->SerialNum, L"42");

    // The list and units are still valid here, so the missing binding alone makes the save fail.
    cfg.SetLogger(nullptr);
    EXPECT_FALSE(cfg.SaveSensorConfig(logger.m_DesiredSensors, units)); // no logger: nothing to write from
}
