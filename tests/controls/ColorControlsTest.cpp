// The coloured static and edit box (their colours reach the screen on the next paint; the edit's read-only switch and
// its white background), and the font holder's face and size rules.

#include "ControlsTestSupport.h"

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"

using namespace controls_test;

namespace {

// These tests put the coloured static and edit box on a real dialog built from a small resource
// script, then judge them by the pixels they paint, not only by what their getters return. The
// fixture installs the script, creates the dialog and subclasses its two controls, in that order.
// The font holder test needs no dialog and applies a table of steps to a single holder, so each
// row builds on the state left by the row before.
const int kModule = 4;
const char kScript[] = R"(
9401 DIALOG 0, 0, 120, 60
STYLE WS_POPUP | WS_CAPTION
CAPTION "Colours"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT "Act", 1001, 5, 5, 40, 12
    EDITTEXT 1002, 5, 25, 60, 12
END
)";

class ColorControlsTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        InstallTestResources(kModule, kScript);
        // The template can only be found once its module's resources are installed, and the
        // controls can only be subclassed once the dialog exists. A failed ASSERT in SetUp makes
        // gtest skip the test body.
        ASSERT_TRUE(CreateFromTestModule(m_host, kModule, 9401));
        ASSERT_TRUE(m_static.SubclassDlgItem(1001, &m_host));
        ASSERT_TRUE(m_edit.SubclassDlgItem(1002, &m_host));
    }
    void TearDown() override
    {
        // The dialog goes first because the base TearDown drains the queue and then uninstalls the
        // test driver.
        m_host.DestroyWindow();
        ControlsTest::TearDown();
    }
    // Repaints the control and counts its pixels of the colour.
    static int Count(CWnd& wnd, COLORREF color)
    {
        wnd.Invalidate();
        wnd.UpdateWindow();
        CRect rc;
        wnd.GetClientRect(&rc);
        const platform::test::Picture picture = platform::test::GrabPicture(&wnd);
        int n = 0;
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                n += picture.Pixel(x, y) == color ? 1 : 0;
        return n;
    }
    static COLORREF Corner(CWnd& wnd)
    {
        // Samples three pixels in from the bottom right, clear of the short text at the left, so
        // the result is background colour.
        CRect rc;
        wnd.GetClientRect(&rc);
        return platform::test::GrabPixel(&wnd, rc.Width() - 3, rc.Height() - 3);
    }

    CDialog m_host;
    CColorStatic m_static;
    CColorEdit m_edit;
};

TEST_F(ColorControlsTest, ColorStatic_BlackOnButtonFace_ThenLightGreenAndRedOnNextPaint)
{
    EXPECT_EQ((COLORREF)GetSysColor(COLOR_BTNFACE), m_static.GetBkColor());
    EXPECT_GT(Count(m_static, RGB(0, 0, 0)), 0);
    EXPECT_EQ((COLORREF)GetSysColor(COLOR_BTNFACE), Corner(m_static));

    // A COLORREF is laid out 0x00BBGGRR, so 0xB4FFB4 is red 180, green 255, blue 180, and 0x241CED
    // is red 237, green 28, blue 36.
    m_static.SetBkColor(0xB4FFB4);
    m_static.SetTextColor(0x241CED);
    EXPECT_EQ(0xB4FFB4u, m_static.GetBkColor());
    EXPECT_GT(Count(m_static, 0x241CED), 0);
    EXPECT_EQ(0, Count(m_static, RGB(0, 0, 0)));
    EXPECT_EQ(0xB4FFB4u, Corner(m_static));
}

TEST_F(ColorControlsTest, ColorEdit_ReadOnlyFalseThenTrue_StaysWhiteAndRefusesTyping)
{
    m_edit.SetReadOnly(FALSE);
    EXPECT_EQ(RGB(255, 255, 255), m_edit.GetBkColor());
    EXPECT_TRUE(platform::test::Type(&m_host, 1002, _T("12.5")));
    m_edit.SetReadOnly(TRUE);
    EXPECT_EQ(RGB(255, 255, 255), m_edit.GetBkColor());
    EXPECT_EQ(RGB(255, 255, 255), Corner(m_edit));
    // Type reports failure on the read-only edit, and the text from the earlier typing must
    // survive.
    EXPECT_FALSE(platform::test::Type(&m_host, 1002, _T("99")));
    EXPECT_EQ(CString(_T("12.5")), platform::test::Text(&m_host, 1002));

    // The dialog then picks the read-only colour it wants.
    m_edit.SetBkColor(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ((COLORREF)GetSysColor(COLOR_BTNFACE), Corner(m_edit));
}

TEST(FontHolderTest, SetFont_EmptyFaceKeepsFace_SizeZeroOrLessKeepsSize_FontRemade)
{
    platform::test::Install();
    // lfHeight of a point font: -(points x 10 x dpi / 720), rounded.
    auto height = [](int points) { return -(points * 10 * platform::GetScreenLogPixels() + 360) / 720; };
    struct Step {
        const wchar_t* face;
        int size;
        const wchar_t* expectFace;
        int expectSize;
    };
    const Step steps[] = {
        {L"Arial", 10, L"Arial", 10},   {L"Arial", 0, L"Arial", 10},  {L"", 12, L"Arial", 12},
        {L"Tahoma", -3, L"Tahoma", 12}, {L"Arial", 22, L"Arial", 22},
    };
    CFontHolder holder;
    EXPECT_EQ(CString(_T("Arial")), holder.GetFace());
    EXPECT_EQ(8, holder.GetPointSize());
    ASSERT_TRUE(holder.IsCreated());
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "SetFont(\"" << CString(s.face).GetString() << "\", " << s.size << ")");
        EXPECT_TRUE(holder.SetFont(s.face, s.size));
        EXPECT_EQ(CString(s.expectFace), holder.GetFace());
        EXPECT_EQ(s.expectSize, holder.GetPointSize());
        LOGFONT lf = {};
        ASSERT_GT(holder.m_font.GetLogFont(&lf), 0);
        // At 96 dpi, 10 points give -(9600 + 360) / 720 = -13, as integer division drops the
        // fraction.
        EXPECT_EQ(height(s.expectSize), lf.lfHeight);
    }
    CFontHolder page(_T("Arial"), 13);
    EXPECT_EQ(13, page.GetPointSize());
}

} // namespace
