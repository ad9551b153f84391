// The 4-20 mA Sensors tab through the main dialog, as a user types and clicks: current ranges to BM and CZ, the
// refusals and that a refused store leaves the sensor as it was, the reading delay, the thermistor link, list editing
// that keeps typed edits, the unit lists, Apply with the logger's scan time, and .cfg files with their checks.

#include "SensorsPageTestSupport.h"

#include <cmath>

#include "ui/sensors/DlgTabSensors420.h"

using namespace sensors_test;
using platform::test::AnswerNextMessageBox;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

using P4 = CDlgTabSensors420;

// Builds a 4-20 mA sensor on the heap. The default BM and CZ fit the range fields: 6.25 * 4 - 25 =
// 0 and 6.25 * 20 - 25 = 100. The record goes to Connect420, where the list as read takes the
// pointer and the working list a copy, so a test must not delete it or pass it twice.
CSensorRecord* MA(const wchar_t* label, float bm = 6.25f, float cz = -25.0f, int delaySteps = 0)
{
    CSensorRecord* s = new CSensorRecord;
    s->SensorType = SENSOR_CURRENT_LOOP;
    s->SensorLabel = label;
    CCalibrationRecord& c = s->m_Calibration;
    c.EnableEng = 1;
    // 0 means the sensor is entered as coefficients (BM and CZ), 1 as a current range; a stored
    // range turns it to 1.
    c.PolyConversion = 0;
    c.LinearCal = bm;
    c.LinearZero = cz;
    c.LowerReading = 4.0f;
    c.UpperReading = 20.0f;
    c.LowerEngUnits = 0.0f;
    c.UpperEngUnits = 100.0f;
    c.TempCal = 1.0f;
    c.TempInitial = 25.0f;
    c.UnitsType = UNITS_PRESSURE;
    // The delay is held in steps of 50 ms, so 50 is 2.5 s and 240 is 12 s. The cast keeps one
    // byte, so a value above 255 would wrap.
    s->ReadingDelay = (BYTE)delaySteps;
    s->m_MonitorUnitsOn = 1;
    return s;
}

class Sensors420Test : public SensorsPageTest {
protected:
    // Connects a VQ5280 logger with these sensors. With pickTab false the Sensors tab stays
    // unpicked, and Pg() must not be relied on until PickSensors has run.
    void Connect420(std::vector<CSensorRecord*> sensors, int maxSensors = 10, bool pickTab = true)
    {
        Connect(DEVICE_VQ5280, std::move(sensors), maxSensors, pickTab);
    }
    // Null while the tab shows another family's page; the helpers that read controls by id then
    // give empty or unchecked values instead of crashing, but a direct call through Pg() would
    // not.
    P4* Pg() { return dynamic_cast<P4*>(Shown()); }
    // Leaves the shown sensor for entry `to` (the store runs).
    void Select(int to) { ASSERT_TRUE(Pick(Pg(), P4::IDC_SENSOR, to)); }
    // Switches the shown sensor to range entry, then fills the four boxes. Nothing reaches the
    // working record yet: the store with its checks runs when the sensor is left (Select), on
    // Apply, or before a list edit.
    void TypeRange(const wchar_t* lowI, const wchar_t* highI, const wchar_t* lowE, const wchar_t* highE)
    {
        ASSERT_TRUE(Click(Pg(), P4::IDC_RANGE));
        ASSERT_TRUE(Type(Pg(), P4::IDC_LOW_CURRENT, lowI));
        ASSERT_TRUE(Type(Pg(), P4::IDC_HIGH_CURRENT, highI));
        ASSERT_TRUE(Type(Pg(), P4::IDC_LOW_ENG, lowE));
        ASSERT_TRUE(Type(Pg(), P4::IDC_HIGH_ENG, highE));
    }
    // Reads the working copy, which is where a store writes. The list as read is a separate set of
    // records, so an edit can be told from what the logger reported.
    const CCalibrationRecord& Cal(int i) { return Working()[i]->m_Calibration; }
};

