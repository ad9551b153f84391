// CDlgTabSensorsBus: the File popup (a bus layout kept in a .cfg file and brought back, on this logger or another)
// and the node serial-number update: "Update" posts the logger's "IPIA" command for the selected node and timer 37
// follows the result in the colour of the serial-number edit.

#include "ui/sensors/DlgTabSensorsBus.h"

#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"
#include "persist/ConfigFileKeys.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlinkLit = RGB(255, 255, 179);
const COLORREF kUpdateDone = RGB(180, 255, 180);
const COLORREF kUpdateFailed = RGB(255, 180, 180);

const TCHAR kTooManySensors[] = _T("Too many sensors detected.\nIncompatible config file.");

} // namespace

const TCHAR CDlgTabSensorsBus::kUpdateFailedText[] = _T("Failed");

// ---- Files --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedFile()
{
    if (m_pLogger)
        CSensorPageBase::OnBnClickedFile();
}

void CDlgTabSensorsBus::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    // The file holds what the page shows: the entry on screen is stored first (unless the worker may be using the
    // list); a refused field stops the save with its notice.
    if (Current().m_bLoggerReady && !m_pLogger->IsRequestPending() && ListSize() > 0 && !StoreSensorControls(m_nSensor))
        return;
    if (!HasTwoSensorGroups()) {
        sensor_pages::SaveConfigFile(m_dlgSave, m_cfgFile, *m_pLogger, Working());
        return;
    }
    CCustomUnitsRecord units = Current().m_CustomUnits;
    if (m_dlgSave.DoModal() != IDOK)
        return;
    m_cfgFile.SetLogger(m_pLogger);
    m_cfgFile.SetPath(sensor_pages::ConfigFolder() + m_dlgSave.m_strName + _T(".cfg"));
    if (m_cfgFile.SaveSensorConfigTwoGroups(m_pLogger->m_DesiredSensors, Working(), units))
        AfxMessageBox(_T("File saved.\nVW, TH and IPI sensors config saved."), MB_ICONINFORMATION | MB_OK);
    else
        AfxMessageBox(_T("File saving error."), MB_OK);
}

