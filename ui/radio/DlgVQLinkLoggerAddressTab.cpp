/*
 * Moves radio settings between the page and a working radio record and shows how a write or reset
 * fared. Initialisation copies the current record into the working one; Update checks each field,
 * stores it there and posts the operation, while Default posts a reset. Both take a snapshot in
 * m_radioBefore before posting, and OnTimer compares against it to colour the fields that changed.
 * ShowCurrent draws the page on initialisation and on focus, and calibration mode or an accepted
 * access code decides what may be edited.
 */
#include "ui/radio/DlgVQLinkLoggerAddressTab.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/RadioModules.h"
#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_ui;

namespace {

constexpr int OPERATION_VQLINK_LOGGER = 10;
constexpr int kRadioModeHub = 2;
constexpr long long kMaxNetworkId = 0xFFFF;
constexpr long long kMaxPreamble = 7;
constexpr long long kMaxPower = 4;

} // namespace

IMPLEMENT_DYNAMIC(CDlgVQLinkLoggerAddressTab, CRadioDialog)

BEGIN_MESSAGE_MAP(CDlgVQLinkLoggerAddressTab, CRadioDialog)
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_BN_CLICKED(CDlgVQLinkLoggerAddressTab::IDC_ENABLE_EDIT, &CDlgVQLinkLoggerAddressTab::OnBnClickedEnableEdit)
ON_BN_CLICKED(CDlgVQLinkLoggerAddressTab::IDC_UPDATE, &CDlgVQLinkLoggerAddressTab::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgVQLinkLoggerAddressTab::IDC_DATA_ENCR, &CDlgVQLinkLoggerAddressTab::OnBnClickedDataEncr)
ON_BN_CLICKED(CDlgVQLinkLoggerAddressTab::IDC_DEFAULT, &CDlgVQLinkLoggerAddressTab::OnBnClickedDefault)
END_MESSAGE_MAP()

void CDlgVQLinkLoggerAddressTab::DoDataExchange(CDataExchange* pDX)
{
    CRadioDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HUB_HIGH, m_editHubHigh);
    DDX_Control(pDX, IDC_HUB_LOW, m_editHubLow);
    DDX_Control(pDX, IDC_LOG_HIGH, m_editLogHigh);
    DDX_Control(pDX, IDC_LOG_LOW, m_editLogLow);
    DDX_Control(pDX, IDC_NETWORK_ID, m_editNetworkId);
    DDX_Control(pDX, IDC_PREAMBLE, m_editPreamble);
    DDX_Control(pDX, IDC_POWER, m_editPower);
    DDX_Control(pDX, IDC_BAND, m_editBand);
    DDX_Control(pDX, IDC_MODULE_COMBO, m_cmbModule);
    DDX_Control(pDX, IDC_MODULE_TEXT, m_editModule);
    DDX_Control(pDX, IDC_ENABLE_EDIT, m_btnEnableEdit);
    DDX_Control(pDX, IDC_UPDATE, m_btnUpdate);
    DDX_Control(pDX, IDC_DATA_ENCR, m_btnDataEncr);
    DDX_Control(pDX, IDC_DEFAULT, m_btnDefault);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STATUS, m_status);
}

// Used when the radio mode is not kRadioModeHub. It leaves the Update and encryption buttons
// alone, so their state comes from the callers.
void CDlgVQLinkLoggerAddressTab::DisableEditing()
{
    ResetProgress(m_progress, FALSE);
    m_status.SetWindowText(_T(" "));
    for (CColorEdit* e : {&m_editNetworkId, &m_editPower, &m_editPreamble, &m_editHubHigh, &m_editHubLow})
        e->SetReadOnly(TRUE);
    m_cmbModule.EnableWindow(FALSE);
    m_editModule.ShowWindow(SW_HIDE);
}

