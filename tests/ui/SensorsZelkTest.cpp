// The linear-potentiometer sensors page of the ZELK loggers and the VQ3930, through the main dialog: the line from a
// range, what showing a channel leaves alone, the refusals of a store (the channel kept as it was), Apply with its
// axis scale and the posted record, the .cfg files with their probe per logger, and pictures of both screens.

#include "LinearPagesTestSupport.h"

#include <cmath>

#include "logger/LoggerCodes.h"

using namespace linear_test;

namespace {

const wchar_t kUnsaved[] =
    L"You have made changes to sensor configuration.\nChanges will be lost unless saved or uploaded";

class SensorsZelkTest : public LinearPageTest<CDlgTabSensorsZELK> {
protected:
    void ConnectZelk(std::vector<CSensorRecord*> sensors, bool pickTab = true)
    {
        Connect(DEVICE_ZELK_G, std::move(sensors), 0, pickTab);
    }
    void ConnectVQ3930(std::vector<CSensorRecord*> sensors) { Connect(DEVICE_VQ3520B, std::move(sensors), 2); }
    // Types the four range boxes of the shown channel.
    void TypeRange(const wchar_t* lowR, const wchar_t* highR, const wchar_t* lowE, const wchar_t* highE)
    {
        ASSERT_TRUE(Type(Page::IDC_LOW_READING, lowR));
        ASSERT_TRUE(Type(Page::IDC_HIGH_READING, highR));
        ASSERT_TRUE(Type(Page::IDC_LOW_ENG, lowE));
        ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, highE));
    }
};

// The line through two points, as the pages of this family and the 4-20 mA page compute it.
TEST(LinearRangeTest, RangeToCoefficients)
{
    struct Case {
        float lowR, highR, lowE, highE, bm, cz;
    } cases[] = {
        {0.5f, 4.5f, 0.0f, 100.0f, 25.0f, -12.5f},   // a potentiometer on 0.5 to 4.5 V
        {0.0f, 100.0f, 100.0f, 0.0f, -1.0f, 100.0f}, // the VQ3930's percentage, falling
        {0.0f, 2.5f, 0.0f, 1000.0f, 400.0f, 0.0f},   // a bridge of 2.5 mV/V full scale
        {0.5f, 3.0f, 100.0f, 600.0f, 200.0f, 0.0f},  {4.0f, 20.0f, 0.0f, 100.0f, 6.25f, -25.0f}, // 4-20 mA
        {4.0f, 20.0f, 100.0f, 0.0f, -6.25f, 125.0f},
    };
    for (const Case& c : cases) {
        float bm = 0.0f, cz = 0.0f;
        CLinearSensorPage::RangeToCoefficients(c.lowR, c.highR, c.lowE, c.highE, &bm, &cz);
        EXPECT_FLOAT_EQ(bm, c.bm) << c.lowR << " " << c.highR;
        EXPECT_FLOAT_EQ(cz, c.cz) << c.lowR << " " << c.highR;
        // Both ends of the range land on their engineering values.
        EXPECT_NEAR(bm * c.lowR + cz, c.lowE, 1e-4);
        EXPECT_NEAR(bm * c.highR + cz, c.highE, 1e-4);
    }
    EXPECT_TRUE(CLinearSensorPage::WithinLimit(1e7f));
    EXPECT_FALSE(CLinearSensorPage::WithinLimit(1.0000001e7f));
    EXPECT_FALSE(CLinearSensorPage::WithinLimit(std::nanf("")));
}

TEST_F(SensorsZelkTest, Reload_ListsChannelsAndShowsTheFirst)
{
    ConnectZelk({Pot(L"Crown"), Pot(L"", 0.0f, 5.0f, -50.0f, 50.0f)});
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Crown", L"Channel 2"}));
    EXPECT_EQ(Text(Page::IDC_NUMBER), CString(L"2"));
    EXPECT_EQ(Text(Page::IDC_KIND), CString(L"Linear Pot"));
    EXPECT_EQ(Text(Page::IDC_READING_LABEL), CString(L"Voltage"));
    EXPECT_EQ(Text(Page::IDC_LOW_READING), CString(L"0.50"));
    EXPECT_EQ(Text(Page::IDC_BM), CString(L"2.5000e+01"));
    EXPECT_EQ(Text(Page::IDC_AXIS_MAX), CString(L"300.00"));
    EXPECT_TRUE(Checked(Page::IDC_RANGE));
    EXPECT_TRUE(Enabled(Page::IDC_LOW_READING));
    EXPECT_FALSE(Enabled(Page::IDC_BM));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"mm"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(Text(Page::IDC_LOW_ENG), CString(L"-50.00"));
    EXPECT_EQ(P()->CurrentSelection(), 1);
}

