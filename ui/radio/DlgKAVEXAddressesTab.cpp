/*
 * Shows a radio's base serial number, RTU ID, power level and module type, and sends edited values
 * as an operation that a timer follows. Refresh fills the controls from the current record when
 * the page gains the focus, and unlocks them according to the radio's capability, the access code
 * and calibration mode. Update keeps a copy of the current record, checks the fields into the
 * working record and posts the operation. OnTimer then polls it and, on success, colours the
 * changed fields by comparing the working record with that copy, so the copy must stay untouched
 * until the operation ends.
 */
#include "ui/radio/DlgKAVEXAddressesTab.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_ui;

namespace {

constexpr int OPERATION_ADDRESSES = 7;
constexpr long long kMaxDataId = 65534;
constexpr long long kMaxPower = 4;

} // namespace

IMPLEMENT_DYNAMIC(CDlgKAVEXAddressesTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgKAVEXAddressesTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_BN_CLICKED(CDlgKAVEXAddressesTab::IDC_ENABLE_EDIT, &CDlgKAVEXAddressesTab::OnBnClickedEnableEdit)
ON_BN_CLICKED(CDlgKAVEXAddressesTab::IDC_UPDATE, &CDlgKAVEXAddressesTab::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgKAVEXAddressesTab::IDC_DATA_ENCR, &CDlgKAVEXAddressesTab::OnBnClickedDataEncr)
ON_EN_CHANGE(CDlgKAVEXAddressesTab::IDC_BASE_HIGH, &CDlgKAVEXAddressesTab::OnBaseChanged)
ON_EN_CHANGE(CDlgKAVEXAddressesTab::IDC_BASE_LOW, &CDlgKAVEXAddressesTab::OnBaseChanged)
ON_CONTROL_RANGE(EN_SETFOCUS, CDlgKAVEXAddressesTab::IDC_BASE_HIGH, CDlgKAVEXAddressesTab::IDC_POWER,
                 &CDlgKAVEXAddressesTab::OnFieldSetFocus)
END_MESSAGE_MAP()

void CDlgKAVEXAddressesTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BASE_HIGH, m_editBaseHigh);
    DDX_Control(pDX, IDC_BASE_LOW, m_editBaseLow);
    DDX_Control(pDX, IDC_DATA_ID, m_editDataId);
    DDX_Control(pDX, IDC_POWER, m_editPower);
    DDX_Control(pDX, IDC_TX_SLOT, m_editTxSlot);
    DDX_Control(pDX, IDC_BAND, m_editBand);
    DDX_Control(pDX, IDC_MODULE_COMBO, m_cmbModule);
    DDX_Control(pDX, IDC_MODULE_TEXT, m_editModule);
    DDX_Control(pDX, IDC_ENABLE_EDIT, m_btnEnableEdit);
    DDX_Control(pDX, IDC_UPDATE, m_btnUpdate);
    DDX_Control(pDX, IDC_DATA_ENCR, m_btnDataEncr);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STATUS, m_status);
}

BOOL CDlgKAVEXAddressesTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    ResetProgress(m_progress, TRUE);
    // The page starts locked; EnableFields opens it once access is accepted or in calibration
    // mode.
    m_btnUpdate.EnableWindow(FALSE);
    for (CColorEdit* e : {&m_editDataId, &m_editPower, &m_editTxSlot, &m_editBaseHigh, &m_editBaseLow})
        e->SetReadOnly(TRUE);
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_cmbModule.SetFont(&m_font.m_font);
    // The list must exist before Refresh selects an entry in it. Its order has to match
    // kModuleTypes, because Update uses the selected position as an index into that table.
    FillModuleCombo(m_cmbModule);
    m_cmbModule.ShowWindow(SW_HIDE);
    m_btnDataEncr.EnableWindow(FALSE);
    SetStatus(m_status, _T(" "), kBlack, kWhite);
    return TRUE;
}

// Runs when the page window itself gains the focus, not one of its edits. Refresh then replaces
// whatever was typed but not sent.
void CDlgKAVEXAddressesTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    if (m_pLogger)
        Refresh();
}