TEST_F(Sensors420Test, Reload_ShowsTheSensorAndTheThermistorWithTheirOwnControls)
{
    // 50 delay steps of 50 ms must appear as 2.50 seconds, and the 3 given to the thermistor must
    // come back as the selected thermistor type.
    Connect420({MA(L"Level", 6.25f, -25.0f, 50), TH(L"Air", 3)});
    EXPECT_EQ(Entries(P4::IDC_SENSOR), (std::vector<CString>{L"Level", L"Air"}));
    EXPECT_EQ(Text(P4::IDC_KIND), CString(L"420"));
    EXPECT_EQ(Text(P4::IDC_NUMBER), CString(L"1"));
    // Compared as a number, so that the check does not depend on how many digits the box shows.
    EXPECT_NEAR(_wtof(Text(P4::IDC_BM)), 6.25, 1e-6);
    EXPECT_EQ(Text(P4::IDC_LOW_CURRENT), CString(L"4.00"));
    EXPECT_EQ(Text(P4::IDC_DELAY), CString(L"2.50"));
    // Engineering output is on but no unit is enabled, which gives the neutral "EU". With units on
    // the box names the unit, and with engineering output off it shows "mA".
    EXPECT_EQ(Text(P4::IDC_ENG_UNIT), CString(L"EU"));
    EXPECT_TRUE(Checked(P4::IDC_COEFFICIENT));
    EXPECT_TRUE(Visible(P4::IDC_BM));
    EXPECT_FALSE(Visible(P4::IDC_THERM_TYPE));
    EXPECT_NE(Text(P4::IDC_CONFIG_TIME), CString(L"- - -"));
    Select(1);
    EXPECT_EQ(Text(P4::IDC_KIND), CString(L"TH"));
    EXPECT_TRUE(Visible(P4::IDC_THERM_TYPE));
    EXPECT_FALSE(Visible(P4::IDC_BM));
    EXPECT_EQ(Selection(P4::IDC_THERM_TYPE), 3);
    // Selecting back and forth keeps every label.
    Select(0);
    EXPECT_EQ(Working()[0]->SensorLabel, CString(L"Level"));
    EXPECT_EQ(Working()[1]->SensorLabel, CString(L"Air"));
}

// A range stores BM and CZ so that the low current gives the low value; every refusal shows its message and leaves
// the sensor exactly as it was (its old BM, CZ and range), whether or not the page was visited since connecting.
TEST_F(Sensors420Test, Range_ToCoefficientsAndRefusals)
{
    // BM is (highE - lowE) / (highI - lowI) and CZ is lowE - BM * lowI. Falling: -100 / 16 = -6.25
    // and 100 + 6.25 * 4 = 125. For 0.5-4.5: 100 / 4 = 25 and 0 - 25 * 0.5 = -12.5. For the CZ
    // refusal BM is 1e6 / 16 = 62500, well inside the limit, while CZ is about -3.025e7. In the
    // last row both differences overflow single precision to infinity, and their quotient is NaN,
    // which compares false with both limits.
    struct Case {
        const char* name;
        const wchar_t *lowI, *highI, *lowE, *highE;
        bool stored;
        float bm, cz;
        const wchar_t* box;    ///< message box shown, or null
        const wchar_t* notice; ///< timed notice shown, or null
        bool visited;
    } cases[] = {
        {"4-20 mA for 0-100", L"4", L"20", L"0", L"100", true, 6.25f, -25.0f, nullptr, nullptr, true},
        {"falling", L"4", L"20", L"100", L"0", true, -6.25f, 125.0f, nullptr, nullptr, true},
        {"0.5-4.5 for 0-100", L"0.5", L"4.5", L"0", L"100", true, 25.0f, -12.5f, nullptr, nullptr, true},
        {"equal currents", L"20", L"20", L"0", L"100", false, 0, 0,
         L"Values incorrect,\nmaximum value must be greater than minimum value.", nullptr, true},
        {"equal eng values", L"4", L"20", L"50", L"50", false, 0, 0,
         L"Values incorrect,\nHigh Eng value must be greater than Low Eng value.", nullptr, true},
        {"empty low current", L"", L"20", L"0", L"100", false, 0, 0, L"Invalid Low Limit Current value.", nullptr,
         true},
        {"empty high eng", L"4", L"20", L"0", L"", false, 0, 0, L"Invalid High Eng value.", nullptr, true},
        {"BM beyond 1e7, page never visited", L"4", L"4.00001", L"0", L"1000", false, 0, 0, nullptr,
         L"Calibration Factor BM out of range.", false},
        {"CZ beyond 1e7", L"4", L"20", L"-3e7", L"-2.9e7", false, 0, 0, nullptr, L"Zero Readong CZ out of range.",
         true},
        {"overflow is no number", L"-3e38", L"3e38", L"-3e38", L"3e38", false, 0, 0, nullptr,
         L"Calibration Factor BM out of range.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old BM 2 and CZ 3 and the lower reading 1 match none of the typed or computed
        // values, so a refusal that still wrote one of these fields would show.
        CSensorRecord* s = MA(L"Level", 2.0f, 3.0f);
        s->m_Calibration.LowerReading = 1.0f;
        Connect420({s, TH(L"Air")});
        // Set after connecting, because picking the tab may already have changed it. The refusal
        // must hold with either value of the flag.
        L().m_CurrentRecord.m_bSensorPageVisited = c.visited ? 1 : 0;
        TypeRange(c.lowI, c.highI, c.lowE, c.highE);
        platform::test::ClearMessageBoxes();
        // The pointer serves as a flag: a catch is armed only for rows that expect a notice, and
        // it has to be armed before Select shows it.
        ListenForNotice(c.notice);
        // Leaving the sensor runs the store, so the message boxes and notices of a refusal appear
        // during this call.
        Select(1);
        const CCalibrationRecord& cal = Cal(0);
        if (c.stored) {
            EXPECT_FLOAT_EQ(cal.LinearCal, c.bm);
            EXPECT_FLOAT_EQ(cal.LinearZero, c.cz);
            // The input mode is stored together with the coefficients: 1 after a good range, and
            // still 0 in the refused rows although the range button was clicked.
            EXPECT_EQ(cal.PolyConversion, 1);
            EXPECT_FLOAT_EQ(cal.LowerReading, (float)_wtof(c.lowI));
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_FLOAT_EQ(cal.LinearCal, 2.0f);
            EXPECT_FLOAT_EQ(cal.LinearZero, 3.0f);
            EXPECT_EQ(cal.PolyConversion, 0);
            EXPECT_FLOAT_EQ(cal.LowerReading, 1.0f);
        }
        if (c.box) {
            EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        }
        if (c.notice) {
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
        }
        // ConnectLogger appends to the lists of a dialog that already exists, so without this the
        // next row would start with this row's sensors in front of its own.
        DestroyMain();
    }
}

// Apply refused after a box's own message: nothing posted, the sensor as it was.
TEST_F(Sensors420Test, TypedBoxes_WithoutANumberRefused_LeadingNumberKept_ApplyPostsNothing)
{
    const struct {
        int box;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        // The data exchange's boxes take the whole text.
        {P4::IDC_TEMP_CAL, L"abc", L"T Cal: \"abc\" is no number.\nPlease enter a number."},
        {P4::IDC_INIT, L"25,5", L"Init: \"25,5\" has a comma.\nPlease use a point for the decimals."},
        // The page's own boxes take the number a text starts with; a text with none at all is refused.
        {P4::IDC_BM, L"abc", L"BM: \"abc\" is no number.\nPlease enter a number."},
        {P4::IDC_DELAY, L",5", L"Delay: \",5\" has a comma.\nPlease use a point for the decimals."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        Connect420({MA(L"Level"), MA(L"Well")});
        // A valid edit next to the bad box. It must not be stored on its own: CZ stays at -25
        // below, which shows that a refusal holds back the whole sensor and not just the faulty
        // box.
        ASSERT_TRUE(Type(Pg(), P4::IDC_CZ, L"-20"));
        ASSERT_TRUE(Type(Pg(), c.box, c.text));
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
        // Two boxes in this order: the one that names the faulty entry, then the general one with
        // which Apply gives up.
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.message, L"Settings error."}));
        EXPECT_FALSE(L().IsRequestPending());
        EXPECT_FLOAT_EQ(Cal(0).LinearZero, -25.0f);
        EXPECT_FLOAT_EQ(Cal(0).TempCal, 1.0f);
        DestroyMain();
    }
    Connect420({MA(L"Level"), MA(L"Well")});
    // The same kind of comma text that the Init box refuses is accepted here, because BM takes the
    // leading number: "7,5" is stored as 7. The ",5" above has no number before its comma and is
    // refused.
    ASSERT_TRUE(Type(Pg(), P4::IDC_BM, L"7,5"));
    Select(1);
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 7.0f);
}

