// The order of the notices a person's taps and keys give the parent of a combo box, a list box and a list control,
// and what the control reads at each notice: the test driver's actions go through Qt's own event path (the combo's
// drop-down list included), as a person's do.

#include "UiTestSupport.h"

#include <functional>

#include "platform/Controls.h"

using namespace uitest;
namespace td = platform::test;

namespace {

// Performs one user action at a time on a window with two combo boxes, a list box, a list control
// and an edit, and compares the notices that reach the parent with an expected list. CNoticeHost
// writes a line of text while the notice is being handled, so the line shows what the control
// reads at that moment and not its final state. The fixture creates the controls, puts the focus
// on the edit and empties the log. The test rebuilds that fixture before each row of its table, so
// no row sees what an earlier one left behind.
enum : int { kDropList = 3100, kDropDown = 3101, kEntries = 3102, kRows = 3103, kOther = 3104 };

// The controls' parent: logs every command notice with the selection (and for combos the field's text) the control
// shows at that moment, and the list control's item changes.
class CNoticeHost : public CWnd {
public:
    std::vector<CString> log;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        CString s;
        // A control that is being destroyed can still send a notice when it is no longer found by
        // its number. That is logged by code and number alone, without reading the control.
        CWnd* control = GetDlgItem(id);
        if (!control) {
            s.Format(L"%u from %d while it goes", code, id);
        } else if (id == kDropList || id == kDropDown) {
            // The cast rests on the fixture, which creates both of these numbers as CComboBox
            // objects.
            auto* combo = static_cast<CComboBox*>(control);
            CString text;
            combo->GetWindowText(text);
            // Choosing the third entry gives, for example, CBN_SELCHANGE sel=2 "three".
            s.Format(L"%s sel=%d \"%s\"", Name(code, true), combo->GetCurSel(), (LPCTSTR)text);
        } else if (id == kEntries) {
            s.Format(L"%s sel=%d", Name(code, false), static_cast<CListBox*>(control)->GetCurSel());
        }
        // Command notices of the edit and of the list control leave the text empty and are not
        // logged.
        if (!s.IsEmpty())
            log.push_back(s);
        return CWnd::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->idFrom == (UINT_PTR)kRows) {
            // The code is tested before a field is read, because the structure behind lParam
            // depends on it: NM_CLICK is read as NMITEMACTIVATE, the item changes as NMLISTVIEW.
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            CString s;
            // LVIS_FOCUSED is 1 and LVIS_SELECTED is 2, so a row that gains both is logged as 0>3.
            // The mask keeps other state bits out of the text.
            const UINT kSelFocus = LVIS_SELECTED | LVIS_FOCUSED;
            if (hdr->code == LVN_ITEMCHANGING)
                s.Format(L"LVN_ITEMCHANGING %d", nm->iItem);
            else if (hdr->code == LVN_ITEMCHANGED)
                s.Format(L"LVN_ITEMCHANGED %d %X>%X", nm->iItem, nm->uOldState & kSelFocus, nm->uNewState & kSelFocus);
            else if (hdr->code == NM_CLICK)
                s.Format(L"NM_CLICK %d", reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem);
            if (!s.IsEmpty())
                log.push_back(s);
        }
        return CWnd::OnNotify(wParam, lParam, pResult);
    }

