/*
 * Shows and edits linear potentiometer channels in two layouts: a voltage reading with a graph
 * axis scale, and, for VARIANT_VQ3930, a fixed 0 to 100 percentage without that scale. ShowSensor
 * fills the controls from the working list, the change handlers keep greying, captions and offset
 * in step with each other, and ValidateSensorControls turns the controls back into a calibration
 * record. Apply first reads the axis scale, then stores the shown channel, fills m_uploadRecord
 * and posts the upload. The .cfg operations read and write the same working list, so the shown
 * channel is stored before a save.
 */
#include "ui/sensors/DlgTabSensorsZELK.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "logger/LoggerCodes.h"
#include "model/DataConverter.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsZELK, CLinearSensorPage)

BEGIN_MESSAGE_MAP(CDlgTabSensorsZELK, CLinearSensorPage)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensorsZELK::OnBnClickedEng)
ON_BN_CLICKED(IDC_UNITS, &CDlgTabSensorsZELK::OnBnClickedUnits)
ON_CBN_SELCHANGE(IDC_UNIT_TYPE, &CDlgTabSensorsZELK::OnSelchangeUnitType)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensorsZELK::OnSelchangeOutputUnit)
ON_EN_SETFOCUS(IDC_AXIS_MAX, &CDlgTabSensorsZELK::OnAxisSetFocus)
ON_EN_KILLFOCUS(IDC_AXIS_MAX, &CDlgTabSensorsZELK::OnAxisKillFocus)
ON_EN_SETFOCUS(IDC_AXIS_MIN, &CDlgTabSensorsZELK::OnAxisSetFocus)
ON_EN_KILLFOCUS(IDC_AXIS_MIN, &CDlgTabSensorsZELK::OnAxisKillFocus)
END_MESSAGE_MAP()

namespace {

// Inclusive bound for both ends of the axis scale: 999 passes, anything above is refused.
constexpr float kAxisLimit = 999.0f;
constexpr float kPercentLow = 0.0f;
constexpr float kPercentHigh = 100.0f;
constexpr BYTE kInputRange = 1;       ///< PolyConversion of "Range Input"
constexpr BYTE kInputCoefficient = 0; ///< PolyConversion of "Coefficient Input" (a new record's value)
// Indexed by the output combo's selection, so the order has to match the unit indices held in
// UnitsOutput.
const LPCTSTR kDistanceNames[] = {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")};

} // namespace

CDlgTabSensorsZELK::CDlgTabSensorsZELK(CWnd* pParent) : CLinearSensorPage(IDD, pParent) {}

BOOL CDlgTabSensorsZELK::IsVQ3930() const
{
    // Decided by the board variant, not the device type; without a logger the answer is FALSE and
    // the voltage layout applies.
    return m_pLogger && Current().m_Variant == VARIANT_VQ3930;
}

BOOL CDlgTabSensorsZELK::ServesLogger(int type, int variant)
{
    // A VQ3930 board shows its own layout here under whatever type it reports.
    return LoggerModel(type, variant).zelkSensorsPage || variant == VARIANT_VQ3930;
}

BOOL CDlgTabSensorsZELK::IsPageLogger() const
{
    // Variant 0 stands in when no logger is attached, as Current() is read only behind a check of
    // m_pLogger.
    return ServesLogger(DeviceType(), m_pLogger ? Current().m_Variant : 0);
}

void CDlgTabSensorsZELK::OnAxisSetFocus()
{
    // The axis boxes bring up the soft input panel on focus and hide it again when they lose
    // focus.
    SipShowIM(SIPF_ON);
}

void CDlgTabSensorsZELK::OnAxisKillFocus()
{
    SipShowIM(SIPF_OFF);
}

// ---- Display ------------------------------------------------------------------------------------------------------

void CDlgTabSensorsZELK::ShowSensor(int index)
{
    // The channel count is written before the index is checked, so it is right even when the list
    // is empty and no channel can be shown.
    CString number;
    number.Format(_T("%d"), (int)Working().GetSize());
    m_staticNumber.SetWindowText(number);
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    // Either linear potentiometer type is accepted whichever logger is attached; the type is
    // matched to the logger when the channel is stored.
    if (s->SensorType == SENSOR_LP_ZELK || s->SensorType == SENSOR_LP_VQ3930) {
        ShowLinearPotSensor(index);
        m_staticKind.SetWindowText(_T("Linear Pot"));
    } else {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    }
}

void CDlgTabSensorsZELK::ShowLinearPotSensor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    const CCalibrationRecord& cal = s->m_Calibration;
    // The VQ3930 reads a percentage: its range is 0 to 100 whatever the channel holds.
    const BOOL vq3930 = IsVQ3930();
    // Only the display is forced to 0 and 100 here; the record's readings change when the channel
    // is stored.
    SetNumber(IDC_LOW_READING, vq3930 ? _T("%.0f") : _T("%.2f"), vq3930 ? kPercentLow : cal.LowerReading);
    SetNumber(IDC_HIGH_READING, vq3930 ? _T("%.0f") : _T("%.2f"), vq3930 ? kPercentHigh : cal.UpperReading);
    SetNumber(IDC_LOW_ENG, _T("%.2f"), cal.LowerEngUnits);
    SetNumber(IDC_HIGH_ENG, _T("%.2f"), cal.UpperEngUnits);
    SetNumber(IDC_BM, _T("%.4e"), cal.LinearCal);
    SetNumber(IDC_CZ, _T("%.4e"), cal.LinearZero);
    SetNumber(IDC_OFFSET, _T("%.3e"), cal.UnitsOffset);

