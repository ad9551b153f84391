/*
 * Loads one sensor's calibration record into the dialog, keeps the fields consistent while they
 * are edited, and writes the record back on OK. The type row picks a family, FillUnitLists fills
 * both unit lists for it, and the family it returns is kept in m_nShownFamily, which the unit
 * name, the enabling and the offset conversion rely on. FollowOutputUnit compares the output
 * selection with m_nOutputUnit to rescale the offset. The lists have to be filled before a
 * selection is set, and the check boxes and selections set before EnableFields and ShowOffsetUnit
 * run.
 */
#include "ui/tools/DlgModBusNodeCal.h"

#include <initializer_list>

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "ui/sensors/SensorPageShared.h"

IMPLEMENT_DYNAMIC(CDlgModBusNodeCal, CDialog)

BEGIN_MESSAGE_MAP(CDlgModBusNodeCal, CDialog)
ON_CBN_SELCHANGE(IDC_TYPE, &CDlgModBusNodeCal::OnSelchangeType)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgModBusNodeCal::OnSelchangeOutput)
ON_CBN_SELCHANGE(IDC_INPUT, &CDlgModBusNodeCal::OnSelchangeInput)
ON_BN_CLICKED(IDC_ENG, &CDlgModBusNodeCal::OnBnClickedEng)
ON_BN_CLICKED(IDC_UNITS, &CDlgModBusNodeCal::OnBnClickedUnits)
END_MESSAGE_MAP()

