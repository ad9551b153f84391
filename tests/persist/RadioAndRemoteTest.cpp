/*
 * Exercises how CConfigFile saves and loads the radio settings and the remote node list, comparing
 * records as well as the exact text on disk. The radio tests put a module type into the fake
 * logger's record, run a save or a load, and then look at the settings record, the file and the
 * message texts gathered by a replaced message box handler. The remote tests pass a list of heap
 * records through a save, load or import, and also watch the logger's record, because the last
 * used network ID and the node count travel through it.
 */
#include <vector>

#include "PersistTestSupport.h"
#include "persist/ConfigFile.h"
#include "platform/MessageBox.h"

using persist_test::FakeLogger;
using persist_test::TempRootTest;

namespace {

const wchar_t kRadio[] = L"\\My Documents\\Morvane\\radio.ini";
const wchar_t kRemote[] = L"\\My Documents\\Morvane\\remote.ini";

typedef CTypedPtrArray<CPtrArray, CRemoteNodeRecord*> NodeList;

// Reads the file back through CIniFile rather than as text, and keeps the order of the keys. A
// file that does not open gives an empty vector, so a comparison with the expected names fails
// instead of the helper.
std::vector<std::string> Keys(const wchar_t* path, const wchar_t* sec)
{
    CIniFile ini;
    std::vector<std::string> out;
    if (!ini.Open(path, FALSE, TRUE))
        return out;
    CStringArray keys;
    ini.GetSectionKeys(sec, keys);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i)
        out.push_back(keys[i].ToNarrow());
    ini.Close(FALSE);
    return out;
}

class RadioFileTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        cfg.SetLoggerView(log.View());
        cfg.SetPath(kRadio);
        // The handler stands in for the window: it records the text and answers IDOK at once, so a
        // refused load runs on without a user. It captures this, so it must be taken out again
        // before the fixture is destroyed.
        m_previousBoxHandler = platform::SetMessageBoxHandler([this](const wchar_t* text, const wchar_t*, UINT type) {
            shown.push_back(CString(text).ToNarrow());
            EXPECT_EQ(type, MB_OK);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxHandler(m_previousBoxHandler); // the window backend's, for the tests after this one
        TempRootTest::TearDown();
    }
    FakeLogger log;
    CConfigFile cfg;
    std::vector<std::string> shown;
    platform::MessageBoxHandler m_previousBoxHandler;
};

class RemoteListTest : public TempRootTest {
protected:
    void SetUp() override
    {
        TempRootTest::SetUp();
        cfg.SetLoggerView(log.View());
    }
    void TearDown() override
    {
        // A CTypedPtrArray does not delete what its pointers refer to, so the list is emptied
        // through the list wrapper instead of being left to the array's destructor.
        CRemoteNodeListRef(nodes).Clear();
        TempRootTest::TearDown();
    }
    // The fixed values reappear literally in the expected file text of the save test (Label=L,
    // LoggerID=7, NetID=12), so a change here needs the same change there. Only the serial and the
    // connection result differ between nodes.
    CRemoteNodeRecord* Node(const wchar_t* serial, int result)
    {
        CRemoteNodeRecord* n = new CRemoteNodeRecord();
        n->SerialNum = serial;
        n->Label = L"L";
        n->LoggerID = DEVICE_VQ3460;
        n->NetID = 12;
        n->ConSuccess = result;
        return n;
    }
    FakeLogger log;
    CConfigFile cfg;
    NodeList nodes;
};

} // namespace

TEST_F(RadioFileTest, Save_KeySetFollowsLoggerModuleFamily)
{
    CRadioNetworkRecord rec;
    log.rec.m_Radio.ModuleType = 20;
    rec.ModuleType = 20;
    ASSERT_TRUE(cfg.SaveRadioSettings(&rec));
    EXPECT_EQ(Keys(kRadio, L"RADIO_MODULE"), std::vector<std::string>{"ModuleType"});
    EXPECT_EQ(
        Keys(kRadio, L"RADIO_SETTINGS"),
        (std::vector<std::string>{"BaseSerialNumHigh", "BaseSerialNumLow", "XBP24Freq", "NetworkID", "RetryNum",
                                  "PowerLevel", "CharTimeOut", "APIMode", "NonRouting", "EndDevice", "DelaySlot"}));
    // Only the logger's type changes; rec.ModuleType is still 20. The different key list below
    // therefore shows that the logger's module type, not the record's, selects the keys.
    log.rec.m_Radio.ModuleType = 201;
    ASSERT_TRUE(cfg.SaveRadioSettings(&rec));
    EXPECT_EQ(Keys(kRadio, L"RADIO_SETTINGS"),
              (std::vector<std::string>{"BaseSerialNumHigh", "BaseSerialNumLow", "HP900FreqHigh", "HP900FreqLow",
                                        "HP900MaskHigh", "HP900MaskLow", "NetworkID", "PreambleID", "RetryNum",
                                        "PowerLevel", "CharTimeOut", "APIMode", "MultiTransmit", "NetHops", "APIRXInd",
                                        "TXOptions", "DelaySlot"}));
    // The mask was not set by this test, so this is the record's initial value: 0xFFF7FFFF read as
    // a signed 32-bit number is -524289, written with ten digits after the sign.
    EXPECT_NE(ReadBytes(kRadio).find("HP900MaskLow=-0000524289\r\n"), std::string::npos);
}

