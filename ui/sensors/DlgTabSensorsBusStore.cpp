// CDlgTabSensorsBus: reading the controls back into the shown entry (serial number, reading delay, calibration,
// units, pressure range, exclusion; on the Modbus page the node's Modbus fields and its channels' labels), and the
// handlers that steer it: Eng, the unit type and output unit, Disp F., Incr S/N, the node combo, the axis radios and
// Cal.
//
// A store checks every field of a step before it writes any, so a refused value leaves the entry as it was and the
// caller (Apply) stops instead of writing the old values to the logger.

#include "ui/sensors/DlgTabSensorsBus.h"

#include <cwchar>

#include "platform/MessageBox.h"

#include "persist/AppSettings.h"
#include "ui/sensors/SensorPageShared.h"
#include "ui/tools/DlgModBusNodeCal.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
constexpr double kCalLimit = 1.0e7;

// A decimal integer as typed: leading blanks and a sign allowed, no digits gives 0; huge values stay huge (they are
// range-checked by the caller, never wrapped into range).
long long TypedInteger(const CString& text)
{
    return std::wcstoll(static_cast<LPCTSTR>(text), nullptr, 10);
}

CString WindowText(const CWnd* w)
{
    CString text;
    if (w)
        w->GetWindowText(text);
    return text;
}

} // namespace

// ---- The store ----------------------------------------------------------------------------------------------------

BOOL CDlgTabSensorsBus::StoreSensorControls(int entry)
{
    // A float edit that holds no number has been reported by the exchange; its old value must not be stored.
    if (!UpdateData(TRUE))
        return FALSE;
    CSensorRecord* s = EntryAt(entry);
    if (!s)
        return FALSE;
    const int head = NodeHead(m_nNode);
    const CSensorRecord* nodeHead = EntryAt(head);
    const BOOL modbusNode = m_bModbus && nodeHead && nodeHead->SensorType == SENSOR_MODBUS && entry >= head &&
                            entry < head + NodeEntryCount(head);
    switch (s->SensorType) {
    case SENSOR_BUS_TILT_A:
        if (!StoreCalibrationControls(*s) || !StoreSerialAndDelay(*s))
            return FALSE;
        if (entry == head)
            MembersFollowHead(Working(), head);
        UpdateNodeComboEntry(m_nNode);
        break;
    case SENSOR_BUS_TILT_B:
    case SENSOR_FIXED_VALUE:
        if (!StoreCalibrationControls(*s))
            return FALSE;
        break;
    case SENSOR_BUS_TILT_TEMP:
        s->ThermType = 0;
        break;
    case SENSOR_BUS_THERM_ARRAY:
        if (!StoreSerialAndDelay(*s))
            return FALSE;
        s->ThermType = 0;
        UpdateNodeComboEntry(m_nNode);
        break;
    case SENSOR_BUS_PRESSURE:
        if (!StoreSerialAndDelay(*s))
            return FALSE;
        StorePressureControls(*s);
        UpdateNodeComboEntry(m_nNode);
        break;
    case SENSOR_BUS_CUSTOM:
        if (modbusNode || (m_bModbus && s->CustomSensorParentType == SENSOR_MODBUS)) {
            if (modbusNode && !StoreModbusNode(head))
                return FALSE;
        } else if (s->CustomSensorType == 1) {
            if (!StoreSerialAndDelay(*s))
                return FALSE;
            StorePressureControls(*s);
            UpdateNodeComboEntry(m_nNode);
        } else if (s->CustomSensorType == 2 || s->CustomSensorType == 3) {
            s->ThermType = 0;
        } else {
            AfxMessageBox(_T("Sensor type error"), MB_OK);
        }
        break;
    case SENSOR_MODBUS:
        if (modbusNode) {
            if (!StoreModbusNode(head))
                return FALSE;
            break;
        }
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        break;
    default:
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        break;
    }
    // Exclusion belongs to the node: the box shows the head's bit, and the entry shown follows it.
    const BOOL exclude = m_chkExclude.GetCheck() == BST_CHECKED;
    CSensorRecord* headEntry = EntryAt(head);
    for (CSensorRecord* e : {s, headEntry ? headEntry : s}) {
        if (exclude)
            e->ConfigOptions |= 1u;
        else
            e->ConfigOptions &= static_cast<BYTE>(~1u);
    }
    return TRUE;
}