TEST_F(SensorsZelkTest, VQ3930_PercentageFixedAndNoAxisScale)
{
    ConnectVQ3930({Pot3930(L"Tape 1"), Pot3930(L"Tape 2", 10.0f, 60.0f)});
    EXPECT_EQ(Text(Page::IDC_READING_LABEL), CString(L"Percentage"));
    EXPECT_EQ(Text(Page::IDC_LOW_READING), CString(L"0"));
    EXPECT_EQ(Text(Page::IDC_HIGH_READING), CString(L"100"));
    EXPECT_FALSE(Enabled(Page::IDC_LOW_READING));
    EXPECT_FALSE(Enabled(Page::IDC_HIGH_READING));
    EXPECT_TRUE(Enabled(Page::IDC_LOW_ENG));
    EXPECT_FALSE(Visible(Page::IDC_AXIS_MAX));
    EXPECT_FALSE(Visible(Page::IDC_AXIS_MIN));
    // Even emptied, the reading boxes are not read: the range is 0 to 100.
    P()->SetDlgItemText(Page::IDC_LOW_READING, L"");
    ASSERT_TRUE(Type(Page::IDC_LOW_ENG, L"100"));
    ASSERT_TRUE(Type(Page::IDC_HIGH_ENG, L"0"));
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_EQ(BoxTexts(), std::vector<CString>{});
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, -1.0f);
    EXPECT_FLOAT_EQ(Cal(0).LinearZero, 100.0f);
    EXPECT_FLOAT_EQ(Cal(0).LowerReading, 0.0f);
    EXPECT_FLOAT_EQ(Cal(0).UpperReading, 100.0f);
    EXPECT_EQ(Working()[0]->SensorType, SENSOR_LP_VQ3930);
}

// Showing a channel changes nothing in the working list: a channel the logger holds without conversion is shown
// with "Eng" and "Units" ticked and only becomes changed when it is stored, which leaving the tab does.
TEST_F(SensorsZelkTest, Show_LeavesTheWorkingChannelAlone_StoreTurnsTheConversionOn)
{
    CSensorRecord* raw = Pot(L"Crown");
    raw->m_Calibration.EnableEng = 0;
    raw->m_Calibration.EnableUnits = 0;
    ConnectZelk({raw, Pot(L"Wall")});
    EXPECT_TRUE(Checked(Page::IDC_ENG));
    EXPECT_TRUE(Checked(Page::IDC_UNITS));
    EXPECT_EQ(Cal(0).EnableEng, 0);
    EXPECT_EQ(Cal(0).EnableUnits, 0);
    EXPECT_EQ(P()->SensorListsDiffer(), 0);

    CatchNotice();
    PickStatus();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(kUnsaved));
    EXPECT_EQ(Cal(0).EnableEng, 1);
    EXPECT_EQ(Cal(0).EnableUnits, 1);
    EXPECT_EQ(Working()[0]->m_MonitorUnitsOn, 1);
}

