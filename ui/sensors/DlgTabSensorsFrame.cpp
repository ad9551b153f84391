// CDlgTabSensors: the frame around the sensors: focus (live monitoring stopped, the page refreshed), the
// unsaved-changes notice, Apply with its questions and the scan-time and interval checks, the .cfg files, the popup
// menus, and the tool and conversion buttons.

#include "ui/sensors/DlgTabSensors.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "controls/LockableTabCtrl.h"
#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/LoggerModels.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

constexpr int kScanAllowanceMs = 15; ///< added twice to each scan-time total

} // namespace

BOOL CDlgTabSensors::EndsMonitorOnFocus(int type)
{
    // The answer comes from the model table, so a logger model differs here by its entry there and
    // not by a type test on this page.
    return LoggerModel(type).endsMonitorOnSensorsPage;
}

BOOL CDlgTabSensors::VerifiesWholeList(int type)
{
    return LoggerModel(type).verifiesWholeSensorList;
}

CDlgTabSensors::ConfigFileLimits CDlgTabSensors::ConfigFileLimitsOf(int type)
{
    // The braces fill ConfigFileLimits by position: the most sensors a file may hold, then the
    // texts for too many, a bad first type and too few. A change to the order of the struct's
    // fields must be matched here.
    const CLoggerModel& m = LoggerModel(type);
    return {m.configFileMostSensors, m.configFileTooMany, m.configFileBadType, m.configFileTooFew};
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensors::OnSetFocus(CWnd* pOldWnd)
{
    CSensorTabPage::OnSetFocus(pOldWnd);
    // FocusStart is told whether this model's live monitoring ends on focus. When it gives no
    // record, or the logger is not ready yet, the page keeps its old contents and the sensor limit
    // below is not recomputed.
    CLoggerRecord* pCur = FocusStart(EndsMonitorOnFocus(DeviceType()));
    if (!pCur || !pCur->m_bLoggerReady)
        return;
    CLoggerRecord& cur = *pCur;
    // Single-channel loggers choose their sensor in the channel combo, the others in the sensor
    // combo. PositionAfterFocus then settles the selection from that choice, the remembered one
    // and the group start.
    const int sel = IsSingleChannel() ? m_comboChannel.GetCurSel() : m_comboSensor.GetCurSel();
    m_nCurSel = PositionAfterFocus(sel, m_nCurSel, m_nGroupStart);
    // An active load cell count wins over the one held in m_nLoadCellsCfg, which is used only
    // while LoadCellOn is not positive.
    const int loadCells = cur.LoadCellOn > 0 ? cur.LoadCellOn : cur.m_nLoadCellsCfg;
    if (loadCells > 0) {
        // The combo is emptied first, because focus comes back many times and the items would
        // otherwise pile up. A count of 3 gives LC 1, LC 2 and LC 3; a count of 0 leaves the combo
        // as it was.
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
    // Where VW/TH sensors and bus nodes share one logger, the list may take no more than its own
    // maximum and no more than the bus nodes leave free. With 10 places in all, 8 allowed for
    // VW/TH and 4 bus nodes, the room is 6 and the limit becomes 6. CheckLimit relies on this
    // value.
    if (HasTwoSensorGroups()) {
        m_nMaxSensors = cur.MaxVWTHSensorNum;
        const int room = cur.MaxSensorNum - BusNodeCount(m_pLogger->m_DesiredBusSensors);
        if (room < m_nMaxSensors)
            m_nMaxSensors = room;
    }
}

void CDlgTabSensors::LeavePage()
{
    // The boxes are stored before the notice, so that the last edits are already in the working
    // list when it is decided whether something is unsaved.
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    NoticeIfUnsaved(TRUE);
}

// ---- Apply --------------------------------------------------------------------------------------------------------

void CDlgTabSensors::ApplySettings()
{
    if (!ReadyToApply())
        return;
    const CLoggerRecord& cur = Current();
    // The sensor pages are part of each upload; the load cell settings join the mask only when the
    // user answers Yes to the question below.
    DWORD mask = UPLOAD_SENSOR_PAGES;
    if (cur.m_nLoadCellsCfg > 0 &&
        AfxMessageBox(_T("Load Cell configuration has been loaded from config file. \nWould you like to activate ")
                      _T("Load Cell mode?\nIf not activated now, Load Cell settings will be lost."),
                      MB_ICONINFORMATION | MB_YESNO | MB_TOPMOST) == IDYES)
        mask |= UPLOAD_LOAD_CELLS;
    if (!sensor_pages::ConfirmWithoutDownload(*m_pLogger, MB_ICONEXCLAMATION))
        return;
    // An emptied list (the VQ3810 keeps its bus nodes) has no sensor to store and is still written. A box that holds
    // no number fails the store: nothing is posted.
    if (!UpdateData(TRUE) || (Working().GetSize() > 0 && !StoreSensorControls(m_nGroupStart + m_nCurSel))) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }

    // An erase is forced when the sensor types changed. Loggers with two sensor groups also force
    // it when the bus list changed, and single-channel loggers force it on each Apply.
    const int type = DeviceType();
    BOOL forced = FALSE;
    if (HasTwoSensorGroups(type))
        forced = m_pLogger->SensorTypesChanged() == 1 || m_pLogger->BusSensorListChanged() == 1;
    else
        forced = m_pLogger->SensorTypesChanged() == 1 || LoggerModel(type).singleChannel;
    // AskErase has three outcomes: a negative value abandons the Apply, 1 asks for the erase, and
    // another value goes on without it.
    const int erase = sensor_pages::AskErase(forced);
    if (erase < 0)
        return;

    // Both groups are scanned by the same logger, so their times add up. With 400 ms for the
    // working list and 250 ms for the bus nodes, the minimum is 650 ms before the allowance.
    int minimum = 0, recommended = 0;
    m_pLogger->MinimumScanTime(Working(), &minimum, &recommended);
    if (HasTwoSensorGroups(type)) {
        int busMin = 0, busRec = 0;
        m_pLogger->MinimumScanTime(m_pLogger->m_DesiredBusSensors, &busMin, &busRec);
        minimum += busMin;
        recommended += busRec;
    }
    // This is the first of the two allowances. Together they add 30 ms, so a minimum of 650
    // reaches the interval check as 680.
    minimum += kScanAllowanceMs;
    recommended += kScanAllowanceMs;
    // The expected count depends on the model: the working list holds only the VW and TH sensors
    // when there are two groups, so it is measured against SensorNumVWT and not against the total.
    if (!ListComplete(HasTwoSensorGroups(type) ? cur.SensorNumVWT : cur.SensorNum))
        return;
    minimum += kScanAllowanceMs;
    recommended += kScanAllowanceMs;
    // The wait cursor spans the interval check and the post. Nothing returns between the two
    // calls, so each Begin has its End; an early return added here would need its own
    // EndWaitCursor.
    BeginWaitCursor();
    sensor_pages::CheckIntervalsAndPost(*m_pLogger, m_uploadRecord, mask, erase == 1, minimum, recommended, m_msgBox);
    EndWaitCursor();
}

// ---- Configuration files ------------------------------------------------------------------------------------------

void CDlgTabSensors::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    // The file holds what the page shows: a refused box stops the save (it has said why).
    if (Working().GetSize() > 0 && !StoreSensorControls(m_nGroupStart + m_nCurSel))
        return;
    sensor_pages::SaveConfigFile(m_dlgSave, m_cfgFile, *m_pLogger, Working());
}

