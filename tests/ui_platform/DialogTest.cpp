// Dialogs from templates: modal loops, dialog units, data exchange and validation, Enter and Escape.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include "UiTestSupport.h"

#include "platform/Controls.h"
#include "platform/qt/Surface.h"

using namespace uitest;
namespace td = platform::test;

namespace {

class CFormDlg : public CDialog {
public:
    CFormDlg() : CDialog(IDD_FORM) {}
    CString m_strName = L"logger-1";
    int m_nCount = 5;
    float m_fGain = 1.5f;
    int m_bEnable = 1;
    int m_nMode = 1;
    int m_nUnits = 2;
    CComboBox m_cmbUnits;
    int m_nInit = 0;
    BOOL m_bEndInInit = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_UNITS, m_cmbUnits);
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDV_MaxChars(pDX, m_strName, 12);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 10);
        DDX_Text(pDX, IDC_GAIN, m_fGain);
        DDX_Check(pDX, IDC_ENABLE, m_bEnable);
        DDX_Radio(pDX, IDC_MODE_A, m_nMode);
        DDX_CBIndex(pDX, IDC_UNITS, m_nUnits);
    }
    BOOL OnInitDialog() override
    {
        ++m_nInit;
        // The combo is filled before the base exchange moves the index into it.
        CWnd* combo = GetDlgItem(IDC_UNITS);
        for (const wchar_t* s : {L"mm", L"in", L"Hz", L"V"})
            static_cast<CComboBox*>(combo)->AddString(s);
        CDialog::OnInitDialog();
        if (m_bEndInInit)
            EndDialog(42);
        return TRUE;
    }
};

} // namespace

class DialogTest : public UiTest {};

