// CDlgTabSensorsBus: the frame around the nodes: focus (live monitoring stopped, the page refreshed, the editing
// buttons for the logger model), leaving the tab (the Incr S/N option, the unsaved-changes notice) and Apply with
// its questions and the scan-time and interval checks.

#include "ui/sensors/DlgTabSensorsBus.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "controls/LockableTabCtrl.h"
#include "logger/LoggerCodes.h"
#include "persist/AppSettings.h"

namespace {

constexpr int kScanAllowanceMs = 15; ///< added to each scan-time total
constexpr DWORD kMonitorStopPauseMs = 100;
const COLORREF kWhite = RGB(255, 255, 255);

// Whole seconds of a scan time, rounded up: a scan of 2999 ms needs an interval of 3 s.
int SecondsUp(int ms)
{
    return static_cast<int>(std::ceil(ms / 1000.0));
}

void SetEntrySeconds(CIntervalEntry& e, int seconds)
{
    e.IntervalStructH = static_cast<signed char>(seconds / 3600);
    e.IntervalStructM = static_cast<signed char>(seconds % 3600 / 60);
    e.IntervalStructS = static_cast<signed char>(seconds % 60);
}

BOOL AskYes(const CString& text)
{
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_TOPMOST) == IDYES;
}

} // namespace

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnSetFocus(CWnd* pOldWnd)
{
    CLoggerTabPage::OnSetFocus(pOldWnd);
    m_bLeft = FALSE;
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    if (!cur.m_bPagesActive)
        return;
    if (m_pLogger->m_pMonitorRunning && m_pLogger->m_pMonitorRunning->load()) {
        if (DeviceType() == DEVICE_VQ3690 || DeviceType() == DEVICE_VQ3810) {
            m_pLogger->PostRequest(REQUEST_MONITOR_STOP); // a refused request is not reported
            Sleep(kMonitorStopPauseMs);
        }
        *m_pLogger->m_pMonitorRunning = FALSE;
        m_pLogger->m_bMonitorMode = 0;
    }
    if (!cur.m_bLoggerReady)
        return;
    // The node shown stays; the checked radio says which of its entries (none checked: a Modbus node, its head).
    int axis = GetCheckedAxis();
    int head = NodeHead(m_nNode);
    if (head < 0 || head >= ListSize()) {
        m_nNode = 0;
        head = NodeHead(0) >= 0 ? NodeHead(0) : 0;
        axis = AXIS_U;
    }
    m_nSensor = axis == AXIS_NONE ? head : AxisEntry(axis);
    if (m_nSensor < 0 || m_nSensor > ListSize() - 1)
        m_nSensor = 0;
    m_editSerial.SetBkColor(kWhite);
    // The whole node is shown from its head, then the entry of the checked radio.
    const int modbusRow = m_nModbusRow;
    RefreshPage(head >= 0 && head < ListSize() ? head : m_nSensor);
    if (m_nSensor != head && axis != AXIS_NONE && EntryAt(m_nSensor)) {
        m_nAxis = axis;
        ShowEntry(m_nSensor);
        SetCheckedAxis(axis);
    } else if (axis == AXIS_NONE && modbusRow >= 0) {
        m_nSensor = head + modbusRow; // the Modbus row stays selected
    }
    const CAppSettings* settings = persist::GetActiveSettings();
    m_chkIncrSerial.SetCheck(settings && settings->IncrementSerialIPInodeCopy ? BST_CHECKED : BST_UNCHECKED);
    m_editSerial.SetBkColor(kWhite);
    SetDlgItemText(IDC_COPY_COUNT, _T("1"));
    UpdateData(FALSE);
    cur.m_bSensorEditsPending = 0;
    cur.m_bSensorPageVisited = 1;
    // The two-group logger's bus nodes are shown here and written with its vibrating-wire page.
    const BOOL twoGroups = DeviceType() == DEVICE_VQ3810;
    m_nMaxSensors = twoGroups ? cur.MaxSensorNum - (int)m_pLogger->m_DesiredSensors.GetSize() : cur.MaxSensorNum;
    for (int id : {IDC_ADD, IDC_EDIT_MENU, IDC_INS, IDC_FILE, IDC_COPY, IDC_COPY_COUNT, IDC_APPLY, IDC_UPDATE})
        EnableControl(id, !twoGroups);
    UpdateData(FALSE);
    cur.m_bSensorEditsPending = 1;
}

