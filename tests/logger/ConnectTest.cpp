// The connection end to end: the worker thread connects to the simulated logger over the pseudo-terminal and posts to
// a hidden window on the user-interface thread. A first connection of a VQ3520B reads the settings with the model's
// reader and writes a cache file; a second one over the radio link loads that file instead of reading the image. Then
// the cache choice, a cache file that does not load, the failures of the connection (no logger, boot loader, no device
// chosen, another logger, the port gone) and the idle refresh noticing a lost and an exchanged logger.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "LoggerTestSupport.h"
#include "logger/CommWorker.h"
#include "persist/AppSettings.h"
#include "persist/CacheHelpers.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/TestDriver.h"
#include "platform/Thread.h"
#include "platform/Window.h"
#include "tests/sim/SimConnect.h"
#include "tests/sim/SimDownload.h"
#include "tests/sim/SimModelSettings.h"
#include "tests/sim/SimPages.h"
#include "tests/sim/SimSettings.h"
#include "tests/support/RecordingWnd.h"

using loggertest::LoggerSimTest;
using sim::SimFault;

namespace {

constexpr int kSensors = 10;
constexpr int kImageRadioFitted = 464;       // settings image: a radio module is fitted
constexpr int kImageCalConfigAdvanced = 837; // settings image: bit 0 the advanced sensor mode
constexpr int kImageRadioBand = 496;         // settings image: the radio's frequency band (float, MHz)
const char kSerial[] = "VQ-4711";
const wchar_t kCachePattern[] = L"VQ3520B_VQ-4711_3.12_2.67_*.ini";

typedef std::pair<WPARAM, LPARAM> Code;

using test_support::CRecordingWnd;

// The cache files of the test's device root (Linux paths).
std::vector<std::string> CacheFiles()
{
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(CString(persist::kDefaultCacheFolder) + L"\\" + kCachePattern, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(CString(fd.cFileName).ToUtf8());
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return names;
}

std::string CacheFolderPath()
{
    return platform::ToLinuxPath(persist::kDefaultCacheFolder);
}

class ConnectTest : public LoggerSimTest {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/morvane-connect-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        platform::SetDeviceRootForTest(m_root);
        platform::ReloadRegistryForTest();
        persist::SetActiveSettings(&m_settings);
        LoggerSimTest::SetUp();
        logger.CloseLoggerPort(); // the worker opens it
        sim.SetSerialNumber(kSerial);
        ApplySettings(sim);
        platform::test::Install();
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Main", WS_POPUP, CRect(0, 0, 40, 40), nullptr, 0));
    }

    void TearDown() override
    {
        logger.StopWorker();
        if (m_second) {
            m_second->StopWorker();
            m_second.reset();
        }
        wnd.DestroyWindow();
        platform::PumpMessages(0);
        platform::test::Uninstall();
        LoggerSimTest::TearDown();
        persist::SetActiveSettings(nullptr);
        platform::SetDeviceRootForTest("");
        platform::ReloadRegistryForTest();
        std::filesystem::remove_all(m_root);
    }

    // A VQ3520B with ten VW sensors, its serial number in the image as in "SN".
    static void ApplySettings(sim::SimLogger& s)
    {
        sim::SimSettingsFixture f;
        f.model = "VQ3520B";
        f.sensorsPerPage = 5; // ten records on the two pages of the image's geometry
        // A radio is fitted (a logger reached over the radio link has one), and the sensors read in the advanced
        // mode: a cache file of a logger without either never loads.
        f.image.U8(kImageRadioFitted, 1).U8(kImageCalConfigAdvanced, 1).F32(kImageRadioBand, 902.0f);
        for (int i = 0; i < kSensors; ++i)
            f.sensors.push_back(sim::SimSensorRecord::VW("P" + std::to_string(i + 1), 0.01f * (i + 1), i + 1));
        f.Apply(s);
        sim::AnswerAsLogger(s, kSerial);
    }

    void Start(CLogger& l)
    {
        l.m_Serial.m_nPort = test_support::kSimPort;
        l.SetStatusWnd(&wnd);
        l.StartWorker(&wnd);
    }

    bool RunUntil(const std::function<bool()>& done, DWORD ms = 120000) { return platform::test::Run(ms, done); }
    // What happened, for a failure's message: the status codes and the command lines.
    std::string Trace() const
    {
        std::string text = "state " + std::to_string(logger.m_Serial.m_nState.load()) + "; posts";
        for (const Code& c : wnd.m_status)
            text += " " + std::to_string(c.first) + "/" + std::to_string(c.second);
        text += "; lines";
        for (const std::string& l : sim.Commands())
            text += " [" + l + "]";
        return text;
    }
    bool Idle(CLogger& l) { return l.m_Serial.m_nState == STATE_IDLE && wnd.Saw(STATUS_CONNECTED, CONNECTED_ANSWERED); }

    // The commands received from the first one that begins with from on.
    std::vector<std::string> CommandsFrom(const std::string& from) const
    {
        const std::vector<std::string> all = sim.Commands();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(from, 0) == 0)
                return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
        return {};
    }

