// The owner-drawn icon button: what subclassing keeps of the template style, its faces and frames, hover, check mode,
// the popup menu and the link, and where the focus goes when it is disabled.

#include "ControlsTestSupport.h"

#include <vector>

#include "controls/IconButton.h"
#include "platform/Shell.h"

using namespace controls_test;

namespace {

// Key under which this script is installed. The same number has to reach InstallTestResources,
// CreateFromTestModule and TestModule, or the dialog and the menu are looked up in another script;
// the tab and progress tests use 2 and 3.
const int kModule = 1;
// The control ids run from 1001 to 1008 without a gap, because the host turns an id into an array
// index by subtraction. Menu 9102 holds a single popup, so its first submenu is the one with
// commands 9110 and 9111.
const char kScript[] = R"(
9101 DIALOG 0, 0, 120, 100
STYLE WS_POPUP | WS_CAPTION
CAPTION "Buttons"
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON "Push", 1001, 5, 5, 50, 14, WS_TABSTOP
    DEFPUSHBUTTON "Default", 1002, 60, 5, 50, 14, WS_TABSTOP
    AUTOCHECKBOX "Check", 1003, 5, 25, 50, 14, WS_TABSTOP
    CHECKBOX "Plain check", 1004, 60, 25, 50, 14, WS_TABSTOP
    PUSHBUTTON "Flat", 1005, 5, 45, 50, 14, WS_TABSTOP
    PUSHBUTTON "", 1006, 60, 45, 50, 20, WS_TABSTOP
    EDITTEXT 1007, 5, 70, 50, 12, WS_TABSTOP
    PUSHBUTTON "Menu", 1008, 60, 70, 50, 14, WS_TABSTOP
END

9102 MENU
BEGIN
    POPUP "Actions"
    BEGIN
        MENUITEM "First", 9110
        MENUITEM "Second", 9111
    END
END
)";

// kCount covers all eight controls, the edit field included, so that index = id - kFirst holds for
// each of them: 1008 is slot 7, and the edit field's slot 6 is left unused.
enum { kFirst = 1001, kCount = 8, kEdit = 1007 };

// The dialog under test. DoDataExchange binds the template's buttons to m_btn, and from then on
// what they send comes back through OnCommand, which sorts out the menu commands, and through the
// message map, which records the clicks. A test compares the two vectors with the exact sequence
// it expects.
class CButtonHost : public CDialog {
public:
    CIconButton m_btn[kCount];
    std::vector<UINT> m_clicks;   ///< BN_CLICKED seen by the dialog's own handler
    std::vector<UINT> m_commands; ///< menu commands (no control window)

    // Takes ids 1001 to 1008 without a range check. For 1007 it gives a button object that has no
    // window.
    CIconButton& Button(int nId) { return m_btn[nId - kFirst]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        // The edit field is skipped: it must stay an ordinary text field, since the tests park the
        // focus there and type into it.
        for (int i = 0; i < kCount; ++i)
            if (kFirst + i != kEdit)
                DDX_Control(pDX, kFirst + i, m_btn[i]);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // A menu command arrives with a zero lParam, while a control's notification carries its
        // window handle there. Without this test each button click would also count as a menu
        // command.
        if (lParam == 0)
            m_commands.push_back(LOWORD(wParam));
        // The base class dispatches to the message map; if this call were left out, OnClickedRange
        // would never run and m_clicks would stay empty.
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnClickedRange(UINT nId) { m_clicks.push_back(nId); }
    DECLARE_MESSAGE_MAP()
};

// The range below is written as literal ids and has to span the template: a button added as 1009
// would be clicked without being recorded.
BEGIN_MESSAGE_MAP(CButtonHost, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 1001, 1008, &CButtonHost::OnClickedRange)
END_MESSAGE_MAP()

class IconButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The script has to be installed before the next line asks for dialog 9101 from it.
        InstallTestResources(kModule, kScript);
        ASSERT_TRUE(CreateFromTestModule(m_host, kModule, 9101));
        // The focus away from the buttons, so that only the tests give it to one.
        platform::test::Focus(&m_host, kEdit);
        platform::test::Run(0);
    }
    void TearDown() override
    {
        // The window goes while m_host, a member of the fixture, is still alive, and before the
        // base class takes its own set-up down.
        m_host.DestroyWindow();
        ControlsTest::TearDown();
    }
    // Invalidate only marks the window; UpdateWindow then sends WM_PAINT at once. A pixel read
    // without this after a state change could still show the previous face.
    static void Repaint(CWnd& wnd)
    {
        wnd.Invalidate();
        wnd.UpdateWindow();
    }
    // Pixels count from zero, so the bottom right corner of a button is (cx - 1, cy - 1).
    static CSize SizeOf(CWnd& wnd)
    {
        CRect rc;
        wnd.GetClientRect(&rc);
        return rc.Size();
    }

    CButtonHost m_host;
    // The expected colours come from the system and not from literals, so the pixel tests hold
    // under whichever colour scheme is set.
    const COLORREF m_face = GetSysColor(COLOR_BTNFACE);
    const COLORREF m_highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF m_shadow = GetSysColor(COLOR_BTNSHADOW);
};

