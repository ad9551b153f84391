// What each logger model answers to the per-model questions the program asks by device type, held as literal tables:
// one row per device type, a column per question. A change to any model's answer, wanted or not, shows here.

#include <gtest/gtest.h>

#include <string>

#include "logger/Logger.h"
#include "logger/MonitorProtocol.h"
#include "logger/download/ChannelTable.h"
#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "model/RadioModules.h"
#include "model/RadioRecords.h"
#include "model/ReadingFormat.h"
#include "model/SensorRecord.h"

namespace model_rules {

constexpr int kDeviceTypes = 28; // 0-27

// The channel tables of the download, by name (ChannelTableFor's answer).
enum ModelTable { NO_TABLE, VW, TILT, LOOP_420, ZELK, VQ_BUS, STRAIN, TWO_GROUPS, JEX };

ModelTable TableOf(const CChannelTableSpec* found)
{
    const struct {
        const CChannelTableSpec* layout;
        ModelTable table;
    } known[] = {
        {&ChannelTableVW(), VW},
        {&ChannelTableTilt(), TILT},
        {&ChannelTable420(), LOOP_420},
        {&ChannelTableZELK(), ZELK},
        {&ChannelTableVQBus(), VQ_BUS},
        {&ChannelTableStrain(), STRAIN},
        {&ChannelTableTwoGroups(), TWO_GROUPS},
        {&ChannelTableJEX(), JEX},
    };
    for (const auto& k : known)
        if (k.layout == found)
            return k.table;
    return found == nullptr ? NO_TABLE : static_cast<ModelTable>(-1);
}

// The hardware code identification turns into this type, or -1 when none does (DEVICE_NONE, the answer to every
// other code, has none).
int HardwareCodeOf(int type)
{
    if (type == DEVICE_NONE)
        return -1;
    int found = -1;
    for (int code = 0; code <= 0xFF; ++code)
        if (CCodeTexts::DeviceTypeFromHardwareCode(code) == type) {
            EXPECT_EQ(-1, found) << "two hardware codes for type " << type;
            found = code;
        }
    return found;
}

// What a model is and how its memory is read.
struct IdentityRow {
    int type;
    const char* name;         // CCodeTexts::DeviceTypeName
    int hardwareCode;         // CCodeTexts::DeviceTypeFromHardwareCode's code for it
    bool pageLogger;          // LoggerModel(type).pagedMemory
    bool stopSequence;        // CMonitorProtocol::HasStopSequence
    ModelTable table;         // ChannelTableFor(type, 0)
    ModelTable tableVariant2; // ChannelTableFor(type, 2): the VQ3930 is a VQ3520B of variant 2
};

// clang-format off
const IdentityRow kIdentity[] = {
    // type            name        hw    page   stop   table       variant 2
    {DEVICE_NONE,      "None",     -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX5582,    "PX5582",   -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX4471,    "PX4471",   -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX9,       "PX9",      -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX617,     "PX617",    -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX238,     "PX238",    -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_VQ3520,    "VQ3520",   -1,   true,  true,  VW,         VW},
    {DEVICE_VQ3460,    "VQ3460",   0x40, true,  true,  VW,         VW},
    {DEVICE_VQ3170,    "VQ3170",   -1,   false, false, VW,         VW},
    {DEVICE_PX846,     "PX846",    -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX592,     "PX592",    -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_TILT_L,    "Tilt L",   -1,   true,  true,  TILT,       TILT},
    {DEVICE_VQ3170B,   "VQ3170B",  0x11, true,  true,  VW,         VW},
    {DEVICE_ZELK_G,    "ZELK G",   -1,   true,  true,  ZELK,       ZELK},
    {DEVICE_PX4471B,   "PX4471B",  -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_VQ3520B,   "VQ3520B",  0x55, true,  true,  VW,         ZELK},
    {DEVICE_ZELK_C,    "ZELK C",   0xCC, true,  true,  ZELK,       ZELK},
    {DEVICE_RTU,       "RTU",      0x90, false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_VQ5280,    "VQ5280",   0x42, true,  true,  LOOP_420,   LOOP_420},
    {DEVICE_TILT_LOG,  "Tilt Log", 0x65, true,  true,  TILT,       TILT},
    {DEVICE_REMOTE,    "Remote",   -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX5582B,   "PX5582B",  -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_PX73,      "PX73",     -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_VQ3690,    "VQ3690",   0x85, true,  true,  VQ_BUS,     VQ_BUS},
    {DEVICE_VQ3810,    "VQ3810",   0x33, true,  true,  TWO_GROUPS, TWO_GROUPS},
    {DEVICE_VQ3930,    "VQ3930",   -1,   false, false, NO_TABLE,   NO_TABLE},
    {DEVICE_VQ3740,    "VQ3740",   0x35, true,  true,  STRAIN,     STRAIN},
    {DEVICE_JEX5930,   "JEX5930",  0xAA, false, true,  JEX,        JEX},
};
// clang-format on
static_assert(sizeof kIdentity / sizeof kIdentity[0] == kDeviceTypes, "one row per device type");

// The commands a model takes: the restart-logging command by firmware, and live monitoring with nothing chosen on
// the page (the first group, the first row, no pick list, no load cells).
struct CommandRow {
    int type;
    const char* restartAt209; // CLogger::RestartLoggingCommand with firmware 2.09
    const char* restartAt309; // ... 3.09
    const char* restartAt310; // ... 3.10
    const char* monitorStart; // CMonitorProtocol::StartCommand
    bool startHashAfter;
    const char* monitorRenew; // CMonitorProtocol::RenewCommand
    bool renewStopsFirst;
    bool renewHashAfter;
    int lineWindowMs;        // CMonitorProtocol::LineWindowMs, a sensor of the main list
    int lineWindowMsBusItem; // ... a bus node (item kind 1)
};

// clang-format off
const CommandRow kCommands[] = {
    // type            at 2.09 at 3.09 at 3.10 start     hash   renew     stop   hash   ms    bus ms
    {DEVICE_NONE,      "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX5582,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX4471,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX9,       "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX617,     "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX238,     "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3520,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3460,    "RL 6", "RL 6", "RL 0", "M -1",   false, "M -1",   true,  false, 4000, 4000},
    {DEVICE_VQ3170,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX846,     "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX592,     "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_TILT_L,    "RL 6", "RL 0", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3170B,   "RL 6", "RL 6", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_ZELK_G,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX4471B,   "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3520B,   "RL 6", "RL 6", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_ZELK_C,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_RTU,       "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ5280,    "RL 0", "RL 0", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_TILT_LOG,  "RL 0", "RL 0", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_REMOTE,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX5582B,   "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_PX73,      "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3690,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      true,  false, 5000, 5000},
    {DEVICE_VQ3810,    "RL 6", "RL 6", "RL 6", "M -6 0", false, "M -6 0", true,  true,  4000, 5000},
    {DEVICE_VQ3930,    "RL 6", "RL 6", "RL 6", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_VQ3740,    "RL 0", "RL 0", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
    {DEVICE_JEX5930,   "RL 0", "RL 0", "RL 0", "M",      false, "M",      false, false, 4000, 4000},
};
// clang-format on
static_assert(sizeof kCommands / sizeof kCommands[0] == kDeviceTypes, "one row per device type");

std::string Utf8Of(const CString& s)
{
    return s.ToUtf8();
}

} // namespace model_rules

using namespace model_rules;

TEST(LoggerModelRules, IdentityAndMemory_EveryDeviceType)
{
    for (int i = 0; i < kDeviceTypes; ++i) {
        const IdentityRow& row = kIdentity[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.name, Utf8Of(CCodeTexts::DeviceTypeName(row.type)));
        EXPECT_EQ(row.hardwareCode, HardwareCodeOf(row.type));
        EXPECT_EQ(row.pageLogger, LoggerModel(row.type).pagedMemory);
        EXPECT_EQ(row.stopSequence, CMonitorProtocol::HasStopSequence(row.type));
        EXPECT_EQ(row.table, TableOf(ChannelTableFor(row.type, 0)));
        EXPECT_EQ(row.tableVariant2, TableOf(ChannelTableFor(row.type, 2)));
    }
    // Outside 0-27 a type is no model.
    for (int type : {-1, kDeviceTypes, 255}) {
        SCOPED_TRACE(type);
        EXPECT_EQ("Unknown", Utf8Of(CCodeTexts::DeviceTypeName(type)));
        EXPECT_FALSE(LoggerModel(type).pagedMemory);
        EXPECT_FALSE(CMonitorProtocol::HasStopSequence(type));
        EXPECT_EQ(nullptr, ChannelTableFor(type, 0));
    }
}

TEST(LoggerModelRules, RestartAndMonitorCommands_EveryDeviceType)
{
    for (int i = 0; i < kDeviceTypes; ++i) {
        const CommandRow& row = kCommands[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(Utf8Of(CCodeTexts::DeviceTypeName(row.type)));
        CLogger logger;
        const std::pair<float, const char*> restarts[] = {
            {2.09f, row.restartAt209}, {3.09f, row.restartAt309}, {3.10f, row.restartAt310}};
        for (const auto& [firmware, command] : restarts) {
            logger.m_CurrentRecord.Firmware = firmware; // what the settings reader leaves
            EXPECT_EQ(command, Utf8Of(logger.RestartLoggingCommand(row.type))) << "firmware " << firmware;
        }

        CMonitorSelection sel;
        sel.deviceType = row.type;
        const CMonitorCommand start = CMonitorProtocol::StartCommand(sel);
        EXPECT_EQ(row.monitorStart, Utf8Of(start.text));
        EXPECT_EQ(row.startHashAfter, start.hashAfter != 0);
        EXPECT_EQ(0, start.stopFirst);
        const CMonitorCommand renew = CMonitorProtocol::RenewCommand(sel);
        EXPECT_EQ(row.monitorRenew, Utf8Of(renew.text));
        EXPECT_EQ(row.renewStopsFirst, renew.stopFirst != 0);
        EXPECT_EQ(row.renewHashAfter, renew.hashAfter != 0);
        EXPECT_EQ(row.lineWindowMs, CMonitorProtocol::LineWindowMs(row.type, 0));
        EXPECT_EQ(row.lineWindowMsBusItem, CMonitorProtocol::LineWindowMs(row.type, 1));
    }
}

// The types whose thermistor readings arrive in ohms (converted to degrees for display) and the types that report
// degrees: a 3000-ohm reading of a 3K thermistor shows 25.0 degrees on a monitor row of the first, is out of range
// ("NAN") on the second. The load-cell page's temperature converts for fewer types.
TEST(LoggerModelRules, ThermistorReadingsInOhms_EveryDeviceType)
{
    // clang-format off
    const struct {
        int type;
        bool ohmsOnMonitorRow;  // CReadingFormat::FormatReading converts the reading
        bool ohmsOnLoadCellPage; // CReadingFormat::FormatTemperatureParts converts it
    } rows[] = {
        // type            row    load cell
        {DEVICE_NONE,      false, false},
        {DEVICE_PX5582,    false, false},
        {DEVICE_PX4471,    false, false},
        {DEVICE_PX9,       false, false},
        {DEVICE_PX617,     false, false},
        {DEVICE_PX238,     false, false},
        {DEVICE_VQ3520,    true,  true},
        {DEVICE_VQ3460,    true,  true},
        {DEVICE_VQ3170,    false, false},
        {DEVICE_PX846,     false, false},
        {DEVICE_PX592,     false, false},
        {DEVICE_TILT_L,    false, false},
        {DEVICE_VQ3170B,   true,  false},
        {DEVICE_ZELK_G,    false, false},
        {DEVICE_PX4471B,   false, false},
        {DEVICE_VQ3520B,   true,  true},
        {DEVICE_ZELK_C,    false, false},
        {DEVICE_RTU,       false, false},
        {DEVICE_VQ5280,    true,  false},
        {DEVICE_TILT_LOG,  false, false},
        {DEVICE_REMOTE,    false, false},
        {DEVICE_PX5582B,   false, false},
        {DEVICE_PX73,      false, false},
        {DEVICE_VQ3690,    false, false},
        {DEVICE_VQ3810,    true,  false},
        {DEVICE_VQ3930,    false, false},
        {DEVICE_VQ3740,    false, false},
        {DEVICE_JEX5930,   false, false},
    };
    // clang-format on
    static_assert(sizeof rows / sizeof rows[0] == kDeviceTypes, "one row per device type");
    CSensorRecord thermistor;
    thermistor.SensorType = SENSOR_THERMISTOR;
    thermistor.m_MonitorUnitsOn = 1; // shown in degrees
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8Of(CCodeTexts::DeviceTypeName(row.type)));
        CReadingContext ctx;
        ctx.deviceType = row.type;
        EXPECT_EQ(row.ohmsOnMonitorRow ? "25.0 \u00B0C" : "NAN",
                  Utf8Of(CReadingFormat::FormatReading(L"3000", &thermistor, ctx)));
        CString unit;
        const double shown = CReadingFormat::FormatTemperatureParts(L"3000", &thermistor, &unit, 1, ctx);
        EXPECT_NEAR(row.ohmsOnLoadCellPage ? 25.0 : 3000.0, shown, 0.05);
    }
}

