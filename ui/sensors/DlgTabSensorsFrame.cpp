// CDlgTabSensors: the frame around the sensors: focus (live monitoring stopped, the page refreshed), the
// unsaved-changes notice, Apply with its questions and the scan-time and interval checks, the .cfg files, the popup
// menus, and the tool and conversion buttons.

#include "ui/sensors/DlgTabSensors.h"

#include <cmath>

#include "platform/MessageBox.h"

#include "controls/LockableTabCtrl.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

constexpr int kScanAllowanceMs = 15; ///< added twice to each scan-time total

// The device types whose live monitoring this page ends by request.
bool EndsMonitorHere(int type)
{
    switch (type) {
    case DEVICE_VQ3520:
    case DEVICE_VQ3460:
    case DEVICE_VQ3170B:
    case DEVICE_VQ3520B:
    case DEVICE_VQ5280:
    case DEVICE_TILT_LOG:
    case DEVICE_VQ3690:
    case DEVICE_VQ3810:
    case DEVICE_VQ3930:
        return true;
    default:
        return false;
    }
}

} // namespace

CString CDlgTabSensors::ConfigFolder()
{
    return _T("\\My Documents\\Morvane\\CfgFiles\\");
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensors::OnSetFocus(CWnd* pOldWnd)
{
    CLoggerTabPage::OnSetFocus(pOldWnd);
    m_bLeft = FALSE;
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    if (!cur.m_bPagesActive)
        return;
    sensor_pages::EndMonitoringOnFocus(*m_pLogger, EndsMonitorHere(DeviceType()));
    if (!cur.m_bLoggerReady)
        return;
    // A combo whose entry was just renamed has no selection: the sensor shown before stays.
    const int sel = IsSingleChannel() ? m_comboChannel.GetCurSel() : m_comboSensor.GetCurSel();
    if (sel >= 0)
        m_nCurSel = sel;
    else if (!SensorAt(m_nGroupStart + m_nCurSel))
        m_nCurSel = 0;
    const int loadCells = cur.LoadCellOn > 0 ? cur.LoadCellOn : cur.m_nLoadCellsCfg;
    if (loadCells > 0) {
        m_comboLoadCell.ResetContent();
        for (int i = 1; i <= loadCells; ++i) {
            CString text;
            text.Format(_T("LC %d"), i);
            m_comboLoadCell.AddString(text);
        }
    }
    RefreshPage(m_nCurSel);
    UpdateData(FALSE);
    cur.m_bSensorEditsPending = 1;
    cur.m_bSensorPageVisited = 1;
    m_nMaxSensors = cur.MaxSensorNum;
    if (DeviceType() == DEVICE_VQ3810) {
        m_nMaxSensors = cur.MaxVWTHSensorNum;
        const int room = cur.MaxSensorNum - BusNodeCount(m_pLogger->m_DesiredBusSensors);
        if (room < m_nMaxSensors)
            m_nMaxSensors = room;
    }
}

void CDlgTabSensors::OnKillFocus(CWnd* pNewWnd)
{
    CLoggerTabPage::OnKillFocus(pNewWnd);
    LeavePage();
}

// A control of the page may hold the focus when the tab is left (the page itself then gets no WM_KILLFOCUS): hiding
// the page counts as leaving it too.
void CDlgTabSensors::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CLoggerTabPage::OnShowWindow(bShow, nStatus);
    if (bShow)
        m_bLeft = FALSE;
    else
        LeavePage();
}

void CDlgTabSensors::LeavePage()
{
    if (m_bLeft || !m_pLogger || !m_pTabCtrl || m_pTabCtrl->m_nPrevSel != kTabIndex)
        return;
    m_bLeft = TRUE;
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    const CLoggerRecord& cur = Current();
    if (cur.m_bSensorEditsPending && SensorListsDiffer() == 1 && cur.m_bSensorPageVisited)
        Notice(_T("You have made changes to sensor configuration.\nChanges will be lost unless saved or uploaded"));
}

// ---- Apply --------------------------------------------------------------------------------------------------------

