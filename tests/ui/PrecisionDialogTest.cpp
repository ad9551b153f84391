// The two display precision dialogs as a user works them: what each shows for the values its opener hands in, and
// what comes back after OK or Cancel.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Controls.h"
#include "platform/TestDriver.h"
#include "ui/tools/DlgPrecision.h"
#include "ui/tools/SensorToolDialogs.h"

using namespace precision_dialog;
using platform::test::Click;
using platform::test::Type;

namespace {

// Runs both precision dialogs through one table of cases and takes pictures of them on both
// screens. A case hands a mode and a digit count to the dialog, lets a scripted user click and
// type, closes it and compares the members left behind. RunCase does this for either dialog type,
// because both keep their values in m_nMode and m_nDigits. The picture tests use the shell fixture
// instead, since they need its screens and text checks.
class PrecisionDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::test::Install();
        platform::test::UseVirtualClock();
    }
    void TearDown() override
    {
        EXPECT_TRUE(platform::test::MissingTemplates().empty());
        platform::test::Run(0);
        platform::test::Uninstall();
    }
};

// One scripted visit to a dialog. After Cancel, modeOut and digitsOut repeat the values handed in;
// after OK they are what the dialog made of the input.
struct PrecisionCase {
    const char* name;
    bool sensors;         ///< CDlgPrecisionSensors instead of CDlgPrecision
    int modeIn, digitsIn; ///< what the opener hands in
    int shownChecked;     ///< the one mode button checked at the start
    int click;            ///< a mode button the user taps (0: none)
    const wchar_t* typed; ///< text typed into the digits edit (null: none)
    int closeWith;        ///< IDOK or IDCANCEL
    int modeOut, digitsOut;
};

// The mode buttons each dialog has.
std::vector<int> Buttons(bool sensors)
{
    // The sensors dialog has no Auto button, so a handed-in Auto has no button of its own and
    // shows as Fixed.
    if (sensors)
        return {IDC_FIXED, IDC_MANUAL, IDC_SCIENTIFIC};
    return {IDC_FIXED, IDC_AUTO, IDC_MANUAL, IDC_SCIENTIFIC};
}

template <class Dlg> int RunCase(Dlg& dlg, const PrecisionCase& c)
{
    // The members are set before DoModal, since the dialog fills its controls from them as it
    // opens.
    dlg.m_nMode = c.modeIn;
    dlg.m_nDigits = c.digitsIn;
    // DoModal returns only after the dialog has closed, so all checks and input are set up
    // beforehand and run while it is open.
    platform::test::OnNextModal([&](CWnd* p) {
        for (const int id : Buttons(c.sensors)) {
            CButton* b = dynamic_cast<CButton*>(p->GetDlgItem(id));
            ASSERT_NE(b, nullptr) << id;
            // Compares every button, not just the expected one, so a second checked button fails
            // as well.
            EXPECT_EQ(b->GetCheck() == BST_CHECKED, id == c.shownChecked) << "button " << id;
        }
        if (c.sensors) {
            EXPECT_EQ(p->GetDlgItem(IDC_AUTO), nullptr); // the logger's format cannot hold Auto
        }
        CString digits;
        digits.Format(L"%d", c.digitsIn);
        EXPECT_EQ(platform::test::Text(p, IDC_DIGITS), digits);
        // The mode is clicked before the digits are typed, so the typed text is the last word on
        // the count.
        if (c.click) {
            EXPECT_TRUE(Click(p, c.click));
        }
        if (c.typed) {
            EXPECT_TRUE(Type(p, IDC_DIGITS, c.typed));
        }
        EXPECT_TRUE(Click(p, c.closeWith));
    });
    return (int)dlg.DoModal();
}