void CDlgTabSensors::LoadConfigFile()
{
    if (!m_pLogger)
        return;
    if (!ReadyForListChange())
        return;
    // The file is probed for its sensor count and first type before anything is read into the
    // working list, so a refusal by the checks below leaves the list as it was.
    int count = 0, firstType = -1;
    if (!sensor_pages::ProbeConfigFile(m_dlgLoad, m_cfgFile, *m_pLogger, &count, &firstType))
        return;
    const int type = DeviceType();
    const ConfigFileLimits limits = ConfigFileLimitsOf(type);
    // A limit of 0 ends the load without a message.
    if (limits.most == 0)
        return;
    // The checks run in a fixed order, too many, then bad first type, then too few, and only the
    // first that fails is reported. A file with a single sensor of a wrong type gets the type
    // message.
    if (count > limits.most) {
        AfxMessageBox(limits.tooMany, MB_OK);
        return;
    }
    if (firstType != SENSOR_VW && firstType != SENSOR_THERMISTOR) {
        AfxMessageBox(limits.badType, MB_OK);
        return;
    }
    if (count < 2) {
        AfxMessageBox(limits.tooFew, MB_OK);
        return;
    }
    // The logger's own custom unit stays: what the file carries is read into a scratch record.
    CCustomUnitsRecord units;
    // The filter decides which kinds may appear in the file. A fixed value is accepted here
    // although it is refused as the first sensor above.
    if (!ReadChosenFile(units, [](int kind) {
            return kind == SENSOR_VW || kind == SENSOR_THERMISTOR || kind == SENSOR_FIXED_VALUE;
        }))
        return;
    // The old position may lie beyond the end of the list just read, so the page goes back to the
    // first sensor of the first group before the reload that suits the model.
    m_nCurSel = 0;
    m_nGroupStart = 0;
    if (ShowsGroupsOfTen(type))
        ReloadSensorList40Chan();
    else if (IsSingleChannel(type))
        ReloadSensorListSingle();
    else
        ReloadSensorList();
    Current().SensorNum = (int)Working().GetSize();
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}

