/*
 * Lets the user edit delay and retry settings and hands the changes to the logger and the program
 * settings. RunAdjustments loads the dialog's members from the current record and the active
 * settings before DoModal, because OnInitDialog builds the field texts from them. OnOK checks
 * every field before it stores a value, so a refusal leaves the dialog open and the members as
 * they were. TakeAdjustments then compares the members with the current record, asks for the
 * access code where the thermistor delay changed, fills the caller's record and posts the write
 * when a change bit is set.
 */
#include "ui/tools/DlgAdjustments.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "ui/tools/DlgPsw.h"

IMPLEMENT_DYNAMIC(CDlgAdjustments, CDialog)

BEGIN_MESSAGE_MAP(CDlgAdjustments, CDialog)
ON_BN_CLICKED(CDlgAdjustments::IDC_SCAN_RETRY, &CDlgAdjustments::OnBnClickedScanRetry)
ON_CONTROL_RANGE(EN_SETFOCUS, 1510, 1520, &CDlgAdjustments::OnEditSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1510, 1520, &CDlgAdjustments::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

// Stands in a field that has no value to show. It is not blank, so it passes the empty-field test
// of OnOK, and in the hub retry field it means that no new value was typed.
constexpr const wchar_t* kUnchanged = L"---";

// A typed number: the whole text must be one (blanks around it allowed). FALSE for an empty or other text.
BOOL ParseNumber(const CString& text, double* pValue)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return FALSE;
    const std::string s = t.ToUtf8();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Three refusals: nothing was read, text is left over ("1.5 s" stops at the blank), or the
    // value is not finite, which covers "inf", "nan" and an overflow such as 1e999. *pValue is
    // untouched in each case.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v))
        return FALSE;
    *pValue = v;
    return TRUE;
}

// Tenths and thousandths are compared after rounding to the unit the logger keeps, so 1.7 s is 1700 ms.
long long Scaled(double value, double factor)
{
    // llround takes halves away from zero: 1.25 with factor 10 is 12.5 and gives 13.
    return std::llround(value * factor);
}

} // namespace

CDlgAdjustments::CDlgAdjustments(CWnd* pParent) : CDialog(IDD, pParent) {}

CDlgAdjustments::~CDlgAdjustments() = default;

bool CDlgAdjustments::HasThermistorDelay(int type, float firmware)
{
    // Compared as float: the version is held as a float, and 3.33f lies just below the double 3.33.
    return LoggerModel(type).thermistorDelay && firmware >= 3.33f;
}

bool CDlgAdjustments::HasBusScanRetry(int type)
{
    // Decides both which fields OnInitDialog enables and which members TakeAdjustments compares,
    // so the two stay in step.
    return LoggerModel(type).busScanRetry;
}

bool CDlgAdjustments::TakesRadioRetry(int type)
{
    return LoggerModel(type).radioRetry;
}

void CDlgAdjustments::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCAN_DELAY, m_editScanDelay);
    DDX_Control(pDX, IDC_SCAN_RETRY, m_chkScanRetry);
    DDX_Control(pDX, IDC_AUTO_STOP, m_chkAutoStop);
    DDX_Control(pDX, IDC_SKIP_HUB, m_chkSkipHubLedRR);
    DDX_Control(pDX, IDC_HUB_RETRY_LABEL, m_staticHubRetry);
    DDX_Control(pDX, IDC_HUB_RETRY_DEFAULT, m_staticHubRetryDefault);
}

