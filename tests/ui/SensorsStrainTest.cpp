// The strain sensors page of the VQ3740, through the main dialog: the bridge wiring and the channel shown, the
// store (range, coefficients, quantities, the offset check), the offset following the output unit, Apply with its
// erase question and the interval checks in whole seconds rounded up, the .cfg files, and pictures of both screens.

#include "LinearPagesTestSupport.h"

#include "logger/LoggerCodes.h"

using namespace linear_test;

namespace {

// Asked when the channel count is unchanged. Yes erases and restarts, No still writes the sensor
// pages but appends, and Cancel posts nothing.
const wchar_t kRestartQuestion[] = L"Do you want to restart logging and erase old data?\nIf you click \"yes\" then all "
                                   L"existing data will be overwritten!\nTo append to existing data, click \"no\"";
// Asked instead of the restart question when the channel count has changed. There is no append
// choice here, so No posts nothing at all.
const wchar_t kEraseWarning[] = L"WARNING: All existing logger data will be erased.\nClick \"No\" and download data "
                                L"if not saved yet.\nAre you sure you want to apply new settings and restart logging?";

// Drives the strain page as a user would and checks three places: the controls, the working list
// and the request posted to the logger. The schedule helpers read and write the desired intervals
// directly, because this page has no boxes for them.
class SensorsStrainTest : public LinearPageTest<CDlgTabSensorsStrain> {
protected:
    // Pass pickTab as false when a test must change the logger's record, such as its custom unit,
    // before the page is first filled. The test then calls PickSensors() itself.
    void ConnectStrain(std::vector<CSensorRecord*> sensors, bool pickTab = true)
    {
        Connect(DEVICE_VQ3740, std::move(sensors), 0, pickTab);
    }
    // The fields are signed chars, so each part has to fit that range. An entry of 0:0:0 does not
    // mean no interval: it counts as a whole day.
    void SetEntry(int i, int h, int m, int s)
    {
        CIntervalEntry& e = L().m_DesiredIntervals[i];
        e.IntervalStructH = (signed char)h;
        e.IntervalStructM = (signed char)m;
        e.IntervalStructS = (signed char)s;
    }
    // The Units box's check box, as a tap on it.
    BOOL ClickUnits() { return platform::test::Click(P()->GetDlgItem(Page::IDC_UNITS), CCheckGroupBox::kCheckBoxId); }
    int EntrySeconds(int i) { return L().m_DesiredIntervals[i].LengthSeconds(); }
    // The minimum scan total of the working list in whole seconds, rounded up.
    int MinimumSeconds()
    {
        // Both totals are in milliseconds. The recommended one is fetched because the call fills
        // the two together, and is not used here.
        int minimum = 0, recommended = 0;
        L().MinimumScanTime(Working(), &minimum, &recommended);
        // Adding 999 before the integer division rounds up: 4015 gives 5014 / 1000 = 5, while an
        // exact 12000 gives 12999 / 1000 = 12.
        return (minimum + 999) / 1000;
    }
};

// Checks the page's static helpers without a window or a logger.
TEST(StrainTablesTest, WholeSecondsRoundUp_QuantitiesMapBothWays)
{
    // The pairs sit around the rounding edges: an exact 12000 stays 12, and one millisecond more
    // makes 13.
    struct Case {
        int ms, seconds;
    } cases[] = {{0, 0}, {1, 1}, {4015, 5}, {11970, 12}, {12000, 12}, {12001, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(CDlgTabSensorsStrain::WholeSeconds(c.ms), c.seconds) << c.ms;
    // Going from quantity to units type and back must return the same index, or a stored channel
    // would reappear under another quantity.
    for (int q = 0; q < CDlgTabSensorsStrain::QUANTITY_COUNT; ++q)
        EXPECT_EQ(CDlgTabSensorsStrain::QuantityOfUnitsType(CDlgTabSensorsStrain::UnitsTypeOfQuantity(q)), q);
    EXPECT_EQ(CDlgTabSensorsStrain::UnitsTypeOfQuantity(CDlgTabSensorsStrain::QUANTITY_CUSTOM), UNITS_CUSTOM);
    // The reverse mapping also has to take units types that the page does not offer. Incline is
    // one, and it falls back to Pressure.
    EXPECT_EQ(CDlgTabSensorsStrain::QuantityOfUnitsType(UNITS_INCLINE), CDlgTabSensorsStrain::QUANTITY_PRESSURE);
    EXPECT_EQ(CDlgTabSensorsStrain::OutputUnitName(CDlgTabSensorsStrain::QUANTITY_PRESSURE, 8, L"unsup"), L"MPA");
    // Some unit names carry trailing blanks, and the comparison is exact, so the padding belongs
    // to the expected text.
    EXPECT_EQ(CDlgTabSensorsStrain::OutputUnitName(CDlgTabSensorsStrain::QUANTITY_FORCE, 4, L"unsup"), L"MN        ");
    // With "unsup" as the custom label, the custom quantity shows the placeholder "Label" instead
    // of that marker.
    EXPECT_EQ(CDlgTabSensorsStrain::OutputUnitName(CDlgTabSensorsStrain::QUANTITY_CUSTOM, 0, L"unsup"), L"Label");
    // An index without a distance unit gives an empty name rather than one from another quantity.
    EXPECT_EQ(CDlgTabSensorsStrain::OutputUnitName(CDlgTabSensorsStrain::QUANTITY_DISTANCE, 5, L"unsup"), L"");
}

TEST_F(SensorsStrainTest, Show_WiringRangeAndUnits)
{
    // Only the conversion is switched off here. The page is expected to show Units off too, since
    // units apply to converted values.
    CSensorRecord* raw = Gauge(L"SG 2");
    raw->m_Calibration.EnableEng = 0;
    CSensorRecord* noUnits = Gauge(L"SG 3");
    noUnits->m_Calibration.EnableUnits = 0;
    ConnectStrain({Gauge(L"SG 1"), raw, noUnits});
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"SG 1", L"SG 2", L"SG 3"}));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"Strain 4 wire"));
    EXPECT_EQ(Text(Page::IDC_HIGH_READING), CString(L"2.50"));
    // BM is the engineering span over the reading span: 1000 / 2.5 = 400.
    EXPECT_EQ(Text(Page::IDC_BM), CString(L"4.0000e+02"));
    EXPECT_EQ(Entries(Page::IDC_UNIT_TYPE),
              (std::vector<CString>{L"Pressure", L"Distance", L"Force", L"Strain", L"Custom"}));
    EXPECT_EQ(Text(Page::IDC_UNIT_TYPE), CString(L"Strain"));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"uE"));
    EXPECT_EQ(Text(Page::IDC_OFFSET), CString(L"0.00000e+00"));
    EXPECT_EQ(P()->SensorListsDiffer(), 0); // showing changes nothing
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_FALSE(Checked(Page::IDC_ENG));
    EXPECT_FALSE(Checked(Page::IDC_UNITS));
    EXPECT_FALSE(Enabled(Page::IDC_LOW_READING));
    EXPECT_FALSE(Enabled(Page::IDC_BM));
    EXPECT_FALSE(Enabled(Page::IDC_OUTPUT));
    // The unit beside the offset follows the depth of conversion: the raw bridge reading is in
    // mV/V, a converted value without units in EU, and one with units in the chosen output unit.
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"mV/V"));
    // Without units only the unit controls are greyed: the conversion below the Units frame stays usable.
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 2));
    EXPECT_TRUE(Checked(Page::IDC_ENG));
    EXPECT_FALSE(Checked(Page::IDC_UNITS));
    EXPECT_FALSE(Enabled(Page::IDC_OUTPUT));
    EXPECT_TRUE(Enabled(Page::IDC_RANGE));
    EXPECT_TRUE(Enabled(Page::IDC_COEFFICIENT));
    EXPECT_TRUE(Enabled(Page::IDC_LOW_READING));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"EU"));
}