// Low 20 mA, high 4 mA and an empty Low Eng box: the currents are compared as soon as both are read.
TEST_F(Sensors420Test, Range_CurrentsComparedBeforeTheEngineeringValuesAreRead)
{
    Connect420({MA(L"Level"), MA(L"Well")});
    // Two faults at once, reversed currents and an empty Low Eng box. The expected message shows
    // which check comes first.
    TypeRange(L"20", L"4", L"", L"100");
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Values incorrect,\nmaximum value must be greater than minimum value.",
                                                L"Settings error."}));
    // Ordered currents: now the empty engineering box is named.
    TypeRange(L"4", L"20", L"", L"100");
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Invalid Low Eng value.", L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
    // The range button was clicked twice, yet the stored mode is still coefficients, since neither
    // store went through.
    EXPECT_EQ(Cal(0).PolyConversion, 0);
}

TEST_F(Sensors420Test, ReadingDelay_StepsOfFiftyMilliseconds)
{
    // Seconds become steps by dividing by 0.05 and cutting off the fraction: 12 gives 240, while
    // 11.95 lands just under 239 and becomes 238, shown again as 11.90. Both ends, 0 and 12, are
    // allowed. An empty box gets the shorter message without the limits.
    struct Case {
        const wchar_t* typed;
        int steps; ///< -1: refused, the old value stays
        const wchar_t* box;
        const wchar_t* shownAgain;
    } cases[] = {
        {L"12", 240, nullptr, L"12.00"},
        {L"11.95", 238, nullptr, L"11.90"}, // the single-precision value divided by 0.05 is truncated
        {L"0", 0, nullptr, L"0.00"},
        {L"12.01", -1, L"Invalid Reading Delay value.\nEnter value between 0 and 12 seconds.", nullptr},
        {L"-0.5", -1, L"Invalid Reading Delay value.\nEnter value between 0 and 12 seconds.", nullptr},
        {L"", -1, L"Invalid Reading Delay value.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.typed).ToUtf8()));
        // Starts at 20 steps (1 second), a value that none of the accepted rows gives, so an old
        // value that stayed cannot be taken for a new one.
        Connect420({MA(L"Level", 6.25f, -25.0f, 20), TH(L"Air")});
        ASSERT_TRUE(Type(Pg(), P4::IDC_DELAY, c.typed));
        platform::test::ClearMessageBoxes();
        Select(1);
        EXPECT_EQ((int)Working()[0]->ReadingDelay, c.steps < 0 ? 20 : c.steps);
        if (c.box) {
            EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        }
        if (c.shownAgain) {
            // Coming back fills the box from the stored steps, so the text is the rounded-down
            // delay and not what was typed.
            Select(0);
            EXPECT_EQ(Text(P4::IDC_DELAY), CString(c.shownAgain));
        }
        DestroyMain();
    }
}

TEST_F(Sensors420Test, TemperatureCorrection_LinkIsTheListIndexOfTheChosenThermistor)
{
    // The thermistors sit behind two current sensors, so their list indexes (2 and 3) differ from
    // their positions in the link combo (0 and 1). A mix-up of the two numberings would fail here.
    Connect420({MA(L"A"), MA(L"B"), TH(L"T1"), TH(L"T2")});
    ASSERT_TRUE(Click(Pg(), P4::IDC_TEMP_COMP));
    EXPECT_EQ(Entries(P4::IDC_LINKED), (std::vector<CString>{L"2 T1", L"3 T2"}));
    // Combo position 1 is "3 T2", so the stored link must be list index 3. Selecting the sensor
    // again has to turn 3 back into position 1.
    ASSERT_TRUE(Pick(Pg(), P4::IDC_LINKED, 1));
    Select(1);
    EXPECT_EQ(Working()[0]->LinkedChannel, 3);
    EXPECT_EQ(Cal(0).EnableTemp, 1);
    Select(0);
    EXPECT_EQ(Selection(P4::IDC_LINKED), 1);
    EXPECT_EQ(Text(P4::IDC_FORMULA), CString(L"(BM * Reading) + CZ + K \u00D7 (T - To)"));

    // No thermistor chosen: the question; No keeps the old link, Yes stores the correction off.
    Select(1);
    // Turns the correction on without picking a thermistor, so the next store has to ask. The
    // question counts sensors from 1, hence "sensor 2" for list index 1.
    ASSERT_TRUE(Click(Pg(), P4::IDC_TEMP_COMP));
    const CString question = L"Temperature compensation sensor is not selected for sensor 2.\nClick \"Yes\" to "
                             L"disable temperature compensation.\nClick \"No\" to go back and correct.";
    AnswerNextMessageBox(IDNO);
    platform::test::ClearMessageBoxes();
    Select(0);
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{question}));
    EXPECT_EQ(Cal(1).EnableTemp, 0);
    Select(1);
    ASSERT_TRUE(Click(Pg(), P4::IDC_TEMP_COMP));
    AnswerNextMessageBox(IDYES);
    Select(0);
    EXPECT_EQ(Cal(1).EnableTemp, 0);
    // -1 stands for no link; 0 could not, because it is a valid list index.
    EXPECT_EQ(Working()[1]->LinkedChannel, -1);
}