// Every refusal names its reason, always (also right after connecting), and leaves the channel as it was.
TEST_F(SensorsZelkTest, Store_RefusalsSayWhyAndKeepTheChannel)
{
    struct Case {
        const char* name;
        const wchar_t *lowR, *highR, *lowE, *highE;
        const wchar_t* box;    ///< the message box, or nullptr
        const wchar_t* notice; ///< the short notice, or nullptr
    } cases[] = {
        {"empty low voltage", L"", L"4.5", L"0", L"100", L"Invalid Low Limit Voltage value.", nullptr},
        {"empty high voltage", L"0.5", L" ", L"0", L"100", L"Invalid High Limit Voltage value.", nullptr},
        {"empty low eng", L"0.5", L"4.5", L"", L"100", L"Invalid Low Eng value.", nullptr},
        {"empty high eng", L"0.5", L"4.5", L"0", L"", L"Invalid High Eng value.", nullptr},
        {"voltages reversed", L"4.5", L"0.5", L"0", L"100",
         L"Values incorrect,\nmaximum value must be greater than minimum value.", nullptr},
        {"equal eng values", L"0.5", L"4.5", L"20", L"20",
         L"Values incorrect,\nHigh Eng value must be greater than Low Eng value.", nullptr},
        {"factor too large", L"0", L"0.000001", L"0", L"100", nullptr, L"Calibration Factor BM out of range."},
        {"zero too large", L"1", L"2", L"2e7", L"2.1e7", nullptr, L"Zero Readong CZ out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectZelk({Pot(L"Crown"), Pot(L"Wall")});
        const CCalibrationRecord before = Cal(0);
        TypeRange(c.lowR, c.highR, c.lowE, c.highE);
        platform::test::ClearMessageBoxes();
        ListenForNotice(c.notice);
        ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1)); // stores channel 0, then shows channel 1 all the same
        if (c.box) {
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0], CString(c.box));
        }
        if (c.notice) {
            ASSERT_EQ(m_notices.size(), 1u);
            EXPECT_EQ(m_notices[0], CString(c.notice));
        }
        EXPECT_EQ(P()->CurrentSelection(), 1);
        const CCalibrationRecord& after = Cal(0);
        EXPECT_EQ(after.LinearCal, before.LinearCal);
        EXPECT_EQ(after.LinearZero, before.LinearZero);
        EXPECT_EQ(after.LowerReading, before.LowerReading);
        EXPECT_EQ(after.UpperReading, before.UpperReading);
        EXPECT_EQ(after.LowerEngUnits, before.LowerEngUnits);
        EXPECT_EQ(after.UpperEngUnits, before.UpperEngUnits);
        DestroyMain();
    }
}

// The linear page takes the number a text starts with ("7,5" is 7); a text without any number is refused, naming the
// box, and Apply then posts nothing.
TEST_F(SensorsZelkTest, Store_TextWithoutANumberRefused_LeadingNumberKept)
{
    ConnectZelk({Pot(L"Crown"), Pot(L"Wall")});
    ASSERT_TRUE(Click(Page::IDC_COEFFICIENT));
    ASSERT_TRUE(Type(Page::IDC_BM, L"abc"));
    ClickApply();
    EXPECT_EQ(this->BoxTexts(),
              (std::vector<CString>{L"BM: \"abc\" is no number.\nPlease enter a number.", L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 25.0f);
    ASSERT_TRUE(Type(Page::IDC_BM, L"7,5"));
    ASSERT_TRUE(Type(Page::IDC_CZ, L"-1.5 mm"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 7.0f);
    EXPECT_FLOAT_EQ(Cal(0).LinearZero, -1.5f);
}

TEST_F(SensorsZelkTest, Store_RangeAndCoefficientInput)
{
    ConnectZelk({Pot(L"Crown", 0.0f, 5.0f, 0.0f, 50.0f), Pot(L"Wall")});
    TypeRange(L"0.5", L"4.5", L"0", L"100");
    ASSERT_TRUE(Type(Page::IDC_OFFSET, L"2.5"));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 25.0f);
    EXPECT_FLOAT_EQ(Cal(0).LinearZero, -12.5f);
    EXPECT_EQ(Cal(0).PolyConversion, 1);
    EXPECT_FLOAT_EQ(Cal(0).UnitsOffset, 2.5f);
    EXPECT_EQ(Cal(0).UnitsType, UNITS_DISTANCE);

    // Coefficient input with empty boxes stores 0 and 0, and shows as coefficient input again.
    ASSERT_TRUE(Click(Page::IDC_COEFFICIENT));
    EXPECT_TRUE(Enabled(Page::IDC_BM));
    EXPECT_FALSE(Enabled(Page::IDC_LOW_ENG));
    ASSERT_TRUE(Type(Page::IDC_BM, L""));
    ASSERT_TRUE(Type(Page::IDC_CZ, L""));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 0));
    EXPECT_EQ(Cal(1).LinearCal, 0.0f);
    EXPECT_EQ(Cal(1).LinearZero, 0.0f);
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_TRUE(Checked(Page::IDC_COEFFICIENT));
    EXPECT_FALSE(Checked(Page::IDC_RANGE));

    // "Eng" cleared: no conversion, the values kept; the captions fall back to the reading's unit.
    ASSERT_TRUE(Click(Page::IDC_ENG));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"V"));
    EXPECT_FALSE(Enabled(Page::IDC_BM));
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 0));
    EXPECT_EQ(Cal(1).EnableEng, 0);
    EXPECT_EQ(Cal(1).EnableUnits, 0);
    EXPECT_EQ(Working()[1]->m_MonitorUnitsOn, 0);
}