void CDlgTabSensors::ApplySettings()
{
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    if (!cur.m_bLoggerReady) {
        RefusalNotice();
        return;
    }
    DWORD mask = UPLOAD_SENSOR_PAGES;
    if (cur.m_nLoadCellsCfg > 0 &&
        AfxMessageBox(_T("Load Cell configuration has been loaded from config file. \nWould you like to activate ")
                      _T("Load Cell mode?\nIf not activated now, Load Cell settings will be lost."),
                      MB_ICONINFORMATION | MB_YESNO | MB_TOPMOST) == IDYES)
        mask |= UPLOAD_LOAD_CELLS;
    const BOOL downloaded = m_pLogger->m_pDataDownloaded && m_pLogger->m_pDataDownloaded->load();
    if (!downloaded &&
        AfxMessageBox(_T("WARNING: Existing logger data has not been recently downloaded.\nData should be downloaded ")
                      _T("(via Status Tab) before applying new settings.\nWould you like to proceed with new setup ")
                      _T("anyways?"),
                      MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    UpdateData(TRUE);
    // An emptied list (the VQ3810 keeps its bus nodes) has no sensor to store and is still written.
    if (Working().GetSize() > 0 && !StoreSensorControls(m_nGroupStart + m_nCurSel)) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }

    const int type = DeviceType();
    BOOL forced = FALSE;
    if (type == DEVICE_VQ3810)
        forced = m_pLogger->SensorTypesChanged() == 1 || m_pLogger->BusSensorListChanged() == 1;
    else
        forced = m_pLogger->SensorTypesChanged() == 1 || type == DEVICE_VQ3170;
    BOOL erase = FALSE;
    if (!sensor_pages::AskErase(forced, &erase))
        return;
    if (erase)
        mask |= UPLOAD_ERASE_RESTART;

    int minimum = 0, recommended = 0;
    m_pLogger->MinimumScanTime(Working(), &minimum, &recommended);
    if (type == DEVICE_VQ3810) {
        int busMin = 0, busRec = 0;
        m_pLogger->MinimumScanTime(m_pLogger->m_DesiredBusSensors, &busMin, &busRec);
        minimum += busMin;
        recommended += busRec;
    }
    minimum += kScanAllowanceMs;
    recommended += kScanAllowanceMs;
    // The count kept beside the list names more sensors than the list holds: the list is not what the logger was
    // told; nothing is written.
    const int counted = type == DEVICE_VQ3810 ? cur.SensorNumVWT : cur.SensorNum;
    if (counted > (int)Working().GetSize()) {
        Notice(_T("The sensor list is incomplete.\nPlease connect to the logger again."));
        return;
    }
    minimum += kScanAllowanceMs;
    recommended += kScanAllowanceMs;
    // Whole seconds rounded up: an interval (whole seconds) below the total is below its ceiling too.
    const int n = static_cast<int>(std::ceil(minimum / 1000.0));
    const int r = static_cast<int>(std::ceil(recommended / 1000.0));

    // The fix-ups go into a copy of the schedule; the CLogger's table changes only when the write is posted.
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
        schedule[i] = m_pLogger->m_DesiredIntervals[i];
    CString intervalCommand;
    sensor_pages::ScanTexts texts;
    texts.minimumIs.Format(_T("%.1f sec"), (double)n);
    texts.minimumTo = texts.minimumIs + _T(".");
    texts.recommendedIs.Format(_T("%.1f sec"), (double)r);
    if (!sensor_pages::CheckSchedule(cur, schedule, n, r, texts, &mask))
        return;
    if (mask & UPLOAD_SINGLE_INTERVAL)
        intervalCommand.Format(_T("INTW 1 0:0:%d 0"), n);

    // Post. The record the worker writes is the current one with this write's commands; the schedule and the erase
    // flag go into the CLogger with it, and come back as they were when the mailbox refuses.
    BeginWaitCursor();
    m_uploadRecord = cur;
    m_uploadRecord.m_strRestartCmd = cur.m_strRestartCmd;
    if (mask & UPLOAD_SINGLE_INTERVAL)
        m_uploadRecord.m_IntervalCommand = intervalCommand;
    CIntervalEntry saved[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i) {
        saved[i] = m_pLogger->m_DesiredIntervals[i];
        m_pLogger->m_DesiredIntervals[i] = schedule[i];
    }
    const int savedRestart = m_pLogger->m_bRestartLogging.load();
    const int savedPending = cur.m_bSensorEditsPending;
    m_pLogger->m_bRestartLogging = erase ? 1 : 0;
    cur.m_bSensorEditsPending = 0;
    const int posted = m_pLogger->PostCustomRequest(&m_uploadRecord, mask);
    EndWaitCursor();
    if (!posted) {
        for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
            m_pLogger->m_DesiredIntervals[i] = saved[i];
        m_pLogger->m_bRestartLogging = savedRestart;
        cur.m_bSensorEditsPending = savedPending;
        Notice(kBusyNotice);
    }
}

// ---- Configuration files ------------------------------------------------------------------------------------------

void CDlgTabSensors::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    if (m_dlgSave.DoModal() != IDOK)
        return;
    m_cfgFile.SetLogger(m_pLogger);
    m_cfgFile.SetPath(ConfigFolder() + m_dlgSave.m_strName + _T(".cfg"));
    // The file carries the logger's custom unit (label and factor), so a load elsewhere knows what the offsets mean.
    CCustomUnitsRecord units = Current().m_CustomUnits;
    if (m_cfgFile.SaveSensorConfig(Working(), units))
        AfxMessageBox(_T("File saved."), MB_ICONINFORMATION | MB_OK);
    else
        AfxMessageBox(_T("File saving error."), MB_OK);
}