TEST_F(RadioFileTest, Load_ModuleTypeCheck_Table)
{
    // Types need not be equal to be accepted: logger 24 takes a file of type 20, and logger 3
    // takes 0 or 9. Equality is not enough either, as 50 with 50 is refused as unknown.
    struct Case {
        int loggerType, fileType;
        const char* message; // null: accepted
    } cases[] = {
        {3, 0, nullptr},   {3, 9, nullptr},          {3, 20, "Module Type mismatch."},
        {24, 20, nullptr}, {202, 201, nullptr},      {202, 9, "Module Type mismatch."},
        {82, 81, nullptr}, {0, 1, "Unknown Module"}, {50, 50, "Unknown Module"},
    };
    for (const Case& c : cases) {
        CString text;
        text.Format(L"[RADIO_MODULE]\r\nModuleType=%d\r\n[RADIO_SETTINGS]\r\nNetworkID=77\r\n", c.fileType);
        WriteBytes(kRadio, text.ToNarrow());
        log.rec.m_Radio.ModuleType = static_cast<BYTE>(c.loggerType);
        CRadioNetworkRecord rec;
        // 5 marks an untouched record. An accepted file replaces it with 77, a refused one has to
        // leave it.
        rec.NetworkID = 5;
        shown.clear();
        BOOL ok = cfg.LoadRadioSettings(&rec);
        EXPECT_EQ(ok != FALSE, c.message == nullptr) << c.loggerType << "/" << c.fileType;
        if (c.message) {
            // Fatal on purpose, because the next line indexes the first message.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.message);
            EXPECT_EQ(rec.NetworkID, 5);
        } else {
            EXPECT_EQ(rec.NetworkID, 77);
        }
    }
}

// A value outside its setting's range (a byte field would wrap: 260 to 4, 267 to 11) refuses the whole file with a
// message naming the key; the record and the file stay as they were.
TEST_F(RadioFileTest, Load_ValueOutOfItsRange_RefusedNamingTheKey_Table)
{
    // The upper limit of NetworkID depends on the module type: 32768 is refused for type 3, while
    // 65535 passes for type 20. The last row is the mask in the form the writer gives it, so the
    // sign and the leading zeros must be readable.
    const struct {
        int type;
        const char* line;
        const char* message; // null: accepted
    } cases[] = {
        {3, "PowerLevel=9", "PowerLevel=9 is out of range (0 - 4)."},
        {3, "PowerLevel=260", "PowerLevel=260 is out of range (0 - 4)."},
        {3, "NetworkID=-5", "NetworkID=-5 is out of range (0 - 32767)."},
        {3, "NetworkID=32768", "NetworkID=32768 is out of range (0 - 32767)."},
        {20, "NetworkID=65535", nullptr},
        {20, "RetryNum=267", "RetryNum=267 is out of range (0 - 10)."},
        {20, "EndDevice=16", "EndDevice=16 is out of range (0 - 15)."},
        {3, "DelaySlot=5", nullptr},
        {3, "HP900MaskLow=-0000524289", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The valid PowerLevel=3 stands before the tested line, so a reader that stored values as
        // it went would leave 3 in the record instead of 2. In the PowerLevel rows the key occurs
        // twice, and the expected message quotes the second value.
        const std::string file = "[RADIO_MODULE]\r\nModuleType=" + std::to_string(c.type) +
                                 "\r\n\r\n[RADIO_SETTINGS]\r\nPowerLevel=3\r\n" + c.line + "\r\n\r\n";
        WriteBytes(kRadio, file);
        log.rec.m_Radio.ModuleType = static_cast<BYTE>(c.type);
        CRadioNetworkRecord rec;
        rec.NetworkID = 5;
        rec.PowerLevel = 2;
        shown.clear();
        const BOOL ok = cfg.LoadRadioSettings(&rec);
        if (c.message) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(shown, std::vector<std::string>{c.message});
            EXPECT_EQ(rec.NetworkID, 5);
            EXPECT_EQ(rec.PowerLevel, 2);
            // A successful load rewrites the file, so unchanged bytes show that the refusal came
            // before that step.
            EXPECT_EQ(ReadBytes(kRadio), file);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(shown.empty());
        }
    }
}