// The page stores the channel being left when another sensor is picked. Each Pick on the sensor
// list below is therefore the store under test, and the checks after it look at the channel that
// was shown before.
TEST_F(SensorsStrainTest, Store_RangeCoefficientsAndQuantities)
{
    ConnectStrain({Gauge(L"SG 1", 0.0f, 1.0f, 0.0f, 10.0f), Gauge(L"SG 2")});
    ASSERT_TRUE(Type(Page::IDC_LOW_READING, L"0.5"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_READING, L"3"));
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"100"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"600"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    // The factor is (600 - 100) / (3 - 0.5) = 200, and the zero is the value at reading 0: 100 -
    // 200 * 0.5 = 0.
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 200.0f);
    EXPECT_FLOAT_EQ(Cal(0).LinearZero, 0.0f);
    // PolyConversion records how the factor was entered: 1 for a range, 2 for coefficients.
    EXPECT_EQ(Cal(0).PolyConversion, 1);
    EXPECT_EQ(Working()[0]->SensorType, SENSOR_STRAIN);

    // Falling engineering values are a negative factor, not an error.
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"1000"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"0"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 0));
    // From 1000 down to 0 over 2.5 gives -1000 / 2.5 = -400, and the low reading of 0 leaves the
    // zero at 1000.
    EXPECT_FLOAT_EQ(Cal(1).LinearCal, -400.0f);
    EXPECT_FLOAT_EQ(Cal(1).LinearZero, 1000.0f);

    // Coefficient input: an empty BM box is 0, and the mode is kept as coefficient input.
    ASSERT_TRUE(Click(Page::IDC_COEFFICIENT));
    ASSERT_TRUE(Type(Page::IDC_BM, L""));
    ASSERT_TRUE(Type(Page::IDC_CZ, L"-12.5"));
    // Force in kN with an offset.
    ASSERT_TRUE(Pick(Page::IDC_UNIT_TYPE, CDlgTabSensorsStrain::QUANTITY_FORCE));
    ASSERT_TRUE(Pick(Page::IDC_OUTPUT, 1));
    // The offset is typed after the output unit is picked, because a change of output unit
    // converts the number in the box. Typed earlier, the 2 would have been taken as kips and
    // become about 8.9.
    ASSERT_TRUE(Type(Page::IDC_OFFSET, L"2"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(Cal(0).PolyConversion, 2);
    EXPECT_EQ(Cal(0).LinearCal, 0.0f);
    EXPECT_FLOAT_EQ(Cal(0).LinearZero, -12.5f);
    EXPECT_EQ(Cal(0).UnitsType, UNITS_FORCE);
    EXPECT_EQ(Cal(0).UnitsOutput, 1);
    EXPECT_FLOAT_EQ(Cal(0).UnitsOffset, 2.0f);
    // Coming back to the channel checks the other direction: the stored mode, quantity and unit
    // must fill the controls again.
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 0));
    EXPECT_TRUE(Checked(Page::IDC_COEFFICIENT));
    EXPECT_EQ(Text(Page::IDC_UNIT_TYPE), CString(L"Force"));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"kN        "));

    // "Eng" cleared: no conversion and no units.
    ASSERT_TRUE(Click(Page::IDC_ENG));
    // Leaving the channel stores the cleared state. The unit fields are reset as well, so the kN
    // offset of 2 set above does not linger behind the switched-off conversion.
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(Cal(0).EnableEng, 0);
    EXPECT_EQ(Cal(0).EnableUnits, 0);
    EXPECT_EQ(Cal(0).UnitsType, 0);
    EXPECT_EQ(Cal(0).UnitsOffset, 0.0f);
    EXPECT_EQ(Working()[0]->m_MonitorUnitsOn, 0);
}

