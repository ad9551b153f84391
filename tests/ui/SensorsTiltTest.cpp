// The tilt Sensors tab through the main dialog: what an axis shows (range, units, the mm/m rule, the logger without
// custom units, an axis without calibration), storing, New Copy, the axis labels and the unsaved-changes notice,
// Apply and the .cfg files.

#include "SensorsPageTestSupport.h"

#include "ui/sensors/DlgTabSensors420.h"
#include "ui/sensors/DlgTabSensorsTilt.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

using PT = CDlgTabSensorsTilt;

// Builds one tilt axis with settings that differ from what the page shows as defaults.
// `calibrated` changes nothing but TiltCalValid: the factor, zero and units are filled in either
// way, so a test can tell kept settings from defaults written over them.
CSensorRecord* Axis(const wchar_t* label, float factor = 1.25f, bool calibrated = true)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_TILT;
    s->SensorLabel = label;
    s->TiltCalValid = calibrated ? 1 : 0;
    CCalibrationRecord& c = s->m_Calibration;
    c.EnableEng = 1;
    c.LinearCal = factor;
    c.LinearZero = 0.02f;
    c.EnableUnits = 1;
    c.UnitsType = UNITS_INCLINE;
    c.UnitsOutput = 0;
    c.UnitsOffset = 0.5f;
    s->m_MonitorUnitsOn = 1;
    return s;
}

class SensorsTiltTest : public SensorsPageTest {
protected:
    // Connects with the tab still closed, because the two sensor types have to be in the record
    // before the page reads them. Type 2 then shows as "30 degrees" on the first axis and type 6
    // as "5 degrees" on the second. With pickTab false a test can change more of the record first
    // and must then call PickSensors() itself.
    void ConnectTilt(std::vector<CSensorRecord*> axes, int type = DEVICE_TILT_LOG, bool pickTab = true)
    {
        Connect(type, std::move(axes), 2, false);
        L().m_CurrentRecord.TiltSensorTypeA = 2;
        L().m_CurrentRecord.TiltSensorTypeB = 6;
        if (pickTab)
            PickSensors();
    }
    // Gives null while a page of another kind is shown, so checks made after PickStatus() go to
    // the working list through Cal() or Working() instead.
    PT* Pg() { return dynamic_cast<PT*>(Shown()); }
    // A control that does not exist counts as disabled here, so EXPECT_FALSE(Enabled(id)) does not
    // prove that the control is there.
    BOOL Enabled(int id)
    {
        CWnd* w = Pg()->GetDlgItem(id);
        return w && w->IsWindowEnabled();
    }
    // Reads the working copy the page edits, not the list as read from the logger; that one is
    // reached through AsRead().
    const CCalibrationRecord& Cal(int i) { return Working()[i]->m_Calibration; }
};