    // The conversion and the unit conversion are always on for a linear potentiometer: the page shows them on,
    // and storing the channel turns them on.
    m_checkEng.SetCheck(BST_CHECKED);
    // Any nonzero PolyConversion counts as range input; 0 selects the BM and CZ coefficients.
    ShowInputMode(cal.PolyConversion != kInputCoefficient);
    EnableConversionControls(FALSE);
    m_groupUnits.SetCheck(BST_CHECKED);
    // A unit type above UNITS_TEMPERATURE is a custom unit. On a logger without custom units the
    // channel is shown with Eng and units off and its inputs greyed, because no unit here could
    // describe it; storing it in that state clears EnableEng and EnableUnits.
    const BOOL customWithoutUnits = !CustomUnitsSupported() && cal.UnitsType > UNITS_TEMPERATURE;
    if (customWithoutUnits) {
        m_checkEng.SetCheck(BST_UNCHECKED);
        // The argument means disable: TRUE greys the controls, FALSE enables them.
        EnableConversionControls(TRUE);
        m_groupUnits.SetCheck(BST_UNCHECKED);
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
    }

    // The one quantity is Distance, in millimetres; a channel of another unit type is stored back as Distance.
    m_comboUnitType.ResetContent();
    m_comboUnitType.AddString(_T("Distance"));
    m_comboUnitType.SetCurSel(0);
    FillDistanceUnits();
    int input = 0, output = 0;
    if (!customWithoutUnits) {
        input = cal.UnitsInput;
        output = cal.UnitsOutput;
    }
    // SetCurSel returns CB_ERR for an index the list does not hold. The lists contain only mm, so
    // a stored index of 2, for example, falls back to entry 0.
    if (m_comboInput.SetCurSel(input) == CB_ERR)
        m_comboInput.SetCurSel(0);
    if (m_comboOutput.SetCurSel(output) == CB_ERR)
        m_comboOutput.SetCurSel(0);
    // Remembers the unit the offset box is expressed in; OnSelchangeOutputUnit converts from it.
    m_nOutputUnit = m_comboOutput.GetCurSel();
    // Has to come last, since CaptionText reads the check boxes and the output combo set above.
    SetUnitCaptions(CaptionText());
}