// Once subclassed, every button has BS_OWNERDRAW in its type bits, so the window style no longer
// tells a check box from a push button. The object has to remember the template's type, and this
// table checks that memory beside the style.
TEST_F(IconButtonTest, Subclass_TemplateStyles_GiveTypeDefaultAndCheckMode)
{
    struct Case {
        int id;
        int type;
        BOOL isDefault;
        BOOL checkMode;
    };
    const Case cases[] = {
        {1001, BS_PUSHBUTTON, FALSE, FALSE},
        {1002, BS_PUSHBUTTON, TRUE, FALSE}, // a default push button counts as a push button that is default
        {1003, BS_AUTOCHECKBOX, FALSE, TRUE},
        {1004, BS_CHECKBOX, FALSE, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CIconButton& b = m_host.Button(c.id);
        EXPECT_EQ(c.type, b.GetButtonType());
        EXPECT_EQ(c.isDefault, b.IsDefaultButton());
        EXPECT_EQ(c.checkMode, b.IsCheckMode());
        EXPECT_EQ((DWORD)BS_OWNERDRAW, b.GetStyle() & BS_TYPEBITS);
    }
}

TEST_F(IconButtonTest, SetStyle_DefaultTypeKeepsDefault_PushTypeClearsIt_StaysOwnerDrawn)
{
    CIconButton& b = m_host.Button(1002);
    b.SetButtonStyle(BS_DEFPUSHBUTTON);
    EXPECT_TRUE(b.IsDefaultButton());
    // WM_GETDLGCODE is how the dialog manager finds out which button is the default one, so the
    // answer has to follow the object's state and not the owner-draw style, which knows no
    // default.
    EXPECT_TRUE(b.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, b.GetStyle() & BS_TYPEBITS);

    b.SetButtonStyle(BS_PUSHBUTTON);
    EXPECT_FALSE(b.IsDefaultButton());
    EXPECT_TRUE(b.SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, b.GetStyle() & BS_TYPEBITS);
}

TEST_F(IconButtonTest, CheckMode_EveryClickToggles_DrawsPressed_ParentSeesEachClick)
{
    CIconButton& b = m_host.Button(1003);
    // With flat mode off the frame is drawn at rest as well, so the corner pixel can tell raised
    // from sunken without the pointer over the button.
    b.SetFlat(FALSE, TRUE);
    const int expected[] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform::test::Click(&m_host, 1003));
        platform::test::Run(0);
        EXPECT_EQ(expected[i], b.GetCheck());
        Repaint(b);
        // Checked: sunken frame (shadow at the top left); unchecked: raised (highlight there). A tapped button may
        // hold the focus, which puts a black frame around it.
        const int o = CWnd::GetFocus() == &b ? 1 : 0;
        // After the first tap the check is 1 and the corner shows the shadow colour; after the
        // second it is 0 and shows the highlight. With the focus the same pixel is looked for at
        // (1, 1) instead of (0, 0).
        EXPECT_EQ(expected[i] ? m_shadow : m_highlight, platform::test::GrabPixel(&b, o, o)) << i;
    }
    EXPECT_EQ(std::vector<UINT>({1003, 1003, 1003}), m_host.m_clicks);
}