    // A new program run over the radio link: the hub answers first (state 46 and its idle state); the remote
    // connection (not built here) names the logger's type, then the settings read runs (request 0x3000000, state 4).
    // Returns the second logger object; the read has been asked for (the command log starts with it).
    CLogger& ReadOverTheRadioLink(int deviceType = DEVICE_VQ3520B)
    {
        logger.StopWorker();
        m_second = std::make_unique<CLogger>();
        CLogger& l = *m_second;
        l.m_Serial.m_bRadioLink = 1;
        // On the radio link the handheld sits on the hub: its radio module answers in AT command mode after every
        // connection reset, then passes the logger's traffic on.
        sim.EnableRadioModule(true);
        sim.SetRadioGuardTime(100);
        for (const auto& [name, value] :
             {std::pair<const char*, const char*>{"VH", "1"}, {"RR", "1"}, {"PL", "4"}, {"D5", "5"}})
            sim.SetRadioParam(name, value);
        wnd.m_status.clear();
        Start(l);
        EXPECT_TRUE(RunUntil([&] { return l.m_Serial.m_nState == STATE_REMOTE_IDLE; }));
        sim.ClearCommands();
        l.m_Serial.m_nDeviceType = deviceType;
        EXPECT_TRUE(RunUntil([&] { return l.PostRequest(REQUEST_STATUS_REFRESH) == 1; }));
        return l;
    }

    // Connects once (the read from the logger writes the cache file) and stops the worker: the file's name, or an
    // empty name when not exactly one file was written.
    std::string ConnectAndTakeCacheFile()
    {
        Start(logger);
        EXPECT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
        logger.StopWorker();
        const std::vector<std::string> files = CacheFiles();
        EXPECT_EQ(1u, files.size());
        return files.size() == 1 ? files[0] : std::string();
    }

    std::string m_root;
    CAppSettings m_settings;
    CRecordingWnd wnd;
    std::unique_ptr<CLogger> m_second;
};

// The first VQ3520: two vibrating-wire sensors on its first sensor page.
sim::SimSettingsFixture FixtureVQ3520()
{
    sim::SimSettingsFixture f;
    f.model = "VQ3520";
    f.sensorsPerPage = 5;
    for (int i = 0; i < 2; ++i)
        f.sensors.push_back(sim::SimSensorRecord::VW("P" + std::to_string(i + 1), 0.01f * (i + 1), i + 1));
    return f;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

} // namespace

// ---- First and second connection -----------------------------------------------------------------------------------

TEST_F(ConnectTest, FirstConnection_ReadsWithTheModelReaderAndWritesACacheFile)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();

    // Port open, reset, the first identification pass, identified, the read from the logger, its family code, the
    // progress display closed, connected.
    EXPECT_TRUE(wnd.InOrder({{1, 1}, {3, 0}, {4, 0}, {4, 1}, {8, 0}, {47, 0}, {8, 400}, {33, 0}, {7, 0}}));
    EXPECT_FALSE(wnd.Saw(STATUS_SETTINGS, SETTINGS_CACHE_FOUND)); // the cable does not consult the cache for this model
    EXPECT_FALSE(wnd.Saw(STATUS_ERROR, 0));
    EXPECT_EQ(DEVICE_VQ3520B, logger.m_Serial.m_nDeviceType.load());
    EXPECT_EQ(1, logger.m_Serial.m_bConnected.load());
    EXPECT_EQ(1u, logger.m_CurrentRecord.m_SettingsValid);
    EXPECT_EQ(CString(L"VQ-4711"), logger.m_CurrentRecord.SerialNumber);
    EXPECT_EQ(kSensors, logger.m_CurrentSensors.GetSize());
    EXPECT_EQ(CACHE_NOT_CONSULTED, logger.m_CurrentRecord.m_CacheResult);

    // The wire: the reset's wake-up, then the first identification pass ("", "#", "# 20") and the second (the same,
    // then the banner request), the settings read, and the page logger's end: "#", "#", "# 20", the pointers, "# 0".
    const std::vector<std::string> lines = sim.Commands();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"", "#", "# 20", "", "#", "# 20"}),
              std::vector<std::string>(lines.begin(), lines.begin() + 6));
    EXPECT_EQ(1, CountPrefix(lines, "REB")); // one whole-image read
    const std::vector<std::string> tail = CommandsFrom("LS 2 20");
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ((std::vector<std::string>{"LS 2 20", "# 0"}), std::vector<std::string>(tail.begin(), tail.begin() + 2));

    // The cache file of the read, named by model, serial number, firmware, program version and counter.
    const std::vector<std::string> files = CacheFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(0u, files[0].rfind("VQ3520B_VQ-4711_3.12_2.67_", 0));
}