void CDlgTabSensorsZELK::AfterRefresh()
{
    const BOOL vq3930 = IsVQ3930();
    for (int id : {IDC_AXIS_MAX, IDC_AXIS_MIN, IDC_AXIS_MAX_LABEL, IDC_AXIS_MIN_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(vq3930 ? SW_HIDE : SW_SHOW);
    m_staticReading.SetWindowText(vq3930 ? _T("Percentage") : _T("Voltage"));
    // Greyed on the VQ3930 whatever the input mode; elsewhere the input mode decides.
    const BOOL readingDisabled = vq3930 || !RangeChecked() || !EngChecked();
    for (int id : {IDC_LOW_READING, IDC_HIGH_READING})
        EnableControl(id, readingDisabled);
}

void CDlgTabSensorsZELK::AfterFocusRefresh()
{
    // The boxes take the scale from the logger's current settings, replacing whatever was typed in
    // them.
    ShowAxisScale(Current().m_ZelkSettings);
}

void CDlgTabSensorsZELK::ShowAxisScale(const CZELKSettingsRecord& zelk)
{
    SetNumber(IDC_AXIS_MAX, _T("%.2f"), zelk.GraphYAxisAbsMaxZELK);
    SetNumber(IDC_AXIS_MIN, _T("%.2f"), zelk.GraphYAxisAbsMinZELK);
}

void CDlgTabSensorsZELK::EnableConversionControls(BOOL disable)
{
    for (int id : {IDC_COEFFICIENT_FRAME, IDC_RANGE, IDC_COEFFICIENT, IDC_READING_LABEL, IDC_ENG_LABEL, IDC_ENG_UNIT,
                   IDC_FORMULA})
        EnableControl(id, disable);
}

void CDlgTabSensorsZELK::FillDistanceUnits()
{
    // Clearing the lists also drops their selections, so callers must select an entry again
    // afterwards.
    m_comboInput.ResetContent();
    m_comboOutput.ResetContent();
    m_comboInput.AddString(_T("mm"));
    m_comboOutput.AddString(_T("mm"));
}

CString CDlgTabSensorsZELK::OutputUnitName() const
{
    // GetCurSel gives -1 with no selection; that and an index beyond the name table both yield an
    // empty string.
    const int out = m_comboOutput.GetCurSel();
    if (m_comboUnitType.GetCurSel() != 0 || out < 0 || out >= (int)std::size(kDistanceNames))
        return CString();
    return kDistanceNames[out];
}

CString CDlgTabSensorsZELK::CaptionText() const
{
    // The caption follows how far the value is converted: V for the raw reading, EU with the
    // conversion on but units off, otherwise the output unit's name.
    if (!EngChecked())
        return _T("V");
    if (!UnitsChecked())
        return _T("EU");
    return OutputUnitName();
}

// ---- Handlers -----------------------------------------------------------------------------------------------------

void CDlgTabSensorsZELK::OnBnClickedEng()
{
    if (!EngChecked()) {
        EnableConversionControls(TRUE);
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
        // Units cannot stay on without the conversion. Checking Eng again does not restore them,
        // so the caption then reads EU until units are checked too.
        m_groupUnits.SetCheck(BST_UNCHECKED);
    } else {
        EnableConversionControls(FALSE);
        // The input mode of the shown channel as stored in the working list.
        const CSensorRecord* s = SensorAt(m_nCurSel);
        // The stored mode wins over the radio buttons, so a mode switched but not yet stored is
        // lost when Eng is turned off and on.
        ShowInputMode(s ? s->m_Calibration.PolyConversion != kInputCoefficient : RangeChecked());
    }
    SetUnitCaptions(CaptionText());
    Invalidate();
}

void CDlgTabSensorsZELK::OnBnClickedUnits()
{
    SetUnitCaptions(CaptionText());
}

void CDlgTabSensorsZELK::OnSelchangeUnitType()
{
    m_comboInput.EnableWindow(TRUE);
    FillDistanceUnits();
    m_comboInput.SetCurSel(0);
    m_comboOutput.SetCurSel(0);
    m_nOutputUnit = 0;
    SetUnitCaptions(CaptionText());
}

void CDlgTabSensorsZELK::OnSelchangeOutputUnit()
{
    const int to = m_comboOutput.GetCurSel();
    // When Eng or units is off, or nothing is selected, m_nOutputUnit is left alone, so it still
    // names the unit of the offset on screen.
    if (EngChecked() && UnitsChecked() && to >= 0) {
        // The offset stays the same length in the newly chosen unit.
        const float offset = LeadingNumber(EditText(IDC_OFFSET));
        SetNumber(IDC_OFFSET, _T("%.3e"), CDataConverter::ConvertUnits(offset, UNITS_DISTANCE, m_nOutputUnit, to));
        m_nOutputUnit = to;
        SetUnitCaptions(CaptionText());
    }
}

// ---- Store --------------------------------------------------------------------------------------------------------

int CDlgTabSensorsZELK::ValidateSensorControls(int index)
{
    // Returns 1 when the controls were stored or there is no channel, and 0 when a value was
    // refused.
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 1; // no channel shown: nothing to store
    const BOOL vq3930 = IsVQ3930();
    // Every value is read and checked on a copy: a refused store leaves the channel as it was.
    CCalibrationRecord cal = s->m_Calibration;
    if (!EngChecked()) {
        // With Eng off only the two enable flags change; coefficients, ranges and offset keep
        // their stored values.
        cal.EnableEng = 0;
        cal.EnableUnits = 0;
    } else {
        cal.EnableEng = 1;
        float bm = 0.0f, cz = 0.0f;
        if (RangeChecked()) {
            float lowR = 0.0f, highR = 0.0f, lowE = 0.0f, highE = 0.0f;
            if (!ReadRange(vq3930, kPercentLow, kPercentHigh, &lowR, &highR, &lowE, &highE))
                return 0;
            // The coefficients are derived from the two range points and checked as well, so a
            // range whose boxes all read correctly can still be refused.
            RangeToCoefficients(lowR, highR, lowE, highE, &bm, &cz);
            if (!CheckCoefficients(bm, cz))
                return 0;
            cal.PolyConversion = kInputRange;
            cal.LowerReading = lowR;
            cal.UpperReading = highR;
            cal.LowerEngUnits = lowE;
            cal.UpperEngUnits = highE;
        } else {
            // Evaluation stops at the first failure, so CZ is not read after a bad BM, and the
            // coefficients are checked only once both are read.
            if (!ReadBox(IDC_BM, _T("BM"), &bm) || !ReadBox(IDC_CZ, _T("CZ"), &cz) || !CheckCoefficients(bm, cz))
                return 0;
            cal.PolyConversion = kInputCoefficient;
            // The percentage range is written in coefficient mode too. On other loggers the stored
            // readings stay as they were.
            if (vq3930) {
                cal.LowerReading = kPercentLow;
                cal.UpperReading = kPercentHigh;
            }
        }
        cal.LinearCal = bm;
        cal.LinearZero = cz;
        cal.UnitsType = UNITS_DISTANCE;
        if (!UnitsChecked()) {
            cal.EnableUnits = 0;
            cal.UnitsInput = 0;
            cal.UnitsOutput = 0;
            cal.UnitsOffset = 0.0f;
        } else {
            cal.EnableUnits = 1;
            // An empty selection (-1) is stored as index 0, which is mm.
            cal.UnitsInput = m_comboInput.GetCurSel() < 0 ? 0 : m_comboInput.GetCurSel();
            cal.UnitsOutput = m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel();
            if (!ReadBox(IDC_OFFSET, _T("Offset"), &cal.UnitsOffset))
                return 0;
            if (!WithinLimit(cal.UnitsOffset)) {
                Notice(_T("Output Offset out of range."));
                return 0;
            }
        }
    }
    // Reached only after every check has passed. The type is rewritten to suit the attached
    // logger, so a channel that held the other potentiometer type is converted here.
    s->SensorType = vq3930 ? SENSOR_LP_VQ3930 : SENSOR_LP_ZELK;
    s->m_Calibration = cal;
    // The monitor flag and the logger's display flag both follow Eng, so they change together with
    // the calibration.
    s->m_MonitorUnitsOn = cal.EnableEng ? 1 : 0;
    Current().m_bEngDisplay = s->m_MonitorUnitsOn;
    return 1;
}

// ---- Apply --------------------------------------------------------------------------------------------------------

BOOL CDlgTabSensorsZELK::ReadAxisScale(LPCTSTR lastText, float* pMax, float* pMin)
{
    float most = 0.0f, least = 0.0f;
    if (!ReadBox(IDC_AXIS_MAX, _T("Y Axis Max"), &most) || !ReadBox(IDC_AXIS_MIN, _T("Y Axis Min"), &least))
        return FALSE;
    LPCTSTR refusal = nullptr;
    // Written as a negated comparison so that a NaN, which fails every comparison, is refused as
    // well.
    if (!(most >= 0.0f))
        refusal = _T("Axis Maximum Scale value cannot be negative.");
    else if (most > kAxisLimit)
        refusal = _T("Axis Maximum Scale value cannot be larger than 999.");
    else if (!(least >= 0.0f))
        refusal = _T("Axis Minimum Scale value cannot be negative.");
    else if (least > kAxisLimit)
        refusal = _T("Axis Minimum Scale value cannot be larger than 999.");
    else if (most <= least)
        refusal = lastText;
    // The outputs are written only on success. Equal ends are refused too: a maximum of 10 with a
    // minimum of 10 gets the caller's lastText.
    if (refusal) {
        AfxMessageBox(refusal, MB_OK);
        return FALSE;
    }
    *pMax = most;
    *pMin = least;
    return TRUE;
}

void CDlgTabSensorsZELK::ApplySettings()
{
    if (!ApplyMayStart())
        return;
    const BOOL vq3930 = IsVQ3930();
    float axisMax = 0.0f, axisMin = 0.0f;
    // Read before the channel is stored, so a bad scale ends Apply with the working list
    // unchanged. The VQ3930 has its boxes hidden and skips this.
    if (!vq3930 &&
        !ReadAxisScale(_T("Axis Maximum Scale value must be greater than Minimum Scale value."), &axisMax, &axisMin))
        return;
    if (!StoreSensorControls(m_nCurSel)) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }
    // Needed as a separate check because ValidateSensorControls reports success when there is no
    // channel.
    if (Working().GetSize() == 0) {
        AfxMessageBox(_T("Data array error"), MB_ICONSTOP | MB_OK);
        return;
    }
    StoreLabels();
    CZELKSettingsRecord& z = m_uploadRecord.m_ZelkSettings;
    if (!vq3930) {
        z.GraphYAxisAbsMaxZELK = axisMax;
        z.GraphYAxisAbsMinZELK = axisMin;
    }
    // The write clamps the logger's graph display range into the new axis scale: it must compare the logger's
    // range, not a record's defaults.
    z.GraphYAxisMaxZELK = Current().m_ZelkSettings.GraphYAxisMaxZELK;
    z.GraphYAxisMinZELK = Current().m_ZelkSettings.GraphYAxisMinZELK;
    z.m_nWriteSelect = 2; // the sensor-configuration group
    // Posted last, since the worker reads m_uploadRecord during the upload and must find it
    // complete.
    PostUpload(UPLOAD_ZELK_GROUP);
}

// ---- .cfg files ---------------------------------------------------------------------------------------------------

void CDlgTabSensorsZELK::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    // This stores into the working list, so the edits remain there even if the file dialog is then
    // cancelled.
    ValidateSensorControls(m_nCurSel); // a refusal has said why; the file keeps what the channel holds
    CCustomUnitsRecord units = Current().m_CustomUnits;
    CZELKSettingsRecord zelk;
    if (!IsVQ3930()) {
        const CZELKSettingsRecord& c = Current().m_ZelkSettings;
        zelk.AlarmEnableZELK = c.AlarmEnableZELK;
        zelk.UpperLimitZELK = c.UpperLimitZELK;
        zelk.BaselineZELK = c.BaselineZELK;
        zelk.LowerLimitZELK = c.LowerLimitZELK;
        zelk.AlarmLimitIncZELK = c.AlarmLimitIncZELK;
        zelk.GraphYAxisMaxZELK = c.GraphYAxisMaxZELK;
        zelk.GraphYAxisMinZELK = c.GraphYAxisMinZELK;
        zelk.GraphSpanTimeZELK = c.GraphSpanTimeZELK;
        zelk.LEDPulseOnTimeZELK = c.LEDPulseOnTimeZELK;
        zelk.LEDPeriodZELK = c.LEDPeriodZELK;
        // The absolute scale comes from the boxes, unlike the fields copied above from the logger.
        // A refused scale ends the save before a file name is asked for.
        if (!ReadAxisScale(_T("Axis Maximum Scale value must be greater than Minimum value."),
                           &zelk.GraphYAxisAbsMaxZELK, &zelk.GraphYAxisAbsMinZELK))
            return;
    }
    if (!ChooseSaveFile())
        return;
    SaveResult(m_cfgFile.SaveSensorConfigZELK(Working(), units, zelk));
}