// Add, insert, copy and delete store the shown sensor first: what was typed is never lost.
TEST_F(Sensors420Test, ListEditing_KeepsTheTypedEditsOfTheShownSensor)
{
    // A command of 0 means that the button acts directly instead of opening a popup menu, and an
    // answer of 0 means that no question is prepared.
    struct Case {
        const char* name;
        int button;
        UINT command;
        int answer; ///< of the delete question
        int count;  ///< sensors afterwards
    } cases[] = {
        {"add 420", P4::IDC_ADD, P4::ID_ADD_420, 0, 4},     {"add thermistor", P4::IDC_ADD, P4::ID_ADD_TEMP, 0, 4},
        {"insert 420", P4::IDC_ADD, P4::ID_INS_420, 0, 4},  {"copy", P4::IDC_ADD, P4::ID_NEW_COPY, 0, 4},
        {"delete answered No", P4::IDC_DELETE, 0, IDNO, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect420({MA(L"P1"), MA(L"P2"), TH(L"T1")});
        ASSERT_TRUE(Pick(Pg(), P4::IDC_SENSOR, 1));
        // 0.125 differs from the BM of the other sensors and is exact in binary. It is still
        // unsaved when the list edit starts, so finding it afterwards proves that the store ran
        // first.
        ASSERT_TRUE(Type(Pg(), P4::IDC_BM, L"0.125"));
        if (c.answer)
            AnswerNextMessageBox(c.answer);
        if (c.command) {
            ASSERT_TRUE(Menu(c.button, c.command));
        } else {
            ASSERT_TRUE(Click(Pg(), c.button));
        }
        ASSERT_EQ((int)Working().GetSize(), c.count);
        // The edited sensor moved one down when the new one went in before it.
        const int edited = c.command == P4::ID_INS_420 ? 2 : 1;
        // Inserting puts the new sensor at index 1 and pushes the edited one to 2; in the other
        // rows it stays at 1.
        EXPECT_FLOAT_EQ(Cal(edited).LinearCal, 0.125f);
        // The record's sensor count has to follow the working list on each change, also when the
        // delete was answered No.
        EXPECT_EQ(L().m_CurrentRecord.SensorNum, c.count);
        DestroyMain();
    }
}

TEST_F(Sensors420Test, NewSensor_DefaultsAndTheLimit)
{
    // Two sensors with a limit of 3 leave room for exactly one more, so the first add succeeds and
    // the second is refused.
    Connect420({MA(L"P1"), TH(L"T1")}, 3);
    ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_420));
    ASSERT_EQ(Working().GetSize(), 3);
    const CSensorRecord& s = *Working()[2];
    EXPECT_EQ(s.SensorLabel, CString(L"420 Sensor"));
    EXPECT_EQ(s.SensorNumber, 2);
    EXPECT_EQ(s.m_Calibration.PolyConversion, 0);
    EXPECT_FLOAT_EQ(s.m_Calibration.LinearCal, -1.0f);
    EXPECT_FLOAT_EQ(s.m_Calibration.TempCal, 1.0f);
    EXPECT_FLOAT_EQ(s.m_Calibration.TempInitial, 25.0f);
    // The sum is a short way to check that the three switches are off, given that each is 0 or 1.
    EXPECT_EQ(s.m_Calibration.EnableEng + s.m_Calibration.EnableUnits + s.m_Calibration.EnableTemp, 0);
    EXPECT_EQ(Pg()->CurrentSelection(), 2);
    // A new sensor has engineering output off, so the unit shown is that of the raw current.
    EXPECT_EQ(Text(P4::IDC_ENG_UNIT), CString(L"mA"));
    // Armed before the menu command, because the notice is shown while the command runs.
    CatchNotice();
    ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_TEMP));
    EXPECT_EQ(m_notices, (std::vector<CString>{L"3 sensors maximum."}));
    EXPECT_EQ(Working().GetSize(), 3);
}