void CDlgTabSensorsBus::MembersFollowHead(CSensorRecordList& list, int head) const
{
    // A tilt node is addressed as one: its B and T records carry the head's address to the logger.
    if (head < 0 || head >= (int)list.GetSize() || list[head]->SensorType != SENSOR_BUS_TILT_A)
        return;
    for (int i = head + 1; i < (int)list.GetSize() && !IsHeadKind(list[i]->SensorType); ++i)
        list[i]->SensorSerial = list[head]->SensorSerial;
}

BOOL CDlgTabSensorsBus::StoreSerialAndDelay(CSensorRecord& s)
{
    // A pressure node's address travels as one byte, the others as a word.
    const BOOL byteAddress =
        s.SensorType == SENSOR_BUS_PRESSURE || (s.SensorType == SENSOR_BUS_CUSTOM && s.CustomSensorType == 1);
    // After a failed update the edit says so; the entry keeps its serial until a number is typed.
    const CString serialText = WindowText(&m_editSerial);
    const long long serial = serialText == kUpdateFailedText ? s.SensorSerial : TypedInteger(serialText);
    if (serial < 0 || serial > (byteAddress ? 255 : kMaxSerial)) {
        Notice(byteAddress ? _T("Serial number out of range. (0 - 255)")
                           : _T("Serial number out of range. (0 - 65535)"));
        return FALSE;
    }
    const CString delayText = WindowText(GetDlgItem(IDC_READ_DELAY));
    if (delayText.IsEmpty()) {
        AfxMessageBox(_T("Invalid Reading Delay value."), MB_ICONEXCLAMATION | MB_OK);
        return FALSE;
    }
    BYTE code = 0;
    if (!ReadingDelayCode(static_cast<float>(_wtof(delayText)), &code)) {
        AfxMessageBox(_T("Invalid Reading Delay value.\nEnter value between 0 and 68 seconds."),
                      MB_ICONEXCLAMATION | MB_OK);
        SetDlgItemText(IDC_READ_DELAY, _T("0"));
        return FALSE;
    }
    if (serial != s.SensorSerial)
        s.m_SerialUnconfirmed = 1;
    s.SensorSerial = static_cast<int>(serial);
    s.ReadingDelay = code;
    return TRUE;
}

BOOL CDlgTabSensorsBus::StoreCalibrationControls(CSensorRecord& s)
{
    if (m_fCalFactor > kCalLimit || m_fCalFactor < -kCalLimit) {
        Notice(_T("Calibration Factor BM out of range."));
        return FALSE;
    }
    if (m_fZeroRead > kCalLimit || m_fZeroRead < -kCalLimit) {
        Notice(_T("Zero Readong CZ out of range."));
        return FALSE;
    }
    CCalibrationRecord& cal = s.m_Calibration;
    const BOOL eng = m_chkEng.GetCheck() == BST_CHECKED;
    cal.EnableEng = eng ? 1 : 0;
    cal.LinearCal = m_fCalFactor;
    cal.LinearZero = m_fZeroRead;
    cal.UnitsInput = 2;
    if (eng) {
        cal.EnableUnits = 1;
        cal.UnitsType = SelectedUnitsType();
        cal.UnitsOutput = cal.UnitsType == UNITS_CUSTOM ? 0 : m_comboOutputUnits.GetCurSel();
        if (cal.UnitsOutput < 0)
            cal.UnitsOutput = 0;
        cal.UnitsOffset = m_fOffset;
    } else {
        cal.EnableUnits = 0;
        cal.UnitsType = UNITS_DISTANCE;
        cal.UnitsOutput = 0;
        cal.UnitsOffset = 0.0f;
    }
    s.m_MonitorUnitsOn = cal.EnableEng;
    return TRUE;
}

BOOL CDlgTabSensorsBus::StorePressureControls(CSensorRecord& s)
{
    CCalibrationRecord& cal = s.m_Calibration;
    cal.EnableEng = 1;
    cal.EnableUnits = 1;
    cal.UnitsType = UNITS_PRESSURE;
    const int unit = m_comboOutputUnits.GetCurSel();
    cal.UnitsOutput = unit < 0 ? 0 : unit;
    cal.UnitsOffset = m_fOffset;
    s.m_MonitorUnitsOn = 1;
    s.LsaDataRequest = s.NodeSensorNum == 2 ? 6 : 2;
    static const BYTE kScale[] = {1, 3, 5};
    const int range = m_comboRange.GetCurSel();
    s.LsaReadingScale = range >= 0 && range < 3 ? kScale[range] : 1;
    return TRUE;
}

int CDlgTabSensorsBus::SelectedUnitsType() const
{
    switch (m_comboType.GetCurSel()) {
    case TYPE_ROW_INCLINE:
        return UNITS_INCLINE;
    case TYPE_ROW_CUSTOM:
        return UNITS_CUSTOM;
    default:
        return UNITS_DISTANCE;
    }
}

