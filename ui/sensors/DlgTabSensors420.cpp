/*
 * Turns a record of the working sensor list into the state of the page's controls and keeps those
 * controls consistent while the user clicks. ReloadSensorList fills the sensor combo and passes
 * through RefreshPage to ShowSensor, which switches the visible controls and calls Show420Sensor
 * or ShowThermistor. The index m_nCurSel + m_nGroupStart names the record on show, and a change of
 * sensor stores the old record before the index moves. The click handlers work on the controls
 * alone, so their effect reaches the record only through the store. m_nOutputUnit carries the unit
 * of the offset box from one handler to the next.
 */
#include "ui/sensors/DlgTabSensors420.h"

#include <cmath>

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "model/DataConverter.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

using sensor_pages::kUnitLists;
using sensor_pages::kUnsupported;

IMPLEMENT_DYNAMIC(CDlgTabSensors420, CSensorTabPage)

BEGIN_MESSAGE_MAP(CDlgTabSensors420, CSensorTabPage)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_CBN_SELCHANGE(IDC_SENSOR, &CDlgTabSensors420::OnSelchangeSensor)
ON_CBN_SELCHANGE(IDC_UNIT_TYPE, &CDlgTabSensors420::OnSelchangeUnitType)
ON_CBN_SELCHANGE(IDC_INPUT, &CDlgTabSensors420::OnSelchangeInputUnit)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensors420::OnSelchangeOutputUnit)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensors420::OnBnClickedEng)
ON_BN_CLICKED(IDC_UNITS, &CDlgTabSensors420::OnBnClickedUnits)
ON_BN_CLICKED(IDC_COEFFICIENT, &CDlgTabSensors420::OnBnClickedCoefficientInput)
ON_BN_CLICKED(IDC_RANGE, &CDlgTabSensors420::OnBnClickedRangeInput)
ON_BN_CLICKED(IDC_TEMP_COMP, &CDlgTabSensors420::OnBnClickedTempComp)
ON_BN_CLICKED(IDC_DISP_FORMAT, &CDlgTabSensors420::OnBnClickedDispFormat)
ON_BN_CLICKED(IDC_VERIFY, &CDlgTabSensors420::OnBnClickedVerify)
ON_BN_CLICKED(IDC_APPLY, &CDlgTabSensors420::ApplySettings)
ON_BN_CLICKED(IDC_ADD, &CDlgTabSensors420::OnBnClickedAdd)
ON_BN_CLICKED(IDC_REMOVE_MENU, &CDlgTabSensors420::OnBnClickedRemoveMenu)
ON_BN_CLICKED(IDC_DELETE, &CDlgTabSensors420::RemoveSelectedSensor)
ON_EN_SETFOCUS(IDC_BM, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_BM, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_CZ, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CZ, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_LOW_CURRENT, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LOW_CURRENT, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_HIGH_CURRENT, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_HIGH_CURRENT, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_LOW_ENG, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_LOW_ENG, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_HIGH_ENG, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_HIGH_ENG, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_OFFSET, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_OFFSET, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_TEMP_CAL, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_TEMP_CAL, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_INIT, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_INIT, &CDlgTabSensors420::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_DELAY, &CDlgTabSensors420::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_DELAY, &CDlgTabSensors420::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

const COLORREF kBadge420 = RGB(191, 200, 32);
const COLORREF kBadgeTH = RGB(0, 255, 64);
const COLORREF kWhite = RGB(255, 255, 255);

const TCHAR kFormulaPlain[] = _T("Eng Value = (BM * Reading) + CZ");
const TCHAR kFormulaTemp[] = _T("(BM * Reading) + CZ + K \u00D7 (T - To)");

// The controls of a 4-20 mA sensor (hidden for a thermistor).
const int k420Controls[] = {
    CDlgTabSensors420::IDC_ENG,
    CDlgTabSensors420::IDC_COEFFICIENT,
    CDlgTabSensors420::IDC_RANGE,
    CDlgTabSensors420::IDC_COEFFICIENT_GROUP,
    CDlgTabSensors420::IDC_RANGE_GROUP,
    CDlgTabSensors420::IDC_BM_LABEL,
    CDlgTabSensors420::IDC_CZ_LABEL,
    CDlgTabSensors420::IDC_BM,
    CDlgTabSensors420::IDC_CZ,
    CDlgTabSensors420::IDC_LOW_LABEL,
    CDlgTabSensors420::IDC_FULL_LABEL,
    CDlgTabSensors420::IDC_CURRENT_ROW_LABEL,
    CDlgTabSensors420::IDC_ENG_ROW_LABEL,
    CDlgTabSensors420::IDC_LOW_CURRENT,
    CDlgTabSensors420::IDC_HIGH_CURRENT,
    CDlgTabSensors420::IDC_LOW_ENG,
    CDlgTabSensors420::IDC_HIGH_ENG,
    CDlgTabSensors420::IDC_LINKED,
    CDlgTabSensors420::IDC_TEMP_COMP,
    CDlgTabSensors420::IDC_TEMP_CAL_LABEL,
    CDlgTabSensors420::IDC_INIT_LABEL,
    CDlgTabSensors420::IDC_TEMP_CAL,
    CDlgTabSensors420::IDC_INIT,
    CDlgTabSensors420::IDC_DEGREES,
    CDlgTabSensors420::IDC_UNITS,
    CDlgTabSensors420::IDC_UNIT_TYPE,
    CDlgTabSensors420::IDC_INPUT,
    CDlgTabSensors420::IDC_OUTPUT,
    CDlgTabSensors420::IDC_TYPE_LABEL,
    CDlgTabSensors420::IDC_INPUT_LABEL,
    CDlgTabSensors420::IDC_OUTPUT_LABEL,
    CDlgTabSensors420::IDC_OFFSET_LABEL,
    CDlgTabSensors420::IDC_OFFSET,
    CDlgTabSensors420::IDC_MA_LABEL,
    CDlgTabSensors420::IDC_ENG_UNIT,
    CDlgTabSensors420::IDC_DELAY_LABEL,
    CDlgTabSensors420::IDC_DELAY,
    CDlgTabSensors420::IDC_FORMULA,
    CDlgTabSensors420::IDC_DISP_FORMAT,
};

// Picks the boxes that EnableIds also makes read-only. The range and coefficient lists mix labels
// with edit boxes, and EM_SETREADONLY has a meaning only for an edit control. A new number box in
// either list has to be added here too.
bool IsEdit(int id)
{
    switch (id) {
    case CDlgTabSensors420::IDC_BM:
    case CDlgTabSensors420::IDC_CZ:
    case CDlgTabSensors420::IDC_LOW_CURRENT:
    case CDlgTabSensors420::IDC_HIGH_CURRENT:
    case CDlgTabSensors420::IDC_LOW_ENG:
    case CDlgTabSensors420::IDC_HIGH_ENG:
        return true;
    default:
        return false;
    }
}

// The format must hold exactly one floating-point conversion, because the value is passed as a
// single double. With %.2f, 4 becomes 4.00.
CString Formatted(LPCTSTR format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

CDlgTabSensors420::CDlgTabSensors420(CWnd* pParent) : CSensorTabPage(IDD, pParent) {}

CDlgTabSensors420::~CDlgTabSensors420() = default;

// Runs in both directions. The controls are attached to their members at the first exchange, and
// after that only the two temperature numbers at the end move. The other boxes are written with
// SetDlgItemText and read as text, so UpdateData has no effect on them.
void CDlgTabSensors420::DoDataExchange(CDataExchange* pDX)
{
    CSensorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_THERM_TYPE, m_comboThermType);
    DDX_Control(pDX, IDC_UNIT_TYPE, m_comboUnitType);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_INPUT, m_comboInput);
    DDX_Control(pDX, IDC_NUMBER, m_staticNumber);
    DDX_Control(pDX, IDC_KIND, m_staticKind);
    DDX_Control(pDX, IDC_COEFFICIENT, m_radioCoefficient);
    DDX_Control(pDX, IDC_RANGE, m_radioRange);
    DDX_Control(pDX, IDC_ENG, m_checkEng);
    DDX_Control(pDX, IDC_SENSOR, m_comboSensor);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_DISP_FORMAT, m_btnDispFormat);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_FILE, m_btnFile);
    DDX_Control(pDX, IDC_ENG_UNIT, m_editEngUnit);
    DDX_Control(pDX, IDC_FAHRENHEIT, m_checkFahrenheit);
    DDX_Control(pDX, IDC_FORMULA, m_staticFormula);
    DDX_Control(pDX, IDC_CONFIG_TIME, m_staticConfigTime);
    DDX_Control(pDX, IDC_UNITS, m_groupUnits);
    DDX_Control(pDX, IDC_TEMP_COMP, m_checkTempComp);
    DDX_Control(pDX, IDC_LINKED, m_comboLinked);
    // A box that holds no number names itself and fails the exchange: the caller then stores nothing.
    sensor_pages::DDX_Number(pDX, IDC_TEMP_CAL, _T("T Cal"), m_fTempCal);
    sensor_pages::DDX_Number(pDX, IDC_INIT, _T("Init"), m_fTempInitial);
}