TEST_F(Sensors420Test, Removals_KeepTwoSensors)
{
    Connect420({MA(L"P1"), TH(L"T1")});
    CatchNotice();
    // With just two sensors the delete ends in the notice, and no answer is prepared for a delete
    // question.
    ASSERT_TRUE(Click(Pg(), P4::IDC_DELETE));
    AnswerNextMessageBox(IDYES);
    CatchNotice();
    ASSERT_TRUE(Menu(P4::IDC_REMOVE_MENU, P4::ID_REMOVE_ALL));
    // CatchNotice adds to the notices already caught, so both refusals are in the list;
    // ListenForNotice would have cleared the first.
    EXPECT_EQ(m_notices, (std::vector<CString>{L"At least 2 sensors required.", L"At least 2 sensors required."}));
    EXPECT_EQ(Working().GetSize(), 2);
    DestroyMain();

    Connect420({MA(L"P1"), TH(L"T1"), MA(L"P2"), MA(L"P3"), TH(L"T2")});
    // The shown sensor is itself among those removed. The page must then fall back to a sensor
    // that still exists, index 0, and not keep selection 3 in a list of two.
    ASSERT_TRUE(Pick(Pg(), P4::IDC_SENSOR, 3));
    AnswerNextMessageBox(IDYES);
    ASSERT_TRUE(Menu(P4::IDC_REMOVE_MENU, P4::ID_REMOVE_ALL));
    // The first two entries stay, whatever their kinds; here that is one current sensor and one
    // thermistor.
    EXPECT_EQ(Entries(P4::IDC_SENSOR), (std::vector<CString>{L"P1", L"T1"}));
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 2);
    EXPECT_EQ(Pg()->CurrentSelection(), 0);

    // While the worker is busy the list stays as it is.
    L().m_CurrentRecord.m_bLoggerReady = 0;
    ListenForNotice();
    ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_420));
    EXPECT_EQ(m_notices, (std::vector<CString>{kBusyNotice}));
    EXPECT_EQ(Working().GetSize(), 2);
}