void CDlgTabSensorsBus::CommitModbusLabel(int row)
{
    const int head = NodeHead(m_nNode);
    if (row < 0 || head < 0 || row >= NodeEntryCount(head) || row >= m_listModbus.GetItemCount())
        return;
    CSensorRecord* s = EntryAt(head + row);
    if (!s)
        return;
    m_strModbusCell = m_listModbus.GetItemText(row, 3);
    if (!m_strModbusCell.IsEmpty() && m_strModbusCell != s->SensorLabel)
        s->SensorLabel = m_strModbusCell.Left(kMaxLabel);
}

BOOL CDlgTabSensorsBus::StoreModbusNode(int head)
{
    CSensorRecord* h = EntryAt(head);
    if (!h)
        return FALSE;
    // A label being typed in the list counts as typed.
    m_listModbus.EndEdit(TRUE);
    CommitModbusLabel(m_nModbusRow);
    // Each field is checked before any is stored: a refused one leaves the node's fields as they were.
    const long long start = TypedInteger(WindowText(GetDlgItem(IDC_START)));
    if (start < 0 || start > 65535) {
        Notice(_T("Modbus Start out of range. (0 - 65535)"));
        return FALSE;
    }
    const long long function = TypedInteger(WindowText(GetDlgItem(IDC_FUNCTION)));
    if (function < 0 || function > 255) {
        Notice(_T("Modbus Function out of range. (0 - 255)"));
        return FALSE;
    }
    const long long tries = TypedInteger(WindowText(GetDlgItem(IDC_TRIES)));
    if (tries < 0 || tries > 255) {
        Notice(_T("Modbus Tries out of range. (0 - 255)"));
        return FALSE;
    }
    const float timeout = static_cast<float>(_wtof(WindowText(GetDlgItem(IDC_TIMEOUT))));
    if (!(timeout >= 0.0f && timeout <= 1.0f)) {
        Notice(_T("Modbus Timeout out of range. (0 - 1)"));
        return FALSE;
    }
    h->ModBusOffset = static_cast<WORD>(start);
    h->ModBusFunctionCode = static_cast<BYTE>(function);
    h->ModBusTries = static_cast<BYTE>(tries);
    h->ModBusTimeout = timeout;
    return TRUE;
}

// ---- Unit handlers ------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::ApplyInclineRule(int typeRow)
{
    const BOOL incline = typeRow == TYPE_ROW_INCLINE;
    EnableCalibrationEdits(incline);
    for (int id : {IDC_OFFSET_UNIT, IDC_OFFSET, IDC_OFFSET_LABEL})
        EnableControl(id, !incline);
}

void CDlgTabSensorsBus::OnBnClickedEng()
{
    UpdateData(TRUE);
    if (m_chkEng.GetCheck() != BST_CHECKED) {
        EnableCalibrationEdits(TRUE);
        EnableUnitsControls(TRUE);
        EnableControl(IDC_UNITS, FALSE);
    } else {
        EnableUnitsControls(FALSE);
        EnableControl(IDC_UNITS, TRUE);
        if (m_comboType.GetCurSel() == TYPE_ROW_INCLINE) {
            EnableCalibrationEdits(TRUE);
            EnableControl(IDC_OFFSET_UNIT, FALSE);
            EnableControl(IDC_OFFSET, FALSE);
        } else {
            EnableCalibrationEdits(FALSE);
        }
    }
    Invalidate(FALSE);
}

void CDlgTabSensorsBus::OnCbnSelchangeType()
{
    const int row = m_comboType.GetCurSel();
    const CString& label = Current().m_CustomUnits.m_Label;
    if (row == TYPE_ROW_INCLINE)
        FillInclineUnits();
    else if (row == TYPE_ROW_CUSTOM && CustomUnitsSupported() && !label.IsEmpty() && label.Find(_T(' ')) < 0)
        FillCustomUnits();
    else
        FillDistanceUnits();
    m_comboOutputUnits.SetCurSel(0);
    UpdateData(TRUE);
    m_nOutputUnit = row == TYPE_ROW_CUSTOM ? 0 : m_comboOutputUnits.GetCurSel();
    // Incline converts by itself: the calibration and the offset are not used; any other family uses both.
    ApplyInclineRule(row);
    SetDlgItemText(IDC_OFFSET_UNIT, row == TYPE_ROW_CUSTOM ? label : GetOffsetUnitText());
    UpdateData(FALSE);
}

