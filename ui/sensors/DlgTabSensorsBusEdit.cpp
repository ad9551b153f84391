// CDlgTabSensorsBus: building the node list: Add and Ins with their popups, Copy with its count, the node layouts
// (Uniaxial, Uni + Tmp, Biaxial, Bi + Tmp; plain or with temperature for a pressure node), the Modbus node's channel
// buttons (Make Int, Make Flt, Del Snsr, Add Snsr) and the Edit popup's removals (Del Sel, Del All).
//
// Every change works on the CLogger's working bus list and the current record's counters; nothing is sent before
// Apply. After each change RenumberNodes rebuilds the node table from the head entries, so the table, the node count
// and the temperature entries' parent indexes always describe the list as it is.

#include "ui/sensors/DlgTabSensorsBus.h"

#include <climits>
#include <cwctype>
#include <new>

#include "platform/MessageBox.h"

#include "persist/AppSettings.h"
#include "ui/sensors/SensorPageShared.h"

namespace {

const TCHAR kNoSensorsToRemove[] = _T("No sensors to remove.");
const TCHAR kOneNodeRequired[] = _T("At least 1 node required.");

// Fields of a pressure node's temperature entry: a temperature sub-sensor, its encoding and its place in the node's
// data.
constexpr BYTE kSubTemperature = 2;
constexpr BYTE kTempEncoding = 3;
constexpr BYTE kTempDataIndex = 2;
constexpr BYTE kModbusValueEncoding = SENSOR_MODBUS;
// LsaDataRequest of a pressure node: pressure alone, pressure and temperature.
constexpr int kPressureRequest = 2;
constexpr int kPressureTempRequest = 6;
// ModBusDataType: the node's value type.
constexpr BYTE kModbusInt = 1;
constexpr BYTE kModbusFloat = 2;

BOOL AskYesNo(LPCTSTR text)
{
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST) == IDYES;
}

bool UsesIncrementedSerials()
{
    const CAppSettings* settings = persist::GetActiveSettings();
    return settings && settings->IncrementSerialIPInodeCopy;
}

// The pressure-style values of a new node: pressure (or Modbus-channel) units, engineering units shown.
void SetPressureValues(CSensorRecord& s)
{
    s.SensorType = SENSOR_BUS_PRESSURE;
    s.NodeSensorNum = 1;
    s.LsaDataRequest = kPressureRequest;
    s.m_MonitorUnitsOn = 1;
    s.m_Calibration.UnitsType = UNITS_PRESSURE;
    s.m_Calibration.UnitsInput = 1;
    s.m_Calibration.UnitsOutput = 1;
    s.LsaReadingScale = 1;
}

// The Modbus defaults of a new Modbus head or channel.
void SetModbusValues(CSensorRecord& s)
{
    s.ModBusBaud = 0;
    s.ModBusAddress = 0;
    s.ModBusFunctionCode = 3;
    s.ModBusOffset = 0;
    s.ModBusDataType = kModbusFloat;
    s.ModBusConfigBlocksNum = 0;
    s.ModBusTries = 2;
    s.m_MonitorUnitsOn = 1;
    s.m_Calibration.EnableEng = 0;
    s.m_Calibration.UnitsType = UNITS_PRESSURE;
    s.m_Calibration.UnitsInput = 1;
    s.m_Calibration.UnitsOutput = 1;
    s.LsaReadingScale = 1;
}

} // namespace

// ---- Common steps -------------------------------------------------------------------------------------------------

int CDlgTabSensorsBus::ParseLeadingInt(const CString& text, BOOL* pOverflow)
{
    if (pOverflow)
        *pOverflow = FALSE;
    LPCTSTR p = text;
    while (*p && std::iswspace(static_cast<wint_t>(*p)))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    long long value = 0;
    bool overflow = false;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (!overflow)
            value = value * 10 + (*p - L'0');
        if (value > (long long)INT_MAX + 1)
            overflow = true;
    }
    if (negative)
        value = -value;
    if (overflow || value > INT_MAX || value < INT_MIN) {
        if (pOverflow)
            *pOverflow = TRUE;
        return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(value);
}

CString CDlgTabSensorsBus::RenumberedLabel(const CString& label, int m)
{
    const int blank = label.Find(_T(' '));
    if (blank < 0)
        return label;
    BOOL overflow = FALSE;
    ParseLeadingInt(label.Mid(blank + 1), &overflow);
    if (overflow)
        return label;
    CString text;
    text.Format(_T("%s %d"), (LPCTSTR)label.Left(blank), m);
    return text;
}

