// CDlgTabSensors: reading the controls back into the shown sensor, and the comparison of the working list with the
// list as read that decides the unsaved-changes notice.

#include "ui/sensors/DlgTabSensors.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

namespace {

// Longer combo text is cut to its first 259 characters before it becomes the sensor's label.
constexpr int kMaxLabelLength = 259;

// What a standard sweep item stores: command, letter, code and the logger's preset.
struct SweepChoice {
    LPCTSTR command;
    char letter;
    BYTE code;
    int preset; ///< index into CLogger::m_sweepPresets, -1: the sensor's own sweep
};
// ValidateSensorControls indexes this table with the selected sweep item, so the rows must keep
// the order of the combo's entries.
const SweepChoice kSweepChoices[] = {
    {_T("VW B"), 'B', 1, 0},
    {_T("VW C"), 'C', 2, 1},
    {_T("VW F"), 'F', 5, 2},
    {_T("VW U"), 'U', 6, -1},
};

} // namespace

int CDlgTabSensors::ThermistorIndexAt(const CSensorRecordList& list, int position)
{
    return sensor_pages::ThermistorIndexAt(list, position);
}

// Stores in a fixed order: the number boxes, the values of the sensor type, the label, then the
// load cell tag. Returns FALSE when the exchange, the sensor lookup or the VW checks fail, and the
// label is then not touched.
BOOL CDlgTabSensors::StoreSensorControls(int index)
{
    // A box that holds no number fails the exchange: the sensor keeps all its values.
    if (!UpdateData(TRUE))
        return FALSE;
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return FALSE;
    // Fixed-value sensors take the VW path too, and that path sets SensorType to SENSOR_VW.
    if (s->SensorType == SENSOR_VW || s->SensorType == SENSOR_FIXED_VALUE) {
        if (!ValidateSensorControls(index))
            return FALSE;
    } else if (s->SensorType == SENSOR_THERMISTOR) {
        StoreThermistorControls(index);
    } else {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    }

    CString label;
    if (!IsSingleChannel()) {
        // The combo lists sensors from m_nGroupStart on: with a start of 32, sensor 35 is item 3.
        // An item outside the list leaves the label empty.
        const int item = index - m_nGroupStart;
        if (item >= 0 && item < m_comboSensor.GetCount())
            m_comboSensor.GetLBText(item, label);
        label = label.Left(kMaxLabelLength);
    }
    // Covers a single-channel logger, an item outside the list and an emptied entry. SensorType is
    // read after the store above, which may have changed it.
    if (label.IsEmpty())
        label = DefaultLabel(s->SensorType);
    s->SensorLabel = label;

    if (InLoadCellMode() && !IsSingleChannel()) {
        const int sel = m_comboLoadCell.GetCurSel();
        // 255 stands for no load cell selected, because CB_ERR (-1) has no place of its own in a
        // BYTE.
        s->LCtag = static_cast<BYTE>(sel < 0 ? 255 : sel);
    }
    return TRUE;
}

