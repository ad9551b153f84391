// Bus layouts in .cfg files on the bus sensors pages: a layout built on one simulated logger, saved, loaded on
// another, written by Apply and read back by the readers; and the files that are refused before anything is read.

#include "BusPageTestSupport.h"

#include <string>

using namespace bus_test;
using platform::test::AnswerNextMessageBox;

namespace {

class BusFileTest : public BusPageTest {
protected:
    static constexpr const wchar_t* kFolder = L"\\My Documents\\Morvane\\CfgFiles";

    // Writes a configuration file by hand: its header and one section per kind.
    static void WriteCfg(const wchar_t* name, const std::vector<int>& kinds, bool withCount = true, int count = -1)
    {
        std::string text = "[QOR Morvane Configuration File]\r\nDeviceID=23\r\n";
        if (withCount)
            text += "SensorNumber=" + std::to_string(count < 0 ? (int)kinds.size() : count) + "\r\n";
        for (size_t i = 0; i < kinds.size(); ++i)
            text += "[Sensor Info " + std::to_string(i) + "]\r\nSensorType=" + std::to_string(kinds[i]) +
                    "\r\nSensorSerial=" + std::to_string(100 + i) + "\r\n";
        CFile f;
        ASSERT_TRUE(f.Open(CString(kFolder) + L"\\" + name, CFile::modeCreate | CFile::modeWrite));
        f.Write(text.data(), (UINT)text.size());
        f.Close();
    }
    static std::vector<int> Repeat(int kind, int n) { return std::vector<int>(n, kind); }
};

TEST_F(BusFileTest, Load_RefusedFilesChangeNothing)
{
    const int A = SENSOR_BUS_TILT_A, TA = SENSOR_BUS_THERM_ARRAY, S = SENSOR_BUS_CUSTOM;
    std::vector<int> tooMany = Repeat(S, 171);
    tooMany[0] = A;
    std::vector<int> full = Repeat(S, 170);
    full[0] = A;
    struct Case {
        const char* name;
        std::vector<int> kinds;
        bool withCount;
        int count;
        const wchar_t* box;
        int entries; ///< the list afterwards (10: unchanged)
        int nodes;
    };
    const Case cases[] = {
        {"170 entries load", full, true, -1, L"File read successfully", 170, 1},
        {"171 entries", tooMany, true, -1, L"Too many sensors detected.\nIncompatible config file.", 10, 4},
        {"eleven nodes", Repeat(TA, 11), true, -1, L"Too many sensors detected.\nIncompatible config file.", 10, 4},
        {"ten nodes load", Repeat(TA, 10), true, -1, L"File read successfully", 10, 10},
        {"vibrating wire first",
         {SENSOR_VW, A},
         true,
         -1,
         L"Incompatible sensor type.\nOnly Tilt,Thermarray or Pressure sensors supported in IPI loggers.",
         10,
         4},
        {"no SensorNumber", {A}, false, -1, L"Invalid file.", 10, 4},
        {"the loader refuses", {A}, true, 0, L"File read error", 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectVQ3690(3.5);
        L().m_CurrentRecord.VQBusNodeNumMax = 10;
        PickBusTab();
        WriteCfg(L"probe.cfg", c.kinds, c.withCount, c.count);
        platform::test::ClearMessageBoxes();
        LoadCfg(L"probe");
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        EXPECT_EQ(Working().GetSize(), c.entries);
        EXPECT_EQ(L().m_CurrentRecord.m_BusNodeCount, c.nodes);
        ExpectConsistent();
        DestroyMain();
    }
}

// What the Modbus page saves it loads back, also a layout whose first node is a Modbus node (the nodes before it
// deleted).
TEST_F(BusFileTest, ModbusFirst_SavedLayoutLoadsBack)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_ALL));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_MODBUS));
    ASSERT_TRUE(PickNode(0));
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_SEL));
    const std::vector<int> layout = Kinds();
    ASSERT_FALSE(layout.empty());
    ASSERT_EQ(layout[0], SENSOR_MODBUS);
    SaveCfg(L"modbus_first");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));

    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_ALL));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_TILT));
    ASSERT_NE(Kinds(), layout);
    platform::test::ClearMessageBoxes();
    LoadCfg(L"modbus_first");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File read successfully"}));
    EXPECT_EQ(Kinds(), layout);
    ExpectConsistent();
}

// A file cut short (its header counts more entries than it holds) is refused whole, naming the file.
TEST_F(BusFileTest, Load_MissingSections_RefusedNamingTheFile)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    const std::vector<int> before = Kinds();
    WriteCfg(L"cut.cfg", {SENSOR_BUS_TILT_A, SENSOR_BUS_CUSTOM}, true, 5);
    platform::test::ClearMessageBoxes();
    LoadCfg(L"cut");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File read error\ncut.cfg\nSensor 3 of 5 is missing."}));
    EXPECT_EQ(Kinds(), before);
    ExpectConsistent();
}

