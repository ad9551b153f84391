// One download per family through the worker against the simulated logger: the worker chooses the family's table by
// device type, and the rows of the pages follow it in the same column plan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorkerTestSupport.h"

using namespace worker_test;

namespace {

class WorkerFamiliesTest : public WorkerTest {};

size_t CellCount(const std::string& line)
{
    size_t n = 1;
    for (char c : line) {
        n += c == ',';
    }
    return n;
}

} // namespace

TEST_F(WorkerFamiliesTest, EveryFamilyDownloadsWithItsTable)
{
    struct Case {
        int type;
        int variant;
        int kind;         // the kind of every channel
        bool bus;         // the channels are bus sensors
        const char* mark; // a line only this family's table writes
    } cases[] = {
        {DEVICE_TILT_L, 0, SENSOR_TILT, false, ",,Sensor,\"None\""},
        {DEVICE_VQ5280, 0, SENSOR_CURRENT_LOOP, false, ",,Lower Reading ="},
        {DEVICE_ZELK_G, 0, SENSOR_LP_ZELK, false, "\"Alarm\""},
        {DEVICE_VQ3520B, 2, SENSOR_LP_VQ3930, false, "\"Linear Pot\""},
        {DEVICE_VQ3690, 0, SENSOR_BUS_PRESSURE, true, "Addr,,,\"0\""},
        {DEVICE_VQ3740, 0, SENSOR_STRAIN, false, "\"Strain\""},
        {DEVICE_VQ3810, 0, SENSOR_BUS_TILT_A, true, "\"sin(angle)\""},
        {DEVICE_JEX5930, 0, SENSOR_ACOUSTIC, false, ",,Gain ="},
    };
    Store(kFirstPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        logger.m_Serial.m_nDeviceType = c.type;
        logger.m_CurrentRecord.m_Variant = static_cast<signed char>(c.variant);
        download_test::FreeSensors(logger.m_CurrentSensors);
        download_test::FreeSensors(logger.m_CurrentBusSensors);
        for (int i = 0; i < logger.m_CurrentRecord.SensorNum; ++i) {
            sensors.Add(c.bus ? logger.m_CurrentBusSensors : logger.m_CurrentSensors, c.kind,
                        CString(std::to_wstring(i).c_str()));
        }
        wnd.m_status.clear();
        Enter(STATE_DOWNLOAD_START);
        ASSERT_EQ(STATE_IDLE, RunUntilLeft(40)) << logger.m_strDownloadError.ToUtf8();
        EXPECT_EQ(0, wnd.StatusCode(STATUS_RESULT));
        const std::vector<std::string> lines = Lines(ReadBytes(CsvName()));
        size_t column = 0;
        while (column < lines.size() && lines[column].rfind("\"TIMESTAMP\"", 0) != 0) {
            ++column;
        }
        ASSERT_LT(column, lines.size());
        bool marked = false;
        int rows = 0;
        for (size_t i = column; i < lines.size(); ++i) {
            marked = marked || lines[i].find(c.mark) != std::string::npos;
            if (!lines[i].empty() && lines[i][0] >= '0' && lines[i][0] <= '9') {
                ++rows;
                EXPECT_EQ(CellCount(lines[column]), CellCount(lines[i])) << "row " << rows;
            }
        }
        EXPECT_TRUE(marked) << c.mark;
        EXPECT_EQ(kRecords, rows);
    }
}

// A device type without a table writes none and says why.
TEST_F(WorkerFamiliesTest, TypeWithoutATableFails)
{
    logger.m_Serial.m_nDeviceType = DEVICE_PX5582;
    EXPECT_EQ(0, logger.WriteCsvChannelTableForDevice());
    EXPECT_NE(-1, logger.m_strDownloadError.Find(L"no channel table"));
}
