/*
 * Edits the calibration of one tilt entry in the logger's m_DesiredBusSensors; the values being
 * edited live in the controls alone. ShowEntry fills the controls and remembers the index, and
 * SaveEntry checks the edits before it writes them back; losing the focus saves the remembered
 * entry when the owner's mode asks for it. The Type row decides the output list, and the two
 * selections together decide which fields are enabled and which unit stands beside the offset. A
 * change of type therefore runs in a fixed order: list, selection, enabling, unit. Without
 * m_pLogger, showing and saving do nothing.
 */
#include "ui/tools/DlgVQBusTiltTab.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "ui/sensors/SensorPageShared.h"
#include "ui/tools/DlgVQBusThermTab.h"

IMPLEMENT_DYNAMIC(CDlgVQBusTiltTab, CDialog)

BEGIN_MESSAGE_MAP(CDlgVQBusTiltTab, CDialog)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_BN_CLICKED(IDC_ENG, &CDlgVQBusTiltTab::OnBnClickedEng)
ON_CBN_SELCHANGE(IDC_TYPE, &CDlgVQBusTiltTab::OnCbnSelchangeType)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgVQBusTiltTab::OnCbnSelchangeOutput)
END_MESSAGE_MAP()

namespace {

const COLORREF kTiltColour = RGB(128, 0, 255);
const COLORREF kTempColour = RGB(0, 255, 64);
const COLORREF kWhite = RGB(255, 255, 255);
constexpr int kSinInput = 2; ///< UnitsInput of a tilt entry: sin()
// Position of "mm/m" in kInclineUnits; it has to move with that entry.
constexpr int kMillimetresPerMetre = 3;

// Indexed by the TYPE_ROW_ values: SaveEntry turns the selected row into the stored UnitsType
// through this table, so both orders must agree.
const int kRowFamilies[] = {UNITS_DISTANCE, UNITS_INCLINE, UNITS_CUSTOM};
// The position in the list is what SaveEntry stores as UnitsOutput, so reordering would change the
// meaning of saved entries: "m" is stored as 2.
const LPCTSTR kDistanceUnits[] = {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")};
const LPCTSTR kInclineUnits[] = {_T("degrees"), _T("radians"), _T("sin()"), _T("mm/m")};
// Short forms for the field beside the offset, parallel to kInclineUnits because both are indexed
// by the same selection.
const LPCTSTR kInclineNames[] = {_T("deg"), _T("rad"), _T("sin()"), _T("mm/m")};

} // namespace

CDlgVQBusTiltTab::CDlgVQBusTiltTab(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

CDlgVQBusTiltTab::~CDlgVQBusTiltTab() = default;

void CDlgVQBusTiltTab::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENG, m_chkEng);
    DDX_Control(pDX, IDC_UNITS, m_chkUnits);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_KIND, m_staticKind);
    DDX_Control(pDX, IDC_NODE_INFO, m_staticInfo);
}

BOOL CDlgVQBusTiltTab::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_staticInfo.SetBkColor(kWhite);
    // Neutral values that stand until ShowEntry fills in those of an entry.
    SetDlgItemText(IDC_CAL_FACTOR, _T("1"));
    SetDlgItemText(IDC_ZERO, _T("0"));
    SetDlgItemText(IDC_INPUT_UNIT, _T("Sin (Angle)"));
    SetDlgItemText(IDC_LAST_UPDATE, _T("- - -"));
    return TRUE;
}