BOOL CDlgTabSensorsBus::IsHeadKind(int kind) const
{
    return kind == SENSOR_BUS_TILT_A || kind == SENSOR_BUS_THERM_ARRAY || kind == SENSOR_BUS_PRESSURE ||
           (m_bModbus && kind == SENSOR_MODBUS);
}

void CDlgTabSensorsBus::SetNewSensorDefaults(CSensorRecord& s) const
{
    sensor_pages::SetNewSensorDefaults(s, m_pLogger->m_sweepPresets[0]);
    CCalibrationRecord& cal = s.m_Calibration;
    cal.LinearCal = 1.0f;
    cal.PolyConversion = 2;
    cal.UnitsType = UNITS_DISTANCE;
    cal.UnitsInput = 2; // sin()
    cal.UnitsOutput = 0;
    s.ThermType = 0;
    s.LinkedChannel = -1;
    s.DefaultValue = 0;
    s.ReadingDelay = 0;
    s.m_LoggerDisplayDigits = 5;
    s.SensorType = SENSOR_BUS_TILT_A;
    s.NodeSensorNum = 1;
}

UINT CDlgTabSensorsBus::PopupUnder(CMenu& menu, int buttonId)
{
    return sensor_pages::TrackUnder(menu, GetDlgItem(buttonId), this);
}

BOOL CDlgTabSensorsBus::RoomFor(long long entries, long long nodes)
{
    if (ListSize() + entries > m_nMaxSensors)
        return SensorLimitReached(m_nMaxSensors);
    const int maxNodes = Current().VQBusNodeNumMax;
    if ((long long)Current().m_BusNodeCount + nodes > maxNodes) {
        CString text;
        text.Format(_T("%d nodes maximum."), maxNodes);
        Notice(text);
        return FALSE;
    }
    return TRUE;
}

CSensorRecord* CDlgTabSensorsBus::NewEntry()
{
    CSensorRecord* s = new (std::nothrow) CSensorRecord;
    if (!s) {
        AfxMessageBox(_T("Couldn't add sensor."), MB_OK);
        return nullptr;
    }
    SetNewSensorDefaults(*s);
    return s;
}

BOOL CDlgTabSensorsBus::SetItemValues(CSensorRecord& s, UINT item, int n, BOOL byAdd)
{
    CString label;
    // A tilt or thermistor-array head of one entry in layout 0; Add numbers its label.
    const auto singleHead = [&](int type, LPCTSTR name) {
        s.SensorType = type;
        s.NodeSensorNum = 1;
        s.NodeSensorConfig = 0;
        s.m_MonitorUnitsOn = 0;
        if (byAdd)
            label.Format(_T("%s %d"), name, n + 1);
        else
            label = name;
    };
    switch (item) {
    case ID_ADD_TILT:
    case ID_INS_TILT:
        singleHead(SENSOR_BUS_TILT_A, _T("Axis A"));
        break;
    case ID_ADD_THERM:
    case ID_INS_THERM:
        singleHead(SENSOR_BUS_THERM_ARRAY, _T("ThermArray"));
        break;
    case ID_ADD_MODBUS:
    case ID_INS_MODBUS:
        if (m_bModbus) {
            s.SensorType = SENSOR_MODBUS;
            s.NodeSensorNum = 1;
            SetModbusValues(s);
            label.Format(_T("Flt %d"), byAdd ? n + 1 : n);
            break;
        }
        // The bus page has no Modbus heads: its "Modbus node" items make a pressure node.
        [[fallthrough]];
    case ID_ADD_PRESSURE:
    case ID_INS_PRESSURE:
        SetPressureValues(s);
        label.Format(_T("Pressure %d"), byAdd ? n + 1 : n);
        break;
    default:
        return FALSE;
    }
    s.SensorLabel = label;
    return TRUE;
}

void CDlgTabSensorsBus::GiveNewAddress(CSensorRecord& s)
{
    if (!UsesIncrementedSerials())
        return;
    CLoggerRecord& cur = Current();
    cur.VQBusCurrHighestAddress = m_pLogger->HighestVQBusAddress() + 1;
    s.SensorSerial = cur.VQBusCurrHighestAddress;
    if (m_bModbus && s.SensorType == SENSOR_MODBUS) {
        cur.ModBusCurrHighestAddress = m_pLogger->HighestModBusAddress() + 1;
        s.ModBusAddress = static_cast<BYTE>(cur.ModBusCurrHighestAddress & 0xFF);
    }
}