TEST_F(Sensors420Test, Units_OffsetFollowsTheOutputUnit_UnsupportedCustomShowsAsOff)
{
    CSensorRecord* p = MA(L"P1");
    p->m_Calibration.EnableUnits = 1;
    p->m_Calibration.UnitsOffset = 100.0f;
    CSensorRecord* custom = MA(L"C1");
    custom->m_Calibration.EnableUnits = 1;
    custom->m_Calibration.UnitsType = UNITS_CUSTOM;
    Connect420({p, custom, TH(L"T1")});
    EXPECT_EQ(Entries(P4::IDC_UNIT_TYPE).size(), 5u); // the logger has no custom unit
    EXPECT_EQ(Text(P4::IDC_ENG_UNIT), CString(L"kPa"));
    ASSERT_TRUE(Pick(Pg(), P4::IDC_OUTPUT, 1)); // psi
    // 100 kPa * 0.14504 = 14.504 psi, shown with four digits as 1.450e+01.
    EXPECT_EQ(Text(P4::IDC_OFFSET), CString(L"1.450e+01"));
    ASSERT_TRUE(Pick(Pg(), P4::IDC_OUTPUT, 0)); // back to kPa, within the four digits shown
    // The way back starts from the rounded text: 14.50 / 0.14504 is about 99.97, which is why the
    // tolerance is 0.05 and not smaller.
    EXPECT_NEAR(_wtof(Text(P4::IDC_OFFSET)), 100.0, 0.05);
    // atm is third in the output list but not in the input list: the offset is converted by the output list's order.
    ASSERT_EQ(Entries(P4::IDC_OUTPUT).at(2), CString(L"atm"));
    ASSERT_TRUE(Pick(Pg(), P4::IDC_OUTPUT, 2));
    // 1 atm is 101.325 kPa, so the offset becomes about 0.987. Looking up position 2 in the input
    // list would pick another unit and miss this value.
    EXPECT_NEAR(_wtof(Text(P4::IDC_OFFSET)), 100.0 / 101.325, 0.001);
    ASSERT_TRUE(Pick(Pg(), P4::IDC_OUTPUT, 0));
    EXPECT_NEAR(_wtof(Text(P4::IDC_OFFSET)), 100.0, 0.05);
    ASSERT_TRUE(Pick(Pg(), P4::IDC_INPUT, 2));
    // Position 2 of the input combo is pressure unit 8: a combo position is not a unit number and
    // has to be translated.
    EXPECT_EQ(Text(P4::IDC_ENG_UNIT), L().UnitName(UNITS_PRESSURE, 8));

    Select(1);
    // The record has engineering output and units on, but its custom type is not supported by this
    // logger, so the page shows the box off and falls back to the pressure type.
    EXPECT_FALSE(Checked(P4::IDC_ENG));
    EXPECT_EQ(Selection(P4::IDC_UNIT_TYPE), (int)UNITS_PRESSURE);
    EXPECT_EQ(Cal(1).UnitsType, UNITS_CUSTOM); // showing changes nothing
}

// The Eng box takes the input mode of the shown sensor as edited: an added sensor has no entry in the list as read.
TEST_F(Sensors420Test, Eng_InputModeOfTheWorkingSensor)
{
    Connect420({MA(L"P1"), TH(L"T1")});
    // The new sensor has index 2, while the list as read ends at index 1. Taking the mode from
    // that list would read past its end or find no sensor.
    ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_420));
    ASSERT_TRUE(Click(Pg(), P4::IDC_ENG));
    TypeRange(L"4", L"20", L"0", L"10");
    // Leaving stores the typed range in the working record, and coming back loads the page from
    // it, so the mode checked next is the stored one and not a leftover of the click.
    Select(0);
    Select(2);
    ASSERT_TRUE(Checked(P4::IDC_RANGE));
    ASSERT_TRUE(Click(Pg(), P4::IDC_ENG)); // off
    ASSERT_TRUE(Click(Pg(), P4::IDC_ENG)); // on again
    EXPECT_TRUE(Checked(P4::IDC_RANGE));
    EXPECT_FALSE(Checked(P4::IDC_COEFFICIENT));
    CWnd* low = Pg()->GetDlgItem(P4::IDC_LOW_CURRENT);
    ASSERT_NE(low, nullptr);
    // The checked button alone would not be enough: the range boxes must be usable again after Eng
    // went off and on.
    EXPECT_TRUE(low->IsWindowEnabled());
}