BOOL CDlgTabSensorsBus::CheckConfigFile(int* pFirstType)
{
    int count = 0;
    if (!sensor_pages::ProbeConfigFile(m_dlgLoad, m_cfgFile, *m_pLogger, &count, pFirstType))
        return FALSE;
    // The whole logger's room on the two-group logger (the file brings both groups), the bus page's elsewhere.
    const int maxEntries = HasTwoSensorGroups() ? Current().MaxSensorNum : m_nMaxSensors;
    if (count > maxEntries) {
        AfxMessageBox(kTooManySensors, MB_OK);
        return FALSE;
    }
    // The nodes are counted from the entries' kinds before anything is read into the lists. A two-group file holds
    // the vibrating-wire and thermistor channels first: its first bus entry is the one that must open a node, and a
    // file without bus entries (every node removed) is taken.
    const BOOL twoGroups = HasTwoSensorGroups();
    int nodes = 0;
    int first = twoGroups ? -1 : *pFirstType;
    if (m_cfgFile.Open(m_cfgFile.GetPath(), FALSE, TRUE)) {
        for (int i = 0; i < count; ++i) {
            int kind = -1;
            m_cfgFile.GetInt(persist::keys::SensorSectionName(i), L"SensorType", &kind, -1);
            if (IsHeadKind(kind))
                ++nodes;
            if (first < 0 && kind != SENSOR_VW && kind != SENSOR_THERMISTOR)
                first = kind;
        }
        m_cfgFile.Close(FALSE);
    }
    // The VQ3810 does not report a node maximum: its entry maximum is its only limit.
    const int maxNodes = Current().VQBusNodeNumMax;
    if (maxNodes > 0 && nodes > maxNodes) {
        AfxMessageBox(kTooManySensors, MB_OK);
        return FALSE;
    }
    if (twoGroups && first < 0)
        return TRUE;
    // A layout that the Modbus page saved may start with a Modbus node: what a page saves, it loads back.
    if (!IsHeadKind(first)) {
        AfxMessageBox(_T("Incompatible sensor type.\nOnly Tilt,Thermarray or Pressure sensors supported in IPI ")
                      _T("loggers."),
                      MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CDlgTabSensorsBus::LoadConfigFile()
{
    // The load replaces the lists that the worker reads while it uploads.
    if (!ReadyForListChange())
        return;
    int firstType = -1;
    if (!CheckConfigFile(&firstType))
        return;
    CLoggerRecord& cur = Current();
    CCustomUnitsRecord units = cur.m_CustomUnits;
    // The loader also reads the file's counters into the record; a failed load must leave them as they were.
    const int counters[] = {cur.SensorNum, cur.SensorNumIPI, cur.SensorNumVWT, cur.m_BusNodeCount};
    const BOOL twoGroups = HasTwoSensorGroups();
    const BOOL ok = twoGroups ? m_cfgFile.LoadSensorConfigTwoGroups(m_pLogger->m_DesiredSensors, Working(), units)
                              : m_cfgFile.LoadSensorConfig(Working(), units);
    if (!ok) {
        cur.SensorNum = counters[0];
        cur.SensorNumIPI = counters[1];
        cur.SensorNumVWT = counters[2];
        cur.m_BusNodeCount = counters[3];
        AfxMessageBox(sensor_pages::LoadErrorText(m_cfgFile), MB_OK);
        return;
    }
    cur.m_CustomUnits = units;
    RenumberNodes();
    RecountEntries();
    ReloadSensorList();
    if (twoGroups) {
        // The main dialog refreshes what it shows; the vibrating-wire page reads its list on its next focus.
        m_pLogger->NotifyMain(WM_LOGGER_STATUS, STATUS_SENSOR_FILE_LOADED, 0);
        AfxMessageBox(_T("File read successfully\nVW, TH and IPI sensors updated."), MB_ICONINFORMATION | MB_OK);
    } else {
        AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
    }
}

// ---- Node serial-number update ------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedUpdate()
{
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    if (cur.m_BusNodeCount < 1) {
        Notice(_T("No sensors to update."));
        return;
    }
    if (!ReadyForListChange())
        return;
    if (m_pLogger->m_CurrentBusSensors.GetSize() != Working().GetSize()) {
        Notice(_T("Sensor configuration has been modified.\nSensor serial number update cannot be used."));
        return;
    }
    const int head = NodeHead(m_nNode);
    if (head < 0 || head >= (int)m_pLogger->m_CurrentBusSensors.GetSize())
        return;
    CString text;
    m_editSerial.GetWindowText(text);
    const int serial = ParseLeadingInt(text);
    if (serial < 0 || serial > kMaxSerial) {
        AfxMessageBox(_T("New serial out of range"), MB_OK);
        return;
    }
    // The command carries the node's row, its new serial and its layout as the logger holds it.
    cur.m_nIpiaNode = m_nNode;
    cur.m_nIpiaSerial = serial;
    cur.m_nIpiaConfig = m_pLogger->m_CurrentBusSensors[head]->NodeSensorConfig;
    m_nUpdateNode = m_nNode;
    m_nUpdateHead = head;
    m_nUpdateSerial = serial;
    m_editSerial.SetBkColor(kWhite);
    m_pLogger->m_nCommandResult = COMMAND_RUNNING;
    SetTimer(TIMER_UPDATE, kUpdatePeriodMs, nullptr);
    m_bUpdateRunning = TRUE;
    if (!m_pLogger->PostRequest(REQUEST_IPIA)) {
        KillTimer(TIMER_UPDATE);
        m_bUpdateRunning = FALSE;
        Notice(kBusyNotice);
    }
}

void CDlgTabSensorsBus::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_UPDATE && m_pLogger) {
        const int result = m_pLogger->m_nCommandResult.load();
        if (!m_bUpdateRunning)
            KillTimer(TIMER_UPDATE);
        else if (result == COMMAND_RUNNING)
            m_editSerial.SetBkColor(m_editSerial.GetBkColor() == kWhite ? kBlinkLit : kWhite);
        else
            UpdateFinished(result);
    }
    CSensorPageBase::OnTimer(nIDEvent);
}

void CDlgTabSensorsBus::UpdateFinished(int result)
{
    KillTimer(TIMER_UPDATE);
    m_bUpdateRunning = FALSE;
    if (result != COMMAND_DONE) {
        m_editSerial.SetWindowText(kUpdateFailedText);
        m_editSerial.SetBkColor(kUpdateFailed);
        return;
    }
    m_editSerial.SetBkColor(kUpdateDone);
    // The logger holds the new serial: both lists take it, so the change checks see no change for it.
    const int head = m_nUpdateHead;
    for (CSensorRecordList* list : {&m_pLogger->m_CurrentBusSensors, &Working()}) {
        if (head < 0 || head >= (int)list->GetSize() || !IsHeadKind((*list)[head]->SensorType))
            continue;
        (*list)[head]->SensorSerial = m_nUpdateSerial;
        (*list)[head]->m_SerialUnconfirmed = 0;
        MembersFollowHead(*list, head);
    }
    CString text;
    text.Format(_T("%d"), m_nUpdateSerial);
    if (m_nUpdateNode >= 0) {
        m_pLogger->m_BusNodeSerials.SetAtGrow(m_nUpdateNode, text);
        CLoggerRecord& cur = Current();
        if (m_nUpdateSerial > cur.VQBusCurrHighestAddress)
            cur.VQBusCurrHighestAddress = m_nUpdateSerial;
        UpdateNodeComboEntry(m_nUpdateNode);
    }
    // The edit shows the node's serial when that node is the one on screen.
    if (m_nUpdateNode == m_nNode)
        m_editSerial.SetWindowText(text);
}

void CDlgTabSensorsBus::OnDestroy()
{
    KillTimer(TIMER_UPDATE);
    m_bUpdateRunning = FALSE;
    CSensorPageBase::OnDestroy();
    m_menuFile.DestroyMenu();
    m_menuEdit.DestroyMenu();
    m_menuAdd.DestroyMenu();
    m_menuIns.DestroyMenu();
}