void CDlgTabSensorsBus::PlaceEntry(int p, CSensorRecord* s)
{
    if (p >= ListSize())
        Working().Add(s);
    else
        Working().InsertAt(p < 0 ? 0 : p, s);
    CLoggerRecord& cur = Current();
    ++cur.SensorNumIPI;
    ++cur.SensorNum;
}

void CDlgTabSensorsBus::RemoveEntryAt(int p)
{
    delete Working()[p];
    Working().RemoveAt(p);
    CLoggerRecord& cur = Current();
    --cur.SensorNumIPI;
    --cur.SensorNum;
}

void CDlgTabSensorsBus::RemoveMembers(int head)
{
    while (head + 1 < ListSize() && !IsHeadKind(Working()[head + 1]->SensorType))
        RemoveEntryAt(head + 1);
}

void CDlgTabSensorsBus::RenumberNodes()
{
    int n = 0;
    int head = -1;
    for (int i = 0; i < ListSize(); ++i) {
        CSensorRecord& s = *Working()[i];
        s.EntryIndex = i;
        if (IsHeadKind(s.SensorType)) {
            head = i;
            if (n < BUS_NODE_INDEX_SIZE)
                m_pLogger->m_BusNodeIndex[n] = i;
            ++n;
        } else if (s.SensorType == SENSOR_BUS_CUSTOM && s.CustomSensorParentType == SENSOR_BUS_PRESSURE && head >= 0) {
            // The upload writes this index for the pressure node's temperature: it must name the head it follows.
            s.CustomSensorParentIndex = static_cast<BYTE>(head & 0xFF);
        }
    }
    Current().m_BusNodeCount = n < BUS_NODE_INDEX_SIZE ? n : BUS_NODE_INDEX_SIZE;
    m_pLogger->IndexBusRows();
}

void CDlgTabSensorsBus::RecountEntries()
{
    CLoggerRecord& cur = Current();
    cur.SensorNumIPI = ListSize();
    if (HasTwoSensorGroups()) {
        cur.SensorNumVWT = (int)m_pLogger->m_DesiredSensors.GetSize();
        cur.SensorNum = cur.SensorNumVWT + cur.SensorNumIPI;
    } else {
        cur.SensorNum = cur.SensorNumIPI;
    }
}

void CDlgTabSensorsBus::ShowNode(int node)
{
    const int nodes = NodeCount();
    if (node >= nodes)
        node = nodes - 1;
    if (node < 0)
        node = 0;
    SelectNode(node);
    const int head = NodeHead(node);
    m_nSensor = head >= 0 ? head : 0;
    m_nModbusRow = -1;
    ShowSensor(m_nSensor);
    RefillNodeCombo();
}

// ---- Add, Ins, Copy -----------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedAdd()
{
    if (!ReadyForListChange() || !RoomFor(1, 1))
        return;
    CSensorRecord* s = NewEntry();
    if (!s)
        return;
    const UINT item = PopupUnder(m_menuAdd, IDC_ADD);
    const int n = Current().m_BusNodeCount;
    // A Modbus node takes a group of entries in the logger: room for two.
    const BOOL modbusItem = m_bModbus && item == ID_ADD_MODBUS;
    if (!SetItemValues(*s, item, n, TRUE) || (modbusItem && !RoomFor(CLogger::GroupCountFor(1), 1))) {
        delete s;
        return;
    }
    GiveNewAddress(*s);
    PlaceEntry(ListSize(), s);
    RenumberNodes();
    ShowNode(NodeCount() - 1);
}

