#include "app/DlgTabStatus.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

#include "controls/LockableTabCtrl.h"
#include "app/MainApp.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/LoggerModels.h"
#include "persist/CacheHelpers.h"
#include "ui/radio/DlgRemoteXbee.h"
#include "ui/tools/DlgAlarmsZELK.h"
#include "ui/tools/DlgFileView.h"
#include "graph/DlgGraphZELK.h"

IMPLEMENT_DYNAMIC(CDlgTabStatus, CLoggerTabPage)

BEGIN_MESSAGE_MAP(CDlgTabStatus, CLoggerTabPage)
ON_WM_SHOWWINDOW()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_LOGGER_NOTIFY, &CDlgTabStatus::OnLoggerNotify)
ON_STN_CLICKED(IDC_ABOUT_ICON, &CDlgTabStatus::OnAbout)
ON_BN_CLICKED(IDC_COLLECT, &CDlgTabStatus::OnCollectData)
ON_BN_CLICKED(IDC_VIEW, &CDlgTabStatus::OnViewData)
ON_BN_CLICKED(IDC_CONNECT, &CDlgTabStatus::OnConnect)
ON_BN_CLICKED(IDC_GRAPH, &CDlgTabStatus::OnGraph)
ON_BN_CLICKED(IDC_ALARM, &CDlgTabStatus::OnAlarm)
ON_BN_CLICKED(IDC_VQLINK, &CDlgTabStatus::OnVQLink)
ON_CBN_SELCHANGE(IDC_DEVICE_COMBO, &CDlgTabStatus::OnConnect)
END_MESSAGE_MAP()

namespace {

// A dialog that is not built yet has no template: its button is shown disabled, as a click would open nothing.
BOOL DialogExists(UINT nIDTemplate)
{
    return nIDTemplate != 0 && platform::FindDialogTemplate(nIDTemplate) != nullptr;
}

const TCHAR kSelectDeviceText[] = _T("Please make device selection.");
// Completed with the Connect button's caption, which reads "Reconnect" on the taller screen.
const TCHAR kUsbConnectText[] = _T("USB connection failed.\nCheck connection and click ");
const TCHAR kUsbFallbackHint[] = _T("No USB port, using COM1");
const TCHAR kNoDataLogger[] = _T("----\r\n----\r\n----\r\n----");
const TCHAR kNoDataSamplingStatus[] = _T("----");
const TCHAR kNoDataSamplingRest[] = _T("----\r\n----\r\n----\r\n----\r\n----"); // the five lines after the status
const TCHAR kNoDataBattery[] = _T("----\r\n----");
constexpr int kMaxDots = 8;
constexpr double kSecondsLimit30Years = 1044480000.0;
constexpr double kHoursLimit10Years = 87600.0;

// The device types that end live monitoring with REQUEST_MONITOR_STOP.
bool EndsMonitorByRequest(int type)
{
    return LoggerModel(type).pagedMemory;
}

// "%.4d/%.2d/%.2d<gap>%.2d:%.2d:%.2d" of t's local fields (all 0 for a time without them), from one conversion to local
// time: the sampling lines show three such times each second.
CString StatusDateTime(const CTime& t, const TCHAR* gap)
{
    struct tm fields {};
    const bool local = t.GetLocalTm(&fields) != nullptr;
    const int values[] = {local ? fields.tm_year + 1900 : 0, local ? fields.tm_mon + 1 : 0, local ? fields.tm_mday : 0,
                          local ? fields.tm_hour : 0,        local ? fields.tm_min : 0,     local ? fields.tm_sec : 0};
    CString text;
    for (int i = 0; i < 6; ++i) {
        if (values[i] < 0) { // a sign before the digits: the general formatting writes it
            CString format;
            format.Format(_T("%%.4d/%%.2d/%%.2d%s%%.2d:%%.2d:%%.2d"), gap);
            text.Format(format, values[0], values[1], values[2], values[3], values[4], values[5]);
            return text;
        }
    }
    const TCHAR* const before[] = {_T(""), _T("/"), _T("/"), gap, _T(":"), _T(":")};
    TCHAR out[96]; // six fields of at most ten digits and their short separators
    int length = 0;
    for (int i = 0; i < 6; ++i) {
        for (const TCHAR* c = before[i]; *c; ++c)
            out[length++] = *c;
        TCHAR digits[12];
        int n = 0;
        for (int v = values[i]; v > 0 || n < (i == 0 ? 4 : 2); v /= 10)
            digits[n++] = static_cast<TCHAR>(_T('0') + v % 10);
        while (n > 0)
            out[length++] = digits[--n];
    }
    return CString(out, length);
}

// The first sampling line: whether the logger logs (or waits for its start at the handheld's time `now`) or stopped.
CString SamplingStatusLine(const CLoggerRecordFields& rec, const CTime& now)
{
    CString status;
    if (rec.LoggerStopped == 0) {
        status = rec.TimeStart > now ? _T("LOG PENDING") : _T("LOGGING");
        if (rec.m_nRecordsLogged > rec.m_RecordCount)
            status += _T(", MEM WRAPPING");
    } else {
        status = rec.m_MemoryFull ? _T("FULL") : _T("STOPPED");
    }
    return status;
}

// The second sampling line: fixed or multiple intervals, and whether logging stops when the memory is full.
CString IntervalModeLine(const CLoggerRecordFields& rec)
{
    CString mode = rec.m_MultiInterval ? _T("MULTI") : _T("FIXED");
    if (rec.StopOnMemFull)
        mode += _T(", Stop on mem full");
    return mode;
}

// The third sampling line: the schedule entry the logger is at.
CString CurrentIntervalLine(const CLoggerRecordFields& rec, const CIntervalEntry* schedule)
{
    // The index comes from the logger: one outside the table shows the first entry.
    const int current =
        (rec.m_CurrentInterval >= 0 && rec.m_CurrentInterval < INTERVAL_TABLE_SIZE) ? rec.m_CurrentInterval : 0;
    return CDlgTabStatus::IntervalText(schedule[current]);
}

// The fifth sampling line: the logger's clock as read, moved on by the handheld's time since the read.
CString LoggerClockLine(const CLoggerRecordFields& rec, const CTime& now)
{
    return CDlgTabStatus::DateTimeText(rec.m_LoggerTime + (now - rec.m_ReadTime));
}

} // namespace