TEST_F(SensorsTiltTest, Show_RangeUnitsAndTheMmPerMRule)
{
    CSensorRecord* b = Axis(L"North");
    b->m_Calibration.UnitsOutput = 3; // mm/m
    ConnectTilt({Axis(L"East"), b});
    EXPECT_EQ(Entries(PT::IDC_SENSOR), (std::vector<CString>{L"East", L"North"}));
    EXPECT_EQ(Text(PT::IDC_RANGE), CString(L"30 degrees"));
    EXPECT_EQ(Text(PT::IDC_CHANNELS), CString(L"2"));
    EXPECT_EQ(Text(PT::IDC_KIND), CString(L"Tilt"));
    EXPECT_EQ(Text(PT::IDC_NEW_COPY), CString(L"Copy to B"));
    EXPECT_EQ(Entries(PT::IDC_UNIT_TYPE), (std::vector<CString>{L"Distance", L"Incline"}));
    // The position in this list is the number held in UnitsOutput: 0 is degrees, 1 radians, 3
    // mm/m. A new entry in the middle would change the meaning of stored axes.
    EXPECT_EQ(Entries(PT::IDC_OUTPUT), (std::vector<CString>{L"degrees", L"radians", L"sin()", L"mm/m"}));
    EXPECT_EQ(Text(PT::IDC_OFFSET_UNIT), CString(L"deg"));
    EXPECT_TRUE(Enabled(PT::IDC_CAL_FACTOR));
    // A valid calibration shows as one blank, not as an empty text.
    EXPECT_EQ(Text(PT::IDC_CAL_STATE), CString(L" "));

    ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Text(PT::IDC_RANGE), CString(L"5 degrees"));
    EXPECT_EQ(Selection(PT::IDC_OUTPUT), 3);
    EXPECT_EQ(Text(PT::IDC_OFFSET_UNIT), CString(L"mm/m"));
    // With mm/m as output the factor, zero, offset and the Eng tick are all locked. The axis came
    // from the logger with this unit, so the lock has to be set when the axis is shown, not just
    // when the user picks the unit.
    for (int id : {PT::IDC_CAL_FACTOR, PT::IDC_ZERO, PT::IDC_OFFSET, PT::IDC_ENG})
        EXPECT_FALSE(Enabled(id)) << id;
    // Another output unit frees the conversion again.
    ASSERT_TRUE(Pick(Pg(), PT::IDC_OUTPUT, 1));
    EXPECT_EQ(Text(PT::IDC_OFFSET_UNIT), CString(L"rad"));
    for (int id : {PT::IDC_CAL_FACTOR, PT::IDC_ZERO, PT::IDC_OFFSET, PT::IDC_ENG})
        EXPECT_TRUE(Enabled(id)) << id;
    // The logger offers no custom unit: its Incline axes still convert, and leaving the page keeps them so.
    PickStatus();
    // Axis 0 was left when axis 1 was picked, and the page was left after that. Its conversion has
    // to come through both steps unchanged.
    EXPECT_EQ(Cal(0).EnableEng, 1);
    EXPECT_EQ(Cal(0).EnableUnits, 1);
    EXPECT_EQ(Cal(0).UnitsType, UNITS_INCLINE);
}

TEST_F(SensorsTiltTest, RangeTexts)
{
    // The codes do not follow the size of the range: 5 is 90 degrees but 6 is 5 degrees. 7 and -1
    // lie just outside the known codes on either side and must give a text too. Code 2 is covered
    // by the test above.
    const std::pair<int, const wchar_t*> cases[] = {{0, L"None"},      {1, L"15 degrees"}, {5, L"90 degrees"},
                                                    {6, L"5 degrees"}, {7, L"Unknown"},    {-1, L"Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(PT::RangeText(c.first), CString(c.second)) << c.first;
}

TEST_F(SensorsTiltTest, CustomUnits_UnsupportedLabelWithBlankAndUsableLabel)
{
    // Three labels, three outcomes for an axis stored as Custom. "unsup" removes the Custom entry,
    // so the page falls back to Distance with Eng and Units unticked. "cu m" contains a blank:
    // Custom stays selectable, but the outputs are the distance units. "gal" is offered as the one
    // output itself.
    struct Case {
        const wchar_t* label;
        std::vector<CString> types;
        std::vector<CString> outputsForCustom; ///< the outputs shown for the stored Custom axis
        bool ticked;
    } cases[] = {
        {L"unsup", {L"Distance", L"Incline"}, {L"mm", L"cm", L"m", L"in", L"ft"}, false},
        {L"cu m", {L"Distance", L"Incline", L"Custom"}, {L"mm", L"cm", L"m", L"in", L"ft"}, true},
        {L"gal", {L"Distance", L"Incline", L"Custom"}, {L"gal"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.label).ToUtf8()));
        CSensorRecord* a = Axis(L"A");
        a->m_Calibration.UnitsType = UNITS_CUSTOM;
        // The tab stays closed until the label is set, since the unit lists are filled from the
        // label when the page opens.
        ConnectTilt({a, Axis(L"B")}, DEVICE_TILT_LOG, false);
        L().m_CurrentRecord.m_CustomUnits.m_Label = c.label;
        PickSensors();
        EXPECT_EQ(Entries(PT::IDC_UNIT_TYPE), c.types);
        EXPECT_EQ(Entries(PT::IDC_OUTPUT), c.outputsForCustom);
        EXPECT_EQ(Selection(PT::IDC_UNIT_TYPE), c.ticked ? (int)PT::ITEM_CUSTOM : (int)PT::ITEM_DISTANCE);
        EXPECT_EQ(Checked(PT::IDC_ENG), c.ticked);
        EXPECT_EQ(Checked(PT::IDC_UNITS), c.ticked);
        EXPECT_EQ(Cal(0).UnitsType, UNITS_CUSTOM); // showing changes nothing
        DestroyMain();
    }
}

// Covers the path from the boxes to the record: an axis in metres is changed to Incline in
// radians, and picking the other axis is what stores it.
TEST_F(SensorsTiltTest, Store_InclineInRadians_OffsetAsTyped)
{
    CSensorRecord* a = Axis(L"A");
    a->m_Calibration.UnitsType = UNITS_DISTANCE;
    a->m_Calibration.UnitsOutput = 2;
    ConnectTilt({a, Axis(L"B")});
    // Typed before the unit changes on purpose. If a unit change converted or reset the offset
    // box, the stored value would no longer be 4.5.
    ASSERT_TRUE(Type(Pg(), PT::IDC_OFFSET, L"4.5"));
    ASSERT_TRUE(Pick(Pg(), PT::IDC_UNIT_TYPE, (int)PT::ITEM_INCLINE));
    ASSERT_TRUE(Pick(Pg(), PT::IDC_OUTPUT, 1));
    ASSERT_TRUE(Type(Pg(), PT::IDC_CAL_FACTOR, L"0.75"));
    ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Cal(0).UnitsType, UNITS_INCLINE);
    EXPECT_EQ(Cal(0).UnitsOutput, 1);
    EXPECT_FLOAT_EQ(Cal(0).UnitsOffset, 4.5f);
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 0.75f);
    EXPECT_EQ(L().m_CurrentRecord.m_bEngDisplay, 1);
}