void CDlgTabSensorsBus::OnBnClickedIns()
{
    if (!ReadyForListChange() || !RoomFor(1, 1))
        return;
    const int s = m_comboNode.GetCurSel();
    if (s < 0 || s > m_comboNode.GetCount() - 1)
        return;
    CSensorRecord* rec = NewEntry();
    if (!rec)
        return;
    BeginWaitCursor();
    const UINT item = PopupUnder(m_menuIns, IDC_INS);
    const int n = Current().m_BusNodeCount;
    const BOOL modbusItem = m_bModbus && item == ID_INS_MODBUS;
    const int h = NodeHead(s);
    if (!SetItemValues(*rec, item, n, FALSE) || (modbusItem && !RoomFor(CLogger::GroupCountFor(1), 1)) || h < 0 ||
        h >= ListSize()) {
        delete rec;
        EndWaitCursor();
        return;
    }
    GiveNewAddress(*rec);
    // Directly after the selected node: before the next node's head, or at the end after the last node.
    const int next = s + 1 < NodeCount() ? NodeHead(s + 1) : ListSize();
    PlaceEntry(next, rec);
    RenumberNodes();
    ShowNode(s + 1);
    EndWaitCursor();
}

int CDlgTabSensorsBus::StoreAndFindHead(int node)
{
    BeginWaitCursor();
    if (StoreSensorControls(m_nSensor)) {
        const int h = NodeHead(node);
        if (EntryAt(h))
            return h;
    }
    EndWaitCursor();
    return -1;
}

void CDlgTabSensorsBus::OnBnClickedCopy()
{
    if (!ReadyForListChange())
        return;
    const int s = m_comboNode.GetCurSel();
    if (s < 0 || s > m_comboNode.GetCount() - 1)
        return;
    // The shown entry holds what the controls show before it is copied; a refused field stops the copy.
    const int h = StoreAndFindHead(s);
    if (h < 0)
        return;
    const int k = NodeEntryCount(h);
    CLoggerRecord& cur = Current();
    const bool incr = UsesIncrementedSerials();
    int a = Working()[h]->SensorSerial;
    CString countText;
    GetDlgItemText(IDC_COPY_COUNT, countText);
    const int c = ParseLeadingInt(countText);
    if (c < 1) {
        Notice(_T("Number of copies invalid"));
        EndWaitCursor();
        return;
    }
    // The node numbers of the copies follow the nodes the list holds.
    RenumberNodes();
    if (!RoomFor((long long)k * c, c)) {
        EndWaitCursor();
        return;
    }
    const int nodesBefore = cur.m_BusNodeCount;
    if (incr) {
        a = m_pLogger->HighestVQBusAddress();
        cur.VQBusCurrHighestAddress = a;
    }
    for (int copy = 0; copy < c; ++copy) {
        const int m = nodesBefore + copy + 1;
        if (incr)
            ++a;
        for (int j = 0; j < k; ++j) {
            CSensorRecord* rec = new (std::nothrow) CSensorRecord;
            if (!rec) {
                AfxMessageBox(_T("Couldn't add sensor."), MB_OK);
                RenumberNodes();
                RefillNodeCombo();
                EndWaitCursor();
                return;
            }
            *rec = *Working()[h + j];
            rec->m_SerialUnconfirmed = 1;
            rec->SensorSerial = a;
            if (incr)
                rec->SensorLabel = RenumberedLabel(rec->SensorLabel, m);
            if (rec->SensorSerial > cur.VQBusCurrHighestAddress)
                cur.VQBusCurrHighestAddress = rec->SensorSerial;
            PlaceEntry(ListSize(), rec);
        }
    }
    // The node combo is rebuilt once, with the last copy selected and shown.
    RenumberNodes();
    ShowNode(NodeCount() - 1);
    EndWaitCursor();
}

// ---- Node layouts -------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedUniaxial()
{
    SetNodeLayout(IDC_UNIAXIAL);
}

void CDlgTabSensorsBus::OnBnClickedUniTmp()
{
    SetNodeLayout(IDC_UNI_TMP);
}

void CDlgTabSensorsBus::OnBnClickedBiaxial()
{
    SetNodeLayout(IDC_BIAXIAL);
}

void CDlgTabSensorsBus::OnBnClickedBiTmp()
{
    SetNodeLayout(IDC_BI_TMP);
}