private:
    // The caller must say which kind of control sent the code, since the numbers overlap: 4 is
    // CBN_KILLFOCUS for a combo box but LBN_SETFOCUS for a list box.
    static LPCTSTR Name(UINT code, bool combo)
    {
        if (!combo) {
            switch (code) {
            case LBN_SELCHANGE:
                return L"LBN_SELCHANGE";
            case LBN_SETFOCUS:
                return L"LBN_SETFOCUS";
            case LBN_KILLFOCUS:
                return L"LBN_KILLFOCUS";
            default:
                return L"LBN_?";
            }
        }
        switch (code) {
        case CBN_SELCHANGE:
            return L"CBN_SELCHANGE";
        case CBN_SELENDOK:
            return L"CBN_SELENDOK";
        case CBN_CLOSEUP:
            return L"CBN_CLOSEUP";
        case CBN_DROPDOWN:
            return L"CBN_DROPDOWN";
        case CBN_EDITUPDATE:
            return L"CBN_EDITUPDATE";
        case CBN_EDITCHANGE:
            return L"CBN_EDITCHANGE";
        case CBN_SETFOCUS:
            return L"CBN_SETFOCUS";
        case CBN_KILLFOCUS:
            return L"CBN_KILLFOCUS";
        default:
            // A code not listed above still gets a line, so an unexpected notice makes the
            // comparison fail instead of passing unseen.
            return L"CBN_?";
        }
    }
};

// The members are public because the table's lambdas reach them through a NoticeOrderTest
// reference, which protected access would refuse even inside the derived test class.
class NoticeOrderTest : public UiTest {
public:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 240, 320), nullptr, 0));
        ASSERT_TRUE(m_dropList.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD | WS_VISIBLE, CRect(4, 4, 120, 100),
                                      &m_host, kDropList));
        ASSERT_TRUE(m_dropDown.Create(CBS_DROPDOWN | WS_VSCROLL | WS_CHILD | WS_VISIBLE, CRect(4, 30, 120, 130),
                                      &m_host, kDropDown));
        ASSERT_TRUE(m_entries.Create(LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE,
                                     CRect(4, 60, 120, 140), &m_host, kEntries));
        ASSERT_TRUE(m_rows.Create(LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_CHILD | WS_VISIBLE,
                                  CRect(4, 150, 200, 250), &m_host, kRows));
        ASSERT_TRUE(m_other.Create(ES_AUTOHSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE, CRect(130, 4, 230, 20), &m_host,
                                   kOther));
        for (LPCTSTR s : {L"one", L"two", L"three"}) {
            m_dropList.AddString(s);
            m_dropDown.AddString(s);
            m_entries.AddString(s);
        }
        m_rows.InsertColumn(0, L"Name", LVCFMT_LEFT, 120);
        for (int i = 0; i < 3; ++i)
            m_rows.InsertItem(i, i == 0 ? L"one" : i == 1 ? L"two" : L"three");
        // Entry 0 is chosen beforehand, so the row that taps entry 0 of the list box again expects
        // no LBN_SELCHANGE.
        m_dropList.SetCurSel(0);
        m_dropDown.SetCurSel(0);
        m_entries.SetCurSel(0);
        // The focus starts on a control that is not logged, so the first action on another control
        // shows its SETFOCUS notice.
        ASSERT_TRUE(td::Focus(&m_host, kOther));
        td::Run(0);
        // Must come last: filling the controls, moving the focus and the pump above may all have
        // logged something.
        m_host.log.clear();
    }
    void TearDown() override
    {
        // Takes the child windows with it. The C++ objects stay, and the next SetUp creates new
        // windows for them.
        m_host.DestroyWindow();
        UiTest::TearDown();
    }

    CNoticeHost m_host;
    CComboBox m_dropList, m_dropDown;
    CListBox m_entries;
    CListCtrl m_rows;
    CEdit m_other;
};

} // namespace

