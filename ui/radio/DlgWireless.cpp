/*
 * Shows and changes how the connected logger uses its radio. OnInitDialog copies the logger's
 * radio record into the working record, and InitBranch decides which controls appear, which modes
 * can be picked and what the status line says. Picking a mode only updates the status line and
 * controls and arms or disarms Set. Set and Read Module fill the working record and post it
 * through PostOperation, which starts a poll timer. OnTimer watches the result word in the CLogger
 * until it leaves 0 and, after a successful Set, copies the mode into the current record. Both
 * exits stop the timers and store the compression choice.
 */
#include "ui/radio/DlgWireless.h"

#include <cmath>

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "ui/radio/DlgKAVEXsettings.h"
#include "ui/radio/DlgVQLinkLoggerSettings.h"

IMPLEMENT_DYNAMIC(CDlgWireless, CDialog)

BEGIN_MESSAGE_MAP(CDlgWireless, CDialog)
ON_BN_CLICKED(CDlgWireless::IDC_SET, &CDlgWireless::OnBnClickedSet)
ON_BN_CLICKED(CDlgWireless::IDC_VQLINK_SETTINGS, &CDlgWireless::OnBnClickedVQLinkSettings)
ON_BN_CLICKED(CDlgWireless::IDC_KAVEX_SETTINGS, &CDlgWireless::OnBnClickedKavexSettings)
ON_BN_CLICKED(CDlgWireless::IDC_NONE, &CDlgWireless::OnBnClickedNone)
ON_BN_CLICKED(CDlgWireless::IDC_VQLINK, &CDlgWireless::OnBnClickedVQLink)
ON_BN_CLICKED(CDlgWireless::IDC_KAVEX, &CDlgWireless::OnBnClickedKavex)
ON_BN_CLICKED(IDCANCEL, &CDlgWireless::OnBnClickedExit)
ON_BN_CLICKED(CDlgWireless::IDC_READ_MODULE, &CDlgWireless::OnBnClickedReadModule)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// Radio margins of the interval preview (ms): the radio network's sync window and the hub's link time.
constexpr int kKavexMargin = 120000;
constexpr int kVQLinkMargin = 20000;
// Firmware gates (the single-precision version widened to double, as the logger reports it).
constexpr double kKavexFirmware = 3.0;     ///< KAVEX from above 3.0
// A version of 3.09 held in single precision widens to about 3.0899999, just under this constant,
// so 3.09 itself does not pass the gate.
constexpr double kVQLinkFirmware = 3.09;   ///< VQLink from above 3.09
// 3.25 is exact in binary, so a logger at exactly 3.25 compares equal and is still refused.
constexpr double kCompressFirmware = 3.25; ///< compressed reads of the VQ3460 from above 3.25
constexpr int kProgressMax = 10;
constexpr int kProgressStep = 2;

const TCHAR kVQLinkFirmwareNotice[] = _T("Firmware update necessary for VQLink capability.");
const TCHAR kDefaultBaseNotice[] = _T("Default Base Serial Number");

double Firmware(const CLoggerRecord& r)
{
    return static_cast<double>(r.Firmware);
}

// Both halves are compared as text, so only this spelling with eight digits and upper-case letters
// counts as the default address.
bool DefaultBaseAddress(const CRadioNetworkRecord& radio)
{
    return radio.xBeeBaseSerialNumLow == CString(_T("0000FFFF")) &&
           radio.xBeeBaseSerialNumHigh == CString(_T("00000000"));
}

// Seconds of a scan time, rounded up.
float CeilSeconds(int ms)
{
    // Dividing by 1000.0 keeps the fraction for ceil: 121500 ms gives 122, where an integer
    // division would already have cut it to 121.
    return static_cast<float>(std::ceil(ms / 1000.0));
}

// Puts the duration behind the lead sentence with one decimal. With minutesFromAMinute set, 150 s
// reads "2.5 min." and 59 s reads "59.0 sec."; without it 150 s stays "150.0 sec.".
CString IntervalText(const TCHAR* lead, float seconds, bool minutesFromAMinute)
{
    CString text;
    if (minutesFromAMinute && seconds >= 60.0f)
        text.Format(_T("%s%.1f min."), lead, seconds / 60.0f);
    else
        text.Format(_T("%s%.1f sec."), lead, seconds);
    return text;
}

