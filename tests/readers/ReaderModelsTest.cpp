// The model readers beyond the VQ3520 end to end: through the real CSerial over the pseudo-terminal against the
// simulated logger, each from its own fixture built by field value. What all models share runs as one table; each
// model's own blocks and edge cases have a test of their own.

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "model/DeviceTypes.h"
#include "tests/readers/ReadersTestSupport.h"
#include "tests/sim/SimModelSettings.h"

using readerstest::SimReaderTest;
using sim::SimSensorRecord;
using Posts = std::vector<std::pair<int, int>>;

namespace {

// One row holds all that the shared tests need to drive a reader and judge it: how to build its
// settings, which profile to run, and what a good or failed read must send and post. The rows are
// initialised by position, so a field put in the middle shifts the values of each row. The last
// field has a default, and rows that fill one sensor page leave it out.
struct Model {
    const char* name;
    // A function instead of a ready fixture, so that each test gets a fresh copy that it may
    // change without touching the next test's. The pointer takes no arguments, which is why Tilt()
    // below wraps a fixture function that accepts a model name.
    sim::SimSettingsFixture (*fixture)();
    int deviceType;
    const readers::CReaderProfile& (*profile)();
    // Compared whole and in order, so an added, dropped or moved command fails the test. A model
    // whose records fill two sensor pages lists both RPB 0 and RPB 1.
    std::vector<std::string> commands; ///< of a successful connect-time read, the EEPROM bytes left out
    int successCode;
    const wchar_t* prefix;
    int analogSensors, busNodes;
    // Progress posts are taken out before the comparison. An empty list therefore means that the
    // reader fails without telling the dialog anything, and is not a gap in the table.
    Posts noWake, wholeImage, status; ///< what the connect-time reader posts on these failures
    int firstDataPage = 1;            ///< the page after the sensor pages the fixture's records fill
};

// A function pointer does not carry default arguments, so FixtureTilt, which other tests call with
// a model name, needs this wrapper to fit the fixture field.
sim::SimSettingsFixture Tilt()
{
    return sim::FixtureTilt();
}

// The order of the first five rows matters: the single-model tests and the limit table pick
// VQ3460, Tilt, VQ3690, VQ3810 and VQ3170B as kModels[0] to kModels[4]. Add a new model after
// those. The later rows are looked up by name and may move.
const Model kModels[] = {
    {"VQ3460",
     sim::FixtureVQ3460,
     DEVICE_VQ3460,
     readers::ProfileVQ3460,
     {"#", "# 20", "PDT 40", "REB 0010-0400", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     48,
     L"VQ3460_",
     3,
     0,
     {},
     {{18, 1}},
     {}},
    {"Tilt",
     Tilt,
     DEVICE_TILT_L,
     readers::ProfileTilt,
     {"#", "# 20", "REB 0010-0470", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     50,
     L"MR7713L_",
     2,
     0,
     {},
     {{18, 1}},
     {}},
    {"VQ3690",
     sim::FixtureVQ3690,
     DEVICE_VQ3690,
     readers::ProfileVQ3690,
     {"#", "# 20", "REB 0010-0470", "RPB 0", "RPB 1", "LS 1 3 3", "ML", "B 3", "# 0"},
     54,
     L"VQ3690_",
     0,
     4,
     {},
     {{18, 1}},
     {},
     2},
    {"VQ3810",
     sim::FixtureVQ3810,
     DEVICE_VQ3810,
     readers::ProfileVQ3810,
     {"#", "# 20", "REB 0010-0470", "RPB 0", "RPB 1", "LS 1 3 3", "ML", "B 3", "# 0"},
     55,
     L"VQ3810_",
     3,
     2,
     {{10, 2}},
     {{18, 1}, {10, 3}},
     {{10, 17}},
     2},
    {"VQ3170B",
     sim::FixtureVQ3170B,
     DEVICE_VQ3170B,
     readers::ProfileVQ3170B,
     {"#", "# 20", "REB 0010-0400", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     52,
     L"VQ3170B_",
     1,
     0,
     {},
     {{18, 1}},
     {}},
    {"VQ3740",
     sim::FixtureVQ3740,
     DEVICE_VQ3740,
     readers::ProfileVQ3740,
     {"#", "# 20", "REB 0010-0600", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     58,
     L"VQ3740_",
     3,
     0,
     {},
     {{18, 1}},
     {}},
    {"JEX5930",
     sim::FixtureJEX5930,
     DEVICE_JEX5930,
     readers::ProfileJEX5930,
     {"#", "# 20", "REB 0010-0600", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     59,
     L"JEX5930_",
     3,
     0,
     {},
     {{18, 1}},
     {}},
    {"ZELK",
     sim::FixtureZELK,
     DEVICE_ZELK_G,
     readers::ProfileZELK,
     {"#", "# 20", "REB 0010-0420", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     51,
     L"ZELK_",
     2,
     0,
     {}, // the wake waits for no echo: see ZELK_ReadWithoutAWakeEcho
     {{18, 1}, {10, 3}},
     {{10, 14}}},
    {"VQ5280",
     sim::FixtureVQ5280,
     DEVICE_VQ5280,
     readers::ProfileVQ5280,
     {"#", "# 20", "REB 0010-0600", "RPB 0", "LS 1 3 3", "ML", "B 3", "# 0"},
     53,
     L"VQ5280_",
     3,
     0,
     {},
     {{18, 1}},
     {}},
};

// Linear search by the name in the table. The reference points into a static array and stays valid
// for the whole run, so a test may keep it.
const Model& ModelNamed(const std::string& name)
{
    for (const Model& m : kModels)
        if (name == m.name)
            return m;
    // A misspelled name throws, which ends the test as a failure; returning some default row would
    // let it run against the wrong model.
    throw std::invalid_argument("no model " + name);
}

// What a read leaves behind, as text, so that two reads compare in one assertion.
std::string Summary(const readerstest::LoggerParts& p)
{
    // The int() casts below keep byte-sized fields from being printed as raw characters. Floats go
    // out with the stream's default six significant digits, so a difference beyond those does not
    // show in the comparison.
    std::ostringstream o;
    const CLoggerRecord& r = p.rec;
    o << r.m_FilePrefix.ToUtf8() << '|' << r.SerialNumber.ToUtf8() << '|' << r.LoggerLabel.ToUtf8() << '|' << r.Firmware
      << '|' << r.SCommandType << '|' << r.m_SensorNumRead << '|' << r.SensorNum << '|' << r.SensorNUMInclNullConf
      << '|' << r.SensorNumIPI << '|' << r.SensorNumVWT << '|' << r.ScanTimeMin << '|' << r.ScanTimeWarning << '|'
      << r.m_RecordCount << '|' << r.IntervalNum << '|' << r.LoadCellOn << '|' << r.SensorMode << '|'
      << r.m_bCompressData << '|' << r.TiltBitsToVolts << '|' << r.TiltCoeffB[2] << '|' << int(r.ScanRetryOptions)
      << '|' << r.ScanRetryPending << '|' << int(r.VQBusNodeNumMax) << '|' << r.HeadLength << '|'
      << r.rs485BiaxialSrDelay << '|' << r.MaxVWTHSensorNum << '|' << r.VQBusCurrHighestAddress << '|';
    const CZELKSettingsRecord& z = r.m_ZelkSettings;
    o << z.UpperLimitZELK << '|' << z.m_Extra3 << '|' << int(z.m_Chars[0]) << '|' << z.GraphSpanTimeZELK << '|'
      << int(z.m_nPowerDownSel) << '|' << r.SysCal420mAmult << '|' << int(r.ThermistorReadingDelay) << '|';
    for (int i = 0; i < 40; ++i)
        o << int(r.m_Bytes[i]) << ',';
    // A bracketed group for each list, in fixed order, so a record that lands in the wrong list,
    // or an old one left behind, changes the text even when the total count is right.
    for (const CSensorRecordList* list : {&p.sensorsRead, &p.sensorsWork, &p.busRead, &p.busWork}) {
        o << "\n[";
        for (int i = 0; i < list->GetSize(); ++i) {
            const CSensorRecord& s = *list->GetAt(i);
            o << s.SensorType << ' ' << s.SensorLabel.ToUtf8() << ' ' << s.m_MonitorDigits << ' '
              << s.m_MonitorPrecisionMode << ' ' << s.MonitorUserTiltUnits << ' ' << s.TiltCalValid << ' '
              << s.SensorSerial << ';';
        }
        o << ']';
    }
    return o.str();
}

// The simulated logger, the host that collects posts and the logger parts come from the base class
// and live for one whole test. A test that loops over models therefore has to reset by hand
// whatever one read must not pass to the next: the reader state, the record, the faults.
class ReaderModelsTest : public SimReaderTest {
protected:
    int Read(const Model& m, bool quiet = false) { return RunRead(m.profile(), quiet); }
    // Hides the base method to add one step: the posts of an earlier read are dropped, so that
    // checks made after the next read see that read alone. Call it before each read, also when the
    // same fixture is used again.
    void Use(const sim::SimSettingsFixture& f, int deviceType)
    {
        SimReaderTest::Use(f, deviceType);
        host.Clear();
    }
    std::vector<std::string> CommandsWithoutEeprom() const
    {
        std::vector<std::string> cmds = sim.Commands();
        // The blank after RE matters: single-byte reads such as "RE 0010" go, while the block read
        // "REB 0010-0400" does not match and stays in the list.
        cmds.erase(
            std::remove_if(cmds.begin(), cmds.end(), [](const std::string& c) { return c.rfind("RE ", 0) == 0; }),
            cmds.end());
        return cmds;
    }
    // A sensor of an earlier logger in every list: no read may leave it there.
    void StaleSensors()
    {
        // Each list gets an object of its own, not one shared pointer. A leftover shows in two
        // ways: the list is one longer than the table says, and its label appears in the Summary
        // text.
        for (CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork, &parts.busRead, &parts.busWork}) {
            CSensorRecord* s = new CSensorRecord();
            s->SensorLabel = L"stale";
            list->Add(s);
        }
    }
};

// The record is not reset between models here, so each reader starts on the values of the one
// before it and has to set its own file prefix over the old one.
TEST_F(ReaderModelsTest, EveryModel_SuccessCommandsCodeAndLists)
{
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.name);
        // The state carries the count of failed image reads. With a count of 2 the reader fetches
        // the image in many small REB commands, and the sequence would no longer match the single
        // REB of the table.
        parts.state = readers::CReaderState();
        StaleSensors();
        Use(m.fixture(), m.deviceType);
        ASSERT_EQ(1, Read(m));
        EXPECT_EQ(CommandsWithoutEeprom(), m.commands);
        const Posts posts = host.Posts();
        ASSERT_FALSE(posts.empty());
        // The success code has to be the last post, after the progress of the pages, because it
        // tells the dialog that the data is ready.
        EXPECT_EQ(posts.back(), std::make_pair(m.successCode, 0));
        for (const auto& post : posts)
            EXPECT_TRUE(post.first == 8 || post.first == m.successCode) << post.first;
        EXPECT_EQ(parts.rec.m_FilePrefix, m.prefix);
        EXPECT_EQ(parts.rec.SerialNumber, L"VQ-4711");
        EXPECT_EQ(parts.rec.LoggerLabel, L"Dam crest");
        EXPECT_EQ(parts.rec.m_RecordCount, 1234);
        EXPECT_EQ(parts.rec.TimeStart, CTime(2013, 5, 6, 7, 8, 9));
        EXPECT_EQ(parts.sensorsRead.GetSize(), m.analogSensors);
        EXPECT_EQ(parts.sensorsWork.GetSize(), m.analogSensors);
        EXPECT_EQ(parts.busRead.GetSize(), m.busNodes);
        EXPECT_EQ(parts.busWork.GetSize(), m.busNodes);
        EXPECT_EQ(parts.rec.m_nMemoryStartPage, m.firstDataPage); // the record ring begins after the sensor pages
    }
}

// The normal read runs first and its result is kept as text; the quiet read then has to rebuild
// the same text from an empty record and lists holding stale sensors. What differs is the dialogue
// around it: no posts, no sleep command, and no PDT, which of the rows here VQ3460 alone sends.
TEST_F(ReaderModelsTest, EveryModel_QuietTwinReadsTheSameAndLeavesTheExchangeOpen)
{
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.name);
        parts.state = readers::CReaderState();
        parts.rec = CLoggerRecord();
        Use(m.fixture(), m.deviceType);
        ASSERT_EQ(1, Read(m));
        const std::string loud = Summary(parts);

        // Without this reset a field that the quiet read forgets would keep the value of the first
        // read, and the two texts would match for the wrong reason.
        parts.rec = CLoggerRecord();
        StaleSensors();
        Use(m.fixture(), m.deviceType);
        ASSERT_EQ(1, Read(m, true));
        EXPECT_EQ(Summary(parts), loud);
        // Progress is covered as well: no code 8 may appear, so the posts are not filtered first.
        // Those of the loud read were already cleared by Use.
        EXPECT_TRUE(host.Posts().empty());
        EXPECT_TRUE(CommandsStarting("# 0").empty());
        EXPECT_TRUE(CommandsStarting("PDT").empty());
    }
}

// Runs each model against each fault. The rows differ in what they post: after a damaged whole
// image most of them report the failure count as (18, 1), while VQ3810 and ZELK add (10, 3).
TEST_F(ReaderModelsTest, EveryModel_Failures)
{
    struct Fault {
        const char* name;
        std::function<void(sim::SimLogger&)> inject;
        // Pointer to member: the fault names the column of the table that holds its expected
        // posts, and m.*f.posts below reads that column for the model at hand. For "status" and
        // VQ3810 this gives (10, 17).
        Posts Model::*posts;
    } faults[] = {
        {"no wake", [](sim::SimLogger& s) { s.InjectFault("#", sim::SimFault::NoReply(), -1); }, &Model::noWake},
        {"whole image", [](sim::SimLogger& s) { s.InjectFault("REB", sim::SimFault::BadCheckByte(), 1); },
         &Model::wholeImage},
        {"status", [](sim::SimLogger& s) { s.InjectFault("LS", sim::SimFault::NoReply(), -1); }, &Model::status},
    };
    for (const Model& m : kModels)
        for (const Fault& f : faults) {
            // A profile that waits for no wake reply cannot fail on a missing one, so this pair is
            // skipped. A test of its own checks that ZELK reads on in that case.
            if (f.posts == &Model::noWake && m.profile().wakeWithoutReply)
                continue;
            SCOPED_TRACE(std::string(m.name) + ": " + f.name);
            // A fault set for the pair before must not reach this one, or the read would stop at
            // the wrong step and its posts would be compared with the wrong column.
            sim.ClearFaults();
            // The expected (18, 1) carries the number of failed image reads. It is 1 only if
            // counting starts again here; a count kept from the model before would give another
            // number, or switch the reader to chunks.
            parts.state = readers::CReaderState();
            Use(m.fixture(), m.deviceType);
            f.inject(sim);
            EXPECT_EQ(0, Read(m));
            Posts posts = host.Posts();
            // The status command comes after the sensor pages, so by then progress may have been
            // posted. The test is about the failure codes and drops it.
            posts.erase(std::remove_if(posts.begin(), posts.end(), [](const auto& p) { return p.first == 8; }),
                        posts.end());
            EXPECT_EQ(posts, m.*f.posts);
            EXPECT_TRUE(CommandsStarting("# 0").empty());
        }
}

// Erased memory (every byte 0xFF) reads as NaN where a float is decoded and as words far beyond an int where a
// 32-bit word is: each model's reader turns only its integer fields into integers, after checking them, so the read
// is defined (the sanitizer build checks every conversion) and fails before it walks the sensor pages.
TEST_F(ReaderModelsTest, EveryModel_ErasedImageFailsTheReadBeforeThePages)
{
    const std::string erased(sim::SimSettingsImage::kEnd - sim::SimSettingsImage::kBase, '\xFF');
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.name);
        parts.state = readers::CReaderState();
        parts.rec = CLoggerRecord();
        Use(m.fixture(), m.deviceType);
        // Has to follow Use, which loads the fixture's own image; the other way round the valid
        // settings would overwrite the erased ones.
        sim.SetBytes(sim::SimMemory::Eeprom, sim::SimSettingsImage::kBase, erased);
        EXPECT_EQ(0, Read(m));
        EXPECT_TRUE(CommandsStarting("RPB").empty());
        EXPECT_TRUE(CommandsStarting("# 0").empty());
        EXPECT_EQ(parts.sensorsRead.GetSize() + parts.busRead.GetSize(), 0);
    }
}