// Shared by EnableEditing and the Enable Edit button. Neither path checks access here: the caller
// must have done so.
void CDlgVQLinkLoggerAddressTab::EditableFields()
{
    m_btnUpdate.EnableWindow(TRUE);
    // Encryption needs a detected module, while Update is enabled without that condition.
    m_btnDataEncr.EnableWindow(CurRadio().xBeeModuleDetected == 1);
    for (CColorEdit* e : {&m_editHubHigh, &m_editHubLow, &m_editNetworkId, &m_editPreamble, &m_editPower})
        SetEditable(*e, TRUE, kWhite);
}

// Calibration mode gets the module combo straight away. After an access code the module type is
// plain text, unless the region is unknown. With neither, the text replaces the combo and the
// other fields keep their state.
void CDlgVQLinkLoggerAddressTab::EnableEditing()
{
    if (Calibration()) {
        EditableFields();
        m_cmbModule.ShowWindow(SW_SHOW);
        m_cmbModule.EnableWindow(TRUE);
        m_editModule.ShowWindow(SW_HIDE);
        return;
    }
    m_cmbModule.ShowWindow(SW_HIDE);
    m_editModule.ShowWindow(SW_SHOW);
    if (AccessAccepted()) {
        const int region = CurRadio().m_byRadioOption;
        // A region outside 1 to 4 does not settle the module type, so the user may choose it:
        // region 0 brings back the combo, region 2 leaves the text.
        if (region < 1 || region > 4) {
            m_cmbModule.ShowWindow(SW_SHOW);
            m_cmbModule.EnableWindow(TRUE);
            m_editModule.ShowWindow(SW_HIDE);
        }
        EditableFields();
    }
}

// A default address turns both halves red and takes over the status line. A caller with a status
// of its own must set it after this call, as OnTimer does; for other addresses the status is left
// alone.
void CDlgVQLinkLoggerAddressTab::ShowBaseSerial(const CRadioNetworkRecord& r)
{
    const COLORREF color = IsDefaultBaseSerial(r.xBeeBaseSerialNumHigh, r.xBeeBaseSerialNumLow) ? kRed : kBlack;
    m_editHubHigh.SetTextColor(color);
    m_editHubLow.SetTextColor(color);
    if (color == kRed)
        SetStatusText(m_status, _T("Default Base Serial Number"), kRed);
}

void CDlgVQLinkLoggerAddressTab::ShowModuleText(int code)
{
    // The name depends on the region too, and that is taken from the current record even when the
    // code comes from the working one.
    m_editModule.SetWindowText(ModuleTypeText(code, CurRadio().m_byRadioOption));
}

BOOL CDlgVQLinkLoggerAddressTab::OnInitDialog()
{
    CRadioDialog::OnInitDialog();
    m_bRegionLocked = 0;
    ResetProgress(m_progress, TRUE);
    for (CColorEdit* e : {&m_editNetworkId, &m_editPower, &m_editPreamble, &m_editHubHigh, &m_editHubLow})
        e->SetReadOnly(TRUE);
    // The two handles differ when the resources come from another module, such as a language DLL;
    // the combo then gets the page's own font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_cmbModule.SetFont(&m_font.m_font);
    FillModuleCombo(m_cmbModule);
    // The buttons start disabled because ShowCurrent returns early without a ready logger; it
    // enables them again where editing is allowed.
    m_btnUpdate.EnableWindow(FALSE);
    m_btnDataEncr.EnableWindow(FALSE);
    m_btnDefault.EnableWindow(FALSE);
    SetStatus(m_status, _T(" "), kBlack, kWhite);
    ShowCurrent(TRUE);
    return TRUE;
}

void CDlgVQLinkLoggerAddressTab::OnSetFocus(CWnd* pOldWnd)
{
    CRadioDialog::OnSetFocus(pOldWnd);
    // Access is asked about again on each focus, so the button disappears once a code has been
    // accepted.
    m_btnEnableEdit.ShowWindow(AccessAccepted() ? SW_HIDE : SW_SHOW);
    ShowCurrent(FALSE);
}