// An axis whose calibration the logger does not hold shows "Calibration Error" and defaults; looking at it and
// leaving it writes none of the defaults into the axis.
TEST_F(SensorsTiltTest, AxisWithoutCalibration_ShowsDefaultsAndKeepsItsSettings)
{
    // The second axis holds 2.5, away from the default factor 1.0 that the page shows for it, so a
    // default written back would be noticed.
    ConnectTilt({Axis(L"A"), Axis(L"B", 2.5f, false)});
    ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Text(PT::IDC_CAL_STATE), CString(L"Calibration Error"));
    EXPECT_FALSE(Checked(PT::IDC_ENG));
    EXPECT_FALSE(Enabled(PT::IDC_ENG));
    EXPECT_FALSE(Enabled(PT::IDC_NEW_COPY));
    EXPECT_NEAR(_wtof(Text(PT::IDC_CAL_FACTOR)), 1.0, 1e-6);
    // Picking the first axis leaves the uncalibrated one, and PickStatus() then leaves the page.
    // Neither step may put the shown 1.0 and the cleared Eng tick into the axis.
    ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 0));
    PickStatus();
    EXPECT_EQ(Cal(1).EnableEng, 1);
    EXPECT_EQ(Cal(1).EnableUnits, 1);
    EXPECT_FLOAT_EQ(Cal(1).LinearCal, 2.5f);
    EXPECT_EQ(Cal(1).UnitsType, UNITS_INCLINE);
}

