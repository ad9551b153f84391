#pragma once
// CDlgRemoteXbeeAdd: one remote logger of the remote-logger list entered or corrected by hand (template 280, "Add New
// Remote Node"): the two halves of its radio module's 64-bit address, its serial number and its logger type. The
// remote-logger dialog holds one, sets m_bEditMode (and for an edit the four values) before DoModal and reads the
// four values after IDOK; after IDCANCEL it reads nothing. The dialog only checks and normalises the entry: OnOK
// checks every field before it stores any, and a refusal leaves the dialog open with the entry as typed.
//
// The address halves become radio commands, so each must be 1 to 8 hexadecimal digits; after OK each is padded with
// leading zeros to 8 characters (letter case kept).
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

#include "controls/FontHolder.h"

class CDlgRemoteXbeeAdd : public CDialog {
    DECLARE_DYNAMIC(CDlgRemoteXbeeAdd)
public:
    enum { IDD = 280 };
    enum {
        IDC_ADDR_HIGH = 1435,
        IDC_ADDR_LOW = 1436,
        IDC_SERIAL = 1438,
        IDC_TYPE = 1040,
    };
    enum { kHalfLength = 8, kSerialLength = 8, kTypeCount = 11 };

    explicit CDlgRemoteXbeeAdd(CWnd* pParent = nullptr);
    ~CDlgRemoteXbeeAdd() override;

    /// Whether text is an address half the radio can take: 1 to 8 hexadecimal digits.
    static bool IsAddressHalf(const CString& text);
    /// The LoggerDeviceType of a type-list entry (0 "Unknown" for an index outside the list).
    static int TypeOfEntry(int index);
    /// The type-list entry of a LoggerDeviceType; 0 ("Unknown") for a type the list does not offer.
    static int EntryOfType(int type);
    /// The text of a type-list entry (empty outside the list).
    static CString EntryText(int index);

    CFontHolder m_font;
    CString m_strAddrHigh, m_strAddrLow; ///< the address halves; after OK eight characters each
    int m_nType = 0;                     ///< LoggerDeviceType chosen
    CString m_strSerial;                 ///< serial number as typed, at most 8 characters
    int m_bEditMode = 0;                 ///< 0 add, 1 edit (set by the opener)
    CEdit m_editAddrHigh, m_editAddrLow, m_editSerial;
    CComboBox m_comboType;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnChangeAddrHigh();
    afx_msg void OnEditSetFocus(UINT nID);
    afx_msg void OnEditKillFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    /// A refusal: the message box (OK only), then FALSE.
    BOOL Refuse(LPCTSTR text);
    /// The half from edit id checked (tooLong for more than 8 characters); padded into out. FALSE after a refusal.
    BOOL TakeHalf(int id, LPCTSTR tooLong, LPCTSTR empty, CString& out);
};