CDlgTabStatus::CDlgTabStatus() : CLoggerTabPage(IDD) {}

CDlgTabStatus::~CDlgTabStatus() = default;

void CDlgTabStatus::DoDataExchange(CDataExchange* pDX)
{
    CLoggerTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STATUS_LINE, m_staticDevice);
    DDX_Control(pDX, IDC_LOGGER, m_staticLogger);
    DDX_Control(pDX, IDC_BATTERY, m_staticBattery);
    DDX_Control(pDX, IDC_SAMPLING, m_staticSampling);
    DDX_Control(pDX, IDC_SAMPLING_STATUS, m_staticSamplingStatus);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
    DDX_Control(pDX, IDC_ALARM, m_btnAlarm);
    DDX_Control(pDX, IDC_VQLINK, m_btnVQLink);
    DDX_Control(pDX, IDC_REC_LABEL, m_staticRecLabel);
    DDX_Control(pDX, IDC_REC_NUM, m_staticRecNum);
    DDX_Control(pDX, IDC_COLLECT, m_btnCollect);
    DDX_Control(pDX, IDC_VIEW, m_btnView);
    DDX_Control(pDX, IDC_DEVICE_COMBO, m_comboDevice);
    DDX_Control(pDX, IDC_CONNECT, m_btnConnect);
    DDX_Control(pDX, IDC_LAMP_PORT, m_lampPort);
    DDX_Control(pDX, IDC_LAMP_STATUS, m_lampStatus);
    DDX_Control(pDX, IDC_HINT, m_staticHint);
    DDX_Control(pDX, IDC_BUSY, m_staticBusy);
}

DWORD CDlgTabStatus::ValidDeviceId(DWORD id)
{
    // Only a model the program connects to by itself at start-up is kept.
    return LoggerModel((int)id).startLink != CLoggerModel::kStartNone ? id : 0;
}

