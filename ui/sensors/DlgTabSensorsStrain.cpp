/*
 * Moves the calibration of strain channels between the working list and the page's controls, and
 * posts the list to the logger. ShowSensor fills the page from a record, the click handlers grey
 * controls and re-express the offset, and ValidateSensorControls writes a channel back only after
 * every check has passed. ApplySettings stores the shown channel first, then settles erasing and
 * the schedule, and posts last. m_nOutputUnit and m_bOffsetInCustom remember which unit the offset
 * box is in, so code that changes the output selection has to keep them in step.
 */
#include "ui/sensors/DlgTabSensorsStrain.h"

#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"
#include "model/DataConverter.h"
#include "ui/sensors/DlgTabSensors.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsStrain, CLinearSensorPage)

BEGIN_MESSAGE_MAP(CDlgTabSensorsStrain, CLinearSensorPage)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensorsStrain::OnBnClickedEng)
ON_BN_CLICKED(IDC_UNITS, &CDlgTabSensorsStrain::OnBnClickedUnits)
ON_CBN_SELCHANGE(IDC_UNIT_TYPE, &CDlgTabSensorsStrain::OnSelchangeUnitType)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensorsStrain::OnSelchangeOutputUnit)
END_MESSAGE_MAP()

namespace {

constexpr BYTE kInputRange = 1;       ///< PolyConversion of "Range Input"
constexpr BYTE kInputCoefficient = 2; ///< PolyConversion of "Coefficient Input"
// Values of SGtype; any other value is shown as "Strain unknown".
constexpr int kBridge4Wire = 4, kBridge6Wire = 6;

// The quantity list and the unit lists of each entry, in the order UnitsInput and UnitsOutput index them.
struct QuantityRow {
    LPCTSTR name;
    int unitsType;
    std::initializer_list<LPCTSTR> inputs;
    std::initializer_list<LPCTSTR> outputs;
};
// Rows are indexed by the QUANTITY_ constants, and the position of a unit in its list is what gets
// stored. Input and output lists may be ordered differently: MPa is input 2 but output 8 of
// Pressure. Reordering a list would change the meaning of records already stored.
const QuantityRow kQuantities[] = {
    {_T("Pressure"),
     UNITS_PRESSURE,
     {_T("kPa"), _T("psi"), _T("MPa"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O")},
     {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O"), _T("MPa")}},
    {_T("Distance"), UNITS_DISTANCE, {_T("mm")}, {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")}},
    {_T("Force"),
     UNITS_FORCE,
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric"), _T("MN")},
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric"), _T("MN")}},
    {_T("Strain"), UNITS_STRAIN, {_T("uE")}, {_T("uE")}},
    {_T("Custom"), UNITS_CUSTOM, {}, {}},
};
// Checks the number of rows only; their order has to be kept by hand.
static_assert(std::size(kQuantities) == CDlgTabSensorsStrain::QUANTITY_COUNT);

} // namespace

BOOL CDlgTabSensorsStrain::ServesLogger(int type)
{
    return LoggerModel(type).strainSensorsPage;
}

CDlgTabSensorsStrain::CDlgTabSensorsStrain(CWnd* pParent) : CLinearSensorPage(IDD, pParent) {}

// ---- Tables -------------------------------------------------------------------------------------------------------

int CDlgTabSensorsStrain::QuantityOfUnitsType(int unitsType)
{
    // A type without a row shows as Pressure, and storing the page with Units ticked and that
    // selection then writes UNITS_PRESSURE.
    for (int q = 0; q < QUANTITY_COUNT; ++q)
        if (kQuantities[q].unitsType == unitsType)
            return q;
    return QUANTITY_PRESSURE;
}

// Takes a combo selection directly: CB_ERR (-1) falls outside the table and gives Pressure.
int CDlgTabSensorsStrain::UnitsTypeOfQuantity(int quantity)
{
    return quantity >= 0 && quantity < QUANTITY_COUNT ? kQuantities[quantity].unitsType : UNITS_PRESSURE;
}

// Adding 999 before the integer division rounds up: 12000 ms gives 12999 / 1000 = 12, while 12001
// ms gives 13000 / 1000 = 13. Zero and negative totals give 0.
int CDlgTabSensorsStrain::WholeSeconds(int milliseconds)
{
    return milliseconds <= 0 ? 0 : (milliseconds + 999) / 1000;
}

CString CDlgTabSensorsStrain::OutputUnitName(int quantity, int index, const CString& customLabel)
{
    // A label reading "unsup" is not shown to the user; the neutral word "Label" takes its place.
    if (quantity == QUANTITY_CUSTOM)
        return customLabel != _T("unsup") ? customLabel : CString(_T("Label"));
    // This test has to come before UnitsTypeOfQuantity, which would turn an unknown quantity into
    // Pressure and so name a wrong unit.
    if (quantity < 0 || quantity >= QUANTITY_CUSTOM)
        return CString();
    return CDlgTabSensors::OutputUnitName(UnitsTypeOfQuantity(quantity), index, customLabel);
}

CString CDlgTabSensorsStrain::OutputUnitName() const
{
    return OutputUnitName(m_comboUnitType.GetCurSel(), m_comboOutput.GetCurSel(), Current().m_CustomUnits.m_Label);
}

// ---- Display ------------------------------------------------------------------------------------------------------

void CDlgTabSensorsStrain::ShowSensor(int index)
{
    // The count is written before the channel is looked up, so an empty list still shows 0.
    CString number;
    number.Format(_T("%d"), (int)Working().GetSize());
    m_staticNumber.SetWindowText(number);
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    if (s->SensorType != SENSOR_STRAIN) {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        return;
    }
    ShowStrainSensor(index);
}

// Fills the controls from the record and leaves the record unchanged. The order matters: lists
// before selections, enabling before the stored Units tick, and the captions last because they
// read both ticks and selections.
void CDlgTabSensorsStrain::ShowStrainSensor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    const CCalibrationRecord& cal = s->m_Calibration;
    // The wiring comes from the logger record, not from the channel, so it reads the same for each
    // channel.
    const int wiring = Current().SGtype;
    m_staticKind.SetWindowText(wiring == kBridge4Wire   ? _T("Strain 4 wire")
                               : wiring == kBridge6Wire ? _T("Strain 6 wire")
                                                        : _T("Strain unknown"));
    SetNumber(IDC_LOW_READING, _T("%.2f"), cal.LowerReading);
    SetNumber(IDC_HIGH_READING, _T("%.2f"), cal.UpperReading);
    SetNumber(IDC_LOW_ENG, _T("%.2f"), cal.LowerEngUnits);
    SetNumber(IDC_HIGH_ENG, _T("%.2f"), cal.UpperEngUnits);
    SetNumber(IDC_BM, _T("%.4e"), cal.LinearCal);
    SetNumber(IDC_CZ, _T("%.4e"), cal.LinearZero);

    // The quantity and unit lists first: the enabling below knows whether the input list is the custom one.
    const int quantity = QuantityOfUnitsType(cal.UnitsType);
    m_comboUnitType.ResetContent();
    for (const QuantityRow& q : kQuantities)
        m_comboUnitType.AddString(q.name);
    m_comboUnitType.SetCurSel(quantity);
    FillUnitLists(quantity);
    // SetCurSel returns CB_ERR for an index past the end, such as input 3 with Distance, whose
    // input list has one entry. The first unit is then selected; an empty list stays without a
    // selection.
    if (m_comboInput.SetCurSel(cal.UnitsInput) == CB_ERR)
        m_comboInput.SetCurSel(0);
    if (m_comboOutput.SetCurSel(cal.UnitsOutput) == CB_ERR)
        m_comboOutput.SetCurSel(0);
    // The offset box is about to be filled in this unit, and ReexpressOffset later converts from
    // it.
    m_nOutputUnit = m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel();
    // A stored Custom offset is already in the custom unit.
    m_bOffsetInCustom = quantity == QUANTITY_CUSTOM;

    // Only the value 2 means coefficients; everything else, 0 included, is shown as a range.
    const BOOL range = cal.PolyConversion != kInputCoefficient;
    const BOOL customWithoutUnits = !CustomUnitsSupported() && cal.UnitsType > UNITS_TEMPERATURE;
    // A custom unit on a logger without custom units is shown as no conversion at all. The record
    // keeps its values here, but a store from this state switches the conversion off.
    if (cal.EnableEng != 1 || customWithoutUnits) {
        m_checkEng.SetCheck(BST_UNCHECKED);
        // The radio buttons keep showing the stored input mode although the conversion is off.
        m_radioRange.SetCheck(range ? BST_CHECKED : BST_UNCHECKED);
        m_radioCoefficient.SetCheck(range ? BST_UNCHECKED : BST_CHECKED);
        EnableConversionControls(TRUE);
        EnableUnitsControls(TRUE);
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
    } else {
        m_checkEng.SetCheck(BST_CHECKED);
        ShowInputMode(range);
        EnableConversionControls(FALSE);
        // EnableConversionControls(FALSE) has just ticked the Units box, so the stored state can
        // only be put in after it.
        m_groupUnits.SetCheck(cal.EnableUnits == 1 ? BST_CHECKED : BST_UNCHECKED);
        if (cal.EnableUnits == 1 && quantity == QUANTITY_CUSTOM)
            m_comboInput.EnableWindow(FALSE);
    }
    SetNumber(IDC_OFFSET, _T("%.5e"), cal.UnitsOffset);
    UpdateCaptions();
}

// Only refills the lists and selects nothing; callers choose the entries afterwards.
void CDlgTabSensorsStrain::FillUnitLists(int quantity)
{
    if (quantity == QUANTITY_CUSTOM && !CustomLabelUsable())
        quantity = QUANTITY_PRESSURE;
    if (quantity < 0 || quantity >= QUANTITY_COUNT)
        quantity = QUANTITY_PRESSURE;
    m_comboInput.ResetContent();
    m_comboOutput.ResetContent();
    for (LPCTSTR u : kQuantities[quantity].inputs)
        m_comboInput.AddString(u);
    for (LPCTSTR u : kQuantities[quantity].outputs)
        m_comboOutput.AddString(u);
    // The table row for Custom is empty: its only output entry is the logger's own label, and
    // there is no input unit to choose. Custom without a usable label has become Pressure above
    // and does not get here.
    if (quantity == QUANTITY_CUSTOM) {
        m_comboInput.EnableWindow(FALSE);
        m_comboOutput.AddString(Current().m_CustomUnits.m_Label);
    }
}

// The argument is inverted compared with EnableWindow: TRUE greys the controls. The call also sets
// or clears the Units tick, so callers that want another state have to set it afterwards.
void CDlgTabSensorsStrain::EnableConversionControls(BOOL disable)
{
    for (int id : {IDC_COEFFICIENT_FRAME, IDC_RANGE, IDC_COEFFICIENT, IDC_READING_LABEL, IDC_ENG_LABEL, IDC_ENG_UNIT,
                   IDC_FORMULA})
        EnableControl(id, disable);
    // The Units box follows: ticked (its frame enabled) with the conversion, cleared (its frame greyed) without.
    m_groupUnits.EnableWindow(!disable);
    m_groupUnits.SetCheck(disable ? BST_UNCHECKED : BST_CHECKED);
    // Custom offers no input unit, so its list stays greyed when the rest comes alive.
    if (!disable && m_comboUnitType.GetCurSel() == QUANTITY_CUSTOM)
        m_comboInput.EnableWindow(FALSE);
}

// TRUE greys the controls and clears the Units tick; FALSE only enables the controls and leaves
// the tick alone.
void CDlgTabSensorsStrain::EnableUnitsControls(BOOL disable)
{
    if (disable)
        m_groupUnits.SetCheck(BST_UNCHECKED);
    for (int id : {IDC_TYPE_LABEL, IDC_INPUT_LABEL, IDC_OUTPUT_LABEL, IDC_OFFSET_UNIT, IDC_UNIT_TYPE, IDC_INPUT,
                   IDC_OUTPUT, IDC_OFFSET})
        EnableControl(id, disable);
}

// Units counts only while Eng is ticked. The last case reads the combo selections, so the lists
// must be filled and selected before this is called.
void CDlgTabSensorsStrain::UpdateCaptions()
{
    if (!EngChecked())
        SetUnitCaptions(_T("mV/V"));
    else if (!UnitsChecked())
        SetUnitCaptions(_T("EU"));
    else
        SetUnitCaptions(OutputUnitName());
}

// Converts the offset from m_nOutputUnit to the selected output and then moves m_nOutputUnit
// along. Going from mm to cm under Distance asks for the factor from 0 to 1 and sets the member to
// 1, so a second call asks for 1 to 1 and does not scale again.
void CDlgTabSensorsStrain::ReexpressOffset()
{
    const int quantity = m_comboUnitType.GetCurSel();
    const int to = m_comboOutput.GetCurSel();
    float offset = LeadingNumber(EditText(IDC_OFFSET));
    switch (quantity) {
    case QUANTITY_PRESSURE:
    case QUANTITY_DISTANCE:
        if (to >= 0)
            offset = static_cast<float>(
                offset * m_pLogger->UnitConversionFactor(UnitsTypeOfQuantity(quantity), m_nOutputUnit, to));
        break;
    case QUANTITY_FORCE:
        if (to >= 0)
            offset = CDataConverter::ConvertUnits(offset, UNITS_FORCE, m_nOutputUnit, to);
        break;
    case QUANTITY_CUSTOM:
        // Scaled once, when the offset comes into the custom unit; later clicks leave it.
        if (!m_bOffsetInCustom)
            offset = static_cast<float>(offset * Current().m_CustomUnits.m_Factor);
        m_bOffsetInCustom = TRUE;
        break;
    // Strain has a single unit, so there is nothing to convert; without a selected quantity the
    // number also stays as it is.
    default:
        break;
    }
    // The box gets four significant digits, and the store reads the box: 12.3456 is written as
    // 1.235e+01.
    SetNumber(IDC_OFFSET, _T("%.3e"), offset);
    // The custom list has one entry, so its position is 0; the same value stands in when nothing
    // is selected.
    m_nOutputUnit = quantity == QUANTITY_CUSTOM || to < 0 ? 0 : to;
}

// ---- Handlers -----------------------------------------------------------------------------------------------------

void CDlgTabSensorsStrain::OnSelchangeUnitType()
{
    // FillUnitLists can grey the input list but never enables it, so it is enabled first. The
    // other way round, Custom would end with a live input list.
    m_comboInput.EnableWindow(TRUE);
    const int quantity = m_comboUnitType.GetCurSel();
    FillUnitLists(quantity);
    m_comboInput.SetCurSel(0);
    m_comboOutput.SetCurSel(0);
    // The offset text is not converted between quantities: the number stays and now counts in the
    // first unit of the new one.
    m_nOutputUnit = 0;
    m_bOffsetInCustom = FALSE; // a new quantity starts in its first unit
    UpdateCaptions();
}

void CDlgTabSensorsStrain::OnSelchangeOutputUnit()
{
    // Without the conversion the offset has no output unit to follow, so neither box nor captions
    // change.
    if (!EngChecked())
        return;
    if (UnitsChecked())
        ReexpressOffset();
    UpdateCaptions();
}

void CDlgTabSensorsStrain::OnBnClickedEng()
{
    if (!EngChecked()) {
        EnableConversionControls(TRUE);
        EnableUnitsControls(TRUE);
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
    } else {
        // This also ticks the Units box, so switching the conversion on switches the units on with
        // it.
        EnableConversionControls(FALSE);
        // The input mode of the shown channel as read from the logger; a channel the logger does not have yet
        // (loaded from a file) gives its own.
        const CSensorRecord* s = m_nCurSel < (int)AsRead().GetSize() ? AsRead()[m_nCurSel] : SensorAt(m_nCurSel);
        // With no record at hand the radio button already chosen stays in force.
        ShowInputMode(s ? s->m_Calibration.PolyConversion != kInputCoefficient : RangeChecked());
        EnableUnitsControls(FALSE);
        // EnableUnitsControls(FALSE) has just enabled the input list with the others, so Custom
        // has to grey it again.
        if (m_comboUnitType.GetCurSel() == QUANTITY_CUSTOM)
            m_comboInput.EnableWindow(FALSE);
        // Units is ticked at this point, so the offset is brought into the selected output unit at
        // once.
        ReexpressOffset();
    }
    UpdateCaptions();
    Invalidate();
}

void CDlgTabSensorsStrain::OnBnClickedUnits()
{
    // Only ticking the box converts the offset; clearing it changes the captions and leaves the
    // number.
    if (EngChecked() && UnitsChecked())
        ReexpressOffset();
    UpdateCaptions();
}

// ---- Store --------------------------------------------------------------------------------------------------------

int CDlgTabSensorsStrain::ValidateSensorControls(int index)
{
    // Returns 0 only for a refused value, and 1 when the channel was stored or none is shown.
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 1; // no channel shown: nothing to store
    // Every value is read and checked on a copy: a refused store leaves the channel as it was.
    CCalibrationRecord cal = s->m_Calibration;
    // Switching the conversion off also resets the units and the offset, while BM, CZ, the range
    // and the input mode stay in the record and are there when Eng is ticked again.
    if (!EngChecked()) {
        cal.EnableEng = 0;
        cal.EnableUnits = 0;
        cal.UnitsType = 0;
        cal.UnitsInput = 0;
        cal.UnitsOutput = 0;
        cal.UnitsOffset = 0.0f;
    } else {
        cal.EnableEng = 1;
        if (RangeChecked()) {
            float lowR = 0.0f, highR = 0.0f, lowE = 0.0f, highE = 0.0f;
            if (!ReadRange(FALSE, 0.0f, 0.0f, &lowR, &highR, &lowE, &highE))
                return 0;
            cal.PolyConversion = kInputRange;
            cal.LowerReading = lowR;
            cal.UpperReading = highR;
            cal.LowerEngUnits = lowE;
            cal.UpperEngUnits = highE;
            // Both forms are kept: the four end points let the range be shown again, and BM and CZ
            // are derived from them.
            RangeToCoefficients(lowR, highR, lowE, highE, &cal.LinearCal, &cal.LinearZero);
        } else if (CoefficientChecked()) {
            // With neither radio button set, the input mode and coefficients copied from the
            // record stay as they are.
            cal.PolyConversion = kInputCoefficient;
            if (!ReadBox(IDC_BM, _T("BM"), &cal.LinearCal) || !ReadBox(IDC_CZ, _T("CZ"), &cal.LinearZero))
                return 0;
        }
        // Runs after both input modes, so coefficients derived from a range pass the same check as
        // typed ones.
        if (!CheckCoefficients(cal.LinearCal, cal.LinearZero))
            return 0;
        if (UnitsChecked()) {
            const int quantity = m_comboUnitType.GetCurSel();
            cal.EnableUnits = 1;
            cal.UnitsType = quantity < 0 ? UNITS_PRESSURE : UnitsTypeOfQuantity(quantity);
            // Custom has just one output entry and no input entry, so both positions are stored as
            // 0.
            if (quantity == QUANTITY_CUSTOM) {
                cal.UnitsInput = 0;
                cal.UnitsOutput = 0;
            } else {
                cal.UnitsInput = m_comboInput.GetCurSel() < 0 ? 0 : m_comboInput.GetCurSel();
                cal.UnitsOutput = m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel();
            }
            if (!ReadBox(IDC_OFFSET, _T("Offset"), &cal.UnitsOffset))
                return 0;
            if (!WithinLimit(cal.UnitsOffset)) {
                Notice(_T("Output Offset out of range."));
                return 0;
            }
        } else {
            // Only the unit step is reset; the conversion by BM and CZ stays on.
            cal.EnableUnits = 0;
            cal.UnitsType = 0;
            cal.UnitsInput = 0;
            cal.UnitsOutput = 0;
            cal.UnitsOffset = 0.0f;
        }
    }
    // From here on nothing can be refused, so this is the first place where the channel is
    // written.
    s->SensorType = SENSOR_STRAIN;
    s->m_Calibration = cal;
    s->m_MonitorUnitsOn = cal.EnableEng ? 1 : 0;
    Current().m_bEngDisplay = s->m_MonitorUnitsOn;
    return 1;
}

// ---- Apply --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsStrain::ApplySettings()
{
    if (!ApplyMayStart())
        return;
    // The shown channel reaches the working list first, because the scan time and the upload are
    // both taken from that list.
    if (!StoreSensorControls(m_nCurSel)) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }
    CLoggerRecord& cur = Current();
    DWORD mask = UPLOAD_SENSOR_PAGES;
    // Another channel count is another record layout: the old data cannot be appended to.
    const int erase = sensor_pages::AskErase(Working().GetSize() != AsRead().GetSize());
    // A negative answer means the user cancelled; zero keeps the data and a positive one erases
    // it.
    if (erase < 0)
        return;
    if (erase)
        mask |= UPLOAD_ERASE_RESTART;

    // Whole seconds, rounded up: an interval shorter than the scan is too short even by a fraction of a second.
    int minimum = 0, recommended = 0;
    // Both times come back in milliseconds and depend on the working list, not on the list as
    // read.
    m_pLogger->MinimumScanTime(Working(), &minimum, &recommended);
    const int n = WholeSeconds(minimum);
    const int r = WholeSeconds(recommended);
    const CString nText = CLogger::SecondsToHms(n);
    const CString rText = CLogger::SecondsToHms(r);

    // The fix-ups go into a copy of the schedule; the CLogger's table changes only when the write is posted.
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
        schedule[i] = m_pLogger->m_DesiredIntervals[i];
    sensor_pages::ScanTexts texts;
    texts.minimumIs = texts.minimumTo = nText;
    texts.recommendedIs = rText;
    // May change the schedule copy and add interval bits to the mask. A false result ends Apply
    // before anything in the CLogger's table has changed.
    if (!sensor_pages::CheckSchedule(cur, schedule, n, r, texts, &mask))
        return;
    CString intervalCommand;
    // The single interval is set to the minimum scan time, not to the recommended one.
    if (mask & UPLOAD_SINGLE_INTERVAL)
        intervalCommand = _T("INTW 1 ") + nText + _T(" 0");
    // An empty list is refused before the labels are stored and the schedule and erase flag are
    // replaced.
    if (Working().GetSize() == 0) {
        AfxMessageBox(_T("Data array error"), MB_ICONSTOP | MB_OK);
        return;
    }
    StoreLabels();

    // The schedule and the erase flag go into the CLogger with the post and come back when the mailbox refuses.
    if (mask & UPLOAD_SINGLE_INTERVAL)
        m_uploadRecord.m_IntervalCommand = intervalCommand;
    if (mask & UPLOAD_MULTI_INTERVAL)
        m_uploadRecord.IntervalNumMulti = cur.IntervalNumMulti;
    // Keeps the old table so that a refused post can be undone entry by entry.
    CIntervalEntry saved[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i) {
        saved[i] = m_pLogger->m_DesiredIntervals[i];
        m_pLogger->m_DesiredIntervals[i] = schedule[i];
    }
    const int savedRestart = m_pLogger->m_bRestartLogging.load();
    // Set before the post, so that the request finds the flag and the new schedule already in
    // place.
    m_pLogger->m_bRestartLogging = erase ? 1 : 0;
    if (!PostUpload(mask)) {
        for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
            m_pLogger->m_DesiredIntervals[i] = saved[i];
        m_pLogger->m_bRestartLogging = savedRestart;
    }
}

// ---- .cfg files ---------------------------------------------------------------------------------------------------

void CDlgTabSensorsStrain::SaveConfigFile()
{
    // The checks below read controls and records that belong to a logger, so without one nothing
    // is done.
    if (!m_pLogger)
        return;
    // The file code gets a copy, so the logger record's own custom unit is not handed out.
    CCustomUnitsRecord units = Current().m_CustomUnits;
    ValidateSensorControls(m_nCurSel); // a refusal has said why; the file keeps what the channel holds
    if (!ChooseSaveFile())
        return;
    SaveResult(m_cfgFile.SaveSensorConfig(Working(), units));
}

void CDlgTabSensorsStrain::LoadConfigFile()
{
    if (!m_pLogger)
        return;
    static const ProbeLimits kStrain = {kMaxChannels, SENSOR_STRAIN,
                                        _T("Incompatible sensor type.\nOnly Strain sensors supported in VQ3740 ")
                                        _T("logger."),
                                        _T("No sensors detected.\nVQ3740 needs at least 1 sensor configured")};
    // The file has to pass the limits above, at most two channels and strain as the sensor type,
    // before it is read in full.
    if (!ChooseConfigFile(kStrain))
        return;
    // Read into a local record, so a failed read or a logger without custom units leaves the
    // current unit alone.
    CCustomUnitsRecord units;
    if (!ReadChosenFile(units, [](int kind) { return kind == SENSOR_STRAIN; }))
        return;
    AfterLoad();
    // A logger without custom units keeps saying so; the file's unit is taken only by a logger that has them.
    if (CustomUnitsSupported())
        Current().m_CustomUnits = units;
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}
