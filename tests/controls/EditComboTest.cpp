// The sensor selector: typing renames the entry last chosen from the list, in place; the parent sees the selection
// changes only.

#include <gtest/gtest.h>

#include <vector>

#include "controls/AutoCompleteCombo.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"

namespace {

// The combo under test is a child of a small host window whose message map counts what reaches it.
// The tests pick and type through the driver, then compare the whole list with the expected one,
// so an added, lost or moved entry shows up at once. The state that ties picking to typing is
// m_nEditIndex, the entry that typed text overwrites; a pick sets it and callers may set it
// directly.
const int kComboId = 1011;

// The combo's parent: counts the notifications that reach its own message map.
class CComboHost : public CWnd {
public:
    int selChanges = 0;
    int closeUps = 0;
    int editUpdates = 0;

protected:
    void OnSelChange() { ++selChanges; }
    void OnCloseUp() { ++closeUps; }
    void OnEditUpdate() { ++editUpdates; }
    DECLARE_MESSAGE_MAP()
};

// Handlers for all three notifications are mapped, so a count of zero means the combo kept the
// message, not that nobody was listening.
BEGIN_MESSAGE_MAP(CComboHost, CWnd)
ON_CBN_SELCHANGE(kComboId, &CComboHost::OnSelChange)
ON_CBN_CLOSEUP(kComboId, &CComboHost::OnCloseUp)
ON_CBN_EDITUPDATE(kComboId, &CComboHost::OnEditUpdate)
END_MESSAGE_MAP()

class EditComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::test::UseVirtualClock(); // the rename's two short pauses per keystroke pass at once
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320), nullptr, 0));
        // CBS_DROPDOWN gives the combo an edit field; a CBS_DROPDOWNLIST style could not be typed
        // into.
        ASSERT_TRUE(m_combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, CRect(10, 10, 200, 150), &m_host,
                                   kComboId));
    }
    void TearDown() override
    {
        // The child is destroyed before its parent, and both before the driver is uninstalled.
        m_combo.DestroyWindow();
        m_host.DestroyWindow();
        platform::test::Uninstall();
    }
    std::vector<CString> Entries() const
    {
        std::vector<CString> v;
        for (int i = 0; i < m_combo.GetCount(); ++i) {
            CString s;
            m_combo.GetLBText(i, s);
            v.push_back(s);
        }
        return v;
    }

    CComboHost m_host;
    CAutoCompleteCombo m_combo;
};

using Texts = std::vector<CString>;

TEST_F(EditComboTest, AddItem_FillsInOrderAndShowsTheFirst)
{
    EXPECT_EQ(0, m_combo.AddItem(L"VW 1"));
    EXPECT_EQ(1, m_combo.AddItem(L"VW 2"));
    EXPECT_EQ(2, m_combo.AddItem(L"TH 3"));
    EXPECT_EQ((Texts{L"VW 1", L"VW 2", L"TH 3"}), Entries());
    // Adding later items leaves the selection on the first one.
    EXPECT_EQ(0, m_combo.GetCurSel());
    EXPECT_EQ(L"VW 1", platform::test::Text(&m_host, kComboId));
}

TEST_F(EditComboTest, TypingRenamesTheChosenEntryInPlace)
{
    m_combo.AddItem(L"VW 1");
    m_combo.AddItem(L"VW 2");
    m_combo.AddItem(L"TH 3");
    ASSERT_TRUE(platform::test::Pick(&m_host, kComboId, 2));
    EXPECT_EQ(2, m_combo.m_nEditIndex);
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L"Piezo A"));
    EXPECT_EQ((Texts{L"VW 1", L"VW 2", L"Piezo A"}), Entries());
    EXPECT_EQ(L"Piezo A", platform::test::Text(&m_host, kComboId));

    // Erasing the text leaves an empty entry at that place.
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L""));
    EXPECT_EQ((Texts{L"VW 1", L"VW 2", L""}), Entries());
}

TEST_F(EditComboTest, BeforeAnyChoiceTypingRenamesTheFirstEntry_MinusOneRenamesNothing)
{
    m_combo.AddItem(L"one");
    m_combo.AddItem(L"two");
    // Nothing has been picked, so this shows that the index starts at 0.
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L"uno"));
    EXPECT_EQ((Texts{L"uno", L"two"}), Entries());

    m_combo.m_nEditIndex = -1; // what the pages do before they refill the list
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L"dos"));
    EXPECT_EQ((Texts{L"uno", L"two"}), Entries());
}

TEST_F(EditComboTest, StaleIndexBeyondTheListNeverGrowsIt)
{
    m_combo.AddItem(L"one");
    m_combo.m_nEditIndex = 5;
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L"abc"));
    // With one entry, index 5 matches nothing: the typed text is neither appended nor written to
    // another entry.
    EXPECT_EQ((Texts{L"one"}), Entries());
}

TEST_F(EditComboTest, ParentSeesSelectionChangeButNotCloseUpOrEditUpdate)
{
    m_combo.AddItem(L"one");
    m_combo.AddItem(L"two");
    ASSERT_TRUE(platform::test::Pick(&m_host, kComboId, 1));
    ASSERT_TRUE(platform::test::Type(&m_host, kComboId, L"zwei"));
    // The one change comes from the pick. Rewriting the entry while typing must not raise another.
    EXPECT_EQ(1, m_host.selChanges);
    EXPECT_EQ(0, m_host.closeUps);
    EXPECT_EQ(0, m_host.editUpdates);
    // The rename still took place, although the host saw no edit update.
    EXPECT_EQ((Texts{L"one", L"zwei"}), Entries());
}

} // namespace