TEST_F(ConnectTest, SecondConnectionOverTheRadioLink_LoadsTheCacheFileInsteadOfTheImage)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    ASSERT_EQ(1u, CacheFiles().size());
    logger.StopWorker();

    CLogger& l = ReadOverTheRadioLink();
    ASSERT_TRUE(RunUntil([&] { return l.m_Serial.m_nState == STATE_IDLE && wnd.Saw(STATUS_PROGRESS_CLOSE, 0); }));

    EXPECT_EQ(CACHE_TAKEN, l.m_CurrentRecord.m_CacheResult);
    EXPECT_TRUE(wnd.InOrder({{8, 0}, {8, 200}, {8, 300}, {47, 0}, {33, 0}}));
    EXPECT_FALSE(wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_LOGGER));
    EXPECT_EQ(kSensors, l.m_CurrentSensors.GetSize());
    EXPECT_EQ(CString(L"VQ-4711"), l.m_CurrentRecord.SerialNumber);
    EXPECT_EQ(CString(L"VQ3520B_"), l.m_CurrentRecord.m_FilePrefix);
    EXPECT_EQ(1u, l.m_CurrentRecord.m_SettingsValid);
    EXPECT_FALSE(l.m_CurrentRecord.m_CacheStampText.IsEmpty());

    // Two EEPROM words (838 and 833, four bytes each), the serial number with its wake-up, the firmware, the
    // battery, the status record, then the wake-ups, the pointers and "# 0": no settings image, no sensor pages.
    // (A read the logger's reply missed is sent again: repeats of one command count once.)
    std::vector<std::string> lines = sim.Commands();
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const std::string& a, const std::string& b) { return a == b && a.rfind("LS", 0) == 0; }),
                lines.end());
    const std::vector<std::string> expected = {"RE 346", "RE 347", "RE 348", "RE 349",  "RE 341", "RE 342", "RE 343",
                                               "RE 344", "#",      "# 20",   "SN",      "F",      "B 3",    "LS 1 3 3",
                                               "#",      "#",      "# 20",   "LS 2 20", "# 0"};
    EXPECT_EQ(expected, lines);
}

TEST_F(ConnectTest, CachedConnection_ACounterWordNoCacheFileCanReach_RejectsNoFile)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    ASSERT_EQ(1u, CacheFiles().size());
    logger.StopWorker();
    // The word at 838 is erased but for its first byte: 0xFFFFFF0F, above every counter a cache file's name holds.
    sim.SetBytes(sim::SimMemory::Eeprom, 838, std::string("\x0F\xFF\xFF\xFF", 4));

    CLogger& l = ReadOverTheRadioLink();
    ASSERT_TRUE(RunUntil([&] { return l.m_Serial.m_nState == STATE_IDLE && wnd.Saw(STATUS_PROGRESS_CLOSE, 0); }))
        << Trace();
    EXPECT_EQ(CACHE_TAKEN, l.m_CurrentRecord.m_CacheResult);
    EXPECT_EQ(0, CountPrefix(sim.Commands(), "REB"));
    EXPECT_EQ(1u, CacheFiles().size());
}

// ---- The cache choice ----------------------------------------------------------------------------------------------

struct ChoiceCase {
    std::vector<std::string> files; ///< "<version>_<counter>" of each file, in creation order
    DWORD minCounter;
    int chosenCounter; ///< -1: none
};

TEST_F(ConnectTest, CacheChoice_NewestFittingCounterWhateverTheListingOrder)
{
    const ChoiceCase cases[] = {
        {{"2.67_1000", "2.67_2000"}, 1500, 2000},
        {{"2.67_1000"}, 1500, -1},
        {{"2.50_2000"}, 0, -1},
        {{"10.00_2000"}, 0, -1},
        {{"2.67_1000", "2.50_3000"}, 500, 1000}, // a newer file of another version hides no older fitting one
        {{"2.67_1000", "2.67_2000", "10.00_3000"}, 0, 2000},
        {{"2.67_2000", "2.67_1000"}, 2000, 2000},
    };
    CCommWorker worker;
    worker.m_pLogger = &logger;
    for (const ChoiceCase& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.files.front() << " .. min " << c.minCounter << " rev " << reversed);
            std::filesystem::remove_all(CacheFolderPath());
            std::filesystem::create_directories(CacheFolderPath());
            std::vector<std::string> files = c.files;
            if (reversed)
                std::reverse(files.begin(), files.end());
            for (const std::string& f : files)
                std::ofstream(CacheFolderPath() + "/VQ3520B_VQ-4711_3.12_" + f + ".ini") << "[EEPROM]\r\n";
            logger.m_CurrentRecord.m_CacheFileName.Empty();
            const int found = worker.FindSettingsCache(L"VQ3520B", L"VQ-4711", 3.12f, c.minCounter);
            EXPECT_EQ(c.chosenCounter >= 0 ? 1 : 0, found);
            if (c.chosenCounter >= 0) {
                CString name;
                name.Format(L"VQ3520B_VQ-4711_3.12_2.67_%d.ini", c.chosenCounter);
                EXPECT_EQ(name, logger.m_CurrentRecord.m_CacheFileName);
                EXPECT_EQ(persist::FormatSeconds2000(c.chosenCounter), logger.m_CurrentRecord.m_CacheStampText);
            }
        }
    }
}