void CDlgTabSensorsBus::SetNodeLayout(int button)
{
    if (!ReadyForListChange())
        return;
    if (m_bModbus) {
        const int sel = m_comboNode.GetCurSel();
        const CSensorRecord* head = EntryAt(NodeHead(sel));
        if (head && head->SensorType == SENSOR_MODBUS) {
            ModbusButton(button);
            return;
        }
    }
    // Records the layout adds, checked before any member goes.
    const int added = button == IDC_BI_TMP ? 2 : (button == IDC_UNIAXIAL ? 0 : 1);
    if (added > 0 && !RoomFor(added, 0))
        return;
    const int s = m_comboNode.GetCurSel();
    if (NodeCount() < 1 || s < 0 || s > m_comboNode.GetCount() - 1)
        return;
    const int h = StoreAndFindHead(s);
    if (h < 0)
        return;
    CSensorRecord* head = EntryAt(h);
    // The layout code of each button: its records and NodeSensorNum follow from it.
    struct Layout {
        int button, config, entries;
        BOOL tiltB, tiltT;
    };
    static const Layout kLayouts[] = {
        {IDC_UNIAXIAL, 0, 1, FALSE, FALSE},
        {IDC_UNI_TMP, 1, 2, FALSE, TRUE},
        {IDC_BIAXIAL, 2, 2, TRUE, FALSE},
        {IDC_BI_TMP, 3, 3, TRUE, TRUE},
    };
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
        if (l.button == button)
            layout = &l;
    const BOOL tilt = layout && head->SensorType == SENSOR_BUS_TILT_A;
    const BOOL pressure = layout && head->SensorType == SENSOR_BUS_PRESSURE && layout->config <= 1;
    if (!tilt && !pressure) {
        EndWaitCursor();
        return;
    }
    head->NodeSensorNum = layout->entries;
    head->NodeSensorConfig = layout->config;
    head->m_SerialUnconfirmed = 1;
    if (pressure)
        head->LsaDataRequest = layout->config == 1 ? kPressureTempRequest : kPressureRequest;
    RemoveMembers(h);
    // The members, made afresh: B then T of a tilt node, the temperature of a pressure node.
    int at = h + 1;
    auto addMember = [&](int kind, LPCTSTR format) -> BOOL {
        CSensorRecord* m = NewEntry();
        if (!m)
            return FALSE;
        m->SensorType = kind;
        m->NodeSensorNum = head->NodeSensorNum;
        m->NodeSensorConfig = head->NodeSensorConfig;
        m->m_MonitorUnitsOn = 0;
        m->SensorSerial = head->SensorSerial;
        m->SensorLabel.Format(format, m_nNode + 1);
        if (kind == SENSOR_BUS_CUSTOM) {
            m->NodeSensorNum = 1;
            m->NodeSensorConfig = 0;
            m->CustomSensorParentType = SENSOR_BUS_PRESSURE;
            m->CustomSensorParentIndex = static_cast<BYTE>(h & 0xFF);
            m->CustomSensorType = kSubTemperature;
            m->CustomSensorEncoding = kTempEncoding;
            m->CustomSensorDataIndex = kTempDataIndex;
        }
        PlaceEntry(at++, m);
        return TRUE;
    };
    BOOL ok = TRUE;
    if (pressure) {
        if (layout->config == 1)
            ok = addMember(SENSOR_BUS_CUSTOM, _T("Temp %d"));
    } else {
        if (layout->tiltB)
            ok = addMember(SENSOR_BUS_TILT_B, _T("IPIB %d"));
        if (ok && layout->tiltT)
            ok = addMember(SENSOR_BUS_TILT_TEMP, _T("IPIT %d"));
    }
    m_nSensor = h;
    m_nModbusRow = -1;
    ShowSensor(m_nSensor);
    RenumberNodes();
    RefillNodeCombo();
    if (button == IDC_BI_TMP)
        m_comboNode.SetCurSel(s);
    EndWaitCursor();
}

// ---- The Modbus node's channel buttons ----------------------------------------------------------------------------

void CDlgTabSensorsBus::ModbusButton(int button)
{
    switch (button) {
    case IDC_UNIAXIAL:
        ModbusMakeType(kModbusInt);
        break;
    case IDC_UNI_TMP:
        ModbusMakeType(kModbusFloat);
        break;
    case IDC_BIAXIAL:
        ModbusDeleteChannel();
        break;
    case IDC_BI_TMP:
        ModbusAddChannel();
        break;
    default:
        break;
    }
}