// New Copy copies what the shown axis holds, typed edits included; the receiving axis is shown and keeps the logger's
// mark of its own calibration.
TEST_F(SensorsTiltTest, NewCopy_AToBAndBack)
{
    ConnectTilt({Axis(L"A", 1.25f), Axis(L"B", 3.0f)});
    // Still just text in the box when New Copy is clicked. The copy has to store the shown axis
    // first, which is why 1.75 is expected in both axes below, not 1.25 in either.
    ASSERT_TRUE(Type(Pg(), PT::IDC_CAL_FACTOR, L"1.75"));
    AsRead()[1]->TiltCalValid = 1;
    Working()[1]->TiltCalValid = 1;
    Working()[0]->TiltCalValid = 1;
    ASSERT_TRUE(Click(Pg(), PT::IDC_NEW_COPY));
    EXPECT_EQ(Entries(PT::IDC_SENSOR), (std::vector<CString>{L"A", L"Copy of A"}));
    EXPECT_EQ(Selection(PT::IDC_SENSOR), 1);
    EXPECT_EQ(Pg()->CurrentSelection(), 1);
    // The number belongs to the place in the list and is not copied: the second axis keeps 1
    // although its source has 0.
    EXPECT_EQ(Working()[1]->SensorNumber, 1);
    EXPECT_FLOAT_EQ(Cal(1).LinearCal, 1.75f);
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 1.75f);
    EXPECT_EQ(Text(PT::IDC_NEW_COPY), CString(L"Copy to A"));
    EXPECT_NEAR(_wtof(Text(PT::IDC_CAL_FACTOR)), 1.75, 1e-6);

    ASSERT_TRUE(Click(Pg(), PT::IDC_NEW_COPY));
    // The new label names the source axis by its letter, not by its current label. B is called
    // "Copy of A" at this point, and its copy is still "Copy of B", not "Copy of Copy of A".
    EXPECT_EQ(Entries(PT::IDC_SENSOR), (std::vector<CString>{L"Copy of B", L"Copy of A"}));
    EXPECT_EQ(Working()[0]->SensorNumber, 0);
    EXPECT_EQ(Pg()->CurrentSelection(), 0);
    DestroyMain();

    // One channel counted: no New Copy.
    ConnectTilt({Axis(L"A"), Axis(L"B")}, DEVICE_TILT_L, false);
    // The list still holds two axes; the channel count in the record alone hides the button. It is
    // set before the page opens.
    L().m_CurrentRecord.SensorNum = 1;
    PickSensors();
    EXPECT_FALSE(Visible(PT::IDC_NEW_COPY));
}

