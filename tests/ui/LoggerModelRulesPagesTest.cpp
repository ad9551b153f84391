// What each logger model answers to the per-model questions of the pages and dialogs, held as a literal table: one
// row per device type. The radio module families of the radio dialogs at the edges of their ranges.

#include <gtest/gtest.h>

#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"
#include "model/RadioModules.h"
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

// The module families of the radio dialogs, at the edges of each range: the page the channels button shows (868 MHz
// here includes 80 and 85; the VQLink tabs take only the 200k modules to the 900 MHz page), the preamble of the VQLink
// logger address tab, the modules too slow for the hub link, and the parameter set of the module parameters tab.
TEST(LoggerModelRulesPages, RadioDialogModuleFamilies_AtTheEdgesOfEachRange)
{
    // clang-format off
    const struct {
        int moduleType;
        bool page900, page900VQLink, page868, page24;
        bool preamble, noPreamble, tooSlowForHub;
        bool parameters900, parameters24;
    } cases[] = {
        // type channels page: 900, 900 VQLink, 868, 2.4; preamble shown, blanked; too slow; parameters 900, 2.4
        {0,   0, 0, 0, 0,  0, 0, 1,  0, 0},
        {1,   1, 0, 0, 0,  0, 0, 1,  1, 0},
        {9,   1, 0, 0, 0,  0, 0, 1,  1, 0},
        {10,  0, 0, 0, 0,  0, 0, 1,  0, 0},
        {19,  0, 0, 0, 0,  0, 0, 1,  0, 0},
        {20,  0, 0, 0, 1,  0, 1, 0,  0, 1},
        {21,  0, 0, 0, 0,  0, 1, 0,  0, 1},
        {22,  0, 0, 0, 0,  0, 1, 0,  0, 1},
        {23,  0, 0, 0, 0,  0, 1, 0,  0, 1},
        {24,  0, 0, 0, 1,  0, 1, 0,  0, 1},
        {25,  0, 0, 0, 0,  0, 0, 0,  0, 1},
        {79,  0, 0, 0, 0,  0, 0, 0,  0, 0},
        {80,  0, 0, 1, 0,  0, 0, 0,  0, 0},
        {81,  0, 0, 1, 0,  1, 0, 0,  0, 0},
        {82,  0, 0, 1, 0,  1, 0, 0,  0, 0},
        {83,  0, 0, 1, 0,  1, 0, 0,  0, 0},
        {84,  0, 0, 1, 0,  1, 0, 0,  0, 0},
        {85,  0, 0, 1, 0,  0, 0, 0,  0, 0},
        {86,  0, 0, 0, 0,  0, 0, 0,  0, 0},
        {199, 0, 0, 0, 0,  0, 0, 0,  0, 0},
        {200, 0, 0, 0, 0,  0, 0, 0,  0, 0},
        {201, 1, 1, 0, 0,  1, 0, 0,  0, 0},
        {202, 1, 1, 0, 0,  1, 0, 0,  0, 0},
        {255, 1, 1, 0, 0,  1, 0, 0,  0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moduleType);
        const CRadioModule& m = RadioModule(c.moduleType);
        EXPECT_EQ(c.page900, m.channelPage900);
        EXPECT_EQ(c.page900VQLink, m.channelPage900VQLink);
        EXPECT_EQ(c.page868, m.channelPage868);
        EXPECT_EQ(c.page24, m.channelPage24);
        EXPECT_EQ(c.preamble, m.preambleField);
        EXPECT_EQ(c.noPreamble, m.noPreambleField);
        EXPECT_EQ(c.tooSlowForHub, m.tooSlowForHub);
        EXPECT_EQ(c.parameters900, m.parameters900);
        EXPECT_EQ(c.parameters24, m.parameters24);
    }
}