// Leaves early for a missing logger and for an incompatible radio; otherwise it fills the fields
// from the current record. Focus does this too, so text typed but not yet written is replaced.
// Initialisation alone fills the logger's own address, sets the Update and Default buttons and
// seeds the working record.
void CDlgVQLinkLoggerAddressTab::ShowCurrent(BOOL bInit)
{
    if (!LoggerReady()) {
        if (bInit)
            SetStatusText(m_status, _T("No device connected."), kBlack);
        else
            SetStatusBk(m_status, _T("No device connected."), kLightRed);
        for (CWnd* w : std::initializer_list<CWnd*>{&m_editHubHigh, &m_editHubLow, &m_editPower, &m_editBand})
            w->SetWindowText(_T("---"));
        // m_editModule is a CEdit and the others are CColorEdit, so a bare braced list would have
        // no common type to deduce; naming CWnd* gives it one.
        if (!bInit)
            for (CWnd* w : std::initializer_list<CWnd*>{&m_editNetworkId, &m_editPreamble, &m_editModule})
                w->SetWindowText(_T("---"));
        return;
    }
    const CRadioNetworkRecord& cur = CurRadio();
    if (cur.xBeeCapable != 1) {
        if (bInit)
            SetStatusText(m_status, _T("VQLink incompatible device."), kTextWorking);
        else
            SetStatusBk(m_status, _T("VQLink incompatible device."), kTextWorking);
        m_btnUpdate.EnableWindow(FALSE);
        m_btnDataEncr.EnableWindow(FALSE);
        // Disabling this button as well keeps the user from unlocking fields that an incompatible
        // radio cannot use.
        m_btnEnableEdit.EnableWindow(FALSE);
        for (CColorEdit* e :
             {&m_editNetworkId, &m_editPreamble, &m_editPower, &m_editHubHigh, &m_editHubLow, &m_editBand})
            e->SetWindowText(_T(" "));
        for (CColorEdit* e : {&m_editNetworkId, &m_editPreamble, &m_editPower, &m_editHubHigh, &m_editHubLow})
            e->SetReadOnly(TRUE);
        return;
    }
    // Editing is opened only in hub mode with a detected module. In hub mode without one, neither
    // function runs and the controls keep their state.
    if (cur.xBeeEnabled == kRadioModeHub) {
        if (cur.xBeeModuleDetected == 1)
            EnableEditing();
    } else {
        DisableEditing();
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    m_editHubHigh.SetWindowText(cur.xBeeBaseSerialNumHigh);
    m_editHubLow.SetWindowText(cur.xBeeBaseSerialNumLow);
    ShowBaseSerial(cur);
    if (bInit) {
        if (!CanEdit()) {
            m_editHubHigh.SetBkColor(face);
            m_editHubLow.SetBkColor(face);
            m_btnUpdate.EnableWindow(FALSE);
            m_btnDefault.EnableWindow(FALSE);
        } else {
            m_editHubHigh.SetBkColor(kWhite);
            m_editHubLow.SetBkColor(kWhite);
            m_btnUpdate.EnableWindow(TRUE);
            m_btnDefault.EnableWindow(TRUE);
            for (CColorEdit* e : {&m_editNetworkId, &m_editPreamble, &m_editPower})
                SetEditable(*e, TRUE, kWhite);
        }
        m_editLogHigh.SetWindowText(cur.xBeeVQLinkLogAddrHigh);
        m_editLogLow.SetWindowText(cur.xBeeVQLinkLogAddrLow);
    }
    // 0 and FFFF count as unusable here and show as Error. The format pads to two places with a
    // space: 5 becomes " 5", while 1A2B hexadecimal is shown in full.
    if (cur.NetworkID >= 1 && cur.NetworkID <= 0xFFFE) {
        m_editNetworkId.SetWindowText(NumberText(_T("%2X"), cur.NetworkID));
        if (CanEdit()) {
            SetEditable(m_editNetworkId, TRUE, kWhite);
        } else {
            m_editNetworkId.EnableWindow(FALSE);
            m_editNetworkId.SetReadOnly(TRUE);
            m_editNetworkId.SetBkColor(face);
        }
    } else {
        m_editNetworkId.SetWindowText(_T("Error"));
        m_editNetworkId.SetBkColor(kLightRed);
    }
    const int type = cur.ModuleType;
    // The two module flags are separate: a type with neither leaves the preamble field as it was.
    if (RadioModule(type).preambleField) {
        // The limit of 10 applies on initialisation; on focus the number is shown whatever it is.
        if (!bInit || cur.PreambleID <= 10) {
            m_editPreamble.SetWindowText(DecText(cur.PreambleID));
            m_editPreamble.SetBkColor(CanEdit() ? kWhite : face);
        } else {
            m_editPreamble.SetWindowText(_T("Error"));
            m_editPreamble.SetBkColor(kLightRed);
        }
    } else if (RadioModule(type).noPreambleField) {
        m_editPreamble.EnableWindow(FALSE);
        m_editPreamble.SetReadOnly(TRUE);
        m_editPreamble.SetBkColor(face);
        m_editPreamble.SetWindowText(_T(" "));
    }
    if (cur.PowerLevel <= kMaxPower) {
        m_editPower.SetWindowText(DecText(cur.PowerLevel));
        if (bInit)
            m_editPower.SetBkColor(CanEdit() ? kWhite : face);
        else if (AccessAccepted())
            m_editPower.SetBkColor(kWhite);
    } else {
        // OnBnClickedUpdate compares the field with this exact text to skip the power level, so
        // the two literals must stay the same.
        m_editPower.SetWindowText(_T("Error"));
        m_editPower.SetBkColor(kLightRed);
    }
    // Needed even while the combo is hidden, because Update takes the module type from its
    // selection.
    m_cmbModule.SetCurSel(ModuleTypeIndex(type));
    const int region = cur.m_byRadioOption;
    // In these two regions the module type is fixed outside calibration mode. The lock also stops
    // the Enable Edit button from bringing the combo back, and it holds until the dialog is
    // initialised again.
    if (region == REGION_AUSTRALIA || region == REGION_BRAZIL) {
        if (!Calibration()) {
            m_cmbModule.ShowWindow(SW_HIDE);
            if (!bInit)
                m_editModule.ShowWindow(SW_SHOW);
        }
        m_bRegionLocked = 1;
    }
    ShowModuleText(type);
    m_editBand.SetWindowText(BandText(cur.xBeeRFfreq));
    // Not done on focus: replacing the working record during an update would spoil the values and
    // the write count that OnTimer compares afterwards.
    if (bInit && m_pRecord)
        WorkRadio() = cur;
}

void CDlgVQLinkLoggerAddressTab::OnBnClickedEnableEdit()
{
    if (!AskAccess())
        return;
    // Without a detected module or in a locked region the combo stays as it is, but the other
    // fields are still opened below.
    if (CurRadio().xBeeModuleDetected == 1 && !m_bRegionLocked) {
        m_cmbModule.ShowWindow(SW_SHOW);
        m_cmbModule.EnableWindow(TRUE);
        m_editModule.ShowWindow(SW_HIDE);
    }
    m_btnEnableEdit.ShowWindow(SW_HIDE);
    EditableFields();
}

// Each value goes into the working record as soon as it passes its check. A later failure
// therefore leaves the earlier values there but posts nothing, and the next press reads the fields
// again.
void CDlgVQLinkLoggerAddressTab::OnBnClickedUpdate()
{
    if (!ReadyOrNotice())
        return;
    // Taken before the operation starts, since OnTimer finds the changed fields by comparing the
    // working record with this copy.
    m_radioBefore = CurRadio();
    m_status.SetBkColor(GetSysColor(COLOR_BTNFACE));
    CRadioNetworkRecord& w = WorkRadio();
    if (!ReadBaseSerial(m_editHubHigh, m_editHubLow, w))
        return;
    CString text;
    long long v = 0;
    m_editNetworkId.GetWindowText(text);
    // v is a long long so that the range is checked before the value is narrowed: 10000
    // hexadecimal is 65536 and is refused, FFFF is 65535 and passes.
    if (!CheckHexField(text, kMaxNetworkId, _T("Device Network ID error."), _T("Device Network ID range: 0 - FFFF"), v))
        return;
    w.NetworkID = static_cast<int>(v);
    m_editPower.GetWindowText(text);
    // An unreadable level shown as Error does not block the update; the working record keeps the
    // level it already has.
    if (text != _T("Error")) {
        if (!CheckDecField(text, 0, kMaxPower, _T("Device Power Level error."), _T("Device Power Level range: 0 - 4"),
                           v))
            return;
        w.PowerLevel = static_cast<BYTE>(v);
    }
    const int index = m_cmbModule.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and entry 0 is not accepted as a module type
    // either. The upper bound protects the table lookup below, which relies on the combo having
    // the table's order.
    if (index <= 0 || index >= kModuleTypeCount) {
        AfxMessageBox(_T("Please set Module Type"), MB_OK);
        return;
    }
    const int code = kModuleTypes[index].code;
    w.ModuleType = static_cast<BYTE>(code);
    if (RadioModule(code).tooSlowForHub) {
        AfxMessageBox(_T("VQLink requires higher bandwidth module"), MB_OK);
        return;
    }
    // For a module without this field the text is not read, and the working record keeps its
    // earlier preamble.
    if (RadioModule(code).preambleField) {
        m_editPreamble.GetWindowText(text);
        if (!CheckDecField(text, 0, kMaxPreamble, _T("Device Preamble ID error."),
                           _T("Device Preamble ID range: 0 - 7"), v))
            return;
        w.PreambleID = static_cast<BYTE>(v);
    }
    ResetProgress(m_progress, TRUE);
    if (PostRadioOperation(OPERATION_VQLINK_LOGGER, TIMER_UPDATE, &m_progress))
        SetStatusText(m_status, _T("Starting update process..."), kTextWorking);
}

void CDlgVQLinkLoggerAddressTab::OnBnClickedDefault()
{
    if (!ReadyOrNotice())
        return;
    if (AfxMessageBox(_T("Are you sure you want to reset all VQLink settings to default values?"),
                      MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) != IDYES)
        return;
    // A refused code stops here; the page stays as it is.
    if (!AskAccess())
        return;
    // Taken after both prompts and just before the reset, so that the comparison in OnTimer shows
    // what the reset changed.
    m_radioBefore = CurRadio();
    // Set before posting, or the first tick could take an earlier finished reset for this one.
    CurRadio().m_nDefaultsResult = RADIO_QUERY_RUNNING;
    ResetProgress(m_progress, TRUE);
    if (PostWithPoll(REQUEST_LOGGER_RADIO_DEFAULTS, TIMER_RESET, &m_progress))
        SetStatusText(m_status, _T("Starting device reset..."), kTextWorking);
}

void CDlgVQLinkLoggerAddressTab::OnBnClickedDataEncr()
{
    CDlgXbeeEncryption dlg(this);
    // The dialog works on this page's logger and record, and DoModal returns only when it closes,
    // so both pointers must be set first.
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = m_pRecord;
    dlg.DoModal();
}

// Handles two independent polls, one for the update and one for the reset. Each repaints its
// fields while running and stops its own timer on success or failure.
void CDlgVQLinkLoggerAddressTab::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_UPDATE) {
        const int result = PollOperation();
        if (result == 0) {
            SetStatusText(m_status, _T("Updating in progress..."), kTextWorking);
            // White removes the green and red marks of an earlier update before new ones are set.
            for (CColorEdit* e : {&m_editHubHigh, &m_editHubLow, &m_editPower})
                e->SetBkColor(kWhite);
            StepProgress(m_progress);
        } else if (result == 1) {
            m_progress.ShowWindow(SW_HIDE);
            CRadioNetworkRecord& w = WorkRadio();
            const CRadioNetworkRecord& b = m_radioBefore;
            // k numbers the changed settings in the order of the writes, and a setting counts as
            // written when m_nOperationCount is above its number. If network ID and power level
            // changed and the count is 1, the ID has number 0 and turns green, while the power
            // level has number 1 and turns red. The order of the comparisons must therefore match
            // the order of the writes.
            int k = 0;
            if (w.ModuleType != b.ModuleType) {
                // A changed module type takes number 0, which moves every later setting up by one.
                ++k;
                ShowModuleText(w.ModuleType);
            }
            auto mark = [&](bool changed, CColorEdit& edit, const CString& value) {
                if (!changed)
                    return;
                if (w.m_nOperationCount > k) {
                    edit.SetWindowText(value);
                    edit.SetBkColor(kLightGreen);
                } else {
                    // The typed text stays in a field that was not written; just the colour tells
                    // the user.
                    edit.SetBkColor(kLightRed);
                }
                ++k;
            };
            mark(w.xBeeBaseSerialNumHigh != b.xBeeBaseSerialNumHigh, m_editHubHigh, w.xBeeBaseSerialNumHigh);
            mark(w.xBeeBaseSerialNumLow != b.xBeeBaseSerialNumLow, m_editHubLow, w.xBeeBaseSerialNumLow);
            mark(w.NetworkID != b.NetworkID, m_editNetworkId, NumberText(_T("%2X"), w.NetworkID));
            // A module without a preamble must not use up a number, or the power level would be
            // judged against the wrong count.
            if (!RadioModule(CurRadio().ModuleType).noPreambleField)
                mark(w.PreambleID != b.PreambleID, m_editPreamble, DecText(w.PreambleID));
            mark(w.PowerLevel != b.PowerLevel, m_editPower, DecText(w.PowerLevel));
            // Called before the success text, which would otherwise be replaced by the default
            // address warning.
            ShowBaseSerial(CurRadio());
            SetStatusText(m_status, _T("Update successful"), kGreen);
            KillTimer(TIMER_UPDATE);
            // Cleared so that a finished result does not remain in the working record for the next
            // update.
            w.m_nOperationResult = 0;
        } else {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusText(m_status, _T("Updating error"), kRed);
            KillTimer(TIMER_UPDATE);
        }
    } else if (nIDEvent == TIMER_RESET) {
        const CRadioNetworkRecord& cur = CurRadio();
        if (cur.m_nDefaultsResult == RADIO_QUERY_RUNNING) {
            SetStatusText(m_status, _T("Reset in progress..."), kTextWorking);
            for (CColorEdit* e : {&m_editHubHigh, &m_editHubLow, &m_editNetworkId, &m_editPreamble, &m_editPower})
                e->SetBkColor(kWhite);
            StepProgress(m_progress);
        } else if (cur.m_nDefaultsResult == RADIO_QUERY_DONE) {
            m_progress.ShowWindow(SW_HIDE);
            const CRadioNetworkRecord& b = m_radioBefore;
            // A reset has no write count, so the current record is compared with the snapshot and
            // each difference is green: a power level of 2 before and 4 after shows 4.
            auto mark = [&](bool changed, CColorEdit& edit, const CString& value) {
                if (changed) {
                    edit.SetWindowText(value);
                    edit.SetBkColor(kLightGreen);
                }
            };
            mark(cur.xBeeBaseSerialNumHigh != b.xBeeBaseSerialNumHigh, m_editHubHigh, cur.xBeeBaseSerialNumHigh);
            mark(cur.xBeeBaseSerialNumLow != b.xBeeBaseSerialNumLow, m_editHubLow, cur.xBeeBaseSerialNumLow);
            ShowBaseSerial(cur);
            mark(cur.NetworkID != b.NetworkID, m_editNetworkId, NumberText(_T("%2X"), cur.NetworkID));
            if (!RadioModule(cur.ModuleType).noPreambleField)
                mark(cur.PreambleID != b.PreambleID, m_editPreamble, DecText(cur.PreambleID));
            mark(cur.PowerLevel != b.PowerLevel, m_editPower, DecText(cur.PowerLevel));
            if (cur.ModuleType != b.ModuleType)
                ShowModuleText(cur.ModuleType);
            SetStatusText(m_status, _T("Update successful"), kGreen);
            KillTimer(TIMER_RESET);
        } else {
            m_progress.ShowWindow(SW_HIDE);
            SetStatusText(m_status, _T("Updating error"), kRed);
            KillTimer(TIMER_RESET);
        }
    }
    // The base class gets each tick as well, including those handled above.
    CRadioDialog::OnTimer(nIDEvent);
}