TEST_F(IconButtonTest, ThreeD_RaisedAtRest_SunkenPushed_BlackFrameWhenDefaultOrFocused)
{
    CIconButton& push = m_host.Button(1001);
    push.SetFlat(FALSE, TRUE);
    Repaint(push);
    const CSize s = SizeOf(push);
    EXPECT_EQ(m_highlight, platform::test::GrabPixel(&push, 0, 0));
    EXPECT_EQ(m_shadow, platform::test::GrabPixel(&push, s.cx - 1, s.cy - 1));
    // Two pixels in from the left edge and at half height lies past the frame, so the plain face
    // colour must show there.
    EXPECT_EQ(m_face, platform::test::GrabPixel(&push, 2, s.cy / 2));

    // SetState changes only the pushed look and sends no click, so the sunken frame can be
    // examined for as long as needed.
    push.SetState(TRUE);
    Repaint(push);
    EXPECT_EQ(m_shadow, platform::test::GrabPixel(&push, 0, 0));
    EXPECT_EQ(m_highlight, platform::test::GrabPixel(&push, s.cx - 1, s.cy - 1));
    // Released again because the last part of the test expects this button raised inside its focus
    // frame.
    push.SetState(FALSE);

    CIconButton& def = m_host.Button(1002);
    def.SetFlat(FALSE, TRUE);
    Repaint(def);
    // The black frame takes the outermost pixel and pushes the raised frame one pixel inwards:
    // black at (0, 0), highlight at (1, 1). The focused push button below must show the same
    // layout.
    EXPECT_EQ(RGB(0, 0, 0), platform::test::GrabPixel(&def, 0, 0));
    EXPECT_EQ(m_highlight, platform::test::GrabPixel(&def, 1, 1));

    ASSERT_TRUE(platform::test::Focus(&m_host, 1001));
    Repaint(push);
    EXPECT_EQ(RGB(0, 0, 0), platform::test::GrabPixel(&push, 0, 0));
    EXPECT_EQ(m_highlight, platform::test::GrabPixel(&push, 1, 1));
    Picture(&m_host, "IconButtons");
}

TEST_F(IconButtonTest, Flat_FrameOnlyWhileHovered_LeavingRemovesItOnTheNextTick)
{
    CIconButton& b = m_host.Button(1005);
    ASSERT_TRUE(b.IsFlat());
    Repaint(b);
    // A flat button at rest has no frame, so even its corner pixel has the face colour.
    EXPECT_EQ(m_face, platform::test::GrabPixel(&b, 0, 0));

    platform::test::MovePointer(&b, 5, 5);
    Repaint(b);
    EXPECT_TRUE(b.IsHovered());
    EXPECT_EQ(m_highlight, platform::test::GrabPixel(&b, 0, 0));

    // The pointer goes elsewhere; the hover timer (50 ms) notices on its next tick. The margin is wide so that a
    // loaded machine that delivers the tick late still passes.
    CRect rc;
    // Screen coordinates, as SetCursorPos needs them.
    b.GetWindowRect(&rc);
    ::SetCursorPos(rc.right + 30, rc.bottom + 30);
    // 300 ms leaves room for six ticks of 50 ms, where one is enough.
    platform::test::Run(300);
    Repaint(b);
    EXPECT_FALSE(b.IsHovered());
    EXPECT_EQ(m_face, platform::test::GrabPixel(&b, 0, 0));
}

TEST_F(IconButtonTest, Setters_BadColourIndexAndAlignment_AreRefusedAndChangeNothing)
{
    CIconButton& b = m_host.Button(1001);
    COLORREF before = 0, after = 0;
    // Index 5 is still accepted and 6 is refused with 3. The value read here is compared
    // afterwards, to show that the refused call did not spill into the neighbouring entry.
    ASSERT_EQ(0u, b.GetColor(5, &before));
    EXPECT_EQ(3u, b.SetColor(6, RGB(1, 2, 3)));
    EXPECT_EQ(3u, b.GetColor(6, &after));
    EXPECT_EQ(0u, b.GetColor(5, &after));
    EXPECT_EQ(before, after);

    // 2 is accepted first, so that the refused 3 has a known value to leave in place.
    EXPECT_EQ(0u, b.SetIconAlign(2));
    EXPECT_EQ(4u, b.SetIconAlign(3));
    EXPECT_EQ(2, b.GetIconAlign());
}

TEST_F(IconButtonTest, Icons_SlotByState_ActiveIconAloneServesEveryState)
{
    CIconButton& b = m_host.Button(1006);
    b.SetFlat(FALSE, TRUE);
    // Only the active icon: the same one at rest, pressed and disabled.
    b.SetIcons(133, CSize(16, 16));
    Repaint(b);
    ASSERT_EQ(0, b.GetLastIconSlot()) << "icon 133 of the program's resources";
    b.SetState(TRUE);
    Repaint(b);
    EXPECT_EQ(0, b.GetLastIconSlot());
    b.SetState(FALSE);
    b.EnableWindow(FALSE);
    Repaint(b);
    EXPECT_EQ(0, b.GetLastIconSlot());
    // Enabled again so that the second half starts from the same resting state as the first.
    b.EnableWindow(TRUE);

    // Active and inactive icons: a 3-D button at rest shows the inactive one, pressed the active one; disabled
    // without a disabled icon falls back to the active one.
    b.SetIcons(133, CSize(16, 16), 139, CSize(16, 16));
    Repaint(b);
    EXPECT_EQ(1, b.GetLastIconSlot());
    b.SetState(TRUE);
    Repaint(b);
    EXPECT_EQ(0, b.GetLastIconSlot());
    // Released before disabling: otherwise slot 0 could come from the pressed state and would
    // prove nothing about the fallback.
    b.SetState(FALSE);
    b.EnableWindow(FALSE);
    Repaint(b);
    EXPECT_EQ(0, b.GetLastIconSlot());
}

