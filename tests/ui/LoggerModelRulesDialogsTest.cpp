// What each logger model answers to the per-model questions of the Status and Exit tabs, the main dialog (its page
// sets too), the graph, the tool dialogs and the remote-logger dialogs, held as literal tables: a row per device type.

#include <gtest/gtest.h>

#include <string>

#include "ShellTestSupport.h"
#include "app/DlgMain.h"
#include "app/DlgTabExit.h"
#include "app/DlgTabStatus.h"
#include "graph/DlgGraph.h"
#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"
#include "model/RadioRecords.h"
#include "ui/radio/DlgRemoteXbee.h"
#include "ui/radio/DlgRemoteXbeeAdd.h"
#include "ui/tools/DlgAdjustments.h"
#include "ui/tools/DlgAdvSettings.h"
#include "ui/tools/DlgDataView.h"
#include "ui/tools/DlgOptions.h"

namespace dialog_model_rules {

// Checks the dialogs' per-model answers against literal tables, mostly by calling static functions
// with a device type, so no dialog is needed for those checks. The first three tables hold kTypes
// rows in device-type order; each loop asserts that a row's index equals its type before it uses
// the row, then compares one column per call. Small helpers turn the compact column codes into the
// dialogs' own constants and strings. The page-set test is the exception: it drives a real main
// dialog through a fixture, sets the logger state, sends a status code and compares the resulting
// tab strip as one string.
constexpr int kTypes = 28;

// The Status tab, the main dialog and the Exit tab.
struct ShellRow {
    // Must equal the row's index in the table; the test stops at the first row where it does not,
    // so a new type goes in at its numeric position.
    int type;
    // In the table this is '-' exactly on the rows that are not remembered, so a stored type that
    // is dropped also leaves the combo on its "none" entry.
    char link;          // the device combo entry the stored type selects: - none, R RS-232, U USB, H the hub
    // Also gives the expected ValidDeviceId: the type itself where true, 0 where false.
    bool remembered;    // CDlgMain::RemembersLogger
    // Not the same set as the remembered models: the two ZELK types and the hub are remembered but
    // show no record count.
    bool recordCount;   // the Status tab shows the record count
    // Where this is false the blink column is all '-' and there is no fill time; the hub is the
    // one remembered type without levels.
    bool levels;        // the battery field has levels (white again when good)
    // One character per test voltage, in rising order. "LLW--" reads: low at 1.9 and 2.5 V,
    // warning at 2.95 V, no blink at 3.1 and 3.3 V. The ZELK rows, "LLLL-", are still low at 3.1 V
    // and have no warning step among these voltages. The string must keep five characters, because
    // the test indexes all five.
    const char* blinks; // battery blink at 1.9, 2.5, 2.95, 3.1, 3.3 V: L low colour, W warning colour, - none
    // With '-' the dialog is expected to show "---" instead of a date.
    char fill;          // fill time: - none, F from a fixed record count, P from the memory pages
    // True for every remembered type except DEVICE_VQ3170.
    bool exitStop;      // CDlgTabExit::EndsMonitorAtExit
    bool thirdTab;      // CDlgMain::KeepsThirdTabUnlocked
    // Types that are not remembered share the "Unknown" text, and the hub has a sentence of its
    // own instead of a model name.
    const char* connected;
    // Independent of the connected text: DEVICE_VQ5280, for example, is named when it connects but
    // gets the generic "Device settings read" afterwards.
    const char* settingsRead;
};

// clang-format off
const ShellRow kShellRows[] = {
    // type           link  rem    count  levels blinks   fill exit   third  connected                   settings read
    {DEVICE_NONE,      '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX5582,    '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX4471,    '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX9,       '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX617,     '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX238,     '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_VQ3520,    'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ3520",      "VQ3520 settings read"},
    {DEVICE_VQ3460,    'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ3460",      "VQ3460 settings read"},
    {DEVICE_VQ3170,    'R', true,  true,  true,  "L----", 'F', false, false, "Connected to VQ3170",      "VQ3170 settings read"},
    {DEVICE_PX846,     '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX592,     '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_TILT_L,    'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to MR7713L",     "MR7713L settings read"},
    {DEVICE_VQ3170B,   'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ3170B",     "VQ3170B settings read"},
    {DEVICE_ZELK_G,    'U', true,  false, true,  "LLLL-", 'P', true,  false, "Connected to ZELK",        "ZELK settings read"},
    {DEVICE_PX4471B,   '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_VQ3520B,   'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ3520B",     "VQ3520B settings read"},
    {DEVICE_ZELK_C,    'U', true,  false, true,  "LLLL-", 'P', true,  false, "Connected to ZELK",        "ZELK settings read"},
    {DEVICE_RTU,       '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_VQ5280,    'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ5280",      "Device settings read"},
    {DEVICE_TILT_LOG,  'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQL480B-2B",  "VQL480B settings read"},
    {DEVICE_REMOTE,    'H', true,  false, false, "-----", '-', true,  false, "VQLink Hub Ready",         "Device settings read"},
    {DEVICE_PX5582B,   '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_PX73,      '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_VQ3690,    'U', true,  true,  true,  "LLW--", 'P', true,  true,  "Connected to VQ3690",      "Device settings read"},
    {DEVICE_VQ3810,    'U', true,  true,  true,  "LLW--", 'P', true,  true,  "Connected to VQ3810",      "Device settings read"},
    {DEVICE_VQ3930,    '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
    {DEVICE_VQ3740,    'U', true,  true,  true,  "LLW--", 'P', true,  false, "Connected to VQ3740",      "Device settings read"},
    {DEVICE_JEX5930,   '-', false, false, false, "-----", '-', false, false, "Connected to Unknown",     "Device settings read"},
};
// clang-format on
static_assert(sizeof kShellRows / sizeof kShellRows[0] == kTypes, "one row per device type");

// The graph and the tool dialogs.
struct ToolRow {
    // Same rule as in the shell table: the value must match the row's position.
    int type;
    // Not tied to the frequency calibration: DEVICE_VQ3810 reports resistance but has no hzCal,
    // while the other four resistance models have both.
    bool ohms;         // CDlgGraph::ReportsResistance
    // -1 marks a type without a graph limit, which differs from a limit of 0. The rows with 7 echo
    // the sensor count passed in, and the others are fixed: DEVICE_VQ3460 stays at 40 although
    // only 7 sensors are given.
    int graphLimit;    // CDlgGraph::ChannelLimit with 7 sensors (variant 0)
    bool busRetry;     // CDlgAdjustments::HasBusScanRetry
    // Wider than the bus retry, and not implied by the other columns: DEVICE_JEX5930 takes the
    // radio retry although it has no graph limit and the data view does not know it.
    bool radioRetry;   // CDlgAdjustments::TakesRadioRetry
    // The row holds the answer at firmware 2.03; at 2.02 the test expects false for every type, so
    // the column needs no second value.
    bool testVW;       // CDlgAdvSettings::OffersTestVW (variant 0, firmware above 2.02)
    bool hzCal;        // CDlgAdvSettings::OffersHzCal
    // Differs from the adjustments column in one row: DEVICE_VQ3810 offers adjustments but has no
    // battery settings.
    bool battery;      // CDlgAdvSettings::HasBatterySettings
    bool adjustments;  // CDlgAdvSettings::OffersAdjustments
    // Serves two checks, the text and whether the reset is offered at all, so a model cannot offer
    // a reset without a description of what it restores.
    const char* reset; // CDlgAdvSettings::FactoryDefaultsText; the reset is offered where it is not empty
    // Narrower than the custom units: each load-cell model also offers units, but DEVICE_VQ5280,
    // for example, offers units only.
    bool loadCells;    // CDlgOptions::OffersLoadCells
    bool units;        // CDlgOptions::OffersCustomUnits
    // True on the same rows that have a graph limit other than -1, including DEVICE_VQ3170, which
    // offers no custom units.
    bool dataView;     // CDlgDataView::KnownModel
};

// clang-format off
const ToolRow kToolRows[] = {
    // type           ohms   limit bus    radio  testVW hzCal  batt   adjust reset                           cells  units  view
    {DEVICE_NONE,      false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX5582,    false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX4471,    false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX9,       false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX617,     false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX238,     false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_VQ3520,    true,  10, false, false, false, true,  true,  true,  "5 VW and 5 TH sensors.",      true,  true,  true},
    {DEVICE_VQ3460,    true,  40, false, true,  true,  true,  true,  true,  "20 VW and 20 TH sensors.",    true,  true,  true},
    {DEVICE_VQ3170,    false, 2,  false, false, false, false, false, false, "",                            false, false, true},
    {DEVICE_PX846,     false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX592,     false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_TILT_L,    false, 2,  false, false, false, false, true,  true,  "",                            false, true,  true},
    {DEVICE_VQ3170B,   true,  2,  false, true,  false, true,  true,  true,  "",                            false, true,  true},
    {DEVICE_ZELK_G,    false, 1,  false, false, false, false, false, false, "",                            false, true,  true},
    {DEVICE_PX4471B,   false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_VQ3520B,   true,  10, false, true,  true,  true,  true,  true,  "5 VW and 5 TH sensors.",      true,  true,  true},
    {DEVICE_ZELK_C,    false, 1,  false, false, false, false, false, false, "",                            false, true,  true},
    {DEVICE_RTU,       false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_VQ5280,    false, 10, false, true,  false, false, true,  true,  "5 4 to 20 and 5 TH sensors.", false, true,  true},
    {DEVICE_TILT_LOG,  false, 2,  false, true,  false, false, true,  true,  "",                            false, true,  true},
    {DEVICE_REMOTE,    false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX5582B,   false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_PX73,      false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_VQ3690,    false, 7,  true,  true,  false, false, true,  true,  "",                            false, true,  true},
    {DEVICE_VQ3810,    true,  7,  true,  true,  true,  false, false, true,  "",                            false, true,  true},
    {DEVICE_VQ3930,    false, -1, false, false, false, false, false, false, "",                            false, false, false},
    {DEVICE_VQ3740,    false, 7,  false, true,  false, false, true,  true,  "",                            false, true,  true},
    {DEVICE_JEX5930,   false, -1, false, true,  false, false, false, false, "",                            false, false, false},
};
// clang-format on
static_assert(sizeof kToolRows / sizeof kToolRows[0] == kTypes, "one row per device type");

// The remote-logger list's type names and the add dialog's type list.
struct RemoteRow {
    // Must match the row's position, as in the other tables.
    int type;
    // The name shown for a node, which can differ from the add dialog's text for the same type:
    // DEVICE_TILT_LOG is "TILT L B" here and "VQL480B-2B" there. Three types have no name of their
    // own and show "Unknown".
    const char* listName; // CDlgRemoteXbee::TypeName of a node of the type
    // Entries do not follow the type numbers: DEVICE_ZELK_C is entry 4 and DEVICE_VQ3520B entry 5,
    // although the table has them the other way round. The -1 belongs to the table only; the
    // function itself answers 0 for such a type.
    int addEntry;         // CDlgRemoteXbeeAdd::EntryOfType; -1 where the type is not offered
};

// clang-format off
const RemoteRow kRemoteRows[] = {
    {DEVICE_NONE,     "None",     0},
    {DEVICE_PX5582,   "Unknown",  -1},
    {DEVICE_PX4471,   "PX4471",   -1},
    {DEVICE_PX9,      "PX9",      -1},
    {DEVICE_PX617,    "PX617",    -1},
    {DEVICE_PX238,    "PX238",    -1},
    {DEVICE_VQ3520,   "VQ3520",   -1},
    {DEVICE_VQ3460,   "VQ3460",   1},
    {DEVICE_VQ3170,   "VQ3170",   -1},
    {DEVICE_PX846,    "PX846",    -1},
    {DEVICE_PX592,    "PX592",    -1},
    {DEVICE_TILT_L,   "TILT L",   -1},
    {DEVICE_VQ3170B,  "VQ3170B",  2},
    {DEVICE_ZELK_G,   "ZELK G",   3},
    {DEVICE_PX4471B,  "PX4471B",  -1},
    {DEVICE_VQ3520B,  "VQ3520B",  5},
    {DEVICE_ZELK_C,   "ZELK C",   4},
    {DEVICE_RTU,      "RTU",      -1},
    {DEVICE_VQ5280,   "VQ5280",   6},
    {DEVICE_TILT_LOG, "TILT L B", 7},
    {DEVICE_REMOTE,   "Remote",   -1},
    {DEVICE_PX5582B,  "Unknown",  -1},
    {DEVICE_PX73,     "Unknown",  -1},
    {DEVICE_VQ3690,   "VQ3690",   8},
    {DEVICE_VQ3810,   "VQ3810",   9},
    {DEVICE_VQ3930,   "VQ3930",   -1},
    {DEVICE_VQ3740,   "VQ3740",   10},
    {DEVICE_JEX5930,  "JEX5930",  -1},
};
// clang-format on
static_assert(sizeof kRemoteRows / sizeof kRemoteRows[0] == kTypes, "one row per device type");

// Turns one character of a blinks string into the colour expected from BatteryBlinkColour. Any
// character other than 'L' and 'W' gives 0, the value that stands for no blink, so a mistyped
// letter reads as "none" rather than failing by itself.
COLORREF Blink(char c)
{
    return c == 'L' ? CDlgTabStatus::kBatteryLow : c == 'W' ? CDlgTabStatus::kBatteryWarning : 0;
}

// Turns the link column into the combo constant, so the table does not depend on the numeric order
// of the combo entries.
int Link(char c)
{
    switch (c) {
    case 'R':
        return CDlgTabStatus::kSelectRS232;
    case 'U':
        return CDlgTabStatus::kSelectUSB;
    case 'H':
        return CDlgTabStatus::kSelectRemote;
    default:
        // Takes '-' and every unlisted character, so a wrong letter in the table shows up only as
        // a mismatch with the dialog's answer.
        return CDlgTabStatus::kSelectNone;
    }
}

CString Text(const char* s)
{
    // The expected texts are narrow literals while the dialogs answer with CString; converting
    // them here lets both sides compare by content.
    return CString::FromUtf8(s);
}

// Fixture for the checks that need a live main dialog. It creates one per test and reads the tab
// strip back from the control itself, so the comparison covers what was inserted and not just what
// was chosen.
class PageSetsTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs before the main dialog is created; Tabs() and the test body both go
        // through m_main, so it has to exist by the end of this method.
        ShellTest::SetUp();
        CreateMain();
    }
    // Each tab as "caption:page:image", the page as its index among the dialog's pages.
    std::string Tabs()
    {
        std::string out;
        CLockableTabCtrl& tab = m_main->TabCtrl();
        for (int i = 0; i < tab.GetItemCount(); ++i) {
            // The buffer is zeroed and the control is told of 63 characters, so the 64th stays a
            // terminator whatever the caption's length.
            TCHAR buf[64] = {};
            TCITEM item{};
            // The mask names the fields to be filled in; without TCIF_IMAGE the image index would
            // stay at the 0 it was initialised with.
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.pszText = buf;
            item.cchTextMax = 63;
            tab.GetItem(i, &item);
            // Stays -1 when the tab's window is not among the dialog's pages. The result then
            // holds ":-1:", which matches no expected row, so a foreign page fails the comparison
            // instead of passing unnoticed.
            int page = -1;
            for (int k = 0; k < m_main->PageCount(); ++k)
                if (m_main->Page(k) == tab.GetTabPage(i))
                    page = k;
            // Entries are joined by a single space with none in front of the first, for example
            // "Status:0:0 Exit:18:1". The expected strings are compared whole, so spacing and
            // order count too.
            out +=
                (i ? " " : "") + CString(buf).ToUtf8() + ":" + std::to_string(page) + ":" + std::to_string(item.iImage);
        }
        return out;
    }
};

} // namespace dialog_model_rules

using namespace dialog_model_rules;

// Runs each type through the Status, main and Exit questions with one shared record and schedule,
// so differences in the fill time come from the type alone.
TEST(LoggerModelRulesDialogs, StatusMainAndExitTabs_EveryDeviceType)
{
    // 1000 records (ten pages of 100) at ten seconds; the fixed count of the single-channel logger is 32000.
    CLoggerRecordFields rec;
    // The page count comes from the difference to the start page: 11 - 1 = 10 pages, times 100
    // records each, gives 1000.
    rec.FlashPageNum = 11;
    rec.m_nMemoryStartPage = 1;
    rec.RecordsPerPage = 100;
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    // Only the first interval is set. It applies to both kinds of fill time, paged memory and
    // fixed count.
    schedule[0].IntervalStructS = 10;
    const CTime start(2020, 1, 1, 0, 0, 0);
    // Parallel to the five characters of the blinks column; a change in number or order here needs
    // the same change in each row.
    const double volts[] = {1.9, 2.5, 2.95, 3.1, 3.3};
    for (int i = 0; i < kTypes; ++i) {
        const ShellRow& row = kShellRows[i];
        // An ASSERT and not an EXPECT: with a misplaced row all later comparisons would blame the
        // wrong model, so the test ends here.
        ASSERT_EQ(i, row.type);
        // Adds the model's name to each failure below, since the bare true or false values do not
        // tell which row failed.
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(row.type).ToUtf8());
        // A type that is not remembered must come back as 0, which is also the value of
        // DEVICE_NONE, the first row.
        EXPECT_EQ(row.remembered ? (DWORD)row.type : 0u, CDlgTabStatus::ValidDeviceId((DWORD)row.type));
        EXPECT_EQ(Link(row.link), CDlgTabStatus::SelectionForDevice((DWORD)row.type));
        EXPECT_EQ(row.remembered, CDlgMain::RemembersLogger(row.type));
        EXPECT_EQ(row.recordCount, CDlgTabStatus::ShowsRecordCount(row.type));
        EXPECT_EQ(row.levels, CDlgTabStatus::HasBatteryLevels(row.type));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Blink(row.blinks[k]), CDlgTabStatus::BatteryBlinkColour(row.type, volts[k])) << volts[k] << " V";
        // Both dates are the start plus count times interval. Paged: 1000 x 10 s = 10000 s =
        // 2:46:40. Fixed: 32000 x 10 s = 320000 s = 3 days and 60800 s, which is 16:53:20 on 4
        // January.
        const char* fill = row.fill == 'P' ? "2020/01/01 02:46:40" : row.fill == 'F' ? "2020/01/04 16:53:20" : "---";
        EXPECT_EQ(Text(fill), CDlgTabStatus::FillTimeText(row.type, rec, schedule, start));
        EXPECT_EQ(row.exitStop, CDlgTabExit::EndsMonitorAtExit(row.type));
        EXPECT_EQ(row.thirdTab, CDlgMain::KeepsThirdTabUnlocked(row.type));
        EXPECT_EQ(Text(row.connected), CDlgTabStatus::ConnectedText(row.type));
        EXPECT_EQ(Text(row.settingsRead), CDlgTabStatus::SettingsReadText(row.type));
    }
    // A stored id beyond the types is no logger.
    EXPECT_EQ(0u, CDlgTabStatus::ValidDeviceId(kDeviceTypeCount));
    // This value becomes -1 when it is turned into a signed int, so a check for the upper bound
    // alone on a signed id would let it through.
    EXPECT_EQ(0u, CDlgTabStatus::ValidDeviceId(0xFFFFFFFFu));
    // The combo selection is asked separately, because it has to cope with an out-of-range id by
    // itself and fall back to "none".
    EXPECT_EQ(CDlgTabStatus::kSelectNone, CDlgTabStatus::SelectionForDevice(0xFFFFFFFFu));
}

// Unlike the shell test this needs no record: each answer depends on the type plus, for some, the
// variant, the firmware or the sensor count passed in.
TEST(LoggerModelRulesDialogs, GraphAndToolDialogs_EveryDeviceType)
{
    for (int i = 0; i < kTypes; ++i) {
        const ToolRow& row = kToolRows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(row.type).ToUtf8());
        EXPECT_EQ(row.ohms, CDlgGraph::ReportsResistance(row.type));
        // The 7 is the sensor count; it is chosen to differ from the fixed limits in the table, so
        // a 7 in a row can only be the count handed through.
        EXPECT_EQ(row.graphLimit, CDlgGraph::ChannelLimit(row.type, 0, 7));
        EXPECT_EQ(row.busRetry, CDlgAdjustments::HasBusScanRetry(row.type));
        EXPECT_EQ(row.radioRetry, CDlgAdjustments::TakesRadioRetry(row.type));
        EXPECT_EQ(row.testVW, CDlgAdvSettings::OffersTestVW(row.type, 0, 2.03f));
        // Pins the threshold from below: 2.02 itself is not enough, even for the models that offer
        // the test at 2.03.
        EXPECT_FALSE(CDlgAdvSettings::OffersTestVW(row.type, 0, 2.02f));
        EXPECT_EQ(row.hzCal, CDlgAdvSettings::OffersHzCal(row.type));
        EXPECT_EQ(row.battery, CDlgAdvSettings::HasBatterySettings(row.type));
        EXPECT_EQ(row.adjustments, CDlgAdvSettings::OffersAdjustments(row.type));
        EXPECT_EQ(Text(row.reset), CDlgAdvSettings::FactoryDefaultsText(row.type));
        // The first character of an empty string is the terminator, so this is false exactly where
        // the table has "".
        EXPECT_EQ(*row.reset != 0, CDlgAdvSettings::OffersFactoryReset(row.type));
        EXPECT_EQ(row.loadCells, CDlgOptions::OffersLoadCells(row.type));
        EXPECT_EQ(row.units, CDlgOptions::OffersCustomUnits(row.type));
        // The cast reduces the answer to true or false, so that any nonzero result equals the
        // table's bool.
        EXPECT_EQ(row.dataView, (bool)CDlgDataView::KnownModel(row.type));
    }
    // The bus loggers and the strain logger graph as many channels as they have sensors.
    EXPECT_EQ(0, CDlgGraph::ChannelLimit(DEVICE_VQ3690, 0, 0));
    // A second count shows that the 7 in the table was no fixed limit: 30 sensors give 30
    // channels.
    EXPECT_EQ(30, CDlgGraph::ChannelLimit(DEVICE_VQ3740, 0, 30));
}

// The VQ3930 built as a VQ3520B (variant 2) answers as a VQ3520B except where the variant is asked.
TEST(LoggerModelRulesDialogs, VQ3930BuiltAsVQ3520B)
{
    // Variant 2 raises the limit from the 10 of variants 0 and 1 to 18, and the 7 sensors passed
    // in play no part.
    EXPECT_EQ(18, CDlgGraph::ChannelLimit(DEVICE_VQ3520B, 2, 7));
    // Firmware 3.0 is well above the threshold, so the refusal can come only from the variant; the
    // next call differs in nothing but variant 1 and is accepted.
    EXPECT_FALSE(CDlgAdvSettings::OffersTestVW(DEVICE_VQ3520B, 2, 3.0f));
    EXPECT_TRUE(CDlgAdvSettings::OffersTestVW(DEVICE_VQ3520B, 1, 3.0f));
    EXPECT_EQ(10, CDlgGraph::ChannelLimit(DEVICE_VQ3520B, 1, 7));
    // A board of the VQ3930 variant has no VW channel to test, whichever VW model it reports.
    for (int type : {DEVICE_VQ3460, DEVICE_VQ3810})
        EXPECT_FALSE(CDlgAdvSettings::OffersTestVW(type, 2, 3.0f)) << type;
}

// Checks both directions of the add dialog's list, type to entry and entry to type, as well as the
// node names of the remote-logger list.
TEST(LoggerModelRulesDialogs, RemoteDialogTypeLists_EveryDeviceType)
{
    for (int i = 0; i < kTypes; ++i) {
        const RemoteRow& row = kRemoteRows[i];
        ASSERT_EQ(i, row.type);
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(row.type).ToUtf8());
        CRemoteNodeRecord node;
        node.LoggerID = row.type;
        node.SerialNum = _T("1003");
        // DEVICE_VQ3520B is the one type whose name depends on the serial number: with "1003" it
        // is listed as "VQ3930", with "1006" as "VQ3520B". For the other types both serial numbers
        // must give the same name.
        EXPECT_EQ(Text(row.type == DEVICE_VQ3520B ? "VQ3930" : row.listName), CDlgRemoteXbee::TypeName(node));
        node.SerialNum = _T("1006");
        EXPECT_EQ(Text(row.listName), CDlgRemoteXbee::TypeName(node));
        // A type that is not offered falls back to entry 0, the "Unknown" line. A 0 therefore does
        // not prove that the type is in the list; only DEVICE_NONE really owns that entry.
        EXPECT_EQ(row.addEntry < 0 ? 0 : row.addEntry, CDlgRemoteXbeeAdd::EntryOfType(row.type));
    }
    // The add dialog's list, in the order the user sees it.
    // clang-format off
    const struct {
        // The position in this array is the entry number, so it has to agree with the addEntry
        // column of the remote table.
        const char* text;
        int type;
    } entries[] = {
        {"Unknown", DEVICE_NONE},   {"VQ3460", DEVICE_VQ3460},         {"VQ3170B", DEVICE_VQ3170B},
        {"ZELK G", DEVICE_ZELK_G},  {"ZELK C", DEVICE_ZELK_C},         {"VQ3520B", DEVICE_VQ3520B},
        {"VQ5280", DEVICE_VQ5280},  {"VQL480B-2B", DEVICE_TILT_LOG},   {"VQ3690", DEVICE_VQ3690},
        {"VQ3810", DEVICE_VQ3810},  {"VQ3740", DEVICE_VQ3740},
    };
    // clang-format on
    static_assert(sizeof entries / sizeof entries[0] == CDlgRemoteXbeeAdd::kTypeCount, "the whole list");
    for (int i = 0; i < CDlgRemoteXbeeAdd::kTypeCount; ++i) {
        // Text and type are checked at the same index, so the two lookups cannot drift apart and
        // store another model than the one the user picked.
        EXPECT_EQ(Text(entries[i].text), CDlgRemoteXbeeAdd::EntryText(i)) << i;
        EXPECT_EQ(entries[i].type, CDlgRemoteXbeeAdd::TypeOfEntry(i)) << i;
    }
    // One past the last entry is answered with an empty text rather than with an error.
    EXPECT_EQ(CString(), CDlgRemoteXbeeAdd::EntryText(CDlgRemoteXbeeAdd::kTypeCount));
    EXPECT_EQ(DEVICE_NONE, CDlgRemoteXbeeAdd::TypeOfEntry(CDlgRemoteXbeeAdd::kTypeCount));
    // A negative index also gives DEVICE_NONE. That is the type of entry 0 as well, so a caller
    // cannot tell an invalid selection from "Unknown" by the type alone.
    EXPECT_EQ(DEVICE_NONE, CDlgRemoteXbeeAdd::TypeOfEntry(-1));
}

// A type text names the model found first in the search order: a B model before its base model.
TEST(LoggerModelRulesDialogs, RemoteTypeFromName_SearchOrder)
{
    // clang-format off
    const struct {
        // The text to search. A model name may stand anywhere in it and in either case, and its
        // position does not matter: "RTU VQ3170B" gives DEVICE_VQ3170B because that name is tried
        // before RTU.
        const char* name;
        // Not always the inverse of TypeName: a DEVICE_TILT_L node is listed as "TILT L", but any
        // text with "tilt" in it gives DEVICE_TILT_LOG. DEVICE_NONE means that no searched name
        // was found.
        int type;
    } cases[] = {
        {"PX4471B", DEVICE_PX4471B}, {"PX4471", DEVICE_PX4471},   {"PX9", DEVICE_PX9},         {"PX617", DEVICE_PX617},
        {"PX238", DEVICE_PX238},     {"VQ3520B", DEVICE_VQ3520B}, {"VQ3520", DEVICE_VQ3520},   {"VQ3460", DEVICE_VQ3460},
        {"PX846", DEVICE_PX846},     {"PX592", DEVICE_PX592},     {"VQ3170B", DEVICE_VQ3170B}, {"VQ3170", DEVICE_VQ3170},
        {"ZELK G", DEVICE_ZELK_G},   {"ZELK C", DEVICE_ZELK_C},   {"RTU", DEVICE_RTU},         {"VQ5280", DEVICE_VQ5280},
        {"TILT", DEVICE_TILT_LOG},   {"VQ3690", DEVICE_VQ3690},   {"VQ3810", DEVICE_VQ3810},   {"VQ3930", DEVICE_VQ3930},
        {"VQ3740", DEVICE_VQ3740},   {"JEX5930", DEVICE_JEX5930},
        // not searched, or found inside another text
        {"", DEVICE_NONE},           {"None", DEVICE_NONE},       {"Remote", DEVICE_NONE},     {"PX5582", DEVICE_NONE},
        {"PX73", DEVICE_NONE},       {"tilt l", DEVICE_TILT_LOG}, {"zelk g", DEVICE_ZELK_G},
        // two names: the earlier in the search order decides
        {"VQ3170 VQ3520", DEVICE_VQ3520}, {"ZELK G PX9", DEVICE_PX9},     {"JEX5930 TILT", DEVICE_TILT_LOG},
        {"VQ3930 VQ3810", DEVICE_VQ3810}, {"VQ3170 PX592", DEVICE_PX592}, {"RTU VQ3170B", DEVICE_VQ3170B},
        {"VQ3740 VQ3930", DEVICE_VQ3930}, {"PX238 PX617", DEVICE_PX617},  {"VQ3460 PX846", DEVICE_VQ3460},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.type, CDlgRemoteXbee::TypeFromName(Text(c.name))) << c.name;
}

// The sensors page that reloads its list once a logger's settings are read.
TEST(LoggerModelRulesDialogs, SensorsPageAfterASettingsRead_EveryDeviceType)
{
    using M = CLoggerModel;
    // clang-format off
    const M::SensorsPage pages[kTypes] = {
        M::kSensorsNone,     M::kSensorsNone,     M::kSensorsNone,         M::kSensorsNone,     // 0-3
        M::kSensorsNone,     M::kSensorsNone,     M::kSensorsStandard,     M::kSensors40,       // 4-7
        M::kSensorsSingle,   M::kSensorsNone,     M::kSensorsNone,         M::kSensorsTilt,     // 8-11
        M::kSensorsSingle,   M::kSensorsZelk,     M::kSensorsNone,         M::kSensorsStandard, // 12-15
        M::kSensorsZelk,     M::kSensorsNone,     M::kSensors420,          M::kSensorsTilt,     // 16-19
        M::kSensorsNone,     M::kSensorsNone,     M::kSensorsNone,         M::kSensorsBus,      // 20-23
        M::kSensorsAnalogAndBus, M::kSensorsNone, M::kSensorsStrain,       M::kSensorsNone,     // 24-27
    };
    // clang-format on
    for (int t = 0; t < kTypes; ++t) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(t).ToUtf8());
        // The table has no type column to check, so its position is the type: an entry put in or
        // left out shifts all later ones, and a row missing at the end is filled with zero by the
        // language without a compile error.
        EXPECT_EQ(pages[t], CDlgMain::SensorsPageOf(t, 0));
    }
    // Same type, other page: variant 2 takes the ZELK sensors page and variant 1 the standard one.
    // The page-set test shows the same split as pages 13 and 11.
    EXPECT_EQ(M::kSensorsZelk, CDlgMain::SensorsPageOf(DEVICE_VQ3520B, 2));
    EXPECT_EQ(M::kSensorsStandard, CDlgMain::SensorsPageOf(DEVICE_VQ3520B, 1));
}