void CDlgTabSensorsBus::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
    LeavePage();
}

// A control of the page may hold the focus when the tab is left (the page itself then gets no WM_KILLFOCUS): hiding
// the page counts as leaving it too.
void CDlgTabSensorsBus::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        m_bLeft = FALSE;
    else
        LeavePage();
}

void CDlgTabSensorsBus::LeavePage()
{
    if (m_bLeft || !m_pLogger || !m_pTabCtrl || m_pTabCtrl->GetTabPage(m_pTabCtrl->m_nPrevSel) != this)
        return;
    m_bLeft = TRUE;
    if (CAppSettings* settings = persist::GetActiveSettings())
        settings->IncrementSerialIPInodeCopy = m_chkIncrSerial.GetCheck() == BST_CHECKED ? 1 : 0;
    CLoggerRecord& cur = Current();
    // The edits shown are kept in the list (the next focus shows the list), unless the worker may be using it.
    if (cur.m_bLoggerReady && !m_pLogger->IsRequestPending() && ListSize() > 0)
        StoreSensorControls(m_nSensor);
    const BOOL busChanged = m_pLogger->BusSensorListChanged() == 1;
    const BOOL typesChanged = DeviceType() == DEVICE_VQ3810 && m_pLogger->SensorTypesChanged() == 1;
    if (cur.m_bSensorEditsPending && m_bPromptUnsaved && (busChanged || typesChanged) && cur.m_bSensorPageVisited)
        Notice(_T("You have made changes to sensor configuration.\nChanges will be lost unless saved or uploaded"));
}