// The custom quantity depends on the logger's record as well as on the channel, so the test
// changes the record under an unchanged channel.
TEST_F(SensorsStrainTest, Store_CustomQuantity_AndWithoutCustomUnitsEverythingGreyed)
{
    ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")}, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"ft3";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 2.5f;
    PickSensors();
    ASSERT_TRUE(Pick(Page::IDC_UNIT_TYPE, CDlgTabSensorsStrain::QUANTITY_CUSTOM));
    // The custom quantity has a single output, the logger's own label, and no input unit to
    // choose. Both stored unit indexes are therefore 0.
    EXPECT_EQ(Entries(Page::IDC_OUTPUT), (std::vector<CString>{L"ft3"}));
    EXPECT_FALSE(Enabled(Page::IDC_INPUT));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(Cal(0).UnitsType, UNITS_CUSTOM);
    EXPECT_EQ(Cal(0).UnitsInput, 0);
    EXPECT_EQ(Cal(0).UnitsOutput, 0);
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 0));
    EXPECT_EQ(Text(Page::IDC_UNIT_TYPE), CString(L"Custom"));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"ft3"));

    // The same channel on a logger without custom units: shown without conversion, everything greyed.
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"unsup";
    // The label "unsup" marks a logger without custom units. The record was changed behind the
    // page, so the list has to be reloaded before the controls can follow.
    P()->ReloadSensorList();
    EXPECT_FALSE(Checked(Page::IDC_ENG));
    EXPECT_FALSE(Checked(Page::IDC_UNITS));
    EXPECT_FALSE(Enabled(Page::IDC_BM));
    EXPECT_FALSE(Enabled(Page::IDC_LOW_ENG));
    EXPECT_FALSE(Enabled(Page::IDC_UNIT_TYPE));
}