BOOL CDlgTabSensors420::OnInitDialog()
{
    // Has to come first: the data exchange during the base set-up attaches the control members,
    // and the calls below need their windows.
    CSensorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnApply, &m_btnDelete, &m_btnDispFormat, &m_btnAdd, &m_btnFile})
        b->SetFlat(FALSE, TRUE);
    // The taller screen's resource library: the combos take the page font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        // The cast gives the braced list a single element type. Without it the CAutoCompleteCombo
        // pointer would stop the compiler from deducing one.
        for (CComboBox* c : {&m_comboInput, &m_comboOutput, static_cast<CComboBox*>(&m_comboSensor), &m_comboThermType,
                             &m_comboUnitType, &m_comboLinked})
            c->SendMessage(WM_SETFONT, (WPARAM)m_font.m_font.GetSafeHandle(), TRUE);
    }
    // Stands outside the test above, so the kind badge takes the page font with either resource
    // library.
    m_staticKind.SendMessage(WM_SETFONT, (WPARAM)m_font.m_font.GetSafeHandle(), TRUE);
    m_comboThermType.ResetContent();
    for (LPCTSTR s : sensor_pages::kThermistorTypes)
        m_comboThermType.AddString(s);
    // Sets the radio buttons only. Which boxes are open is decided once a sensor is shown.
    SetInputMode(FALSE);
    // The Remove menu is not loaded here, because ReloadSensorList loads it afresh on each run
    // that finds sensors.
    m_menuFile.LoadMenu(IDM_FILE);
    m_menuAdd.LoadMenu(IDM_ADD);
    m_staticKind.SetBkColor(kWhite);
    m_editEngUnit.SetBkColor(kWhite);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTabSensors420::OnDestroy()
{
    CSensorTabPage::OnDestroy();
    // A popup menu does not belong to a window as a menu bar does, so it is not freed along with
    // the page. Destroying a menu that was not loaded, as m_menuRemove may be, does nothing.
    m_menuAdd.DestroyMenu();
    m_menuRemove.DestroyMenu();
    m_menuFile.DestroyMenu();
}

