// The check group box: its check box in the caption, greying what lies inside (or over the edge of) its frame, the
// single click notice from the group box's id, and enabling of the whole group.

#include "ControlsTestSupport.h"

#include <vector>

#include "controls/CheckGroupBox.h"

using namespace controls_test;

namespace {

const int kModule = 5;
// In dialog units the frame spans x 5 to 105 and y 5 to 65. The "Edge" label runs from x 95 to 125
// and so crosses the right side, "Outside" starts at y 80, below the frame, and field 1104 sits at
// y 15, close under the caption. Moving a control can change which case it stands for.
const char kScript[] = R"(
9501 DIALOG 0, 0, 140, 110
STYLE WS_POPUP | WS_CAPTION
CAPTION "Group"
FONT 8, "MS Sans Serif"
BEGIN
    GROUPBOX "Thermistor", 1100, 5, 5, 100, 60
    EDITTEXT 1101, 15, 30, 50, 12, WS_TABSTOP
    EDITTEXT 1104, 15, 15, 50, 8, WS_TABSTOP
    LTEXT "Edge", 1102, 95, 40, 30, 10
    PUSHBUTTON "Outside", 1103, 5, 80, 50, 14, WS_TABSTOP
END
)";

// These must match the ids in the script above.
enum { kGroup = 1100, kInside = 1101, kEdgeLabel = 1102, kOutside = 1103, kFirstRow = 1104 };

// Dialog that hosts the group box and records click notices. A range handler receives only the
// control id, so OnCommand keeps the sender's window for OnClicked to store with it.
class CGroupHost : public CDialog {
public:
    CCheckGroupBox m_group;
    std::vector<std::pair<UINT, LPARAM>> m_clicks; ///< (id, window) of the BN_CLICKED the dialog handled

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        // Attaches m_group to the plain GROUPBOX from the script while the dialog initialises; the
        // tests can use the check box only after that.
        DDX_Control(pDX, kGroup, m_group);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Must come before the base call, which dispatches to OnClicked.
        m_lastLParam = lParam;
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnClicked(UINT nId) { m_clicks.push_back({nId, m_lastLParam}); }
    DECLARE_MESSAGE_MAP()

private:
    LPARAM m_lastLParam = 0;
};

// The range also takes in the controls in and around the frame, so a notice sent under one of
// their ids would be recorded too and upset the counts.
BEGIN_MESSAGE_MAP(CGroupHost, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, 1100, 1103, &CGroupHost::OnClicked)
END_MESSAGE_MAP()

class CheckGroupBoxTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The template has to be installed before the dialog can be created from it.
        InstallTestResources(kModule, kScript);
        ASSERT_TRUE(CreateFromTestModule(m_host, kModule, 9501));
        platform::test::Run(0);
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        ControlsTest::TearDown();
    }
    // Reads the control's own enabled state. The controls in the frame are children of the dialog,
    // not of the group box, so each has to be disabled itself.
    bool Enabled(int id) { return m_host.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

    CGroupHost m_host;
};

TEST_F(CheckGroupBoxTest, Subclass_CheckBoxCarriesCaption_FrameKeepsAGapOfSpaces)
{
    CWnd* pCheck = m_host.m_group.GetDlgItem(CCheckGroupBox::kCheckBoxId);
    ASSERT_NE(nullptr, pCheck);
    CString text;
    pCheck->GetWindowText(text);
    EXPECT_EQ(CString(_T("Thermistor")), text);
    EXPECT_TRUE(pCheck->IsWindowVisible());
    m_host.m_group.GetWindowText(text);
    // The length is checked first because Trim below changes the string in place.
    EXPECT_GT(text.GetLength(), 0);
    EXPECT_EQ(CString(), text.Trim());
    EXPECT_TRUE(m_host.m_group.GetStyle() & WS_TABSTOP);
    Picture(&m_host, "CheckGroupBox");
}