// ---- Apply --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::ApplySettings()
{
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    // Nothing is stored while the worker may be using the lists.
    if (!ReadyForListChange())
        return;
    DWORD mask = UPLOAD_SENSOR_PAGES;
    const BOOL downloaded = m_pLogger->m_pDataDownloaded && m_pLogger->m_pDataDownloaded->load();
    if (!downloaded && !AskYes(_T("WARNING: Existing logger data has not been recently downloaded.\nData should be ")
                               _T("downloaded (via Status Tab) before applying new settings.\nWould you like to ")
                               _T("proceed with new setup anyways?")))
        return;
    if (ListSize() > 0 && !StoreSensorControls(m_nSensor)) {
        Notice(_T("Error saving settings from current screen"));
        return;
    }

    // The erase decision: a changed node list or sensor kinds must restart logging on an empty memory. It reaches
    // the CLogger only with the post.
    const int type = DeviceType();
    BOOL forced = m_pLogger->BusSensorListChanged() == 1;
    if (type == DEVICE_VQ3810 && m_pLogger->SensorTypesChanged() == 1)
        forced = TRUE;
    if (m_bModbus && (double)cur.Firmware >= 3.5 && m_pLogger->NodeCountChanged())
        forced = TRUE;
    BOOL erase = FALSE;
    if (forced) {
        if (!AskYes(_T("WARNING: All existing logger data will be erased.\nClick \"No\" and download data if not ")
                    _T("saved yet.\nAre you sure you want to apply new settings and restart logging?")))
            return;
        erase = TRUE;
    } else {
        const int answer = AfxMessageBox(_T("Do you want to restart logging and erase old data?\nIf you click \"yes\" ")
                                         _T("then all existing data will be overwritten!\nTo append to existing data, ")
                                         _T("click \"no\""),
                                         MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_TOPMOST);
        if (answer == IDCANCEL)
            return;
        erase = answer == IDYES;
    }
    if (erase)
        mask |= UPLOAD_ERASE_RESTART;
    if (cur.SensorNumIPI > ListSize()) {
        Notice(_T("Sensor number greater than allocated storage"));
        return;
    }

    int minimum = 0, recommended = 0;
    if (type == DEVICE_VQ3810)
        m_pLogger->MinimumScanTime(m_pLogger->m_DesiredSensors, &minimum, &recommended);
    int busMin = 0, busRec = 0;
    m_pLogger->MinimumScanTime(Working(), &busMin, &busRec);
    minimum += busMin + kScanAllowanceMs;
    recommended += busRec + kScanAllowanceMs;
    const int s1 = SecondsUp(minimum);
    const int s2 = SecondsUp(recommended);

    // Raised intervals go into a copy of the schedule; the CLogger's table changes only when the write is posted.
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
        schedule[i] = m_pLogger->m_DesiredIntervals[i];
    CString intervalCommand;
    CString text;
    if (cur.m_MultiInterval) {
        int count = cur.IntervalNumMulti;
        count = count < 0 ? 0 : (count > INTERVAL_TABLE_SIZE ? INTERVAL_TABLE_SIZE : count);
        BOOL first = TRUE;
        for (int i = 0; i < count; ++i) {
            const int length = schedule[i].LengthSeconds();
            if (length < s1) {
                const CString hms = CLogger::SecondsToHms(s1);
                if (first) {
                    text.Format(_T("Logging Interval #%d is too short to read all sensors. Minimum logging interval ")
                                _T("is %s.\nWould you like to set this and any other inadequate Logging Intervals ")
                                _T("to %s and proceed with new setup ?"),
                                i + 1, (LPCTSTR)hms, (LPCTSTR)hms);
                    if (!AskYes(text))
                        return;
                    first = FALSE;
                }
                SetEntrySeconds(schedule[i], s1);
                mask |= UPLOAD_MULTI_INTERVAL;
            } else if (length < s2 && first) {
                text.Format(_T("Logging Interval #%d might be too short to read all sensors. Recommended Minimum ")
                            _T("logging interval is %s.\nWould you like to proceed with new setup anyway?\nYou can ")
                            _T("change interval later in Logging tab."),
                            i + 1, (LPCTSTR)CLogger::SecondsToHms(s2));
                if (!AskYes(text))
                    return;
                first = FALSE;
            }
        }
    } else {
        const int length = schedule[0].LengthSeconds();
        if (length < s1) {
            const CString hms = CLogger::SecondsToHms(s1);
            text.Format(_T("Logging Interval too short to read all sensors. Minimum logging interval is %s.\nWould ")
                        _T("you like to set Logging Interval to %s and proceed with new setup?"),
                        (LPCTSTR)hms, (LPCTSTR)hms);
            if (!AskYes(text))
                return;
            intervalCommand = _T("INTW 1 ") + hms + _T(" 0");
            SetEntrySeconds(schedule[0], s1);
            mask |= UPLOAD_SINGLE_INTERVAL;
        } else if (length < s2) {
            text.Format(_T("Logging Interval might be too short to read all sensors. Recommended Minimum logging ")
                        _T("interval is %s.\nWould you like to proceed with new setup anyway?\nYou can change ")
                        _T("interval later in Logging tab."),
                        (LPCTSTR)CLogger::SecondsToHms(s2));
            if (!AskYes(text))
                return;
        }
    }

    // Post. The schedule and the erase decision go into the CLogger with the request and come back as they were
    // when the mailbox refuses it.
    BeginWaitCursor();
    m_record = cur;
    m_record.m_strRestartCmd = cur.m_strRestartCmd;
    if (mask & UPLOAD_SINGLE_INTERVAL)
        m_record.m_IntervalCommand = intervalCommand;
    CIntervalEntry saved[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i) {
        saved[i] = m_pLogger->m_DesiredIntervals[i];
        m_pLogger->m_DesiredIntervals[i] = schedule[i];
    }
    const int savedErase = m_pLogger->m_bRestartLogging.load();
    const int savedPending = cur.m_bSensorEditsPending;
    m_pLogger->m_bRestartLogging = erase ? 1 : 0;
    cur.m_bSensorEditsPending = 0;
    const int posted = m_pLogger->PostCustomRequest(&m_record, mask);
    EndWaitCursor();
    if (!posted) {
        for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
            m_pLogger->m_DesiredIntervals[i] = saved[i];
        m_pLogger->m_bRestartLogging = savedErase;
        cur.m_bSensorEditsPending = savedPending;
        Notice(kBusyNotice);
    }
}