int CDlgTabStatus::SelectionForDevice(DWORD id)
{
    switch (LoggerModel((int)id).startLink) {
    case CLoggerModel::kStartCable:
        return kSelectRS232;
    case CLoggerModel::kStartUsb:
        return kSelectUSB;
    case CLoggerModel::kStartHub:
        return kSelectRemote;
    default:
        return kSelectNone;
    }
}

BOOL CDlgTabStatus::OnInitDialog()
{
    CLoggerTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnGraph, &m_btnAlarm, &m_btnVQLink, &m_btnCollect, &m_btnView, &m_btnConnect})
        b->SetFlat(FALSE, TRUE);

    m_staticHint.SetBkColor(kWhite);
    m_staticHint.SetTextColor(kHintRed);
    m_btnGraph.ShowWindow(SW_HIDE);
    m_btnAlarm.ShowWindow(SW_HIDE);
    m_btnVQLink.ShowWindow(SW_HIDE);
    m_btnView.EnableWindow(DialogExists(CDlgFileView::IDD));
    m_btnAlarm.EnableWindow(DialogExists(CDlgAlarmsZELK::IDD));
    m_btnVQLink.EnableWindow(DialogExists(CDlgRemoteXbee::IDD));
    m_staticBusy.SetFont(&m_font10.m_font);
    SetBusy(TRUE);
    CMainApp* pApp = theApp();
    if (pApp && pApp->m_hResourceLib)
        m_comboDevice.SetFont(&m_font12.m_font);

    for (LPCTSTR entry : {_T("---"), _T("RS232"), _T("USB"), _T("Remote")})
        m_comboDevice.AddString(entry);

    DWORD deviceId = 0;
    if (pApp) {
        pApp->m_settings.DeviceID = ValidDeviceId(pApp->m_settings.DeviceID);
        deviceId = pApp->m_settings.DeviceID;
    }
    m_comboDevice.SetCurSel(SelectionForDevice(deviceId));

    if (m_pLogger) {
        if (pApp)
            m_pLogger->m_CurrentRecord.m_nBitReadDelay = (int)pApp->m_settings.BitReadDelay;
        m_pLogger->m_Serial.m_bRadioLink = 0;
        PreparePort(TRUE);
    }
    m_nConnectDots = m_nReadDots = m_nBusyBlink = m_nBatteryBlink = 0;
    if (m_pLogger)
        m_pLogger->m_CurrentRecord.m_SettingsValid = FALSE;
    return TRUE;
}

CString CDlgTabStatus::UsbConnectText()
{
    CString caption;
    m_btnConnect.GetWindowText(caption);
    return CString(kUsbConnectText) + (caption.IsEmpty() ? CString(_T("Connect")) : caption) + _T(".");
}

BOOL CDlgTabStatus::PreparePort(BOOL bStartUp)
{
    CSerial& serial = m_pLogger->m_Serial;
    switch (m_comboDevice.GetCurSel()) {
    case kSelectNone:
        AfxMessageBox(kSelectDeviceText, MB_OK);
        return FALSE;
    case kSelectRS232:
        serial.m_nPort = 1;
        serial.m_bPortSelected = 1;
        return TRUE;
    case kSelectUSB: {
        const int port = serial.EnumCOMPortsMobile();
        if (port < 0) {
            // No USB adapter: a cable logger is reached on the RS-232 cable's COM1, and Mode says so. The hint and
            // lamps tell when nothing answers there either.
            m_comboDevice.SetCurSel(kSelectRS232);
            m_staticHint.SetTextColor(kHintRed);
            m_staticHint.SetWindowText(kUsbFallbackHint);
            return PreparePort(bStartUp);
        }
        serial.m_nPort = port;
        serial.m_bPortSelected = 1;
        return TRUE;
    }
    case kSelectRemote: {
        // The hub sits on the USB port: without one there is nothing to connect to (never the cable on COM1).
        serial.m_bRadioLink = 1;
        const int port = serial.EnumCOMPortsMobile();
        serial.m_nPort = port;
        if (port < 0) {
            // Nothing can connect: the box names the button as this screen captions it.
            AfxMessageBox(UsbConnectText(), MB_OK);
            return FALSE;
        }
        serial.m_bPortSelected = 1;
        return TRUE;
    }
    default:
        serial.m_bPortSelected = 0;
        return TRUE;
    }
}