// The transmit slot is left out on purpose of the list below and stays read-only. Encryption opens
// only when a module has been detected.
void CDlgKAVEXAddressesTab::EnableFields()
{
    m_btnUpdate.EnableWindow(TRUE);
    m_btnDataEncr.EnableWindow(CurRadio().xBeeModuleDetected == 1);
    for (CColorEdit* e : {&m_editBaseHigh, &m_editBaseLow, &m_editDataId, &m_editPower})
        SetEditable(*e, TRUE, kWhite);
}

// For a default serial number this also writes the status line, so a caller with its own status to
// show must set it afterwards. Any other number leaves the status as it is.
void CDlgKAVEXAddressesTab::ShowBaseSerialColour(const CRadioNetworkRecord& r)
{
    if (IsDefaultBaseSerial(r.xBeeBaseSerialNumHigh, r.xBeeBaseSerialNumLow)) {
        m_editBaseHigh.SetTextColor(kRed);
        m_editBaseLow.SetTextColor(kRed);
        SetStatusText(m_status, _T("Default Base Serial Number"), kRed);
    } else {
        m_editBaseHigh.SetTextColor(kBlack);
        m_editBaseLow.SetTextColor(kBlack);
    }
}

// The checks run from the most to the least restrictive: no logger, a device that is not capable,
// a radio that is not enabled, calibration, then normal use. The first two return early; the
// others go on to show the record's values.
void CDlgKAVEXAddressesTab::Refresh()
{
    m_btnEnableEdit.ShowWindow(AccessAccepted() ? SW_HIDE : SW_SHOW);
    if (!LoggerReady()) {
        SetStatusBk(m_status, _T("No device connected."), kLightRed);
        for (CWnd* w : std::initializer_list<CWnd*>{&m_editBaseHigh, &m_editBaseLow, &m_editDataId, &m_editPower,
                                                    &m_editTxSlot, &m_editBand, &m_editModule})
            w->SetWindowText(_T("---"));
        return;
    }
    const CRadioNetworkRecord& cur = CurRadio();
    if (cur.xBeeCapable != 1) {
        SetStatusBk(m_status, _T("KAVEX incompatible device."), kLightBlue);
        m_btnUpdate.EnableWindow(FALSE);
        m_btnDataEncr.EnableWindow(FALSE);
        for (CWnd* w :
             std::initializer_list<CWnd*>{&m_editDataId, &m_editPower, &m_editBaseHigh, &m_editBaseLow, &m_editBand})
            w->SetWindowText(_T(" "));
        for (CColorEdit* e : {&m_editDataId, &m_editPower, &m_editBaseHigh, &m_editBaseLow})
            e->SetReadOnly(TRUE);
        m_btnEnableEdit.EnableWindow(FALSE);
        return;
    }
    // A radio that is not enabled still has its values shown below, but its fields are locked.
    if (cur.xBeeEnabled != 1) {
        ResetProgress(m_progress, FALSE);
        m_status.SetWindowText(_T(" "));
        for (CColorEdit* e : {&m_editDataId, &m_editPower, &m_editTxSlot, &m_editBaseHigh, &m_editBaseLow})
            e->SetReadOnly(TRUE);
        m_cmbModule.EnableWindow(FALSE);
        m_editModule.ShowWindow(SW_HIDE);
    } else if (Calibration()) {
        EnableFields();
        m_cmbModule.ShowWindow(SW_SHOW);
        m_cmbModule.EnableWindow(TRUE);
        m_editModule.ShowWindow(SW_HIDE);
    } else {
        m_cmbModule.ShowWindow(SW_HIDE);
        m_editModule.ShowWindow(SW_SHOW);
        if (AccessAccepted()) {
            // Radio options 1 to 4 show the module type as plain text; with another value the user
            // picks it from the combo.
            if (cur.m_byRadioOption < 1 || cur.m_byRadioOption > 4) {
                m_cmbModule.ShowWindow(SW_SHOW);
                m_cmbModule.EnableWindow(TRUE);
                m_editModule.ShowWindow(SW_HIDE);
            }
            EnableFields();
        }
    }
    m_editBaseHigh.SetWindowText(cur.xBeeBaseSerialNumHigh);
    m_editBaseLow.SetWindowText(cur.xBeeBaseSerialNumLow);
    // Must follow the two SetWindowText calls: each raises EN_CHANGE, and OnBaseChanged would turn
    // the red of a default serial number black again.
    ShowBaseSerialColour(cur);
    // Applies the same range that Update accepts, so a stored 0 or 65535 shows as Error.
    if (cur.xBeeDataID >= 1 && cur.xBeeDataID <= kMaxDataId) {
        m_editDataId.SetWindowText(DecText(cur.xBeeDataID));
        if (AccessAccepted())
            m_editDataId.SetBkColor(kWhite);
    } else {
        m_editDataId.SetWindowText(_T("Error"));
        m_editDataId.SetBkColor(kLightRed);
    }
    if (cur.PowerLevel <= kMaxPower) {
        m_editPower.SetWindowText(DecText(cur.PowerLevel));
        if (AccessAccepted())
            m_editPower.SetBkColor(kWhite);
    } else {
        m_editPower.SetWindowText(_T("Error"));
        m_editPower.SetBkColor(kLightRed);
    }
    m_editTxSlot.SetWindowText(DecText(cur.xBeeTxSlot));
    // Selected even while the combo is hidden, because Update reads the module type from the combo
    // and not from the text field.
    m_cmbModule.SetCurSel(ModuleTypeIndex(cur.ModuleType));
    // Comes after the branches above, which may have shown the combo; for these two regions the
    // text takes its place again, except in calibration mode.
    if ((cur.m_byRadioOption == REGION_AUSTRALIA || cur.m_byRadioOption == REGION_BRAZIL) && !Calibration()) {
        m_cmbModule.ShowWindow(SW_HIDE);
        m_editModule.ShowWindow(SW_SHOW);
    }
    m_editModule.SetWindowText(ModuleTypeText(cur.ModuleType, cur.m_byRadioOption));
    m_editBand.SetWindowText(BandText(cur.xBeeRFfreq));
}

