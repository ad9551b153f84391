// The fonts controls draw with: the template font of their dialog, their own where the program gives one, kept when the
// dialog's font changes or the control moves to another window.

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QWidget>

#include "UiTestSupport.h"

#include "platform/Controls.h"
#include "platform/qt/Surface.h"
#include "platform/qt/WindowBackend.h"

using namespace uitest;

// Failures name the fonts.
void PrintTo(const QFont& f, std::ostream* os)
{
    *os << f.toString().toStdString();
}

namespace {

// Goes from the window handle to the backend's record and its Qt widget, so the tests compare the
// font Qt draws with and not what the CWnd reports. The window must already be created.
QWidget* WidgetOf(const CWnd* w)
{
    return platform::qt::Find(w->m_hWnd)->widget;
}

// Collects the direct children in sibling order; a control inside a child window is not visited.
// The walk ends at the null that follows the last sibling, and a dialog without controls gives an
// empty vector.
std::vector<CWnd*> ControlsOf(CWnd& dlg)
{
    std::vector<CWnd*> out;
    for (CWnd* c = dlg.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

// The 8 pt "MS Sans Serif" of the test templates at the screen's resolution.
QFont TemplateFont()
{
    LOGFONT lf{};
    // A negative height asks for the character height, without the cell's internal leading. Points
    // become pixels at 1/72 inch each: at 96 pixels per inch, 8 * 96 / 72 rounds to 11, so
    // lfHeight is -11.
    lf.lfHeight = -MulDiv(8, platform::GetScreenLogPixels(), 72);
    wcscpy(lf.lfFaceName, L"MS Sans Serif");
    CFont font;
    EXPECT_TRUE(font.CreateFontIndirect(&lf));
    return platform::qt::FontOf(font);
}

// Compares what decides the look of the text, not the whole QFont. Both sizes are needed because a
// QFont holds either a pixel size or a point size and answers -1 for the other.
bool SameFace(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.pixelSize() == b.pixelSize() && a.pointSizeF() == b.pointSizeF() &&
           a.weight() == b.weight() && a.italic() == b.italic();
}

class ControlFontTest : public UiTest {
protected:
    void TearDown() override
    {
        // The screen size outlives a test, and TearDown runs even when an ASSERT has left the test
        // body early, so the next test starts at 480 x 640 again.
        platform::SetScreenSize(480, 640);
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(ControlFontTest, TemplateDialog_EveryControlAndTheComboListDrawWithTheTemplateFont)
{
    for (const CSize screen : {CSize(480, 640), CSize(240, 320)}) {
        platform::SetScreenSize(screen.cx, screen.cy);
        // Worked out after the screen size is set, since the font's pixel height depends on the
        // resolution in force.
        const QFont expected = TemplateFont();
        CDialog dlg(IDD_FORM);
        ASSERT_TRUE(dlg.Create(IDD_FORM));
        dlg.ShowWindow(SW_SHOW);
        const QFont shown = WidgetOf(&dlg)->font();
        EXPECT_TRUE(SameFace(shown, expected)) << shown.toString().toStdString();
        const std::vector<CWnd*> controls = ControlsOf(dlg);
        // Without the count, a walk that found no controls would let the loop below pass with
        // nothing checked.
        ASSERT_EQ(controls.size(), 12u);
        for (CWnd* c : controls)
            EXPECT_EQ(WidgetOf(c)->font(), shown) << "control " << c->GetDlgCtrlID();
        // The drop-down list opens in the box's font.
        auto* units = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_UNITS));
        units->AddString(L"mm");
        units->ShowDropDown(TRUE);
        auto* box = qobject_cast<QComboBox*>(WidgetOf(units));
        ASSERT_TRUE(box && box->view() && box->view()->isVisible());
        EXPECT_EQ(box->view()->font(), shown);
        units->ShowDropDown(FALSE);
        dlg.DestroyWindow();
    }
}

TEST_F(ControlFontTest, ControlsKeepTheirFontsWhenTheDialogsFontChangesOrTheyMoveToAnotherWindow)
{
    CDialog dlg(IDD_FORM);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    const QFont templateFont = WidgetOf(&dlg)->font();
    CFont own, big, other;
    // CreatePointFont takes tenths of a point: 120 is 12 pt, 180 is 18 pt and 140 is 14 pt.
    ASSERT_TRUE(own.CreatePointFont(120, L"Arial"));
    ASSERT_TRUE(big.CreatePointFont(180, L"Arial"));
    ASSERT_TRUE(other.CreatePointFont(140, L"Courier"));
    CWnd* name = dlg.GetDlgItem(IDC_NAME);
    name->SetFont(&own);
    const QFont ownFont = WidgetOf(name)->font();
    // If the two fonts were equal, the checks below could not tell a kept font from a lost one.
    ASSERT_NE(ownFont, templateFont);

    dlg.SetFont(&big);
    EXPECT_NE(WidgetOf(&dlg)->font(), templateFont);
    for (CWnd* c : ControlsOf(dlg))
        EXPECT_EQ(WidgetOf(c)->font(), c == name ? ownFont : templateFont) << "control " << c->GetDlgCtrlID();

    CDialog page(IDD_PAGE);
    ASSERT_TRUE(page.Create(IDD_PAGE, &dlg));
    // The page gets a third font, so a control that took over its new parent's font would differ
    // from both values expected below.
    page.SetFont(&other);
    CWnd* label = dlg.GetDlgItem(IDC_LABEL);
    label->SetParent(&page);
    name->SetParent(&page);
    EXPECT_EQ(WidgetOf(label)->font(), templateFont);
    EXPECT_EQ(WidgetOf(name)->font(), ownFont);
    dlg.DestroyWindow();
}

TEST_F(ControlFontTest, ComboGivenItsOwnFont_ItsListOpensInThatFont)
{
    CDialog dlg(IDD_FORM);
    ASSERT_TRUE(dlg.Create(IDD_FORM));
    dlg.ShowWindow(SW_SHOW);
    CFont own;
    ASSERT_TRUE(own.CreatePointFont(140, L"Arial"));
    auto* units = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_UNITS));
    auto* box = qobject_cast<QComboBox*>(WidgetOf(units));
    ASSERT_TRUE(box);
    const QFont before = box->font();
    // Set before the list has ever been opened, so the list has to pick the font up when it first
    // shows.
    units->SetFont(&own);
    EXPECT_NE(box->font(), before);
    units->AddString(L"mm");
    units->ShowDropDown(TRUE);
    ASSERT_TRUE(box->view() && box->view()->isVisible());
    EXPECT_EQ(box->view()->font(), box->font());
    units->ShowDropDown(FALSE);
    // A font given once the list is made reaches the list too.
    CFont other;
    ASSERT_TRUE(other.CreatePointFont(100, L"Courier"));
    units->SetFont(&other);
    // The list is closed here and not opened again: the new font must reach the existing view
    // straight from SetFont.
    EXPECT_EQ(box->view()->font(), box->font());
    dlg.DestroyWindow();
}