TEST_F(PrecisionDialogTest, ShowsTheHandedValuesAndGivesBackWhatTheUserChose)
{
    // The digits are read from the front: " 6dp" gives 6, while "x3" and "-3" give 0 because no
    // digit comes first. Larger counts end at 7, as for 12 and for a number too big for an int. A
    // mode without a button, such as 9 or Auto in the sensors dialog, shows Fixed and comes back
    // as Fixed after OK.
    const PrecisionCase cases[] = {
        {"scientific shown alone", false, PRECISION_SCIENTIFIC, 4, IDC_SCIENTIFIC, 0, nullptr, IDOK,
         PRECISION_SCIENTIFIC, 4},
        {"auto", false, PRECISION_AUTO, 2, IDC_AUTO, 0, nullptr, IDOK, PRECISION_AUTO, 2},
        {"unknown mode shows fixed, returns 0", false, 9, 3, IDC_FIXED, 0, nullptr, IDOK, PRECISION_FIXED, 3},
        {"manual chosen, 12 typed beyond the arrows gives the largest", false, PRECISION_FIXED, 2, IDC_FIXED,
         IDC_MANUAL, L"12", IDOK, PRECISION_MANUAL, 7},
        {"sensors: a huge count gives the largest", true, PRECISION_MANUAL, 5, IDC_MANUAL, 0, L"99999999999", IDOK,
         PRECISION_MANUAL, 7},
        {"a letter gives 0 digits", false, PRECISION_MANUAL, 5, IDC_MANUAL, 0, L"x3", IDOK, PRECISION_MANUAL, 0},
        {"a sign is no digit", false, PRECISION_MANUAL, 5, IDC_MANUAL, 0, L"-3", IDOK, PRECISION_MANUAL, 0},
        {"leading digits", false, PRECISION_MANUAL, 5, IDC_MANUAL, 0, L" 6dp", IDOK, PRECISION_MANUAL, 6},
        {"cancel keeps the opener's values", false, PRECISION_AUTO, 3, IDC_AUTO, IDC_SCIENTIFIC, L"7", IDCANCEL,
         PRECISION_AUTO, 3},
        {"sensors: auto shows fixed, returns 0", true, PRECISION_AUTO, 2, IDC_FIXED, 0, nullptr, IDOK, PRECISION_FIXED,
         2},
        {"sensors: manual to scientific", true, PRECISION_MANUAL, 5, IDC_MANUAL, IDC_SCIENTIFIC, nullptr, IDOK,
         PRECISION_SCIENTIFIC, 5},
        {"sensors: scientific to fixed", true, PRECISION_SCIENTIFIC, 1, IDC_SCIENTIFIC, IDC_FIXED, L"4", IDOK,
         PRECISION_FIXED, 4},
        {"sensors: cancel", true, PRECISION_MANUAL, 5, IDC_MANUAL, IDC_FIXED, L"1", IDCANCEL, PRECISION_MANUAL, 5},
    };
    for (const PrecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied out of the dialog, whose type and lifetime are limited to its branch, so that one
        // set of checks serves both.
        int result = 0, mode = 0, digits = 0;
        if (c.sensors) {
            CDlgPrecisionSensors dlg;
            result = RunCase(dlg, c);
            mode = dlg.m_nMode;
            digits = dlg.m_nDigits;
        } else {
            CDlgPrecision dlg;
            result = RunCase(dlg, c);
            mode = dlg.m_nMode;
            digits = dlg.m_nDigits;
        }
        // DoModal gives back the id of the closing button, so this also shows that the dialog was
        // closed by that click and not otherwise.
        EXPECT_EQ(result, c.closeWith);
        EXPECT_EQ(mode, c.modeOut);
        EXPECT_EQ(digits, c.digitsOut);
    }
}

} // namespace

#include "ShellTestSupport.h"

namespace {

class PrecisionPictures : public shell_test::ShellTest {
protected:
    // Every visible text of the dialog shows whole (the rule under the heading included) and no control stands out.
    static void ExpectTextsWhole(CWnd* pDlg)
    {
        // Walks the direct children in window order until no sibling is left.
        for (CWnd* c = pDlg->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            CString text;
            c->GetWindowText(text);
            // Id -1 is the usual one for static texts, so edits and buttons are passed over.
            // Hidden and empty texts are skipped too. The second argument tells whether the text
            // may wrap: it may unless the static has the no-word-wrap style.
            if (c->GetDlgCtrlID() == -1 && c->IsWindowVisible() && !text.IsEmpty())
                ExpectTextFits(c, (c->GetStyle() & SS_TYPEMASK) != SS_LEFTNOWORDWRAP);
        }
        ExpectControlsInsideAndApart(pDlg);
    }
};

TEST_F(PrecisionPictures, BothDialogs_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "_240x320" : "_480x640";
        // Taking CDialog& lets one helper serve both dialog classes.
        auto show = [&](CDialog& dlg, const std::string& name) {
            platform::test::OnNextModal([&](CWnd* p) {
                Picture(p, (name + screen).c_str());
                ExpectTextsWhole(p);
                // The picture and the checks come first, because Cancel closes the dialog and lets
                // DoModal return.
                Click(p, IDCANCEL);
            });
            dlg.DoModal();
        };
        // No values are handed in, so the pictures show each dialog with the ones it is
        // constructed with.
        CDlgPrecision monitor;
        show(monitor, "precision");
        CDlgPrecisionSensors sensors;
        show(sensors, "precision_sensors");
    });
}

} // namespace
