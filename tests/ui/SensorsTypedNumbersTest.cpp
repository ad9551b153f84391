// Typed numbers on the VW/TH and tilt Sensors tabs, as a user types them: a box that holds no number (a decimal
// comma, letters, an emptied box, a number beyond single precision) names itself and what it holds, fails the store,
// and Apply then posts nothing and says "Settings error." while the sensor keeps its values; choosing another sensor
// keeps the shown one with what was typed. Pictures of the box message on both screens. (The 4-20 mA page's cases
// are in Sensors420Test.cpp.)

#include "SensorsPageTestSupport.h"

#include <fstream>

#include "platform/FileSystem.h"

#include "ui/sensors/DlgTabSensorsTilt.h"

using namespace sensors_test;
using platform::test::Click;
using platform::test::Pick;
using platform::test::Type;

namespace {

const wchar_t kSettingsError[] = L"Settings error.";

class SensorsTypedNumbersTest : public SensorsPageTest {
protected:
    void ClickApply()
    {
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Click(Shown(), Page::IDC_APPLY));
    }
    // Apply refused after the box's own message: nothing posted.
    void ExpectRefusedApply(const CString& boxMessage)
    {
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{boxMessage, CString(kSettingsError)}));
        EXPECT_FALSE(L().IsRequestPending());
        EXPECT_EQ(L().GetUploadMask(), 0u);
    }
    const CCalibrationRecord& Cal(int i) { return Working()[i]->m_Calibration; }
};

TEST_F(SensorsTypedNumbersTest, VwPage_BoxWithoutANumber_ApplyPostsNothingAndTheSensorKeepsItsValues)
{
    const struct {
        int box;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {Page::IDC_CAL_FACTOR, L"0,0456", L"Cal Factor: \"0,0456\" has a comma.\nPlease use a point for the decimals."},
        {Page::IDC_CAL_FACTOR, L"abc", L"Cal Factor: \"abc\" is no number.\nPlease enter a number."},
        {Page::IDC_CAL_FACTOR, L"7.5x", L"Cal Factor: \"7.5x\" is no number.\nPlease enter a number."},
        {Page::IDC_INIT, L"", L"Init: the box is empty.\nPlease enter a number."},
        {Page::IDC_ZERO, L"1e39", L"Zero Read: \"1e39\" is out of range."},
        {Page::IDC_POLY_A, L"1,5", L"A: \"1,5\" has a comma.\nPlease use a point for the decimals."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        Connect(DEVICE_VQ3520, {VW(L"Pile 1"), VW(L"Pile 2", 0.25f)});
        ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
        ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"0.0456"));
        ASSERT_TRUE(Type(P(), c.box, c.text));
        ClickApply();
        ExpectRefusedApply(c.message);
        EXPECT_FLOAT_EQ(Cal(1).LinearCal, 0.25f);
        EXPECT_FLOAT_EQ(Cal(1).LinearZero, 8123.5f);
        EXPECT_FLOAT_EQ(Cal(1).TempInitial, 21.5f);
        EXPECT_EQ(Text(c.box), CString(c.text)); // the typed text stays for the user to mend
        // Mended, the same Apply writes the typed factor.
        ASSERT_TRUE(Type(P(), c.box, c.box == Page::IDC_CAL_FACTOR ? L"0.0456" : L"21.5"));
        platform::test::AnswerNextMessageBox(IDNO); // append
        ClickApply();
        EXPECT_TRUE(L().IsRequestPending());
        EXPECT_FLOAT_EQ(Cal(1).LinearCal, 0.0456f);
        DestroyMain();
    }
}

TEST_F(SensorsTypedNumbersTest, VwPage_AnotherSensorChosenWithABadBox_TheShownSensorStaysWithItsText)
{
    Connect(DEVICE_VQ3520, {VW(L"Pile 1", 0.5f), VW(L"Pile 2", 0.25f)});
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"7950,25"));
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Cal Factor: \"7950,25\" has a comma.\nPlease use a point for the "
                                                L"decimals."}));
    EXPECT_EQ(Selection(Page::IDC_SENSOR), 0);
    EXPECT_EQ(Text(Page::IDC_CAL_FACTOR), CString(L"7950,25"));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 0.5f);
    ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"7950.25"));
    ASSERT_TRUE(Pick(P(), Page::IDC_SENSOR, 1));
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 7950.25f);
    EXPECT_EQ(Text(Page::IDC_NUMBER), CString(L"2"));
}