void CDlgKAVEXAddressesTab::OnBnClickedEnableEdit()
{
    if (!AskAccess())
        return;
    m_btnEnableEdit.ShowWindow(SW_HIDE);
    EnableFields();
}

void CDlgKAVEXAddressesTab::OnBnClickedUpdate()
{
    if (!ReadyOrNotice())
        return;
    // Taken before anything is sent, since OnTimer needs the old values to tell which fields
    // changed.
    m_radioBefore = CurRadio();
    CRadioNetworkRecord& w = WorkRadio();
    if (!ReadBaseSerial(m_editBaseHigh, m_editBaseLow, w))
        return;
    CString text;
    long long v = 0;
    m_editDataId.GetWindowText(text);
    // Each field goes into the working record as soon as it passes. If a later check fails, the
    // earlier values stay there, but nothing is posted.
    if (!CheckDecField(text, 1, kMaxDataId, _T("RTU ID error."), _T("RTU ID range: 1 - 65534"), v))
        return;
    w.xBeeDataID = static_cast<int>(v);
    m_editPower.GetWindowText(text);
    if (!CheckDecField(text, 0, kMaxPower, _T("RTU Power Level error."), _T("RTU Power Level range: 0 - 4"), v))
        return;
    w.PowerLevel = static_cast<BYTE>(v);
    const int index = m_cmbModule.GetCurSel();
    // Position 0 does not count as a module type, and an empty selection, -1, is caught by the
    // same test.
    if (index <= 0 || index >= kModuleTypeCount) {
        AfxMessageBox(_T("Please set Module Type"), MB_OK);
        return;
    }
    w.ModuleType = static_cast<BYTE>(kModuleTypes[index].code);
    ResetProgress(m_progress, TRUE);
    // The status changes only if the operation was accepted; from then on the TIMER_UPDATE ticks
    // report its progress.
    if (PostRadioOperation(OPERATION_ADDRESSES, TIMER_UPDATE, &m_progress))
        SetStatusBk(m_status, _T("Starting update process..."), kLightBlue);
}

void CDlgKAVEXAddressesTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_UPDATE) {
        // 0 means still running and keeps the timer alive, 1 means finished, and any other value
        // is treated as an error. Both endings stop the timer, or the outcome would be handled
        // again at the next tick.
        const int result = PollOperation();
        if (result == 0) {
            SetStatusBk(m_status, _T("Updating in progress..."), kLightBlue);
            // Removes the green and red marks that an earlier update left behind.
            for (CColorEdit* e : {&m_editDataId, &m_editBaseHigh, &m_editBaseLow, &m_editPower})
                e->SetBkColor(kWhite);
            StepProgress(m_progress);
        } else if (result == 1) {
            m_progress.ShowWindow(SW_HIDE);
            CRadioNetworkRecord& w = WorkRadio();
            const CRadioNetworkRecord& b = m_radioBefore;
            // Counts the changed fields in the order they are examined, and a field turns green
            // while its position is below the operation's count. If the high serial half, the RTU
            // ID and the power level changed and the count is 2, the first two turn green and the
            // power level red. Reordering the calls would therefore move the colours.
            int k = 0;
            if (w.ModuleType != b.ModuleType) {
                // A changed module type takes up a position too, although it gets a new text
                // instead of a colour.
                ++k;
                m_editModule.SetWindowText(ModuleTypeText(w.ModuleType, CurRadio().m_byRadioOption));
            }
            auto mark = [&](bool changed, CColorEdit& edit) {
                if (!changed)
                    return;
                edit.SetBkColor(k < w.m_nOperationCount ? kLightGreen : kLightRed);
                ++k;
            };
            mark(w.xBeeBaseSerialNumHigh != b.xBeeBaseSerialNumHigh, m_editBaseHigh);
            mark(w.xBeeBaseSerialNumLow != b.xBeeBaseSerialNumLow, m_editBaseLow);
            mark(w.xBeeDataID != b.xBeeDataID, m_editDataId);
            mark(w.PowerLevel != b.PowerLevel, m_editPower);
            // Called before the success message, which would otherwise be replaced by the notice
            // about a default serial number.
            ShowBaseSerialColour(CurRadio());
            SetStatusBk(m_status, _T("Update successful"), kLightGreen);
            KillTimer(TIMER_UPDATE);
            w.m_nOperationResult = 0;
        } else {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusBk(m_status, _T("Updating error"), kRed);
            KillTimer(TIMER_UPDATE);
        }
    }
    CRadioDialog::OnTimer(nIDEvent);
}

void CDlgKAVEXAddressesTab::OnBnClickedDataEncr()
{
    CDlgXbeeEncryption dlg(this);
    // The encryption dialog gets the same logger and record as this page, and both must be set
    // before DoModal starts it.
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = m_pRecord;
    dlg.DoModal();
}

// Runs on every change of either half, including those made by Refresh, and removes the warning
// colour from both.
void CDlgKAVEXAddressesTab::OnBaseChanged()
{
    m_editBaseHigh.SetTextColor(kBlack);
    m_editBaseLow.SetTextColor(kBlack);
}

void CDlgKAVEXAddressesTab::OnFieldSetFocus(UINT nID)
{
    // The message map covers a whole range of control numbers. The four editable fields bring up
    // the input panel only once access is accepted; other controls in the range bring it up
    // regardless.
    const bool field = nID == IDC_BASE_HIGH || nID == IDC_BASE_LOW || nID == IDC_DATA_ID || nID == IDC_POWER;
    if (!field || AccessAccepted())
        SipShowIM(SIPF_ON);
    CString text;
    m_editPower.GetWindowText(text);
    // Empties the field so that a new power level need not be typed around the word Error.
    if (nID == IDC_POWER && text == _T("Error"))
        m_editPower.SetWindowText(_T(""));
}