void CDlgTabSensors::LoadConfigFile()
{
    if (!m_pLogger)
        return;
    if (!ReadyForListChange())
        return;
    m_dlgLoad.m_strFolder = ConfigFolder();
    m_dlgLoad.m_strExt = _T("cfg");
    if (m_dlgLoad.DoModal() != IDOK)
        return;
    if (m_dlgLoad.m_strFile.IsEmpty()) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return;
    }
    m_cfgFile.SetLogger(m_pLogger);
    m_cfgFile.SetPath(ConfigFolder() + m_dlgLoad.m_strFile);
    int count = 0, firstType = -1;
    const int probe = m_cfgFile.ProbeSensorConfig(&count, &firstType);
    if (probe == -2) {
        AfxMessageBox(_T("File open error"), MB_OK);
        return;
    }
    if (probe == -1 || firstType == -1) {
        AfxMessageBox(_T("Invalid file."), MB_OK);
        return;
    }
    struct Limits {
        int type, most;
        LPCTSTR tooMany, badType, tooFew;
    };
    static const Limits kLimits[] = {
        {DEVICE_VQ3520, 10, _T("Too many sensors detected.\nThis could be VQ3460 logger file."),
         _T("Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or VQ3460 loggers."),
         _T("Less than 2 sensors detected.\nVQ3520 needs at least 2 sensors configured")},
        {DEVICE_VQ3520B, 10, _T("Too many sensors detected.\nThis could be VQ3460 logger file."),
         _T("Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or VQ3460 loggers."),
         _T("Less than 2 sensors detected.\nVQ3520 needs at least 2 sensors configured")},
        {DEVICE_VQ3460, 40, _T("Too many sensors detected.\nThis could be VQ3460 logger file."),
         _T("Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3520 or VQ3460 loggers."),
         _T("Less than 2 sensors detected.\nVQ3460 needs at least 2 sensors configured")},
        {DEVICE_VQ3170B, 2, _T("Too many sensors detected.\nThis could be VQ3520 or VQ3460 logger file."),
         _T("Incompatible sensor type.\nOnly VW or Temp sensors supported in VQ3170B loggers."),
         _T("Less than 2 sensors detected.\nVQ3170B needs 2 sensors configured")},
    };
    const int type = DeviceType();
    const Limits* limits = nullptr;
    for (const Limits& l : kLimits)
        if (l.type == type)
            limits = &l;
    if (!limits)
        return;
    if (count > limits->most) {
        AfxMessageBox(limits->tooMany, MB_OK);
        return;
    }
    if (firstType != SENSOR_VW && firstType != SENSOR_THERMISTOR) {
        AfxMessageBox(limits->badType, MB_OK);
        return;
    }
    if (count < 2) {
        AfxMessageBox(limits->tooFew, MB_OK);
        return;
    }
    // The logger's own custom unit stays: what the file carries is read into a scratch record.
    CCustomUnitsRecord units;
    if (!m_cfgFile.LoadSensorConfig(Working(), units)) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return;
    }
    m_nCurSel = 0;
    m_nGroupStart = 0;
    if (type == DEVICE_VQ3460)
        ReloadSensorList40Chan();
    else if (type == DEVICE_VQ3170B)
        ReloadSensorListSingle();
    else
        ReloadSensorList();
    Current().SensorNum = (int)Working().GetSize();
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}