// Adding or copying a sensor while a box holds no number stops there: the new sensor would carry the old values and the
// typed text would be lost.
TEST_F(SensorsTypedNumbersTest, VwPage_AddOrCopyWithABadBox_StopsAfterTheBoxMessage)
{
    for (const UINT command : {(UINT)Page::ID_ADD_VW, (UINT)Page::ID_NEW_COPY}) {
        SCOPED_TRACE(command);
        Connect(DEVICE_VQ3520, {VW(L"Pile 1", 0.5f), VW(L"Pile 2", 0.25f)});
        ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"abc"));
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(Menu(Page::IDC_ADD, command));
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Cal Factor: \"abc\" is no number.\nPlease enter a number."}));
        EXPECT_EQ(Working().GetSize(), 2);
        EXPECT_EQ(Text(Page::IDC_CAL_FACTOR), CString(L"abc"));
        DestroyMain();
    }
}

TEST_F(SensorsTypedNumbersTest, TiltPage_CalFactorWithAComma_ApplyPostsNothing)
{
    using PT = CDlgTabSensorsTilt;
    CSensorRecord* axes[2];
    for (int i = 0; i < 2; ++i) {
        axes[i] = new CSensorRecord;
        axes[i]->SensorType = SENSOR_TILT;
        axes[i]->SensorLabel = i == 0 ? L"East" : L"North";
        axes[i]->TiltCalValid = 1;
        axes[i]->m_Calibration.EnableEng = 1;
        axes[i]->m_Calibration.LinearCal = 1.25f;
    }
    Connect(DEVICE_TILT_LOG, {axes[0], axes[1]}, 2);
    ASSERT_TRUE(Type(Shown(), PT::IDC_CAL_FACTOR, L"1,125"));
    ClickApply();
    ExpectRefusedApply(L"Cal Factor: \"1,125\" has a comma.\nPlease use a point for the decimals.");
    EXPECT_FLOAT_EQ(Cal(0).LinearCal, 1.25f);
    // The other axis is not shown while the box is refused.
    platform::test::ClearMessageBoxes();
    ASSERT_TRUE(Pick(Shown(), PT::IDC_SENSOR, 1));
    EXPECT_EQ(Selection(PT::IDC_SENSOR), 0);
    EXPECT_EQ(Text(PT::IDC_CAL_FACTOR), CString(L"1,125"));
}

// The new messages as the window backend shows them, over the page, on both screens: a typed decimal comma and a
// refused .cfg file.
TEST_F(SensorsTypedNumbersTest, Pictures_CommaAndRefusedFileMessagesOnBothScreens)
{
    std::ofstream(platform::ToLinuxPath(L"\\My Documents\\Morvane\\CfgFiles\\mixed_kinds.cfg"))
        << "[QOR Morvane Configuration File]\r\nDeviceID=6\r\nSensorNumber=3\r\n[Sensor Info 0]\r\nSensorType=1\r\n"
           "[Sensor Info 1]\r\nSensorType=2\r\n[Sensor Info 2]\r\nSensorType=4\r\n";
    DestroyMain();
    OnBothScreens([&](bool small) {
        Connect(DEVICE_VQ3520, {VW(L"Pile 1"), VW(L"Pile 2", 0.25f)});
        ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"7950,25"));
        platform::test::ClearMessageBoxes();
        platform::test::UseRealMessageBoxes();
        platform::test::AnswerNextMessageBox(IDOK);
        platform::test::AnswerNextMessageBox(IDOK);
        ASSERT_TRUE(Click(P(), Page::IDC_APPLY));
        ASSERT_TRUE(Type(P(), Page::IDC_CAL_FACTOR, L"7950.25"));
        LoadCfg(L"mixed_kinds");
        platform::test::UseRealMessageBoxes(false);
        const std::vector<platform::test::ShownMessageBox> boxes = platform::test::MessageBoxes();
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[1].text, CString(kSettingsError));
        EXPECT_EQ(boxes[2].text.Find(L"File read error\nmixed_kinds.cfg\n"), 0);
        const CRect area(platform::GetWorkArea());
        for (size_t i : {size_t(0), size_t(2)}) {
            const CRect box(boxes[i].rect);
            EXPECT_TRUE(box.left >= area.left && box.top >= area.top && box.right <= area.right &&
                        box.bottom <= area.bottom)
                << box.left << "," << box.top << " " << box.Width() << "x" << box.Height();
            const std::string name =
                std::string(i == 0 ? "sensors_comma_box" : "sensors_refused_file_box") + (small ? "_small" : "_tall");
            std::ofstream(name + ".png", std::ios::binary)
                .write(reinterpret_cast<const char*>(boxes[i].screenPng.data()),
                       (std::streamsize)boxes[i].screenPng.size());
        }
    });
}

} // namespace