void CDlgTabStatus::OnConnect()
{
    if (!m_pLogger)
        return;
    UpdateData(TRUE);
    m_pLogger->m_Serial.m_bRadioLink = 0;
    if (!PreparePort(FALSE))
        return;
    m_pLogger->m_CurrentRecord.m_bFreshConnect = FALSE;
    m_btnVQLink.ShowWindow(SW_HIDE);
    m_pLogger->PostRequest(REQUEST_CONNECT); // a refused request is not reported
}

// Ends live monitoring when it runs: the pages' flag and the logger's, with REQUEST_MONITOR_STOP (and the half-second
// pauses around it) for the loggers that need it.
void CDlgTabStatus::EndMonitoring()
{
    CMainApp* pApp = theApp();
    if (!pApp || !pApp->m_bMonitorRunning)
        return;
    Sleep(500);
    if (EndsMonitorByRequest(m_pLogger->GetDeviceType())) {
        m_pLogger->PostRequest(REQUEST_MONITOR_STOP);
        Sleep(500);
    }
    pApp->m_bMonitorRunning = FALSE;
    m_pLogger->m_bMonitorMode = 0;
}

// The page ends live monitoring with the stop request in whichever of its show and focus handlers runs first, so the
// stop always goes out, and before the status read that both ask for.
void CDlgTabStatus::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (!m_pLogger)
        return;
    if (!bShow) {
        KillTimer(kTimerId);
        m_bStatusReadDue = FALSE;
        return;
    }
    EndMonitoring();
    SetTimer(kTimerId, kTimerPeriod, nullptr);
    m_pLogger->m_CurrentRecord.m_SettingsValid = FALSE;
    RequestStatusRead();
}

void CDlgTabStatus::OnSetFocus(CWnd* pOldWnd)
{
    CLoggerTabPage::OnSetFocus(pOldWnd);
    if (!m_pLogger)
        return;
    m_pLogger->SetStatusWnd(this);
    EndMonitoring();
    SetTimer(kTimerId, kTimerPeriod, nullptr);
    if (m_pTabCtrl && m_pTabCtrl->m_nPrevSel != 0) {
        m_pLogger->m_CurrentRecord.m_SettingsValid = FALSE;
        RequestStatusRead();
    }
}

void CDlgTabStatus::RequestStatusRead()
{
    m_bStatusReadDue = TRUE;
    PostDueStatusRead();
}

void CDlgTabStatus::PostDueStatusRead()
{
    if (!m_bStatusReadDue)
        return;
    // While the progress window shows an exchange (a download, a memory dump) the read waits: the worker would take
    // it between two of the exchange's steps and end the exchange without a word.
    if (m_pLogger->IsProgressShown())
        return;
    const CLoggerRequest& mailbox = m_pLogger->m_Request;
    // A status read already waiting in the mailbox (the show handler's, seen by the focus handler) is the one asked
    // for.
    const bool waiting = mailbox.m_bRequestPending.load() && mailbox.m_nRequestCode.load() == REQUEST_STATUS_REFRESH;
    if (!m_pLogger->m_Serial.m_bConnected || waiting || m_pLogger->PostRequest(REQUEST_STATUS_REFRESH))
        m_bStatusReadDue = FALSE;
}

void CDlgTabStatus::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
}

void CDlgTabStatus::OnDestroy()
{
    CLoggerTabPage::OnDestroy();
    KillTimer(kTimerId);
}

void CDlgTabStatus::SetBusy(BOOL bBusy)
{
    m_bBusy = bBusy;
    m_staticBusy.SetWindowText(bBusy ? _T("BUSY") : _T("READY"));
    m_staticBusy.SetBkColor(bBusy ? kBusyPink : kReadyGreen);
}

// The controls' texts are set here only: the text a control was last given is the one it shows.
void CDlgTabStatus::SetIfChanged(CWnd& wnd, CString& shown, const CString& text)
{
    if (shown == text)
        return;
    shown = text;
    wnd.SetWindowText(text);
}

