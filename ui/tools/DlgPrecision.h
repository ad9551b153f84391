#pragma once
// CDlgPrecision: the display precision of one live reading (dialog 137 "Precision"), opened by the "F" buttons of the
// monitor pages. It edits two integers that the opener sets before DoModal and reads back after IDOK: the digit
// count and the precision mode. It neither reads nor writes a sensor record.
//
// Threads: the user-interface thread only. Each monitor page keeps one as a member, constructed without parent.

#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

/// The precision modes as the reading formatter reads them (CSensorRecord::m_MonitorPrecisionMode).
enum PrecisionMode {
    PRECISION_FIXED = 0,      ///< decimals from the unit family and output unit
    PRECISION_AUTO = 1,       ///< decimals from the magnitude of the value (monitor pages only)
    PRECISION_MANUAL = 2,     ///< as many decimals as the digit count
    PRECISION_SCIENTIFIC = 3, ///< exponent form with the digit count after the point
};

/// Control ids of both precision dialogs, the arrows' range and the reading of the digits edit.
namespace precision_dialog {
enum {
    IDC_AUTO = 1065,
    IDC_FIXED = 1066,
    IDC_MANUAL = 1067,
    IDC_DIGITS = 1068,
    IDC_DIGITS_SPIN = 1069,
    IDC_SCIENTIFIC = 1108,
};
constexpr int kMinDigits = 0;
constexpr int kMaxDigits = 7; ///< the arrows stop here, and a larger typed count is taken as this

/// The digit count of the edit's text: the decimal number its text starts with (leading blanks skipped); 0 when it
/// starts with no digit (a sign included). A number too long for an int stops growing at 9 digits.
int DigitsFromText(const CString& text);
} // namespace precision_dialog

/// What both precision dialogs are: the mode buttons, the digits edit with its arrows, OK and Cancel. The one of the
/// sensor pages (CDlgPrecisionSensors, ui/tools/SensorToolDialogs.h) has no Auto button.
class CPrecisionDialogBase : public CDialog {
    DECLARE_DYNAMIC(CPrecisionDialogBase)
public:
    /// nIDTemplate: 137 or 166; bOffersAuto: the template has the Auto button.
    CPrecisionDialogBase(UINT nIDTemplate, BOOL bOffersAuto, CWnd* pParent);

    int m_nDigits = 2; ///< digits (decimals, or digits after the point in the exponent form); set and read by the owner
    /// PrecisionMode; set by the owner, read back after IDOK. A value the dialog does not offer shows as Fixed and
    /// comes back as 0 after OK.
    int m_nMode = 0;

    CSpinButtonCtrl m_spinDigits;
    CEdit m_editDigits;
    CButton m_radioFixed;
    CButton m_radioAuto; ///< only with bOffersAuto
    CButton m_radioManual;
    CButton m_radioScientific;
    CIconButton m_btnOK;
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    /// Takes the mode from the checked button (none checked: Fixed) and the digits from the edit, then ends with IDOK.
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bOffersAuto;
};

/// The display precision of a live reading (dialog 137).
class CDlgPrecision : public CPrecisionDialogBase {
    DECLARE_DYNAMIC(CDlgPrecision)
public:
    enum { IDD = 137 };
    explicit CDlgPrecision(CWnd* pParent = nullptr) : CPrecisionDialogBase(UINT(IDD), TRUE, pParent) {}
};
