// What each logger model answers to the per-model questions of the download, the data files, the settings readers and
// the reading formats, held as literal tables: one row per device type (and the VQ3930 built as a VQ3520B where the
// variant matters). A change to any model's answer, wanted or not, shows here.

#include <gtest/gtest.h>

#include <string>

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "logger/LoggerFamilies.h"
#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"

namespace data_rules {

constexpr int kDeviceTypes = 28; // 0-27
constexpr int kVQ3930Variant = 2;

std::string NameOf(int type)
{
    return CCodeTexts::DeviceTypeName(type).ToUtf8();
}

// The settings readers, by name.
enum Reader { NO_READER, VQ3520, VQ3460, TILT, VQ3690, VQ3810, VQ3170B, VQ3740, JEX5930, ZELK, VQ5280, EEPROM };

Reader ReaderOf(int (CLogger::*read)())
{
    const struct {
        int (CLogger::*read)();
        int (CLogger::*readQuiet)();
        Reader reader;
    } known[] = {
        {&CLogger::ReadSettingsImageVQ3520, &CLogger::RefreshSettingsImageVQ3520, VQ3520},
        {&CLogger::ReadSettingsImageVQ3460, &CLogger::RefreshSettingsImageVQ3460, VQ3460},
        {&CLogger::ReadSettingsImageTilt, &CLogger::RefreshSettingsImageTilt, TILT},
        {&CLogger::ReadSettingsImageVQ3690, &CLogger::RefreshSettingsImageVQ3690, VQ3690},
        {&CLogger::ReadSettingsImageVQ3810, &CLogger::RefreshSettingsImageVQ3810, VQ3810},
        {&CLogger::ReadSettingsImageVQ3170B, &CLogger::RefreshSettingsImageVQ3170B, VQ3170B},
        {&CLogger::ReadSettingsImageVQ3740, &CLogger::RefreshSettingsImageVQ3740, VQ3740},
        {&CLogger::ReadSettingsImageJEX5930, &CLogger::RefreshSettingsImageJEX5930, JEX5930},
        {&CLogger::ReadSettingsImageZELK, &CLogger::RefreshSettingsImageZELK, ZELK},
        {&CLogger::ReadSettingsImageVQ5280, &CLogger::RefreshSettingsImageVQ5280, VQ5280},
        {&CLogger::ReadSettingsSingleChannel, &CLogger::ReadSettingsSingleChannel, EEPROM},
    };
    if (read == nullptr)
        return NO_READER;
    for (const auto& k : known)
        if (k.read == read || k.readQuiet == read)
            return k.reader;
    return static_cast<Reader>(-1);
}

// What the worker takes from a model's family: the page set and file prefix after a settings read from a cache file,
// and the settings reader of the connection and of the remote download.
struct FamilyRow {
    int type;
    WPARAM pageSet;
    const char* prefix;
    Reader read;
    Reader readQuiet;
};

// clang-format off
const FamilyRow kFamilyRows[] = {
    // type            page set              prefix       read       quiet
    {DEVICE_NONE,      0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX5582,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX4471,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX9,       0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX617,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX238,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3520,    STATUS_PAGES_VQ3520,  "VQ3520_",   VQ3520,    VQ3520},
    {DEVICE_VQ3460,    STATUS_PAGES_VQ3460,  "VQ3460_",   VQ3460,    VQ3460},
    {DEVICE_VQ3170,    0,                    "NONE_",     EEPROM,    EEPROM},
    {DEVICE_PX846,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX592,     0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_TILT_L,    STATUS_PAGES_TILT,    "MR7713L_",  TILT,      TILT},
    {DEVICE_VQ3170B,   STATUS_PAGES_VQ3170B, "VQ3170B_",  VQ3170B,   VQ3170B},
    {DEVICE_ZELK_G,    0,                    "NONE_",     ZELK,      ZELK},
    {DEVICE_PX4471B,   0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3520B,   STATUS_PAGES_VQ3520,  "VQ3520B_",  VQ3520,    VQ3520},
    {DEVICE_ZELK_C,    STATUS_PAGES_ZELK,    "ZELK_",     ZELK,      ZELK},
    {DEVICE_RTU,       0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ5280,    STATUS_PAGES_VQ5280,  "VQ5280_",   VQ5280,    VQ5280},
    {DEVICE_TILT_LOG,  STATUS_PAGES_TILT,    "VQL480B_",  TILT,      TILT},
    {DEVICE_REMOTE,    0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX5582B,   0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_PX73,      0,                    "NONE_",     NO_READER, NO_READER},
    {DEVICE_VQ3690,    STATUS_PAGES_VQ3690,  "VQ3690_",   VQ3690,    VQ3690},
    {DEVICE_VQ3810,    STATUS_PAGES_VQ3810,  "VQ3810_",   VQ3810,    VQ3810},
    {DEVICE_VQ3930,    STATUS_PAGES_VQ3520,  "VQ3520B_",  NO_READER, NO_READER},
    {DEVICE_VQ3740,    STATUS_PAGES_VQ3740,  "VQ3740_",   VQ3740,    VQ3740},
    {DEVICE_JEX5930,   STATUS_PAGES_JEX5930, "JEX5930_",  NO_READER, JEX5930},
};
// clang-format on
static_assert(sizeof kFamilyRows / sizeof kFamilyRows[0] == kDeviceTypes, "one row per device type");

void ExpectFamily(const FamilyRow& row, const CLoggerFamily& family)
{
    EXPECT_EQ(row.pageSet, family.pageSet);
    EXPECT_EQ(row.prefix, CString(family.filePrefix).ToUtf8());
    EXPECT_EQ(row.read, ReaderOf(family.read));
    EXPECT_EQ(row.readQuiet, ReaderOf(family.readQuiet));
}

} // namespace data_rules

using namespace data_rules;

TEST(LoggerModelRulesData, Families_EveryDeviceType)
{
    for (int i = 0; i < kDeviceTypes; ++i) {
        const FamilyRow& row = kFamilyRows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(NameOf(row.type));
        ExpectFamily(row, LoggerFamily(row.type));
    }
    // The VQ3930 built as a VQ3520B reads and files as a VQ3520B (its channel table differs).
    ExpectFamily(kFamilyRows[DEVICE_VQ3520B], LoggerFamily(DEVICE_VQ3520B, kVQ3930Variant));
    // Outside 0-27 a type has no family.
    for (int type : {-1, kDeviceTypes, 255}) {
        SCOPED_TRACE(type);
        ExpectFamily(kFamilyRows[DEVICE_NONE], LoggerFamily(type));
    }
}