void CDlgTabStatus::ShowSampling(const CString& status, const CString& rest)
{
    // Each second the clock line changes, the sampling status seldom: each control is set only when its part changed.
    SetIfChanged(m_staticSamplingStatus, m_strSamplingStatusShown, status);
    SetIfChanged(m_staticSampling, m_strSamplingShown, rest);
}

// ---- Timer and fields ---------------------------------------------------------------------------------------------

void CDlgTabStatus::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId || !m_pLogger) {
        CLoggerTabPage::OnTimer(nIDEvent);
        return;
    }
    PostDueStatusRead();
    // The sampling lines are formatted once a tick, at the tick's time, by RefreshFields.
    m_timeNow = CTime::GetCurrentTime();
    RefreshFields();
    if (m_bBusy) {
        ++m_nBusyBlink;
        if (m_nBusyBlink > 15) {
            m_nBusyBlink = 0;
            m_staticBusy.SetBkColor(kBusyPink);
        } else if (m_nBusyBlink > 10) {
            m_staticBusy.SetBkColor(kWhite);
        }
    } else if (m_staticBusy.GetBkColor() != kReadyGreen) {
        m_staticBusy.SetBkColor(kReadyGreen);
    }
}

bool CDlgTabStatus::ShowsRecordCount(int type)
{
    return LoggerModel(type).showsRecordCount;
}

COLORREF CDlgTabStatus::BatteryBlinkColour(int type, double v)
{
    const CLoggerModel& model = LoggerModel(type);
    if (!HasBatteryLevels(type))
        return 0;
    if (v < model.batteryLowVolts)
        return kBatteryLow;
    return v < model.batteryWarningVolts ? kBatteryWarning : 0;
}

bool CDlgTabStatus::HasBatteryLevels(int type)
{
    return LoggerModel(type).batteryLowVolts > 0;
}

void CDlgTabStatus::RefreshFields()
{
    const BOOL copied = m_pLogger->GetStatusCopyIfChanged(m_status, m_nStatusSerial);
    const CLoggerRecordFields& rec = m_status.rec;
    // A page may have cleared the flag since the copy was handed over: a new read is due.
    const int valid = (m_pLogger->m_CurrentRecord.m_SettingsValid && rec.m_SettingsValid) ? 1 : 0;
    const int type = m_pLogger->GetDeviceType();
    const bool changed = copied || valid != m_nShownValid || type != m_nShownType;
    m_nShownValid = valid;
    m_nShownType = type;
    if (!valid) {
        if (changed) {
            SetIfChanged(m_staticLogger, m_strLoggerShown, kNoDataLogger);
            ShowSampling(kNoDataSamplingStatus, kNoDataSamplingRest);
            SetIfChanged(m_staticBattery, m_strBatteryShown, kNoDataBattery);
            SetIfChanged(m_staticRecNum, m_strRecNumShown, _T("----"));
        }
        if (m_staticBattery.GetBkColor() != kWhite)
            m_staticBattery.SetBkColor(kWhite);
        return;
    }
    if (changed) {
        CString text;
        text.Format(_T("%s\r\n%s\r\n%s\r\nv%.2f"), (LPCTSTR)rec.LoggerModel, (LPCTSTR)rec.LoggerLabel,
                    (LPCTSTR)rec.SerialNumber, (double)rec.Firmware);
        SetIfChanged(m_staticLogger, m_strLoggerShown, text);
        // Voltage, life and lowest extra value are texts 1, 2 and 3: the lowest and the voltage on the first line,
        // the life left on the second.
        CString battery = _T("Bat: ");
        battery += rec.m_BatteryText3.IsEmpty() ? CString(_T("    ")) : rec.m_BatteryText3 + _T(", ");
        battery += rec.m_BatteryText1 + _T("\r\n") + _T("Bat Life: ") + rec.m_BatteryText2;
        SetIfChanged(m_staticBattery, m_strBatteryShown, battery);
        // The sampling lines that only the copy and the device type make.
        m_strIntervalMode = IntervalModeLine(rec);
        m_strInterval = CurrentIntervalLine(rec, m_status.schedule);
        m_strLogStart = DateTimeText(rec.TimeStart);
        m_strFillTime = FillTimeText(type, rec, m_status.schedule, rec.TimeStart);
        if (ShowsRecordCount(type)) {
            SetIfChanged(m_staticRecNum, m_strRecNumShown, rec.m_RecordCountText);
            m_staticRecNum.ShowWindow(SW_SHOW);
            m_staticRecLabel.ShowWindow(SW_SHOW);
        }
        const bool bZelk = LoggerModel(type).zelk;
        m_btnGraph.ShowWindow(bZelk ? SW_SHOW : SW_HIDE);
        m_btnAlarm.ShowWindow(bZelk ? SW_SHOW : SW_HIDE);
    }
    // The clock line and the pending start follow the time shown, a second at a time.
    if (changed || m_timeNow != m_timeSampled) {
        m_timeSampled = m_timeNow;
        m_strSamplingStatus = SamplingStatusLine(rec, m_timeNow);
        m_strCurrentTime = LoggerClockLine(rec, m_timeNow);
        ShowSampling(m_strSamplingStatus, m_strIntervalMode + _T("\r\n") + m_strInterval + _T("\r\n") + m_strLogStart +
                                              _T("\r\n") + m_strCurrentTime + _T("\r\n") + m_strFillTime);
    }

    const COLORREF crBlink = BatteryBlinkColour(type, rec.m_BatteryValues[0]);
    if (crBlink != 0) {
        if (m_nBatteryBlink > 15)
            m_staticBattery.SetBkColor(crBlink);
        else if (m_nBatteryBlink > 7)
            m_staticBattery.SetBkColor(kWhite);
    } else if (HasBatteryLevels(type)) {
        if (m_staticBattery.GetBkColor() != kWhite)
            m_staticBattery.SetBkColor(kWhite);
    }
    if (++m_nBatteryBlink > 16)
        m_nBatteryBlink = 0;
}