void CDlgTabSensorsZELK::LoadConfigFile()
{
    if (!m_pLogger)
        return;
    const BOOL vq3930 = IsVQ3930();
    static const ProbeLimits kZELK = {
        kMaxChannelsZELK, SENSOR_LP_ZELK,
        _T("Incompatible sensor type.\nOnly Linear Potentiometer sensors supported in ZELK logger."),
        _T("No sensors detected.\nZELK needs at least 1 sensor configured")};
    static const ProbeLimits kVQ3930 = {
        kMaxChannelsVQ3930, SENSOR_LP_VQ3930,
        _T("Incompatible sensor type.\nOnly Linear Potentiometer sensors supported in VQ3930 logger."),
        _T("No sensors detected.\nVQ3930 needs at least 1 sensor configured")};
    // The limits carry the channel maximum, the required sensor type and the refusal texts for the
    // attached logger.
    if (!ChooseConfigFile(vq3930 ? kVQ3930 : kZELK))
        return;
    CCustomUnitsRecord units;
    CZELKSettingsRecord zelk;
    // Channels are read straight into the working list, while units and ZELK settings go to locals
    // so that each can be taken over selectively below.
    if (!m_cfgFile.LoadSensorConfigZELK(Working(), units, zelk)) {
        AfxMessageBox(sensor_pages::LoadErrorText(m_cfgFile), MB_OK);
        return;
    }
    AfterLoad();
    if (!vq3930)
        ShowAxisScale(zelk); // until the next Apply; nothing else of the file's ZELK settings is used
    // A logger without custom units keeps saying so; the file's unit is taken only by a logger that has them.
    if (CustomUnitsSupported())
        Current().m_CustomUnits = units;
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}