// Any kind other than a thermistor gets the 420 text. FillSensorCombo uses the result for display
// only and leaves the empty label in the record.
CString CDlgTabSensors420::DefaultLabel(int kind)
{
    return kind == SENSOR_THERMISTOR ? CString(_T("TH Sensor")) : CString(_T("420 Sensor"));
}

// A missing control gives an empty text, which _wtof then turns into 0.
CString CDlgTabSensors420::EditText(int id) const
{
    CString text;
    if (CWnd* w = GetDlgItem(id))
        w->GetWindowText(text);
    return text;
}

// ---- Reload and display -------------------------------------------------------------------------------------------

void CDlgTabSensors420::FillSensorCombo()
{
    // Typed text renames the entry at this index, so the link is cut before the entries go. A
    // caller that wants renaming sets it again after the fill.
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    m_nLastItem = -1;
    // The whole list: the logger's limit (MaxSensorNum) may exceed ten, and every sensor must stay reachable.
    for (int i = 0; i < (int)Working().GetSize(); ++i) {
        // Entries go in list order, since the page uses the combo index as the index into the
        // working list.
        const CSensorRecord* s = Working()[i];
        m_comboSensor.AddItem(s->SensorLabel.IsEmpty() ? DefaultLabel(s->SensorType) : s->SensorLabel);
        // Ends as the index of the last entry: three sensors give 2, and an empty list leaves -1.
        ++m_nLastItem;
    }
}