// The Eng handler takes the input mode from the shown working channel, also for a channel the logger does not have
// (loaded from a file with more channels than were read).
TEST_F(SensorsZelkTest, Eng_InputModeOfTheShownWorkingChannel)
{
    ConnectVQ3930({Pot3930(L"Tape 1")});
    CSensorRecord* extra = Pot3930(L"Tape 2");
    extra->m_Calibration.PolyConversion = 0; // coefficient input
    Working().Add(extra);
    P()->ReloadSensorList();
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_TRUE(Checked(Page::IDC_COEFFICIENT));
    ASSERT_TRUE(Click(Page::IDC_ENG)); // off
    ASSERT_TRUE(Click(Page::IDC_ENG)); // on again
    EXPECT_TRUE(Checked(Page::IDC_COEFFICIENT));
    EXPECT_TRUE(Enabled(Page::IDC_BM));
    EXPECT_EQ(Text(Page::IDC_OFFSET_UNIT), CString(L"EU"));
}

// ---- Apply --------------------------------------------------------------------------------------------------------

TEST_F(SensorsZelkTest, Apply_PostsTheZelkGroupWithTheAxisScaleAndTheLoggersDisplayRange)
{
    ConnectZelk({Pot(L"Crown"), Pot(L"")});
    ASSERT_TRUE(Type(Page::IDC_SENSOR, L"Crest"));
    ASSERT_TRUE(Type(Page::IDC_AXIS_MAX, L"999"));
    ASSERT_TRUE(Type(Page::IDC_AXIS_MIN, L"0"));
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<CString>{}); // no erase question, no interval check
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_ZELK_GROUP);
    const CLoggerRecord* r = L().GetUploadRecord();
    EXPECT_EQ(r->m_ZelkSettings.m_nWriteSelect, 2);
    EXPECT_FLOAT_EQ(r->m_ZelkSettings.GraphYAxisAbsMaxZELK, 999.0f);
    EXPECT_FLOAT_EQ(r->m_ZelkSettings.GraphYAxisAbsMinZELK, 0.0f);
    // The write clamps the logger's own display range, so the record carries it (not its defaults 200 and 0).
    EXPECT_FLOAT_EQ(r->m_ZelkSettings.GraphYAxisMaxZELK, 250.0f);
    EXPECT_FLOAT_EQ(r->m_ZelkSettings.GraphYAxisMinZELK, 20.0f);
    EXPECT_EQ(r->m_strRestartCmd, CString(L"RL 0"));
    EXPECT_EQ(Working()[0]->SensorLabel, CString(L"Crest"));
    EXPECT_EQ(Working()[1]->SensorLabel, CString(L"Channel 2"));
    EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 0);
}

TEST_F(SensorsZelkTest, Apply_AxisScaleRefusals)
{
    struct Case {
        const wchar_t *max, *min, *box;
    } cases[] = {
        {L"999.5", L"0", L"Axis Maximum Scale value cannot be larger than 999."},
        {L"-1", L"0", L"Axis Maximum Scale value cannot be negative."},
        {L"100", L"-0.5", L"Axis Minimum Scale value cannot be negative."},
        {L"100", L"1000", L"Axis Minimum Scale value cannot be larger than 999."},
        {L"50", L"50", L"Axis Maximum Scale value must be greater than Minimum Scale value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ConnectZelk({Pot(L"Crown")});
        ASSERT_TRUE(Type(Page::IDC_AXIS_MAX, c.max));
        ASSERT_TRUE(Type(Page::IDC_AXIS_MIN, c.min));
        ClickApply();
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], CString(c.box));
        EXPECT_FALSE(L().IsRequestPending());
        DestroyMain();
    }
}

