/*
 * Fills an options dialog from the logger's current record and the application settings, shows the
 * groups the device model has, and turns button clicks into changes. Logger changes are written
 * into m_pRecord, the upload record shared with the opener, and sent by Post with a mask naming
 * what to upload; the live record from Current is read for comparison. The monitor and cache
 * choices skip the upload and change settings or memory directly. Reading a node's serial number
 * is asynchronous: the click posts a request and a timer polls m_nCommandResult until it leaves 0.
 * The opener must set the pointer members before the dialog opens.
 */
#include "ui/tools/DlgOptions.h"

#include <cmath>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "controls/DlgBackup.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "ui/tools/CacheClear.h"

IMPLEMENT_DYNAMIC(CDlgOptions, CDialog)

BEGIN_MESSAGE_MAP(CDlgOptions, CDialog)
ON_BN_CLICKED(CDlgOptions::IDC_LOAD_CELL, &CDlgOptions::OnBnClickedLoadCell)
ON_BN_CLICKED(CDlgOptions::IDC_CUSTOM_UNITS, &CDlgOptions::OnBnClickedCustomUnits)
ON_BN_CLICKED(CDlgOptions::IDC_UPDATE_MONITOR, &CDlgOptions::OnBnClickedUpdateMonitor)
ON_BN_CLICKED(CDlgOptions::IDC_UPDATE_POWER, &CDlgOptions::OnBnClickedUpdatePower)
ON_BN_CLICKED(CDlgOptions::IDC_GET, &CDlgOptions::OnBnClickedGetNodeSerial)
ON_BN_CLICKED(CDlgOptions::IDC_CLEAR, &CDlgOptions::OnBnClickedClearCache)
ON_BN_CLICKED(CDlgOptions::IDC_UPDATE_CACHE, &CDlgOptions::OnBnClickedUpdateCache)
ON_BN_CLICKED(CDlgOptions::IDC_DATA_BACKUP, &CDlgOptions::OnBnClickedDataBackup)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_CONTROL_RANGE(EN_SETFOCUS, 1101, 1102, &CDlgOptions::OnEditSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1101, 1102, &CDlgOptions::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

// A label equal to this text in the current record means the logger has no custom units;
// OnInitDialog then greys the fields and OnBnClickedCustomUnits posts nothing.
const TCHAR kUnsupported[] = _T("unsup");
// The list position itself is stored as the setting, here and in kBacklightOn, so reordering or
// inserting entries would change the meaning of values already held by loggers.
const TCHAR* const kPowerDown[] = {_T("5  Min"), _T("15 Min"), _T("30 Min"), _T("60 Min"), _T("90 Min")};
const TCHAR* const kBacklightOn[] = {_T("15 Sec"), _T("30 Sec"), _T("60 Sec"), _T("120 Sec"), _T("240 Sec")};
const TCHAR* const kSpinner[] = {_T("/"), _T("--"), _T("\\")};
constexpr int kListedLoadCells = 3; ///< the list of a model without load cells

} // namespace

CDlgOptions::CDlgOptions(CWnd* pParent) : CDialog(IDD, pParent), m_msgBox(this)
{
    // Windows controls do not own the font they are given, so it is a member, created before
    // OnInitDialog hands it to the lists and kept while they use it.
    m_font.SetFont(_T("Arial"), 10);
}

CDlgOptions::~CDlgOptions() = default;

void CDlgOptions::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOAD_CELLS, m_cmbLoadCells);
    DDX_Control(pDX, IDC_LOAD_CELL, m_btnLoadCell);
    DDX_Control(pDX, IDC_UNITS_LABEL, m_editUnitsLabel);
    DDX_Control(pDX, IDC_UNITS_FACTOR, m_editUnitsFactor);
    DDX_Control(pDX, IDC_BACKLIGHT, m_chkBacklight);
    DDX_Control(pDX, IDC_POWER_DOWN, m_cmbPowerDown);
    DDX_Control(pDX, IDC_BACKLIGHT_ON, m_cmbBacklightOn);
    DDX_Control(pDX, IDC_CUSTOM_UNITS, m_btnUnits);
    DDX_Control(pDX, IDC_UPDATE_POWER, m_btnUpdatePower);
    DDX_Control(pDX, IDC_UPDATE_MONITOR, m_btnUpdateMonitor);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_GET, m_btnGet);
    DDX_Control(pDX, IDC_NODE_SERIAL, m_editNodeSerial);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_STATUS_CACHE, m_chkStatusCache);
    DDX_Control(pDX, IDC_CLEAR, m_btnClear);
    DDX_Control(pDX, IDC_UPDATE_CACHE, m_btnUpdateCache);
    DDX_Text(pDX, IDC_UNITS_LABEL, m_strUnitsLabel);
    // The length check has to follow the text exchange of its own field, because a failure puts
    // the focus on the control exchanged last. A failed check or an unreadable number makes
    // UpdateData return FALSE.
    DDV_MaxChars(pDX, m_strUnitsLabel, kMaxUnitsLabel);
    DDX_Text(pDX, IDC_UNITS_FACTOR, m_fUnitsFactor);
}