void CDlgTabSensorsBus::OnCbnSelchangeOutputUnits()
{
    UpdateData(TRUE);
    const CSensorRecord* head = EntryAt(NodeHead(m_nNode));
    if (head && head->SensorType == SENSOR_BUS_PRESSURE) {
        SetDlgItemText(IDC_OFFSET_UNIT, GetOffsetUnitText());
        m_nOutputUnit = m_comboOutputUnits.GetCurSel();
        return;
    }
    const int row = m_comboType.GetCurSel();
    ApplyInclineRule(row);
    if (row != TYPE_ROW_CUSTOM) {
        SetDlgItemText(IDC_OFFSET_UNIT, GetOffsetUnitText());
        m_nOutputUnit = m_comboOutputUnits.GetCurSel();
    } else {
        SetDlgItemText(IDC_OFFSET_UNIT, Current().m_CustomUnits.m_Label);
        m_nOutputUnit = 0;
    }
    UpdateData(FALSE);
}

// ---- Disp F., Incr S/N, Cal ---------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedDispFormat()
{
    CSensorRecord* s = EntryAt(m_nSensor);
    if (s && ReadyForListChange())
        sensor_pages::EditDisplayFormat(m_dlgPrecision, *s);
}

void CDlgTabSensorsBus::OnBnClickedIncrSerial()
{
    UpdateData(TRUE);
    if (CAppSettings* settings = persist::GetActiveSettings())
        settings->IncrementSerialIPInodeCopy = m_chkIncrSerial.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CDlgTabSensorsBus::OnBnClickedCal()
{
    if (!m_pLogger || !m_bModbus)
        return;
    const int node = m_comboNode.GetCurSel();
    if (node < 0 || NodeHead(node) < 0)
        return;
    if (!ReadyForListChange())
        return;
    int row = m_listModbus.CListCtrl::GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        row = 0;
    const int head = NodeHead(node);
    CSensorRecord* s = EntryAt(head + row);
    if (!s || row >= NodeEntryCount(head))
        return;
    SelectNode(node);
    m_nSensor = head + row;
    const CString typeText = ValueTypeText(EntryAt(head)->ModBusDataType);
    CDlgModBusNodeCal dlg;
    dlg.m_pLogger = m_pLogger;
    dlg.m_pSensor = s;
    if (dlg.DoModal() != IDOK)
        return;
    m_listModbus.SetItemText(row, 2, ModbusTypeCell(*s, typeText));
}

// ---- Moving to another node or entry ------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnCbnSelchangeNode()
{
    const int sel = m_comboNode.GetCurSel();
    if (sel < 0 || sel > m_comboNode.GetCount() - 1)
        return;
    // The shown entry's edits go into the list first; while the worker may use the list the page stays where it is.
    if (!ReadyForListChange()) {
        m_comboNode.SetCurSel(m_nNode);
        return;
    }
    StoreSensorControls(m_nSensor);
    SelectNode(sel);
    m_nSensor = NodeHead(sel) >= 0 ? NodeHead(sel) : 0;
    m_nModbusRow = -1;
    m_editSerial.SetBkColor(kWhite);
    ShowSensor(m_nSensor);
}

void CDlgTabSensorsBus::OnAxis(int axis)
{
    const int previous = m_nAxis;
    m_nAxis = axis;
    const int target = AxisEntry(axis);
    if (target == m_nSensor || !EntryAt(target))
        return;
    if (!ReadyForListChange()) {
        m_nAxis = previous;
        SetCheckedAxis(previous);
        return;
    }
    StoreSensorControls(m_nSensor);
    m_nSensor = target;
    ShowEntry(m_nSensor);
    UpdateData(FALSE);
}

void CDlgTabSensorsBus::OnItemChangedModbusList(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    if (!(nm->uChanged & LVIF_STATE) || !(nm->uNewState & LVIS_SELECTED))
        return;
    const int head = NodeHead(m_nNode);
    const int row = m_listModbus.CListCtrl::GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0)
        EnableControl(IDC_BIAXIAL, row > 0);
    // While the worker may use the list the typed label stays in its cell; the next store takes it.
    if (!Current().m_bLoggerReady || m_pLogger->IsRequestPending())
        return;
    if (head < 0 || row < 0) {
        CommitModbusLabel(m_nModbusRow);
        m_nModbusRow = -1;
        return;
    }
    // The label typed into the row left goes to that row's own entry.
    if (row != m_nModbusRow)
        CommitModbusLabel(m_nModbusRow);
    m_nSensor = head + row;
    m_nModbusRow = row;
}