// Returns 1 when stored and 0 when refused. It uses the m_f members as they are, so the caller
// must have run UpdateData(TRUE) first, as StoreSensorControls does.
int CDlgTabSensors::ValidateSensorControls(int index)
{
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 0;
    // Every check comes first: a refused store leaves the sensor exactly as it was.
    const int sweepItem = m_comboSweep.GetCurSel();
    // This range check also guards the index into kSweepChoices further down.
    if (sweepItem < SWEEP_ITEM_NORMAL || sweepItem > SWEEP_ITEM_CUSTOM) {
        AfxMessageBox(_T("The VW Sensor Type is invalid. Please modify your selection."), MB_ICONSTOP | MB_OK);
        return 0;
    }
    BOOL tempComp = m_checkTempComp.GetCheck() == BST_CHECKED;
    int linked = -1;
    if (tempComp) {
        // The combo counts thermistors only, so its position is translated into an index of the
        // working list; a negative result means none is chosen.
        linked = ThermistorIndexAt(Working(), m_comboLinked.GetCurSel());
        if (linked < 0) {
            CString text;
            text.Format(_T("Temperature compensation sensor is not selected for sensor %d.\nClick \"Yes\" to disable "
                           "temperature compensation.\nClick \"No\" to go back and correct."),
                        index + 1);
            if (AfxMessageBox(text, MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST) != IDYES)
                return 0;
            // Yes lets the store go on with compensation off, so LinkedChannel becomes -1 below.
            tempComp = FALSE;
        }
    }

    CCalibrationRecord& cal = s->m_Calibration;
    s->SensorType = SENSOR_VW;
    cal.EnableEng = m_checkEng.GetCheck() == BST_CHECKED ? 1 : 0;
    // Only the chosen conversion's coefficients are written; those of the other one stay as
    // stored.
    if (m_radioPoly.GetCheck() == BST_CHECKED) {
        cal.PolyConversion = 1;
        cal.PolyA = m_fPolyA;
        cal.PolyB = m_fPolyB;
        cal.PolyC = m_fPolyC;
    } else {
        cal.PolyConversion = 0;
        cal.LinearCal = m_fCalFactor;
        cal.LinearZero = m_fZero;
    }
    cal.EnableTemp = tempComp ? 1 : 0;
    s->LinkedChannel = tempComp ? linked : -1;
    cal.TempCal = m_fTempCal;
    cal.TempInitial = m_fInit;
    cal.EnableUnits = m_checkUnits.GetCheck() == BST_CHECKED ? 1 : 0;
    cal.UnitsType = m_comboUnitType.GetCurSel();
    if (cal.UnitsType != UNITS_CUSTOM) {
        cal.UnitsInput = m_comboInput.GetCurSel();
        cal.UnitsOutput = m_comboOutput.GetCurSel();
    } else {
        cal.UnitsInput = 0;
        cal.UnitsOutput = 0;
    }
    cal.UnitsOffset = m_fOffset;
    s->m_MonitorUnitsOn = cal.EnableEng == 1 ? 1 : 0;
    // The logger record has one such flag, so the sensor stored last decides it.
    Current().m_bEngDisplay = s->m_MonitorUnitsOn;

    const SweepChoice& choice = kSweepChoices[sweepItem];
    s->m_SweepCommand = choice.command;
    s->m_SweepLetter = choice.letter;
    s->SweepType = choice.code;
    // "VW U" has preset -1: its command, letter and code are stored, but m_CurrentSweep stays as
    // it is.
    if (choice.preset >= 0) {
        m_sweep = m_pLogger->m_sweepPresets[choice.preset];
        const char letter = s->m_CurrentSweep.m_Letter; // the current sweep keeps its letter, as its assignment does
        static_cast<CSweepFields&>(s->m_CurrentSweep) = static_cast<const CSweepFields&>(m_sweep);
        s->m_CurrentSweep.m_Letter = letter;
    }
    return 1;
}

void CDlgTabSensors::StoreThermistorControls(int index)
{
    if (CSensorRecord* s = SensorAt(index))
        sensor_pages::StoreThermistor(*s, m_comboThermType.GetCurSel(), m_checkFahrenheit.GetCheck() == BST_CHECKED,
                                      *m_pLogger);
}

int CDlgTabSensors::SensorRecordsEqual(const CSensorRecord& a, const CSensorRecord& b, int deviceType)
{
    const CCalibrationRecord& ca = a.m_Calibration;
    const CCalibrationRecord& cb = b.m_Calibration;
    if (a.vwFreq2Sq != b.vwFreq2Sq || a.vwFreq1Sq != b.vwFreq1Sq)
        return 0;
    if (ca.EnableEng != cb.EnableEng || ca.EnableTemp != cb.EnableTemp || ca.EnableUnits != cb.EnableUnits ||
        ca.PolyConversion != cb.PolyConversion)
        return 0;
    if (ca.TempInitial != cb.TempInitial || ca.UnitsInput != cb.UnitsInput)
        return 0;
    if (ca.UnitsOffset != cb.UnitsOffset || ca.UnitsOutput != cb.UnitsOutput || ca.UnitsType != cb.UnitsType ||
        a.SensorLabel != b.SensorLabel)
        return 0;
    if (a.DefaultValue != b.DefaultValue)
        return 0;
    if (a.SensorNumber != b.SensorNumber || a.SensorType != b.SensorType)
        return 0;
    // The sweep letter counts only on single-channel models, and the sweep code only on models
    // that ask for it.
    const CLoggerModel& model = LoggerModel(deviceType);
    if (model.singleChannel && a.m_SweepLetter != b.m_SweepLetter)
        return 0;
    if (model.sweepCodeCompared && a.SweepType != b.SweepType)
        return 0;
    return a.ThermType == b.ThermType ? 1 : 0;
}

int CDlgTabSensors::SensorListsDiffer() const
{
    // The lambda hands the records over in swapped order, which is harmless because each
    // comparison is symmetric.
    const int type = DeviceType();
    return sensor_pages::ListsDiffer(AsRead(), Working(), [type](const CSensorRecord& r, const CSensorRecord& w) {
        return SensorRecordsEqual(w, r, type);
    });
}