TEST_F(Sensors420Test, LeavingThePage_NoticeForComparedFieldsOnly)
{
    struct Case {
        const char* name;
        int id;
        const wchar_t* typed;
        bool notice;
    } cases[] = {
        {"only BM", P4::IDC_BM, L"9.5", false},
        {"the initial temperature", P4::IDC_INIT, L"30", true},
    };
    // BM is not among the fields compared on leaving, so changing it gives no notice, while the
    // initial temperature does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect420({MA(L"P1"), TH(L"T1")});
        ASSERT_TRUE(Type(Pg(), c.id, c.typed));
        ListenForNotice(c.notice);
        // Picking another tab stores the shown sensor and then compares it, so the notice has to
        // be armed before this line.
        PickStatus();
        EXPECT_EQ(m_notices.size(), c.notice ? 1u : 0u);
        DestroyMain();
    }
    // Switching the units on is a change.
    Connect420({MA(L"P1"), TH(L"T1")});
    CCheckGroupBox* units = dynamic_cast<CCheckGroupBox*>(Pg()->GetDlgItem(P4::IDC_UNITS));
    ASSERT_NE(units, nullptr);
    // Sets the box directly, without a click. The store reads the state of the control when the
    // page is left, as EnableUnits below confirms.
    units->SetCheck(BST_CHECKED);
    ListenForNotice();
    PickStatus();
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(Cal(0).EnableUnits, 1);
}

// ---- Apply --------------------------------------------------------------------------------------------------------

TEST_F(Sensors420Test, Apply_ScanTimeIsTheLoggersWithTheReadingDelay)
{
    // A 4-20 mA sensor read after a 12 s delay: 1 s + 12 s + 15 ms, and the page's 30 ms: 14 s at least.
    Connect420({MA(L"Deep", 6.25f, -25.0f, 240), TH(L"T1")});
    CIntervalEntry& e = L().m_DesiredIntervals[0];
    // Clears the 15 that ConnectLogger put into IntervalStructM, so that the interval is 10
    // seconds alone and too short for the 13.045 seconds needed.
    e = CIntervalEntry();
    e.IntervalStructS = 10;
    // The answers are used in the order in which the boxes appear: first the restart question,
    // then the one about the interval.
    AnswerNextMessageBox(IDNO);  // append
    AnswerNextMessageBox(IDYES); // raise the interval
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1], CString(L"Logging Interval too short to read all sensors. Minimum logging interval is "
                                     L"14.0 sec.\nWould you like to set Logging Interval to 14.0 sec. and proceed "
                                     L"with new setup?"));
    ASSERT_TRUE(L().IsRequestPending());
    // No erase bit, because the restart question was answered No. The interval bit is there
    // because the raised interval has to be sent along with the sensor pages.
    EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_SENSOR_PAGES | UPLOAD_SINGLE_INTERVAL));
    EXPECT_EQ(L().GetUploadRecord()->m_IntervalCommand, CString(L"INTW 1 0:0:14 0"));
    // The raise is written to the working interval as well, so the page and the command sent agree
    // on 14 seconds.
    EXPECT_EQ(L().m_DesiredIntervals[0].LengthSeconds(), 14);
    EXPECT_EQ(L().GetUploadRecord()->m_strRestartCmd, CString(L"RL 0"));
}

TEST_F(Sensors420Test, Apply_QuestionsAndTheirAnswers)
{
    const CString restart = L"Do you want to restart logging and erase old data?\nIf you click \"yes\" then all "
                            L"existing data will be overwritten!\nTo append to existing data, click \"no\"";
    const CString erase = L"WARNING: All existing logger data will be erased.\nClick \"No\" and download data if not "
                          L"saved yet.\nAre you sure you want to apply new settings and restart logging?";
    // The question depends on whether the sensor kinds changed. For the restart question No still
    // posts, without erasing, and only Cancel stops; for the erase warning No stops, as there is
    // no way to append.
    struct Case {
        const char* name;
        bool addSensor; ///< the sensor kinds change
        int answer;
        const CString* question;
        bool posted;
        DWORD mask;
    } cases[] = {
        {"only BM changed: restart Yes", false, IDYES, &restart, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART},
        {"restart No", false, IDNO, &restart, true, UPLOAD_SENSOR_PAGES},
        {"restart Cancel", false, IDCANCEL, &restart, false, 0},
        {"sensor added: erase warning Yes", true, IDYES, &erase, true, UPLOAD_SENSOR_PAGES | UPLOAD_ERASE_RESTART},
        {"sensor added: erase warning No", true, IDNO, &erase, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect420({MA(L"P1"), TH(L"T1")});
        ASSERT_TRUE(Type(Pg(), P4::IDC_BM, L"7.5"));
        if (c.addSensor) {
            // The add stores the typed BM first, so 7.5 is expected in these rows too.
            ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_420));
        }
        AnswerNextMessageBox(c.answer);
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts()[0], *c.question);
        EXPECT_EQ(L().IsRequestPending(), c.posted);
        if (c.posted) {
            EXPECT_EQ(L().GetUploadMask(), c.mask);
            // The restart flag must match the erase bit of the mask, so that appending does not
            // restart the logging.
            EXPECT_EQ(L().m_bRestartLogging.load(), (c.mask & UPLOAD_ERASE_RESTART) ? 1 : 0);
            EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 0);
        }
        // Holds for the cancelled rows as well: the store comes before the question, so declining
        // posts nothing but keeps the edit in the working list.
        EXPECT_FLOAT_EQ(Cal(0).LinearCal, 7.5f);
        DestroyMain();
    }
    // A refused store stops Apply with "Settings error." and posts nothing.
    Connect420({MA(L"P1"), TH(L"T1")});
    // One second above the limit of 12, so the store is refused and no restart question is
    // reached.
    ASSERT_TRUE(Type(Pg(), P4::IDC_DELAY, L"13"));
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Click(Pg(), P4::IDC_APPLY));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Invalid Reading Delay value.\nEnter value between 0 and 12 seconds.",
                                                L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
}