TEST_F(DialogTest, DoModal_ClickOk_ReturnsIdOkAndTakesTheDataIn)
{
    CFormDlg dlg;
    td::OnNextModal([](CWnd* d) {
        EXPECT_EQ(td::Text(d, IDC_NAME), CString(L"logger-1"));
        EXPECT_EQ(td::Text(d, IDC_COUNT), CString(L"5"));
        EXPECT_EQ(td::Text(d, IDC_GAIN), CString(L"1.5"));
        EXPECT_EQ(d->IsDlgButtonChecked(IDC_MODE_B), (UINT)BST_CHECKED);
        EXPECT_TRUE(td::Type(d, IDC_NAME, L"VQ3520"));
        EXPECT_TRUE(td::Type(d, IDC_COUNT, L"7"));
        EXPECT_TRUE(td::Type(d, IDC_GAIN, L"2.25"));
        EXPECT_TRUE(td::Click(d, IDC_ENABLE)); // automatic check box: unchecks
        EXPECT_TRUE(td::Click(d, IDC_MODE_C));
        EXPECT_TRUE(td::Pick(d, IDC_UNITS, 3));
        EXPECT_TRUE(td::Click(d, IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nInit, 1);
    EXPECT_EQ(dlg.m_strName, CString(L"VQ3520"));
    EXPECT_EQ(dlg.m_nCount, 7);
    EXPECT_FLOAT_EQ(dlg.m_fGain, 2.25f);
    EXPECT_EQ(dlg.m_bEnable, 0);
    EXPECT_EQ(dlg.m_nMode, 2);
    EXPECT_EQ(dlg.m_nUnits, 3);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_cmbUnits.m_hWnd, nullptr) << "the bound control is detached when the dialog goes";
}

TEST_F(DialogTest, DoModal_EscapeKey_CancelsWithoutTakingDataIn)
{
    CFormDlg dlg;
    td::OnNextModal([](CWnd* d) {
        td::Type(d, IDC_NAME, L"changed");
        td::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strName, CString(L"logger-1"));
}

TEST_F(DialogTest, DoModal_EnterInAnEdit_PressesTheDefaultButton)
{
    CFormDlg dlg;
    td::OnNextModal([](CWnd* d) {
        td::Type(d, IDC_NAME, L"viaEnter");
        td::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, CString(L"viaEnter"));
}

TEST_F(DialogTest, Validation_OutOfRangeAndNotANumber_ShowMessageAndKeepDialogOpen)
{
    CFormDlg dlg;
    td::OnNextModal([](CWnd* d) {
        td::Type(d, IDC_COUNT, L"11");
        td::Click(d, IDOK);
        ASSERT_EQ(td::MessageBoxes().size(), 1u);
        EXPECT_EQ(td::MessageBoxes()[0].text, CString(L"Please enter an integer between 1 and 10."));
        EXPECT_EQ(CWnd::GetFocus(), d->GetDlgItem(IDC_COUNT)) << "the failing control gets the focus";
        td::Type(d, IDC_COUNT, L"3");
        td::Type(d, IDC_GAIN, L"1,5"); // a comma is not a decimal point here
        td::Click(d, IDOK);
        ASSERT_EQ(td::MessageBoxes().size(), 2u);
        EXPECT_EQ(td::MessageBoxes()[1].text, CString(L"Please enter a number."));
        td::Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // As in the framework, members exchanged before the failing control keep what the failed attempt took in.
    EXPECT_EQ(dlg.m_nCount, 3);
}

TEST_F(DialogTest, MaxChars_LimitsTypingAndRefusesALongerText)
{
    CFormDlg dlg;
    td::OnNextModal([](CWnd* d) {
        // Writing the data limited the edit: typing stops at 12 characters.
        td::Type(d, IDC_NAME, L"a-name-far-too-long");
        EXPECT_EQ(td::Text(d, IDC_NAME), CString(L"a-name-far-t"));
        // A longer text set by the program is refused when the data is taken in.
        d->SetDlgItemText(IDC_NAME, L"a-name-far-too-long");
        td::Click(d, IDOK);
        ASSERT_EQ(td::MessageBoxes().size(), 1u);
        EXPECT_EQ(td::MessageBoxes()[0].text, CString(L"Please enter no more than 12 characters."));
        EXPECT_EQ(td::MessageBoxes()[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
        td::Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(DialogTest, EndDialogInOnInitDialog_ReturnsAtOnce)
{
    CFormDlg dlg;
    dlg.m_bEndInInit = TRUE;
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(td::PendingModalScripts(), 0u);
}

TEST_F(DialogTest, MissingTemplate_DoModalFails)
{
    CDialog dlg(9999);
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(DialogTest, DialogUnits_ConvertWithTheTemplateFontsBaseUnits)
{
    struct Case {
        int cx, cy;
    } cases[] = {{480, 640}, {240, 320}};
    for (const Case& c : cases) {
        platform::SetScreenSize(c.cx, c.cy);
        // The base units the platform takes: 8 pt "MS Sans Serif" at the screen's resolution.
        LOGFONT lf{};
        lf.lfHeight = -MulDiv(8, platform::GetScreenLogPixels(), 72);
        wcscpy(lf.lfFaceName, L"MS Sans Serif");
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        QFontMetrics fm(platform::qt::FontOf(font));
        const int bx = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        const int by = fm.height();

        CDialog dlg(IDD_FORM);
        dlg.m_bFullScreen = FALSE;
        td::OnNextModal([&](CWnd* d) {
            const CSize bu = static_cast<CDialog*>(d)->GetBaseUnits();
            EXPECT_EQ(bu.cx, bx);
            EXPECT_EQ(bu.cy, by);
            CRect client;
            d->GetClientRect(&client);
            EXPECT_EQ(client.Width(), MulDiv(160, bx, 4));
            EXPECT_EQ(client.Height(), MulDiv(120, by, 8));
            // EDITTEXT IDC_NAME at 48, 4, 100 x 12 dialog units.
            CRect r;
            d->GetDlgItem(IDC_NAME)->GetWindowRect(&r);
            d->ScreenToClient(&r);
            EXPECT_EQ(r.left, MulDiv(48, bx, 4));
            EXPECT_EQ(r.top, MulDiv(4, by, 8));
            EXPECT_EQ(r.Width(), MulDiv(100, bx, 4));
            EXPECT_EQ(r.Height(), MulDiv(12, by, 8));
            CRect m(48, 4, 148, 16);
            static_cast<CDialog*>(d)->MapDialogRect(&m);
            EXPECT_EQ(m, CRect(MulDiv(48, bx, 4), MulDiv(4, by, 8), MulDiv(148, bx, 4), MulDiv(16, by, 8)));
            td::Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    platform::SetScreenSize(480, 640);
}

TEST_F(DialogTest, FullScreenModal_FillsTheScreen)
{
    CDialog dlg(IDD_NOTICE);
    td::OnNextModal([](CWnd* d) {
        CRect r;
        d->GetWindowRect(&r);
        // The size is the screen's; the offscreen platform places the frame, not the client area, at the origin.
        EXPECT_EQ(r.Width(), 480);
        EXPECT_EQ(r.Height(), 640);
        td::Click(d, IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(DialogTest, MissingTemplate_DialogFailsAndTheDriverRecordsIt)
{
    CDialog dlg(UINT(4242));
    EXPECT_EQ(dlg.DoModal(), -1);
    CDialog named(L"NO_SUCH_DIALOG");
    EXPECT_EQ(named.DoModal(), -1);
    EXPECT_EQ(td::MissingTemplates(), (std::vector<CString>{L"4242", L"NO_SUCH_DIALOG"}));
    EXPECT_EQ(td::PendingModalScripts(), 0u);
}

TEST_F(DialogTest, NestedModalDialogs_EachLoopEndsWithItsOwnResult)
{
    CFormDlg outer;
    INT_PTR inner = 0;
    td::OnNextModal([&](CWnd* d) {
        CDialog notice(IDD_NOTICE, d);
        td::OnNextModal([](CWnd* n) {
            EXPECT_EQ(td::ActiveModal(), n);
            EXPECT_FALSE(n->GetOwner()->IsWindowEnabled()) << "the owner is disabled while the box is up";
            td::Click(n, IDCANCEL);
        });
        inner = notice.DoModal();
        EXPECT_TRUE(d->IsWindowEnabled());
        td::Click(d, IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(inner, IDCANCEL);
}

// A dialog's widgets are gone when its DoModal returns, whether it ended from a click in it or after a box of its own,
// and a dialog still running keeps all of its own. The edits and top-level widgets closed dialogs leave for those made
// next are kept: the same dialogs opened once before leave as many as these take.
TEST_F(DialogTest, DoModal_TheDialogsWidgetsGoWhenItReturns)
{
    CFormDlg earlier;
    td::OnNextModal([](CWnd* d) {
        CDialog notice(IDD_NOTICE, d);
        td::OnNextModal([](CWnd* n) { td::Click(n, IDCANCEL); });
        notice.DoModal();
        td::Click(d, IDOK);
    });
    EXPECT_EQ(earlier.DoModal(), IDOK);
    const qsizetype before = QApplication::allWidgets().size();
    CFormDlg outer;
    qsizetype whileOuterRuns = 0, afterBox = 0;
    td::OnNextModal([&](CWnd* d) {
        whileOuterRuns = QApplication::allWidgets().size();
        CDialog notice(IDD_NOTICE, d);
        td::OnNextModal([](CWnd* n) { td::Click(n, IDCANCEL); });
        notice.DoModal();
        afterBox = QApplication::allWidgets().size();
        td::Click(d, IDOK);
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_GT(whileOuterRuns, before);
    EXPECT_EQ(afterBox, whileOuterRuns);
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}