int CDlgAdjustments::DeviceType() const
{
    // Without a logger the model lookups run on DEVICE_NONE instead of a null pointer.
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

CString CDlgAdjustments::FieldText(int id)
{
    CString text;
    // A control that does not exist reads as empty text, which OnOK refuses where the field is
    // required.
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return text;
}

void CDlgAdjustments::SetFieldText(int id, const CString& text)
{
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowText(text);
}

void CDlgAdjustments::EnableField(int id, BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

BOOL CDlgAdjustments::OnInitDialog()
{
    // The base call comes first: it runs DoDataExchange, which attaches the control members used
    // further down.
    CDialog::OnInitDialog();
    CString text;
    text.Format(_T("%.1f"), m_nUniaxialDelay / 1000.0);
    SetFieldText(IDC_UNIAXIAL, text);
    text.Format(_T("%.1f"), m_nBiaxialDelay / 1000.0);
    SetFieldText(IDC_BIAXIAL, text);
    text.Format(_T("%d"), m_nCharDelay);
    SetFieldText(IDC_CHAR_DELAY, text);
    text.Format(_T("%d"), m_nCharDelayRemote);
    SetFieldText(IDC_CHAR_DELAY_REMOTE, text);
    // The retry count in m_nHubRetry is not shown; the field opens with the placeholder, and
    // leaving it makes OnOK report -1, no change.
    SetFieldText(IDC_HUB_RETRY, kUnchanged);
    // The byte holds tenths of a second below kScanDelayUnsupported, so 25 shows as "2.5". From
    // that limit on it is a marker, and OnOK keeps it as it is.
    if (m_byScanDelay < kScanDelayUnsupported) {
        text.Format(_T("%.1f"), m_byScanDelay * 0.1);
        SetFieldText(IDC_SCAN_DELAY, text);
        EnableField(IDC_SCAN_DELAY, TRUE);
    } else {
        SetFieldText(IDC_SCAN_DELAY, _T("Unsupported"));
        EnableField(IDC_SCAN_DELAY, FALSE);
    }
    const int type = DeviceType();
    if (HasBusScanRetry(type)) {
        EnableField(IDC_SCAN_RETRY, TRUE);
        m_chkAutoStop.SetCheck((m_byScanFlags & kAutoStopBit) ? BST_CHECKED : BST_UNCHECKED);
        // The retry box governs its three dependent controls here as in OnBnClickedScanRetry; a
        // change to the list of ids must be made in both places.
        const BOOL retry = (m_byScanFlags & kScanRetryBit) != 0;
        m_chkScanRetry.SetCheck(retry ? BST_CHECKED : BST_UNCHECKED);
        for (int id : {IDC_RETRY_CHAN_MAX, IDC_RETRY_POWER_OFF, IDC_AUTO_STOP})
            EnableField(id, retry);
        text.Format(_T("%d"), m_byRetryChanMax);
        SetFieldText(IDC_RETRY_CHAN_MAX, text);
        text.Format(_T("%.1f"), m_byRetryPowerOff / 10.0);
        SetFieldText(IDC_RETRY_POWER_OFF, text);
    } else {
        SetFieldText(IDC_RETRY_CHAN_MAX, kUnchanged);
        SetFieldText(IDC_RETRY_POWER_OFF, kUnchanged);
        for (int id : {IDC_RETRY_CHAN_MAX, IDC_RETRY_POWER_OFF, IDC_SCAN_RETRY, IDC_AUTO_STOP})
            EnableField(id, FALSE);
    }
    // No logger counts as firmware 0, which is below the version HasThermistorDelay asks for, so
    // the field is disabled.
    const float firmware = m_pLogger ? m_pLogger->m_CurrentRecord.Firmware : 0.0f;
    if (HasThermistorDelay(type, firmware)) {
        text.Format(_T("%d"), m_byThermistorDelay);
        SetFieldText(IDC_THERM_DELAY, text);
        EnableField(IDC_THERM_DELAY, TRUE);
    } else {
        SetFieldText(IDC_THERM_DELAY, kUnchanged);
        EnableField(IDC_THERM_DELAY, FALSE);
    }
    // The hub retry controls and the skip box exclude each other: a model with radioHub shows only
    // the box, the others only the retry controls. OnOK uses the same flag to decide whether the
    // retry text is read.
    const BOOL hub = LoggerModel(type).radioHub;
    for (int id : {IDC_HUB_RETRY, IDC_HUB_RETRY_LABEL, IDC_HUB_RETRY_DEFAULT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(hub ? SW_HIDE : SW_SHOW);
    m_staticHubRetryDefault.SetWindowText(_T("3"));
    m_chkSkipHubLedRR.ShowWindow(hub ? SW_SHOW : SW_HIDE);
    m_chkSkipHubLedRR.SetCheck(m_bSkipHubLedRR ? BST_CHECKED : BST_UNCHECKED);
    // The snapshot must come after the last field is filled, since Changed compares against it.
    // The hub retry field is left out because its placeholder already tells whether it was edited.
    for (int id : {IDC_UNIAXIAL, IDC_BIAXIAL, IDC_CHAR_DELAY, IDC_CHAR_DELAY_REMOTE, IDC_SCAN_DELAY, IDC_RETRY_CHAN_MAX,
                   IDC_RETRY_POWER_OFF, IDC_THERM_DELAY})
        m_shownAtOpen[id] = FieldText(id);
    return TRUE;
}

bool CDlgAdjustments::Changed(int id)
{
    // The comparison is on text, not on value: "1.80" typed over "1.8" is a change. An id without
    // a snapshot counts as changed too.
    const auto it = m_shownAtOpen.find(id);
    return it == m_shownAtOpen.end() || FieldText(id) != it->second;
}

void CDlgAdjustments::OnBnClickedScanRetry()
{
    const BOOL on = m_chkScanRetry.GetCheck() == BST_CHECKED;
    for (int id : {IDC_RETRY_CHAN_MAX, IDC_RETRY_POWER_OFF, IDC_AUTO_STOP})
        EnableField(id, on);
}

BOOL CDlgAdjustments::Refuse(LPCTSTR text)
{
    AfxMessageBox(text, MB_OK);
    return FALSE;
}

void CDlgAdjustments::OnOK()
{
    const int type = DeviceType();
    const float firmware = m_pLogger ? m_pLogger->m_CurrentRecord.Firmware : 0.0f;
    const bool thermistor = HasThermistorDelay(type, firmware);
    const bool busRetry = m_chkScanRetry.GetCheck() == BST_CHECKED;
    // Mirrors the visibility set in OnInitDialog, so a hidden field cannot block OK.
    const bool hubShown = !LoggerModel(type).radioHub;

    // Empty fields first, in the order of the form.
    struct Required {
        int id;
        LPCTSTR message;
        bool asked;
    } required[] = {
        {IDC_UNIAXIAL, _T("Invalid Uniaxial SR Delay."), true},
        {IDC_BIAXIAL, _T("Invalid Biaxial SR Delay."), true},
        {IDC_CHAR_DELAY, _T("Invalid Cmd Char Delay."), true},
        {IDC_CHAR_DELAY_REMOTE, _T("Invalid Cmd Char Remote Delay."), true},
        {IDC_HUB_RETRY, _T("Invalid VQLink Retry Retry."), hubShown},
        {IDC_RETRY_CHAN_MAX, _T("Invalid Retry Chan Max."), true},
        {IDC_RETRY_POWER_OFF, _T("Invalid Retry Power Off."), true},
        {IDC_THERM_DELAY, _T("Invalid Thermistor Read Delay."), thermistor},
    };
    // Fields marked as not asked are skipped, so the user is not refused over a control the model
    // does not offer. The first blank field ends the attempt with its own message.
    for (const Required& r : required) {
        if (r.asked && FieldText(r.id).Trim().IsEmpty()) {
            Refuse(r.message);
            return;
        }
    }

    // These four must be numbers even when left unedited; their range checks further down apply
    // only to edited ones.
    double uniaxial = 0, biaxial = 0, charDelay = 0, charRemote = 0;
    if (!ParseNumber(FieldText(IDC_UNIAXIAL), &uniaxial)) {
        Refuse(_T("Invalid Uniaxial SR Delay."));
        return;
    }
    if (!ParseNumber(FieldText(IDC_BIAXIAL), &biaxial)) {
        Refuse(_T("Invalid Biaxial SR Delay."));
        return;
    }
    if (!ParseNumber(FieldText(IDC_CHAR_DELAY), &charDelay)) {
        Refuse(_T("Invalid Cmd Char Delay."));
        return;
    }
    if (!ParseNumber(FieldText(IDC_CHAR_DELAY_REMOTE), &charRemote)) {
        Refuse(_T("Invalid Cmd Char Remote Delay."));
        return;
    }

    // Starts from the stored value, which stays when the field is disabled or unedited. An edited
    // one must lie within 75 to 200 before its fraction is cut: 80.9 becomes 80, while 74.9 and
    // 200.5 are refused.
    int thermistorDelay = m_byThermistorDelay;
    if (thermistor && Changed(IDC_THERM_DELAY)) {
        double v = 0;
        if (!ParseNumber(FieldText(IDC_THERM_DELAY), &v)) {
            Refuse(_T("Invalid Thermistor Read Delay."));
            return;
        }
        if (v < 75) {
            Refuse(_T("Invalid Thermistor Read Delay. Minimum 75 ms"));
            return;
        }
        if (v > 200) {
            Refuse(_T("Invalid Thermistor Read Delay. Maximum 200 ms"));
            return;
        }
        thermistorDelay = static_cast<int>(v);
    }

    // -1 tells TakeAdjustments to leave the retry count alone. The placeholder anywhere in the
    // text keeps it; otherwise 0 to 10 is taken with the fraction cut, so 2.7 gives 2.
    int hubRetry = -1;
    const CString hubText = FieldText(IDC_HUB_RETRY);
    if (hubShown && hubText.Find(kUnchanged) < 0) {
        double v = 0;
        if (!ParseNumber(hubText, &v) || v < 0) {
            Refuse(_T("Invalid VQLink Retry Retry."));
            return;
        }
        if (v > 10) {
            Refuse(_T("Invalid VQLink Retry Retry. Maximum 10"));
            return;
        }
        hubRetry = static_cast<int>(v);
    }

    // With the retry box off, edits in these two fields are neither checked nor taken, and the
    // stored values go back unchanged.
    int retryChanMax = m_byRetryChanMax;
    int retryPowerOff = m_byRetryPowerOff;
    if (busRetry && Changed(IDC_RETRY_CHAN_MAX)) {
        double chan = 0;
        if (!ParseNumber(FieldText(IDC_RETRY_CHAN_MAX), &chan) || chan < 0 || chan > 170) {
            Refuse(_T("Invalid Retry Chan Number. 0 thru 170."));
            return;
        }
        retryChanMax = static_cast<int>(chan);
    }
    if (busRetry && Changed(IDC_RETRY_POWER_OFF)) {
        double power = 0;
        // The upper limit is tested in tenths after rounding: 10.04 gives 100 and passes, 10.1
        // gives 101 and is refused. The sign is tested on the typed number, so -0.04 is refused
        // although it would round to 0.
        if (!ParseNumber(FieldText(IDC_RETRY_POWER_OFF), &power) || power < 0 || Scaled(power, 10) > 100) {
            Refuse(_T("Invalid Retry Power Off. 0 thru 10."));
            return;
        }
        retryPowerOff = static_cast<int>(Scaled(power, 10));
    }

    // One delay in two forms: scanDelay in seconds, scanCode in tenths for the logger's byte. An
    // unsupported delay leaves -1.0 and the marker byte; an unedited one derives the seconds from
    // the byte, 25 giving 2.5.
    float scanDelay = -1.0f;
    int scanCode = m_byScanDelay;
    if (m_byScanDelay < kScanDelayUnsupported && !Changed(IDC_SCAN_DELAY)) {
        scanDelay = static_cast<float>(m_byScanDelay * 0.1);
    } else if (m_byScanDelay < kScanDelayUnsupported) {
        double v = 0;
        if (!ParseNumber(FieldText(IDC_SCAN_DELAY), &v) || v < 0.0 || Scaled(v, 10) > 100) {
            Refuse(_T("Invalid Delay Before Scan. 0 to 10.0 range"));
            return;
        }
        scanDelay = static_cast<float>(v);
        scanCode = static_cast<int>(Scaled(v, 10));
    }

    // Both delays follow the same three rules and differ only in their messages, so one loop
    // checks them in the order minimum, maximum, step.
    struct Delay {
        bool changed;
        double seconds;
        LPCTSTR minimum, maximum, increments;
    } delays[] = {
        {Changed(IDC_UNIAXIAL), uniaxial, _T("Invalid Uniaxial SR Delay. Minimum 0.1 s"),
         _T("Invalid Uniaxial SR Delay. Maximum 10 s"), _T("Invalid Uniaxial SR Delay. 0.1 s increments only")},
        {Changed(IDC_BIAXIAL), biaxial, _T("Invalid Biaxial SR Delay. Minimum 0.1 s"),
         _T("Invalid Biaxial SR Delay. Maximum 10 s"), _T("Invalid Biaxial SR Delay. 0.1 s increments only")},
    };
    for (const Delay& d : delays) {
        // An unedited delay is not held to the 0.1 s step: a stored 1750 ms passes, while a typed
        // 1.75 gives 1750, leaves 50 over and is refused.
        if (!d.changed)
            continue;
        const long long ms = Scaled(d.seconds, 1000);
        if (ms < 100) {
            Refuse(d.minimum);
            return;
        }
        if (ms > 10000) {
            Refuse(d.maximum);
            return;
        }
        if (ms % 100 != 0) {
            Refuse(d.increments);
            return;
        }
    }
    // The two character delays are whole milliseconds; the limit is tested before the fraction is
    // cut, so 2.9 passes and is stored as 2, while 1.9 is refused.
    if (Changed(IDC_CHAR_DELAY) && charDelay < 2) {
        Refuse(_T("Invalid command character delay. Minimum 2 ms"));
        return;
    }
    if (Changed(IDC_CHAR_DELAY_REMOTE) && charRemote < 5) {
        Refuse(_T("Invalid command character remote delay. Minimum 5 ms"));
        return;
    }

    // Every field passed: the members take the values.
    // A field left as shown keeps its value exactly (the shown text may be rounded: 1750 ms shows as "1.8").
    if (Changed(IDC_UNIAXIAL))
        m_nUniaxialDelay = static_cast<int>(Scaled(uniaxial, 1000));
    if (Changed(IDC_BIAXIAL))
        m_nBiaxialDelay = static_cast<int>(Scaled(biaxial, 1000));
    if (Changed(IDC_CHAR_DELAY))
        m_nCharDelay = static_cast<int>(charDelay);
    if (Changed(IDC_CHAR_DELAY_REMOTE))
        m_nCharDelayRemote = static_cast<int>(charRemote);
    // The casts to BYTE lose nothing: each value is either the byte the member already held or one
    // limited above to 200, 170 or 100.
    m_byThermistorDelay = static_cast<BYTE>(thermistorDelay);
    m_nHubRetry = hubRetry;
    m_byRetryChanMax = static_cast<BYTE>(retryChanMax);
    m_byRetryPowerOff = static_cast<BYTE>(retryPowerOff);
    m_fScanDelay = scanDelay;
    m_byScanDelay = static_cast<BYTE>(scanCode);
    // Only the two bits with a check box are rebuilt; the other bits of the flags byte pass
    // through as they came from the logger.
    m_byScanFlags =
        static_cast<BYTE>((m_byScanFlags & ~(kScanRetryBit | kAutoStopBit)) | (busRetry ? kScanRetryBit : 0) |
                          (m_chkAutoStop.GetCheck() == BST_CHECKED ? kAutoStopBit : 0));
    m_bSkipHubLedRR = m_chkSkipHubLedRR.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}

LRESULT CDlgAdjustments::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The input panel sends this message when it opens or closes, which happens at each focus
    // change of an edit. It ends here, so the base class does not react to it.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

void CDlgAdjustments::OnEditSetFocus(UINT)
{
    SipShowIM(SIPF_ON);
}

void CDlgAdjustments::OnEditKillFocus(UINT)
{
    // When the focus goes from one edit to another, the loss arrives before the gain, so the panel
    // ends up open.
    SipShowIM(SIPF_OFF);
}

// ---- The adjustments sequence of the openers ---------------------------------------------------------------------

namespace {

constexpr int kAdjustmentNoticeSeconds = 3;

// The dialog's changes into record and its MiscChangeMask, and the write; FALSE when nothing may be written.
BOOL TakeAdjustments(CWnd* pParent, CLogger& logger, CLoggerRecord& r, CTimedMessageBoxDlg& msgBox,
                     const CDlgAdjustments& dlg)
{
    CLoggerRecord& cur = logger.m_CurrentRecord;
    const int type = logger.GetDeviceType();
    // Read anew at each call, because the link can drop while the access-code dialog is open.
    auto connected = [&] { return logger.m_Serial.m_bConnected != 0; };
    DWORD misc = 0;
    bool thermistorChanged = false;
    // Without bus scan retry only the scan delay and the thermistor delay are compared; the other
    // members belong to controls this model has disabled or does not send under this bit.
    if (!CDlgAdjustments::HasBusScanRetry(type)) {
        if (dlg.m_byScanDelay != cur.DelayBeforeScan)
            misc |= MISC_SCAN_SETTINGS;
        thermistorChanged = CDlgAdjustments::HasThermistorDelay(type, cur.Firmware) &&
                            dlg.m_byThermistorDelay != cur.ThermistorReadingDelay;
    } else if (dlg.m_nUniaxialDelay != cur.rs485UniaxialSrDelay || dlg.m_nBiaxialDelay != cur.rs485BiaxialSrDelay ||
               dlg.m_byScanDelay != cur.DelayBeforeScan || dlg.m_byScanFlags != cur.ScanRetryOptions ||
               dlg.m_byRetryChanMax != cur.ScanRetryChanMax || dlg.m_byRetryPowerOff != cur.ScanRetryPowerOff) {
        misc |= MISC_SCAN_SETTINGS;
    }
    if (connected() && thermistorChanged) {
        // The thermistor delay is protected: nothing of this dialog's changes is taken until the code is accepted.
        CAccessSite site;
        site.code1 = cur.SerialNumber;
        site.code2 = UiAccessCode();
        const AccessResult access = AskAccessCode(logger, pParent, msgBox, site);
        // The link is tested before the answer: if it dropped meanwhile, the user gets the
        // not-connected notice even when the code was accepted. Either return comes before the
        // record and the settings are touched.
        if (!connected()) {
            msgBox.Show(kAdjustmentNoticeSeconds, kNotConnectedNotice);
            return FALSE;
        }
        if (access != ACCESS_GRANTED)
            return FALSE;
        misc |= MISC_THERM_DELAY;
    }
    // A count of 0 is a real value to send; only the -1 of an unedited field holds the bit back.
    if (dlg.m_nHubRetry >= 0 && CDlgAdjustments::TakesRadioRetry(type))
        misc |= MISC_VQLINK_RETRY;

    // The whole set goes into the record, changed or not; the mask alone tells what is to be
    // written. The retry count is stored as a signed char so that -1 survives.
    r.rs485UniaxialSrDelay = dlg.m_nUniaxialDelay;
    r.rs485BiaxialSrDelay = dlg.m_nBiaxialDelay;
    r.m_Radio.xBeeRetryRetry = static_cast<signed char>(dlg.m_nHubRetry);
    r.DelayBeforeScan = dlg.m_byScanDelay;
    r.ScanRetryChanMax = dlg.m_byRetryChanMax;
    r.ScanRetryPowerOff = dlg.m_byRetryPowerOff;
    r.ScanRetryOptions = dlg.m_byScanFlags;
    r.ThermistorReadingDelay = dlg.m_byThermistorDelay;
    // Cleared first, so that the return for a missing connection leaves no change bits from an
    // earlier run.
    r.m_MiscChangeMask = 0;
    // These values belong to the program, not to the logger's record, so they are taken without a
    // connection as well. With no active settings they are dropped.
    if (CAppSettings* s = persist::GetActiveSettings()) {
        s->CharDelayGeneral = static_cast<DWORD>(dlg.m_nCharDelay);
        s->CharDelayRemote = static_cast<DWORD>(dlg.m_nCharDelayRemote);
        s->SkipHubLedRR = static_cast<DWORD>(dlg.m_bSkipHubLedRR);
        // The open link takes the new delay at once: the remote value on a radio link, else the
        // general one. The command timeout is not edited in the dialog but is chosen by the same
        // test.
        const BOOL remote = logger.m_Serial.m_bRadioLink;
        logger.m_Serial.m_nCharDelay = static_cast<int>(remote ? s->CharDelayRemote : s->CharDelayGeneral);
        logger.m_Serial.m_nMonitorTimeout = static_cast<int>(remote ? s->CmdTimeoutRemote : s->CmdTimeoutGeneral);
        logger.m_bSkipHubLedRR = dlg.m_bSkipHubLedRR;
    }
    if (!connected())
        return TRUE;
    r.m_MiscChangeMask = misc;
    // With no bit set nothing is posted and the result is still TRUE. A refused post returns
    // FALSE, but the record and the program settings keep the values they have just taken.
    if (misc && !logger.PostCustomRequest(&r, UPLOAD_MISC)) {
        msgBox.Show(kAdjustmentNoticeSeconds, kBusyNotice);
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL RunAdjustments(CWnd* pParent, CLogger& logger, CLoggerRecord& record, CTimedMessageBoxDlg& msgBox)
{
    const CLoggerRecord& cur = logger.m_CurrentRecord;
    CDlgAdjustments dlg(pParent);
    dlg.m_pLogger = &logger;
    dlg.m_nUniaxialDelay = cur.rs485UniaxialSrDelay;
    dlg.m_nBiaxialDelay = cur.rs485BiaxialSrDelay;
    dlg.m_nHubRetry = cur.m_Radio.xBeeRetryRetry;
    dlg.m_byScanDelay = cur.DelayBeforeScan;
    dlg.m_byScanFlags = cur.ScanRetryOptions;
    dlg.m_byRetryChanMax = cur.ScanRetryChanMax;
    dlg.m_byRetryPowerOff = cur.ScanRetryPowerOff;
    dlg.m_byThermistorDelay = cur.ThermistorReadingDelay;
    if (const CAppSettings* s = persist::GetActiveSettings()) {
        dlg.m_nCharDelay = static_cast<int>(s->CharDelayGeneral);
        dlg.m_nCharDelayRemote = static_cast<int>(s->CharDelayRemote);
        dlg.m_bSkipHubLedRR = static_cast<int>(s->SkipHubLedRR);
    }
    // Cancel ends here with nothing written to the record, the settings or the logger.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    return TakeAdjustments(pParent, logger, record, msgBox, dlg);
}