// The radio module types as the settings upload, the hub's own module and the radio settings file group them, at the
// edges of each range: the bands of "XINIT" and of "XBEE 7" (with the module parameters, and with the VQLink logger
// settings), which modules take the one-word 868 MHz mask "AT CM %.8X", which the two-half mask, which "AT CH" and
// which "AT HP" in the VQLink logger settings; the hub's retries and query list; the file's key set and accepted types.
TEST(LoggerModelRules, RadioModuleFamilies_AtTheEdgesOfEachRange)
{
    constexpr ModuleBand NONE = MODULE_BAND_NONE, M900 = MODULE_BAND_900, M868 = MODULE_BAND_868,
                         G24 = MODULE_BAND_2400;
    // clang-format off
    const struct {
        int moduleType;
        ModuleBand xinit, moduleType7, vqlinkType7;
        bool oneMask868, twoHalfMask, channelCH, preambleHP;
    } upload[] = {
        // type xinit XBEE 7 VQLink  868 mask, two halves, AT CH, AT HP
        {0,   NONE, NONE, NONE, 0, 0, 0, 0},
        {1,   M900, M900, M900, 0, 1, 0, 1},
        {9,   M900, M900, M900, 0, 1, 0, 1},
        {10,  NONE, NONE, M900, 0, 0, 0, 1},
        {19,  NONE, NONE, M900, 0, 0, 0, 1},
        {20,  G24,  G24,  G24,  0, 0, 1, 0},
        {21,  NONE, NONE, NONE, 0, 0, 1, 0},
        {22,  NONE, NONE, NONE, 0, 0, 1, 0},
        {23,  NONE, NONE, NONE, 0, 0, 1, 0},
        {24,  G24,  G24,  G24,  0, 0, 1, 0},
        {25,  NONE, NONE, NONE, 0, 0, 0, 0},
        {79,  NONE, NONE, NONE, 0, 0, 0, 0},
        {80,  M868, NONE, NONE, 1, 0, 0, 0},
        {81,  M868, M868, M868, 1, 0, 0, 1},
        {82,  M868, M868, M868, 1, 0, 0, 1},
        {83,  M868, M868, M868, 1, 0, 0, 1},
        {84,  M868, M868, M868, 1, 0, 0, 1},
        {85,  M868, NONE, M868, 1, 0, 0, 0},
        {86,  NONE, NONE, NONE, 0, 0, 0, 0},
        {199, NONE, NONE, NONE, 0, 0, 0, 0},
        {200, NONE, NONE, NONE, 0, 0, 0, 0},
        {201, M900, M900, M900, 0, 1, 0, 1},
        {202, M900, M900, M900, 0, 1, 0, 1},
        {255, M900, M900, M900, 0, 1, 0, 1},
    };
    const struct {
        int moduleType;
        bool oneRetry, queriesHP, queriesCH, hoppingKeys;
        int fileFirst, fileLast;
    } hubAndFile[] = {
        // type RR 1, HP list, CH list, hopping keys, file types accepted
        {0,   0, 0, 0, 0,   0,  -1},
        {1,   0, 0, 0, 1,   0,   9},
        {9,   0, 0, 0, 1,   0,   9},
        {10,  0, 0, 0, 0,   0,  -1},
        {19,  0, 0, 0, 0,   0,  -1},
        {20,  1, 0, 1, 0,  20,  29},
        {21,  0, 0, 0, 0,  20,  29},
        {22,  0, 0, 0, 0,  20,  29},
        {23,  0, 0, 0, 0,  20,  29},
        {24,  1, 0, 1, 0,  20,  29},
        {25,  0, 0, 0, 0,   0,  -1},
        {79,  0, 0, 0, 0,   0,  -1},
        {80,  0, 0, 0, 0,   0,  -1},
        {81,  0, 1, 0, 1,  80,  89},
        {82,  0, 1, 0, 1,  80,  89},
        {83,  0, 1, 0, 1,  80,  89},
        {84,  0, 1, 0, 1,  80,  89},
        {85,  0, 1, 0, 0,   0,  -1},
        {86,  0, 0, 0, 0,   0,  -1},
        {199, 0, 0, 0, 0,   0,  -1},
        {200, 0, 0, 0, 0,   0,  -1},
        {201, 0, 1, 0, 1, 200, 299},
        {202, 0, 1, 0, 1, 200, 299},
        {255, 0, 1, 0, 1, 200, 299},
    };
    // clang-format on
    for (const auto& c : upload) {
        SCOPED_TRACE(c.moduleType);
        const CRadioModule& m = RadioModule(c.moduleType);
        EXPECT_EQ(c.xinit, m.xinitBand);
        EXPECT_EQ(c.moduleType7, m.moduleTypeBand);
        EXPECT_EQ(c.vqlinkType7, m.vqlinkTypeBand);
        EXPECT_EQ(c.oneMask868, m.oneMask868);
        EXPECT_EQ(c.twoHalfMask, m.twoHalfMaskVQLink);
        EXPECT_EQ(c.channelCH, m.channelVQLink);
        EXPECT_EQ(c.preambleHP, m.preambleVQLink);
    }
    for (const auto& c : hubAndFile) {
        SCOPED_TRACE(c.moduleType);
        const CRadioModule& m = RadioModule(c.moduleType);
        EXPECT_EQ(c.oneRetry, m.oneRetryHub);
        EXPECT_EQ(c.queriesHP, m.hubQueriesHP);
        EXPECT_EQ(c.queriesCH, m.hubQueriesCH);
        EXPECT_EQ(c.hoppingKeys, m.hoppingKeys);
        EXPECT_EQ(c.fileFirst, m.fileTypeFirst);
        EXPECT_EQ(c.fileLast, m.fileTypeLast);
    }
    // Every code is in the row the lookup answers; a code outside 0-255 gets the row of no rule.
    for (int code = 0; code <= 255; ++code) {
        EXPECT_LE(RadioModule(code).first, code);
        EXPECT_GE(RadioModule(code).last, code);
    }
    for (int code : {-1, 256}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(MODULE_BAND_NONE, RadioModule(code).xinitBand);
        EXPECT_FALSE(RadioModule(code).hubQueriesHP);
        EXPECT_LT(RadioModule(code).fileTypeLast, RadioModule(code).fileTypeFirst);
    }
}