// ---- Popup menus --------------------------------------------------------------------------------------------------

using sensor_pages::TrackUnder;

void CDlgTabSensors::OnBnClickedAdd()
{
    // TrackUnder returns the chosen command, which is dispatched here directly. A value that
    // matches no case does nothing.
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
    // The range test must come before the presets are indexed, since the combo item serves as the
    // index into m_sweepPresets.
    const int item = m_comboSweep.GetCurSel();
    if (item < SWEEP_ITEM_NORMAL || item >= SWEEP_ITEM_UNDEFINED) {
        AfxMessageBox(_T("Select valid sweep."), MB_OK);
        return;
    }
    m_dlgVW.m_pLogger = m_pLogger;
    // A preset is shown from a copy in a read-only dialog, and the result of DoModal is ignored
    // because there is nothing to write back.
    if (item != SWEEP_ITEM_CUSTOM) {
        m_dlgVW.m_sweep = m_pLogger->m_sweepPresets[item];
        m_dlgVW.m_bReadOnly = 1;
        m_dlgVW.DoModal();
        return;
    }
    CSensorRecord* s = SensorAt(m_nCurSel + m_nGroupStart);
    if (!s)
        return;
    // The dialog edits a copy of the sensor's sweep, so leaving it without OK changes neither the
    // sensor nor the page.
    m_dlgVW.m_sweep = s->m_CurrentSweep;
    m_dlgVW.m_bReadOnly = 0;
    if (m_dlgVW.DoModal() != IDOK)
        return;
    // The accepted sweep goes to the page's member and to the sensor record. Single-channel
    // loggers also keep it in the logger record, and the two must stay equal.
    m_sweep = m_dlgVW.m_sweep;
    s->m_CurrentSweep = m_sweep;
    if (LoggerModel(DeviceType()).singleChannel)
        Current().m_Sweep = m_sweep;
}