TEST(CacheVersion, VersionAtLeast_Table)
{
    EXPECT_EQ(1, CCommWorker::VersionAtLeast(L"2.67", L"2.67"));
    EXPECT_EQ(1, CCommWorker::VersionAtLeast(L"2.68", L"2.67"));
    EXPECT_EQ(0, CCommWorker::VersionAtLeast(L"2.50", L"2.67"));
    EXPECT_EQ(0, CCommWorker::VersionAtLeast(L"10.00", L"2.67")); // another length
    EXPECT_EQ(0, CCommWorker::VersionAtLeast(L"2670", L"2.67"));  // no point
}

// ---- A cache file that does not load -------------------------------------------------------------------------------

// Damages of a good cache file: each must fail the whole load.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
};

// Sets the value of the key's line in a cache file's text, or removes the line when value is null.
void SetValue(std::string& text, const std::string& key, const char* value)
{
    const size_t at = text.find("\r\n" + key + "=");
    ASSERT_NE(std::string::npos, at) << key;
    const size_t end = text.find("\r\n", at + 2);
    if (value)
        text.replace(at + 2, end - at - 2, key + "=" + value);
    else
        text.erase(at, end - at);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConnectTest, DamagedCacheFile_IsNeverHalfApplied_TheModelReaderRuns)
{
    const std::string name = ConnectAndTakeCacheFile();
    ASSERT_FALSE(name.empty());
    const std::string path = CacheFolderPath() + "/" + name;
    const std::string good = ReadText(path);
    const Damage damages[] = {
        {"truncated", [](std::string& t) { t.resize(t.size() / 2); }},
        {"value out of range", [&](std::string& t) { SetValue(t, "SensorsPerPage", "99"); }},
        {"negative sensor count", [&](std::string& t) { SetValue(t, "SensorNumVWT", "-1"); }},
    };

    CCommWorker worker;
    worker.m_pLogger = &logger;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string text = good;
        d.apply(text);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        // What the logger object holds before: its record, lists and tables must come out as they went in.
        CLoggerRecord& r = logger.m_CurrentRecord;
        r.LoggerLabel = L"before";
        r.ResetWD = 7;
        r.SensorsPerPage = 3;
        const INT_PTR sensors = logger.m_CurrentSensors.GetSize();
        CSensorRecord* first = logger.m_CurrentSensors.GetAt(0);
        const CString firstLabel = first->SensorLabel;
        logger.m_ReadIntervals[0].IntervalStructIter = 12345;
        logger.m_Serial.m_nCompPageLen = 77;
        EXPECT_EQ(0, worker.LoadSettingsCacheFile(CString::FromUtf8(name)));
        EXPECT_EQ(CString(L"before"), r.LoggerLabel);
        EXPECT_EQ(7, r.ResetWD);
        EXPECT_EQ(3, r.SensorsPerPage);
        EXPECT_EQ(sensors, logger.m_CurrentSensors.GetSize());
        EXPECT_EQ(first, logger.m_CurrentSensors.GetAt(0));
        EXPECT_EQ(firstLabel, first->SensorLabel);
        EXPECT_EQ(12345, static_cast<int>(logger.m_ReadIntervals[0].IntervalStructIter));
        EXPECT_EQ(77, logger.m_Serial.m_nCompPageLen.load());
    }
    // The good file loads.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    EXPECT_EQ(1, worker.LoadSettingsCacheFile(CString::FromUtf8(name)));
    EXPECT_EQ(kSensors, logger.m_CurrentSensors.GetSize());
    EXPECT_EQ(CString(L"Dam crest"), logger.m_CurrentRecord.LoggerLabel);

    // End to end: a damaged file found over the radio link gives way to the model reader.
    std::string text = good;
    text.resize(text.size() / 2);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    CLogger& l = ReadOverTheRadioLink();
    ASSERT_TRUE(
        RunUntil([&] { return l.m_Serial.m_nState == STATE_IDLE && wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_LOGGER); }));
    EXPECT_TRUE(wnd.Saw(STATUS_SETTINGS, SETTINGS_CACHE_FOUND));
    EXPECT_FALSE(wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_CACHE));
    EXPECT_EQ(CACHE_READ_FROM_LOGGER, l.m_CurrentRecord.m_CacheResult);
    EXPECT_EQ(kSensors, l.m_CurrentSensors.GetSize());
    EXPECT_EQ(1, CountPrefix(sim.Commands(), "REB"));
}