// Sensor records erased but for their kind byte: every field the decoders take is 0xFF, its floats NaN. Each model's
// page walk converts only the integer fields, after checking them, and keeps a record for every sensor.
TEST_F(ReaderModelsTest, EveryModel_ErasedSensorRecordsAreDecodedDefined)
{
    constexpr size_t kKindByte = 61; // of a sensor record
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.name);
        parts.state = readers::CReaderState();
        parts.rec = CLoggerRecord();
        sim::SimSettingsFixture f = m.fixture();
        for (SimSensorRecord& r : f.sensors) {
            // The kind byte is saved before the whole record is overwritten and put back
            // afterwards. The list sizes checked below depend on the records keeping their kinds,
            // as it is what sets a bus node apart from an analog sensor.
            const char kind = r.bytes[kKindByte];
            r.bytes.assign(SimSensorRecord::kSize, '\xFF');
            r.bytes[kKindByte] = kind;
        }
        Use(f, m.deviceType);
        // Unlike an erased settings image, erased sensor records are no reason to fail: the read
        // succeeds and both lists have their usual length.
        EXPECT_EQ(1, Read(m));
        EXPECT_EQ(parts.sensorsRead.GetSize(), m.analogSensors);
        EXPECT_EQ(parts.busRead.GetSize(), m.busNodes);
    }
}