void CDlgTabSensorsBus::ModbusMakeType(int dataType)
{
    const int s = m_comboNode.GetCurSel();
    const int h = NodeHead(s);
    CSensorRecord* head = EntryAt(h);
    if (!head)
        return;
    m_nSensor = h;
    const int n = NodeEntryCount(h);
    if (head->ModBusDataType == dataType) {
        Notice(dataType == kModbusInt ? _T("Sensors type is already Int.") : _T("Sensors type is already Float."));
        return;
    }
    // Floats take more room in the logger: a node of n channels becomes GroupCountFor(n) entries.
    if (dataType == kModbusFloat && !RoomFor((long long)CLogger::GroupCountFor(n) - n, 0))
        return;
    for (int i = 0; i < n; ++i)
        Working()[h + i]->ModBusDataType = static_cast<BYTE>(dataType);
    head->m_SerialUnconfirmed = 1;
    RefillNodeCombo();
    FillModbusNodeList(h, n);
}

void CDlgTabSensorsBus::ModbusDeleteChannel()
{
    const int s = m_comboNode.GetCurSel();
    const int h = NodeHead(s);
    CSensorRecord* head = EntryAt(h);
    if (!head)
        return;
    int r = m_listModbus.CListCtrl::GetNextItem(-1, LVNI_SELECTED);
    if (r < 0)
        r = 0;
    if (r == 0) {
        AfxMessageBox(_T("Cannot delete node sensor.\nUse Delete Note to remove entire node."), MB_OK);
        return;
    }
    if (!ReadyForListChange())
        return;
    if (NodeCount() < 1 || ListSize() < 1) {
        Notice(kNoSensorsToRemove);
        return;
    }
    const int t = h + r;
    if (r >= NodeEntryCount(h) || !EntryAt(t))
        return;
    CLoggerRecord& cur = Current();
    cur.VQBusCurrHighestAddress = m_pLogger->HighestVQBusAddress();
    cur.ModBusCurrHighestAddress = m_pLogger->HighestModBusAddress();
    RemoveEntryAt(t);
    --head->NodeSensorNum;
    head->m_SerialUnconfirmed = 1;
    m_listModbus.DeleteItem(r, FALSE);
    // The channels after t moved down by one: their parent indexes follow their heads, their data indexes are
    // counted afresh per node.
    int dataIndex = 0;
    for (int i = 0; i < ListSize(); ++i) {
        CSensorRecord& e = *Working()[i];
        if (e.SensorType == SENSOR_MODBUS) {
            dataIndex = 0;
        } else if (e.SensorType == SENSOR_BUS_CUSTOM && e.CustomSensorParentType == SENSOR_MODBUS) {
            e.CustomSensorDataIndex = static_cast<BYTE>(++dataIndex);
            if (i >= t && e.CustomSensorParentIndex > t)
                --e.CustomSensorParentIndex;
        }
    }
    RenumberNodes();
    m_nModbusRow = -1;
    m_nSensor = NodeHead(m_nNode) >= 0 ? NodeHead(m_nNode) : 0;
    ShowSensor(m_nSensor);
    RefillNodeCombo();
}

void CDlgTabSensorsBus::ModbusAddChannel()
{
    const int s = m_comboNode.GetCurSel();
    const int h = NodeHead(s);
    CSensorRecord* head = EntryAt(h);
    if (!head)
        return;
    if (!ReadyForListChange() || !RoomFor(CLogger::GroupCountFor(1), 1))
        return;
    const int n = head->NodeSensorNum;
    CSensorRecord* rec = NewEntry();
    if (!rec)
        return;
    rec->SensorType = SENSOR_BUS_CUSTOM;
    rec->CustomSensorParentType = SENSOR_MODBUS;
    // The encoding of a Modbus value: a channel record without one is read back as a filler and would be lost.
    rec->CustomSensorEncoding = kModbusValueEncoding;
    rec->NodeSensorNum = n + 1;
    SetModbusValues(*rec);
    rec->SensorLabel.Format(_T("Flt %d"), n + 1);
    PlaceEntry(h + 1, rec);
    ++head->NodeSensorNum;
    head->m_SerialUnconfirmed = 1;
    // The channels of later nodes moved up by one.
    for (int i = h + 2; i < ListSize(); ++i) {
        CSensorRecord& e = *Working()[i];
        if (e.SensorType == SENSOR_BUS_CUSTOM && e.CustomSensorParentType == SENSOR_MODBUS &&
            e.CustomSensorParentIndex > h)
            ++e.CustomSensorParentIndex;
    }
    m_nSensor = h;
    m_nModbusRow = -1;
    ShowSensor(h);
    RenumberNodes();
    RefillNodeCombo();
    m_comboNode.SetCurSel(s);
    FillModbusNodeList(h, NodeEntryCount(h));
}