// ---- The sampling lines -------------------------------------------------------------------------------------------

CString CDlgTabStatus::IntervalText(const CIntervalEntry& e)
{
    const int h = e.IntervalStructH, m = e.IntervalStructM, s = e.IntervalStructS;
    if (h + m + s == 0)
        return _T("24 Hour  00 Min  00 Sec");
    return CTimeSpan(0, h, m, s).Format(_T("%H Hour  %M Min  %S Sec"));
}

CString CDlgTabStatus::DateTimeText(const CTime& t)
{
    return StatusDateTime(t, _T("  "));
}

CString CDlgTabStatus::FillTimeText(int type, const CLoggerRecordFields& rec, const CIntervalEntry* schedule,
                                    const CTime& start)
{
    const CLoggerModel& model = LoggerModel(type);
    double capacity = 0;
    if (model.fixedRecordCount > 0)
        capacity = model.fixedRecordCount;
    else if (model.pagedMemory)
        capacity = double(rec.FlashPageNum - rec.m_nMemoryStartPage) * rec.RecordsPerPage;
    else
        return _T("---");

    // The leading entries with a count run one after the other; the entry after them runs until the memory is full.
    int n = 0;
    while (n < INTERVAL_TABLE_SIZE && schedule[n].IntervalStructIter != 0)
        ++n;
    double seconds = 0, counted = 0;
    for (int i = 0; i < n; ++i) {
        const double count = schedule[i].IntervalStructIter;
        seconds += count * schedule[i].LengthSeconds();
        counted += count;
    }
    const double remaining = capacity - counted;
    // A full table leaves no entry after the counted ones: the last one goes on until the memory is full.
    const CIntervalEntry& last = schedule[n < INTERVAL_TABLE_SIZE ? n : INTERVAL_TABLE_SIZE - 1];
    const int h = last.IntervalStructH, m = last.IntervalStructM, s = last.IntervalStructS;
    double total;
    if (h == 0 && m == 0 && s == 0) {
        if (seconds / 3600.0 + remaining * 24.0 > kHoursLimit10Years)
            return _T(">10 Years");
        total = seconds + remaining * 86400.0;
    } else {
        total = seconds + remaining * (h * 3600.0 + m * 60.0 + s);
    }
    if (total > kSecondsLimit30Years)
        return _T(">30 Years");
    return StatusDateTime(start + CTimeSpan((__time64_t)total), _T(" "));
}