const TCHAR kTooShort[] = _T("Logging Interval is too short to read all sensors. Minimum logging interval is ");
const TCHAR kMightBeShort[] =
    _T("Logging Interval might be too short to read all sensors. Recommended Minimum logging interval is ");

} // namespace

CDlgWireless::CDlgWireless(CWnd* pParent) : CDialog(IDD, pParent), m_msgBox(this)
{
    m_font.SetFont(_T("Arial"), 10);
}

CDlgWireless::~CDlgWireless() = default;

void CDlgWireless::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SET, m_btnSet);
    DDX_Control(pDX, IDC_KAVEX_SETTINGS, m_btnKavexSettings);
    DDX_Control(pDX, IDC_VQLINK_SETTINGS, m_btnVQLinkSettings);
    DDX_Control(pDX, IDC_COMPRESS, m_chkCompress);
    DDX_Control(pDX, IDC_STATUS, m_staticStatus);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_READ_MODULE, m_btnReadModule);
    DDX_Control(pDX, IDC_MODULE, m_staticModule);
}

// Needs m_pLogger to be set. The reference leads to the CLogger's own record and not to a copy, so
// OnTimer and StoreCompression change that record when they write through it.
CLoggerRecord& CDlgWireless::Current() const
{
    return m_pLogger->m_CurrentRecord;
}

// The mode the logger is known to hold, not the radio button picked. The click handlers compare
// their own mode with it to decide whether Set has anything to write.
int CDlgWireless::CurrentMode() const
{
    return Current().m_Radio.xBeeEnabled;
}