// A cached connection places the record ring where the settings reader would: the page after the sensor pages that
// the device type's walk takes (ten records, five a page: page 2; twelve: page 3). A file written before the filler
// count was kept still loads, with the count of debug records, except on a VQ3690 from the firmware that counts
// fillers apart, which only the logger can answer: that file is not used (the settings are read from the logger).
TEST_F(ConnectTest, CachedConnection_PlacesTheRecordRingAfterTheSensorPages)
{
    const std::string name = ConnectAndTakeCacheFile();
    ASSERT_FALSE(name.empty());
    const std::string path = CacheFolderPath() + "/" + name;
    const std::string written = ReadText(path);
    ASSERT_NE(std::string::npos, written.find("\r\nSensorNUMInclNullConf=10\r\n"));

    struct Case {
        const char* what;
        int type;
        const char* firmware; // null: as written (3.12)
        const char* fillers;  // the SensorNUMInclNullConf line; null: removed
        int loaded;           // LoadSettingsCacheFile's result
        int firstDataPage;    // m_nMemoryStartPage afterwards
    } cases[] = {
        {"as written", DEVICE_VQ3520B, nullptr, "10", 1, 2},
        {"the fillers are not walked on a VQ3520B", DEVICE_VQ3520B, nullptr, "12", 1, 2},
        {"a VQ3690 walks its fillers", DEVICE_VQ3690, "3.60e+00", "12", 1, 3},
        {"old file", DEVICE_VQ3520B, nullptr, nullptr, 1, 2},
        {"old file of a VQ3690 counting fillers with its sensors", DEVICE_VQ3690, nullptr, nullptr, 1, 2},
        {"old file of a VQ3690 counting fillers apart", DEVICE_VQ3690, "3.50e+00", nullptr, 0, 7},
    };
    CCommWorker worker;
    worker.m_pLogger = &logger;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = written;
        if (c.firmware)
            SetValue(text, "Firmware", c.firmware);
        SetValue(text, "SensorNUMInclNullConf", c.fillers);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        logger.m_Serial.m_nDeviceType = c.type;
        logger.m_CurrentRecord.m_nMemoryStartPage = 7; // what the logger object held before
        EXPECT_EQ(c.loaded, worker.LoadSettingsCacheFile(CString::FromUtf8(name)));
        EXPECT_EQ(c.firstDataPage, logger.m_CurrentRecord.m_nMemoryStartPage);
    }
}

// ---- Failures of the connection ------------------------------------------------------------------------------------

TEST_F(ConnectTest, NoLogger_StaysInStateThreeAndKeepsTrying)
{
    sim::Vanish(sim);
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return wnd.Status(STATUS_CONNECTING, IDENTIFY_NO_LOGGER) >= 3; }));
    EXPECT_EQ(STATE_CONNECT, logger.m_Serial.m_nState.load());
    EXPECT_FALSE(wnd.Saw(STATUS_CONNECTING, IDENTIFY_DONE));
    EXPECT_EQ(0, logger.m_Serial.m_bConnected.load());
    // The logger comes back: the next attempt identifies it.
    sim::Reappear(sim);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
}

TEST_F(ConnectTest, Bootloader_IsReportedOnceAndTheStateStays)
{
    sim.SetBootloader(true);
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return wnd.Saw(STATUS_BOOTLOADER, 0) && CountPrefix(sim.Commands(), "") > 12; }));
    EXPECT_EQ(STATE_CONNECT, logger.m_Serial.m_nState.load());
    EXPECT_EQ(1, wnd.Status(STATUS_BOOTLOADER, 0));
    EXPECT_FALSE(wnd.Saw(STATUS_SETTINGS, SETTINGS_STARTED));
}

TEST_F(ConnectTest, NoDeviceChosen_PostsPortClosedAndNeverTouchesThePort)
{
    logger.m_Serial.m_bPortSelected = 0;
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return wnd.Status(STATUS_PORT, PORT_NOT_AVAILABLE) >= 4; }));
    EXPECT_EQ(0, logger.m_Serial.IsPortOpen());
    EXPECT_TRUE(sim.ReceivedBytes().empty());
    EXPECT_EQ(STATE_OPEN_PORT, logger.m_Serial.m_nState.load());
    // The stop ends the loop at once.
    const DWORD start = GetTickCount();
    logger.StopWorker();
    EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST_F(ConnectTest, SerialChecks_AnotherLoggerFailsLikeNoAnswer)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    logger.StopWorker(); // the checks run on this thread now
    logger.m_Serial.m_bStop = 0;
    ASSERT_EQ(1, logger.m_Serial.OpenPort(test_support::kSimPort, 115200));
    int changed = 5;
    EXPECT_EQ(1, logger.CheckSerialUnchanged(&changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(1, logger.CheckSerialSingleChannel(&changed));

    sim::AnswerAsLogger(sim, "VQ-9999");
    EXPECT_EQ(0, logger.CheckSerialUnchanged(&changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(0, logger.CheckSerialSingleChannel(&changed));
    EXPECT_EQ(1, changed);
    EXPECT_EQ(CString(L"VQ-9999"), logger.m_CurrentRecord.SerialNumber); // the "SN" read keeps what it read

    sim::Vanish(sim);
    EXPECT_EQ(0, logger.CheckSerialUnchanged(&changed));
    EXPECT_EQ(0, changed);
    EXPECT_EQ(0, logger.CheckSerialSingleChannel(&changed));
    EXPECT_EQ(0, changed);
    EXPECT_TRUE(logger.ReadSerialWithWake().IsEmpty());
}

TEST_F(ConnectTest, UsbPortGone_IsReportedInStateThreeAndByTheIdleRefresh)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    // The adapter goes: the idle state's port test (every 20th pass) notices, and the worker goes back to the
    // port-open state, which cannot open it again. The port's name leads nowhere from now on: the simulator's
    // pseudo-terminal number, once free, may be taken by another test's simulator running beside this one.
    platform::SetComPortPathForTest(test_support::kSimPort, m_root + "/port-gone");
    sim.Stop();
    ASSERT_TRUE(
        RunUntil([&] { return wnd.Saw(STATUS_NO_ANSWER, LINK_USB) && wnd.Saw(STATUS_PORT, PORT_NOT_AVAILABLE); }));
    EXPECT_EQ(0, logger.m_Serial.m_bConnected.load());
    EXPECT_EQ(0u, logger.m_CurrentRecord.m_SettingsValid);
}

TEST_F(ConnectTest, UsbPortTestBeforeIdentification_WithTheUsbSetting)
{
    m_settings.useUSBPort = 1;
    sim.InjectFault("", SimFault::Unplug(), 1); // the first line the worker sends finds the adapter gone
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return wnd.Status(STATUS_NO_ANSWER, LINK_USB) >= 2; }));
    EXPECT_EQ(STATE_CONNECT, logger.m_Serial.m_nState.load());
    EXPECT_FALSE(wnd.Saw(STATUS_CONNECTING, IDENTIFY_DONE));
}

