// The family table: a row per device type, and the VQ3930 built as a VQ3520B (variant 2) as its own row.

#include "logger/LoggerFamilies.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "logger/download/ChannelTable.h"
#include "logger/readers/SettingsReader.h"

namespace {

// A model read by its reader profile: the connect-time read, its quiet twin and the profile both run.
#define PROFILE_READERS(Model)                                                                                         \
    .read = &CLogger::ReadSettingsImage##Model, .readQuiet = &CLogger::RefreshSettingsImage##Model,                    \
    .readerProfile = readers::Profile##Model

// Row i is device type i; each row lists only what the model has.
// clang-format off
constexpr CLoggerFamily kFamilyTable[] = {
    {.type = DEVICE_NONE},
    {.type = DEVICE_PX5582},
    {.type = DEVICE_PX4471},
    {.type = DEVICE_PX9},
    {.type = DEVICE_PX617},
    {.type = DEVICE_PX238},
    {.type = DEVICE_VQ3520, .pageSet = STATUS_PAGES_VQ3520, .filePrefix = L"VQ3520_",
     PROFILE_READERS(VQ3520), .channelTable = ChannelTableVW},
    {.type = DEVICE_VQ3460, .pageSet = STATUS_PAGES_VQ3460, .filePrefix = L"VQ3460_",
     PROFILE_READERS(VQ3460), .channelTable = ChannelTableVW},
    // The single-channel logger is read from its EEPROM, by the connection and the remote download alike.
    {.type = DEVICE_VQ3170,
     .read = &CLogger::ReadSettingsSingleChannel, .readQuiet = &CLogger::ReadSettingsSingleChannel,
     .channelTable = ChannelTableVW},
    {.type = DEVICE_PX846},
    {.type = DEVICE_PX592},
    {.type = DEVICE_TILT_L, .pageSet = STATUS_PAGES_TILT, .filePrefix = L"MR7713L_",
     PROFILE_READERS(Tilt), .channelTable = ChannelTableTilt},
    {.type = DEVICE_VQ3170B, .pageSet = STATUS_PAGES_VQ3170B, .filePrefix = L"VQ3170B_",
     PROFILE_READERS(VQ3170B), .channelTable = ChannelTableVW},
    // No page set and the prefix "NONE_" after a settings read from a cache file, unlike the ZELK C.
    {.type = DEVICE_ZELK_G,
     PROFILE_READERS(ZELK), .channelTable = ChannelTableZELK},
    {.type = DEVICE_PX4471B},
    {.type = DEVICE_VQ3520B, .pageSet = STATUS_PAGES_VQ3520, .filePrefix = L"VQ3520B_",
     PROFILE_READERS(VQ3520), .channelTable = ChannelTableVW},
    {.type = DEVICE_ZELK_C, .pageSet = STATUS_PAGES_ZELK, .filePrefix = L"ZELK_",
     PROFILE_READERS(ZELK), .channelTable = ChannelTableZELK},
    {.type = DEVICE_RTU},
    {.type = DEVICE_VQ5280, .pageSet = STATUS_PAGES_VQ5280, .filePrefix = L"VQ5280_",
     PROFILE_READERS(VQ5280), .channelTable = ChannelTable420},
    {.type = DEVICE_TILT_LOG, .pageSet = STATUS_PAGES_TILT, .filePrefix = L"VQL480B_",
     PROFILE_READERS(Tilt), .channelTable = ChannelTableTilt},
    {.type = DEVICE_REMOTE},
    {.type = DEVICE_PX5582B},
    {.type = DEVICE_PX73},
    {.type = DEVICE_VQ3690, .pageSet = STATUS_PAGES_VQ3690, .filePrefix = L"VQ3690_",
     PROFILE_READERS(VQ3690), .channelTable = ChannelTableVQBus},
    {.type = DEVICE_VQ3810, .pageSet = STATUS_PAGES_VQ3810, .filePrefix = L"VQ3810_",
     PROFILE_READERS(VQ3810), .channelTable = ChannelTableTwoGroups},
    // A VQ3930 that names its own type: the VQ3520 page set and the VQ3520B's files, but no reader and no table.
    {.type = DEVICE_VQ3930, .pageSet = STATUS_PAGES_VQ3520, .filePrefix = L"VQ3520B_"},
    {.type = DEVICE_VQ3740, .pageSet = STATUS_PAGES_VQ3740, .filePrefix = L"VQ3740_",
     PROFILE_READERS(VQ3740), .channelTable = ChannelTableStrain},
    // The connection has no reader for the acoustic array logger; the remote download refreshes it.
    {.type = DEVICE_JEX5930, .pageSet = STATUS_PAGES_JEX5930, .filePrefix = L"JEX5930_",
     .readQuiet = &CLogger::RefreshSettingsImageJEX5930, .readerProfile = readers::ProfileJEX5930,
     .channelTable = ChannelTableJEX},
};

// The VQ3930 built as a VQ3520B: the VQ3520B's row but for the channel table of the linear potentiometers.
constexpr CLoggerFamily kFamilyVQ3930AsVQ3520B =
    {.type = DEVICE_VQ3520B, .variant = 2, .pageSet = STATUS_PAGES_VQ3520, .filePrefix = L"VQ3520B_",
     PROFILE_READERS(VQ3520), .channelTable = ChannelTableZELK};
// clang-format on
#undef PROFILE_READERS

constexpr int kFamilyTableSize = static_cast<int>(sizeof kFamilyTable / sizeof kFamilyTable[0]);
static_assert(kFamilyTableSize == kDeviceTypeCount, "one row per device type");

constexpr bool FamilyRowsInTypeOrder()
{
    for (int i = 0; i < kFamilyTableSize; ++i)
        if (kFamilyTable[i].type != i)
            return false;
    return true;
}
static_assert(FamilyRowsInTypeOrder(), "row i is device type i");

const CLoggerFamily kNoLoggerFamily = {};

} // namespace

const CLoggerFamily& LoggerFamily(const CLoggerModel& model)
{
    if (model.type == kFamilyVQ3930AsVQ3520B.type && model.variant == kFamilyVQ3930AsVQ3520B.variant)
        return kFamilyVQ3930AsVQ3520B;
    if (model.type < 0 || model.type >= kFamilyTableSize)
        return kNoLoggerFamily;
    return kFamilyTable[model.type];
}
