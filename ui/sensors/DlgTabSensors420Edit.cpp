// CDlgTabSensors420: reading the controls back into the shown sensor (every check before the first write), the list
// comparison of the unsaved-changes notice, adding and removing sensors, focus, Apply and the .cfg files.

#include "ui/sensors/DlgTabSensors420.h"

#include <cmath>
#include <memory>
#include <utility>

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

constexpr double kCoefficientLimit = 1e7; ///< the logger takes BM, CZ and the offset within +-1e7
constexpr int kScanAllowanceMs = 15;      ///< added twice to each scan-time total
constexpr int kMaxFileSensors = 10;
// RemoveAllButTwo keeps this many entries, and LoadConfigFile refuses a file that has fewer.
constexpr int kMinSensors = 2;
constexpr int kMaxLabelLength = 259;

const TCHAR kAtLeastTwo[] = _T("At least 2 sensors required.");
const TCHAR kBMOutOfRange[] = _T("Calibration Factor BM out of range.");
const TCHAR kCZOutOfRange[] = _T("Zero Readong CZ out of range.");

} // namespace

// NaN and the infinities fail here, so a coefficient that overflowed float is refused like one
// that is too large. The bounds themselves pass: 10000000 is accepted, and so is -10000000.
bool CDlgTabSensors420::WithinLimit(float value)
{
    return std::isfinite(value) && (double)value <= kCoefficientLimit && (double)value >= -kCoefficientLimit;
}

// Fits the line eng = BM * current + CZ through the two end points. For 4 to 20 mA and 0 to 100
// the span is 16, BM is 100 / 16 = 6.25 and CZ is (0 * 20 - 100 * 4) / 16 = -25, so 4 mA gives 0
// and 20 mA gives 100. The outputs are written only together with RANGE_OK; on another result the
// caller's values stand.
int CDlgTabSensors420::RangeToCoefficients(float lowI, float highI, float lowE, float highE, float* pBM, float* pCZ)
{
    // Written as a negated comparison so that a NaN current is refused too; it also keeps the span
    // above zero for the two divisions below.
    if (!(lowI < highI))
        return RANGE_CURRENTS;
    // Equal ends would give a BM of 0, a line that ignores the current.
    if (lowE == highE)
        return RANGE_ENG_EQUAL;
    const float span = highI - lowI;
    const float bm = (highE - lowE) / span;
    if (!WithinLimit(bm))
        return RANGE_BM;
    const float cz = (lowE * highI - highE * lowI) / span;
    if (!WithinLimit(cz))
        return RANGE_CZ;
    *pBM = bm;
    *pCZ = cz;
    return RANGE_OK;
}

// Converts seconds to steps of 0.05 s, cut down rather than rounded: 0.5 s is 10 and 0.52 s is
// also 10. The upper bound of 12 s gives 240, which fits the BYTE the record keeps. -1 stands for
// a refused value, NaN included.
int CDlgTabSensors420::ReadingDelaySteps(float seconds)
{
    if (!(seconds >= 0.0f && seconds <= 12.0f))
        return -1;
    return static_cast<int>((double)seconds / 0.05);
}

// ---- Store --------------------------------------------------------------------------------------------------------

int CDlgTabSensors420::StoreSensorControls(int index)
{
    // A box that holds no number fails the exchange: the sensor keeps all its values.
    if (!UpdateData(TRUE))
        return 0;
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 0;
    // The 4-20 mA branch can refuse and then returns before the label is touched, so a refused
    // store changes neither values nor label. The thermistor branch has no result to test.
    if (s->SensorType == SENSOR_CURRENT_LOOP) {
        if (!ValidateSensorControls(index))
            return 0;
    } else if (s->SensorType == SENSOR_THERMISTOR) {
        StoreThermistorControls(index);
    } else {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    }
    CString label;
    // The combo rows count from the group start, so it is taken off the list index: index 7 with a
    // group start of 5 is row 2. Outside the combo the label stays empty and gets the default
    // below.
    const int item = index - m_nGroupStart;
    if (item >= 0 && item < m_comboSensor.GetCount())
        m_comboSensor.GetLBText(item, label);
    label = label.Left(kMaxLabelLength);
    if (label.IsEmpty())
        label = DefaultLabel(s->SensorType);
    s->SensorLabel = label;
    return 1;
}

