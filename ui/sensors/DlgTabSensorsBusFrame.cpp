// CDlgTabSensorsBus: the frame around the nodes: focus (live monitoring stopped, the page refreshed, the editing
// buttons for the logger model), leaving the tab (the Incr S/N option, the unsaved-changes notice) and Apply with
// its questions and the scan-time and interval checks.

#include "ui/sensors/DlgTabSensorsBus.h"

#include <cmath>

#include "controls/LockableTabCtrl.h"
#include "logger/LoggerCodes.h"
#include "persist/AppSettings.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

constexpr int kScanAllowanceMs = 15; ///< added to each scan-time total
const COLORREF kWhite = RGB(255, 255, 255);

// Whole seconds of a scan time, rounded up: a scan of 2999 ms needs an interval of 3 s.
int SecondsUp(int ms)
{
    return static_cast<int>(std::ceil(ms / 1000.0));
}

} // namespace

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnSetFocus(CWnd* pOldWnd)
{
    CSensorPageBase::OnSetFocus(pOldWnd);
    CLoggerRecord* pages = FocusStart(EndsMonitorOnFocus(DeviceType()));
    if (!pages)
        return;
    CLoggerRecord& cur = *pages;
    if (!cur.m_bLoggerReady)
        return;
    // The node shown stays; the checked radio says which of its entries (none checked: a Modbus node, its head).
    int axis = GetCheckedAxis();
    int head = NodeHead(m_nNode);
    if (head < 0 || head >= ListSize()) {
        SelectNode(0);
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
    const BOOL twoGroups = HasTwoSensorGroups();
    m_nMaxSensors = twoGroups ? cur.MaxSensorNum - (int)m_pLogger->m_DesiredSensors.GetSize() : cur.MaxSensorNum;
    for (int id : std::initializer_list<int>{IDC_ADD, IDC_EDIT_MENU, IDC_INS, IDC_FILE, IDC_COPY, IDC_COPY_COUNT,
                                             IDC_APPLY, IDC_UPDATE})
        EnableControl(id, !twoGroups);
    UpdateData(FALSE);
    cur.m_bSensorEditsPending = 1;
}

BOOL CDlgTabSensorsBus::LeftThisTab() const
{
    return m_pTabCtrl->GetTabPage(m_pTabCtrl->m_nPrevSel) == this;
}

void CDlgTabSensorsBus::LeavePage()
{
    if (CAppSettings* settings = persist::GetActiveSettings())
        settings->IncrementSerialIPInodeCopy = m_chkIncrSerial.GetCheck() == BST_CHECKED ? 1 : 0;
    CLoggerRecord& cur = Current();
    // The edits shown are kept in the list (the next focus shows the list), unless the worker may be using it.
    if (cur.m_bLoggerReady && !m_pLogger->IsRequestPending() && ListSize() > 0)
        StoreSensorControls(m_nSensor);
    const BOOL busChanged = m_pLogger->BusSensorListChanged() == 1;
    const BOOL typesChanged = HasTwoSensorGroups() && m_pLogger->SensorTypesChanged() == 1;
    if (cur.m_bSensorEditsPending && m_bPromptUnsaved && (busChanged || typesChanged) && cur.m_bSensorPageVisited)
        Notice(sensor_pages::kUnsavedNotice);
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
    if (!sensor_pages::ConfirmWithoutDownload(*m_pLogger, MB_ICONEXCLAMATION))
        return;
    if (ListSize() > 0 && !StoreSensorControls(m_nSensor)) {
        Notice(_T("Error saving settings from current screen"));
        return;
    }

    // The erase decision: a changed node list or sensor kinds must restart logging on an empty memory. It reaches
    // the CLogger only with the post.
    const int type = DeviceType();
    BOOL forced = m_pLogger->BusSensorListChanged() == 1;
    if (HasTwoSensorGroups(type) && m_pLogger->SensorTypesChanged() == 1)
        forced = TRUE;
    if (m_bModbus && (double)cur.Firmware >= 3.5 && m_pLogger->NodeCountChanged())
        forced = TRUE;
    const int erase = sensor_pages::AskErase(forced);
    if (erase < 0)
        return;
    if (cur.SensorNumIPI > ListSize()) {
        Notice(_T("Sensor number greater than allocated storage"));
        return;
    }

    int minimum = 0, recommended = 0;
    if (HasTwoSensorGroups(type))
        m_pLogger->MinimumScanTime(m_pLogger->m_DesiredSensors, &minimum, &recommended);
    int busMin = 0, busRec = 0;
    m_pLogger->MinimumScanTime(Working(), &busMin, &busRec);
    minimum += busMin + kScanAllowanceMs;
    recommended += busRec + kScanAllowanceMs;
    const int s1 = SecondsUp(minimum);
    const int s2 = SecondsUp(recommended);

    // Raised intervals go into a copy of the schedule; the CLogger's table changes only when the write is posted.
    // The questions name the scan times as h:m:s.
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
        schedule[i] = m_pLogger->m_DesiredIntervals[i];
    sensor_pages::ScanTexts texts;
    texts.minimumIs = texts.minimumTo = CLogger::SecondsToHms(s1);
    texts.recommendedIs = CLogger::SecondsToHms(s2);
    DWORD mask = UPLOAD_SENSOR_PAGES;
    if (!sensor_pages::CheckSchedule(cur, schedule, s1, s2, texts, &mask, TRUE))
        return;
    const CString intervalCommand = _T("INTW 1 ") + texts.minimumIs + _T(" 0");

    BeginWaitCursor();
    sensor_pages::PostSettingsWrite(*m_pLogger, m_uploadRecord, mask, erase == 1, schedule, intervalCommand, m_msgBox);
    EndWaitCursor();
}