// A value holding a DEL reads as the writer would write it (without the DEL): loading it twice, across the rewrite of
// the first load, gives the same value.
TEST_F(RadioFileTest, Load_ValueWithDel_ReadsAsItIsWritten)
{
    // The literal is split after \x7F because a hex escape takes in every hex digit that follows;
    // joined, 0040 would become part of the escape.
    WriteBytes(kRadio, "[RADIO_MODULE]\r\nModuleType=3\r\n\r\n[RADIO_SETTINGS]\r\nBaseSerialNumHigh=13A2\x7F"
                       "0040\r\n\r\n");
    log.rec.m_Radio.ModuleType = 3;
    CRadioNetworkRecord rec;
    ASSERT_TRUE(cfg.LoadRadioSettings(&rec));
    EXPECT_EQ(rec.xBeeBaseSerialNumHigh, CString(L"13A20040"));
    CRadioNetworkRecord again;
    ASSERT_TRUE(cfg.LoadRadioSettings(&again));
    EXPECT_EQ(again.xBeeBaseSerialNumHigh, rec.xBeeBaseSerialNumHigh);
}

TEST_F(RadioFileTest, RoundTrip_MaskAndDefaultsForMissingKeys)
{
    CRadioNetworkRecord rec;
    rec.HP900MaskLow = static_cast<int>(0xFFF7FFFFu);
    rec.HP900FreqHigh = 0x12345678;
    rec.PreambleID = 6;
    log.rec.m_Radio.ModuleType = 1;
    rec.ModuleType = 1;
    ASSERT_TRUE(cfg.SaveRadioSettings(&rec));
    CRadioNetworkRecord back;
    // A new record already holds the mask that was saved, so without this zero the check below
    // would pass even if the load never set the field.
    back.HP900MaskLow = 0;
    ASSERT_TRUE(cfg.LoadRadioSettings(&back));
    EXPECT_EQ(static_cast<DWORD>(back.HP900MaskLow), 0xFFF7FFFFu);
    EXPECT_EQ(back.HP900FreqHigh, 0x12345678);
    EXPECT_EQ(back.PreambleID, 6);
    const std::string once = ReadBytes(kRadio);
    ASSERT_TRUE(cfg.LoadRadioSettings(&back)); // loading rewrites the file: the same text again
    EXPECT_EQ(ReadBytes(kRadio), once);

    // A file of another kind counts as type 1 and gives the reader's defaults.
    WriteBytes(kRadio, "[Other]\r\nX=1\r\n");
    // The logger's type is still 1, so the file without a module section passes the type check.
    // back holds the values of the earlier load, which the defaults have to overwrite.
    ASSERT_TRUE(cfg.LoadRadioSettings(&back));
    EXPECT_EQ(back.NetworkID, 32767);
    EXPECT_EQ(back.RetryNum, 1);
    EXPECT_EQ(back.CharTimeOut, 10);
    EXPECT_EQ(back.HP900MaskLow, -524289);
    EXPECT_EQ(back.xBeeBaseSerialNumHigh, L"");
}

TEST_F(RemoteListTest, Save_SectionsInOrderAndResultsClearedUnlessKept)
{
    WriteBytes(kRemote, "[Old]\r\nX=1\r\n");
    nodes.Add(Node(L"100", 1));
    nodes.Add(Node(L"200", 2));
    nodes.Add(Node(L"300", 1));
    log.rec.m_Radio.NetIDlastUsed = 44;
    ASSERT_EQ(cfg.SaveRemoteNodes(nodes, kRemote, 2, FALSE), 1);
    const std::string text = ReadBytes(kRemote);
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the text starts with this block. LastSel is the third argument of the save,
    // NetIDlastUsed comes from the logger's record.
    EXPECT_EQ(text.rfind("[REMOTE_NODE_NUMBER]\r\nNodeNumber=3\r\nLastSel=2\r\nNetIDlastUsed=44\r\n\r\n"
                         "[REMOTE_NODE_0]\r\nNode=0\r\nRemoteSerialNumHigh=00000000\r\nRemoteSerialNumLow=00000000\r\n"
                         "SerialNum=100\r\nLoggerID=7\r\nDownloadTime=\r\nLabel=L\r\nNetID=12\r\nAutoDownload=0\r\n"
                         "ConSuccess=0\r\n\r\n[REMOTE_NODE_1]",
                         0),
              0u);
    EXPECT_EQ(text.find("[Old]"), std::string::npos);
    // Saving without keeping results also clears them in the caller's records, not just in the
    // file.
    EXPECT_EQ(nodes[1]->ConSuccess, 0);

    // The previous save set this to 0, so a result is needed again to show that TRUE keeps it.
    nodes[1]->ConSuccess = 2;
    ASSERT_EQ(cfg.SaveRemoteNodes(nodes, kRemote, 0, TRUE), 1);
    EXPECT_NE(ReadBytes(kRemote).find("[REMOTE_NODE_1]\r\nNode=1\r\n"), std::string::npos);
    EXPECT_NE(ReadBytes(kRemote).find("SerialNum=200\r\nLoggerID=7\r\nDownloadTime=\r\nLabel=L\r\nNetID=12\r\n"
                                      "AutoDownload=0\r\nConSuccess=2\r\n"),
              std::string::npos);
}

