// What each logger model answers to the per-model questions of the sensor and monitor pages, held literally: for
// each yes-or-no rule the device types that answer yes (every other type of 0-27 answers no), and the rules with
// values as a row per model that has one. A change to any model's answer, wanted or not, shows here.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"
#include "model/SensorRecord.h"
#include "ui/monitor/DlgTabMonitor.h"
#include "ui/monitor/DlgTabMonitorLCell.h"
#include "ui/monitor/DlgTabMonitorPick.h"
#include "ui/monitor/DlgTabMonitorSingle.h"
#include "ui/sensors/DlgTabSensors.h"
#include "ui/sensors/DlgTabSensors420.h"
#include "ui/sensors/DlgTabSensorsBus.h"
#include "ui/sensors/DlgTabSensorsStrain.h"
#include "ui/sensors/DlgTabSensorsTilt.h"
#include "tests/support/ModelRules.h"
#include "ui/sensors/DlgTabSensorsZELK.h"

namespace sensor_page_rules {

using test_support::kDeviceTypes;

// One row of the table: a page's static rule wrapped as a function of the type alone, so that
// rules from different pages, with or without extra arguments, can be asked in one loop.
struct YesRule {
    const char* name;
    std::function<bool(int type)> asks;
    // The list does not own its elements. The arrays behind it live as long as the table because
    // the table is brace-initialised in place; a row copied out of the table and kept longer would
    // refer to elements that are gone.
    std::initializer_list<int> yes; // every other device type answers no
};

bool In(std::initializer_list<int> types, int type)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// Two VW records alike in every compared field; the caller makes them differ in one.
void TwoAlikeSensors(CSensorRecord& a, CSensorRecord& b)
{
    // Each line sets the field in both records, so a second call also takes back the difference a
    // caller made in one of these five fields. Fields not named here keep whatever the records
    // already hold.
    a.SensorType = b.SensorType = SENSOR_VW;
    a.SensorNumber = b.SensorNumber = 3;
    a.SensorLabel = b.SensorLabel = _T("VW 3");
    a.SweepType = b.SweepType = 1;
    a.m_SweepLetter = b.m_SweepLetter = 'B';
}

} // namespace sensor_page_rules

using namespace sensor_page_rules;