BOOL CDlgVQBusTiltTab::PreTranslateMessage(MSG* pMsg)
{
    SwallowDialogKeys(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

CString CDlgVQBusTiltTab::CustomLabel() const
{
    // With no logger the answer is the unsupported marker, so CustomSupported is FALSE as well.
    return m_pLogger ? m_pLogger->m_CurrentRecord.m_CustomUnits.m_Label : CString(sensor_pages::kUnsupported);
}

BOOL CDlgVQBusTiltTab::CustomSupported() const
{
    return CustomLabel() != sensor_pages::kUnsupported;
}

void CDlgVQBusTiltTab::FillOutputs(int typeRow)
{
    m_comboOutput.ResetContent();
    const CString label = CustomLabel();
    // A custom label is offered only if it is a single word: an empty label, or one with a space
    // in it, falls through to the distance list like an unknown row.
    if (typeRow == TYPE_ROW_INCLINE) {
        for (LPCTSTR u : kInclineUnits)
            m_comboOutput.AddString(u);
    } else if (typeRow == TYPE_ROW_CUSTOM && CustomSupported() && !label.IsEmpty() && label.Find(_T(' ')) < 0) {
        m_comboOutput.AddString(label);
    } else {
        for (LPCTSTR u : kDistanceUnits)
            m_comboOutput.AddString(u);
    }
}

void CDlgVQBusTiltTab::ShowOffsetUnit()
{
    const int row = m_comboType.GetCurSel();
    const int unit = m_comboOutput.GetCurSel();
    CString name;
    if (row == TYPE_ROW_CUSTOM)
        name = CustomLabel();
    else if (row == TYPE_ROW_INCLINE && unit >= 0 && unit < 4)
        name = kInclineNames[unit];
    else if (unit >= 0 && unit < 5)
        name = kDistanceUnits[unit];
    // With engineering units off the offset field shows "B", whatever type and output are
    // selected.
    SetDlgItemText(IDC_OFFSET_UNIT, m_chkEng.GetCheck() == BST_CHECKED ? name : CString(_T("B")));
}

void CDlgVQBusTiltTab::EnableFields()
{
    // Works from the current selections, so callers must set the type and output rows first.
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    // Readings in mm/m come from the tilt alone: no linear calibration and no offset apply to them.
    const BOOL perMetre =
        m_comboType.GetCurSel() == TYPE_ROW_INCLINE && m_comboOutput.GetCurSel() == kMillimetresPerMetre;
    for (int id : {IDC_CAL_LABEL, IDC_ZERO_LABEL, IDC_CAL_FACTOR, IDC_ZERO})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(eng && !perMetre);
    // These depend on the engineering box alone. Were they also disabled for mm/m, the user could
    // not choose another output again.
    for (int id : {IDC_UNITS, IDC_TYPE_LABEL, IDC_TYPE, IDC_INPUT_LABEL, IDC_INPUT_UNIT, IDC_OUTPUT_LABEL, IDC_OUTPUT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(eng);
    for (int id : {IDC_OFFSET_LABEL, IDC_OFFSET, IDC_OFFSET_UNIT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(eng && !perMetre);
}

void CDlgVQBusTiltTab::ShowEntry(int index)
{
    // A bad index returns before m_nEntry changes, so a later save on leaving still goes to the
    // entry shown before.
    if (!m_pLogger || index < 0 || index >= (int)m_pLogger->m_DesiredBusSensors.GetSize())
        return;
    m_nEntry = index;
    const CSensorRecord& s = *m_pLogger->m_DesiredBusSensors[index];
    const CCalibrationRecord& cal = s.m_Calibration;
    CString text;
    text.Format(_T("%d"), m_pLogger->m_CurrentRecord.m_BusNodeCount);
    SetDlgItemText(IDC_NODE_COUNT, text);
    switch (s.SensorType) {
    case SENSOR_BUS_TILT_A:
        m_staticKind.SetTextColor(kTiltColour);
        m_staticKind.SetWindowText(_T("IPI A"));
        break;
    case SENSOR_BUS_TILT_B:
        m_staticKind.SetTextColor(kTiltColour);
        m_staticKind.SetWindowText(_T("IPI B"));
        break;
    case SENSOR_BUS_TILT_TEMP:
        m_staticKind.SetTextColor(kTempColour);
        m_staticKind.SetWindowText(_T("IPI T"));
        break;
    default:
        m_staticKind.SetTextColor(RGB(0, 0, 0));
        m_staticKind.SetWindowText(_T("XX"));
        break;
    }
    const BOOL custom = CustomSupported();
    // Types above UNITS_TEMPERATURE need custom unit support. Without it the page shows both boxes
    // off, Distance, the first output and offset 0, while the record keeps its values.
    const BOOL unsupported = !custom && cal.UnitsType > UNITS_TEMPERATURE;
    m_chkEng.SetCheck(cal.EnableEng == 1 && !unsupported ? BST_CHECKED : BST_UNCHECKED);
    m_chkUnits.SetCheck(cal.EnableUnits == 1 && !unsupported ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_CAL_FACTOR, sensor_pages::FloatText(cal.LinearCal));
    SetDlgItemText(IDC_ZERO, sensor_pages::FloatText(cal.LinearZero));
    m_comboType.ResetContent();
    m_comboType.AddString(_T("Distance"));
    m_comboType.AddString(_T("Incline"));
    // Added last, so that its position equals TYPE_ROW_CUSTOM and the other two rows keep theirs
    // when it is absent.
    if (custom)
        m_comboType.AddString(_T("Custom"));
    const int family = unsupported ? UNITS_DISTANCE : cal.UnitsType;
    // A family without a row of its own is shown as Distance.
    const int row = family == UNITS_INCLINE            ? TYPE_ROW_INCLINE
                    : family == UNITS_CUSTOM && custom ? TYPE_ROW_CUSTOM
                                                       : TYPE_ROW_DISTANCE;
    m_comboType.SetCurSel(row);
    FillOutputs(row);
    const int output = unsupported ? 0 : cal.UnitsOutput;
    // The lists differ in length, so the stored output is checked against the one just filled: 4
    // selects "ft" under Distance, but Incline ends at 3 and would show its first unit.
    m_comboOutput.SetCurSel(output >= 0 && output < m_comboOutput.GetCount() ? output : 0);
    SetDlgItemText(IDC_OFFSET, sensor_pages::FloatText(unsupported ? 0.0f : cal.UnitsOffset));
    EnableFields();
    ShowOffsetUnit();
    if (unsupported)
        AfxMessageBox(_T("Units unsupported in this firmware."), MB_OK);
}

BOOL CDlgVQBusTiltTab::SaveEntry(int index)
{
    if (!m_pLogger || index < 0 || index >= (int)m_pLogger->m_DesiredBusSensors.GetSize())
        return FALSE;
    double factor = 0.0, zero = 0.0, offset = 0.0;
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    // Runs before the record is touched, so that a refusal cannot leave an entry half written.
    if (!sensor_pages::ReadCalibrationEdits(GetDlgItem(IDC_CAL_FACTOR), GetDlgItem(IDC_ZERO), GetDlgItem(IDC_OFFSET),
                                            eng, m_msgBox, &factor, &zero, &offset))
        return FALSE;
    CSensorRecord& s = *m_pLogger->m_DesiredBusSensors[index];
    CCalibrationRecord& cal = s.m_Calibration;
    cal.EnableEng = eng ? 1 : 0;
    cal.LinearCal = static_cast<float>(factor);
    cal.LinearZero = static_cast<float>(zero);
    cal.UnitsInput = kSinInput;
    // Switching engineering units off resets the whole conversion, but the factor and zero reading
    // stored above are kept.
    if (!eng) {
        cal.EnableUnits = 0;
        cal.UnitsType = UNITS_DISTANCE;
        cal.UnitsOutput = 0;
        cal.UnitsOffset = 0.0f;
    } else {
        const int row = m_comboType.GetCurSel();
        cal.EnableUnits = m_chkUnits.GetCheck() == BST_CHECKED ? 1 : 0;
        // GetCurSel gives -1 when nothing is selected; the range check keeps that from indexing
        // the table and stores Distance.
        cal.UnitsType = row >= 0 && row <= TYPE_ROW_CUSTOM ? kRowFamilies[row] : UNITS_DISTANCE;
        const int output = m_comboOutput.GetCurSel();
        // The custom type has a single unit, so its output is stored as 0, as is a missing
        // selection.
        cal.UnitsOutput = row == TYPE_ROW_CUSTOM || output < 0 ? 0 : output;
        cal.UnitsOffset = static_cast<float>(offset);
    }
    s.m_MonitorUnitsOn = cal.EnableEng;
    // This flag belongs to the whole record, not to the entry, so the entry saved last decides it.
    m_pLogger->m_CurrentRecord.m_bEngDisplay = cal.EnableEng;
    return TRUE;
}

void CDlgVQBusTiltTab::OnSetFocus(CWnd* pOldWnd)
{
    CDialog::OnSetFocus(pOldWnd);
    UpdateData(FALSE);
    Invalidate();
}

void CDlgVQBusTiltTab::OnKillFocus(CWnd* pNewWnd)
{
    CDialog::OnKillFocus(pNewWnd);
    // m_nEntry stays -1 until ShowEntry has accepted an index, so a page that never showed an
    // entry saves nothing.
    if (m_nOwnerMode == OWNER_MODE_SAVE_ON_LEAVE && m_nEntry >= 0)
        SaveEntry(m_nEntry);
}

void CDlgVQBusTiltTab::OnBnClickedEng()
{
    EnableFields();
    ShowOffsetUnit();
}

void CDlgVQBusTiltTab::OnCbnSelchangeType()
{
    // Refilling the list drops its selection, so the first unit is selected before the two calls
    // below read it.
    FillOutputs(m_comboType.GetCurSel());
    m_comboOutput.SetCurSel(0);
    EnableFields();
    ShowOffsetUnit();
}

void CDlgVQBusTiltTab::OnCbnSelchangeOutput()
{
    // Choosing or leaving mm/m changes which calibration fields apply, so the output alone can
    // enable or disable them.
    EnableFields();
    ShowOffsetUnit();
}