TEST_F(SensorsZelkTest, Apply_RefusalsPostNothing)
{
    // A factor out of range right after connecting: the notice says which, then "Settings error.".
    ConnectZelk({Pot(L"Crown")});
    TypeRange(L"0", L"0.000001", L"0", L"100");
    CatchNotice();
    ClickApply();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(L"Calibration Factor BM out of range."));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Settings error."}));
    EXPECT_FALSE(L().IsRequestPending());
    DestroyMain();

    // Not downloaded, answered No.
    ConnectZelk({Pot(L"Crown")});
    m_app->m_bDataDownloaded = FALSE;
    AnswerNextMessageBox(IDNO);
    ClickApply();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].Find(L"WARNING: Existing logger data has not been recently downloaded."), 0);
    EXPECT_FALSE(L().IsRequestPending());
    DestroyMain();

    // The mailbox is taken: the refused post is reported and the edits stay pending.
    ConnectZelk({Pot(L"Crown")});
    ASSERT_TRUE(L().PostRequest(REQUEST_STATUS_REFRESH));
    ListenForNotice();
    ClickApply();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(kBusyNotice));
    EXPECT_EQ(L().m_CurrentRecord.m_bSensorEditsPending, 1);
}

TEST_F(SensorsZelkTest, Apply_VQ3930_NoAxisCheckAndNoAxisSent)
{
    ConnectVQ3930({Pot3930(L"Tape 1")});
    P()->SetDlgItemText(Page::IDC_AXIS_MAX, L"-5"); // hidden, and not read
    ClickApply();
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_ZELK_GROUP);
    const CZELKSettingsRecord defaults;
    EXPECT_EQ(L().GetUploadRecord()->m_ZelkSettings.GraphYAxisAbsMaxZELK, defaults.GraphYAxisAbsMaxZELK);
}

// ---- Files --------------------------------------------------------------------------------------------------------

TEST_F(SensorsZelkTest, Files_SaveAndLoadKeepTheChannelsAndTheAxisScale)
{
    ConnectZelk({Pot(L"Crown"), Pot(L"Wall")});
    TypeRange(L"0.5", L"4.5", L"0", L"80");
    ASSERT_TRUE(Type(Page::IDC_AXIS_MAX, L"120"));
    ASSERT_TRUE(Type(Page::IDC_AXIS_MIN, L"5"));
    Save(L"tunnel_a");
    EXPECT_EQ(BoxTexts().back(), CString(L"File saved."));
    DestroyMain();

    ConnectZelk({Pot(L"Old 1"), Pot(L"Old 2")});
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    Load(L"tunnel_a");
    EXPECT_EQ(BoxTexts().back(), CString(L"File read successfully"));
    EXPECT_EQ(Entries(Page::IDC_SENSOR), (std::vector<CString>{L"Crown", L"Wall"}));
    EXPECT_EQ(P()->CurrentSelection(), 0);
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 20.0f);
    EXPECT_EQ(Text(Page::IDC_HIGH_ENG), CString(L"80.00"));
    EXPECT_EQ(Text(Page::IDC_AXIS_MAX), CString(L"120.00"));
    EXPECT_EQ(Text(Page::IDC_AXIS_MIN), CString(L"5.00"));
    // A logger without custom units still has none after the load.
    EXPECT_EQ(L().m_CurrentRecord.m_CustomUnits.m_Label, CString(L"unsup"));
    // The next store writes into channel 0, whichever channel was shown before the load.
    TypeRange(L"1", L"5", L"0", L"40");
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 1));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 10.0f);
    EXPECT_FLOAT_EQ(Cal(1).LinearCal, 25.0f);
}