// A connection alone is not enough: the guard looks at m_bLoggerReady, and m_bConnected only
// chooses between the busy and the not-connected notice.
BOOL CDlgWireless::Ready()
{
    if (Current().m_bLoggerReady)
        return TRUE;
    m_msgBox.Show(kNoticeSeconds, m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

void CDlgWireless::Show(int id, BOOL bShow)
{
    // GetDlgItem gives null for an id that the dialog does not have; such an id is passed over.
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CDlgWireless::Enable(int id, BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

void CDlgWireless::SetStatus(const CString& text, COLORREF crText, COLORREF crBk)
{
    m_staticStatus.SetTextColor(crText);
    m_staticStatus.SetBkColor(crBk);
    m_staticStatus.SetWindowText(text);
}

void CDlgWireless::ShowModes(BOOL bEnable, int checkedMode)
{
    for (const int id : {IDC_NONE, IDC_KAVEX, IDC_VQLINK}) {
        Show(id, TRUE);
        Enable(id, bEnable);
    }
    // A mode that is neither KAVEX nor VQLink falls back to the None button.
    const int checked = checkedMode == MODE_KAVEX ? IDC_KAVEX : checkedMode == MODE_VQLINK ? IDC_VQLINK : IDC_NONE;
    // CheckRadioButton works on the id range 1443 to 1445, so the three ids must stay consecutive.
    // A negative mode passes 0, which matches none of them and leaves all three clear.
    CheckRadioButton(IDC_NONE, IDC_VQLINK, checkedMode < 0 ? 0 : checked);
}

// Does nothing for other device types. The notice is replaced, not extended, so the order of calls
// decides which text the user sees: in the VQLink branch a default base address set afterwards
// takes its place.
void CDlgWireless::GateCompression(CString& notice)
{
    if (m_pLogger->GetDeviceType() != DEVICE_VQ3460)
        return;
    if (Firmware(Current()) <= kCompressFirmware) {
        m_chkCompress.EnableWindow(FALSE);
        m_chkCompress.SetCheck(BST_UNCHECKED);
        notice = _T("Firmware update necessary for data compression.");
    } else {
        m_chkCompress.EnableWindow(TRUE);
    }
}

// The first matching case decides: hub, settings not read, no radio capability, connection over
// the radio link, and then the mode the logger holds. False hands notice and colour back for the
// caller to show; true says that the status line is already written and must not be overwritten
// with the empty notice.
bool CDlgWireless::InitBranch(CString& notice, COLORREF& colour)
{
    CLoggerRecord& cur = Current();
    const CRadioNetworkRecord& radio = cur.m_Radio;
    CString module;
    module.Format(_T("MO %d,M %d,MH %d"), (int)radio.m_byRadioOption, (int)radio.ModuleType,
                  (int)radio.m_byFoundModuleType);
    // Tested before m_bLoggerReady, so a hub is reported as connected whether or not its settings
    // are ready.
    if (LoggerModel(m_pLogger->GetDeviceType()).radioHub) {
        Show(IDC_SET, FALSE);
        Show(IDC_KAVEX_SETTINGS, FALSE);
        Show(IDC_COMPRESS, TRUE);
        // The buttons are for display only here. The stored mode is used only when xBeeCapable is
        // 1; otherwise None is checked.
        ShowModes(FALSE, radio.xBeeCapable == 1 ? static_cast<int>(radio.xBeeEnabled) : static_cast<int>(MODE_NONE));
        m_btnReadModule.EnableWindow(TRUE);
        notice = _T("VQLink hub connected.");
        colour = kBlack;
        m_staticModule.SetWindowText(module);
        return false;
    }
    if (!cur.m_bLoggerReady) {
        notice = _T("No device connected.");
        colour = kBlack;
        for (const int id : {IDC_KAVEX_SETTINGS, IDC_VQLINK_SETTINGS, IDC_SET, IDC_COMPRESS})
            Show(id, FALSE);
        m_btnReadModule.EnableWindow(FALSE);
        // No mode is known without a device, so none is checked; the incompatible device below
        // shows None instead.
        ShowModes(FALSE, -1);
        m_staticModule.SetWindowText(_T(" "));
        return false;
    }
    if (radio.xBeeCapable != 1) {
        for (const int id : {IDC_KAVEX_SETTINGS, IDC_VQLINK_SETTINGS, IDC_COMPRESS})
            Show(id, FALSE);
        m_btnReadModule.EnableWindow(FALSE);
        ShowModes(FALSE, MODE_NONE);
        SetStatus(_T("KAVEX/VQLink incompatible device."), kNavy, ::GetSysColor(COLOR_BTNFACE));
        return true;
    }
    m_btnReadModule.EnableWindow(TRUE);
    const double firmware = Firmware(cur);
    colour = kNavy;
    // Over the radio link Set is hidden and the modes are locked with VQLink checked, whatever
    // xBeeEnabled holds. Compress Data stays in view and can be changed if the firmware gate
    // allows it.
    if (m_pLogger->m_Serial.m_bRadioLink) {
        for (const int id : {IDC_KAVEX_SETTINGS, IDC_VQLINK_SETTINGS, IDC_SET})
            Show(id, FALSE);
        GateCompression(notice);
        Show(IDC_COMPRESS, TRUE);
        ShowModes(FALSE, MODE_VQLINK);
        notice = _T("No KAVEX and VQLink settings access in remote mode.");
    } else if (radio.xBeeEnabled == MODE_KAVEX) {
        Show(IDC_VQLINK_SETTINGS, FALSE);
        Show(IDC_KAVEX_SETTINGS, TRUE);
        Show(IDC_SET, TRUE);
        Show(IDC_COMPRESS, FALSE);
        ShowModes(TRUE, MODE_KAVEX);
        // ShowModes has just enabled all three buttons, so the gate must switch VQLink off after
        // that call and not before it.
        if (firmware <= kVQLinkFirmware) {
            Enable(IDC_VQLINK, FALSE);
            notice = kVQLinkFirmwareNotice;
        }
        // The default address takes the place of a firmware notice and turns the line red whether
        // or not a module was found. The mode text then goes in front, as in "KAVEX enabled.
        // Default Base Serial Number".
        const bool defaultBase = DefaultBaseAddress(radio);
        if (defaultBase)
            notice = kDefaultBaseNotice;
        if (radio.xBeeModuleDetected == 1) {
            notice = _T("KAVEX enabled. ") + notice;
            colour = defaultBase ? kRed : kGreen;
        } else {
            notice = _T("KAVEX capable but no KAVEX Module detected.") + notice;
            colour = defaultBase ? kRed : kNavy;
        }
    } else if (radio.xBeeEnabled == MODE_VQLINK) {
        Show(IDC_KAVEX_SETTINGS, FALSE);
        Show(IDC_SET, TRUE);
        Show(IDC_COMPRESS, TRUE);
        GateCompression(notice);
        ShowModes(TRUE, MODE_VQLINK);
        const bool defaultBase = DefaultBaseAddress(radio);
        if (defaultBase)
            notice = kDefaultBaseNotice;
        if (radio.xBeeModuleDetected == 1) {
            notice = _T("VQLink enabled. ") + notice;
            colour = defaultBase ? kRed : kGreen;
        } else {
            notice = _T("VQLink capable but no Wireless Module detected.") + notice;
            colour = defaultBase ? kRed : kNavy;
        }
    } else {
        Show(IDC_KAVEX_SETTINGS, FALSE);
        Show(IDC_VQLINK_SETTINGS, FALSE);
        Show(IDC_SET, TRUE);
        Show(IDC_COMPRESS, FALSE);
        ShowModes(TRUE, MODE_NONE);
        // Firmware 3.05 opens KAVEX only and 3.2 opens both modes. On a VQ3460 VQLink also needs a
        // version above 3.25, so 3.2 still brings the update notice there.
        if (firmware > kKavexFirmware) {
            bool vqlink = firmware > kVQLinkFirmware;
            if (vqlink && m_pLogger->GetDeviceType() == DEVICE_VQ3460)
                vqlink = firmware > kCompressFirmware;
            Enable(IDC_VQLINK, vqlink);
            if (!vqlink)
                notice = kVQLinkFirmwareNotice;
        } else {
            Enable(IDC_KAVEX, FALSE);
            Enable(IDC_VQLINK, FALSE);
            notice = _T("Firmware update necessary for KAVEX or VQLink capability.");
        }
        // An empty notice means that no gate above had anything to report.
        if (notice.IsEmpty())
            notice = _T("KAVEX and VQLink disabled.");
    }
    // Has to follow the mode branches: a mismatch between the set-up and the found module replaces
    // the notice they built and makes it red. In mode None the mismatch is not reported, though
    // the module numbers are still shown.
    if (radio.xBeeModuleDetected == 1) {
        m_staticModule.SetWindowText(module);
        if (radio.m_byFoundModuleType != radio.ModuleType && radio.xBeeEnabled != MODE_NONE) {
            notice = _T("Radio Module mismatch.\nSetup module: ") + m_pLogger->RadioModuleName(radio.ModuleType) +
                     _T("\n") + _T("Found module: ") + m_pLogger->RadioModuleName(radio.m_byFoundModuleType);
            colour = kRed;
        }
    }
    return false;
}

BOOL CDlgWireless::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set stays off until a mode other than the logger's present one is picked.
    m_btnSet.EnableWindow(FALSE);
    m_progress.SetRange(0, kProgressMax);
    m_progress.SetPos(0);
    m_progress.SetStep(kProgressStep);
    m_progress.ShowWindow(SW_HIDE);
    // Everything below reads the logger or writes the working record, so without both pointers the
    // dialog stops at the neutral controls set up so far.
    if (!m_pLogger || !m_pRecord)
        return TRUE;
    // The opener's record was never read from the logger: Set writes the chosen mode over what the logger holds.
    m_pRecord->m_Radio = Current().m_Radio;
    m_chkCompress.SetCheck(Current().m_bCompressData ? BST_CHECKED : BST_UNCHECKED);
    m_chkCompress.EnableWindow(TRUE);
    CString notice;
    COLORREF colour = kBlack;
    if (!InitBranch(notice, colour))
        SetStatus(notice, colour, ::GetSysColor(COLOR_BTNFACE));
    UpdateData(FALSE);
    return TRUE;
}

void CDlgWireless::OnBnClickedNone()
{
    SetStatus(_T(" "), kBlack, ::GetSysColor(COLOR_BTNFACE));
    // Going without a radio needs no interval check; Set only depends on whether the logger is in
    // another mode now.
    if (CurrentMode() != MODE_NONE) {
        m_btnSet.EnableWindow(TRUE);
        m_chkCompress.ShowWindow(SW_HIDE);
    } else {
        m_btnSet.EnableWindow(FALSE);
    }
}

void CDlgWireless::ScanTotals(int& minimum, int& recommended)
{
    // The analog and the bus sensors as read, in one list (the records stay owned by their lists).
    CSensorRecordList all;
    all.Append(m_pLogger->m_CurrentSensors);
    all.Append(m_pLogger->m_CurrentBusSensors);
    minimum = recommended = 0;
    m_pLogger->MinimumScanTime(all, &minimum, &recommended);
    all.RemoveAll();
}

void CDlgWireless::OnBnClickedKavex()
{
    int a = 0, b = 0;
    ScanTotals(a, b);
    if (CurrentMode() != MODE_VQLINK) {
        // A total below 120 s gains the KAVEX margin: 1500 ms becomes 121500 ms. A total of 120000
        // ms or more is left as it is, so 121500 ms does not gain the margin twice.
        for (int* v : {&a, &b})
            if (*v < kKavexMargin)
                *v += kKavexMargin;
    } else {
        a -= kVQLinkMargin;
        b -= kVQLinkMargin;
    }
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    SetStatus(_T(" "), kBlack, face);
    // Below-minimum is compared as a whole value while the other two are tested as bits, so both
    // of those can be set together. The midnight bit is then the one shown, because it blocks Set.
    const int check = m_pLogger->CheckIntervals(a, b, (int)Current().m_MultiInterval);
    if (check == INTERVAL_BELOW_MINIMUM) {
        SetStatus(IntervalText(kTooShort, CeilSeconds(a), true), kRed, face);
        m_btnSet.EnableWindow(FALSE);
    } else if (check & INTERVAL_NOT_DAY_DIVISOR) {
        // The interval must divide a day of 86400 s: 300 s fits 288 times, while 420 s fits 205.7
        // times and is refused.
        SetStatus(_T("Logging Interval will not sync at midnight. A day is not evenly divisible by the interval."),
                  kBlack, kLightRed);
        m_btnSet.EnableWindow(FALSE);
        m_chkCompress.ShowWindow(SW_HIDE);
    } else {
        // Only a warning: an interval under the recommended one can still be set, as long as the
        // logger is not in KAVEX mode already.
        if (check & INTERVAL_BELOW_RECOMMENDED)
            SetStatus(IntervalText(kMightBeShort, CeilSeconds(b), true), kBlack, kLightYellow);
        if (CurrentMode() != MODE_KAVEX) {
            m_btnSet.EnableWindow(TRUE);
            m_chkCompress.ShowWindow(SW_HIDE);
        } else {
            m_btnSet.EnableWindow(FALSE);
        }
    }
}

void CDlgWireless::OnBnClickedVQLink()
{
    int minimum = 0, recommended = 0;
    ScanTotals(minimum, recommended);
    int a = minimum, b = recommended;
    if (CurrentMode() != MODE_VQLINK) {
        // Swaps the margins for the check. From KAVEX, 121500 ms loses 120000 and, now below
        // 20000, gains 20000, which gives 21500; from None, 1500 ms ends at 21500 as well. The
        // steps must keep this order, since the second looks at what the first has left.
        for (int* v : {&a, &b}) {
            if (*v > kKavexMargin)
                *v -= kKavexMargin;
            if (*v < kVQLinkMargin)
                *v += kVQLinkMargin;
        }
    }
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    SetStatus(_T(" "), kBlack, face);
    // The check uses the adjusted a and b, while minimum and recommended keep the totals as read
    // for the messages. The midnight bit is not looked at for this mode.
    const int check = m_pLogger->CheckIntervals(a, b, (int)Current().m_MultiInterval);
    if (check == INTERVAL_BELOW_MINIMUM) {
        SetStatus(IntervalText(kTooShort, CeilSeconds(minimum + kVQLinkMargin), false), kBlack, kLightRed);
        m_btnSet.EnableWindow(FALSE);
        return;
    }
    if (check & INTERVAL_BELOW_RECOMMENDED)
        SetStatus(IntervalText(kMightBeShort, CeilSeconds(recommended + kVQLinkMargin), false), kBlack, kLightYellow);
    if (CurrentMode() != MODE_VQLINK) {
        m_btnSet.EnableWindow(TRUE);
        // Compress Data comes into view with the choice itself, before Set is pressed.
        m_chkCompress.ShowWindow(SW_SHOW);
    } else {
        m_btnSet.EnableWindow(FALSE);
    }
}

int CDlgWireless::OperationResult() const
{
    // The worker writes its own copy of the posted record and publishes the result through the CLogger.
    return m_pLogger->m_nRadioOperationResult.load(std::memory_order_acquire);
}

BOOL CDlgWireless::PostOperation(UINT_PTR timerId)
{
    // Cleared before the request is posted. A 1 left from the last operation would be taken for
    // success at the first tick, and clearing after the post could wipe out a quick answer and
    // leave the poll waiting on 0.
    m_pLogger->m_nRadioOperationCount = 0;
    m_pLogger->m_nRadioOperationResult = 0;
    // One look every 2000 ms, so the end of an operation can show up to about two seconds late.
    SetTimer(timerId, kPollMs, nullptr);
    m_progress.ShowWindow(SW_SHOW);
    if (!m_pLogger->PostCustomRequest(m_pRecord, UPLOAD_RADIO)) {
        // The worker is busy: nothing runs, so nothing is polled.
        KillTimer(timerId);
        m_progress.ShowWindow(SW_HIDE);
        SetStatus(_T(" "), kBlack, ::GetSysColor(COLOR_BTNFACE));
        m_msgBox.Show(kNoticeSeconds, kBusyNotice);
        return FALSE;
    }
    SetStatus(_T("Starting update process..."), kNavy, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

// Puts the picked mode into the working record and posts it. The current record is left alone
// until OnTimer sees success, so after a failed write CurrentMode() still gives the earlier mode.
void CDlgWireless::OnBnClickedSet()
{
    UpdateData(TRUE);
    if (!m_pLogger || !m_pRecord || !Ready())
        return;
    CRadioNetworkRecord& want = m_pRecord->m_Radio;
    // With no button checked the call returns 0, which ends up as MODE_NONE just as IDC_NONE does.
    const int checked = GetCheckedRadioButton(IDC_NONE, IDC_VQLINK);
    want.xBeeEnabled = static_cast<BYTE>(checked == IDC_KAVEX    ? MODE_KAVEX
                                         : checked == IDC_VQLINK ? MODE_VQLINK
                                                                 : MODE_NONE);
    want.RadioOperationCode = OPERATION_SET_MODE;
    want.m_nOperationCount = 0;
    want.m_nOperationResult = 0;
    want.xBeeCapable = 1;
    PostOperation(kSetTimer);
}

void CDlgWireless::OnBnClickedReadModule()
{
    if (!m_pLogger || !m_pRecord || !Ready())
        return;
    // InitBranch leaves the button enabled on a radio link, so the refusal has to be made here.
    if (m_pLogger->m_Serial.m_bRadioLink) {
        m_msgBox.Show(kNoticeSeconds, _T("Radio module status read not available during wireless connection."));
        return;
    }
    CRadioNetworkRecord& want = m_pRecord->m_Radio;
    // A fresh copy drops what earlier operations left in the working record, such as a mode whose
    // write failed.
    want = Current().m_Radio;
    want.m_nOperationCount = 0;
    want.m_nOperationResult = 0;
    want.xBeeCapable = 1;
    want.RadioOperationCode = OPERATION_MODULE_STATUS;
    PostOperation(kReadTimer);
}

void CDlgWireless::StepProgress()
{
    m_progress.StepIt();
    if (m_progress.GetPos() > kProgressMax)
        m_progress.SetPos(0);
}

void CDlgWireless::OnTimer(UINT_PTR nIDEvent)
{
    // Ticks of other timers go to the base class, as do ticks without a logger or a record, which
    // could not be evaluated.
    if ((nIDEvent != kSetTimer && nIDEvent != kReadTimer) || !m_pLogger || !m_pRecord) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    const bool set = nIDEvent == kSetTimer;
    const int result = OperationResult();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // 0 means still running, 1 means done and any other value is a failure. The timer is killed in
    // both end states, so each operation is reported once.
    if (result == 0) {
        SetStatus(set ? _T("Updating in progress...") : _T("Reading in progress..."), kNavy, face);
        StepProgress();
    } else if (result == 1) {
        m_progress.ShowWindow(SW_HIDE);
        KillTimer(nIDEvent);
        m_pRecord->m_Radio.m_nOperationResult = 0;
        if (set) {
            const int mode = m_pRecord->m_Radio.xBeeEnabled;
            // The write is confirmed, so the current record follows. From here CurrentMode()
            // equals the picked mode, which is why Set is disabled again below.
            Current().m_Radio.xBeeEnabled = static_cast<BYTE>(mode);
            SetStatus(_T("Update successful"), kGreen, face);
            if (mode == MODE_KAVEX) {
                m_btnKavexSettings.ShowWindow(SW_SHOW);
                m_btnVQLinkSettings.ShowWindow(SW_HIDE);
                m_chkCompress.ShowWindow(SW_HIDE);
            } else if (mode == MODE_VQLINK) {
                m_btnKavexSettings.ShowWindow(SW_HIDE);
                m_chkCompress.ShowWindow(SW_SHOW);
            } else {
                for (CButton* b : {&m_btnKavexSettings, &m_btnVQLinkSettings, &m_chkCompress})
                    b->ShowWindow(SW_HIDE);
            }
            m_btnSet.ShowWindow(SW_SHOW);
            m_btnSet.EnableWindow(FALSE);
        } else {
            // The values come from the current record: the worker works on its own copy of the
            // posted record, so m_pRecord would still show the values from before the read.
            const CRadioNetworkRecord& radio = Current().m_Radio;
            m_strModuleStatus.Format(_T("\n\r Baud: %d"), radio.m_nModuleBaud);
            m_strModuleStatus += radio.m_nModuleMode == 0   ? _T("  Mode: Transparent")
                                 : radio.m_nModuleMode == 1 ? _T("  Mode: Packet")
                                                            : _T("  Mode: Unknown");
            SetStatus(_T("Reading successful") + m_strModuleStatus, kGreen, face);
        }
    } else {
        // The current record keeps its old mode, and Set is not touched, so the same choice can be
        // sent again.
        m_progress.ShowWindow(SW_HIDE);
        SetStatus(set ? _T("Updating error") : _T("Reading error"), kRed, face);
        KillTimer(nIDEvent);
    }
    CDialog::OnTimer(nIDEvent);
}

// The settings dialog shares this dialog's working record, so what it leaves there is still
// present at the next Set, while Read Module starts from a fresh copy.
void CDlgWireless::OnBnClickedKavexSettings()
{
    CDlgKAVEXsettings dlg(this);
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = m_pRecord;
    dlg.DoModal();
}

void CDlgWireless::OnBnClickedVQLinkSettings()
{
    CDlgVQLinkLoggerSettings dlg(this);
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = m_pRecord;
    // A hub only gets a pointer to the other dialog; the return comes before DoModal, so the
    // logger settings never open for it.
    if (m_pLogger && LoggerModel(m_pLogger->GetDeviceType()).radioHub) {
        AfxMessageBox(_T("VQLink Hub settings in Remote dialog."), MB_OK);
        return;
    }
    dlg.DoModal();
}

// Reads the box even when it is hidden or disabled. OnInitDialog filled it from the same field, so
// an untouched box stores the old choice back, except where GateCompression unchecked it and 0 is
// stored.
void CDlgWireless::StoreCompression()
{
    if (m_pLogger)
        Current().m_bCompressData = m_chkCompress.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CDlgWireless::OnBnClickedExit()
{
    // Both polls end here: a poll left running would fire on a dialog that is gone.
    KillTimer(kSetTimer);
    KillTimer(kReadTimer);
    StoreCompression();
    EndDialog(IDCANCEL);
}

// Takes the same steps as Exit for WM_CLOSE. Running them twice does no harm: KillTimer on a
// stopped timer merely fails, and the box still holds the same choice.
void CDlgWireless::OnClose()
{
    KillTimer(kSetTimer);
    KillTimer(kReadTimer);
    StoreCompression();
    CDialog::OnClose();
}

LRESULT CDlgWireless::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Ends the message here, so neither the message map nor CDialog reacts to a change of system
    // settings while the dialog is open.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