void CDlgTabSensors420::ReloadSensorList()
{
    m_nCurSel = 0;
    m_nGroupStart = 0;
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    m_nLastItem = -1;
    // The selection and the combo have been cleared by now, so without a logger or sensors the
    // page is left with an empty sensor combo and index 0.
    if (!m_pLogger || Working().GetSize() == 0)
        return;
    FillSensorCombo();
    m_comboSensor.SetCurSel(0);
    m_comboSensor.m_nEditIndex = 0; // typing renames the shown sensor
    // A CMenu must be empty before LoadMenu attaches a new handle, and this method runs more than
    // once in the life of the page.
    m_menuRemove.DestroyMenu();
    m_menuRemove.LoadMenu(IDM_REMOVE);
    RefreshPage(0);
    UpdateData(TRUE);
}

// The answer comes from the model's loopSensorsPage flag and not from a comparison with one type
// number, so it follows the model table.
BOOL CDlgTabSensors420::ServesLogger(int type)
{
    return LoggerModel(type).loopSensorsPage;
}

// Needs a logger, because m_pLogger is dereferenced below. It moves the combo selection but not
// m_nCurSel, which the store and the handlers use as their index, so the caller has to set that to
// the same entry.
void CDlgTabSensors420::RefreshPage(int index)
{
    m_comboSensor.SetCurSel(index);
    if (!ServesLogger(DeviceType())) {
        AfxMessageBox(_T("Unidentified logger"), MB_OK);
        return;
    }
    // The casts give the list one element type, because IDC_FILE is not part of this class's
    // control enum.
    for (int id : {(int)IDC_ADD, (int)IDC_DELETE, (int)IDC_REMOVE_MENU, (int)IDC_VERIFY, (int)IDC_FILE})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(TRUE);
    ShowSensor(index);
    m_staticConfigTime.SetWindowText(sensor_pages::ConfigTimeText(*m_pLogger));
    m_staticConfigTime.ShowWindow(SW_SHOW);
}

void CDlgTabSensors420::ShowSensor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    CString number;
    // The number on show counts from 1, so index 0 appears as 1.
    number.Format(_T("%d"), index + 1);
    m_staticNumber.SetWindowText(number);
    // The controls of the right kind are made visible first and filled afterwards. Types other
    // than these two, SENSOR_FIXED_VALUE included, have no view here and end in the notice.
    if (s->SensorType == SENSOR_CURRENT_LOOP) {
        ShowKindControls(FALSE);
        Show420Sensor(index);
    } else if (s->SensorType == SENSOR_THERMISTOR) {
        ShowKindControls(TRUE);
        ShowThermistor(index);
    } else {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    }
    UpdateData(FALSE);
}