// Each model's own limits: the value that passes, the one that fails (with the detail the model posts, if any).
TEST_F(ReaderModelsTest, EveryModel_OwnLimits)
{
    struct Case {
        const Model& model;
        std::function<void(sim::SimSettingsFixture&)> set;
        // With result 1 the last post has to be the success code and the field after this one is
        // not looked at; with 0 the posts have to equal that field exactly.
        int result;
        Posts posts;
    };
    // The inner lambda captures n by value because it is stored in the table and called long after
    // this helper has returned.
    const auto pages = [](int n) { return [n](sim::SimSettingsFixture& f) { f.sensorPages = n; }; };
    // Neighbouring rows mark the edge: VQ3460 takes 9 pages and refuses 10, VQ3690 and VQ3810 take
    // 34 and refuse 35, VQ5280 takes 3 and refuses 4. A maximum of 255 sensors is accepted by
    // VQ3460, Tilt, VQ3170B and ZELK, while VQ5280 already refuses 171. The detail after code 10
    // differs by model too: too many sensors is 12 for ZELK and 13 for VQ3810.
    const Case cases[] = {
        {kModels[0], pages(9), 1, {}},
        {kModels[0], pages(10), 0, {}},
        {kModels[0], [](sim::SimSettingsFixture& f) { f.maxSensors = 255; }, 1, {}},
        {kModels[0], [](sim::SimSettingsFixture& f) { f.sensorCount = 171; }, 0, {}},
        {kModels[1], pages(2), 0, {}},
        {kModels[1], [](sim::SimSettingsFixture& f) { f.maxSensors = 255; }, 1, {}},
        {kModels[2], pages(34), 1, {}},
        {kModels[2], pages(35), 0, {}},
        {kModels[2], [](sim::SimSettingsFixture& f) { f.image.U8(188, 171); }, 0, {}},
        {kModels[3], pages(34), 1, {}},
        {kModels[3], pages(35), 0, {{10, 9}}},
        {kModels[3], [](sim::SimSettingsFixture& f) { f.sensorCount = 81; }, 0, {{10, 13}}},
        {kModels[3], [](sim::SimSettingsFixture& f) { f.maxSensors = 200; }, 1, {}},
        {kModels[4], pages(2), 0, {}},
        {kModels[4], [](sim::SimSettingsFixture& f) { f.maxSensors = 255; }, 1, {}},
        {ModelNamed("ZELK"), pages(2), 0, {{10, 9}}},
        {ModelNamed("ZELK"), [](sim::SimSettingsFixture& f) { f.image.U16(48, 8193); }, 0, {{10, 10}}},
        {ModelNamed("ZELK"), [](sim::SimSettingsFixture& f) { f.sensorHeaderSize = 9; }, 0, {{10, 11}}},
        {ModelNamed("ZELK"), [](sim::SimSettingsFixture& f) { f.sensorCount = 171; }, 0, {{10, 12}}},
        {ModelNamed("ZELK"), [](sim::SimSettingsFixture& f) { f.maxSensors = 255; }, 1, {}},
        {ModelNamed("VQ5280"), pages(3), 1, {}},
        {ModelNamed("VQ5280"), pages(4), 0, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.image.U16(48, 8193); }, 0, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.image.U8(56, 255); }, 1, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.image.U8(56, 11); }, 0, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.firmware = 10.0; }, 1, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.firmware = 10.01; }, 0, {}},
        {ModelNamed("VQ5280"), [](sim::SimSettingsFixture& f) { f.maxSensors = 171; }, 0, {}},
    };
    for (const Case& c : cases) {
        // Several cases share a model name, so the trace adds the index, found as the distance of
        // c from the start of the array. That works because c is a reference to the element and
        // not a copy.
        SCOPED_TRACE(std::string(c.model.name) + " case " + std::to_string(&c - cases));
        parts.state = readers::CReaderState();
        sim::SimSettingsFixture f = c.model.fixture();
        c.set(f);
        Use(f, c.model.deviceType);
        EXPECT_EQ(c.result, Read(c.model));
        Posts posts = host.Posts();
        posts.erase(std::remove_if(posts.begin(), posts.end(), [](const auto& p) { return p.first == 8; }),
                    posts.end());
        if (!c.result)
            EXPECT_EQ(posts, c.posts);
        else
            EXPECT_EQ(posts.back().first, c.model.successCode) << posts.size();
    }
}

