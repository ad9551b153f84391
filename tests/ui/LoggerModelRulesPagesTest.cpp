// What each logger model answers to the per-model questions of the pages and dialogs, held as a literal table: one
// row per device type. The radio module families of the radio dialogs at the edges of their ranges.

#include <gtest/gtest.h>

#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"
#include "ui/monitor/DlgTabMonitor.h"
#include "ui/radio/DlgRemoteXbeeAdd.h"
#include "ui/radio/RadioDialog.h"
#include "ui/tools/DlgAdjustments.h"

namespace page_model_rules {

struct PageRow {
    int type;
    bool thermistorDelay;     // CDlgAdjustments::HasThermistorDelay from firmware 3.33 on (never below)
    bool offeredAsRemote;     // CDlgRemoteXbeeAdd offers it in the remote logger's type list
    const char* monitorRow12; // CDlgTabMonitor::SensorNameForIndex of the twelfth channel
};

// clang-format off
const PageRow kPageRows[] = {
    // type            delay  remote  row 12
    {DEVICE_NONE,      false, true,  "12 "},
    {DEVICE_PX5582,    false, false, "12 "},
    {DEVICE_PX4471,    false, false, "12 "},
    {DEVICE_PX9,       false, false, "12 "},
    {DEVICE_PX617,     false, false, "12 "},
    {DEVICE_PX238,     false, false, "12 "},
    {DEVICE_VQ3520,    false, false, "12 "},
    {DEVICE_VQ3460,    true,  true,  "B2 "},
    {DEVICE_VQ3170,    false, false, "12 "},
    {DEVICE_PX846,     false, false, "12 "},
    {DEVICE_PX592,     false, false, "12 "},
    {DEVICE_TILT_L,    false, false, "12 "},
    {DEVICE_VQ3170B,   false, true,  "12 "},
    {DEVICE_ZELK_G,    false, true,  "12 "},
    {DEVICE_PX4471B,   false, false, "12 "},
    {DEVICE_VQ3520B,   true,  true,  "12 "},
    {DEVICE_ZELK_C,    false, true,  "12 "},
    {DEVICE_RTU,       false, false, "12 "},
    {DEVICE_VQ5280,    true,  true,  "12 "},
    {DEVICE_TILT_LOG,  false, true,  "12 "},
    {DEVICE_REMOTE,    false, false, "12 "},
    {DEVICE_PX5582B,   false, false, "12 "},
    {DEVICE_PX73,      false, false, "12 "},
    {DEVICE_VQ3690,    false, true,  "12 "},
    {DEVICE_VQ3810,    false, true,  "12 "},
    {DEVICE_VQ3930,    false, false, "12 "},
    {DEVICE_VQ3740,    false, true,  "12 "},
    {DEVICE_JEX5930,   false, false, "12 "},
};
// clang-format on
static_assert(sizeof kPageRows / sizeof kPageRows[0] == 28, "one row per device type");

} // namespace page_model_rules

using namespace page_model_rules;

TEST(LoggerModelRulesPages, EveryDeviceType)
{
    for (int i = 0; i < static_cast<int>(sizeof kPageRows / sizeof kPageRows[0]); ++i) {
        const PageRow& row = kPageRows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(row.type).ToUtf8());
        EXPECT_FALSE(CDlgAdjustments::HasThermistorDelay(row.type, 3.32f));
        EXPECT_EQ(row.thermistorDelay, CDlgAdjustments::HasThermistorDelay(row.type, 3.33f));
        const int entry = CDlgRemoteXbeeAdd::EntryOfType(row.type);
        EXPECT_EQ(row.offeredAsRemote, entry != 0 || row.type == DEVICE_NONE);
        if (row.offeredAsRemote) {
            EXPECT_EQ(row.type, CDlgRemoteXbeeAdd::TypeOfEntry(entry));
        }
        EXPECT_EQ(row.monitorRow12, CDlgTabMonitor::SensorNameForIndex(row.type, 11).ToUtf8());
    }
}

// The module families of the radio dialogs (868 MHz here includes 80 and 85).
TEST(LoggerModelRulesPages, RadioDialogModuleFamilies_AtTheEdgesOfEachRange)
{
    // clang-format off
    const struct {
        int moduleType;
        bool hopper, is868, channel24;
    } cases[] = {
        // type hopper 868    2.4
        {0,    false, false, false},
        {1,    true,  false, false},
        {9,    true,  false, false},
        {10,   false, false, false},
        {19,   false, false, false},
        {20,   false, false, true},
        {21,   false, false, false},
        {22,   false, false, false},
        {23,   false, false, false},
        {24,   false, false, true},
        {25,   false, false, false},
        {79,   false, false, false},
        {80,   false, true,  false},
        {81,   false, true,  false},
        {82,   false, true,  false},
        {83,   false, true,  false},
        {84,   false, true,  false},
        {85,   false, true,  false},
        {86,   false, false, false},
        {199,  false, false, false},
        {200,  false, false, false},
        {201,  true,  false, false},
        {202,  true,  false, false},
        {255,  true,  false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moduleType);
        EXPECT_EQ(c.hopper, radio_ui::IsHopper(c.moduleType));
        EXPECT_EQ(c.is868, radio_ui::Is868(c.moduleType));
        EXPECT_EQ(c.channel24, radio_ui::IsChannel24(c.moduleType));
    }
}