TEST_F(SensorsTiltTest, LeavingThePage_LabelsReachTheAxes_NoticeOnlyForComparedFields)
{
    // The notice depends on which field changed. A new label raises it; a new factor does not, yet
    // the factor must still reach the working axis.
    struct Case {
        const char* name;
        int id;
        const wchar_t* typed;
        bool notice;
    } cases[] = {
        {"renamed", PT::IDC_SENSOR, L"Crest", true},
        {"only the factor", PT::IDC_CAL_FACTOR, L"9.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectTilt({Axis(L"A"), Axis(L"B")});
        ASSERT_TRUE(Type(Pg(), c.id, c.typed));
        ListenForNotice(c.notice);
        PickStatus();
        EXPECT_EQ(m_notices.size(), c.notice ? 1u : 0u);
        if (c.id == PT::IDC_SENSOR) {
            EXPECT_EQ(Working()[0]->SensorLabel, CString(c.typed));
        } else {
            EXPECT_FLOAT_EQ(Cal(0).LinearCal, 9.5f);
        }
        DestroyMain();
    }
}

TEST_F(SensorsTiltTest, Apply_RestartQuestionAndThePostedWrite)
{
    // Yes sends the sensor pages and the erase with restart, No sends the pages alone, and Cancel
    // posts nothing at all.
    struct Case {
        int answer;
        bool posted;
        DWORD mask;
    } cases[] = {
        {IDYES, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART},
        {IDNO, true, UPLOAD_SENSOR_PAGES},
        {IDCANCEL, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ConnectTilt({Axis(L"A"), Axis(L"B")});
        ASSERT_TRUE(Type(Pg(), PT::IDC_SENSOR, L"Crest"));
        // A short interval is no concern of this page: no interval question.
        L().m_DesiredIntervals[0] = CIntervalEntry();
        L().m_DesiredIntervals[0].IntervalStructS = 1;
        // Queued before the click because the question opens inside it. Clearing the boxes
        // afterwards drops the texts seen so far, not the waiting answer.
        AnswerNextMessageBox(c.answer);
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Pg(), PT::IDC_APPLY));
        EXPECT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(L().IsRequestPending(), c.posted);
        if (c.posted) {
            EXPECT_EQ(L().GetUploadMask(), c.mask);
            EXPECT_EQ(Working()[0]->SensorLabel, CString(L"Crest"));
            EXPECT_EQ(L().GetUploadRecord()->m_strRestartCmd, CString(L"RL 0"));
            // The pending flag goes down once the request is accepted; the busy case at the end of
            // this test shows it staying at 1 after a refusal.
            EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 0);
        }
        EXPECT_EQ(L().m_DesiredIntervals[0].LengthSeconds(), 1);
        DestroyMain();
    }
    // Not downloaded: the warning first; No stops.
    ConnectTilt({Axis(L"A"), Axis(L"B")});
    m_app->m_bDataDownloaded = FALSE;
    AnswerNextMessageBox(IDNO);
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(Pg(), PT::IDC_APPLY));
    ASSERT_EQ(BoxTexts().size(), 1u);
    // Find() returning 0 means that the text starts with the warning; what follows it is left
    // open.
    EXPECT_EQ(BoxTexts()[0].Find(L"WARNING: Existing logger data has not been recently downloaded."), 0);
    EXPECT_FALSE(L().IsRequestPending());
    DestroyMain();

    // A request already waiting refuses the write: the user is told, and the erase and pending-edits flags stay.
    ConnectTilt({Axis(L"A"), Axis(L"B")});
    L().m_Request.m_bRequestPending = TRUE;
    // Set to a known 0 so that the check after the click shows whether the answer Yes raised the
    // flag although the write was refused.
    L().m_bRestartLogging = 0;
    AnswerNextMessageBox(IDYES);
    CatchNotice();
    ASSERT_TRUE(Click(Pg(), PT::IDC_APPLY));
    EXPECT_EQ(m_notices, (std::vector<CString>{kBusyNotice}));
    EXPECT_EQ(L().m_bRestartLogging.load(), 0);
    EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
}

TEST_F(SensorsTiltTest, Files_SaveLoadAndTheChecks)
{
    // Clears earlier boxes, such as the one from saving, so that BoxTexts() holds what this load
    // showed and nothing else.
    const auto load = [&](const wchar_t* name) {
        platform::test::ClearMessageBoxes();
        LoadCfg(name);
    };
    ConnectTilt({Axis(L"A", 0.5f), Axis(L"B")});
    ASSERT_TRUE(Type(Pg(), PT::IDC_SENSOR, L"East"));
    SaveCfg(L"tilt_site");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));
    DestroyMain();

    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    SaveCfg(L"vw");
    DestroyMain();
    Connect(DEVICE_VQ3520, {VW(L"P1"), VW(L"P2"), TH(L"T1")});
    SaveCfg(L"vw3");
    DestroyMain();
    // The number of sensors is checked before their kind: "vw3" has three sensors of the wrong
    // kind and is refused for the count, while "vw" with two passes the count and is refused for
    // the kind. The last row takes a good tilt file to a logger with one channel.
    struct Case {
        const wchar_t* file;
        int channels;
        const wchar_t* box;
    } cases[] = {
        {L"tilt_site", 2, L"File read successfully"},
        {L"vw", 2, L"Incompatible sensor type.\nOnly Tilt sensors supported in MR7713L loggers."},
        {L"vw3", 2, L"Too many sensors detected.\nIncompatible config file."},
        {L"tilt_site", 1, L"Incompatible config file.\nThe file holds 2 sensors, the logger has 1 channels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.file).ToUtf8()) + " " + std::to_string(c.channels));
        // Starts with factor 2.0 where the file holds 0.5, and label A where it holds East, so a
        // refused load that changed part of the axis would show.
        ConnectTilt({Axis(L"A", 2.0f), Axis(L"B")}, DEVICE_TILT_LOG, false);
        L().m_CurrentRecord.SensorNum = c.channels;
        PickSensors();
        load(c.file);
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        const bool loaded = CString(c.box) == L"File read successfully";
        EXPECT_EQ(Working()[0]->SensorLabel, CString(loaded ? L"East" : L"A"));
        EXPECT_FLOAT_EQ(Cal(0).LinearCal, loaded ? 0.5f : 2.0f);
        DestroyMain();
    }
}