// ---- VQ3460 -------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, VQ3460_CompressionPickListLoadCellAndScanTimes)
{
    // The flag and the bytes are set to values the image does not hold, so the checks can tell a
    // field the reader wrote from one it left alone.
    parts.rec.m_bCompressData = 1;
    std::fill(std::begin(parts.rec.m_Bytes), std::end(parts.rec.m_Bytes), BYTE{7});
    Use(sim::FixtureVQ3460(), DEVICE_VQ3460);
    ASSERT_EQ(1, Read(kModels[0]));
    const CLoggerRecord& r = parts.rec;
    EXPECT_EQ(r.m_bCompressData, 0); // firmware 3.25
    EXPECT_EQ(r.SCommandType, 2);
    const BYTE picks[6] = {3, 1, 2, 0xFF, 7, 7}; // after the 0xFF the earlier contents stay
    EXPECT_TRUE(std::equal(picks, picks + 6, r.m_Bytes));
    EXPECT_EQ(r.LoadCellOn, 10);
    EXPECT_EQ(r.SensorMode, 1);
    // Two VW sensors on preset B (317 ms each) and a thermistor: raised to the VW floor.
    EXPECT_EQ(r.ScanTimeMin, 2000u);
    // Two VW sensors at 1000 each, the thermistor at 750 and the tail of 15 make 2765. The
    // shortest time would be 317 + 317 + 300 + 15 = 949, which is why the 2000 floor decides it.
    EXPECT_EQ(r.ScanTimeWarning, 1000u + 1000u + 750u + 15u);

    // Firmware 3.26 leaves the compression flag as it was; load-cell byte 11 reads as none.
    sim::SimSettingsFixture f = sim::FixtureVQ3460();
    f.firmware = 3.26;
    // Address 512 is the first byte of the pick list. With the end mark 0xFF there, the reader
    // stores the mark and stops, so the 42 placed in the second byte below survives.
    f.image.U8(105, 11).U8(512, 0xFF);
    parts.rec.m_bCompressData = 1;
    parts.rec.m_Bytes[1] = 42;
    Use(f, DEVICE_VQ3460);
    ASSERT_EQ(1, Read(kModels[0]));
    EXPECT_EQ(r.m_bCompressData, 1);
    EXPECT_EQ(r.LoadCellOn, 0);
    EXPECT_EQ(r.m_Bytes[0], 0xFF);
    EXPECT_EQ(r.m_Bytes[1], 42);
}

// ---- Tilt loggers -------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, Tilt_PrefixesBlockMarksUnitsAndScanTime)
{
    // Different units for the two axes, so that a swap shows: the first sensor has to take A and
    // the second B.
    parts.ctx.tiltUnitsA = 1;
    parts.ctx.tiltUnitsB = 0;
    parts.rec.m_Sweep.vwFreq1 = 1234; // no sweep step
    struct Case {
        const char* model;
        int type;
        const wchar_t* prefix;
    } cases[] = {{"TILT", DEVICE_TILT_L, L"MR7713L_"},
                 {"VQL480B", DEVICE_TILT_LOG, L"VQL480B_"},
                 {"TILT", DEVICE_VQ3520, L"MRXXXX_"}};
    // The device type decides the prefix, not the model text the logger answers with: "TILT" gives
    // MR7713L_ under one type and MRXXXX_ under another, and the read succeeds in both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Use(sim::FixtureTilt(c.model), c.type);
        ASSERT_EQ(1, Read(kModels[1]));
        EXPECT_EQ(parts.rec.m_FilePrefix, c.prefix);
    }
    // Bound after the loop, so the checks below describe the last of the three reads.
    const CLoggerRecord& r = parts.rec;
    const sim::SimTiltBlock block;
    EXPECT_FLOAT_EQ(r.TiltBitsToVolts, block.bitsToVolts);
    EXPECT_EQ(r.TiltSensorTypeA, 3);
    EXPECT_EQ(r.TiltSensorTypeB, 4);
    EXPECT_FLOAT_EQ(r.TiltCoeffA[7], 8.0f);
    EXPECT_FLOAT_EQ(r.TiltCoeffB[0], 0.5f);
    EXPECT_EQ(r.SCommandType, 2);
    EXPECT_EQ(r.m_Sweep.vwFreq1, 1234);
    EXPECT_EQ(r.ScanTimeMin, 1200u); // 600 a sensor, no tail
    EXPECT_EQ(r.ScanTimeWarning, 0u);
    for (const CSensorRecordList* list : {&parts.sensorsRead, &parts.sensorsWork}) {
        ASSERT_EQ(list->GetSize(), 2);
        // An offset of 0 and a factor of 1 change nothing, so such a set counts as no calibration.
        // The mark looks at the first six coefficients: the eighth one of axis A is 8.0 here and
        // does not set it.
        EXPECT_EQ(list->GetAt(0)->TiltCalValid, 0); // coefficients 0, 1, 0, 0, 0, 0
        EXPECT_EQ(list->GetAt(1)->TiltCalValid, 1);
        EXPECT_EQ(list->GetAt(0)->MonitorUserTiltUnits, 1);
        EXPECT_EQ(list->GetAt(1)->MonitorUserTiltUnits, 0);
        EXPECT_EQ(list->GetAt(0)->m_MonitorPrecisionMode, 1); // 0x41
        EXPECT_EQ(list->GetAt(1)->m_MonitorDigits, 3);        // 0xC3
    }
}