// A refused store names its reason, also right after connecting, and leaves the channel as it was.
TEST_F(SensorsStrainTest, Store_RefusalsKeepTheChannel)
{
    // Each case types one bad value into an otherwise valid channel. A null message or notice
    // means that kind of report is not checked. For the factor case, 5e7 over the 2.5 span gives
    // 2e7, which is beyond the accepted range.
    struct Case {
        const char* name;
        int box;
        const wchar_t* text;
        const wchar_t* message; ///< message box
        const wchar_t* notice;  ///< short notice
    } cases[] = {
        {"equal voltages", Page::IDC_HIGH_READING, L"0",
         L"Values incorrect,\nmaximum value must be greater than minimum value.", nullptr},
        {"equal eng values", Page::IDC_HIGH_ENG, L"0",
         L"Values incorrect,\nHigh Eng value must be greater than Low Eng value.", nullptr},
        {"factor 2e7", Page::IDC_HIGH_ENG, L"5e7", nullptr, L"Calibration Factor BM out of range."},
        {"offset", Page::IDC_OFFSET, L"-2e7", nullptr, L"Output Offset out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")});
        // A copy, not a reference: a reference would follow the working record, and the
        // comparisons below could never fail.
        const CCalibrationRecord before = Cal(0);
        ASSERT_TRUE(Type(c.box, c.text));
        // Boxes from connecting are dropped and the notice listener is set before the pick,
        // because the pick triggers the store that reports.
        platform::test::ClearMessageBoxes();
        ListenForNotice(c.notice);
        ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
        if (c.message) {
            EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.message}));
        }
        if (c.notice) {
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
        }
        // Exact comparison is right here, since a refused store must leave the fields untouched
        // rather than recompute them. The reading and engineering limits are included because a
        // partial store could change them before the factor is checked.
        EXPECT_EQ(Cal(0).LinearCal, before.LinearCal);
        EXPECT_EQ(Cal(0).LinearZero, before.LinearZero);
        EXPECT_EQ(Cal(0).UpperReading, before.UpperReading);
        EXPECT_EQ(Cal(0).UpperEngUnits, before.UpperEngUnits);
        EXPECT_EQ(Cal(0).UnitsOffset, before.UnitsOffset);
        DestroyMain();
    }
}

TEST_F(SensorsStrainTest, Offset_FollowsTheOutputUnit_CustomFactorOnce)
{
    CSensorRecord* p = Gauge(L"Load");
    p->m_Calibration.UnitsType = UNITS_PRESSURE;
    // The channel starts on output index 0, which is kPa for pressure.
    p->m_Calibration.UnitsOffset = 100.0f; // kPa
    ConnectStrain({p}, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"ft3";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 2.5f;
    PickSensors();
    ASSERT_TRUE(Pick(Page::IDC_OUTPUT, 1)); // psi
    // 100 kPa * 0.145038 = 14.50 psi.
    EXPECT_EQ(Text(Page::IDC_OFFSET), CString(L"1.450e+01"));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"psi"));
    ASSERT_TRUE(Pick(Page::IDC_OUTPUT, 8)); // MPa
    // 14.50 psi is 0.09997 MPa, so the tolerance of 1e-4 allows for the rounding of the text in
    // the box.
    EXPECT_NEAR(Number(Page::IDC_OFFSET), 0.1, 1e-4);
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"MPA"));

    // A new quantity keeps the number and starts in its first unit; kips to kN.
    ASSERT_TRUE(Type(Page::IDC_OFFSET, L"100"));
    ASSERT_TRUE(Pick(Page::IDC_UNIT_TYPE, CDlgTabSensorsStrain::QUANTITY_FORCE));
    EXPECT_EQ(Text(Page::IDC_OFFSET), CString(L"100"));
    ASSERT_TRUE(Pick(Page::IDC_OUTPUT, 1));
    EXPECT_NEAR(Number(Page::IDC_OFFSET), 100.0 * 4.44822, 0.1);

    // Into the custom unit: scaled once, however often the boxes are clicked.
    ASSERT_TRUE(Type(Page::IDC_OFFSET, L"4"));
    ASSERT_TRUE(Pick(Page::IDC_UNIT_TYPE, CDlgTabSensorsStrain::QUANTITY_CUSTOM));
    ASSERT_TRUE(ClickUnits()); // off
    ASSERT_TRUE(ClickUnits()); // on: into the custom unit
    // 4 * 2.5 = 10. A second scaling would give 25, which is what the further clicks on Units and
    // Eng below would reveal.
    EXPECT_NEAR(Number(Page::IDC_OFFSET), 10.0, 1e-4);
    ASSERT_TRUE(ClickUnits());
    ASSERT_TRUE(ClickUnits());
    ASSERT_TRUE(Click(Page::IDC_ENG));
    ASSERT_TRUE(Click(Page::IDC_ENG));
    EXPECT_NEAR(Number(Page::IDC_OFFSET), 10.0, 1e-4);
}