void CDlgTabSensors::OnBnClickedVerify()
{
    if (!m_pLogger)
        return;
    // The test is made on the list as read from the logger, not on the working list: sensors that
    // were only added on the page do not count.
    if (AsRead().GetSize() == 0) {
        Notice(_T("No sensors to verify."));
        return;
    }
    const int type = DeviceType();
    if (VerifiesWholeList(type)) {
        m_dlgVerify.m_pLogger = m_pLogger;
        m_dlgVerify.DoModal();
    } else if (ShowsGroupsOfTen(type)) {
        m_dlgVerify40.m_pLogger = m_pLogger;
        // The dialog for groups of ten starts at the group on show, so with the third group
        // selected its first sensor is index 20.
        m_dlgVerify40.m_nFirstSensor = m_nGroupStart;
        m_dlgVerify40.DoModal();
    } else {
        AfxMessageBox(_T("Verification not supported on this device."), MB_OK);
    }
}

void CDlgTabSensors::OnBnClickedDispFormat()
{
    EditDisplayFormat(m_nCurSel + m_nGroupStart);
}

// ---- Conversion controls ------------------------------------------------------------------------------------------

void CDlgTabSensors::EnableControl(CWnd& wnd, BOOL disable)
{
    // The flag is inverted: TRUE disables. The edit boxes listed below are also made read-only,
    // and FALSE undoes both states; labels, buttons and combos get only the enable state.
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
    // Each label is switched together with its box. An id without a window in the dialog is
    // skipped.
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
    // This sets the linear and the polynomial controls alike, so a caller that enables must
    // afterwards disable the set that is not in use, as OnBnClickedEng does.
    EnableLinearControls(disable);
    EnablePolynomialControls(disable);
    for (int id : {IDC_LINEAR, IDC_POLYNOMIAL, IDC_TEMP_COMP, IDC_UNITS, IDC_TEMP_CAL, IDC_INIT, IDC_LINKED,
                   IDC_UNIT_TYPE, IDC_OUTPUT, IDC_INPUT, IDC_OFFSET})
        if (CWnd* w = GetDlgItem(id))
            EnableControl(*w, disable);
    // Disabling also clears the two check boxes, so UpdateOffsetForUnits then finds the units off.
    // When enabling, the loop above has just enabled the input combo, and the custom unit has to
    // disable it again.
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
        // Only one conversion is editable at a time. With the linear button checked, the linear
        // boxes get FALSE and stay enabled while the polynomial ones get TRUE.
        const BOOL linear = m_radioLinear.GetCheck() == BST_CHECKED;
        EnableLinearControls(!linear);
        EnablePolynomialControls(linear);
    }
    UpdateOffsetForUnits();
    UpdateData(FALSE);
}

void CDlgTabSensors::OnBnClickedUnits()
{
    // The boxes are read first and written last because UpdateOffsetForUnits works on m_fOffset,
    // not on the offset box itself.
    UpdateData(TRUE);
    UpdateOffsetForUnits();
    UpdateData(FALSE);
}

void CDlgTabSensors::UpdateOffsetForUnits()
{
    const BOOL eng = m_checkEng.GetCheck() == BST_CHECKED;
    const BOOL units = m_checkUnits.GetCheck() == BST_CHECKED;
    const int type = m_comboUnitType.GetCurSel();
    // Without both check boxes only the unit text changes; the offset keeps its number and
    // m_nOutputUnit its value.
    if (!eng || !units) {
        SetOffsetUnitText(eng, units, type);
        return;
    }
    if (type != UNITS_CUSTOM) {
        const int to = m_comboOutput.GetCurSel();
        // The offset is expressed in the output unit, so it is rescaled from the previous unit to
        // the new one, here only for pressure and distance. With a factor of 2, an offset of 5
        // becomes 10. A missing selection, which is negative, skips the conversion.
        if ((type == UNITS_PRESSURE || type == UNITS_DISTANCE) && to >= 0 && m_nOutputUnit >= 0) {
            const double factor = m_pLogger->UnitConversionFactor(type, m_nOutputUnit, to);
            m_fOffset = static_cast<float>((double)m_fOffset * factor);
        }
        // The new unit is remembered after the conversion, so the next call starts from the unit
        // the offset is now in.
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