// Both pages of this family: focus ends live monitoring by request and arms the pending-edits flag (the 4-20 mA page
// also marks the page visited); Disp Format edits the working sensor, and the list as read where it has the entry.
TEST_F(SensorsTiltTest, BothPages_FocusEndsMonitoring_DispFormatOnTheWorkingSensor)
{
    for (const int type : {DEVICE_VQ5280, DEVICE_TILT_L}) {
        SCOPED_TRACE(type);
        const bool tilt = type == DEVICE_TILT_L;
        if (tilt)
            ConnectTilt({Axis(L"A"), Axis(L"B")}, type, false);
        else
            Connect(type, {TH(L"T1"), TH(L"T2")}, 10, false);
        L().m_CurrentRecord.m_bSensorPageVisited = 0;
        m_app->m_bMonitorRunning = TRUE;
        L().m_bMonitorMode = 1;
        PickSensors();
        EXPECT_TRUE(L().IsRequestPending());
        EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_MONITOR_STOP);
        EXPECT_FALSE(m_app->m_bMonitorRunning.load());
        EXPECT_EQ(L().m_bMonitorMode.load(), 0);
        EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
        EXPECT_EQ(L().m_CurrentRecord.m_bSensorPageVisited, tilt ? 0 : 1);
        L().m_Request.m_bRequestPending = FALSE; // no worker runs here: the stop is taken by hand

        // Picks a sensor to format on each page. The tilt page uses its second axis, present in
        // both lists. The 4-20 mA page adds a third sensor at index 2, which exists in the working
        // list but lies past the end of the two read.
        int index = 1;
        if (!tilt) {
            ASSERT_TRUE(Menu(CDlgTabSensors420::IDC_ADD, CDlgTabSensors420::ID_ADD_420)); // not in the list as read
            index = 2;
        } else {
            ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 1));
        }
        // Installed before the click, because the dialog runs to its end inside Click().
        platform::test::OnNextModal([](CWnd* pDlg) {
            auto* dlg = dynamic_cast<CDlgPrecisionSensors*>(pDlg);
            ASSERT_NE(dlg, nullptr);
            EXPECT_TRUE(Click(pDlg, precision_dialog::IDC_MANUAL));
            EXPECT_TRUE(platform::test::Type(pDlg, precision_dialog::IDC_DIGITS, L"5"));
            Click(pDlg, IDOK);
        });
        ASSERT_TRUE(Click(Shown(), PT::IDC_DISP_FORMAT));
        EXPECT_EQ(Working()[index]->m_LoggerDisplayDigits, 5);
        // Manual digits are stored as mode 2.
        EXPECT_EQ(Working()[index]->m_LoggerDisplayMode, 2);
        if (tilt) {
            EXPECT_EQ(AsRead()[index]->m_LoggerDisplayDigits, 5);
        }
        // Formatting the added sensor must not make the list as read grow: it still has two
        // entries.
        EXPECT_EQ(AsRead().GetSize(), 2);
        DestroyMain();
    }
}

TEST_F(SensorsTiltTest, Pictures_AxisAndCalibrationError_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        // The second axis has no valid calibration, so picking it gives the error state for the
        // second picture.
        ConnectTilt({Axis(L"Axis A", 1.0312f), Axis(L"Axis B", 0.9875f, false)});
        Picture(m_main.get(), ("sensors_tilt_" + screen).c_str());
        ASSERT_TRUE(Pick(Pg(), PT::IDC_SENSOR, 1));
        Picture(m_main.get(), ("sensors_tilt_calibration_error_" + screen).c_str());
    });
}

} // namespace