// Each rule is asked for every type below kDeviceTypes, so a new model must be added to the lists
// of the rules it says yes to. The !! turns an answer that is not a bool into true or false before
// it is compared. The last rule is read off a name: index 11 is "B2 " in groups of ten (second
// letter, second place) and "12 " on a plain logger.
TEST(LoggerModelRulesSensorPages, YesOrNoRules_EveryDeviceType)
{
    using S = CDlgTabSensors;
    using Bus = CDlgTabSensorsBus;
    using Tilt = CDlgTabSensorsTilt;
    // clang-format off
    const YesRule rules[] = {
        {"VW page: focus ends monitoring", [](int t) { return !!S::EndsMonitorOnFocus(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B, DEVICE_VQ5280, DEVICE_TILT_LOG, DEVICE_VQ3690,
          DEVICE_VQ3810, DEVICE_VQ3930}},
        {"VW page: one channel and its thermistor", [](int t) { return !!S::IsSingleChannel(t); },
         {DEVICE_VQ3170, DEVICE_VQ3170B}},
        {"VW page: sensor list", [](int t) { return !!S::ListsSensors(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3520B, DEVICE_VQ3810}},
        {"VW page: groups of ten", [](int t) { return !!S::ShowsGroupsOfTen(t); }, {DEVICE_VQ3460}},
        {"VW page: sweep code shown", [](int t) { return !!S::ShowsSweepCode(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B, DEVICE_VQ3810}},
        {"VW page: verify the whole list", [](int t) { return !!S::VerifiesWholeList(t); },
         {DEVICE_VQ3520, DEVICE_VQ3520B, DEVICE_VQ3810}},
        {"VW page: remove all keeps two", [](int t) { return !!S::RemoveAllKeepsTwo(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3520B}},
        {"VW/TH and bus nodes as two groups", [](int t) { return !!CSensorPageBase::HasTwoSensorGroups(t); },
         {DEVICE_VQ3810}},
        {"bus page: focus ends monitoring", [](int t) { return !!Bus::EndsMonitorOnFocus(t); },
         {DEVICE_VQ3690, DEVICE_VQ3810}},
        {"bus page: serves", [](int t) { return !!Bus::ServesLogger(t); }, {DEVICE_VQ3690, DEVICE_VQ3810}},
        {"bus page: last update shown", [](int t) { return !!Bus::ShowsLastUpdate(t); }, {DEVICE_VQ3690}},
        {"bus page: node controls without calibration", [](int t) { return !!Bus::ShowsNodeControls(t); },
         {DEVICE_VQ3690}},
        {"tilt page: focus ends monitoring", [](int t) { return !!Tilt::EndsMonitorOnFocus(t); },
         {DEVICE_TILT_L, DEVICE_TILT_LOG}},
        {"tilt page: serves", [](int t) { return !!Tilt::ServesLogger(t); }, {DEVICE_TILT_L, DEVICE_TILT_LOG}},
        {"4-20 mA page: serves", [](int t) { return !!CDlgTabSensors420::ServesLogger(t); }, {DEVICE_VQ5280}},
        {"ZELK page: serves (variant 0)", [](int t) { return !!CDlgTabSensorsZELK::ServesLogger(t, 0); },
         {DEVICE_ZELK_G, DEVICE_ZELK_C, DEVICE_VQ3930}},
        {"strain page: serves", [](int t) { return !!CDlgTabSensorsStrain::ServesLogger(t); }, {DEVICE_VQ3740}},
        {"monitor page: starts monitoring", [](int t) { return CDlgTabMonitor::StartsMonitorFor(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B, DEVICE_VQ5280}},
        {"monitor page: thermistor units in row 2", [](int t) { return CDlgTabMonitor::ThermistorUnitsInRow2(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B, DEVICE_VQ5280}},
        {"monitor page: groups of ten", [](int t) { return CDlgTabMonitor::ShowsGroupsOfTen(t); }, {DEVICE_VQ3460}},
        {"load-cell monitor: starts monitoring", [](int t) { return CDlgTabMonitorLCell::StartsMonitorFor(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3520B}},
        {"single monitor: starts monitoring", [](int t) { return CDlgTabMonitorSingle::StartsMonitorFor(t); },
         {DEVICE_VQ3170B}},
        {"single monitor: thermistor units", [](int t) { return CDlgTabMonitorSingle::ThermistorUnits(t); },
         {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B}},
        {"pick monitor: starts monitoring", [](int t) { return CDlgTabMonitorPick::StartsMonitorFor(t); },
         {DEVICE_VQ3460}},
        {"pick monitor: names in groups of ten",
         [](int t) { return CDlgTabMonitorPick::SensorNameForIndex(t, 11).ToUtf8() == "B2 "; }, {DEVICE_VQ3460}},
    };
    // clang-format on
    for (const YesRule& rule : rules) {
        // The two traces nest: a failure prints both the rule's name and the device type, without
        // which the shared EXPECT line would not tell which of the many pairs failed.
        SCOPED_TRACE(rule.name);
        for (int type = 0; type < kDeviceTypes; ++type) {
            SCOPED_TRACE(CCodeTexts::DeviceTypeName(type).ToUtf8());
            // Compared both ways: a listed type that answers no fails, and so does an unlisted
            // type that answers yes. EXPECT rather than ASSERT lets the loop go on, so one run
            // shows all the types whose answer changed.
            EXPECT_EQ(In(rule.yes, type), rule.asks(type));
        }
    }
}

// A VQ3930 board is served by the linear-potentiometer page under whatever type it reports.
TEST(LoggerModelRulesSensorPages, ZelkPageServesEveryTypeOfVariant2)
{
    for (int type = 0; type < kDeviceTypes; ++type) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(type).ToUtf8());
        // With variant 0 the same rule says yes to three types only (see the table above); here
        // the variant alone decides, whatever the type.
        EXPECT_TRUE(CDlgTabSensorsZELK::ServesLogger(type, VARIANT_VQ3930));
    }
}

// The names the pick monitor gives its rows, at the edges of each group (every other logger: "%d " of p + 1).
TEST(LoggerModelRulesSensorPages, PickMonitorNames_AtTheGroupEdges)
{
    // p is the row's index from 0, and the number in the name counts from 1. Grouped names take a
    // new letter every ten rows up to D, where the count runs on: 45 gives 45 - 30 + 1 = 16, so
    // "D16 " and not "E6 ". Index -1 stays in the first group as "A0 ". The blank at the end
    // belongs to the name.
    const struct {
        int p;
        const char *grouped, *plain;
    } cases[] = {{0, "A1 ", "1 "},    {9, "A10 ", "10 "}, {10, "B1 ", "11 "},  {19, "B10 ", "20 "}, {20, "C1 ", "21 "},
                 {29, "C10 ", "30 "}, {30, "D1 ", "31 "}, {39, "D10 ", "40 "}, {45, "D16 ", "46 "}, {-1, "A0 ", "0 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(c.grouped, CDlgTabMonitorPick::SensorNameForIndex(DEVICE_VQ3460, c.p).ToUtf8());
        // One plain model is enough here: the table above already shows DEVICE_VQ3460 as the only
        // type that groups its names.
        EXPECT_EQ(c.plain, CDlgTabMonitorPick::SensorNameForIndex(DEVICE_VQ3520, c.p).ToUtf8());
    }
}

TEST(LoggerModelRulesSensorPages, LoadCellTagLimit_EveryDeviceType)
{
    for (int type = 0; type < kDeviceTypes; ++type) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(type).ToUtf8());
        const int expected = type == DEVICE_VQ3520 ? 2 : type == DEVICE_VQ3460 ? 9 : -1;
        EXPECT_EQ(expected, CDlgTabSensors::LoadCellTagLimit(type));
    }
}

TEST(LoggerModelRulesSensorPages, ConfigFileLimits_EveryDeviceType)
{
    // Texts that several rows share are written once here. They are compared whole, line breaks
    // included, so a reworded message on the page has to be reworded here too.
    const std::string tooManyVQ3460 = "Too many sensors detected.\nThis could be VQ3460 logger file.";
    const std::string badTypeVQ3520 = "Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or "
                                      "VQ3460 loggers.";
    struct LimitsRow {
        int type, most;
        std::string tooMany, badType, tooFew;
    };
    const LimitsRow rows[] = {
        {DEVICE_VQ3520, 10, tooManyVQ3460, badTypeVQ3520,
         "Less than 2 sensors detected.\nVQ3520 needs at least 2 sensors configured"},
        {DEVICE_VQ3460, 40, tooManyVQ3460, badTypeVQ3520,
         "Less than 2 sensors detected.\nVQ3460 needs at least 2 sensors configured"},
        {DEVICE_VQ3170B, 2, "Too many sensors detected.\nThis could be VQ3520 or VQ3460 logger file.",
         "Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3170B loggers.",
         "Less than 2 sensors detected.\nVQ3170B needs 2 sensors configured"},
        {DEVICE_VQ3520B, 10, tooManyVQ3460, badTypeVQ3520,
         "Less than 2 sensors detected.\nVQ3520 needs at least 2 sensors configured"},
    };
    for (int type = 0; type < kDeviceTypes; ++type) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(type).ToUtf8());
        const CDlgTabSensors::ConfigFileLimits limits = CDlgTabSensors::ConfigFileLimitsOf(type);
        // Stays null for a type without a row, which must then report most == 0; its texts are not
        // looked at.
        const LimitsRow* row = nullptr;
        for (const LimitsRow& r : rows)
            if (r.type == type)
                row = &r;
        if (!row) {
            EXPECT_EQ(0, limits.most);
            continue;
        }
        EXPECT_EQ(row->most, limits.most);
        // The messages go through CString to UTF-8 so that they can be compared with the row's
        // std::string and printed readably on failure.
        EXPECT_EQ(row->tooMany, CString(limits.tooMany).ToUtf8());
        EXPECT_EQ(row->badType, CString(limits.badType).ToUtf8());
        EXPECT_EQ(row->tooFew, CString(limits.tooFew).ToUtf8());
    }
}

// The unsaved-changes comparison of the VW page: which sweep field counts as a change.
TEST(LoggerModelRulesSensorPages, SweepFieldCompared_EveryDeviceType)
{
    // The two lists share no type: DEVICE_VQ3170 compares the letter, four others the code. A type
    // in neither list must ignore a change in either field.
    const std::initializer_list<int> letterCompared = {DEVICE_VQ3170};
    const std::initializer_list<int> codeCompared = {DEVICE_VQ3520, DEVICE_VQ3460, DEVICE_VQ3170B, DEVICE_VQ3520B};
    for (int type = 0; type < kDeviceTypes; ++type) {
        SCOPED_TRACE(CCodeTexts::DeviceTypeName(type).ToUtf8());
        CSensorRecord a, b;
        TwoAlikeSensors(a, b);
        // First the records must count as equal (1) for the type; otherwise a 0 below would prove
        // nothing about the sweep fields.
        EXPECT_EQ(1, CDlgTabSensors::SensorRecordsEqual(a, b, type));
        b.m_SweepLetter = 'C';
        EXPECT_EQ(In(letterCompared, type) ? 0 : 1, CDlgTabSensors::SensorRecordsEqual(a, b, type));
        // Puts the letter back before the code is changed. Without this DEVICE_VQ3170 would still
        // see 'C' against 'B' and answer 0 where 1 is expected.
        TwoAlikeSensors(a, b);
        b.SweepType = 2;
        EXPECT_EQ(In(codeCompared, type) ? 0 : 1, CDlgTabSensors::SensorRecordsEqual(a, b, type));
    }
}