TEST_F(ReaderModelsTest, Tilt_ChunkedReadCoversTheTiltBlock)
{
    // Two failed whole reads make the next one go in chunks. They are 80 bytes (0x50) apart:
    // fifteen from 0010 start last at 0x10 + 14 x 0x50 = 0x470, the address where the single read
    // of this model ends.
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureTilt(), DEVICE_TILT_L);
    ASSERT_EQ(1, Read(kModels[1]));
    const std::vector<std::string> chunks = CommandsStarting("REB");
    ASSERT_EQ(chunks.size(), 15u);
    EXPECT_EQ(chunks.front(), "REB 0010-0060");
    EXPECT_EQ(chunks.back(), "REB 0470-04C0");
    EXPECT_FLOAT_EQ(parts.rec.TiltCoeffB[1], 0.25f);
}

TEST_F(ReaderModelsTest, Tilt_OneSensorGetsOnlyTheFirstMark)
{
    sim::SimSettingsFixture f = sim::FixtureTilt();
    // With one record in the list there is nothing to put the axis B mark on; the reader has to
    // notice that and not reach for a second sensor.
    f.sensors.resize(1);
    sim::SimTiltBlock block;
    // Any change from 0, 1, 0, 0, 0, 0 makes the set a calibration. Here the offset of 2 turns the
    // mark of the first sensor from 0 to 1.
    block.coeffA[0] = 2.0f;
    block.Write(f.image);
    Use(f, DEVICE_TILT_L);
    ASSERT_EQ(1, Read(kModels[1]));
    ASSERT_EQ(parts.sensorsRead.GetSize(), 1);
    EXPECT_EQ(parts.sensorsRead[0]->TiltCalValid, 1);
    EXPECT_EQ(parts.sensorsWork[0]->TiltCalValid, 1);
}

// ---- VQ3690 -------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, VQ3690_CountsBusFiguresNodesAndScanTimes)
{
    parts.ctx.tiltUnitsA = 1;
    parts.ctx.tiltUnitsB = 1;
    Use(sim::FixtureVQ3690(), DEVICE_VQ3690);
    ASSERT_EQ(1, Read(kModels[2]));
    const CLoggerRecord& r = parts.rec;
    // The count with null configurations is 5 and the count of real sensors 4, which is also the
    // length of the bus lists below.
    EXPECT_EQ(r.SensorNUMInclNullConf, 5);
    EXPECT_EQ(r.m_SensorNumRead, 4);
    EXPECT_EQ(r.ScanRetryOptions, 12);
    EXPECT_EQ(r.ScanRetryPending, 4);
    EXPECT_EQ(r.ScanRetryChanMax, 0);
    EXPECT_EQ(r.ScanRetryPowerOff, 1);
    EXPECT_EQ(r.VQBusNodeNumMax, 170); // 0 on board revision 3
    EXPECT_FLOAT_EQ(r.HeadLength, 12.5f);
    EXPECT_EQ(r.rs485UniaxialSrDelay, 100);
    EXPECT_EQ(r.rs485BiaxialSrDelay, 200);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.VQBusCurrHighestAddress, 78);
    // Two axis-A nodes and one axis-B.
    EXPECT_EQ(r.ScanTimeMin, 3500u);
    // Four nodes are listed but three add time: 1500 for each of the two on axis A and 500 for the
    // one on axis B, 3500 in all. Neither the tail of 15 nor a separate warning figure applies.
    EXPECT_EQ(r.ScanTimeWarning, 3500u);
    for (const CSensorRecordList* list : {&parts.busRead, &parts.busWork}) {
        ASSERT_EQ(list->GetSize(), 4);
        for (int i = 0; i < 4; ++i) {
            // 0x83 is 1000 0011 in binary: the top two bits give mode 2 and the low bits give 3
            // digits. The other display bytes in these tests split the same way, 0x41 into mode 1
            // and 1 digit.
            EXPECT_EQ(list->GetAt(i)->m_MonitorPrecisionMode, 2); // 0x83 for every node
            EXPECT_EQ(list->GetAt(i)->m_MonitorDigits, 3);
            // Both units are set to 1, yet the third and fourth nodes stay at 0: the units of the
            // two axes go to the first two entries of the list and no further.
            EXPECT_EQ(list->GetAt(i)->MonitorUserTiltUnits, i < 2 ? 1 : 0);
        }
        EXPECT_EQ(list->GetAt(0)->TiltCalValid, 0);
        EXPECT_EQ(list->GetAt(1)->TiltCalValid, 1);
    }
}

// The same bytes are read by different rules on either side of firmware 3.5. Below it, the null
// configuration is not taken off the sensor count, and 255 at address 187 becomes 99 with pending
// 1. From 3.5 on, the options byte is used: 12 gives pending 4 and 3 gives pending 0, so pending
// is not a plain 0 or 1 flag.
TEST_F(ReaderModelsTest, VQ3690_BytesThatChangeMeaning)
{
    struct Case {
        double firmware;
        // A node maximum of 0 at address 564 is replaced according to the board revision: 30 on
        // revision 1, 170 on revision 2. A value other than 0 is taken as it is, as the 30 on
        // revision 3 shows.
        int at187, at564, boardRev;
        // Values from 0 to 1000 are in range. 1000.0 is kept, while 1000.5 and -0.5 lie just
        // outside on either side and both read as 0.
        float head;
        int sensorNum, inclNull, retry, pending, nodeMax;
        float headRead;
    } cases[] = {
        {3.49, 255, 30, 3, 1000.0f, 5, 5, 99, 1, 30, 1000.0f},
        {3.5, 3, 0, 1, 1000.5f, 4, 5, 3, 0, 30, 0.0f},
        {3.5, 12, 0, 2, -0.5f, 4, 5, 12, 4, 170, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firmware);
        sim::SimSettingsFixture f = sim::FixtureVQ3690();
        f.firmware = c.firmware;
        f.image.U8(187, c.at187).U8(564, c.at564).U8(56, c.boardRev).F32(574, c.head);
        if (c.firmware < 3.5)
            f.sensors.pop_back(); // 59 counts the records themselves
        Use(f, DEVICE_VQ3690);
        ASSERT_EQ(1, Read(kModels[2]));
        EXPECT_EQ(parts.rec.m_SensorNumRead, c.sensorNum);
        EXPECT_EQ(parts.rec.SensorNUMInclNullConf, c.inclNull);
        EXPECT_EQ(parts.rec.ScanRetryOptions, c.retry);
        EXPECT_EQ(parts.rec.ScanRetryPending, c.pending);
        EXPECT_EQ(parts.rec.VQBusNodeNumMax, c.nodeMax);
        EXPECT_FLOAT_EQ(parts.rec.HeadLength, c.headRead);
    }
}

// ---- VQ3170B ------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, VQ3170B_NoLoadCellFromAnEarlierLoggerAndTheSweep)
{
    parts.rec.LoadCellOn = 2; // an earlier logger's
    Use(sim::FixtureVQ3170B(), DEVICE_VQ3170B);
    ASSERT_EQ(1, Read(kModels[4]));
    EXPECT_EQ(parts.rec.LoadCellOn, 0);
    EXPECT_EQ(parts.rec.SensorMode, 0);
    EXPECT_EQ(parts.rec.SCommandType, 2);
    EXPECT_EQ(parts.rec.m_Sweep.vwFreq1, 1400);
    EXPECT_EQ(parts.rec.ScanTimeMin, 2000u);
    // One VW sensor at 1000 and the tail of 15. The 2000 floor lifts only the shortest time, so
    // here the warning figure is the smaller of the two.
    EXPECT_EQ(parts.rec.ScanTimeWarning, 1015u);
}