TEST_F(IconButtonTest, PopupMenu_ClickOpensFirstSubmenu_CommandGoesToOwner_ParentSeesClick)
{
    CIconButton& b = m_host.Button(1008);
    // SetPopupMenu is given only a menu id, so the resource handle must point at the test module
    // while it runs. 4242 is not in the script and gives 1; 9102 is and gives 0. The handle is put
    // back straight after.
    AfxSetResourceHandle(TestModule(kModule));
    EXPECT_EQ(1u, b.SetPopupMenu(4242, m_host.m_hWnd));
    EXPECT_EQ(0u, b.SetPopupMenu(9102, m_host.m_hWnd));
    AfxSetResourceHandle(AfxGetInstanceHandle());

    // The answer has to be queued before the click, because the click itself opens the menu.
    platform::test::AnswerNextMenu(9111);
    ASSERT_TRUE(platform::test::Click(&m_host, 1008));
    platform::test::Run(0); // the chosen command arrives as a posted WM_COMMAND
    const auto menus = platform::test::MenusShown();
    ASSERT_FALSE(menus.empty());
    // The two entries, and not "Actions", show that the popup was opened and not the menu bar
    // around it.
    EXPECT_EQ(std::vector<CString>({_T("First"), _T("Second")}), menus.back());
    EXPECT_EQ(std::vector<UINT>({9111}), m_host.m_commands);
    EXPECT_EQ(std::vector<UINT>({1008}), m_host.m_clicks);
}

TEST_F(IconButtonTest, Link_ClickOpensItWithTheShell)
{
    CIconButton& b = m_host.Button(1001);
    b.SetLink(_T("\\My Documents\\Morvane\\readme.txt"));
    // Cleared after the link is set and just before the click, so the single recorded call can
    // only come from the click.
    platform::ClearShellCalls();
    ASSERT_TRUE(platform::test::Click(&m_host, 1001));
    const auto calls = platform::GetShellCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(CString(_T("Open")), calls[0].name);
    EXPECT_EQ(CString(_T("\\My Documents\\Morvane\\readme.txt")), calls[0].text);
    EXPECT_EQ(std::vector<UINT>({1001}), m_host.m_clicks);
}

TEST_F(IconButtonTest, Disable_FocusedButtonHandsFocusOn_CaptionEmbossed_FieldBeingTypedKeepsIt)
{
    // Highlight-coloured pixels inside the frame: only an embossed (disabled) caption has them.
    auto embossed = [this](CIconButton& b) {
        Repaint(b);
        const CSize s = SizeOf(b);
        const platform::test::Picture picture = platform::test::GrabPicture(&b);
        int n = 0;
        // The middle third of the height and three pixels off each side keep the
        // highlight-coloured frame out of the count: on a button 30 pixels high, rows 10 to 19 are
        // read.
        for (int y = s.cy / 3; y < 2 * s.cy / 3; ++y) // the caption's middle rows
            for (int x = 3; x < s.cx - 3; ++x)
                n += picture.Pixel(x, y) == m_highlight ? 1 : 0;
        return n;
    };
    m_host.Button(1001).SetFlat(FALSE, TRUE);
    EXPECT_EQ(0, embossed(m_host.Button(1001)));

    ASSERT_TRUE(platform::test::Focus(&m_host, 1001));
    // The focused button is disabled, and a disabled window cannot take keys, so the focus must
    // move on to 1002, the next tab stop.
    m_host.Button(1001).EnableWindow(FALSE);
    EXPECT_GT(embossed(m_host.Button(1001)), 0);
    CWnd* pFocus = CWnd::GetFocus();
    ASSERT_NE(nullptr, pFocus);
    EXPECT_EQ(m_host.GetDlgItem(1002)->m_hWnd, pFocus->m_hWnd);

    // Typing puts the focus in the edit field. Disabling 1002, which does not hold it, must then
    // leave it there, or the user would lose the field in mid-entry.
    ASSERT_TRUE(platform::test::Type(&m_host, kEdit, _T("12")));
    m_host.Button(1002).EnableWindow(FALSE);
    pFocus = CWnd::GetFocus();
    ASSERT_NE(nullptr, pFocus);
    EXPECT_EQ(m_host.GetDlgItem(kEdit)->m_hWnd, pFocus->m_hWnd);
}

} // namespace
