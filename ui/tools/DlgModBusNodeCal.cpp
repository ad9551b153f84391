#include "ui/tools/DlgModBusNodeCal.h"

#include <cwchar>

#include "platform/MessageBox.h"

#include "logger/Logger.h"

IMPLEMENT_DYNAMIC(CDlgModBusNodeCal, CDialog)

BEGIN_MESSAGE_MAP(CDlgModBusNodeCal, CDialog)
ON_CBN_SELCHANGE(IDC_TYPE, &CDlgModBusNodeCal::OnSelchangeType)
ON_BN_CLICKED(IDC_ENG, &CDlgModBusNodeCal::OnBnClickedEng)
END_MESSAGE_MAP()

namespace {

const LPCTSTR kTypeNames[] = {_T("Pressure"), _T("Distance"), _T("Force"), _T("Strain"), _T("Incline"), _T("Custom")};

// The input and output units of each "Units Type:" row, in the order UnitsInput and UnitsOutput index them.
struct UnitRow {
    std::initializer_list<LPCTSTR> inputs;
    std::initializer_list<LPCTSTR> outputs;
};
const UnitRow kUnitRows[] = {
    {{_T("kPa"), _T("psi"), _T("MPa")},
     {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O"), _T("MPa")}},
    {{_T("mm")}, {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")}},
    {{_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")}, {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")}},
    {{_T("uE")}, {_T("uE")}},
    {{_T("degrees"), _T("radians"), _T("sin()")}, {_T("degrees"), _T("radians"), _T("sin()"), _T("mm/m")}},
    {{}, {}},
};
constexpr int kCustomRow = 5;

int RowOfFamily(int family)
{
    for (int r = 0; r < 6; ++r)
        if (CDlgModBusNodeCal::kTypeFamilies[r] == family)
            return r;
    return 0;
}

// The number typed in an edit; FALSE for a text that is no number.
BOOL EditNumber(CWnd* edit, double* value)
{
    CString text;
    if (edit)
        edit->GetWindowText(text);
    wchar_t* end = nullptr;
    const double v = std::wcstod(static_cast<LPCTSTR>(text), &end);
    if (end == static_cast<LPCTSTR>(text))
        return FALSE;
    *value = v;
    return TRUE;
}

CString Number(float v)
{
    CString s;
    s.Format(_T("%g"), (double)v);
    return s;
}

} // namespace

CDlgModBusNodeCal::CDlgModBusNodeCal(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

CDlgModBusNodeCal::~CDlgModBusNodeCal() = default;

void CDlgModBusNodeCal::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENG, m_chkEng);
    DDX_Control(pDX, IDC_UNITS, m_chkUnits);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
    DDX_Control(pDX, IDC_INPUT, m_comboInput);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
}

BOOL CDlgModBusNodeCal::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pSensor)
        return TRUE;
    const CSensorRecord& s = *m_pSensor;
    const CCalibrationRecord& cal = s.m_Calibration;
    CString text;
    text.Format(_T("%d"), m_pLogger ? m_pLogger->m_CurrentRecord.m_BusNodeCount : 0);
    SetDlgItemText(IDC_NODE_COUNT, text);
    SetDlgItemText(IDC_TAG, _T("MBUS"));
    text = s.SensorLabel.Left(15);
    if (text.IsEmpty())
        text = s.ModBusDataType == 1 ? _T(" Integers") : (s.ModBusDataType == 2 ? _T(" Floats") : _T("Unknown"));
    SetDlgItemText(IDC_LABEL, text);
    m_chkEng.SetCheck(cal.EnableEng ? BST_CHECKED : BST_UNCHECKED);
    m_chkUnits.SetCheck(cal.EnableUnits ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_CAL_FACTOR, Number(cal.LinearCal));
    SetDlgItemText(IDC_ZERO, Number(cal.LinearZero));
    SetDlgItemText(IDC_OFFSET, Number(cal.UnitsOffset));
    m_comboType.ResetContent();
    for (LPCTSTR name : kTypeNames)
        m_comboType.AddString(name);
    const int row = RowOfFamily(cal.UnitsType);
    m_comboType.SetCurSel(row);
    FillUnitLists(row, cal.UnitsInput, cal.UnitsOutput);
    EnableControls();
    return TRUE;
}

void CDlgModBusNodeCal::FillUnitLists(int typeRow, int input, int output)
{
    if (typeRow < 0 || typeRow > kCustomRow)
        typeRow = 0;
    m_comboInput.ResetContent();
    m_comboOutput.ResetContent();
    for (LPCTSTR u : kUnitRows[typeRow].inputs)
        m_comboInput.AddString(u);
    for (LPCTSTR u : kUnitRows[typeRow].outputs)
        m_comboOutput.AddString(u);
    m_comboInput.SetCurSel(input >= 0 && input < m_comboInput.GetCount() ? input : 0);
    m_comboOutput.SetCurSel(output >= 0 && output < m_comboOutput.GetCount() ? output : 0);
}

void CDlgModBusNodeCal::EnableControls()
{
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    for (int id : {IDC_CAL_FACTOR, IDC_ZERO, IDC_UNITS, IDC_TYPE, IDC_INPUT, IDC_OUTPUT, IDC_OFFSET})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(eng);
}

void CDlgModBusNodeCal::OnBnClickedEng()
{
    EnableControls();
}

void CDlgModBusNodeCal::OnSelchangeType()
{
    FillUnitLists(m_comboType.GetCurSel(), 0, 0);
}

void CDlgModBusNodeCal::OnOK()
{
    if (!m_pSensor) {
        EndDialog(IDCANCEL);
        return;
    }
    double factor = 0.0, zero = 0.0, offset = 0.0;
    if (!EditNumber(GetDlgItem(IDC_CAL_FACTOR), &factor) || factor > kCalLimit || factor < -kCalLimit) {
        m_msgBox.Show(CTimedMessageBoxDlg::kDefaultSeconds, _T("Calibration Factor BM out of range."));
        return;
    }
    if (!EditNumber(GetDlgItem(IDC_ZERO), &zero) || zero > kCalLimit || zero < -kCalLimit) {
        m_msgBox.Show(CTimedMessageBoxDlg::kDefaultSeconds, _T("Zero Readong CZ out of range."));
        return;
    }
    if (!EditNumber(GetDlgItem(IDC_OFFSET), &offset)) {
        AfxMessageBox(_T("Please enter a number."), MB_OK);
        return;
    }
    CCalibrationRecord& cal = m_pSensor->m_Calibration;
    cal.EnableEng = m_chkEng.GetCheck() == BST_CHECKED ? 1 : 0;
    cal.LinearCal = static_cast<float>(factor);
    cal.LinearZero = static_cast<float>(zero);
    cal.EnableUnits = m_chkUnits.GetCheck() == BST_CHECKED ? 1 : 0;
    int row = m_comboType.GetCurSel();
    if (row < 0 || row > kCustomRow)
        row = 0;
    cal.UnitsType = kTypeFamilies[row];
    cal.UnitsInput = row == kCustomRow ? 0 : (m_comboInput.GetCurSel() < 0 ? 0 : m_comboInput.GetCurSel());
    cal.UnitsOutput = row == kCustomRow ? 0 : (m_comboOutput.GetCurSel() < 0 ? 0 : m_comboOutput.GetCurSel());
    cal.UnitsOffset = static_cast<float>(offset);
    m_pSensor->m_MonitorUnitsOn = cal.EnableEng;
    EndDialog(IDOK);
}