// ---- VQ3810 -------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, VQ3810_TwoGroupsAndScanTimes)
{
    Use(sim::FixtureVQ3810(), DEVICE_VQ3810);
    ASSERT_EQ(1, Read(kModels[3]));
    const CLoggerRecord& r = parts.rec;
    EXPECT_EQ(r.MaxVWTHSensorNum, 8);
    EXPECT_EQ(r.rs485UniaxialSrDelay, 300);
    EXPECT_EQ(r.SensorNumVWT, 3);
    EXPECT_EQ(r.SensorNumIPI, 2);
    // VW 317 + two thermistors 600 + axis A 1500 + axis B 500; no tail, over the VW floor.
    EXPECT_EQ(r.ScanTimeMin, 2917u);
    // The sum is 4500. The shortest time, 2917, is already over the VW floor of 2000 and is not
    // raised. Neither figure includes the tail of 15.
    EXPECT_EQ(r.ScanTimeWarning, 1000u + 750u + 750u + 1500u + 500u);
    // The two groups have separate display bytes: the first analog sensor takes the one at 768,
    // while the nodes of the bus all take the one at 808.
    EXPECT_EQ(parts.sensorsWork[0]->m_MonitorPrecisionMode, 2); // 0x82 at 768
    for (const CSensorRecordList* list : {&parts.busRead, &parts.busWork})
        for (int i = 0; i < list->GetSize(); ++i) {
            EXPECT_EQ(list->GetAt(i)->m_MonitorPrecisionMode, 1); // 0x41 at 808
            EXPECT_EQ(list->GetAt(i)->m_MonitorDigits, 1);
        }
    EXPECT_FLOAT_EQ(r.TiltCoeffB[2], 0.125f);

    sim::SimSettingsFixture f = sim::FixtureVQ3810();
    // On firmware 3.3 the analog group holds 6 sensors at most instead of 8. The other settings
    // are those of the first read, so the change comes from the version alone.
    f.firmware = 3.3;
    Use(f, DEVICE_VQ3810);
    ASSERT_EQ(1, Read(kModels[3]));
    EXPECT_EQ(r.MaxVWTHSensorNum, 6);
}

TEST_F(ReaderModelsTest, VQ3810_FirstFailedChunkEndsTheRead)
{
    // Chunk mode gives a failure another report than the whole read: (10, 3) alone, without the
    // failure count (18, 1) in front, and no second try of the chunk.
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureVQ3810(), DEVICE_VQ3810);
    sim.InjectFault("REB", sim::SimFault::BadCheckByte(), 1);
    EXPECT_EQ(0, Read(kModels[3]));
    EXPECT_EQ(host.Posts(), (Posts{{10, 3}}));
    EXPECT_EQ(CommandsStarting("REB").size(), 1u);
}

// ---- ZELK ---------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, ZELK_OptionAlarmAndGraphBlocks)
{
    const Model& m = ModelNamed("ZELK");
    parts.rec.LoadCellOn = 2;          // an earlier logger's
    parts.rec.ScanTimeWarning = 99999; // and its scan-time warning
    parts.rec.m_Sweep.vwFreq1 = 1234;  // no sweep step
    // Both ZELK types go through the same profile and get the same prefix. The field checks after
    // the loop describe the second read.
    for (int type : {DEVICE_ZELK_G, DEVICE_ZELK_C}) {
        SCOPED_TRACE(type);
        Use(sim::FixtureZELK(), type);
        ASSERT_EQ(1, Read(m));
        EXPECT_EQ(parts.rec.m_FilePrefix, L"ZELK_");
    }
    const CLoggerRecord& r = parts.rec;
    const CZELKSettingsRecord& z = r.m_ZelkSettings;
    // A default block holds the values the fixture writes into the image. Comparing with it keeps
    // the expectations right when the fixture's numbers change.
    const sim::SimZelkBlock b;
    EXPECT_EQ(z.m_nBacklight, b.backlight);
    EXPECT_EQ(z.m_nPowerDownSel, b.powerDownSel);
    EXPECT_EQ(z.m_nBacklightOnSel, b.backlightOnSel);
    EXPECT_EQ(z.TrackingNumZELK, b.trackingNum);
    EXPECT_EQ(z.BaseAvgNumZELK, b.baseAvgNum);
    EXPECT_FLOAT_EQ(z.RateZELK, b.rate);
    EXPECT_EQ(z.AlarmEnableZELK, b.alarmEnable);
    EXPECT_EQ(z.LEDPulseOnTimeZELK, b.ledPulseOn);
    EXPECT_EQ(z.LEDPeriodZELK, b.ledPeriod);
    EXPECT_FLOAT_EQ(z.UpperLimitZELK, b.upper);
    EXPECT_FLOAT_EQ(z.BaselineZELK, b.baseline);
    EXPECT_FLOAT_EQ(z.LowerLimitZELK, b.lower);
    EXPECT_EQ(z.m_Extra2, static_cast<DWORD>(b.alarmCount));
    EXPECT_FLOAT_EQ(z.AlarmLimitIncZELK, b.limitInc);
    EXPECT_EQ(z.m_Extra3, b.alarmTime);
    EXPECT_FLOAT_EQ(z.m_Extra4, b.alarmReading);
    EXPECT_EQ(z.AlarmType, b.alarmType);
    EXPECT_EQ(z.m_Chars[0], b.logNum);
    EXPECT_EQ(z.m_Chars[1], b.logSpare);
    EXPECT_EQ(z.m_Chars[2], b.logEntrySize);
    EXPECT_EQ(z.m_Extra7, static_cast<DWORD>(b.logAddress));
    EXPECT_FLOAT_EQ(z.GraphYAxisAbsMaxZELK, b.absMax);
    EXPECT_FLOAT_EQ(z.GraphYAxisAbsMinZELK, b.absMin);
    EXPECT_FLOAT_EQ(z.GraphYAxisMaxZELK, b.axisMax);
    EXPECT_FLOAT_EQ(z.GraphYAxisMinZELK, b.axisMin);
    EXPECT_EQ(z.GraphSpanTimeZELK, static_cast<int>(b.span));
    EXPECT_EQ(z.m_nGraphFlags, b.graphOptions);
    EXPECT_FLOAT_EQ(r.TiltBitsToVolts, 0.00025f);
    EXPECT_EQ(r.SCommandType, 2);
    EXPECT_EQ(r.LoadCellOn, 0);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.m_Sweep.vwFreq1, 1234);
    EXPECT_EQ(r.ThermistorReadingDelay, 0); // not this model's
    // A flat 10000, not a time per sensor: the fixture has two sensors, and the test with 42 of
    // them starts from the same figure.
    EXPECT_EQ(r.ScanTimeMin, 10000u);
    EXPECT_EQ(r.ScanTimeWarning, 0u);
    EXPECT_EQ(parts.sensorsWork[0]->m_MonitorPrecisionMode, 1); // 0x41
    EXPECT_EQ(parts.sensorsWork[1]->m_MonitorDigits, 3);        // 0xC3
}