int CDlgOptions::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

// Returns the live record by reference, so an assignment through it takes effect in the logger
// object at once. Callers must have checked m_pLogger first.
CLoggerRecord& CDlgOptions::Current()
{
    return m_pLogger->m_CurrentRecord;
}

// TRUE also guarantees that m_pLogger is set, which lets the callers use it without a second test.
// On FALSE the user has already been told why: busy when the port is connected but the logger is
// not ready, otherwise not connected.
BOOL CDlgOptions::Ready()
{
    if (m_pLogger && m_pLogger->m_CurrentRecord.m_bLoggerReady)
        return TRUE;
    Notice(m_pLogger && m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

void CDlgOptions::Show(int id, BOOL bShow)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CDlgOptions::Enable(int id, BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(bEnable);
}

// Needs m_pLogger and m_pRecord set; the click handlers test both beforehand. TRUE means that the
// request was accepted, not that the upload has finished.
BOOL CDlgOptions::Post(DWORD mask)
{
    if (m_pLogger->PostCustomRequest(m_pRecord, mask))
        return TRUE;
    Notice(kBusyNotice);
    return FALSE;
}

bool CDlgOptions::OffersLoadCells(int type)
{
    return LoggerModel(type).loadCells > 0;
}

int CDlgOptions::MostLoadCells(int type)
{
    // A model without the group keeps the short list behind it.
    const int most = LoggerModel(type).loadCells;
    return most > 0 ? most : kListedLoadCells;
}

bool CDlgOptions::OffersMonitorOrder(int type)
{
    return LoggerModel(type).monitorOrderOption;
}

bool CDlgOptions::OffersBusNodeTools(int type)
{
    return LoggerModel(type).busNodeTools;
}

bool CDlgOptions::OffersCustomUnits(int type)
{
    return LoggerModel(type).customUnits;
}

BOOL CDlgOptions::OnInitDialog()
{
    // The base call runs the first data exchange, which attaches the control members to their
    // windows; the styling and filling below would have no window to act on before it.
    CDialog::OnInitDialog();
    for (CIconButton* b : {&m_btnLoadCell, &m_btnUnits, &m_btnUpdatePower, &m_btnUpdateMonitor, &m_btnCancel})
        b->SetFlat(FALSE, TRUE);
    for (CComboBox* c : {&m_cmbLoadCells, &m_cmbPowerDown, &m_cmbBacklightOn})
        c->SetFont(&m_font.m_font);
    if (!m_pLogger)
        return TRUE;
    // The node tools start hidden and are shown again near the end for models that have them. The
    // progress bar stays hidden until a Get or a Clear.
    for (int id : {IDC_NODE_GROUP, IDC_NODE_SERIAL, IDC_GET, IDC_PROGRESS, IDC_STATUS_CACHE, IDC_CLEAR})
        Show(id, FALSE);
    m_editNodeSerial.SetBkColor(0xFFFFFF);
    CLoggerRecord& cur = Current();
    m_chkStatusCache.SetCheck(cur.m_UseCacheForVQ3690 ? BST_CHECKED : BST_UNCHECKED);
    const int type = DeviceType();

    const BOOL loadCells = OffersLoadCells(type);
    for (int id : {IDC_LOAD_CELL, IDC_LOAD_CELLS, IDC_LOAD_CELL_GROUP})
        Show(id, loadCells);
    m_cmbLoadCells.ResetContent();
    m_cmbLoadCells.AddString(_T("All Sensors"));
    const int most = MostLoadCells(type);
    // The entries start at 2 because index 0, "All Sensors", stands for the value 1. With most = 3
    // the list reads All Sensors, 2, 3, so index + 1 is the stored value.
    for (int n = 2; n <= most; ++n) {
        CString text;
        text.Format(_T("%d"), n);
        m_cmbLoadCells.AddString(text);
    }
    m_cmbLoadCells.SetCurSel(0);
    if (cur.LoadCellOn != 0) {
        m_btnLoadCell.SetWindowText(_T("Deactivate"));
        // Turns the stored value back into an index: 3 selects index 2. A value above the list's
        // end falls back to index 0.
        m_cmbLoadCells.SetCurSel(cur.LoadCellOn <= most ? cur.LoadCellOn - 1 : 0);
    } else {
        m_btnLoadCell.SetWindowText(_T("Activate"));
    }

    const int kUnits[] = {IDC_UNITS_GROUP, IDC_UNITS_LABEL_TEXT, IDC_UNITS_FACTOR_TEXT,
                          IDC_UNITS_LABEL, IDC_UNITS_FACTOR,     IDC_CUSTOM_UNITS};
    const BOOL units = OffersCustomUnits(type);
    for (int id : kUnits)
        Show(id, units);
    if (units) {
        const BOOL supported = cur.m_CustomUnits.m_Label != kUnsupported;
        // Without support the fields are greyed but the button stays enabled; a click still ends
        // at the usable test in OnBnClickedCustomUnits.
        for (int id : kUnits)
            Enable(id, supported || id == IDC_CUSTOM_UNITS);
        m_strUnitsLabel = supported ? cur.m_CustomUnits.m_Label : CString(_T(" "));
        m_fUnitsFactor = supported ? cur.m_CustomUnits.m_Factor : 1.0f;
    }

    // With no active settings both choices fall back to the sequential order and the select form.
    const CAppSettings* settings = persist::GetActiveSettings();
    const BOOL pick = settings && settings->MonitorPick;
    const BOOL list = settings && settings->MonitorVQBusList;
    CheckRadioButton(IDC_SEQUENTIAL, IDC_PICK, pick ? IDC_PICK : IDC_SEQUENTIAL);
    CheckRadioButton(IDC_SELECT, IDC_LIST, list ? IDC_LIST : IDC_SELECT);
    for (int id : {IDC_MONITOR_GROUP, IDC_SEQUENTIAL, IDC_PICK, IDC_UPDATE_MONITOR})
        Show(id, OffersMonitorOrder(type));

    const int kPower[] = {IDC_BACKLIGHT_ON_TEXT, IDC_POWER_DOWN_TEXT, IDC_ZELK_GROUP,  IDC_BACKLIGHT_ON,
                          IDC_POWER_DOWN,        IDC_BACKLIGHT,       IDC_UPDATE_POWER};
    const BOOL power = LoggerModel(type).zelk;
    for (int id : kPower)
        Show(id, power);
    m_cmbPowerDown.ResetContent();
    for (const TCHAR* t : kPowerDown)
        m_cmbPowerDown.AddString(t);
    m_cmbBacklightOn.ResetContent();
    for (const TCHAR* t : kBacklightOn)
        m_cmbBacklightOn.AddString(t);
    if (power) {
        const CZELKSettingsRecord& z = cur.m_ZelkSettings;
        m_cmbBacklightOn.SetCurSel(z.m_nBacklightOnSel);
        m_cmbPowerDown.SetCurSel(z.m_nPowerDownSel);
        m_chkBacklight.SetCheck(z.m_nBacklight ? BST_CHECKED : BST_UNCHECKED);
    }

    // Has to come after the monitor and power groups were shown or hidden, because it overrides
    // both: a bus node model gets the monitor group and its update button whatever
    // OffersMonitorOrder said, and loses the power controls.
    if (OffersBusNodeTools(type)) {
        for (int id : {IDC_NODE_GROUP, IDC_NODE_SERIAL, IDC_GET, IDC_MONITOR_GROUP, IDC_UPDATE_MONITOR, IDC_SELECT,
                       IDC_LIST, IDC_CLEAR, IDC_STATUS_CACHE, IDC_UPDATE_CACHE})
            Show(id, TRUE);
        for (int id : kPower)
            Show(id, FALSE);
    } else {
        for (int id : {IDC_SELECT, IDC_LIST, IDC_CLEAR, IDC_UPDATE_CACHE})
            Show(id, FALSE);
    }
    // Copies the units label and factor set above into their edit boxes; the exchange made by the
    // base call ran before they were known.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgOptions::OnBnClickedLoadCell()
{
    if (!m_pLogger || !m_pRecord)
        return;
    CLoggerRecord& cur = Current();
    // Starting from the current value means that answering No leaves the upload record with the
    // mode the logger already has.
    m_pRecord->LoadCellOn = cur.LoadCellOn;
    if (cur.LoadCellOn != 0) {
        if (AfxMessageBox(_T("Are you sure you want to turn Load Cell mode OFF?"), MB_YESNO) == IDYES)
            m_pRecord->LoadCellOn = 0;
    } else if (AfxMessageBox(_T("The Load Cell mode will create average calculation for all sensor groups in monitor ")
                             _T("display and saved file.\n\rAre you sure you want to turn Load Cell mode ON?"),
                             MB_YESNO) == IDYES) {
        const int sel = m_cmbLoadCells.GetCurSel();
        // No selection (-1) counts as index 0, "All Sensors", giving 1. Index 2, the entry "3",
        // gives 3. The result is at least 1, since 0 means off.
        m_pRecord->LoadCellOn = static_cast<BYTE>((sel < 0 ? 0 : sel) + 1);
    }
    if (m_pRecord->LoadCellOn != cur.m_nLoadCellMode)
        Post(UPLOAD_LOAD_CELLS);
}

void CDlgOptions::OnBnClickedCustomUnits()
{
    if (!Ready() || !m_pRecord)
        return;
    if (!UpdateData(TRUE))
        return; // the framework's check named the field (at most five characters, a number)
    // A missing flag counts as not downloaded, so the user gets the extra warning in that case
    // too.
    const BOOL downloaded = m_pLogger->m_pDataDownloaded && m_pLogger->m_pDataDownloaded->load();
    if (!downloaded &&
        AfxMessageBox(_T("WARNING: Existing logger data has not been recently downloaded.\nData should be downloaded ")
                      _T("(via Status Tab) before applying new settings.\nWould you like to proceed with new setup ")
                      _T("anyways?"),
                      MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    if (AfxMessageBox(_T("WARNING: All existing logger data will be overwritten.\nAre you sure you want to stop ")
                      _T("logging and apply new settings?"),
                      MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    const CLoggerRecord& cur = Current();
    m_pRecord->m_CustomUnits.m_Label = m_strUnitsLabel;
    m_pRecord->m_CustomUnits.m_Factor = m_fUnitsFactor;
    // An empty label, a label with a space, or a factor that is infinite or not a number is not
    // sent. The test also covers the single space shown for unsupported loggers.
    const bool usable = cur.m_CustomUnits.m_Label != kUnsupported && !m_strUnitsLabel.IsEmpty() &&
                        m_strUnitsLabel.Find(_T(' ')) < 0 && std::isfinite(m_fUnitsFactor);
    // Applying new units erases the logger's data and restarts it, so unchanged values post
    // nothing.
    if (usable && (m_strUnitsLabel != cur.m_CustomUnits.m_Label || m_fUnitsFactor != cur.m_CustomUnits.m_Factor))
        Post(UPLOAD_CUSTOM_UNITS | UPLOAD_ERASE_RESTART);
}

// Needs no connection: the choice goes into the application settings and is mirrored to the logger
// object for the running monitor code. The dialog closes afterwards even when there are no active
// settings.
void CDlgOptions::OnBnClickedUpdateMonitor()
{
    if (CAppSettings* s = persist::GetActiveSettings()) {
        s->MonitorPick = IsDlgButtonChecked(IDC_PICK) == BST_CHECKED ? 1 : 0;
        s->MonitorVQBusList = IsDlgButtonChecked(IDC_LIST) == BST_CHECKED ? 1 : 0;
        if (m_pLogger) {
            m_pLogger->m_bMonitorPick = static_cast<int>(s->MonitorPick);
            m_pLogger->m_bMonitorVQBusList = static_cast<int>(s->MonitorVQBusList);
        }
    }
    EndDialog(IDOK);
}

void CDlgOptions::OnBnClickedUpdatePower()
{
    if (!Ready() || !m_pRecord)
        return;
    CZELKSettingsRecord& z = m_pRecord->m_ZelkSettings;
    z.m_nBacklight = m_chkBacklight.GetCheck() == BST_CHECKED ? 1 : 0;
    // GetCurSel gives -1 when nothing is selected, which would become 255 as a BYTE; index 0 is
    // stored instead.
    z.m_nBacklightOnSel = static_cast<BYTE>(m_cmbBacklightOn.GetCurSel() < 0 ? 0 : m_cmbBacklightOn.GetCurSel());
    z.m_nPowerDownSel = static_cast<BYTE>(m_cmbPowerDown.GetCurSel() < 0 ? 0 : m_cmbPowerDown.GetCurSel());
    z.m_nWriteSelect = 1; // the power-down and backlight settings
    Post(UPLOAD_ZELK_GROUP);
}

void CDlgOptions::OnBnClickedGetNodeSerial()
{
    if (!Ready())
        return;
    m_editNodeSerial.SetWindowText(_T(""));
    // Must be cleared before the request is posted. A leftover 1 would make the first tick report
    // an old result as new, and clearing afterwards could wipe out a quick answer.
    m_pLogger->m_nCommandResult = 0;
    if (!m_pLogger->PostRequest(REQUEST_IPIDA)) {
        Notice(kBusyNotice);
        return;
    }
    SetTimer(kNodeTimer, kTimerPeriodMs, nullptr);
    m_progress.ShowWindow(SW_SHOW);
}

void CDlgOptions::OnTimer(UINT_PTR nIDEvent)
{
    if (!m_pLogger) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (nIDEvent == kNodeTimer) {
        const int result = m_pLogger->m_nCommandResult.load();
        // 0 means still pending, so the tick only advances the spinner and the timer keeps
        // running. A text that matches no entry gives "/", then come "--", "\" and "/" again.
        if (result == 0) {
            int next = 0;
            for (int i = 0; i < 3; ++i)
                if (m_strSpinner == kSpinner[i])
                    next = (i + 1) % 3;
            m_strSpinner = kSpinner[next];
            m_editNodeSerial.SetWindowText(m_strSpinner);
            return;
        }
        m_progress.ShowWindow(SW_HIDE);
        KillTimer(kNodeTimer);
        // 1 is success and the serial number is fetched from the logger; other nonzero results are
        // shown as failed.
        if (result == 1) {
            m_editNodeSerial.SetWindowText(m_pLogger->GetBusResult());
            m_editNodeSerial.SetBkColor(kDoneColor);
        } else {
            m_editNodeSerial.SetWindowText(_T("Failed"));
            m_editNodeSerial.SetBkColor(kFailedColor);
        }
        return;
    }
    if (nIDEvent == kClearTimer) {
        m_progress.ShowWindow(SW_HIDE);
        KillTimer(kClearTimer);
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

// Closing during a poll or just after a Clear leaves a timer running, so both are stopped here.
// The window handle is still valid during WM_DESTROY, and killing a timer that is not running does
// no harm.
void CDlgOptions::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kNodeTimer);
    KillTimer(kClearTimer);
}

void CDlgOptions::OnBnClickedClearCache()
{
    if (AfxMessageBox(_T("Are you sure you want to remove all cache files?\nLogger connection performance will ")
                      _T("decrease."),
                      MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) != IDYES)
        return;
    const CAppSettings* s = persist::GetActiveSettings();
    const CCacheClearResult r = ClearCacheFolder(s ? s->cacheFileFolder : CString(), persist::DataFileFolder());
    if (r.refused) {
        AfxMessageBox(_T("The cache folder setting names no folder inside the data folder.\nNo file was removed."),
                      MB_ICONERROR);
        return;
    }
    // A partial failure is reported with its count, then the handler goes on to show the progress
    // bar as after a full clear.
    if (r.failed > 0) {
        CString text;
        text.Format(_T("%d cache file(s) could not be removed."), r.failed);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    // The progress bar shows until the next tick, as a sign that the clear ran.
    m_progress.ShowWindow(SW_SHOW);
    SetTimer(kClearTimer, kTimerPeriodMs, nullptr);
}

// Changes the flag in the live record without posting a request to the logger. Other models are
// left untouched.
void CDlgOptions::OnBnClickedUpdateCache()
{
    if (m_pLogger && OffersBusNodeTools(DeviceType()))
        Current().m_UseCacheForVQ3690 = m_chkStatusCache.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CDlgOptions::OnBnClickedDataBackup()
{
    CDlgBackup dlg(this);
    dlg.m_pSync = m_pFileStoreSync;
    dlg.DoModal();
}

// Swallows WM_SETTINGCHANGE, which Windows CE can send when the input panel opens or closes, so
// the base dialog does not react to it.
LRESULT CDlgOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

// Serves both units fields through the control range in the message map; the input panel shows
// while either has the focus.
void CDlgOptions::OnEditSetFocus(UINT)
{
    SipShowIM(SIPF_ON);
}

void CDlgOptions::OnEditKillFocus(UINT)
{
    SipShowIM(SIPF_OFF);
}