// ---- The idle refresh ----------------------------------------------------------------------------------------------

TEST_F(ConnectTest, Refresh_AnExchangedLoggerIsConnectedAfresh)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    ASSERT_EQ(2, logger.m_CurrentRecord.SCommandType); // the status-text query "S"
    sim::AnswerAsLogger(sim, "VQ-9999");
    ASSERT_TRUE(RunUntil([&] { return wnd.Saw(STATUS_NEW_DEVICE, 0); }));
    ASSERT_TRUE(RunUntil([&] { return Idle(logger) && logger.m_CurrentRecord.SerialNumber == L"VQ-9999"; }));
    EXPECT_TRUE(wnd.InOrder({{13, 0}, {3, 0}, {4, 1}, {8, 400}}));
    EXPECT_FALSE(wnd.Saw(STATUS_NO_ANSWER, LINK_CABLE));
}

TEST_F(ConnectTest, Refresh_ALostLoggerIsReportedAfterTheRetryLimit)
{
    Start(logger);
    ASSERT_TRUE(RunUntil([&] { return Idle(logger); })) << Trace();
    sim.ClearCommands();
    sim::Vanish(sim);
    ASSERT_TRUE(RunUntil([&] { return wnd.Saw(STATUS_NO_ANSWER, LINK_CABLE); }, 600000));
    // One poll and three retries (the cable's limit is 2): four "S" queries, then the link error and a reconnect.
    EXPECT_EQ(4, CountPrefix(sim.Commands(), "S"));
    EXPECT_EQ(0u, logger.m_CurrentRecord.m_SettingsValid);
    ASSERT_TRUE(RunUntil([&] { return logger.m_Serial.m_nState == STATE_CONNECT; }));
}

// ---- Every page-based model -----------------------------------------------------------------------------------------

TEST_F(ConnectTest, EveryModel_ConnectsThroughItsOwnReader)
{
    struct Case {
        const char* name;
        sim::SimSettingsFixture (*fixture)();
        int deviceType;
        int successCode;
        int sensors, nodes;
        int alarmLogEntries = 0; ///< handed to the download by the ZELK readers
    } cases[] = {
        {"VQ3460", sim::FixtureVQ3460, DEVICE_VQ3460, 48, 3, 0},
        {"tilt", [] { return sim::FixtureTilt(); }, DEVICE_TILT_L, 50, 2, 0},
        {"VQ3690", sim::FixtureVQ3690, DEVICE_VQ3690, 54, 0, 4},
        {"VQ3810", sim::FixtureVQ3810, DEVICE_VQ3810, 55, 3, 2},
        {"VQ3170B", sim::FixtureVQ3170B, DEVICE_VQ3170B, 52, 1, 0},
        {"VQ3740", sim::FixtureVQ3740, DEVICE_VQ3740, 58, 3, 0},
        {"ZELK", sim::FixtureZELK, DEVICE_ZELK_G, 51, 2, 0, 6},
        {"VQ5280", sim::FixtureVQ5280, DEVICE_VQ5280, 53, 3, 0},
    };
    logger.StopWorker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fixture().Apply(sim);
        sim::AnswerAsLogger(sim, kSerial);
        sim.ClearCommands();
        wnd.m_status.clear();
        if (m_second)
            m_second->StopWorker();
        m_second = std::make_unique<CLogger>();
        CLogger& l = *m_second;
        Start(l);
        ASSERT_TRUE(RunUntil([&] { return Idle(l); })) << Trace();
        EXPECT_TRUE(wnd.InOrder({{4, 1}, {static_cast<WPARAM>(c.successCode), 0}, {7, 0}})) << Trace();
        EXPECT_FALSE(wnd.Saw(STATUS_ERROR, 1)); // the reader placed the device type
        EXPECT_EQ(c.deviceType, l.m_Serial.m_nDeviceType.load());
        EXPECT_EQ(1, l.m_Serial.m_bConnected.load());
        EXPECT_EQ(CString(L"VQ-4711"), l.m_CurrentRecord.SerialNumber);
        EXPECT_EQ(c.sensors, l.m_CurrentSensors.GetSize());
        EXPECT_EQ(c.nodes, l.m_CurrentBusSensors.GetSize());
        EXPECT_EQ(c.alarmLogEntries, l.m_nAlarmCount);
    }
}