CString CDlgTabStatus::SamplingText(int type, const CLoggerRecordFields& rec, const CIntervalEntry* schedule,
                                    const CTime& now)
{
    return SamplingStatusLine(rec, now) + _T("\r\n") + IntervalModeLine(rec) + _T("\r\n") +
           CurrentIntervalLine(rec, schedule) + _T("\r\n") + DateTimeText(rec.TimeStart) + _T("\r\n") +
           LoggerClockLine(rec, now) + _T("\r\n") + FillTimeText(type, rec, schedule, rec.TimeStart);
}

// ---- Notices ------------------------------------------------------------------------------------------------------

CString CDlgTabStatus::ConnectedText(int type)
{
    const wchar_t* text = LoggerModel(type).connectedText;
    return text ? CString(text) : CString(_T("Connected to Unknown"));
}

CString CDlgTabStatus::SettingsReadText(int type)
{
    const wchar_t* text = LoggerModel(type).settingsReadText;
    return text ? CString(text) : CString(_T("Device settings read"));
}

CString CDlgTabStatus::StatusLineText(int code, int detail)
{
    const int type = m_pLogger->GetDeviceType();
    CString text;
    switch (code) {
    case NOTICE_NO_DEVICE:
        SetBusy(TRUE);
        return _T("Device not selected");
    case NOTICE_PORT:
        SetBusy(TRUE);
        return detail ? _T("Port Open") : _T("Port Closed");
    case NOTICE_INITIALIZING:
        SetBusy(TRUE);
        return _T("Initializing");
    case NOTICE_CONNECTING:
        SetBusy(TRUE);
        return CString(_T("Connecting")) + CString(_T('.'), m_nConnectDots);
    case NOTICE_CONNECTED: {
        if (detail != CONNECTED_LOGGER)
            return _T("Connecting");
        if (LoggerModel(type).radioHub)
            SetBusy(FALSE);
        return ConnectedText(type);
    }
    case NOTICE_SETTINGS: {
        if (detail == 0) {
            Sleep(500);
            SetBusy(TRUE);
            return CString(_T("Reading device settings")) + CString(_T('.'), m_nReadDots);
        }
        SetBusy(FALSE);
        return SettingsReadText(type);
    }
    case NOTICE_NEW_DEVICE:
        SetBusy(TRUE);
        return _T("New Device Detected");
    case NOTICE_MEMORY_READ:
        SetBusy(TRUE);
        if (detail < MEMORY_READ_COMPLETE)
            return _T("Reading Memory...");
        if (m_pLogger->m_bRestartLogging)
            m_pLogger->SetRecordCount(0);
        return _T("Reading Memory Completed");
    case NOTICE_READ_RETRIES:
        if (detail < 2)
            text.Format(_T("%d Read retries"), detail);
        else
            text = _T("Try \"Slower Transfer\" in Options->Advanced");
        m_staticHint.SetTextColor(kHintRed);
        m_staticHint.SetWindowText(text);
        return text;
    case NOTICE_BANDWIDTH:
        m_staticHint.SetWindowText(_T("Reducing bandwidth"));
        return _T("Reducing bandwidth");
    default:
        return _T("X");
    }
}

LRESULT CDlgTabStatus::OnLoggerNotify(WPARAM wParam, LPARAM lParam)
{
    if (!m_pLogger)
        return 0;
    const int code = (int)wParam;
    const int detail = (int)lParam;
    const CString text = StatusLineText(code, detail);
    m_staticDevice.SetWindowText(text);
    UpdateData(FALSE);
    if (code == NOTICE_INVALID_VW_TYPE)
        AfxMessageBox(_T("Invalid VW Sensor Type.\r\nPlease set correct VW Sensor Type in Sensors tab"),
                      MB_ICONEXCLAMATION);
    m_nConnectDots = (code == NOTICE_CONNECTING && m_nConnectDots < kMaxDots) ? m_nConnectDots + 1 : 0;
    m_nReadDots = (code == NOTICE_SETTINGS && m_nReadDots < kMaxDots) ? m_nReadDots + 1 : 0;
    m_timeNow = CTime::GetCurrentTime();
    RefreshFields();
    return 0;
}