// Changes visibility only; what is enabled stays with the Enable methods. A control in neither
// list, such as the sensor combo, remains visible for both kinds, so a new control that belongs to
// one kind must be added to the matching list.
void CDlgTabSensors420::ShowKindControls(BOOL thermistor)
{
    for (int id : {IDC_THERM_TYPE, IDC_FAHRENHEIT})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(thermistor ? SW_SHOW : SW_HIDE);
    for (int id : k420Controls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(thermistor ? SW_HIDE : SW_SHOW);
}

// The flag is inverted against EnableWindow: TRUE greys the controls and FALSE opens them. With
// readOnlyEdits set, the boxes named by IsEdit also follow the flag with their read-only state, so
// a box opened again accepts typing. Ids without a window are skipped.
void CDlgTabSensors420::EnableIds(std::initializer_list<int> ids, BOOL disable, BOOL readOnlyEdits)
{
    for (int id : ids) {
        CWnd* w = GetDlgItem(id);
        if (!w)
            continue;
        w->EnableWindow(!disable);
        if (readOnlyEdits && IsEdit(id))
            w->SendMessage(EM_SETREADONLY, (WPARAM)disable);
    }
}

// IDC_ENG is left out, so the user can switch conversion on again. The two row labels and
// IDC_ENG_UNIT are also in the range list, so whichever method runs last decides their state.
void CDlgTabSensors420::EnableConversionControls(BOOL disable)
{
    EnableIds({IDC_UNITS, IDC_RANGE, IDC_COEFFICIENT, IDC_CURRENT_ROW_LABEL, IDC_ENG_ROW_LABEL, IDC_ENG_UNIT,
               IDC_FORMULA, IDC_TEMP_COMP, IDC_TEMP_CAL_LABEL, IDC_INIT_LABEL, IDC_TEMP_CAL, IDC_INIT, IDC_LINKED},
              disable, FALSE);
}

void CDlgTabSensors420::EnableRangeControls(BOOL disable)
{
    EnableIds({IDC_RANGE_GROUP, IDC_LOW_LABEL, IDC_FULL_LABEL, IDC_CURRENT_ROW_LABEL, IDC_ENG_ROW_LABEL, IDC_MA_LABEL,
               IDC_ENG_UNIT, IDC_LOW_CURRENT, IDC_HIGH_CURRENT, IDC_LOW_ENG, IDC_HIGH_ENG},
              disable, TRUE);
}

void CDlgTabSensors420::EnableCoefficientControls(BOOL disable)
{
    EnableIds({IDC_COEFFICIENT_GROUP, IDC_BM_LABEL, IDC_CZ_LABEL, IDC_BM, IDC_CZ}, disable, TRUE);
}

// Both helpers take a disable flag, hence the negation: TRUE opens the range controls and greys
// the coefficients.
void CDlgTabSensors420::ApplyInputMode(BOOL range)
{
    EnableRangeControls(!range);
    EnableCoefficientControls(range);
}

// SetCheck sends no click notification, so the click handlers do not run and the open boxes stay
// as they were. Callers that change the mode of a shown sensor follow this with ApplyInputMode.
void CDlgTabSensors420::SetInputMode(BOOL range)
{
    m_radioRange.SetCheck(range ? BST_CHECKED : BST_UNCHECKED);
    m_radioCoefficient.SetCheck(range ? BST_UNCHECKED : BST_CHECKED);
}

// Reads the check box and not the record, so the box has to be set before this call.
void CDlgTabSensors420::SetFormula()
{
    m_staticFormula.SetWindowText(m_checkTempComp.GetCheck() == BST_CHECKED ? kFormulaTemp : kFormulaPlain);
}

void CDlgTabSensors420::FillUnitLists(int unitType)
{
    // The qualified name is needed: a plain FillUnitLists would find this member instead of the
    // shared function.
    sensor_pages::FillUnitLists(m_comboInput, m_comboOutput, unitType, Current().m_CustomUnits.m_Label);
}

// Works from the check boxes and combo selections, not from the record, so it has to run after
// they are set. The tests go from the outside in: no conversion means the values are still
// current, no unit choice means a nameless engineering unit, and only then does the selected unit
// count.
void CDlgTabSensors420::SetEngUnitText()
{
    CString text;
    const int type = m_comboUnitType.GetCurSel();
    if (m_checkEng.GetCheck() != BST_CHECKED) {
        text = _T("mA");
    } else if (m_groupUnits.GetCheck() != BST_CHECKED) {
        text = _T("EU");
    } else if (type == UNITS_CUSTOM) {
        text = Current().m_CustomUnits.m_Label;
    } else {
        // The engineering row is in the input unit. The unit names count in the output lists' order: the pressure
        // input entries kPa, psi, MPa are output units 0, 1 and 8; the other quantities list the same units first.
        int unit = m_comboInput.GetCurSel();
        // Input entries 0 and 1 keep their index, while 2 moves to the last output entry. This
        // holds only as long as MPa stays last in the pressure outputs.
        if (type == UNITS_PRESSURE && unit == 2)
            unit = (int)kUnitLists[UNITS_PRESSURE].outputs.size() - 1;
        // A combo without a selection returns -1, which gives an empty text here and no lookup.
        text = unit >= 0 ? m_pLogger->UnitName(type, unit) : CString();
    }
    m_editEngUnit.SetWindowText(text);
}

// The order of the steps matters: check boxes come before the texts derived from them, and the
// unit lists are filled before an entry is selected in them. The record is only read.
void CDlgTabSensors420::Show420Sensor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    const CCalibrationRecord& cal = s->m_Calibration;
    m_staticKind.SetWindowText(_T("420"));
    m_staticKind.SetTextColor(kBadge420);
    SetDlgItemText(IDC_LOW_CURRENT, Formatted(_T("%.2f"), cal.LowerReading));
    SetDlgItemText(IDC_HIGH_CURRENT, Formatted(_T("%.2f"), cal.UpperReading));
    SetDlgItemText(IDC_LOW_ENG, Formatted(_T("%.2f"), cal.LowerEngUnits));
    SetDlgItemText(IDC_HIGH_ENG, Formatted(_T("%.2f"), cal.UpperEngUnits));
    // Five significant digits are shown, so 1234.567 appears as 1.2346e+03.
    SetDlgItemText(IDC_BM, Formatted(_T("%.4e"), cal.LinearCal));
    SetDlgItemText(IDC_CZ, Formatted(_T("%.4e"), cal.LinearZero));
    // These two reach their boxes through the UpdateData(FALSE) further down, not here.
    m_fTempCal = cal.TempCal;
    m_fTempInitial = cal.TempInitial;

    // Any nonzero value selects the range mode. The enable flags read below count as on only when
    // they are exactly 1.
    const BOOL range = cal.PolyConversion != 0;
    SetInputMode(range);
    ApplyInputMode(range);
    // A custom unit the logger does not offer shows as conversion off; the record changes only when stored.
    const BOOL eng = cal.EnableEng == 1 && !(!CustomUnitsSupported() && cal.UnitsType > UNITS_INCLINE);
    if (!eng) {
        m_checkEng.SetCheck(BST_UNCHECKED);
        // With conversion off, both input groups are greyed whatever the mode is, which undoes the
        // ApplyInputMode call above. The radio buttons still show the stored mode.
        EnableConversionControls(TRUE);
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
        m_groupUnits.SetCheck(BST_UNCHECKED);
    } else {
        m_checkEng.SetCheck(BST_CHECKED);
        // Must come before ApplyInputMode. It opens the row labels and the unit box, which the
        // coefficient mode has to grey again; in the reverse order they would stay open.
        EnableConversionControls(FALSE);
        ApplyInputMode(range);
        m_groupUnits.SetCheck(cal.EnableUnits == 1 ? BST_CHECKED : BST_UNCHECKED);
    }

    m_checkTempComp.SetCheck(cal.EnableTemp == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetFormula();
    FillLinkedThermistorList(index);

    const BOOL custom = CustomUnitsSupported();
    m_comboUnitType.ResetContent();
    // The combo index serves as the unit type throughout the page, so the types go in without
    // gaps, starting from UNITS_PRESSURE.
    for (int t = UNITS_PRESSURE; t <= (custom ? UNITS_CUSTOM : UNITS_TEMPERATURE); ++t)
        m_comboUnitType.AddString(kUnitLists[t].type);
    // Without custom units, a negative type or one from UNITS_INCLINE upwards has no entry to
    // select. The page then shows pressure with the first input and output units.
    const BOOL typeShown = custom || (cal.UnitsType >= 0 && cal.UnitsType < UNITS_INCLINE);
    m_comboUnitType.SetCurSel(typeShown ? cal.UnitsType : UNITS_PRESSURE);
    // Lifts the lock that the handlers put on the input list for a custom unit, which may be left
    // over from the sensor shown before.
    m_comboInput.EnableWindow(TRUE);
    FillUnitLists(typeShown ? cal.UnitsType : UNITS_PRESSURE);
    if (typeShown) {
        m_comboInput.SetCurSel(cal.UnitsInput);
        m_comboOutput.SetCurSel(cal.UnitsOutput);
        // The offset is stored in the output unit, so this is the unit that OnSelchangeOutputUnit
        // must convert from at the next change.
        m_nOutputUnit = cal.UnitsOutput;
    } else {
        m_comboInput.SetCurSel(0);
        m_comboOutput.SetCurSel(0);
        m_nOutputUnit = 0;
    }
    if (m_comboUnitType.GetCurSel() == UNITS_CUSTOM)
        m_nOutputUnit = -1; // a stored custom offset is in the custom unit already
    SetDlgItemText(IDC_OFFSET, Formatted(_T("%.5e"), cal.UnitsOffset));
    UpdateData(FALSE);
    SetEngUnitText();
    // The record counts the delay in steps of 0.05 s: 20 steps show as 1.00 and 240 as 12.00.
    SetDlgItemText(IDC_DELAY, Formatted(_T("%.2f"), s->ReadingDelay * 0.05));
    UpdateData(FALSE);
}

void CDlgTabSensors420::ShowThermistor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    m_staticKind.SetWindowText(_T("TH"));
    m_staticKind.SetTextColor(kBadgeTH);
    // Qualified because the shared function has the same name as this member, which would
    // otherwise hide it.
    sensor_pages::ShowThermistor(*s, m_comboThermType, m_checkFahrenheit);
    UpdateData(FALSE);
}