// The first-generation single-channel logger connects through its EEPROM reader: its code 49, its two sensors and
// a logger clock past 2038.
TEST_F(ConnectTest, SingleChannel_ConnectsThroughItsEepromReader)
{
    logger.StopWorker();
    sim::SimSingleChannelSettings s;
    s.serial = kSerial;
    s.Apply(sim);
    sim::AnswerAsLogger(sim, kSerial);
    sim.ClearCommands();
    wnd.m_status.clear();
    m_second = std::make_unique<CLogger>();
    CLogger& l = *m_second;
    Start(l);
    ASSERT_TRUE(RunUntil([&] { return Idle(l); })) << Trace();
    EXPECT_TRUE(wnd.InOrder({{4, 1}, {49, 0}, {8, 400}, {7, 0}})) << Trace();
    EXPECT_FALSE(wnd.Saw(STATUS_ERROR, 1));
    EXPECT_EQ(DEVICE_VQ3170, l.m_Serial.m_nDeviceType.load());
    EXPECT_EQ(2, l.m_CurrentSensors.GetSize());
    EXPECT_EQ(2, l.m_DesiredSensors.GetSize());
    EXPECT_EQ(CTime(2039, 1, 2, 3, 4, 5), l.m_CurrentRecord.m_LoggerTime);
    EXPECT_EQ(1u, l.m_CurrentRecord.m_SettingsValid);
}

// Corrupted memory pointers: the reader's 2 is the step's result, reported as such, and no success code comes.
TEST_F(ConnectTest, SingleChannel_CorruptedPointersAreReportedWithoutTheSuccessCode)
{
    logger.StopWorker();
    sim::SimSingleChannelSettings s;
    s.serial = kSerial;
    s.startPointer = 131072;
    s.Apply(sim);
    sim::AnswerAsLogger(sim, kSerial);
    wnd.m_status.clear();
    m_second = std::make_unique<CLogger>();
    CLogger& l = *m_second;
    Start(l);
    ASSERT_TRUE(RunUntil([&] { return wnd.Saw(STATUS_RESULT, RESULT_MEMORY_CORRUPTED); })) << Trace();
    EXPECT_FALSE(wnd.Saw(STATUS_SINGLE_CHANNEL_READ, 0)) << Trace();
    EXPECT_EQ(0u, l.m_CurrentRecord.m_SettingsValid);
}

// ---- What a model keeps and allows ---------------------------------------------------------------------------------

// The models that keep a settings cache file: a first connection by cable writes the file, named by the model, and a
// second one over the radio link loads it instead of reading the settings image and gives the model's data-file
// prefix. The first tilt logger, the first VQ3520 and the ZELK loggers keep none.
TEST_F(ConnectTest, CacheFile_WrittenByTheFirstConnectionAndLoadedByTheSecond_ForTheModelsThatKeepOne)
{
    const struct Case {
        const char* name;
        sim::SimSettingsFixture (*fixture)();
        int deviceType;
        const char* cacheFile;  ///< the start of the cache file's name; null: the model keeps none
        const char* filePrefix; ///< the data-file prefix a connection from the cache file gives
    } cases[] = {
        {"VQ3460", sim::FixtureVQ3460, DEVICE_VQ3460, "VQ3460_VQ-4711_3.25_", "VQ3460_"},
        {"VQL480B", [] { return sim::FixtureTilt("VQL480B"); }, DEVICE_TILT_LOG, "TiltLog_VQ-4711_3.12_", "VQL480B_"},
        {"TILT", [] { return sim::FixtureTilt(); }, DEVICE_TILT_L, nullptr, nullptr},
        {"VQ3520", FixtureVQ3520, DEVICE_VQ3520, nullptr, nullptr},
        {"ZELK", sim::FixtureZELK, DEVICE_ZELK_G, nullptr, nullptr},
        {"VQ3170B", sim::FixtureVQ3170B, DEVICE_VQ3170B, "VQ3170B_VQ-4711_3.15_", "VQ3170B_"},
        {"VQ5280", sim::FixtureVQ5280, DEVICE_VQ5280, "VQ5280_VQ-4711_3.18_", "VQ5280_"},
        {"VQ3690", sim::FixtureVQ3690, DEVICE_VQ3690, "VQ3690_VQ-4711_3.50_", "VQ3690_"},
        {"VQ3810", sim::FixtureVQ3810, DEVICE_VQ3810, "VQ3810_VQ-4711_3.45_", "VQ3810_"},
        {"VQ3740", sim::FixtureVQ3740, DEVICE_VQ3740, "VQ3740_VQ-4711_3.35_", "VQ3740_"},
    };
    logger.StopWorker();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(CacheFolderPath());
        sim.EnableRadioModule(false);
        // As in the first connection's test: a radio is fitted and the sensors read in the advanced mode.
        sim::SimSettingsFixture f = c.fixture();
        f.image.U8(kImageRadioFitted, 1).U8(kImageCalConfigAdvanced, 1).F32(kImageRadioBand, 902.0f);
        f.Apply(sim);
        sim::AnswerAsLogger(sim, kSerial);
        wnd.m_status.clear();
        if (m_second)
            m_second->StopWorker();
        m_second = std::make_unique<CLogger>();
        Start(*m_second);
        ASSERT_TRUE(RunUntil([&] { return Idle(*m_second); })) << Trace();
        ASSERT_EQ(c.deviceType, m_second->m_Serial.m_nDeviceType.load());
        m_second->StopWorker();

        std::vector<std::string> files;
        if (std::filesystem::exists(CacheFolderPath()))
            for (const auto& entry : std::filesystem::directory_iterator(CacheFolderPath()))
                files.push_back(entry.path().filename().string());
        if (c.cacheFile == nullptr) {
            EXPECT_TRUE(files.empty()) << files.front();
            continue;
        }
        ASSERT_EQ(1u, files.size());
        EXPECT_EQ(0u, files[0].rfind(c.cacheFile, 0)) << files[0];

        CLogger& l = ReadOverTheRadioLink(c.deviceType);
        ASSERT_TRUE(RunUntil([&] { return l.m_Serial.m_nState == STATE_IDLE && wnd.Saw(STATUS_PROGRESS_CLOSE, 0); }))
            << Trace();
        EXPECT_EQ(CACHE_TAKEN, l.m_CurrentRecord.m_CacheResult) << Trace();
        EXPECT_FALSE(wnd.Saw(STATUS_SETTINGS, SETTINGS_FROM_LOGGER));
        EXPECT_EQ(1u, l.m_CurrentRecord.m_SettingsValid);
        EXPECT_EQ(CString::FromUtf8(c.filePrefix), l.m_CurrentRecord.m_FilePrefix);
    }
}