// ---- Files --------------------------------------------------------------------------------------------------------

class Sensors420FileTest : public Sensors420Test {
protected:
    void Save(const wchar_t* name) { SaveCfg(name); }
    void Load(const wchar_t* name) { LoadCfg(name); }
};

TEST_F(Sensors420FileTest, SaveThenLoad_TheSameSensors)
{
    Connect420({MA(L"P1"), TH(L"T1"), MA(L"P2", 1.5f, 2.5f, 100)});
    // This range gives the BM the sensor already has, 100 / 16 = 6.25, so what changes is the
    // input mode. It is stored by the save and must return from the file as 1.
    TypeRange(L"4", L"20", L"0", L"100");
    Save(L"site_420");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));
    // Makes the working list differ from the file, so that three sensors after loading prove that
    // the list was replaced and not added to.
    ASSERT_TRUE(Menu(P4::IDC_ADD, P4::ID_ADD_TEMP));
    platform::test::ClearMessageBoxes();
    Load(L"site_420");
    EXPECT_EQ(BoxTexts().back(), CString(L"File read successfully"));
    ASSERT_EQ(Working().GetSize(), 3);
    EXPECT_EQ(Entries(P4::IDC_SENSOR), (std::vector<CString>{L"P1", L"T1", L"P2"}));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 6.25f);
    EXPECT_EQ(Cal(0).PolyConversion, 1);
    EXPECT_EQ(Working()[2]->ReadingDelay, 100);
    EXPECT_EQ(L().m_CurrentRecord.SensorNum, 3);
}

TEST_F(Sensors420FileTest, Probe_RowOfTheVQ5280)
{
    {
        std::vector<CSensorRecord*> list;
        for (int i = 0; i < 11; ++i)
            list.push_back(MA(L"E"));
        // The limit of 20 lets the page hold eleven sensors for saving. The loading below uses the
        // default of 10, which this file exceeds by one.
        Connect420(list, 20);
        Save(L"eleven");
        DestroyMain();
    }
    // A file with a vibrating wire sensor, written through the page of another logger family, for
    // the check of the sensor type.
    Connect(DEVICE_VQ3520, {VW(L"P1"), TH(L"T1")});
    Save(L"vw");
    DestroyMain();
    Connect420({MA(L"Only")});
    Save(L"one");
    DestroyMain();
    struct Case {
        const wchar_t* file;
        const wchar_t* box;
    } cases[] = {
        {L"eleven", L"Too many sensors detected.\nThis could be VQ3460 logger file."},
        {L"vw", L"Incompatible sensor type.\nOnly 420 or Temp sensors supported in VQ5280 loggers."},
        {L"one", L"Less than 2 sensors detected.\nVQ5280 needs at least 2 sensors configured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.file).ToUtf8()));
        Connect420({MA(L"P1"), TH(L"T1")});
        platform::test::ClearMessageBoxes();
        Load(c.file);
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{c.box}));
        // A refused file must leave the list as it was; a load that cleared the list before
        // checking would fail here.
        EXPECT_EQ(Entries(P4::IDC_SENSOR), (std::vector<CString>{L"P1", L"T1"}));
        DestroyMain();
    }
}

// ---- Pictures -----------------------------------------------------------------------------------------------------

TEST_F(Sensors420Test, Pictures_RangeSensorAndThermistor_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        CSensorRecord* level = MA(L"PT-12 Level", 6.25f, -25.0f, 40);
        level->m_Calibration.PolyConversion = 1;
        level->m_Calibration.EnableUnits = 1;
        level->m_Calibration.UnitsOutput = 1;
        level->m_Calibration.UnitsOffset = 0.5f;
        level->m_Calibration.EnableTemp = 1;
        // The link is a list index: 2 is the thermistor "Air" in the list connected below.
        level->LinkedChannel = 2;
        Connect420({level, MA(L"PT-13 Flow", 0.3125f, -1.25f), TH(L"Air", 0)});
        Picture(m_main.get(), ("sensors_420_" + screen).c_str());
        ASSERT_TRUE(Pick(Pg(), P4::IDC_SENSOR, 2));
        Picture(m_main.get(), ("sensors_420_thermistor_" + screen).c_str());
    });
}

} // namespace