// ---- Popup menus --------------------------------------------------------------------------------------------------

using sensor_pages::TrackUnder;

void CDlgTabSensors::OnBnClickedFile()
{
    switch (TrackUnder(m_menuFile, &m_btnFile, this)) {
    case ID_SAVE_FILE:
        SaveConfigFile();
        break;
    case ID_LOAD_FILE:
        LoadConfigFile();
        break;
    default:
        break;
    }
}

void CDlgTabSensors::OnBnClickedAdd()
{
    switch (TrackUnder(m_menuAdd, &m_btnAdd, this)) {
    case ID_ADD_VW:
        AddVWSensor();
        break;
    case ID_ADD_TEMP:
        AddThermistorSensor();
        break;
    case ID_INS_VW:
        InsertVWSensor();
        break;
    case ID_INS_TEMP:
        InsertThermistorSensor();
        break;
    case ID_NEW_COPY:
        CopySensor();
        break;
    default:
        break;
    }
}

void CDlgTabSensors::OnBnClickedRemoveMenu()
{
    switch (TrackUnder(m_menuRemove, &m_btnRemoveMenu, this)) {
    case ID_REMOVE_ALL:
        RemoveAll();
        break;
    case ID_REMOVE_LAST_GROUP:
        RemoveLastGroup();
        break;
    default:
        break;
    }
}

// ---- Tool buttons -------------------------------------------------------------------------------------------------

void CDlgTabSensors::OnBnClickedAdvVW()
{
    if (!m_pLogger)
        return;
    const int item = m_comboSweep.GetCurSel();
    if (item < SWEEP_ITEM_NORMAL || item >= SWEEP_ITEM_UNDEFINED) {
        AfxMessageBox(_T("Select valid sweep."), MB_OK);
        return;
    }
    m_dlgVW.m_pLogger = m_pLogger;
    if (item != SWEEP_ITEM_CUSTOM) {
        m_dlgVW.m_sweep = m_pLogger->m_sweepPresets[item];
        m_dlgVW.m_bReadOnly = 1;
        m_dlgVW.DoModal();
        return;
    }
    CSensorRecord* s = SensorAt(m_nCurSel + m_nGroupStart);
    if (!s)
        return;
    m_dlgVW.m_sweep = s->m_CurrentSweep;
    m_dlgVW.m_bReadOnly = 0;
    if (m_dlgVW.DoModal() != IDOK)
        return;
    m_sweep = m_dlgVW.m_sweep;
    s->m_CurrentSweep = m_sweep;
    if (DeviceType() == DEVICE_VQ3170)
        Current().m_Sweep = m_sweep;
}

void CDlgTabSensors::OnBnClickedVerify()
{
    if (!m_pLogger)
        return;
    if (AsRead().GetSize() == 0) {
        Notice(_T("No sensors to verify."));
        return;
    }
    switch (DeviceType()) {
    case DEVICE_VQ3520:
    case DEVICE_VQ3520B:
    case DEVICE_VQ3810:
        m_dlgVerify.m_pLogger = m_pLogger;
        m_dlgVerify.DoModal();
        break;
    case DEVICE_VQ3460:
        m_dlgVerify40.m_pLogger = m_pLogger;
        m_dlgVerify40.m_nFirstSensor = m_nGroupStart;
        m_dlgVerify40.DoModal();
        break;
    default:
        AfxMessageBox(_T("Verification not supported on this device."), MB_OK);
        break;
    }
}

void CDlgTabSensors::OnBnClickedDispFormat()
{
    // The decimals belong to the shown sensor of the working list (the sensor page writer stores its byte); the same
    // entry of the list as read follows when there is one.
    const int index = m_nCurSel + m_nGroupStart;
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    m_dlgPrecision.m_nDigits = s->m_LoggerDisplayDigits;
    m_dlgPrecision.m_nMode = s->m_LoggerDisplayMode;
    if (m_dlgPrecision.DoModal() != IDOK)
        return;
    s->m_LoggerDisplayDigits = m_dlgPrecision.m_nDigits;
    s->m_LoggerDisplayMode = m_dlgPrecision.m_nMode;
    if (index < (int)AsRead().GetSize()) {
        AsRead()[index]->m_LoggerDisplayDigits = m_dlgPrecision.m_nDigits;
        AsRead()[index]->m_LoggerDisplayMode = m_dlgPrecision.m_nMode;
    }
}