// ---- Buttons ------------------------------------------------------------------------------------------------------

void CDlgTabStatus::NotCurrentNotice()
{
    m_msgBox.Show(3, m_pLogger->m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
}

void CDlgTabStatus::OnCollectData()
{
    if (!m_pLogger)
        return;
    m_pLogger->m_bCancel = FALSE;
    if (!m_pLogger->m_CurrentRecord.m_SettingsValid) {
        NotCurrentNotice();
        return;
    }
    HCURSOR hOld = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const int posted = m_pLogger->PostRequest(REQUEST_COLLECT_DATA);
    SetCursor(hOld);
    // The worker is still busy with an earlier request: the press is not lost without a word.
    if (!posted)
        m_msgBox.Show(3, kBusyNotice);
}

void CDlgTabStatus::OnViewData()
{
    CDlgFileView dlg;
    if (CMainApp* pApp = theApp())
        dlg.m_strPlace = pApp->m_strLocation;
    dlg.DoModal();
}

void CDlgTabStatus::OnGraph()
{
    if (!m_pLogger)
        return;
    if (!m_pLogger->m_CurrentRecord.m_SettingsValid) {
        NotCurrentNotice();
        return;
    }
    m_record = m_pLogger->m_CurrentRecord;
    CDlgGraphZELK dlg;
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = &m_record;
    if (dlg.DoModal() == IDOK)
        m_pLogger->PostCustomRequest(&m_record, UPLOAD_ZELK_GROUP);
}

// "No Alarm", "Error" or the date and time of the record's alarm (seconds since 2000-01-01).
CString CDlgTabStatus::AlarmText() const
{
    const int seconds = (int)m_record.m_ZelkSettings.m_Extra3;
    if (seconds == 0)
        return _T("No Alarm");
    if (seconds < 0)
        return _T("Error");
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    persist::SecondsToDateTime2000(seconds, &y, &mo, &d, &h, &mi, &s);
    CString text;
    text.Format(_T("%.4d/%.2d/%.2d %.2d:%.2d:%.2d"), y, mo, d, h, mi, s);
    return text;
}

// The units of the first sensor read from the logger: "V" without conversion, "EU" without unit conversion, else the
// name of its output unit.
CString CDlgTabStatus::UnitsText() const
{
    if (m_pLogger->m_CurrentSensors.GetSize() == 0)
        return _T("V");
    const CCalibrationRecord& cal = m_pLogger->m_CurrentSensors.GetAt(0)->m_Calibration;
    if (!cal.EnableEng)
        return _T("V");
    if (!cal.EnableUnits)
        return _T("EU");
    CString quantity, input, output;
    m_pLogger->SensorUnitNames(cal, quantity, input, output);
    return output;
}

void CDlgTabStatus::OnAlarm()
{
    if (!m_pLogger)
        return;
    if (!m_pLogger->m_CurrentRecord.m_SettingsValid) {
        NotCurrentNotice();
        return;
    }
    m_record = m_pLogger->m_CurrentRecord;
    CDlgAlarmsZELK dlg;
    dlg.m_pRecord = &m_record;
    dlg.m_strAlarmStatus = AlarmText();
    dlg.m_strUnits = UnitsText();
    if (dlg.DoModal() == IDOK && !m_pLogger->PostCustomRequest(&m_record, UPLOAD_ZELK_ALARMS))
        m_msgBox.Show(3, kBusyNotice);
}

void CDlgTabStatus::OnVQLink()
{
    CDlgRemoteXbee dlg;
    dlg.m_pLogger = m_pLogger;
    dlg.m_pRecord = &m_record;
    dlg.DoModal();
}

void CDlgTabStatus::OnAbout()
{
    AfxMessageBox(_T("ZI Veroza Ravi\nVer 2.67  Feb 07, 2019\nQOR Instruments\nField software for QOR data loggers\n")
                  _T("www.qor-instruments.com"),
                  MB_ICONINFORMATION);
}