// Erased or unknown bytes of the option and alarm-log block read as the logger's defaults.
TEST_F(ReaderModelsTest, ZELK_ReplacedBytes)
{
    struct Case {
        // The first case sits at the last accepted values, which come back unchanged. The second
        // is past them: power-down 5, backlight 255, alarm type 2 and log number 255 become 0, and
        // an entry size of 255 becomes 32.
        int powerDown, backlightOn, type, logNum, entrySize;
        int wantPowerDown, wantBacklightOn, wantType, wantLogNum, wantEntrySize;
    } cases[] = {
        {4, 4, 1, 254, 16, 4, 4, 1, 254, 16},
        {5, 255, 2, 255, 255, 0, 0, 0, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.powerDown);
        sim::SimSettingsFixture f = sim::FixtureZELK();
        f.image.U8(113, c.powerDown).U8(114, c.backlightOn).U8(610, c.type).U8(611, c.logNum).U8(613, c.entrySize);
        Use(f, DEVICE_ZELK_G);
        ASSERT_EQ(1, Read(ModelNamed("ZELK"))) << ::testing::PrintToString(host.Posts());
        const CZELKSettingsRecord& z = parts.rec.m_ZelkSettings;
        EXPECT_EQ(z.m_nPowerDownSel, c.wantPowerDown);
        EXPECT_EQ(z.m_nBacklightOnSel, c.wantBacklightOn);
        EXPECT_EQ(z.AlarmType, c.wantType);
        // The field is a char, which is signed on some platforms. Without the cast, 254 would
        // compare as -2.
        EXPECT_EQ(static_cast<BYTE>(z.m_Chars[0]), c.wantLogNum);
        EXPECT_EQ(static_cast<BYTE>(z.m_Chars[2]), c.wantEntrySize);
    }
}

// The converter factor at 1028-1031 scales every downloaded reading: both reads fetch it, never an earlier image's.
TEST_F(ReaderModelsTest, ZELK_BothReadsReachTheConverterFactor)
{
    // No failures means one whole read, two failures mean chunks; the factor has to arrive by both
    // routes.
    for (int failures : {0, 2}) {
        SCOPED_TRACE(failures);
        parts.state.m_nImageReadFailures = failures;
        // The image buffer starts at address 16, so address 1028 is index 1012. The pattern stands
        // for old contents: a read that stopped short of these four bytes would decode it as the
        // factor.
        std::fill(parts.image + 1012, parts.image + 1016, BYTE{0x55}); // 1028-1031 of an earlier read
        Use(sim::FixtureZELK(), DEVICE_ZELK_G);
        ASSERT_EQ(1, Read(ModelNamed("ZELK")));
        EXPECT_FLOAT_EQ(parts.rec.TiltBitsToVolts, 0.00025f);
        const std::vector<std::string> reads = CommandsStarting("REB");
        // Thirteen chunks of 80 bytes put the start of the last at 0x10 + 12 x 0x50 = 0x3D0, which
        // is 976. It runs to 0x420, or 1056, and so takes in 1028 to 1031.
        ASSERT_EQ(reads.size(), failures ? 13u : 1u);
        EXPECT_EQ(reads.back(), failures ? "REB 03D0-0420" : "REB 0010-0420");
    }
}

TEST_F(ReaderModelsTest, ZELK_ReadWithoutAWakeEcho)
{
    Use(sim::FixtureZELK(), DEVICE_ZELK_G);
    // One lost echo, where other models would give up. The reader has to go on, and neither a
    // failure code nor a warning may be posted.
    sim.InjectFault("#", sim::SimFault::NoReply(), 1);
    ASSERT_EQ(1, Read(ModelNamed("ZELK")));
    for (const auto& post : host.Posts())
        EXPECT_TRUE(post.first == 8 || post.first == 51) << post.first;
}

TEST_F(ReaderModelsTest, ZELK_FirstFailedChunkEndsTheReadSilently)
{
    // Three models, three ways to fail in chunk mode: ZELK stops at the first bad chunk with no
    // post, VQ3810 stops too but posts (10, 3), and JEX5930 tries the chunk again. The chunk
    // failure count stays 0 here because nothing is retried.
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureZELK(), DEVICE_ZELK_G);
    sim.InjectFault("REB", sim::SimFault::BadCheckByte(), 1);
    EXPECT_EQ(0, Read(ModelNamed("ZELK")));
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_EQ(parts.state.m_nImageChunkFailures, 0);
    EXPECT_EQ(CommandsStarting("REB").size(), 1u);
}

TEST_F(ReaderModelsTest, ZELK_CommandSetChangesAboveFirmware102)
{
    for (double firmware : {1.02, 1.03}) {
        SCOPED_TRACE(firmware);
        sim::SimSettingsFixture f = sim::FixtureZELK();
        f.firmware = firmware;
        Use(f, DEVICE_ZELK_G);
        ASSERT_EQ(1, Read(ModelNamed("ZELK")));
        // 1.025 lies halfway between the two versions, so the expected value does not hang on how
        // 1.02 is rounded in a double.
        EXPECT_EQ(parts.rec.SCommandType, firmware > 1.025 ? 2 : 1);
    }
}

// Every sensor takes its display byte, beyond the first 40 too; the radio adds its allowance to both figures.
TEST_F(ReaderModelsTest, ZELK_ManySensorsAndTheRadioAllowance)
{
    sim::SimSettingsFixture f = sim::FixtureZELK();
    f.sensorsPerPage = 5;
    // The settings have to allow as many sensors as the fixture holds, so the maximum is raised
    // together with the list.
    f.maxSensors = 42;
    f.sensors.assign(42, SimSensorRecord(10).Label("Bolt"));
    // The display bytes start at 768, one for each sensor, so 768 + 41 belongs to the last of the
    // 42. 0x44 splits into mode 1 and 4 digits. The bytes at 464 and 465 switch on the radio.
    f.image.U8(768 + 41, 0x44).U8(464, 1).U8(465, 1);
    Use(f, DEVICE_ZELK_G);
    ASSERT_EQ(1, Read(ModelNamed("ZELK")));
    ASSERT_EQ(parts.sensorsWork.GetSize(), 42);
    EXPECT_EQ(parts.sensorsWork[41]->m_MonitorDigits, 4);
    EXPECT_EQ(parts.sensorsRead[41]->m_MonitorPrecisionMode, 1);
    // 10000 for the scan and 120000 for the radio. The warning figure starts from 0 on this model,
    // so the radio allowance is all of it.
    EXPECT_EQ(parts.rec.ScanTimeMin, 130000u);
    EXPECT_EQ(parts.rec.ScanTimeWarning, 120000u);
}