TEST_F(CheckGroupBoxTest, SetCheck_GreysInsideAndOverlappingLabel_NotOutside_NoNotice)
{
    m_host.m_group.SetCheck(FALSE);
    EXPECT_FALSE(Enabled(kInside));
    EXPECT_FALSE(Enabled(kEdgeLabel));
    EXPECT_TRUE(Enabled(kOutside));
    EXPECT_EQ(0, m_host.m_group.GetCheck());
    Picture(&m_host, "CheckGroupBox_unchecked");

    m_host.m_group.SetCheck(TRUE);
    EXPECT_TRUE(Enabled(kInside));
    EXPECT_TRUE(Enabled(kEdgeLabel));
    EXPECT_EQ(BST_CHECKED, m_host.m_group.GetCheck());
    // The window message must agree with GetCheck, so that code treating the group box as an
    // ordinary button reads the same state.
    EXPECT_EQ(BST_CHECKED, (int)m_host.m_group.SendMessage(BM_GETCHECK));
    // Covers both SetCheck calls above: a change made by the program sends no notice, only a tap
    // does.
    EXPECT_TRUE(m_host.m_clicks.empty());
}

TEST_F(CheckGroupBoxTest, TapOnCheckBox_TogglesAndGreys_ParentGetsOneClickFromTheGroupBox)
{
    // A tap toggles, so the starting state is fixed first.
    m_host.m_group.SetCheck(TRUE);
    ASSERT_TRUE(platform::test::Click(&m_host.m_group, CCheckGroupBox::kCheckBoxId));
    EXPECT_EQ(0, m_host.m_group.GetCheck());
    EXPECT_FALSE(Enabled(kInside));
    EXPECT_FALSE(Enabled(kEdgeLabel));
    ASSERT_EQ(1u, m_host.m_clicks.size());
    EXPECT_EQ((UINT)kGroup, m_host.m_clicks[0].first);
    // The notice must carry the group box's window as well as its id, not those of the inner check
    // box that was tapped.
    EXPECT_EQ((LPARAM)m_host.m_group.m_hWnd, m_host.m_clicks[0].second);

    ASSERT_TRUE(platform::test::Click(&m_host.m_group, CCheckGroupBox::kCheckBoxId));
    EXPECT_EQ(BST_CHECKED, m_host.m_group.GetCheck());
    EXPECT_TRUE(Enabled(kInside));
    EXPECT_EQ(2u, m_host.m_clicks.size());
}

// A control right under the caption line (the first row of a small screen's frame) is not covered by the check box,
// which would otherwise be hidden under it.
TEST_F(CheckGroupBoxTest, CheckBox_NoTallerThanItsCaptionLine)
{
    CWnd* pCheck = m_host.m_group.GetDlgItem(CCheckGroupBox::kCheckBoxId);
    ASSERT_NE(nullptr, pCheck);
    CRect check, row, overlap;
    // Window rectangles are in screen coordinates, so the two can be compared although the
    // controls have different parents.
    pCheck->GetWindowRect(&check);
    m_host.GetDlgItem(kFirstRow)->GetWindowRect(&row);
    CRect group;
    m_host.m_group.GetWindowRect(&group);
    EXPECT_FALSE(overlap.IntersectRect(&check, &row))
        << check.top << " " << check.bottom << " " << row.top << " " << group.top;
    // A collapsed check box would pass the overlap test, so a minimum height is required too.
    EXPECT_GT(check.Height(), 8);
}

TEST_F(CheckGroupBoxTest, DisablingTheGroup_GreysCheckBoxAndInside_EnablingFollowsTheCheck)
{
    CWnd* pCheck = m_host.m_group.GetDlgItem(CCheckGroupBox::kCheckBoxId);
    ASSERT_NE(nullptr, pCheck);
    m_host.m_group.SetCheck(FALSE);
    m_host.m_group.EnableWindow(FALSE);
    EXPECT_FALSE(pCheck->IsWindowEnabled());
    EXPECT_FALSE(Enabled(kInside));
    m_host.m_group.EnableWindow(TRUE);
    EXPECT_TRUE(pCheck->IsWindowEnabled());
    EXPECT_FALSE(Enabled(kInside)); // unchecked: the inside stays grey

    // The inside is enabled only when the group is enabled and checked. This half repeats the
    // steps with the check set, and enabling the group now brings the inside back.
    m_host.m_group.SetCheck(TRUE);
    m_host.m_group.EnableWindow(FALSE);
    EXPECT_FALSE(Enabled(kInside));
    m_host.m_group.EnableWindow(TRUE);
    EXPECT_TRUE(Enabled(kInside));
    EXPECT_TRUE(Enabled(kOutside));
}

} // namespace