// The list is emptied before the type is tested, so an index outside the list or a thermistor
// leaves no choices from the sensor shown before.
void CDlgTabSensors420::FillLinkedThermistorList(int index)
{
    m_comboLinked.ResetContent();
    const CSensorRecord* s = SensorAt(index);
    if (s && (s->SensorType == SENSOR_CURRENT_LOOP || s->SensorType == SENSOR_FIXED_VALUE))
        sensor_pages::FillThermistorChoices(m_comboLinked, Working(), s->LinkedChannel);
}

// ---- Control handlers ---------------------------------------------------------------------------------------------

void CDlgTabSensors420::OnSelchangeSensor()
{
    // A box that holds no number keeps its sensor on show (the box has said why): choosing another one would lose the
    // typed values.
    if (!UpdateData(TRUE)) {
        // The combo has already moved to the new entry when this handler runs, so the old
        // selection must be put back to match the controls.
        m_comboSensor.SetCurSel(m_nCurSel);
        return;
    }
    // m_nCurSel still names the sensor being left, and only the next line moves it. Going from
    // entry 0 to entry 2 stores the controls into 0 and then shows 2; taking the new selection
    // first would write the old values into the wrong record.
    StoreSensorControls(m_nCurSel + m_nGroupStart); // a refusal has shown its message; the change goes on
    m_nCurSel = m_comboSensor.GetCurSel();
    // The combo reports -1 when no entry is selected, and the page then falls back to the first
    // sensor.
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    ShowSensor(m_nCurSel + m_nGroupStart);
    UpdateData(FALSE);
}