// The Options dialog's groups that only one model has, and the size of the load-cell list.
TEST(LoggerModelRulesDialogs, OptionsOfOneModel_EveryDeviceType)
{
    for (int t = 0; t < kTypes; ++t) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(t).ToUtf8());
        // The size is 3 even for models that offer no load cells, so it does not say whether the
        // group is shown; OffersLoadCells decides that.
        EXPECT_EQ(t == DEVICE_VQ3460 ? 10 : 3, CDlgOptions::MostLoadCells(t));
        // Comparing with the type test itself also checks that every other type answers false,
        // which a single positive check would miss.
        EXPECT_EQ(t == DEVICE_VQ3460, CDlgOptions::OffersMonitorOrder(t));
        EXPECT_EQ(t == DEVICE_VQ3690, CDlgOptions::OffersBusNodeTools(t));
    }
}

// The main dialog's page sets: for each page-set code the worker reports (and the choices the record and the settings
// leave), the tabs between Status and Exit as pages, captions and images.
TEST_F(PageSetsTest, EveryPageSet_ItsTabsPagesAndImages)
{
    // clang-format off
    const struct {
        // The code picks the set, but type and variant still change it: under STATUS_PAGES_VQ3690
        // the monitor is page 8 for DEVICE_VQ3690 and page 7 for DEVICE_VQ3810, and variant 2
        // moves the STATUS_PAGES_VQ3520 sensors from page 11 to 13.
        int code, type, variant;
        // Matters at 3.5 under STATUS_PAGES_VQ3690: the VQBus tab is page 15 at 3.49 and page 16
        // from 3.5. The Modbus set takes page 16 even at 3.2.
        float firmware;
        // Load cells win over the pick monitor: with both set DEVICE_VQ3460 shows "Mon LC", with
        // pick alone "Mon Pick". Sets without these monitors ignore both flags, as the
        // DEVICE_VQ3170 row shows. The skinny flag gives the STATUS_PAGES_VQ3810 set two more
        // tabs, VWT and IPI.
        BOOL loadCell, pick, skinny;
        // Written in the format of Tabs(). The caption does not identify the page: "Sensors"
        // stands for page 11, 12, 13, 14 or 17 depending on the model. The image usually equals
        // the tab's position, but in the Modbus row Exit is the fifth tab and has image 5, not 4.
        const char* tabs;
    } cases[] = {
        {STATUS_PAGES_NONE,    DEVICE_NONE,     0, 3.2f,  0, 0, 0,
         "Status:0:0 Exit:18:1"},
        {STATUS_PAGES_REMOTE,  DEVICE_REMOTE,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Exit:18:1"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520,   0, 3.2f,  1, 0, 0,
         "Status:0:0 Mon LC:2:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520B,  2, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3930,   2, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ3520,  DEVICE_VQ3520B,  1, 3.2f,  0, 1, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  0, 1, 0,
         "Status:0:0 Mon Pick:5:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3460,  DEVICE_VQ3460,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Mon LC:2:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3170,  DEVICE_VQ3170,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:6:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_VQ3170B, DEVICE_VQ3170B,  0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:6:1 Logging:10:2 Sensors:11:3 Exit:18:4"},
        {STATUS_PAGES_TILT,    DEVICE_TILT_LOG, 0, 3.2f,  1, 0, 0,
         "Status:0:0 Monitor:3:1 Logging:10:2 Sensors:12:3 Exit:18:4"},
        {STATUS_PAGES_ZELK,    DEVICE_ZELK_C,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:4:1 Logging:10:2 Sensors:13:3 Exit:18:4"},
        {STATUS_PAGES_VQ5280,  DEVICE_VQ5280,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:1:1 Logging:10:2 Sensors:14:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3690,   0, 3.49f, 0, 0, 0,
         "Status:0:0 Monitor:8:1 Logging:10:2 VQBus:15:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3690,   0, 3.5f,  0, 0, 0,
         "Status:0:0 Monitor:8:1 Logging:10:2 VQBus:16:3 Exit:18:4"},
        {STATUS_PAGES_VQ3690,  DEVICE_VQ3810,   0, 3.49f, 0, 0, 0,
         "Status:0:0 Monitor:7:1 Logging:10:2 VQBus:15:3 Exit:18:4"},
        {STATUS_PAGES_VQ3810,  DEVICE_VQ3810,   0, 3.2f,  0, 0, 0,
         "Status:0:0 Monitor:9:1 Logging:10:2 Exit:18:3"},
        {STATUS_PAGES_VQ3810,  DEVICE_VQ3810,   0, 3.2f,  0, 0, 1,
         "Status:0:0 Monitor:9:1 Logging:10:2 VWT:11:3 IPI:15:4 Exit:18:5"},
        {STATUS_PAGES_MODBUS,  DEVICE_VQ3690,   0, 3.2f,  0, 0, 1,
         "Status:0:0 Monitor:9:1 Logging:10:2 VQBus:16:3 Exit:18:5"},
        {STATUS_PAGES_VQ3740,  DEVICE_VQ3740,   0, 3.2f,  1, 1, 0,
         "Status:0:0 Monitor:4:1 Logging:10:2 Sensors:17:3 Exit:18:4"},
    };
    // clang-format on
    CLoggerRecord& rec = m_main->Logger().m_CurrentRecord;
    // All cases run on the same dialog, so each one also checks that the tabs of the case before
    // are fully replaced. Every input is written anew in each pass, so no flag carries over.
    for (const auto& c : cases) {
        // Rows that differ only in firmware or flags give the same trace; the expected tab string
        // in the failure tells them apart.
        SCOPED_TRACE(testing::Message() << "code " << c.code << " type " << c.type << " variant " << c.variant);
        // Type, record and settings have to be in place before the status code is sent, because
        // the page set is built from them at that moment.
        m_main->Logger().m_Serial.m_nDeviceType = c.type;
        rec.m_Variant = (signed char)c.variant;
        rec.Firmware = c.firmware;
        rec.m_bLoadCellShown = c.loadCell;
        rec.m_HasSkinnyIni = c.skinny;
        // The pick choice is an application setting, whereas the load-cell and skinny flags belong
        // to the logger's record.
        m_app->m_settings.MonitorPick = c.pick;
        Status(c.code, 0);
        // The tabs are read directly after the call, so the switch has to be complete when Status
        // returns. The literal is compared with a std::string, thus by content and not by pointer.
        EXPECT_EQ(c.tabs, Tabs());
    }
    // The acoustic array logger's code is no page set: the tabs stay as they are.
    const std::string before = Tabs();
    // The last case left the five tabs of DEVICE_VQ3740 in place, so a fall back to just Status
    // and Exit would be noticed here.
    Status(STATUS_PAGES_JEX5930, 0);
    EXPECT_EQ(before, Tabs());
}