// A layout built on one logger goes to another through a file and Apply, and comes back through the readers.
TEST_F(BusFileTest, RoundTrip_BuildSaveLoadElsewhereApplyReadBack)
{
    ConnectVQ3690(3.5);
    PickBusTab();
    if (Checked(Page::IDC_INCR_SERIAL)) {
        ASSERT_TRUE(Click(Page::IDC_INCR_SERIAL));
    }
    // Build: the tilt node alone, then a thermistor array, a pressure node with temperature and a Modbus node of
    // three channels.
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Menu(Page::IDC_EDIT_MENU, Page::ID_DEL_ALL));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_THERM));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_PRESSURE));
    ASSERT_TRUE(Click(Page::IDC_UNI_TMP));
    ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_MODBUS));
    ASSERT_TRUE(Click(Page::IDC_BI_TMP));
    ASSERT_TRUE(Click(Page::IDC_BI_TMP));
    ExpectConsistent();
    const std::vector<int> layout = Kinds();
    const std::vector<CString> rows = Entries(Page::IDC_NODE);
    ASSERT_EQ(rows.size(), 4u);
    SaveCfg(L"layout");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));

    // Another logger: one tilt node of its own.
    DestroyMain();
    sim::SimSettingsFixture other = sim::FixtureVQ3690Bus(3.5);
    other.sensors.resize(1);
    other.sensors[0].U16(53, 77).U8(55, 1).U16(56, 0);
    other.sensorCount = 1;
    ConnectTo(other);
    PickBusTab();
    ASSERT_EQ(Working().GetSize(), 1);
    platform::test::ClearMessageBoxes();
    LoadCfg(L"layout");
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File read successfully"}));
    EXPECT_EQ(Kinds(), layout);
    EXPECT_EQ(Entries(Page::IDC_NODE), rows);
    EXPECT_EQ(L().m_CurrentRecord.m_BusNodeCount, 4); // the Modbus head counts as a node
    ExpectConsistent();

    // Apply: the node list changed, so the erase warning comes; then the readers read the list back.
    L().m_CurrentRecord.m_MultiInterval = 0;
    L().m_DesiredIntervals[0].IntervalStructH = 1;
    AnswerNextMessageBox(IDYES);
    const size_t from = m_sim->Commands().size();
    ASSERT_TRUE(Click(Page::IDC_APPLY));
    ASSERT_NE(L().GetUploadMask(), 0u);
    ASSERT_TRUE(RunUntilReadAfterWrite(
        *m_sim, from, kLongWait, [&] { return SettingsRead(); },
        [&] { return AsRead().GetSize() == (INT_PTR)layout.size(); }))
        <<
        [&] {
            std::string out = "read back " + std::to_string(AsRead().GetSize()) + ":";
            for (INT_PTR i = 0; i < AsRead().GetSize(); ++i)
                out += " " + std::to_string(AsRead()[i]->SensorType) + "/" + std::to_string(AsRead()[i]->NodeSensorNum);
            out += "\n";
            for (const auto& b : BoxTexts())
                out += "box: " + b.ToUtf8() + "\n";
            return out + "status: " + StatusLine().ToUtf8();
        }();
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
    PickLogging();
    PickBusTab();
    std::vector<int> readBack;
    for (INT_PTR i = 0; i < AsRead().GetSize(); ++i)
        readBack.push_back(AsRead()[i]->SensorType);
    EXPECT_EQ(readBack, layout);
    EXPECT_EQ(Entries(Page::IDC_NODE), rows);
    EXPECT_EQ(L().BusSensorListChanged(), 0);
}

// The VQ3810 keeps both groups in one file, its other channels first, and reports no node maximum. Its File button
// is off, so the page's operations are called as the button would call them.
TEST_F(BusFileTest, VQ3810_BothGroupsInTheFile)
{
    CFile marker;
    ASSERT_TRUE(marker.Open(L"\\My Documents\\Morvane\\skinny.ini", CFile::modeCreate | CFile::modeWrite));
    marker.Close();
    auto connect = [&](bool otherChannels) {
        DestroyMain();
        sim::SimSettingsFixture f = sim::FixtureVQ3810();
        for (int i : {3, 4})
            f.sensors[i].U8(55, 2);
        f.sensors.push_back(sim::SimSensorRecord(12).U16(53, 10).U8(55, 2));
        f.sensors.push_back(sim::SimSensorRecord(13).U16(53, 10).U8(55, 2));
        if (!otherChannels)
            f.sensors.erase(f.sensors.begin(), f.sensors.begin() + 3);
        ConnectTo(f);
        PickBusTab(4);
        platform::test::ClearMessageBoxes();
    };
    const int A = SENSOR_BUS_TILT_A, B = SENSOR_BUS_TILT_B;

    // Only nodes: saved, cut to the first node, loaded back whole.
    connect(false);
    SaveCfg(L"nodes", true);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File saved.\nVW, TH and IPI sensors config saved."}));
    AnswerNextMessageBox(IDYES);
    P()->DeleteAllNodes();
    ASSERT_EQ(Working().GetSize(), 2);
    platform::test::ClearMessageBoxes();
    LoadCfg(L"nodes", true);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File read successfully\nVW, TH and IPI sensors updated."}));
    EXPECT_EQ(Kinds(), (std::vector<int>{A, B, A, B}));
    EXPECT_EQ(Entries(Page::IDC_NODE), (std::vector<CString>{L"9 A,B", L"10 A,B"}));
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 4);
    ExpectConsistent();

    // A file of both groups goes to a logger of nodes only: the other channels join its analog list.
    connect(true);
    const INT_PTR others = L().m_DesiredSensors.GetSize();
    ASSERT_EQ(others, 3);
    SaveCfg(L"both", true);
    connect(false);
    LoadCfg(L"both", true);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"File read successfully\nVW, TH and IPI sensors updated."}));
    EXPECT_EQ(L().m_DesiredSensors.GetSize(), others);
    EXPECT_EQ(Kinds(), (std::vector<int>{A, B, A, B}));
    EXPECT_EQ(L().m_CurrentRecord.SensorNumVWT, 3);
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 7);
    ExpectConsistent();
}

} // namespace