TEST_F(NoticeOrderTest, EachActionNotifiesInTheOrderAPersonsDoes)
{
    using Log = std::vector<CString>;
    struct Case {
        const char* what;
        // Takes the fixture as an argument because the lambdas capture nothing.
        std::function<void(NoticeOrderTest&)> act;
        Log expected;
    } cases[] = {
        {"drop-down list: the list opened with the arrow, an entry tapped",
         [](NoticeOrderTest& t) {
             // The index counts from 0, so 2 is "three".
             ASSERT_TRUE(td::Pick(&t.m_host, kDropList, 2));
             td::Run(0); // nothing more follows: the combo keeps the focus
         },
         {L"CBN_SETFOCUS sel=0 \"one\"", L"CBN_DROPDOWN sel=0 \"one\"", L"CBN_SELCHANGE sel=2 \"three\"",
          L"CBN_SELENDOK sel=2 \"three\"", L"CBN_CLOSEUP sel=2 \"three\""}},
        {"drop-down combo: the list opened with the arrow, an entry tapped",
         [](NoticeOrderTest& t) {
             ASSERT_TRUE(td::Pick(&t.m_host, kDropDown, 1));
             td::Run(0);
         },
         {L"CBN_SETFOCUS sel=0 \"one\"", L"CBN_DROPDOWN sel=0 \"one\"", L"CBN_SELCHANGE sel=1 \"two\"",
          L"CBN_SELENDOK sel=1 \"two\"", L"CBN_CLOSEUP sel=1 \"two\""}},
        {"drop-down combo: typing in its field (Ctrl+A first) notifies each key",
         [](NoticeOrderTest& t) { ASSERT_TRUE(td::Type(&t.m_host, kDropDown, L"ab")); },
         {L"CBN_SETFOCUS sel=0 \"one\"", L"CBN_EDITUPDATE sel=0 \"a\"", L"CBN_EDITCHANGE sel=0 \"a\"",
          L"CBN_EDITUPDATE sel=0 \"ab\"", L"CBN_EDITCHANGE sel=0 \"ab\""}},
        {"drop-down combo: leaving the field with another entry's text chooses nothing",
         [](NoticeOrderTest& t) {
             ASSERT_TRUE(td::Type(&t.m_host, kDropDown, L"two"));
             // Drops the notices of the typing, leaving just those of the focus change to compare.
             // The typed "two" is an entry's text, yet the selection is expected to stay at 0.
             t.m_host.log.clear();
             ASSERT_TRUE(td::Focus(&t.m_host, kOther));
         },
         {L"CBN_KILLFOCUS sel=0 \"two\""}},
        {"drop-down list: the list opened and closed with Escape",
         [](NoticeOrderTest& t) {
             ASSERT_TRUE(td::Focus(&t.m_host, kDropList));
             // Opens the list from code, and the row expects the same CBN_DROPDOWN as from the
             // arrow. Escape then closes it with no CBN_SELCHANGE or CBN_SELENDOK.
             t.m_dropList.ShowDropDown(TRUE);
             ASSERT_TRUE(td::PressKey(VK_ESCAPE, &t.m_dropList));
             td::Run(0);
         },
         {L"CBN_SETFOCUS sel=0 \"one\"", L"CBN_DROPDOWN sel=0 \"one\"", L"CBN_CLOSEUP sel=0 \"one\""}},
        {"list box: an entry tapped",
         [](NoticeOrderTest& t) { ASSERT_TRUE(td::Pick(&t.m_host, kEntries, 2)); },
         {L"LBN_SETFOCUS sel=0", L"LBN_SELCHANGE sel=2"}},
        {"list box: the chosen entry tapped again",
         [](NoticeOrderTest& t) { ASSERT_TRUE(td::Pick(&t.m_host, kEntries, 0)); },
         {L"LBN_SETFOCUS sel=0"}},
        {"list control: a row tapped",
         [](NoticeOrderTest& t) { ASSERT_TRUE(td::ClickListItem(&t.m_host, kRows, 1)); },
         {L"LVN_ITEMCHANGED 1 0>3", L"NM_CLICK 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown goes first because the test framework has already run SetUp once. The
        // framework's own TearDown later matches the last SetUp of the loop, so the calls stay
        // paired.
        TearDown();
        SetUp();
        // An ASSERT that fails inside the lambda leaves the lambda alone, so the comparison below
        // still runs and shows how far the action got.
        c.act(*this);
        // Compares number, order and text, so an extra notice fails as surely as a missing one.
        EXPECT_EQ(m_host.log, c.expected);
    }
}