// ---- Apply --------------------------------------------------------------------------------------------------------

TEST_F(SensorsStrainTest, Apply_EraseQuestionByChannelCount)
{
    // The mask is checked only for a posted request, while `erase` is the restart flag expected in
    // every case, including the ones that post nothing.
    struct Case {
        const char* name;
        bool countChanged;
        int answer;
        bool posted;
        DWORD mask;
        int erase;
        const wchar_t* question;
    } cases[] = {
        {"restart Yes", false, IDYES, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART, 1, kRestartQuestion},
        {"restart No: append", false, IDNO, true, UPLOAD_SENSOR_PAGES, 0, kRestartQuestion},
        {"restart Cancel", false, IDCANCEL, false, 0, 0, kRestartQuestion},
        {"count changed: Yes", true, IDYES, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART, 1, kEraseWarning},
        {"count changed: No", true, IDNO, false, 0, 0, kEraseWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectStrain({Gauge(L"SG 1"), Gauge(L""), Gauge(L"SG 3")});
        if (c.countChanged) {
            // The list holds plain pointers, so the record is deleted before its slot is removed.
            // The page is then reloaded so that it works from the shorter list.
            delete Working()[2];
            Working().RemoveAt(2);
            P()->ReloadSensorList();
        }
        // Cleared first, so that a 1 afterwards can only come from this Apply.
        L().m_bRestartLogging = 0;
        // The answer is queued before the click, because the box opens and is answered while the
        // click is being handled.
        AnswerNextMessageBox(c.answer);
        ClickApply();
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts()[0], CString(c.question));
        EXPECT_EQ(L().IsRequestPending(), c.posted);
        if (c.posted) {
            EXPECT_EQ(L().GetUploadMask(), c.mask);
            // The restart command goes with the request in both modes. Whether old data is erased
            // shows in the mask and the flag instead.
            EXPECT_EQ(L().GetUploadRecord()->m_strRestartCmd, CString(L"RL 0"));
            // An empty label is filled from the channel's position counted from 1, so index 1
            // becomes "Channel 2".
            EXPECT_EQ(Working()[1]->SensorLabel, CString(L"Channel 2"));
            EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 0);
        }
        EXPECT_EQ(L().m_bRestartLogging.load(), c.erase);
        DestroyMain();
    }
}