namespace {

// Row for row the same order as kTypeFamilies. Custom must stay last, since OnInitDialog hides it
// by adding one row fewer.
const LPCTSTR kTypeNames[] = {_T("Pressure"), _T("Distance"), _T("Force"), _T("Strain"), _T("Incline"), _T("Custom")};
constexpr int kCustomRow = 5;
constexpr int kMaxLabel = 15;
const COLORREF kTagColour = RGB(0, 255, 64);

// The unit lists of a family, in the order UnitsInput and UnitsOutput index them, and the names the offset's unit
// field gives the outputs (spelled as the logger's own tools print them).
struct UnitLists {
    int family;
    std::initializer_list<LPCTSTR> inputs;
    std::initializer_list<LPCTSTR> outputs;
    std::initializer_list<LPCTSTR> offsetNames;
};
// Pressure must stay first: ListsOf falls back to entry 0 and FillUnitLists recognises the
// fallback by its address. The record stores list positions, so a new order would change what
// saved records mean; for Pressure, position 2 is MPa as input but atm as output.
const UnitLists kLists[] = {
    {UNITS_PRESSURE,
     {_T("kPa"), _T("psi"), _T("MPa"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O")},
     {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O"), _T("MPa")},
     {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H20"), _T("ft H20"), _T("mm H20"), _T("m H20"), _T("MPA")}},
    {UNITS_DISTANCE,
     {_T("mm")},
     {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")},
     {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")}},
    {UNITS_FORCE,
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")},
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")},
     {_T("kips      "), _T("kN        "), _T("ton US    "), _T("ton Metric")}},
    {UNITS_STRAIN, {_T("uE")}, {_T("uE")}, {_T("uE")}},
    {UNITS_INCLINE,
     {_T("degrees"), _T("radians"), _T("sin()")},
     {_T("degrees"), _T("radians"), _T("sin()")},
     {_T("deg"), _T("rad"), _T("sin()")}},
};

const UnitLists& ListsOf(int family)
{
    for (const UnitLists& l : kLists)
        if (l.family == family)
            return l;
    return kLists[0];
}

// Family 5 sits in row 4. A family without a row, such as 4, or one beyond the rows shown gives
// row 0, Pressure.
int RowOfFamily(int family, int rows)
{
    for (int r = 0; r < rows; ++r)
        if (CDlgModBusNodeCal::kTypeFamilies[r] == family)
            return r;
    return 0;
}

} // namespace

CDlgModBusNodeCal::CDlgModBusNodeCal(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

CDlgModBusNodeCal::~CDlgModBusNodeCal() = default;

void CDlgModBusNodeCal::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENG, m_chkEng);
    DDX_Control(pDX, IDC_UNITS, m_groupUnits);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
    DDX_Control(pDX, IDC_INPUT, m_comboInput);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_TAG, m_staticTag);
}

CString CDlgModBusNodeCal::CustomLabel() const
{
    return m_pLogger ? m_pLogger->m_CurrentRecord.m_CustomUnits.m_Label : CString(sensor_pages::kUnsupported);
}

// Without a logger CustomLabel returns the unsupported text, so this is FALSE. An empty label
// counts as supported; it only means that FillUnitLists has no custom unit to show.
BOOL CDlgModBusNodeCal::CustomSupported() const
{
    return CustomLabel() != sensor_pages::kUnsupported;
}

int CDlgModBusNodeCal::SelectedFamily() const
{
    const int row = m_comboType.GetCurSel();
    return row >= 0 && row <= kCustomRow ? kTypeFamilies[row] : UNITS_PRESSURE;
}

BOOL CDlgModBusNodeCal::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without a sensor the fields stay unfilled, and OnOK then ends the dialog as cancelled.
    if (!m_pSensor)
        return TRUE;
    const CSensorRecord& s = *m_pSensor;
    const CCalibrationRecord& cal = s.m_Calibration;
    CString text;
    for (int id : {IDC_NODE_COUNT, IDC_TAG})
        if (CWnd* w = GetDlgItem(id))
            w->SendMessage(WM_SETFONT, (WPARAM)m_fontHeader.m_font.GetSafeHandle(), FALSE);
    text.Format(_T("%d"), m_pLogger ? m_pLogger->m_CurrentRecord.m_BusNodeCount : 0);
    SetDlgItemText(IDC_NODE_COUNT, text);
    m_staticTag.SetTextColor(kTagColour);
    m_staticTag.SetWindowText(_T("MBUS"));
    text = s.SensorLabel.Left(kMaxLabel);
    if (text.IsEmpty())
        text = s.ModBusDataType == 1 ? _T(" Integers") : (s.ModBusDataType == 2 ? _T(" Floats") : _T("Unknown"));
    SetDlgItemText(IDC_LABEL, text);
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        for (CComboBox* c : {&m_comboType, &m_comboInput, &m_comboOutput})
            c->SendMessage(WM_SETFONT, (WPARAM)m_fontLists.m_font.GetSafeHandle(), FALSE);

    // A family this firmware cannot convert is shown as Pressure with engineering units off; the record keeps its
    // values unless OK stores what is shown.
    const BOOL custom = CustomSupported();
    // The custom label decides for Incline as well as for Custom: when it is the unsupported text,
    // each family above UNITS_TEMPERATURE is refused.
    const BOOL unsupported = !custom && cal.UnitsType > UNITS_TEMPERATURE;
    const BOOL eng = cal.EnableEng == 1 && !unsupported;
    m_chkEng.SetCheck(eng ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_CAL_FACTOR, sensor_pages::FloatText(cal.LinearCal));
    SetDlgItemText(IDC_ZERO, sensor_pages::FloatText(cal.LinearZero));
    m_groupUnits.SetCheck(eng && cal.EnableUnits == 1 ? BST_CHECKED : BST_UNCHECKED);

    m_comboType.ResetContent();
    const int rows = custom ? kCustomRow + 1 : kCustomRow;
    for (int r = 0; r < rows; ++r)
        m_comboType.AddString(kTypeNames[r]);
    const int family = unsupported ? UNITS_PRESSURE : cal.UnitsType;
    m_comboType.SetCurSel(RowOfFamily(family, rows));
    m_nShownFamily = FillUnitLists(SelectedFamily());
    // Positions stored for a family that is not shown mean nothing in Pressure's lists, so both
    // start at 0.
    const BOOL keepUnits = custom || cal.UnitsType < UNITS_INCLINE;
    const int input = keepUnits ? cal.UnitsInput : 0;
    const int output = keepUnits ? cal.UnitsOutput : 0;
    // A stored position outside the list falls back to 0: output 7 in Distance's five units
    // selects mm.
    m_comboInput.SetCurSel(input >= 0 && input < m_comboInput.GetCount() ? input : 0);
    m_comboOutput.SetCurSel(output >= 0 && output < m_comboOutput.GetCount() ? output : 0);
    m_nOutputUnit = m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel();
    m_bCustomScaled = TRUE; // a stored offset is in its stored unit
    SetDlgItemText(IDC_OFFSET, sensor_pages::FloatText(unsupported ? 0.0f : cal.UnitsOffset));
    EnableFields();
    ShowOffsetUnit();
    if (unsupported)
        AfxMessageBox(_T("Units unsupported in this firmware."), MB_OK);
    return TRUE;
}

int CDlgModBusNodeCal::FillUnitLists(int family)
{
    m_comboInput.ResetContent();
    m_comboOutput.ResetContent();
    const CString label = CustomLabel();
    const BOOL custom = CustomSupported();
    // The custom unit is shown only with a label that is not empty and holds no space; otherwise
    // Pressure's lists stand in. The input list stays empty for it.
    if (family == UNITS_CUSTOM && custom && !label.IsEmpty() && label.Find(_T(' ')) < 0) {
        m_comboOutput.AddString(label);
        m_comboInput.EnableWindow(FALSE);
        return UNITS_CUSTOM;
    }
    int shown = family;
    // Three cases end at Pressure: Custom without a usable label, Incline without custom-unit
    // support, and a family for which ListsOf gives entry 0, be it Pressure itself or one without
    // lists.
    if (family == UNITS_CUSTOM || (family == UNITS_INCLINE && !custom) || &ListsOf(family) == &kLists[0])
        shown = UNITS_PRESSURE;
    const UnitLists& lists = ListsOf(shown);
    for (LPCTSTR u : lists.inputs)
        m_comboInput.AddString(u);
    for (LPCTSTR u : lists.outputs)
        m_comboOutput.AddString(u);
    return shown;
}

CString CDlgModBusNodeCal::OutputUnitName() const
{
    if (m_nShownFamily == UNITS_CUSTOM)
        return CustomLabel();
    const UnitLists& lists = ListsOf(m_nShownFamily);
    const int unit = m_comboOutput.GetCurSel();
    if (unit < 0 || unit >= (int)lists.offsetNames.size())
        return CString();
    return lists.offsetNames.begin()[unit];
}

void CDlgModBusNodeCal::ShowOffsetUnit()
{
    if (m_chkEng.GetCheck() != BST_CHECKED)
        SetDlgItemText(IDC_OFFSET_UNIT, _T("B"));
    else if (m_groupUnits.GetCheck() != BST_CHECKED)
        SetDlgItemText(IDC_OFFSET_UNIT, _T("EU"));
    else
        SetDlgItemText(IDC_OFFSET_UNIT, OutputUnitName());
}

void CDlgModBusNodeCal::EnableFields()
{
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    const BOOL units = eng && m_groupUnits.GetCheck() == BST_CHECKED;
    for (int id : {IDC_CAL_LABEL, IDC_ZERO_LABEL, IDC_CAL_FACTOR, IDC_ZERO})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(eng);
    m_groupUnits.EnableWindow(eng);
    m_groupUnits.m_checkBox.EnableWindow(eng);
    // This loop enables IDC_INPUT too, so the custom-unit case that disables it has to come after.
    for (int id : {IDC_TYPE_LABEL, IDC_TYPE, IDC_INPUT_LABEL, IDC_INPUT, IDC_OUTPUT_LABEL, IDC_OUTPUT, IDC_OFFSET_LABEL,
                   IDC_OFFSET, IDC_OFFSET_UNIT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(units);
    // The custom unit has no input unit.
    if (m_nShownFamily == UNITS_CUSTOM)
        m_comboInput.EnableWindow(FALSE);
}

void CDlgModBusNodeCal::FollowOutputUnit()
{
    if (m_chkEng.GetCheck() != BST_CHECKED || m_groupUnits.GetCheck() != BST_CHECKED)
        return;
    double offset = 0.0;
    if (!sensor_pages::EditNumber(GetDlgItem(IDC_OFFSET), &offset))
        return;
    double factor = 1.0;
    if (m_nShownFamily == UNITS_CUSTOM) {
        // Into the custom unit once; later clicks find it there already.
        if (!m_bCustomScaled && m_pLogger)
            factor = m_pLogger->m_CurrentRecord.m_CustomUnits.m_Factor;
        m_bCustomScaled = TRUE;
        m_nOutputUnit = 0;
    } else {
        const int to = m_comboOutput.GetCurSel();
        // The same unit again must not rescale the number: the handlers of both check boxes call
        // this too, without a change of unit.
        if (to < 0 || to == m_nOutputUnit)
            return;
        // The factor leads from the unit the number is in to the one selected. Without a logger,
        // or with a factor that is not above 0, the number stands as it is.
        const double f = m_pLogger ? m_pLogger->UnitConversionFactor(m_nShownFamily, m_nOutputUnit, to) : 0.0;
        if (f > 0.0)
            factor = f;
        m_nOutputUnit = to;
    }
    // Returning here keeps the digits as typed instead of rewriting them in the format below.
    if (factor == 1.0)
        return;
    CString text;
    // Four significant digits remain, and OK stores what the field shows: 123.456 with a factor of
    // 10 is shown as 1.235 times 10 to the power 3, so 1235 is stored and not 1234.56.
    text.Format(_T("%.3e"), offset * factor);
    SetDlgItemText(IDC_OFFSET, text);
}

void CDlgModBusNodeCal::OnSelchangeType()
{
    // FillUnitLists disables the input list for the custom unit, so it is enabled first for the
    // other families; EnableFields below settles the final state.
    m_comboInput.EnableWindow(TRUE);
    m_nShownFamily = FillUnitLists(SelectedFamily());
    m_comboInput.SetCurSel(0);
    m_comboOutput.SetCurSel(0);
    m_nOutputUnit = 0;
    // Another quantity: the number typed is taken as it stands in the new unit.
    m_bCustomScaled = m_nShownFamily == UNITS_CUSTOM;
    EnableFields();
    ShowOffsetUnit();
}

void CDlgModBusNodeCal::OnSelchangeOutput()
{
    FollowOutputUnit();
    ShowOffsetUnit();
}

void CDlgModBusNodeCal::OnSelchangeInput()
{
    // The offset is in the output unit, so a new input unit leaves the number alone.
    ShowOffsetUnit();
}

void CDlgModBusNodeCal::OnBnClickedEng()
{
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    // Switching engineering units on or off takes the units conversion with it, so this has to be
    // set before EnableFields reads both.
    m_groupUnits.SetCheck(eng ? BST_CHECKED : BST_UNCHECKED);
    EnableFields();
    if (eng) {
        FollowOutputUnit();
        ShowOffsetUnit();
    }
}

void CDlgModBusNodeCal::OnBnClickedUnits()
{
    EnableFields();
    FollowOutputUnit();
    ShowOffsetUnit();
}

void CDlgModBusNodeCal::OnOK()
{
    if (!m_pSensor) {
        EndDialog(IDCANCEL);
        return;
    }
    double factor = 0.0, zero = 0.0, offset = 0.0;
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    // The edits go into locals and the record is not touched until they are accepted, so a refusal
    // leaves it whole.
    if (!sensor_pages::ReadCalibrationEdits(GetDlgItem(IDC_CAL_FACTOR), GetDlgItem(IDC_ZERO), GetDlgItem(IDC_OFFSET),
                                            eng, m_msgBox, &factor, &zero, &offset))
        return;
    CCalibrationRecord& cal = m_pSensor->m_Calibration;
    cal.EnableEng = eng ? 1 : 0;
    cal.LinearCal = static_cast<float>(factor);
    cal.LinearZero = static_cast<float>(zero);
    // Without engineering units the conversion is cleared, while the factor and zero reading above
    // are kept.
    if (!eng) {
        cal.EnableUnits = cal.UnitsType = cal.UnitsInput = cal.UnitsOutput = 0;
        cal.UnitsOffset = 0.0f;
    } else {
        const int family = SelectedFamily();
        cal.UnitsType = family;
        const BOOL custom = family == UNITS_CUSTOM;
        // A custom unit has no position to store, and a missing selection is -1; both are stored
        // as 0.
        cal.UnitsInput = custom || m_comboInput.GetCurSel() < 0 ? 0 : m_comboInput.GetCurSel();
        cal.UnitsOutput = custom || m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel();
        cal.UnitsOffset = static_cast<float>(offset);
        // The family, units and offset are stored even with the conversion off, so they show again
        // the next time.
        cal.EnableUnits = m_groupUnits.GetCheck() == BST_CHECKED ? 1 : 0;
    }
    m_pSensor->m_MonitorUnitsOn = cal.EnableEng;
    // This flag belongs to the logger's record and not to the channel, so OK for another channel
    // overwrites it.
    if (m_pLogger)
        m_pLogger->m_CurrentRecord.m_bEngDisplay = cal.EnableEng;
    EndDialog(IDOK);
}