// Pages that hold only a null configuration: the logger connects with empty lists, its progress counts the record.
TEST_F(ReaderModelsTest, ZELK_OnlyANullConfigurationReadsWithEmptyLists)
{
    sim::SimSettingsFixture f = sim::FixtureZELK();
    f.sensors = {SimSensorRecord::NullConfig()};
    Use(f, DEVICE_ZELK_G);
    ASSERT_EQ(1, Read(ModelNamed("ZELK")));
    EXPECT_EQ(parts.sensorsRead.GetSize(), 0);
    EXPECT_EQ(parts.rec.NullConfigNum, 1);
    // One record, one progress post: the null configuration is counted as read, so progress
    // reaches 100 although no sensor enters a list. Counting real sensors would leave nothing to
    // divide by.
    EXPECT_EQ(host.Posts(), (Posts{{8, 100}, {51, 0}}));
}

// A failed sensor page: the ZELK reader says where (13), the VQ5280 reader posts nothing; neither puts the logger to
// sleep.
TEST_F(ReaderModelsTest, ZELKAndVQ5280_FailedSensorPage)
{
    const std::pair<const char*, Posts> cases[] = {{"ZELK", {{10, 13}}}, {"VQ5280", {}}};
    for (const auto& [name, want] : cases) {
        SCOPED_TRACE(name);
        sim.ClearFaults();
        const Model& m = ModelNamed(name);
        Use(m.fixture(), m.deviceType);
        sim.InjectFault("RPB", sim::SimFault::NoReply(), -1);
        EXPECT_EQ(0, Read(m));
        // Compared without taking out progress: the first page already fails, so no record was
        // decoded and no code 8 can have been posted.
        EXPECT_EQ(host.Posts(), want);
        EXPECT_TRUE(CommandsStarting("# 0").empty());
    }
}

// ---- VQ5280 -------------------------------------------------------------------------------------------------------

TEST_F(ReaderModelsTest, VQ5280_CalibrationLoadCellDelayAndScanTimes)
{
    parts.rec.TiltBitsToVolts = 0.5f; // not this model's: kept
    Use(sim::FixtureVQ5280(), DEVICE_VQ5280);
    ASSERT_EQ(1, Read(ModelNamed("VQ5280")));
    const CLoggerRecord& r = parts.rec;
    // Two different numbers, one of them negative, so that a swap of factor and offset or a lost
    // sign would show.
    EXPECT_FLOAT_EQ(r.SysCal420mAmult, 1.25f);
    EXPECT_FLOAT_EQ(r.SysCal420mAoffset, -0.5f);
    EXPECT_EQ(r.LoadCellOn, 2);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.ThermistorReadingDelay, 150);
    EXPECT_EQ(r.SCommandType, 2);
    EXPECT_FLOAT_EQ(r.TiltBitsToVolts, 0.5f);
    EXPECT_EQ(r.SensorNum420, 2);
    // 4-20 mA: 1000 + 10 s x 50 and 1000; thermistor 300 / 750; the tail of 15; no VW floor.
    EXPECT_EQ(r.ScanTimeMin, 1500u + 1000u + 300u + 15u);
    // 3265 in all. The reading delay of the first loop, 10 s at 50 each, counts in both figures;
    // the thermistor is the one part that differs, 750 here against 300 in the shortest time.
    EXPECT_EQ(r.ScanTimeWarning, 1500u + 1000u + 750u + 15u);
}

// The delay adds 50 for each second from 1 to 240: 1 gives 1000 + 50 + 15 = 1065 and 240 gives
// 1000 + 12000 + 15 = 13015. Both 0 and 241 add nothing and leave 1015. Ten sensors without a
// delay give 10 x 1000 + 15.
TEST_F(ReaderModelsTest, VQ5280_ReadingDelayCountsFrom1To240Seconds)
{
    struct Case {
        int sensors, delay;
        DWORD want;
    } cases[] = {{1, 240, 1000 + 12000 + 15}, {1, 241, 1015}, {1, 0, 1015}, {1, 1, 1065}, {10, 0, 10015}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sensors) + " x " + std::to_string(c.delay));
        sim::SimSettingsFixture f = sim::FixtureVQ5280();
        // Five records a page spread the ten sensors of the last case over two pages, so the sum
        // is also checked across a page change.
        f.sensorsPerPage = 5;
        f.sensors.assign(c.sensors, SimSensorRecord(4).U8(80, c.delay));
        Use(f, DEVICE_VQ5280);
        ASSERT_EQ(1, Read(ModelNamed("VQ5280")));
        EXPECT_EQ(parts.rec.ScanTimeMin, c.want);
        EXPECT_EQ(parts.rec.ScanTimeWarning, c.want);
    }
}

TEST_F(ReaderModelsTest, VQ5280_AnotherDeviceTypeGetsNoCommand)
{
    // A marker no reader would write. If it is still there afterwards, the device type was checked
    // before the record was touched, not just before the first command went out.
    parts.rec.m_FilePrefix = L"before_";
    Use(sim::FixtureVQ5280(), DEVICE_VQ3520);
    EXPECT_EQ(0, Read(ModelNamed("VQ5280")));
    EXPECT_TRUE(sim.Commands().empty());
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_EQ(parts.rec.m_FilePrefix, L"before_");
}

// The chunked read: twenty chunks; a failed one ends the read at once without a status, and the next call reads in
// chunks again.
TEST_F(ReaderModelsTest, VQ5280_ChunkedRead)
{
    // Twenty chunks of 80 bytes: the last starts at 0x10 + 19 x 0x50 = 0x600, the address where
    // the single read of this model ends.
    parts.state.m_nImageReadFailures = 2;
    Use(sim::FixtureVQ5280(), DEVICE_VQ5280);
    ASSERT_EQ(1, Read(ModelNamed("VQ5280")));
    std::vector<std::string> chunks = CommandsStarting("REB");
    ASSERT_EQ(chunks.size(), 20u);
    EXPECT_EQ(chunks.front(), "REB 0010-0060");
    EXPECT_EQ(chunks.back(), "REB 0600-0650");
    EXPECT_FLOAT_EQ(parts.rec.SysCal420mAoffset, -0.5f);

    Use(sim::FixtureVQ5280(), DEVICE_VQ5280);
    // The eleventh chunk starts at 0x10 + 10 x 0x50 = 0x330. Eleven REB commands in the log
    // therefore mean that the reader neither tried it again nor went on to the twelfth.
    sim.InjectFault("REB 0330", sim::SimFault::BadCheckByte(), 1); // the eleventh chunk
    EXPECT_EQ(0, Read(ModelNamed("VQ5280")));
    EXPECT_TRUE(host.Posts().empty());
    EXPECT_EQ(CommandsStarting("REB").size(), 11u);
    // The count is neither raised nor cleared by a failed chunk. As it stays at 2, the next call
    // takes the chunked path again and does not fall back to the whole read.
    EXPECT_EQ(parts.state.m_nImageReadFailures, 2);
}

} // namespace