// Collect Data on a connected VQ3810 (a logger with paged memory) is taken by the worker and downloads the records
// of the logger's pages into a data file.
TEST_F(ConnectTest, CollectData_OnAVQ3810_DownloadsItsPages)
{
    logger.StopWorker();
    sim::SimSettingsFixture fixture = sim::FixtureVQ3810();
    fixture.Apply(sim);
    sim::AnswerAsLogger(sim, kSerial);
    sim::SimDownloadState downloadState;
    sim::RegisterDownloadCommands(sim, &downloadState);
    sim.SetRecordLayout(10, 10); // the image's records of 38 bytes, 13 a page

    // Two records of the logger's five channels (three sensors, two tilt axes) in the pages after the sensor pages.
    std::vector<sim::SimRecord> records(2);
    for (size_t k = 0; k < records.size(); ++k) {
        records[k].seconds = 681302400u + static_cast<uint32_t>(k) * 900u; // a quarter of an hour apart
        records[k].values = {sim::SimCodeHundredths(2500.0), sim::SimCodeHundredths(20.0), sim::SimCodeHundredths(20.0),
                             sim::SimCodeHundredths(1.0), sim::SimCodeHundredths(2.0)};
    }
    const sim::SimStoredRecords stored = sim::StoreRecords(sim, 10, records, 4);
    sim::SetMemoryStatus(sim, stored.firstPage, stored.lastPage, stored.bufferRecords, 2);

    m_second = std::make_unique<CLogger>();
    CLogger& l = *m_second;
    Start(l);
    ASSERT_TRUE(RunUntil([&] { return Idle(l); })) << Trace();
    ASSERT_EQ(DEVICE_VQ3810, l.m_Serial.m_nDeviceType.load());
    wnd.m_status.clear();
    sim.ClearCommands();

    ASSERT_TRUE(RunUntil([&] { return l.PostRequest(REQUEST_COLLECT_DATA) == 1; }, 60000));
    ASSERT_TRUE(RunUntil([&] { return wnd.Saw(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN) || wnd.Saw(STATUS_LOST, 0); }))
        << Trace();
    EXPECT_TRUE(wnd.Saw(STATUS_DOWNLOAD_DONE, DOWNLOAD_WRITTEN)) << Trace();
    EXPECT_FALSE(wnd.Saw(STATUS_LOST, 0)) << Trace();
    EXPECT_TRUE(wnd.Saw(STATUS_PROGRESS_OPEN, PROGRESS_COLLECT_DATA));
    EXPECT_GT(CountPrefix(sim.Commands(), "RP"), 0) << Trace();
    // The data file holds the two records.
    std::ifstream csv(platform::ToLinuxPath(l.m_decoder.m_csvFile.GetDataFileName()), std::ios::binary);
    int rows = 0;
    for (std::string line; std::getline(csv, line);)
        rows += !line.empty() && line[0] >= '0' && line[0] <= '9';
    EXPECT_EQ(2, rows);
}