// Two strain channels take 4015 ms: 5 s rounded up. A 4 s interval is too short (cut to whole seconds it would
// pass), a 5 s one is not; the question names the minimum as a time and the fix-up is its interval command.
TEST_F(SensorsStrainTest, Apply_SingleInterval_WholeSecondsRoundedUp)
{
    for (const int seconds : {4, 5}) {
        SCOPED_TRACE(seconds);
        ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")});
        const int n = MinimumSeconds();
        // Guards the premise of the test: if the scan time of two channels changes, this fails
        // here instead of in the checks on the texts below.
        ASSERT_EQ(n, 5);
        SetEntry(0, 0, 0, seconds);
        // Answers are used in the order queued: the erase question comes before the interval
        // question. With 5 s the second question is not asked.
        AnswerNextMessageBox(IDNO);  // append
        AnswerNextMessageBox(IDYES); // raise the interval
        ClickApply();
        ASSERT_TRUE(L().IsRequestPending());
        if (seconds == 4) {
            ASSERT_EQ(BoxTexts().size(), 2u);
            EXPECT_EQ(BoxTexts()[1], CString(L"Logging Interval too short to read all sensors. Minimum logging "
                                             L"interval is 0:0:5.\nWould you like to set Logging Interval to 0:0:5 "
                                             L"and proceed with new setup?"));
            // The raised interval adds its own bit to the mask, and appending leaves out the erase
            // bit.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_SINGLE_INTERVAL));
            EXPECT_EQ(L().GetUploadRecord()->m_IntervalCommand, CString(L"INTW 1 0:0:5 0"));
            EXPECT_EQ(EntrySeconds(0), 5);
        } else {
            EXPECT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_SENSOR_PAGES);
        }
        DestroyMain();
    }
}

// One answer covers the whole schedule. The message names the first short entry, counted from 1,
// although entry 3 is short as well.
TEST_F(SensorsStrainTest, Apply_MultiInterval_OneQuestionRaisesEveryShortEntry_NoLeavesTheSchedule)
{
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")});
        CLoggerRecord& r = L().m_CurrentRecord;
        r.m_MultiInterval = 1;
        r.IntervalNumMulti = 3;
        SetEntry(0, 0, 0, 3);
        SetEntry(1, 0, 0, 0); // a day: never too short
        SetEntry(2, 0, 0, 4);
        AnswerNextMessageBox(IDNO); // append
        AnswerNextMessageBox(answer);
        ClickApply();
        ASSERT_EQ(BoxTexts().size(), 2u);
        // Find returning 0 means the text begins with this sentence. The rest of the question is
        // left unchecked.
        EXPECT_EQ(BoxTexts()[1].Find(L"Logging Interval #1 is too short to read all sensors. Minimum logging interval "
                                     L"is 0:0:5."),
                  0);
        if (answer == IDYES) {
            ASSERT_TRUE(L().IsRequestPending());
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_MULTI_INTERVAL));
            EXPECT_EQ(L().GetUploadRecord()->IntervalNumMulti, 3);
            EXPECT_EQ(EntrySeconds(0), 5);
            // The 0:0:0 entry must keep its day. Read as zero seconds it would look too short and
            // be raised to 5.
            EXPECT_EQ(EntrySeconds(1), 86400);
            EXPECT_EQ(EntrySeconds(2), 5);
        } else {
            // No here gives up the whole Apply, unlike No to the restart question, which only
            // chooses appending.
            EXPECT_FALSE(L().IsRequestPending());
            EXPECT_EQ(EntrySeconds(0), 3);
            EXPECT_EQ(EntrySeconds(2), 4);
        }
        DestroyMain();
    }
}

// Three refusals at different stages: the list check after the questions, the store before them,
// and the post at the very end.
TEST_F(SensorsStrainTest, Apply_RefusalsPostNothing)
{
    // An empty list passes the questions and is refused at the end.
    ConnectStrain({});
    AnswerNextMessageBox(IDNO);
    ClickApply();
    // The last box is checked because the restart question comes before it.
    EXPECT_EQ(BoxTexts().back(), CString(L"Data array error"));
    EXPECT_FALSE(L().IsRequestPending());
    DestroyMain();

    // A refused store: the reason, then "Settings error.".
    ConnectStrain({Gauge(L"SG 1")});
    ASSERT_TRUE(Type(Page::IDC_LOW_READING, L""));
    ClickApply();
    // The whole list is compared to show that no erase question was asked: the store fails first.
    // An empty reading box is an error, unlike an empty BM box, which counts as 0.
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Invalid Low Limit Voltage value.", L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
    DestroyMain();

    // The mailbox is taken: the refused post is reported; the schedule and the erase flag are as they were.
    ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")});
    SetEntry(0, 0, 0, 1);
    L().m_bRestartLogging = 0;
    // Fills the one-request mailbox, so that Apply goes through both questions and fails only when
    // it posts.
    ASSERT_TRUE(L().PostRequest(REQUEST_STATUS_REFRESH));
    AnswerNextMessageBox(IDYES); // erase
    AnswerNextMessageBox(IDYES); // raise the interval
    CatchNotice();
    ClickApply();
    EXPECT_EQ(m_notices, (std::vector<CString>{kBusyNotice}));
    // Both Yes answers must be undone when the post is refused: the 1 s interval is not left at 5
    // s, and the erase flag is not left set for some later request. The edits stay marked as
    // pending.
    EXPECT_EQ(EntrySeconds(0), 1);
    EXPECT_EQ(L().m_bRestartLogging.load(), 0);
    EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
}

