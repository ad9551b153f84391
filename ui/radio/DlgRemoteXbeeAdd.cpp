/*
 * Runs the small form in which a remote node's two address halves, serial number and device type
 * are typed or edited. The model table supplies the combo box's types: an entry's place there is
 * the index that the lookups turn into a device type and back. In edit mode the members are copied
 * into the controls at start; OK checks the controls and copies them back, so the opener sets the
 * members before the dialog runs and reads them afterwards.
 */
#include "ui/radio/DlgRemoteXbeeAdd.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgRemoteXbeeAdd, CDialog)

BEGIN_MESSAGE_MAP(CDlgRemoteXbeeAdd, CDialog)
ON_EN_CHANGE(CDlgRemoteXbeeAdd::IDC_ADDR_HIGH, &CDlgRemoteXbeeAdd::OnChangeAddrHigh)
ON_CONTROL_RANGE(EN_SETFOCUS, 1435, 1438, &CDlgRemoteXbeeAdd::OnEditSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1435, 1438, &CDlgRemoteXbeeAdd::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

// Every device type has a row in the model table.
constexpr int kAddDialogTypes = kDeviceTypeCount;

// The device type at a place of the combo box's type list; -1 when none is there.
int OfferedTypeAt(int index)
{
    // The scan runs in device type order, so the lowest type wins if two rows claim the same
    // place.
    for (int t = 0; t < kAddDialogTypes; ++t) {
        const CLoggerModel& model = LoggerModel(t);
        if (model.remoteAddName && model.remoteAddEntry == index)
            return t;
    }
    return -1;
}

const TCHAR kHexDigits[] = _T("0123456789ABCDEFabcdef");

} // namespace

CDlgRemoteXbeeAdd::CDlgRemoteXbeeAdd(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_font.SetFont(_T("Arial"), 10);
}

CDlgRemoteXbeeAdd::~CDlgRemoteXbeeAdd() = default;

bool CDlgRemoteXbeeAdd::IsAddressHalf(const CString& text)
{
    const int n = text.GetLength();
    // SpanIncluding returns only the leading run of hex digits, so "13A2G0" gives 4 against a
    // length of 6 and fails.
    return n >= 1 && n <= kHalfLength && text.SpanIncluding(kHexDigits).GetLength() == n;
}

int CDlgRemoteXbeeAdd::TypeOfEntry(int index)
{
    const int type = OfferedTypeAt(index);
    return type >= 0 ? type : DEVICE_NONE;
}

CString CDlgRemoteXbeeAdd::EntryText(int index)
{
    const int type = OfferedTypeAt(index);
    return type >= 0 ? CString(LoggerModel(type).remoteAddName) : CString();
}

// A type the combo box does not offer maps to place 0, the first entry.
int CDlgRemoteXbeeAdd::EntryOfType(int type)
{
    const CLoggerModel& model = LoggerModel(type);
    return model.remoteAddName ? model.remoteAddEntry : 0;
}

void CDlgRemoteXbeeAdd::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADDR_HIGH, m_editAddrHigh);
    DDX_Control(pDX, IDC_ADDR_LOW, m_editAddrLow);
    DDX_Control(pDX, IDC_SERIAL, m_editSerial);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
}

BOOL CDlgRemoteXbeeAdd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The control keeps only the font's handle, so the font is a member that lives as long as the
    // dialog.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_comboType.SetFont(&m_font.m_font, TRUE);
    m_comboType.ResetContent();
    // Adding in index order makes the selection index equal the table's place; a sorted combo box
    // would break TypeOfEntry.
    for (int i = 0; i < kTypeCount; ++i)
        m_comboType.AddString(EntryText(i));
    m_comboType.SetCurSel(0);
    if (m_bEditMode) {
        m_editAddrHigh.SetWindowText(m_strAddrHigh);
        m_editAddrLow.SetWindowText(m_strAddrLow);
        m_comboType.SetCurSel(EntryOfType(m_nType));
        m_editSerial.SetWindowText(m_strSerial);
    }
    UpdateData(TRUE);
    return TRUE;
}

BOOL CDlgRemoteXbeeAdd::Refuse(LPCTSTR text)
{
    AfxMessageBox(text, MB_OK);
    return FALSE;
}

// Pads a short half with leading zeros, so "13A200" becomes "0013A200". A refusal leaves out
// untouched.
BOOL CDlgRemoteXbeeAdd::TakeHalf(int id, LPCTSTR tooLong, LPCTSTR empty, CString& out)
{
    CString half;
    GetDlgItemText(id, half);
    if (half.GetLength() > kHalfLength)
        return Refuse(tooLong);
    if (half.IsEmpty())
        return Refuse(empty);
    if (!IsAddressHalf(half))
        return Refuse(_T("Only Hex characters allowed in MAC Address."));
    while (half.GetLength() < kHalfLength)
        half = _T("0") + half;
    out = half;
    return TRUE;
}

void CDlgRemoteXbeeAdd::OnOK()
{
    UpdateData(TRUE);
    CString high, low, serial;
    if (!TakeHalf(IDC_ADDR_HIGH, _T("MAC Address High maximum 8 characters."),
                  _T("Enter 1 to 8 Hex characters for MAC Address High."), high))
        return;
    if (!TakeHalf(IDC_ADDR_LOW, _T("MAC Address Low maximum 8 characters."),
                  _T("Enter 1 to 8 Hex characters for MAC Address Low."), low))
        return;
    m_editSerial.GetWindowText(serial);
    if (serial.GetLength() > kSerialLength) {
        Refuse(_T("Serial Number maximum 8 characters."));
        return;
    }
    // Members change only after every check has passed; an earlier return keeps the dialog open
    // with the old values.
    m_strAddrHigh = high;
    m_strAddrLow = low;
    m_strSerial = serial;
    m_nType = TypeOfEntry(m_comboType.GetCurSel());
    CDialog::OnOK();
}

void CDlgRemoteXbeeAdd::OnChangeAddrHigh()
{
    UpdateData(TRUE);
    CString high;
    m_editAddrHigh.GetWindowText(high);
    // A full high half moves the focus on to the low half.
    if (high.GetLength() >= kHalfLength)
        m_editAddrLow.SetFocus();
}

void CDlgRemoteXbeeAdd::OnEditSetFocus(UINT)
{
    SipShowIM(SIPF_ON);
}

void CDlgRemoteXbeeAdd::OnEditKillFocus(UINT)
{
    SipShowIM(SIPF_OFF);
}

LRESULT CDlgRemoteXbeeAdd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Showing or hiding the input panel can bring this message; returning here keeps it from
    // CDialog's own handling.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