// ---- Conversion controls ------------------------------------------------------------------------------------------

void CDlgTabSensors::EnableControl(CWnd& wnd, BOOL disable)
{
    wnd.EnableWindow(!disable);
    switch (wnd.GetDlgCtrlID()) {
    case IDC_CAL_FACTOR:
    case IDC_ZERO:
    case IDC_POLY_A:
    case IDC_POLY_B:
    case IDC_POLY_C:
    case IDC_TEMP_CAL:
    case IDC_INIT:
    case IDC_OFFSET:
        wnd.SendMessage(EM_SETREADONLY, (WPARAM)disable);
        break;
    default:
        break;
    }
}

void CDlgTabSensors::EnableLinearControls(BOOL disable)
{
    for (int id : {IDC_CAL_LABEL, IDC_ZERO_LABEL, IDC_CAL_FACTOR, IDC_ZERO})
        if (CWnd* w = GetDlgItem(id))
            EnableControl(*w, disable);
}

void CDlgTabSensors::EnablePolynomialControls(BOOL disable)
{
    for (int id : {IDC_A_LABEL, IDC_B_LABEL, IDC_C_LABEL, IDC_POLY_A, IDC_POLY_B, IDC_POLY_C})
        if (CWnd* w = GetDlgItem(id))
            EnableControl(*w, disable);
}

void CDlgTabSensors::EnableConversionControls(BOOL disable)
{
    EnableLinearControls(disable);
    EnablePolynomialControls(disable);
    for (int id : {IDC_LINEAR, IDC_POLYNOMIAL, IDC_TEMP_COMP, IDC_UNITS, IDC_TEMP_CAL, IDC_INIT, IDC_LINKED,
                   IDC_UNIT_TYPE, IDC_OUTPUT, IDC_INPUT, IDC_OFFSET})
        if (CWnd* w = GetDlgItem(id))
            EnableControl(*w, disable);
    if (disable) {
        m_checkTempComp.SetCheck(BST_UNCHECKED);
        m_checkUnits.SetCheck(BST_UNCHECKED);
    } else if (m_comboUnitType.GetCurSel() == UNITS_CUSTOM) {
        m_comboInput.EnableWindow(FALSE);
    }
}

void CDlgTabSensors::OnBnClickedEng()
{
    UpdateData(TRUE);
    if (m_checkEng.GetCheck() != BST_CHECKED) {
        EnableConversionControls(TRUE);
    } else {
        EnableConversionControls(FALSE);
        const BOOL linear = m_radioLinear.GetCheck() == BST_CHECKED;
        EnableLinearControls(!linear);
        EnablePolynomialControls(linear);
    }
    UpdateOffsetForUnits();
    UpdateData(FALSE);
}

void CDlgTabSensors::OnBnClickedUnits()
{
    UpdateData(TRUE);
    UpdateOffsetForUnits();
    UpdateData(FALSE);
}

void CDlgTabSensors::UpdateOffsetForUnits()
{
    const BOOL eng = m_checkEng.GetCheck() == BST_CHECKED;
    const BOOL units = m_checkUnits.GetCheck() == BST_CHECKED;
    const int type = m_comboUnitType.GetCurSel();
    if (!eng || !units) {
        SetOffsetUnitText(eng, units, type);
        return;
    }
    if (type != UNITS_CUSTOM) {
        const int to = m_comboOutput.GetCurSel();
        if ((type == UNITS_PRESSURE || type == UNITS_DISTANCE) && to >= 0 && m_nOutputUnit >= 0) {
            const double factor = m_pLogger->UnitConversionFactor(type, m_nOutputUnit, to);
            m_fOffset = static_cast<float>((double)m_fOffset * factor);
        }
        if (to >= 0)
            m_nOutputUnit = to;
        SetOffsetUnitText(eng, units, type);
        return;
    }
    // The custom unit: the offset is rescaled once, when the output becomes the custom unit; later clicks leave it.
    m_comboInput.EnableWindow(FALSE);
    if (!m_nCustomApplied) {
        m_fOffset = static_cast<float>((double)m_fOffset * Current().m_CustomUnits.m_Factor);
        m_nCustomApplied = 1;
    }
    m_staticOffsetUnit.SetWindowText(Current().m_CustomUnits.m_Label);
    m_nOutputUnit = 0;
}