// ---- Files --------------------------------------------------------------------------------------------------------

TEST_F(SensorsStrainTest, Files_SaveAndLoadWithTheLoggersCustomUnit)
{
    ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")}, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"ft3";
    L().m_CurrentRecord.m_CustomUnits.m_Factor = 2.5f;
    PickSensors();
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"2000"));
    // No other sensor is picked before saving, so Save itself has to store the typed 2000 for the
    // channel shown.
    Save(L"bridge");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));
    DestroyMain();

    // The second logger differs in channel count, label and custom unit, so what the checks find
    // can only have come from the file.
    ConnectStrain({Gauge(L"Old")}, false);
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"m3";
    PickSensors();
    Load(L"bridge");
    EXPECT_EQ(BoxTexts().back(), CString(L"File read successfully"));
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"SG 1", L"SG 2"}));
    // 2000 / 2.5 = 800, the factor derived from the value typed before saving.
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 800.0f);
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 2);
    // Loading replaces the logger's custom label and factor together. A channel scaled for ft3
    // would be wrong under another unit.
    EXPECT_EQ(L().m_CurrentRecord.m_CustomUnits.m_Label, CString(L"ft3"));
    EXPECT_FLOAT_EQ(L().m_CurrentRecord.m_CustomUnits.m_Factor, 2.5f);
}

TEST_F(SensorsStrainTest, Files_Probe)
{
    // The files differ from the two-channel strain logger below in one respect each: more
    // channels, another sensor type, or fewer channels.
    WriteConfig(L"three", DEVICE_VQ3740, 3, SENSOR_STRAIN);
    WriteConfig(L"vw", DEVICE_VQ3520, 2, SENSOR_VW);
    WriteConfig(L"one", DEVICE_VQ3740, 1, SENSOR_STRAIN);
    struct Case {
        const wchar_t* file;
        const wchar_t* box;
        int countAfter;
    } cases[] = {
        {L"three", L"Too many sensors detected.\nIncompatible config file.", 2},
        {L"vw", L"Incompatible sensor type.\nOnly Strain sensors supported in VQ3740 logger.", 2},
        {L"one", L"File read successfully", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ConnectStrain({Gauge(L"SG 1"), Gauge(L"SG 2")});
        Load(c.file);
        EXPECT_EQ(BoxTexts().back(), CString(c.box));
        // A refused file leaves the two connected channels in place, while the accepted one
        // replaces the list.
        EXPECT_EQ((int)Working().GetSize(), c.countAfter);
        DestroyMain();
    }
}

// ---- Pictures -----------------------------------------------------------------------------------------------------

TEST_F(SensorsStrainTest, Pictures_BothScreens)
{
    // The callback runs for each screen size and connects anew, so the page is laid out for that
    // size. The size goes into the picture's name to keep the two sets apart.
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        // A range channel with force units and an offset: 500 / 2 gives a factor of 250.
        CSensorRecord* load = Gauge(L"Strut 4N", 0.0f, 2.0f, 0.0f, 500.0f);
        load->m_Calibration.UnitsType = UNITS_FORCE;
        load->m_Calibration.UnitsOutput = 1;
        load->m_Calibration.UnitsOffset = 1.5f;
        CSensorRecord* coeff = Gauge(L"Rebar 2");
        // Mode 2 opens this channel with coefficient input, so the second picture shows the other
        // state of the conversion controls.
        coeff->m_Calibration.PolyConversion = 2;
        ConnectStrain({load, coeff});
        Picture(m_main.get(), ("sensors_strain_" + screen).c_str());
        ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
        Picture(m_main.get(), ("sensors_strain_coefficients_" + screen).c_str());
    });
}

} // namespace