// Changes the controls only; the record's own mode is left alone here.
void CDlgTabSensors420::OnBnClickedCoefficientInput()
{
    SetInputMode(FALSE);
    ApplyInputMode(FALSE);
    Invalidate();
}

void CDlgTabSensors420::OnBnClickedRangeInput()
{
    SetInputMode(TRUE);
    ApplyInputMode(TRUE);
    Invalidate();
}

void CDlgTabSensors420::OnBnClickedEng()
{
    UpdateData(TRUE);
    if (m_checkEng.GetCheck() != BST_CHECKED) {
        EnableRangeControls(TRUE);
        EnableCoefficientControls(TRUE);
        EnableConversionControls(TRUE);
        // Unticking the units group as well keeps a unit choice from standing without a
        // conversion.
        m_groupUnits.SetCheck(BST_UNCHECKED);
    } else {
        // Opens the shared row labels first, so that ApplyInputMode below can grey them again in
        // the coefficient mode.
        EnableConversionControls(FALSE);
        // The input mode of the shown sensor as the working list holds it: a sensor added on the page has no entry
        // in the list as read.
        const CSensorRecord* s = SensorAt(m_nCurSel + m_nGroupStart);
        const BOOL range = s && s->m_Calibration.PolyConversion != 0;
        SetInputMode(range);
        ApplyInputMode(range);
        // A custom unit offers no choice of input unit, so its list is closed again.
        if (m_groupUnits.GetCheck() == BST_CHECKED && m_comboUnitType.GetCurSel() == UNITS_CUSTOM)
            m_comboInput.EnableWindow(FALSE);
    }
    SetEngUnitText();
    UpdateData(FALSE);
    Invalidate();
}