// Returns 1 once the record is written, and 0 when a check refuses or the user wants to go back
// and correct. The work has three stages: the mode from the check boxes, the typed values into
// locals with their checks, then the block of writes, which has no way to fail.
int CDlgTabSensors420::ValidateSensorControls(int index)
{
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 0;
    // Every check first, on locals: a refused store leaves the sensor exactly as it was.
    const BOOL eng = m_checkEng.GetCheck() == BST_CHECKED;
    const BOOL range = m_radioRange.GetCheck() == BST_CHECKED;
    float lowI = 0, highI = 0, lowE = 0, highE = 0, bm = 0, cz = 0;
    // A box is read for the number its text starts with; a text without one is refused, naming the box. An empty
    // box has its own message (`empty`), or reads 0 when there is none.
    const auto read = [this](int id, LPCTSTR name, LPCTSTR empty, float* value) {
        const CString text = EditText(id);
        if (text.IsEmpty()) {
            if (empty)
                AfxMessageBox(empty, MB_ICONEXCLAMATION | MB_OK);
            *value = 0.0f;
            return empty == nullptr;
        }
        return sensor_pages::ReadTypedNumber(text, name, sensor_pages::NumberRead::Leading, value) == TRUE;
    };
    if (eng && range) {
        // The two currents are compared as soon as both are read, before the engineering values.
        if (!read(IDC_LOW_CURRENT, _T("Low Limit Current"), _T("Invalid Low Limit Current value."), &lowI) ||
            !read(IDC_HIGH_CURRENT, _T("Full Scale Current"), _T("Invalid High Limit Current value."), &highI))
            return 0;
        if (!(lowI < highI)) {
            AfxMessageBox(_T("Values incorrect,\nmaximum value must be greater than minimum value."),
                          MB_ICONEXCLAMATION | MB_OK);
            return 0;
        }
        if (!read(IDC_LOW_ENG, _T("Low Limit Eng"), _T("Invalid Low Eng value."), &lowE) ||
            !read(IDC_HIGH_ENG, _T("Full Scale Eng"), _T("Invalid High Eng value."), &highE))
            return 0;
        // RANGE_CURRENTS cannot come back here, because the same comparison was made above; the
        // default branch is therefore success, with bm and cz filled.
        switch (RangeToCoefficients(lowI, highI, lowE, highE, &bm, &cz)) {
        case RANGE_ENG_EQUAL:
            AfxMessageBox(_T("Values incorrect,\nHigh Eng value must be greater than Low Eng value."),
                          MB_ICONEXCLAMATION | MB_OK);
            return 0;
        case RANGE_BM:
            Notice(kBMOutOfRange);
            return 0;
        case RANGE_CZ:
            Notice(kCZOutOfRange);
            return 0;
        default:
            break;
        }
    } else if (eng) {
        if (!read(IDC_BM, _T("BM"), nullptr, &bm))
            return 0;
        if (!WithinLimit(bm)) {
            Notice(kBMOutOfRange);
            return 0;
        }
        if (!read(IDC_CZ, _T("CZ"), nullptr, &cz))
            return 0;
        if (!WithinLimit(cz)) {
            Notice(kCZOutOfRange);
            return 0;
        }
    }
    BOOL tempComp = m_checkTempComp.GetCheck() == BST_CHECKED;
    int linked = -1;
    if (tempComp) {
        // The combo's row is not a list index: ThermistorIndexAt turns it into one, and a negative
        // result is taken as nothing selected.
        linked = sensor_pages::ThermistorIndexAt(Working(), m_comboLinked.GetCurSel());
        if (linked < 0) {
            CString text;
            text.Format(_T("Temperature compensation sensor is not selected for sensor %d.\nClick \"Yes\" to disable ")
                        _T("temperature compensation.\nClick \"No\" to go back and correct."),
                        index + 1);
            if (AfxMessageBox(text, MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST) != IDYES)
                return 0;
            tempComp = FALSE;
        }
    }
    float offset = 0.0f;
    if (!read(IDC_OFFSET, _T("Offset"), nullptr, &offset))
        return 0;
    if (!WithinLimit(offset)) {
        Notice(_T("Output Offset out of range."));
        return 0;
    }
    const CString delayText = EditText(IDC_DELAY);
    // Tested apart from the read below, which would take an empty box as 0 and so accept it as a
    // delay of 0 s.
    if (delayText.IsEmpty()) {
        AfxMessageBox(_T("Invalid Reading Delay value."), MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    float delaySeconds = 0.0f;
    if (!read(IDC_DELAY, _T("Delay"), nullptr, &delaySeconds))
        return 0;
    const int delay = ReadingDelaySteps(delaySeconds);
    if (delay < 0) {
        AfxMessageBox(_T("Invalid Reading Delay value.\nEnter value between 0 and 12 seconds."),
                      MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }

    // The writes.
    CCalibrationRecord& cal = s->m_Calibration;
    s->SensorType = SENSOR_CURRENT_LOOP;
    cal.EnableEng = eng ? 1 : 0;
    if (!eng) {
        cal.EnableUnits = 0; // the calibration and unit fields keep their values
    } else {
        // PolyConversion tells how the coefficients were entered: 1 for the range, whose four end
        // values are stored with them, 0 for typed BM and CZ, which leaves the old end values in
        // place.
        cal.PolyConversion = range ? 1 : 0;
        if (range) {
            cal.LowerReading = lowI;
            cal.UpperReading = highI;
            cal.LowerEngUnits = lowE;
            cal.UpperEngUnits = highE;
        }
        cal.LinearCal = bm;
        cal.LinearZero = cz;
        // With the units group off, the selection goes back to distance with both unit rows at 0,
        // instead of keeping an old choice.
        if (m_groupUnits.GetCheck() != BST_CHECKED) {
            cal.EnableUnits = 0;
            cal.UnitsType = UNITS_DISTANCE;
            cal.UnitsInput = 0;
            cal.UnitsOutput = 0;
        } else {
            cal.EnableUnits = 1;
            cal.UnitsType = m_comboUnitType.GetCurSel();
            if (cal.UnitsType == UNITS_CUSTOM) {
                cal.UnitsInput = 0;
                cal.UnitsOutput = 0;
            } else {
                cal.UnitsInput = m_comboInput.GetCurSel();
                cal.UnitsOutput = m_comboOutput.GetCurSel();
            }
        }
    }
    cal.EnableTemp = tempComp ? 1 : 0;
    // -1 means no linked sensor, so switching compensation off also drops the old link.
    s->LinkedChannel = tempComp ? linked : -1;
    cal.TempCal = m_fTempCal;
    cal.TempInitial = m_fTempInitial;
    cal.UnitsOffset = offset;
    s->m_MonitorUnitsOn = cal.EnableEng ? 1 : 0;
    Current().m_bEngDisplay = s->m_MonitorUnitsOn;
    s->ReadingDelay = static_cast<BYTE>(delay);
    return 1;
}

void CDlgTabSensors420::StoreThermistorControls(int index)
{
    if (CSensorRecord* s = SensorAt(index))
        sensor_pages::StoreThermistor(*s, m_comboThermType.GetCurSel(), m_checkFahrenheit.GetCheck() == BST_CHECKED,
                                      *m_pLogger);
}

// A difference is noticed only in a field that is compared here, so a new field has to join this
// chain if its edits are to raise the unsaved-changes notice. Numbers are compared exactly,
// without a tolerance.
int CDlgTabSensors420::SensorRecordsEqual(const CSensorRecord& a, const CSensorRecord& b)
{
    const CCalibrationRecord& ca = a.m_Calibration;
    const CCalibrationRecord& cb = b.m_Calibration;
    return a.vwFreq2Sq == b.vwFreq2Sq && a.vwFreq1Sq == b.vwFreq1Sq && ca.EnableEng == cb.EnableEng &&
                   ca.EnableTemp == cb.EnableTemp && ca.EnableUnits == cb.EnableUnits &&
                   ca.PolyConversion == cb.PolyConversion && ca.TempInitial == cb.TempInitial &&
                   ca.UnitsInput == cb.UnitsInput && ca.UnitsOffset == cb.UnitsOffset &&
                   ca.UnitsOutput == cb.UnitsOutput && ca.UnitsType == cb.UnitsType && a.SensorLabel == b.SensorLabel &&
                   a.DefaultValue == b.DefaultValue && a.SensorNumber == b.SensorNumber &&
                   a.SensorType == b.SensorType && a.ThermType == b.ThermType
               ? 1
               : 0;
}

int CDlgTabSensors420::SensorListsDiffer() const
{
    return sensor_pages::ListsDiffer(AsRead(), Working(), SensorRecordsEqual);
}

// ---- List editing -------------------------------------------------------------------------------------------------

void CDlgTabSensors420::SetNewSensorDefaults(CSensorRecord& s) const
{
    sensor_pages::SetNewSensorDefaults(s, m_pLogger->m_sweepPresets[0]);
    s.DisplayFormat = 0;
    s.LCtag = 0;
}

BOOL CDlgTabSensors420::CheckLimit()
{
    const int most = Current().MaxSensorNum;
    // The second test asks whether one more entry still fits: with a maximum of 10, a list of 9
    // passes it and a list of 10 does not.
    if (m_nLastItem + 2 + m_nGroupStart > most || (int)Working().GetSize() + 1 > most)
        return SensorLimitReached(most);
    return TRUE;
}

// Used after adds and removals, when the wanted index may no longer exist: with 3 entries left,
// index 3 becomes 2, so removing the last sensor shows the new last one. An empty list gives 0.
void CDlgTabSensors420::ShowEntry(int index)
{
    const int count = (int)Working().GetSize();
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    FillSensorCombo();
    m_nCurSel = index;
    m_comboSensor.SetCurSel(m_nCurSel);
    m_comboSensor.m_nEditIndex = m_nCurSel;
    ShowSensor(index);
}

void CDlgTabSensors420::AddSensor(int kind, BOOL insert)
{
    if (!ReadyForListChange() || !CheckLimit())
        return;
    CSensorRecordList& list = Working();
    // The shown sensor's typed edits are kept: a refused store stops the add, with its message shown.
    if (SensorAt(m_nCurSel + m_nGroupStart) && !StoreSensorControls(m_nCurSel + m_nGroupStart))
        return;
    std::unique_ptr<CSensorRecord> s = sensor_pages::NewEntry();
    if (!s)
        return;
    SetNewSensorDefaults(*s);
    // The size before the placement becomes the number, so with 4 sensors in the list the new one
    // gets 4, also when it is inserted further up.
    s->SensorNumber = (int)list.GetSize();
    s->SensorType = kind;
    s->m_MonitorUnitsOn = 1;
    s->SensorLabel = DefaultLabel(kind);
    // Ownership is handed over here, so s must not be used afterwards; the returned index is the
    // one to show.
    const int at = sensor_pages::PlaceEntry(list, std::move(s), insert, m_nCurSel + m_nGroupStart);
    ++Current().SensorNum;
    ShowEntry(at);
    UpdateData(TRUE);
}

void CDlgTabSensors420::CopySensor()
{
    if (!ReadyForListChange() || !CheckLimit())
        return;
    CSensorRecordList& list = Working();
    m_nCurSel = m_comboSensor.GetCurSel();
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    if (!StoreSensorControls(m_nCurSel + m_nGroupStart))
        return;
    // Fetched after the store, so the copy is made from what was just typed.
    const CSensorRecord* from = SensorAt(m_nCurSel + m_nGroupStart);
    if (!from)
        return;
    std::unique_ptr<CSensorRecord> s = sensor_pages::NewEntry(from);
    if (!s)
        return;
    // The copy must not keep its source's number, so it gets the list size like an added sensor.
    s->SensorNumber = (int)list.GetSize();
    const int at = sensor_pages::PlaceEntry(list, std::move(s), FALSE, 0);
    ++Current().SensorNum;
    ShowEntry(at);
    UpdateData(TRUE);
}

void CDlgTabSensors420::RemoveSelectedSensor()
{
    if (!m_pLogger)
        return;
    if (m_nLastItem + m_nGroupStart < 2 || Working().GetSize() < 3) {
        Notice(kAtLeastTwo);
        return;
    }
    if (!ReadyForListChange())
        return;
    const int sel = m_comboSensor.GetCurSel();
    if (sel < 0 || sel >= m_comboSensor.GetCount() || !SensorAt(sel + m_nGroupStart))
        return;
    // What was typed is kept when the user answers No (the store's own refusal has shown its message).
    StoreSensorControls(m_nCurSel + m_nGroupStart);
    // Moved only after the store: until here m_nCurSel names the sensor whose values the boxes
    // hold, and storing them under the new selection would overwrite another sensor.
    m_nCurSel = sel;
    if (AfxMessageBox(_T("Do you want to permanently delete current sensor?"), MB_YESNO | MB_TOPMOST) != IDYES)
        return;
    const int index = m_nCurSel + m_nGroupStart;
    sensor_pages::RemoveEntry(Working(), index);
    --Current().SensorNum;
    // The same index now belongs to the following sensor; ShowEntry steps back when the removed
    // one was last.
    ShowEntry(index);
    UpdateData(TRUE);
}

void CDlgTabSensors420::RemoveAllButTwo()
{
    CSensorRecordList& list = Working();
    if (list.GetSize() <= kMinSensors) {
        Notice(kAtLeastTwo);
        return;
    }
    if (!ReadyForListChange())
        return;
    m_nCurSel = 0;
    m_nGroupStart = 0;
    // From the end towards the front, so that a removal does not shift the entries still to be
    // removed: with 5 entries the indexes are 4, 3 and 2.
    for (int i = (int)list.GetSize() - 1; i >= kMinSensors; --i)
        sensor_pages::RemoveEntry(list, i);
    Current().SensorNum = kMinSensors;
    if (ServesLogger(DeviceType()))
        ReloadSensorList();
    else
        AfxMessageBox(_T("Unknown logger found."), MB_OK);
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensors420::OnSetFocus(CWnd* pOldWnd)
{
    CSensorTabPage::OnSetFocus(pOldWnd);
    CLoggerRecord* pCur = FocusStart(true);
    if (!pCur || !pCur->m_bLoggerReady)
        return;
    CLoggerRecord& cur = *pCur;
    m_nCurSel = PositionAfterFocus(m_comboSensor.GetCurSel(), m_nCurSel, m_nGroupStart);
    RefreshPage(m_nCurSel);
    UpdateData(FALSE);
    cur.m_bSensorEditsPending = 1;
    cur.m_bSensorPageVisited = 1;
}

void CDlgTabSensors420::LeavePage()
{
    // Stored first so that the unsaved-changes comparison can see what was typed. The result is
    // not looked at: a refused box does not keep the user on the page.
    StoreSensorControls(m_nCurSel + m_nGroupStart);
    NoticeIfUnsaved(TRUE);
}

// ---- Apply --------------------------------------------------------------------------------------------------------

void CDlgTabSensors420::ApplySettings()
{
    // The steps come in a fixed order, and a stop at one of them posts nothing: ready, no
    // download, stored values, erase, complete list. The scan times are worked out last, from the
    // values just stored.
    if (!ReadyToApply())
        return;
    if (!sensor_pages::ConfirmWithoutDownload(*m_pLogger, MB_ICONEXCLAMATION))
        return;
    // A box that holds no number fails the store: nothing is posted.
    if (!UpdateData(TRUE) || !StoreSensorControls(m_nCurSel + m_nGroupStart)) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }
    const int erase = sensor_pages::AskErase(m_pLogger->SensorTypesChanged() == 1);
    if (erase < 0)
        return;
    if (!ListComplete(Current().SensorNum))
        return;
    // The logger's own scan time: each 4-20 mA sensor takes 1 s and its reading delay, with the radio's margins.
    int minimum = 0, recommended = 0;
    m_pLogger->MinimumScanTime(Working(), &minimum, &recommended);
    // Two margins of 15 ms make 30 ms in all: a minimum of 2000 becomes 2030.
    minimum += 2 * kScanAllowanceMs;
    recommended += 2 * kScanAllowanceMs;
    BeginWaitCursor();
    sensor_pages::CheckIntervalsAndPost(*m_pLogger, m_uploadRecord, UPLOAD_SENSOR_PAGES, erase == 1, minimum,
                                        recommended, m_msgBox);
    EndWaitCursor();
}

// ---- Configuration files ------------------------------------------------------------------------------------------

void CDlgTabSensors420::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    // The file holds what the page shows: a refused box stops the save (it has said why).
    if (SensorAt(m_nCurSel + m_nGroupStart) && !StoreSensorControls(m_nCurSel + m_nGroupStart))
        return;
    sensor_pages::SaveConfigFile(m_dlgSave, m_cfgFile, *m_pLogger, Working());
}

void CDlgTabSensors420::LoadConfigFile()
{
    if (!ReadyForListChange())
        return;
    int count = 0, firstType = -1;
    // The probe delivers the count and the first entry's type, so an unsuitable file is refused by
    // the checks below before ReadChosenFile is called.
    if (!sensor_pages::ProbeConfigFile(m_dlgLoad, m_cfgFile, *m_pLogger, &count, &firstType))
        return;
    if (!ServesLogger(DeviceType()))
        return;
    if (count > kMaxFileSensors) {
        AfxMessageBox(_T("Too many sensors detected.\nThis could be VQ3460 logger file."), MB_OK);
        return;
    }
    if (firstType != SENSOR_THERMISTOR && firstType != SENSOR_CURRENT_LOOP) {
        AfxMessageBox(_T("Incompatible sensor type.\nOnly 420 or Temp sensors supported in VQ5280 loggers."), MB_OK);
        return;
    }
    if (count < kMinSensors) {
        AfxMessageBox(_T("Less than 2 sensors detected.\nVQ5280 needs at least 2 sensors configured"), MB_OK);
        return;
    }
    // The logger's own custom unit stays: what the file carries is read into a scratch record.
    CCustomUnitsRecord units;
    // The filter admits the two kinds this page can edit; the check above looked at the first
    // entry's type alone.
    if (!ReadChosenFile(units, [](int kind) { return kind == SENSOR_CURRENT_LOOP || kind == SENSOR_THERMISTOR; }))
        return;
    m_nCurSel = 0;
    ReloadSensorList();
    // Taken from the list and not from the probed count, so the number matches what was really
    // loaded.
    Current().SensorNum = (int)Working().GetSize();
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}

// ---- Popup menus --------------------------------------------------------------------------------------------------

void CDlgTabSensors420::OnBnClickedAdd()
{
    // A result that is none of these commands changes nothing.
    switch (sensor_pages::TrackUnder(m_menuAdd, &m_btnAdd, this)) {
    case ID_ADD_420:
        Add420Sensor();
        break;
    case ID_ADD_TEMP:
        AddThermistorSensor();
        break;
    case ID_INS_420:
        Insert420Sensor();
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

void CDlgTabSensors420::OnBnClickedRemoveMenu()
{
    if (sensor_pages::TrackUnder(m_menuRemove, GetDlgItem(IDC_REMOVE_MENU), this) != ID_REMOVE_ALL)
        return;
    if (AfxMessageBox(_T("Do you want to remove all but two first sensors?"),
                      MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDYES)
        RemoveAllButTwo();
}
