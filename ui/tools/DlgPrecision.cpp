/*
 * Lets the user pick a number format and a digit count. The opener sets m_nMode and m_nDigits,
 * OnInitDialog shows them, and OnOK reads the controls back into the same members. The base class
 * does the work for templates with or without an automatic choice, as told by m_bOffersAuto.
 */
#include "ui/tools/DlgPrecision.h"

#include "platform/Shell.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPrecisionDialogBase, CDialog)
IMPLEMENT_DYNAMIC(CDlgPrecision, CPrecisionDialogBase)

using namespace precision_dialog;

// Skips leading blanks and tabs and stops at the first non-digit: " 12a" gives 12, while an empty
// text or "-3" gives 0. The result is never negative.
int precision_dialog::DigitsFromText(const CString& text)
{
    int i = 0;
    const int n = text.GetLength();
    while (i < n && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    int value = 0;
    // Digits after the ninth are passed over, which keeps the value within an int: "1234567890"
    // gives 123456789.
    for (int digits = 0; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
        if (digits < 9)
            value = value * 10 + (text[i] - L'0');
    return value;
}

BEGIN_MESSAGE_MAP(CPrecisionDialogBase, CDialog)
ON_EN_SETFOCUS(IDC_DIGITS, &CPrecisionDialogBase::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_DIGITS, &CPrecisionDialogBase::OnEditKillFocus)
END_MESSAGE_MAP()

CPrecisionDialogBase::CPrecisionDialogBase(UINT nIDTemplate, BOOL bOffersAuto, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_bOffersAuto(bOffersAuto)
{
}

void CPrecisionDialogBase::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DIGITS_SPIN, m_spinDigits);
    DDX_Control(pDX, IDC_DIGITS, m_editDigits);
    DDX_Control(pDX, IDC_FIXED, m_radioFixed);
    // A template without this button has nothing to attach, and the exchange would fail on it.
    if (m_bOffersAuto)
        DDX_Control(pDX, IDC_AUTO, m_radioAuto);
    DDX_Control(pDX, IDC_MANUAL, m_radioManual);
    DDX_Control(pDX, IDC_SCIENTIFIC, m_radioScientific);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CPrecisionDialogBase::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    m_spinDigits.SetRange((short)kMinDigits, (short)kMaxDigits);
    // Fixed is the fallback, also for an automatic mode that this template does not offer.
    CButton* checked = &m_radioFixed;
    if (m_nMode == PRECISION_AUTO && m_bOffersAuto)
        checked = &m_radioAuto;
    else if (m_nMode == PRECISION_MANUAL)
        checked = &m_radioManual;
    else if (m_nMode == PRECISION_SCIENTIFIC)
        checked = &m_radioScientific;
    for (CButton* b : {&m_radioFixed, &m_radioAuto, &m_radioManual, &m_radioScientific})
        if (b->GetSafeHwnd())
            b->SetCheck(b == checked ? BST_CHECKED : BST_UNCHECKED);
    CString text;
    text.Format(L"%d", m_nDigits);
    m_editDigits.SetWindowText(text);
    return TRUE;
}

void CPrecisionDialogBase::OnOK()
{
    UpdateData(TRUE);
    // Testing m_bOffersAuto first keeps GetCheck away from a button without a window.
    if (m_bOffersAuto && m_radioAuto.GetCheck() == BST_CHECKED)
        m_nMode = PRECISION_AUTO;
    else if (m_radioManual.GetCheck() == BST_CHECKED)
        m_nMode = PRECISION_MANUAL;
    else if (m_radioScientific.GetCheck() == BST_CHECKED)
        m_nMode = PRECISION_SCIENTIFIC;
    else
        m_nMode = PRECISION_FIXED;
    CString text;
    m_editDigits.GetWindowText(text);
    // The count goes into the logger's precision bytes and the sensors' display byte, which hold 0 to 7 digits: a
    // larger typed count is taken as the largest.
    m_nDigits = std::min(DigitsFromText(text), kMaxDigits);
    EndDialog(IDOK);
}

LRESULT CPrecisionDialogBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Kept from the base dialog, as opening the input panel can trigger it.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CPrecisionDialogBase::OnEditSetFocus()
{
    SipShowIM(SIPF_ON);
}

void CPrecisionDialogBase::OnEditKillFocus()
{
    SipShowIM(SIPF_OFF);
}