TEST_F(RemoteListTest, Load_MissingSectionsDefaultsAndNegativeCount)
{
    // The count says 2 but only node 0 has a section. The load still succeeds and makes the second
    // node from defaults: empty texts, NetID -1, LoggerID 0.
    WriteBytes(kRemote, "[REMOTE_NODE_NUMBER]\r\nNodeNumber=2\r\nLastSel=1\r\nNetIDlastUsed=9\r\n"
                        "[REMOTE_NODE_0]\r\nNode=7\r\nSerialNum=55\r\nConSuccess=1\r\n");
    // A load replaces the list, so this node must be gone and the size is 2, not 3.
    nodes.Add(Node(L"old", 0));
    int lastSel = -5;
    ASSERT_EQ(cfg.LoadRemoteNodes(nodes, kRemote, &lastSel, TRUE), 1);
    ASSERT_EQ(nodes.GetSize(), 2);
    EXPECT_EQ(lastSel, 1);
    EXPECT_EQ(log.rec.m_Radio.NetIDlastUsed, 9);
    EXPECT_EQ(log.rec.m_nRemoteNodeCount, 2);
    EXPECT_EQ(nodes[0]->SerialNum, L"55");
    EXPECT_EQ(nodes[0]->ConSuccess, 1);
    EXPECT_EQ(nodes[1]->SerialNum, L"");
    EXPECT_EQ(nodes[1]->RemoteSerialNumHigh, L"");
    EXPECT_EQ(nodes[1]->NetID, -1);
    EXPECT_EQ(nodes[1]->LoggerID, 0);

    // The file still says ConSuccess=1; the last argument decides whether results are taken over.
    ASSERT_EQ(cfg.LoadRemoteNodes(nodes, kRemote, &lastSel, FALSE), 1);
    EXPECT_EQ(nodes[0]->ConSuccess, 0);

    // A negative count is a successful load of an empty list, yet it leaves the logger's node
    // count at 4.
    WriteBytes(kRemote, "[REMOTE_NODE_NUMBER]\r\nNodeNumber=-1\r\n");
    log.rec.m_nRemoteNodeCount = 4;
    ASSERT_EQ(cfg.LoadRemoteNodes(nodes, kRemote, &lastSel, TRUE), 1);
    EXPECT_EQ(nodes.GetSize(), 0);
    EXPECT_EQ(log.rec.m_nRemoteNodeCount, 4);

    // In contrast to the negative count, a count that is no number and a missing file both return
    // 0 and leave the list as it was.
    nodes.Add(Node(L"keep", 0));
    WriteBytes(kRemote, "[REMOTE_NODE_NUMBER]\r\nNodeNumber=x\r\n");
    EXPECT_EQ(cfg.LoadRemoteNodes(nodes, kRemote, &lastSel, TRUE), 0);
    EXPECT_EQ(cfg.LoadRemoteNodes(nodes, L"\\My Documents\\Morvane\\none.ini", &lastSel, TRUE), 0);
    ASSERT_EQ(nodes.GetSize(), 1);
}

TEST_F(RemoteListTest, Import_AppendsWithoutResultsOrListValues)
{
    WriteBytes(kRemote, "[REMOTE_NODE_NUMBER]\r\nNodeNumber=1\r\nNetIDlastUsed=9\r\n"
                        "[REMOTE_NODE_0]\r\nSerialNum=77\r\nConSuccess=2\r\n");
    // An import appends: this node stays in front, and the imported one comes without its result
    // of 2. The file's NetIDlastUsed=9 must not replace the logger's 3.
    nodes.Add(Node(L"first", 1));
    log.rec.m_Radio.NetIDlastUsed = 3;
    ASSERT_EQ(cfg.ImportRemoteNodes(nodes, kRemote), 1);
    ASSERT_EQ(nodes.GetSize(), 2);
    EXPECT_EQ(nodes[0]->SerialNum, L"first");
    EXPECT_EQ(nodes[1]->SerialNum, L"77");
    EXPECT_EQ(nodes[1]->ConSuccess, 0);
    EXPECT_EQ(log.rec.m_Radio.NetIDlastUsed, 3);
}