// ---- Removal ------------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::OnBnClickedEdit()
{
    switch (PopupUnder(m_menuEdit, IDC_EDIT_MENU)) {
    case ID_DEL_SEL:
        DeleteSelectedNode();
        break;
    case ID_DEL_ALL:
        DeleteAllNodes();
        break;
    default:
        break;
    }
}

BOOL CDlgTabSensorsBus::ReadyToRemoveNodes()
{
    if (!ReadyForListChange())
        return FALSE;
    if (Current().m_BusNodeCount < 1 || ListSize() < 1) {
        Notice(kNoSensorsToRemove);
        return FALSE;
    }
    return TRUE;
}

void CDlgTabSensorsBus::KeepFirstEntries(int n)
{
    while (ListSize() > n)
        RemoveEntryAt(ListSize() - 1);
}

void CDlgTabSensorsBus::DeleteSelectedNode()
{
    if (!ReadyToRemoveNodes())
        return;
    CLoggerRecord& cur = Current();
    const BOOL twoGroups = HasTwoSensorGroups();
    if (cur.m_BusNodeCount < 2) {
        if (!twoGroups) {
            Notice(kOneNodeRequired);
            return;
        }
        if (m_pLogger->m_DesiredSensors.GetSize() == 0) {
            Notice(_T("At least 1 channel required,\nVW,TH or IPI."));
            return;
        }
        if (!AskYesNo(_T("Do you want to remove all nodes?")))
            return;
        BeginWaitCursor();
        KeepFirstEntries(0);
        RenumberNodes();
        RecountEntries();
        m_nAxis = AXIS_U;
        ShowNode(0);
        EndWaitCursor();
        return;
    }
    const int sel = m_comboNode.GetCurSel();
    if (sel < 0 || sel > m_comboNode.GetCount() - 1)
        return;
    const int head = NodeHead(sel);
    if (head < 0 || head >= ListSize())
        return;
    BeginWaitCursor();
    // The highest addresses still count the removed node: they were in use when the logger last heard of them.
    cur.VQBusCurrHighestAddress = m_pLogger->HighestVQBusAddress();
    if (m_bModbus)
        cur.ModBusCurrHighestAddress = m_pLogger->HighestModBusAddress();
    RemoveMembers(head);
    RemoveEntryAt(head);
    RenumberNodes();
    RecountEntries();
    // The node that moved into the place is shown; after the last node, the new last one.
    m_nAxis = AXIS_U;
    ShowNode(sel < NodeCount() ? sel : NodeCount() - 1);
    EndWaitCursor();
}

void CDlgTabSensorsBus::DeleteAllNodes()
{
    if (!ReadyToRemoveNodes())
        return;
    CLoggerRecord& cur = Current();
    // The first node's entries: the head and what follows it up to the next head.
    auto firstNodeEntries = [this]() {
        int n = 1;
        while (n < ListSize() && !IsHeadKind(Working()[n]->SensorType))
            ++n;
        return n;
    };
    if (!HasTwoSensorGroups()) {
        if (cur.m_BusNodeCount < 2) {
            Notice(kOneNodeRequired);
            return;
        }
        if (!AskYesNo(_T("Do you want to remove all but first node?")))
            return;
        const int n = firstNodeEntries();
        KeepFirstEntries(n);
        cur.m_nMonitorNode = 0;
        cur.m_nMonitorItem = 0;
        cur.VQBusCurrHighestAddress = Working()[0]->SensorSerial;
    } else if (m_pLogger->m_DesiredSensors.GetSize() > 0) {
        if (!AskYesNo(_T("Do you want to remove all nodes?")))
            return;
        KeepFirstEntries(0);
        cur.VQBusCurrHighestAddress = 0;
    } else {
        if (cur.m_BusNodeCount == 1) {
            Notice(_T("At least one sensor required."));
            return;
        }
        if (!AskYesNo(_T("Do you want to leave first node and remove the rest?")))
            return;
        if (Working()[0]->NodeSensorNum < 1) {
            Notice(_T("Configuration error."));
            return;
        }
        const int n = firstNodeEntries();
        KeepFirstEntries(n);
        cur.VQBusCurrHighestAddress = m_pLogger->HighestVQBusAddress();
    }
    RenumberNodes();
    RecountEntries();
    m_nAxis = AXIS_U;
    ShowNode(0);
    m_comboNode.SetCurSel(0);
}