// Closes the input list when the custom unit is in use. OnSelchangeUnitType opens it again when
// another type is chosen.
void CDlgTabSensors420::OnBnClickedUnits()
{
    if (m_groupUnits.GetCheck() == BST_CHECKED && m_comboUnitType.GetCurSel() == UNITS_CUSTOM)
        m_comboInput.EnableWindow(FALSE);
    SetEngUnitText();
}

void CDlgTabSensors420::OnBnClickedTempComp()
{
    SetFormula();
    Invalidate();
}

void CDlgTabSensors420::OnSelchangeUnitType()
{
    m_comboInput.EnableWindow(TRUE);
    const int type = m_comboUnitType.GetCurSel();
    // The lists depend on the type, so they are refilled before their first entries are selected.
    FillUnitLists(type);
    m_comboInput.SetCurSel(0);
    m_comboOutput.SetCurSel(0);
    UpdateData(TRUE);
    // The number in the offset box is left as typed and counts from now on as being in the first
    // output unit. For the custom type the value is 0 and not -1, so that the first choice of the
    // custom entry still scales the offset once.
    m_nOutputUnit = type != UNITS_CUSTOM ? m_comboOutput.GetCurSel() : 0;
    if (m_checkEng.GetCheck() == BST_CHECKED && m_groupUnits.GetCheck() == BST_CHECKED)
        SetEngUnitText();
}

void CDlgTabSensors420::OnSelchangeInputUnit()
{
    // Only the unit name beside the engineering row follows the new choice; the numbers in the row
    // are not converted.
    UpdateData(TRUE);
    SetEngUnitText();
}

void CDlgTabSensors420::OnSelchangeOutputUnit()
{
    UpdateData(TRUE);
    // The offset and m_nOutputUnit move together or not at all. With conversion or units off both
    // stay, so the remembered unit still describes the number in the box.
    const BOOL eng = m_checkEng.GetCheck() == BST_CHECKED;
    const BOOL units = m_groupUnits.GetCheck() == BST_CHECKED;
    if (eng && units) {
        const int type = m_comboUnitType.GetCurSel();
        const int to = m_comboOutput.GetCurSel();
        const float offset = static_cast<float>(_wtof(EditText(IDC_OFFSET)));
        if (type == UNITS_CUSTOM) {
            // The custom unit has one entry: choosing it again must not scale the offset again.
            if (m_nOutputUnit != -1)
                SetDlgItemText(IDC_OFFSET, Formatted(_T("%.3e"), offset * (double)Current().m_CustomUnits.m_Factor));
            // With an offset of 2 and a factor of 10, the first choice writes 2.000e+01 and sets
            // -1; a second choice finds -1 and leaves the box alone.
            m_nOutputUnit = -1; // the offset is in the custom unit now
        } else if (to >= 0) {
            // The offset follows the output unit; both indexes count in the output list's order.
            float converted = offset;
            // For pressure and distance the logger supplies a factor: 100 with a factor of 0.145
            // becomes 1.450e+01. The other quantities hand the value itself to ConvertUnits. The
            // index to convert from is a real one here, because OnSelchangeUnitType replaces the
            // -1 of the custom unit.
            if (type == UNITS_PRESSURE || type == UNITS_DISTANCE)
                converted =
                    static_cast<float>((double)offset * m_pLogger->UnitConversionFactor(type, m_nOutputUnit, to));
            else
                converted = CDataConverter::ConvertUnits(offset, type, m_nOutputUnit, to);
            SetDlgItemText(IDC_OFFSET, Formatted(_T("%.3e"), converted));
            // Without this step the next change would convert from the wrong unit. That change
            // starts from the text just written, which holds four significant digits.
            m_nOutputUnit = to;
        }
    }
    SetEngUnitText();
    UpdateData(FALSE);
}

void CDlgTabSensors420::OnBnClickedDispFormat()
{
    EditDisplayFormat(m_nCurSel + m_nGroupStart);
}

void CDlgTabSensors420::OnBnClickedVerify()
{
    if (!m_pLogger)
        return;
    // The dialog is a member and outlives a single showing, so it gets the page's current logger
    // before each run.
    m_dlgVerify.m_pLogger = m_pLogger;
    m_dlgVerify.DoModal();
}