TEST_F(SensorsZelkTest, Files_ProbePerLogger)
{
    WriteConfig(L"three_zelk", DEVICE_ZELK_G, 3, SENSOR_LP_ZELK);
    WriteConfig(L"two_zelk", DEVICE_ZELK_G, 2, SENSOR_LP_ZELK);
    WriteConfig(L"eighteen", DEVICE_VQ3520B, 18, SENSOR_LP_VQ3930);
    WriteConfig(L"nineteen", DEVICE_VQ3520B, 19, SENSOR_LP_VQ3930);
    WriteConfig(L"vw", DEVICE_VQ3520, 2, SENSOR_VW);
    WriteConfig(L"none", DEVICE_ZELK_G, 0, SENSOR_LP_ZELK);
    struct Case {
        int variant;
        const wchar_t* file;
        const wchar_t* box;
        int countAfter;
    } cases[] = {
        {0, L"three_zelk", L"Too many sensors detected.\nIncompatible config file.", 1},
        {0, L"vw", L"Incompatible sensor type.\nOnly Linear Potentiometer sensors supported in ZELK logger.", 1},
        {0, L"eighteen", L"Too many sensors detected.\nIncompatible config file.", 1},
        {0, L"two_zelk", L"File read successfully", 2},
        {2, L"eighteen", L"File read successfully", 18},
        {2, L"nineteen", L"Too many sensors detected.\nIncompatible config file.", 1},
        {2, L"two_zelk", L"Incompatible sensor type.\nOnly Linear Potentiometer sensors supported in VQ3930 logger.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SCOPED_TRACE(c.variant);
        if (c.variant == 2)
            ConnectVQ3930({Pot3930(L"Tape 1")});
        else
            ConnectZelk({Pot(L"Crown")});
        Load(c.file);
        ASSERT_FALSE(BoxTexts().empty());
        EXPECT_EQ(BoxTexts().back(), CString(c.box));
        EXPECT_EQ((int)Working().GetSize(), c.countAfter);
        EXPECT_EQ(L().m_CurrentRecord.SensorNum, c.countAfter);
        DestroyMain();
    }
}

// After a load with more channels than the logger read, every channel can be shown, stored and given a display
// format; the list as read is never indexed past its end.
TEST_F(SensorsZelkTest, Files_LongerListThanRead_EveryChannelWorks)
{
    WriteConfig(L"eighteen", DEVICE_VQ3520B, 18, SENSOR_LP_VQ3930);
    ConnectVQ3930({Pot3930(L"Tape 1")});
    Load(L"eighteen");
    ASSERT_EQ(Working().GetSize(), 18);
    ASSERT_TRUE(Pick(Page::IDC_SENSOR, 17));
    platform::test::OnNextModal([](CWnd* pDlg) { platform::test::Click(pDlg, IDOK); });
    ASSERT_TRUE(Click(Page::IDC_DISP_FORMAT));
    ASSERT_TRUE(Click(Page::IDC_ENG));
    ASSERT_TRUE(Click(Page::IDC_ENG));
    CatchNotice();
    PickStatus();
    ASSERT_EQ(m_notices.size(), 1u); // 18 channels against 1 read
    EXPECT_EQ(Cal(17).EnableEng, 1);
}

TEST_F(SensorsZelkTest, Files_LoadRefusedWhileTheWorkerIsBusy)
{
    WriteConfig(L"two_zelk", DEVICE_ZELK_G, 2, SENSOR_LP_ZELK);
    ConnectZelk({Pot(L"Crown")});
    L().m_CurrentRecord.m_bLoggerReady = 0;
    CatchNotice();
    ASSERT_TRUE(Menu(Page::IDC_FILE, Page::ID_LOAD_FILE));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0], CString(kBusyNotice));
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    EXPECT_EQ(Working().GetSize(), 1);
}

// ---- Pictures -----------------------------------------------------------------------------------------------------

TEST_F(SensorsZelkTest, Pictures_ZelkAndVQ3930_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        ConnectZelk({Pot(L"Crown NE"), Pot(L"Invert", 0.2f, 4.8f, -25.0f, 25.0f)});
        Picture(m_main.get(), ("sensors_zelk_" + screen).c_str());
        DestroyMain();
        std::vector<CSensorRecord*> tapes;
        for (int i = 0; i < 18; ++i) {
            CString label;
            label.Format(L"Tape %02d", i + 1);
            tapes.push_back(Pot3930(label, 0.0f, 150.0f + 10.0f * i));
        }
        tapes[4]->m_Calibration.PolyConversion = 0;
        ConnectVQ3930(tapes);
        ASSERT_TRUE(Pick(Page::IDC_SENSOR, 4));
        Picture(m_main.get(), ("sensors_vq3930_" + screen).c_str());
    });
}

} // namespace
