// CDlgTabSensorsBus: set-up, the reload from the connected logger, and the display of a node and of one of its
// entries: which controls show for each kind of node, with which captions, colours, texts and enabled states; the
// node combo rows and the Modbus channel list.

#include "ui/sensors/DlgTabSensorsBus.h"

#include "platform/MessageBox.h"

#include "persist/AppSettings.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabSensorsBus, CSensorPageBase)

BEGIN_MESSAGE_MAP(CDlgTabSensorsBus, CSensorPageBase)
ON_WM_SETFOCUS()
ON_CBN_SELCHANGE(IDC_NODE, &CDlgTabSensorsBus::OnCbnSelchangeNode)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensorsBus::OnBnClickedEng)
ON_CBN_SELCHANGE(IDC_TYPE, &CDlgTabSensorsBus::OnCbnSelchangeType)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensorsBus::OnCbnSelchangeOutputUnits)
ON_BN_CLICKED(IDC_APPLY, &CDlgTabSensorsBus::ApplySettings)
ON_BN_CLICKED(IDC_DISP_FORMAT, &CDlgTabSensorsBus::OnBnClickedDispFormat)
ON_BN_CLICKED(IDC_INCR_SERIAL, &CDlgTabSensorsBus::OnBnClickedIncrSerial)
ON_BN_CLICKED(IDC_AXIS_U, &CDlgTabSensorsBus::OnBnClickedAxisU)
ON_BN_CLICKED(IDC_AXIS_B, &CDlgTabSensorsBus::OnBnClickedAxisB)
ON_BN_CLICKED(IDC_AXIS_T, &CDlgTabSensorsBus::OnBnClickedAxisT)
ON_BN_CLICKED(IDC_CAL, &CDlgTabSensorsBus::OnBnClickedCal)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_MODBUS_LIST, &CDlgTabSensorsBus::OnItemChangedModbusList)
ON_BN_CLICKED(IDC_ADD, &CDlgTabSensorsBus::OnBnClickedAdd)
ON_BN_CLICKED(IDC_INS, &CDlgTabSensorsBus::OnBnClickedIns)
ON_BN_CLICKED(IDC_COPY, &CDlgTabSensorsBus::OnBnClickedCopy)
ON_BN_CLICKED(IDC_UNIAXIAL, &CDlgTabSensorsBus::OnBnClickedUniaxial)
ON_BN_CLICKED(IDC_UNI_TMP, &CDlgTabSensorsBus::OnBnClickedUniTmp)
ON_BN_CLICKED(IDC_BIAXIAL, &CDlgTabSensorsBus::OnBnClickedBiaxial)
ON_BN_CLICKED(IDC_BI_TMP, &CDlgTabSensorsBus::OnBnClickedBiTmp)
ON_BN_CLICKED(IDC_EDIT_MENU, &CDlgTabSensorsBus::OnBnClickedEdit)
ON_BN_CLICKED(IDC_FILE, &CDlgTabSensorsBus::OnBnClickedFile)
ON_BN_CLICKED(IDC_UPDATE, &CDlgTabSensorsBus::OnBnClickedUpdate)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The tag colours go by display group: the tilt colour also marks pressure entries, and the
// temperature colour also marks Modbus ones.
const COLORREF kTiltColour = RGB(128, 0, 255);
const COLORREF kTempColour = RGB(0, 255, 64);
const COLORREF kWhite = RGB(255, 255, 255);

// The readings' reading delay when the logger keeps none: a tilt head reads at once, other nodes take longer.
constexpr double kDefaultDelayTilt = 0.10;
constexpr double kDefaultDelayOther = 0.30;

} // namespace

// The flag has to match the dialog template: it decides which controls DoDataExchange binds, and
// later which names, menus of controls and node kinds the page handles.
CDlgTabSensorsBus::CDlgTabSensorsBus(UINT nIDTemplate, BOOL modbus, CWnd* pParent)
    : CSensorPageBase(nIDTemplate, pParent), m_bModbus(modbus)
{
}

CDlgTabSensorsBus::~CDlgTabSensorsBus() = default;

void CDlgTabSensorsBus::DoDataExchange(CDataExchange* pDX)
{
    CSensorPageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NODE, m_comboNode);
    DDX_Control(pDX, IDC_BI_TMP, m_btnBiTmp);
    DDX_Control(pDX, IDC_BIAXIAL, m_btnBiaxial);
    DDX_Control(pDX, IDC_UNI_TMP, m_btnUniTmp);
    DDX_Control(pDX, IDC_UNIAXIAL, m_btnUniaxial);
    DDX_Control(pDX, IDC_COPY, m_btnCopy);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_FILE, m_btnFile);
    DDX_Control(pDX, IDC_DISP_FORMAT, m_btnDispFormat);
    DDX_Control(pDX, IDC_ENTRY_KIND, m_staticEntryKind);
    DDX_Control(pDX, IDC_ENG, m_chkEng);
    DDX_Text(pDX, IDC_CAL_FACTOR, m_fCalFactor);
    DDX_Text(pDX, IDC_ZERO, m_fZeroRead);
    DDX_Control(pDX, IDC_UNITS, m_chkUnits);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutputUnits);
    DDX_Text(pDX, IDC_OFFSET, m_fOffset);
    // The two templates differ in one control each way: the plain page has the node info text, the
    // Modbus page has the channel list. DDX_Control throws for a control the dialog lacks, so each
    // is bound only on its own page.
    if (!m_bModbus)
        DDX_Control(pDX, IDC_NODE_INFO, m_staticNodeInfo);
    DDX_Control(pDX, IDC_TYPE, m_comboType);
    DDX_Control(pDX, IDC_INCR_SERIAL, m_chkIncrSerial);
    DDX_Control(pDX, IDC_SERIAL, m_editSerial);
    DDX_Control(pDX, IDC_AXIS_U, m_radioU);
    DDX_Control(pDX, IDC_AXIS_B, m_radioB);
    DDX_Control(pDX, IDC_AXIS_T, m_radioT);
    DDX_Control(pDX, IDC_RANGE, m_comboRange);
    DDX_Control(pDX, IDC_HEAD_LENGTH, m_editHeadLength);
    DDX_Control(pDX, IDC_EXCLUDE, m_chkExclude);
    if (m_bModbus)
        DDX_Control(pDX, IDC_MODBUS_LIST, m_listModbus);
}

BOOL CDlgTabSensorsBus::OnInitDialog()
{
    // Has to run first: the member controls have no window until the first data exchange attaches
    // them, and the calls below send messages to those windows.
    CSensorPageBase::OnInitDialog();
    if (HighResolution()) {
        m_comboNode.SendMessage(WM_SETFONT, (WPARAM)m_fontCombo.m_font.GetSafeHandle(), TRUE);
        for (int id : {IDC_NODE_KIND, IDC_NODE_EXTRA})
            if (CWnd* w = GetDlgItem(id))
                w->SendMessage(WM_SETFONT, (WPARAM)m_fontSmall.m_font.GetSafeHandle(), FALSE);
    }
    for (CIconButton* b : {&m_btnApply, &m_btnFile, &m_btnDispFormat, &m_btnCopy})
        b->SetFlat(FALSE, TRUE);
    m_comboNode.ModifyStyle(0, CBS_HASSTRINGS);
    // The plain Add and Ins menus are a start value; ReloadSensorList replaces them once the
    // logger's firmware is known.
    m_menuFile.LoadMenu(IDM_FILE);
    m_menuEdit.LoadMenu(IDM_EDIT);
    m_menuAdd.LoadMenu(IDM_ADD);
    m_menuIns.LoadMenu(IDM_INS);
    // Holds until ReloadSensorList takes the maximum from the logger record.
    m_nMaxSensors = 40;
    SetDlgItemText(IDC_COPY_COUNT, _T("1"));
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDlgTabSensorsBus::HighResolution() const
{
    // Resources that come from another module than the program itself mark the larger screen
    // layout; fonts and list column widths depend on the answer.
    return AfxGetResourceHandle() != AfxGetInstanceHandle();
}

// ---- Helpers --------------------------------------------------------------------------------------------------------

CSensorRecord* CDlgTabSensorsBus::EntryAt(int index) const
{
    // Returns null for an index outside the list, -1 included, so the results of NodeHead and
    // AxisEntry can be passed in without a test of their own.
    if (!m_pLogger || index < 0 || index >= ListSize())
        return nullptr;
    return Working()[index];
}

int CDlgTabSensorsBus::NodeCount() const
{
    const int n = Current().m_BusNodeCount;
    // The logger's count is held within 0 and BUS_NODE_INDEX_SIZE, since NodeHead uses it as the
    // bound for reading the node index array.
    return n < 0 ? 0 : (n > BUS_NODE_INDEX_SIZE ? BUS_NODE_INDEX_SIZE : n);
}

int CDlgTabSensorsBus::NodeHead(int node) const
{
    if (node < 0 || node >= NodeCount())
        return -1;
    // A node is a run of neighbouring entries in the sensor list; this array gives the list index
    // of its first entry, the head.
    return m_pLogger->m_BusNodeIndex[node];
}

void CDlgTabSensorsBus::SelectNode(int node)
{
    // The page's node and the one the monitor shows are kept in step, so a change of node has to
    // go through here.
    m_nNode = node;
    Current().m_nMonitorNode = node;
}

// Tells how many list entries belong to the node starting at head, made fit for loops over the
// list. It is at least 1 for an existing head and at most 3 on the plain page, and it stops at the
// list's end: with head 9, NodeSensorNum 4 and 11 entries, both pages get 2. No entry at head
// gives 0.
int CDlgTabSensorsBus::NodeEntryCount(int head) const
{
    const CSensorRecord* s = EntryAt(head);
    if (!s)
        return 0;
    // An array node counts as one entry here, whatever its NodeSensorNum says.
    int n = s->SensorType == SENSOR_BUS_THERM_ARRAY ? 1 : s->NodeSensorNum;
    if (n < 1)
        n = 1;
    if (!m_bModbus && n > 3)
        n = 3;
    if (head + n > ListSize())
        n = ListSize() - head;
    return n;
}

int CDlgTabSensorsBus::AxisEntry(int axis) const
{
    // Turns an axis radio into a list index: U is the head, B the entry after it, T the node's
    // last. A head at 6 with three entries gives 6, 7 and 8; with two entries, B and T both give
    // 7. Without a head the result is -1.
    const int head = NodeHead(m_nNode);
    switch (axis) {
    case AXIS_U:
        return head;
    case AXIS_B:
        return head < 0 ? -1 : head + 1;
    case AXIS_T: {
        const CSensorRecord* s = EntryAt(head);
        return s ? head + s->NodeSensorNum - 1 : -1;
    }
    default:
        return head < 0 ? -1 : head - 1;
    }
}

void CDlgTabSensorsBus::ShowControl(int id, BOOL show)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CDlgTabSensorsBus::EnableControl(int id, BOOL enable)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(enable);
}

// The code has two scales: up to 240 it counts steps of 0.05 s, above that steps of 4 s on top of
// 12 s. So 20 is 1 s, 240 is 12 s, 241 is 16 s and 254 is 68 s. 0 and 255 carry no delay of their
// own and give the default for the head's kind.
double CDlgTabSensorsBus::ReadingDelaySeconds(int code, int headKind)
{
    if (code <= 0 || code >= 255)
        return headKind == SENSOR_BUS_TILT_A ? kDefaultDelayTilt : kDefaultDelayOther;
    if (code <= 240)
        return code * 0.05;
    return 12.0 + 4.0 * (code - 240);
}

// The way back from seconds to the code, with the same two scales: 20 s is 240 + 8 / 4 = 242,
// while 14 s is cut to 240, which reads back as 12 s. The upper bound of 68 s gives 254, so 255 is
// not produced. On FALSE, for NaN too, the output is left as it was.
BOOL CDlgTabSensorsBus::ReadingDelayCode(float seconds, BYTE* code)
{
    const double d = seconds;
    if (!(d >= 0.0) || d > 68.0)
        return FALSE;
    // Truncated as the logger's own tools do: 0.35 s (0.3499999 in single precision) is code 6, 0.30 s.
    const int c = d <= 12.0 ? static_cast<int>(d / 0.05) : 240 + static_cast<int>((d - 12.0) / 4.0);
    *code = static_cast<BYTE>(c);
    return TRUE;
}

// ---- Reload and refresh -------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::ReloadSensorList()
{
    // The full restart after a list was loaded: node, axis and Modbus row go back to their start
    // values, then the combo is refilled and the first node shown. ShowSensor lays out the node
    // and passes its head on to ShowEntry or ShowModbusEntry.
    if (!m_pLogger)
        return;
    SelectNode(0);
    // -1 means no selected channel, so FillModbusNodeList does not select a row again.
    m_nModbusRow = -1;
    for (int id : {IDC_AXIS_U, IDC_AXIS_B, IDC_AXIS_T})
        ShowControl(id, FALSE);
    m_nLastAxis = -1;
    // From firmware 3.5 the Add and Ins popups offer Modbus nodes; a later logger below 3.5 gets the plain ones back.
    const BOOL modbusMenus = (double)Current().Firmware >= 3.5;
    // A CMenu has to give up its old handle before it can load another menu.
    m_menuAdd.DestroyMenu();
    m_menuIns.DestroyMenu();
    m_menuAdd.LoadMenu(modbusMenus ? IDM_ADD_MODBUS : IDM_ADD);
    m_menuIns.LoadMenu(modbusMenus ? IDM_INS_MODBUS : IDM_INS);
    m_nMaxSensors = Current().MaxSensorNum;
    // Comes after the menus and the maximum are set, so that these fit the logger also when its
    // list is still empty.
    if (ListSize() < 1)
        return;
    m_editHeadLength.SetBkColor(kWhite);
    RefillNodeCombo();
    // Without a first node in the index the page falls back to the first list entry.
    m_nSensor = NodeHead(0) >= 0 ? NodeHead(0) : 0;
    m_nAxis = AXIS_U;
    ShowSensor(m_nSensor);
    UpdateData(TRUE);
}

// This and the three questions below are answered from the LoggerModel table, so the behaviour for
// a logger type is changed in its table row and not here.
BOOL CDlgTabSensorsBus::EndsMonitorOnFocus(int type)
{
    return LoggerModel(type).endsMonitorOnBusPage;
}

BOOL CDlgTabSensorsBus::ServesLogger(int type)
{
    return LoggerModel(type).busSensorsPage;
}

BOOL CDlgTabSensorsBus::ShowsLastUpdate(int type)
{
    return LoggerModel(type).busPageShowsLastUpdate;
}

BOOL CDlgTabSensorsBus::ShowsNodeControls(int type)
{
    return LoggerModel(type).busNodeControlsAlways;
}

// Refuses a logger type that this page does not serve and leaves the display as it was. Otherwise
// it shows the entry and, for the types that report it, the time of the last update.
void CDlgTabSensorsBus::RefreshPage(int sensor)
{
    if (!m_pLogger)
        return;
    const int type = DeviceType();
    if (!ServesLogger(type)) {
        AfxMessageBox(_T("Unidentified logger"), MB_OK);
        return;
    }
    ShowSensor(sensor);
    if (ShowsLastUpdate(type)) {
        // Stays as the text when the stamp is 0, which stands for no update so far.
        CString text = _T("- - -");
        const DWORD stamp = Current().LastUpdateDate;
        if (stamp >= 1) {
            LoggerDateTime dt;
            m_pLogger->m_decoder.SecondsToDateTime((int)stamp, &dt);
            m_pLogger->m_decoder.FormatDateTime(text, 1, &dt);
        }
        SetDlgItemText(IDC_LAST_UPDATE, text);
        ShowControl(IDC_LAST_UPDATE, TRUE);
    }
}

// ---- A node -------------------------------------------------------------------------------------------------------

int CDlgTabSensorsBus::RadioOf(const CSensorRecord& s)
{
    // Tells which radio stands for an entry. A node's head sits on U and its second tilt axis on
    // B; an added pressure sensor takes U and an added temperature T. Modbus channels and other
    // kinds have no radio, and callers must test for AXIS_NONE before using the result as an array
    // index.
    switch (s.SensorType) {
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_THERM_ARRAY:
    case SENSOR_BUS_PRESSURE:
        return AXIS_U;
    case SENSOR_BUS_TILT_B:
        return AXIS_B;
    case SENSOR_BUS_TILT_TEMP:
        return AXIS_T;
    case SENSOR_BUS_CUSTOM:
        if (s.CustomSensorParentType == SENSOR_MODBUS)
            return AXIS_NONE;
        return s.CustomSensorType == 1 ? AXIS_U : (s.CustomSensorType == 2 ? AXIS_T : AXIS_NONE);
    default:
        return AXIS_NONE;
    }
}

// The user's own label, cut to kMaxLabel, goes before a made-up name. The long form adds the node
// number counted from 1: an unlabelled tilt entry in node 2 becomes "Axis A 3". The short form
// leaves the number out.
CString CDlgTabSensorsBus::EntryName(const CSensorRecord& s, BOOL shortName) const
{
    CString label = s.SensorLabel.Left(kMaxLabel);
    if (!label.IsEmpty())
        return label;
    // A Modbus channel keeps its own (empty) label.
    if (m_bModbus && s.SensorType == SENSOR_BUS_CUSTOM && s.CustomSensorParentType == SENSOR_MODBUS)
        return label;
    LPCTSTR name = nullptr;
    switch (s.SensorType) {
    case SENSOR_BUS_TILT_A:
        name = _T("Axis A");
        break;
    case SENSOR_BUS_TILT_B:
        name = _T("Axis B");
        break;
    case SENSOR_BUS_TILT_TEMP:
        name = _T("IPI Temp");
        break;
    case SENSOR_BUS_THERM_ARRAY:
        name = m_bModbus ? _T("ThermArr") : (shortName ? _T("Thermarray") : _T("THERM"));
        break;
    case SENSOR_BUS_PRESSURE:
        name = m_bModbus || shortName ? _T("Pressure") : _T("PRESSURE");
        break;
    case SENSOR_BUS_CUSTOM:
        switch (s.CustomSensorType) {
        case 1:
            name = m_bModbus || shortName ? _T("Pressure") : _T("PRESSURE");
            break;
        case 2:
            name = shortName ? _T("Temp") : (m_bModbus ? _T("ThermArr") : _T("THERM"));
            break;
        case 3:
            // Volts has no short name, so the short form comes back empty.
            name = shortName ? nullptr : (m_bModbus ? _T("Volts") : _T("VOLTS"));
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // An unknown kind is named without a number in the long form and stays blank in the short
    // form.
    if (!name)
        return shortName ? CString() : CString(_T("Unknown"));
    if (shortName)
        return name;
    label.Format(_T("%s %d"), name, m_nNode + 1);
    return label;
}

// Lays out a whole node; first must be the list index of its head, as NodeHead gives it. It hides
// what depends on the kind, shows the controls that fit, writes the node's captions and radios,
// and leaves the entry's own values to ShowEntry. Modbus nodes take their own way out in the
// middle.
void CDlgTabSensorsBus::ShowSensor(int first)
{
    if (!m_pLogger)
        return;
    CLoggerRecord& cur = Current();
    CString text;
    text.Format(_T("%d"), cur.m_BusNodeCount);
    SetDlgItemText(IDC_NODE_COUNT, text);
    const int count = ListSize();
    // With no entries left the value fields are hidden, TRUE meaning hide in these helpers, and
    // the layout and copy buttons are disabled, so nothing of the last node stays on the page.
    if (count < 1) {
        ShowPressureControls(TRUE);
        ShowTiltControls(TRUE);
        if (m_bModbus)
            ShowModbusControls(TRUE);
        ShowTempUnitsLabels(TRUE);
        for (int id : {IDC_ENTRY_KIND, IDC_NODE_KIND, IDC_NODE_EXTRA})
            SetDlgItemText(id, _T(" "));
        for (int id : {IDC_UNIAXIAL, IDC_UNI_TMP, IDC_BIAXIAL, IDC_BI_TMP, IDC_COPY, IDC_COPY_COUNT})
            EnableControl(id, FALSE);
        for (int id : {IDC_READ_DELAY_LABEL, IDC_READ_DELAY, IDC_SEC, IDC_SENSOR_POS, IDC_SENSOR_POS_LABEL, IDC_UPDATE,
                       IDC_SERIAL, IDC_SERIAL_LABEL, IDC_HEAD_LENGTH_LABEL, IDC_HEAD_LENGTH, IDC_EXCLUDE, IDC_AXIS_U,
                       IDC_AXIS_B, IDC_AXIS_T})
            ShowControl(id, FALSE);
        m_nLastAxis = -1;
        return;
    }
    const CSensorRecord* head = EntryAt(first);
    if (!head)
        return;
    int n = NodeEntryCount(first);
    const int kind = head->SensorType;

    // The switch below only adds to this state: buttons and node fields left over from the last
    // shown node are cleared first.
    for (int id : {IDC_UNIAXIAL, IDC_UNI_TMP, IDC_BIAXIAL, IDC_BI_TMP})
        EnableControl(id, FALSE);
    for (int id : {IDC_SENSOR_POS, IDC_SENSOR_POS_LABEL, IDC_UPDATE, IDC_SERIAL, IDC_SERIAL_LABEL,
                   IDC_HEAD_LENGTH_LABEL, IDC_HEAD_LENGTH, IDC_EXCLUDE})
        ShowControl(id, FALSE);

    // The node layouts and the node's own controls: the VQ3690, or any logger in calibration mode.
    if (cur.m_HasCalibrationIni || ShowsNodeControls(DeviceType())) {
        const int typeButtons[] = {IDC_UNIAXIAL, IDC_UNI_TMP, IDC_BIAXIAL, IDC_BI_TMP};
        switch (kind) {
        case SENSOR_BUS_TILT_A:
            if (m_bModbus)
                ShowModbusControls(TRUE);
            for (int id : {IDC_UPDATE, IDC_SERIAL, IDC_SERIAL_LABEL, IDC_EXCLUDE})
                ShowControl(id, TRUE);
            for (int id : typeButtons)
                ShowControl(id, TRUE);
            if (m_bModbus) {
                m_btnBiTmp.SetWindowText(_T("Bi + Tmp"));
                m_btnBiaxial.SetWindowText(_T("Biaxial"));
                m_btnUniTmp.SetWindowText(_T("Uni + Tmp"));
            } else {
                m_btnUniTmp.SetWindowText(_T("Uniaxial + Tmp"));
            }
            m_btnUniaxial.SetWindowText(_T("Uniaxial"));
            // The buttons offer the layouts the node does not have in size: one with several
            // entries can go back to Uniaxial, and one with a single entry can grow to any of the
            // other three.
            if (n >= 2) {
                EnableControl(IDC_UNIAXIAL, TRUE);
            } else {
                for (int id : {IDC_BIAXIAL, IDC_BI_TMP, IDC_UNI_TMP})
                    EnableControl(id, TRUE);
            }
            EnableControl(IDC_COPY, TRUE);
            EnableControl(IDC_COPY_COUNT, TRUE);
            break;
        case SENSOR_BUS_THERM_ARRAY:
            for (int id : {IDC_HEAD_LENGTH_LABEL, IDC_HEAD_LENGTH, IDC_SENSOR_POS, IDC_SENSOR_POS_LABEL, IDC_EXCLUDE})
                ShowControl(id, TRUE);
            for (int id : typeButtons)
                ShowControl(id, FALSE);
            // A negative head length stands for a value that is not known.
            if (cur.HeadLength >= 0.0f)
                text.Format(_T("%.2f"), (double)cur.HeadLength);
            else
                text = _T("---");
            SetDlgItemText(IDC_HEAD_LENGTH, text);
            if (m_bModbus)
                ShowModbusControls(TRUE);
            break;
        case SENSOR_BUS_PRESSURE:
            if (m_bModbus)
                ShowModbusControls(TRUE);
            for (int id : {IDC_UNI_TMP, IDC_UNIAXIAL, IDC_EXCLUDE})
                ShowControl(id, TRUE);
            ShowControl(IDC_BIAXIAL, FALSE);
            ShowControl(IDC_BI_TMP, FALSE);
            m_btnUniTmp.SetWindowText(m_bModbus ? _T("Press + Tmp") : _T("Pressure + Tmp"));
            m_btnUniaxial.SetWindowText(_T("Pressure"));
            // A pressure node has two layouts, so just the button for the other one is enabled.
            EnableControl(n > 1 ? IDC_UNIAXIAL : IDC_UNI_TMP, TRUE);
            break;
        case SENSOR_MODBUS:
            if (m_bModbus) {
                // FALSE shows the channel list and the request fields. The other groups are
                // hidden, and the four layout buttons are given new captions for their Modbus use.
                ShowModbusControls(FALSE);
                ShowPressureControls(TRUE);
                ShowTiltControls(TRUE);
                ShowTempUnitsLabels(TRUE);
                for (int id : typeButtons)
                    ShowControl(id, TRUE);
                m_btnUniaxial.SetWindowText(_T("Make Int"));
                m_btnUniTmp.SetWindowText(_T("Make Flt"));
                m_btnBiaxial.SetWindowText(_T("Del Snsr"));
                m_btnBiTmp.SetWindowText(_T("Add Snsr"));
                // Del Snsr is left out and stays disabled from the start of this method.
                for (int id : {IDC_BI_TMP, IDC_UNI_TMP, IDC_UNIAXIAL})
                    EnableControl(id, TRUE);
                ShowControl(IDC_EXCLUDE, TRUE);
            }
            break;
        default:
            break;
        }
    }
    // Bit 0 of ConfigOptions is the exclude mark. The box is set for every kind of head, also
    // where it is hidden.
    m_chkExclude.SetCheck((head->ConfigOptions & 1) ? BST_CHECKED : BST_UNCHECKED);

    if (m_bModbus && kind == SENSOR_MODBUS) {
        text.Format(_T("%d"), (int)head->ModBusAddress);
        m_editSerial.SetWindowText(text);
        // Displaying a node also raises the highest address seen so far; NodeComboText does the
        // same, so this value can only grow here.
        if (head->ModBusAddress > cur.ModBusCurrHighestAddress)
            cur.ModBusCurrHighestAddress = head->ModBusAddress;
        SetDlgItemText(IDC_NODE_KIND, _T("ModBus"));
        text.Format(_T("M, %d"), head->NodeSensorNum);
        text += head->ModBusDataType == 1 ? _T(" Ints") : (head->ModBusDataType == 2 ? _T(" Flts") : _T(" X"));
        SetDlgItemText(IDC_NODE_EXTRA, text);
        m_nAxis = AXIS_U;
        for (int id : {IDC_AXIS_U, IDC_AXIS_B, IDC_AXIS_T})
            ShowControl(id, FALSE);
        // m_nLastAxis is the last entry's offset in the node: 3 for four channels. The loop for
        // the other kinds reaches the same value by counting up from -1.
        m_nLastAxis = n - 1;
        FillModbusNodeList(first, n);
        ShowModbusEntry(first);
        SetCheckedAxis(AXIS_NONE);
        // Modbus nodes end here, since the radios, the head captions and the reading delay below
        // belong to the other kinds.
        return;
    }

    text.Format(_T("%d"), head->SensorSerial);
    m_editSerial.SetWindowText(text);
    if (head->SensorSerial > cur.VQBusCurrHighestAddress)
        cur.VQBusCurrHighestAddress = head->SensorSerial;
    for (int id : {IDC_AXIS_U, IDC_AXIS_B, IDC_AXIS_T})
        ShowControl(id, FALSE);
    m_nLastAxis = -1;

    // The head alone gives the first caption; the loop below changes it when it meets further
    // entries.
    CString w1 = kind == SENSOR_BUS_TILT_A        ? _T("Uniaxial")
                 : kind == SENSOR_BUS_THERM_ARRAY ? _T("Therm")
                 : kind == SENSOR_BUS_PRESSURE    ? _T("Pressure")
                                                  : _T("X");
    CString w2 = _T(" ");
    if (kind == SENSOR_BUS_THERM_ARRAY) {
        if (head->SensorPosition >= 0.0f) {
            // The stored position is counted from the head, so a known head length is added for
            // display: position 1.50 with a head length of 0.50 shows 2.00. A negative position
            // shows dots instead.
            const float position =
                cur.HeadLength >= 0.0f ? head->SensorPosition + cur.HeadLength : head->SensorPosition;
            text.Format(_T("%.2f"), (double)position);
        } else {
            text = _T("...");
        }
        SetDlgItemText(IDC_SENSOR_POS, text);
    }
    // Indexed by the axis number, so the order U, B, T must stay.
    CButton* radios[] = {&m_radioU, &m_radioB, &m_radioT};
    // NodeEntryCount has already cut n to the end of the list, so the entries can be taken without
    // a null test for the index.
    for (int i = first; i < first + n; ++i) {
        const CSensorRecord& s = *Working()[i];
        ++m_nLastAxis;
        const int radio = RadioOf(s);
        if (radio != AXIS_NONE) {
            radios[radio]->SetWindowText(EntryName(s, FALSE));
            radios[radio]->ShowWindow(SW_SHOW);
        }
        // The members refine the two captions: a head with a second axis and a temperature ends as
        // "Biaxial" and "+ Temp". Kinds that can only be a head leave them alone.
        switch (s.SensorType) {
        case SENSOR_BUS_TILT_B:
            w1 = _T("Biaxial");
            break;
        case SENSOR_BUS_TILT_TEMP:
            w2 = _T("+ Temp");
            break;
        case SENSOR_BUS_CUSTOM:
            if (m_bModbus && s.CustomSensorParentType == SENSOR_MODBUS)
                w2 = _T(" ");
            else
                w2 = s.CustomSensorType == 1   ? _T("+ Press")
                     : s.CustomSensorType == 2 ? _T("+ Temp")
                     : s.CustomSensorType == 3 ? _T("+ Volt")
                                               : _T("+ X");
            break;
        case SENSOR_BUS_TILT_A:
        case SENSOR_BUS_THERM_ARRAY:
        case SENSOR_BUS_PRESSURE:
            break;
        default:
            w1 = _T("X");
            w2 = _T("X");
            break;
        }
    }
    m_nAxis = AXIS_U;
    SetDlgItemText(IDC_NODE_KIND, w1);
    SetDlgItemText(IDC_NODE_EXTRA, w2);
    // The delay is kept in the head and counts for the whole node.
    text.Format(_T("%.2f"), ReadingDelaySeconds(head->ReadingDelay, kind));
    SetDlgItemText(IDC_READ_DELAY, text);
    EnableControl(IDC_READ_DELAY, TRUE);
    // Comes after the loop, so the head's radio ends with its short name while the other radios
    // keep the long ones.
    ShowEntry(first);
    SetCheckedAxis(AXIS_U);
}

// ---- An entry -----------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::ShowEntry(int sensor)
{
    // Shows one entry of the node. The control groups are switched first, then the values are
    // filled in, and the radio caption and the reading delay are settled at the end, where they
    // can override what the groups did.
    CString text;
    text.Format(_T("%d"), Current().m_BusNodeCount);
    SetDlgItemText(IDC_NODE_COUNT, text);
    const CSensorRecord* s = EntryAt(sensor);
    if (!s)
        return;
    switch (s->SensorType) {
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
    case SENSOR_FIXED_VALUE:
        // The two groups share controls, so the second call decides what is seen: the group to
        // hide goes first and the group to show goes second. Swapped, the offset and unit fields
        // would vanish again.
        ShowPressureControls(TRUE);
        ShowTiltControls(FALSE);
        ShowTiltEntry(sensor);
        break;
    case SENSOR_BUS_TILT_TEMP:
        // Both groups are hidden for a temperature, and hiding the tilt group is what brings up
        // the temperature unit labels. It must come second, because the pressure call hides those
        // labels.
        ShowPressureControls(TRUE);
        ShowTiltControls(TRUE);
        ShowTempTag(_T("IPI T"));
        break;
    case SENSOR_BUS_THERM_ARRAY:
    case SENSOR_BUS_CUSTOM:
        ShowPressureControls(TRUE);
        ShowTiltControls(TRUE);
        if (m_bModbus && s->CustomSensorParentType == SENSOR_MODBUS && s->SensorType == SENSOR_BUS_CUSTOM) {
            // Hiding the tilt group has just shown the temperature labels, which a Modbus channel
            // does not use.
            ShowTempUnitsLabels(TRUE);
            ShowModbusEntry(NodeHead(m_nNode)); // the node's fields live in its head
        } else {
            ShowTempTag(_T("TH ARR"));
        }
        break;
    case SENSOR_BUS_PRESSURE:
        // The other way round from the tilt kinds: here the pressure group has to win, and its
        // call also takes the temperature labels away.
        ShowTiltControls(TRUE);
        ShowPressureControls(FALSE);
        ShowPressureEntry(sensor);
        break;
    case SENSOR_MODBUS:
        if (m_bModbus) {
            ShowPressureControls(TRUE);
            ShowTiltControls(TRUE);
            ShowTempUnitsLabels(TRUE);
            ShowModbusEntry(sensor);
            break;
        }
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        break;
    default:
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        break;
    }
    const int radio = RadioOf(*s);
    if (radio != AXIS_NONE) {
        CButton* radios[] = {&m_radioU, &m_radioB, &m_radioT};
        // The shown entry's radio gets the short name, without the node number.
        radios[radio]->SetWindowText(EntryName(*s, TRUE));
    }
    switch (s->SensorType) {
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_THERM_ARRAY:
    case SENSOR_BUS_PRESSURE:
    case SENSOR_BUS_CUSTOM: {
        // The delay fields were hidden with the tilt or pressure group, so they are brought back
        // here, after the groups. Modbus channels stay without them.
        const BOOL delayShown = s->SensorType != SENSOR_BUS_CUSTOM || s->CustomSensorParentType != SENSOR_MODBUS;
        for (int id : {IDC_READ_DELAY_LABEL, IDC_READ_DELAY, IDC_SEC})
            ShowControl(id, delayShown);
        // The node's delay belongs to its head, so an added custom entry shows it without letting
        // it be edited.
        EnableControl(IDC_READ_DELAY, s->SensorType != SENSOR_BUS_CUSTOM);
        break;
    }
    default:
        EnableControl(IDC_READ_DELAY, FALSE);
        break;
    }
    UpdateData(FALSE);
}

void CDlgTabSensorsBus::ShowEntryTag(LPCTSTR text, COLORREF colour)
{
    m_staticEntryKind.SetTextColor(colour);
    m_staticEntryKind.SetWindowText(text);
    m_staticEntryKind.Invalidate();
}

void CDlgTabSensorsBus::ShowTempTag(LPCTSTR text)
{
    ShowEntryTag(text, kTempColour);
    // Without settings the unit falls back to Celsius.
    const CAppSettings* settings = persist::GetActiveSettings();
    SetDlgItemText(IDC_TEMP_UNITS, settings && settings->Fahrenheit ? _T("Deg Fahrenheit") : _T("Deg Celsius"));
    UpdateData(FALSE);
}

// The argument means hide, so FALSE shows the group. The temperature unit labels go the opposite
// way, since they take the place of these fields.
void CDlgTabSensorsBus::ShowTiltControls(BOOL hide)
{
    const BOOL show = !hide;
    for (int id : {IDC_ENG, IDC_CAL_LABEL, IDC_ZERO_LABEL, IDC_CAL_FACTOR, IDC_ZERO, IDC_UNITS, IDC_INPUT_LABEL,
                   IDC_OFFSET_LABEL, IDC_OUTPUT_LABEL, IDC_INPUT_UNIT, IDC_OUTPUT, IDC_TYPE, IDC_OFFSET_UNIT,
                   IDC_TYPE_LABEL, IDC_OFFSET, IDC_READ_DELAY_LABEL, IDC_READ_DELAY, IDC_SEC, IDC_DISP_FORMAT})
        ShowControl(id, show);
    if (!m_bModbus)
        ShowControl(IDC_NODE_INFO, show);
    if (show)
        SetDlgItemText(IDC_INPUT_UNIT, _T("Sin (Angle)"));
    // ShowPressureControls leaves the type combo disabled, so it has to be enabled again here for
    // tilt entries.
    EnableControl(IDC_TYPE, show);
    ShowControl(IDC_TEMP_UNITS_LABEL, hide);
    ShowControl(IDC_TEMP_UNITS, hide);
}

// The argument means hide here too. Unlike the tilt group, the temperature unit labels are hidden
// in both cases, so a caller that wants them must hide the tilt group afterwards.
void CDlgTabSensorsBus::ShowPressureControls(BOOL hide)
{
    const BOOL show = !hide;
    for (int id : {IDC_OFFSET_LABEL, IDC_OUTPUT, IDC_OFFSET_UNIT, IDC_TYPE_LABEL, IDC_INPUT_LABEL, IDC_OUTPUT_LABEL,
                   IDC_OFFSET}) {
        ShowControl(id, show);
        EnableControl(id, show);
    }
    ShowControl(IDC_UNITS, show);
    ShowControl(IDC_INPUT_UNIT, show);
    EnableControl(IDC_INPUT_UNIT, TRUE);
    if (show)
        SetDlgItemText(IDC_INPUT_UNIT, _T("Psi"));
    ShowControl(IDC_TYPE, show);
    // Pressure is the one row this combo offers for a pressure entry, so there is nothing to
    // choose.
    EnableControl(IDC_TYPE, FALSE);
    m_comboType.SetCurSel(0);
    for (int id : {IDC_READ_DELAY_LABEL, IDC_READ_DELAY, IDC_SEC, IDC_RANGE_LABEL, IDC_RANGE, IDC_DISP_FORMAT})
        ShowControl(id, show);
    ShowControl(IDC_TEMP_UNITS_LABEL, FALSE);
    ShowControl(IDC_TEMP_UNITS, FALSE);
}

// Does nothing on the plain page, whose template has no channel list.
void CDlgTabSensorsBus::ShowModbusControls(BOOL hide)
{
    if (!m_bModbus)
        return;
    for (int id : {IDC_MODBUS_LIST, IDC_CAL, IDC_START_LABEL, IDC_FUNCTION_LABEL, IDC_TRIES_LABEL, IDC_TIMEOUT_LABEL,
                   IDC_START, IDC_FUNCTION, IDC_TRIES, IDC_TIMEOUT})
        ShowControl(id, !hide);
}

void CDlgTabSensorsBus::ShowTempUnitsLabels(BOOL hide)
{
    ShowControl(IDC_TEMP_UNITS_LABEL, !hide);
    ShowControl(IDC_TEMP_UNITS, !hide);
}

// The argument means disable. On the plain page the node info text is hidden together with the
// disabled edits.
void CDlgTabSensorsBus::EnableCalibrationEdits(BOOL disable)
{
    for (int id : {IDC_CAL_LABEL, IDC_ZERO_LABEL, IDC_ZERO, IDC_CAL_FACTOR})
        EnableControl(id, !disable);
    if (!m_bModbus)
        ShowControl(IDC_NODE_INFO, !disable);
}

// Here as well TRUE disables, so the call for an entry with engineering units passes FALSE.
void CDlgTabSensorsBus::EnableUnitsControls(BOOL disable)
{
    for (int id : {IDC_TYPE_LABEL, IDC_TYPE, IDC_INPUT_LABEL, IDC_INPUT_UNIT, IDC_OUTPUT_LABEL, IDC_OUTPUT,
                   IDC_OFFSET_LABEL, IDC_OFFSET, IDC_OFFSET_UNIT})
        EnableControl(id, !disable);
}

void CDlgTabSensorsBus::ShowTiltEntry(int sensor)
{
    const CSensorRecord* s = EntryAt(sensor);
    if (!s)
        return;
    const CCalibrationRecord& cal = s->m_Calibration;
    if (s->SensorType == SENSOR_BUS_TILT_A)
        ShowEntryTag(_T("Axis A"), kTiltColour);
    else if (s->SensorType == SENSOR_BUS_TILT_B)
        ShowEntryTag(_T("Axis B"), kTiltColour);
    else
        ShowEntryTag(_T("XX"), RGB(0, 0, 0));
    EnableControl(IDC_ENG, TRUE);
    // A unit family the firmware cannot convert (custom units without their support) is shown reset; the entry
    // itself keeps its values until the page stores it.
    const BOOL custom = CustomUnitsSupported();
    // Unit families above temperature need custom unit support in the firmware; without it the
    // entry is shown with engineering units off and the first distance unit.
    const BOOL unsupported = !custom && cal.UnitsType > UNITS_TEMPERATURE;
    const BOOL eng = cal.EnableEng != 0 && !unsupported;
    const int unitsType = unsupported ? UNITS_PRESSURE : cal.UnitsType;
    m_chkEng.SetCheck(eng ? BST_CHECKED : BST_UNCHECKED);
    if (eng) {
        EnableCalibrationEdits(unitsType == UNITS_INCLINE);
        EnableUnitsControls(FALSE);
        EnableControl(IDC_UNITS, TRUE);
    } else {
        EnableCalibrationEdits(FALSE);
        EnableUnitsControls(TRUE);
        EnableControl(IDC_UNITS, FALSE);
    }
    m_fCalFactor = cal.LinearCal;
    m_fZeroRead = cal.LinearZero;
    m_comboType.ResetContent();
    m_comboType.AddString(_T("Distance"));
    m_comboType.AddString(_T("Incline"));
    // Added last, so the rows of Distance and Incline are the same with and without custom units.
    if (custom)
        m_comboType.AddString(_T("Custom"));
    const int typeRow = unitsType == UNITS_INCLINE  ? TYPE_ROW_INCLINE
                        : unitsType == UNITS_CUSTOM ? TYPE_ROW_CUSTOM
                                                    : TYPE_ROW_DISTANCE;
    m_comboType.SetCurSel(typeRow);
    const CString& label = Current().m_CustomUnits.m_Label;
    // The type decides which unit list is loaded, and this has to happen before the output unit is
    // selected, since UnitsOutput is a row in that list. A custom label that is empty or holds a
    // space gets the distance list.
    if (unitsType == UNITS_INCLINE)
        FillInclineUnits();
    else if (unitsType == UNITS_CUSTOM && custom && !label.IsEmpty() && label.Find(_T(' ')) < 0)
        FillCustomUnits();
    else
        FillDistanceUnits();
    m_nOutputUnit = unsupported ? 0 : cal.UnitsOutput;
    m_comboOutputUnits.SetCurSel(m_nOutputUnit);
    if (eng) {
        // GetOffsetUnitText reads the selections of both combos, so it can be asked only after
        // they are set.
        SetDlgItemText(IDC_OFFSET_UNIT, typeRow == TYPE_ROW_CUSTOM ? label : GetOffsetUnitText());
        // Incline units are converted without a calibration factor, zero or offset of the user's
        // own, so those fields are disabled while the output unit stays open.
        if (unitsType == UNITS_INCLINE) {
            EnableCalibrationEdits(TRUE);
            for (int id : {IDC_OFFSET_UNIT, IDC_OFFSET, IDC_OFFSET_LABEL})
                EnableControl(id, FALSE);
        } else {
            EnableCalibrationEdits(FALSE);
        }
    }
    m_fOffset = cal.UnitsOffset;
    // The factor, zero and offset were put into members; this moves them into their boxes.
    UpdateData(FALSE);
    // Shown last, so the page behind the message is already complete.
    if (unsupported)
        AfxMessageBox(_T("Units unsupported in this firmware."), MB_OK);
}

void CDlgTabSensorsBus::ShowPressureEntry(int sensor)
{
    const CSensorRecord* s = EntryAt(sensor);
    if (!s)
        return;
    ShowEntryTag(_T("PSI"), kTiltColour);
    // The combo is shared with the tilt entries and may still hold their rows.
    m_comboType.ResetContent();
    m_comboType.AddString(_T("Pressure"));
    m_comboType.SetCurSel(0);
    FillPressureUnits();
    m_comboRange.ResetContent();
    for (LPCTSTR r : {_T("0.6 m"), _T("1.2 m"), _T("3.0 m")})
        m_comboRange.AddString(r);
    // The range is kept as a scale code: 3 selects 1.2 m and 5 selects 3.0 m, while other values
    // show the first row, 0.6 m.
    m_comboRange.SetCurSel(s->LsaReadingScale == 3 ? 1 : (s->LsaReadingScale == 5 ? 2 : 0));
    m_nOutputUnit = s->m_Calibration.UnitsOutput;
    m_comboOutputUnits.SetCurSel(m_nOutputUnit);
    m_fOffset = s->m_Calibration.UnitsOffset;
    UpdateData(FALSE);
}

// Writes the request fields straight into their boxes. For a channel the caller passes the node's
// head, since the values are kept there. On the plain page it does nothing.
void CDlgTabSensorsBus::ShowModbusEntry(int sensor)
{
    const CSensorRecord* s = EntryAt(sensor);
    if (!s || !m_bModbus)
        return;
    ShowEntryTag(_T("MBUS"), kTempColour);
    CString text;
    text.Format(_T("%d"), (int)s->ModBusOffset);
    SetDlgItemText(IDC_START, text);
    text.Format(_T("%d"), (int)s->ModBusFunctionCode);
    SetDlgItemText(IDC_FUNCTION, text);
    text.Format(_T("%d"), (int)s->ModBusTries);
    SetDlgItemText(IDC_TRIES, text);
    text.Format(_T("%.2f"), (double)s->ModBusTimeout);
    SetDlgItemText(IDC_TIMEOUT, text);
    UpdateData(FALSE);
}

// ---- Unit lists ---------------------------------------------------------------------------------------------------

void CDlgTabSensorsBus::FillUnits(std::initializer_list<LPCTSTR> units)
{
    // A row's position is the value stored in UnitsOutput, so the order in the lists below must
    // not change.
    m_comboOutputUnits.ResetContent();
    for (LPCTSTR u : units)
        m_comboOutputUnits.AddString(u);
}

void CDlgTabSensorsBus::FillDistanceUnits()
{
    FillUnits({_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")});
}

void CDlgTabSensorsBus::FillInclineUnits()
{
    FillUnits({_T("degrees"), _T("radians"), _T("sin()"), _T("mm/m")});
}

void CDlgTabSensorsBus::FillCustomUnits()
{
    m_comboOutputUnits.ResetContent();
    m_comboOutputUnits.AddString(Current().m_CustomUnits.m_Label);
}

void CDlgTabSensorsBus::FillPressureUnits()
{
    FillUnits(
        {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O"), _T("MPa")});
}

CString CDlgTabSensorsBus::GetOffsetUnitText() const
{
    // Same order as in FillDistanceUnits and FillInclineUnits; a unit added there needs its entry
    // and its bound here.
    static const LPCTSTR kDistance[] = {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")};
    static const LPCTSTR kIncline[] = {_T("deg"), _T("rad"), _T("sin()"), _T("mm/m")};
    const int row = m_comboType.GetCurSel();
    const int unit = m_comboOutputUnits.GetCurSel();
    switch (row) {
    case TYPE_ROW_DISTANCE:
        // No selection is a negative row and gives an empty text, as does a row beyond the table.
        return unit >= 0 && unit < 5 ? CString(kDistance[unit]) : CString();
    case TYPE_ROW_INCLINE:
        return unit >= 0 && unit < 4 ? CString(kIncline[unit]) : CString();
    case TYPE_ROW_CUSTOM:
        return CustomUnitsSupported() ? Current().m_CustomUnits.m_Label : CString(_T("Label"));
    default:
        return CString();
    }
}

// ---- Axis radios and the node combo -------------------------------------------------------------------------------

int CDlgTabSensorsBus::GetCheckedAxis() const
{
    // The position in this array is the axis number that is returned.
    const CButton* radios[] = {&m_radioU, &m_radioB, &m_radioT};
    for (int i = 0; i < 3; ++i)
        if (radios[i]->GetCheck() == BST_CHECKED)
            return i;
    return AXIS_NONE;
}

void CDlgTabSensorsBus::SetCheckedAxis(int axis)
{
    CButton* radios[] = {&m_radioU, &m_radioB, &m_radioT};
    // AXIS_NONE matches no position and so clears all three.
    for (int i = 0; i < 3; ++i)
        radios[i]->SetCheck(i == axis ? BST_CHECKED : BST_UNCHECKED);
}

// Builds a combo row from the address, the head's letter and those of up to two members. A node
// with serial 12, two axes and a temperature reads "12 A,B,T" on the plain page and "12,A,B,T" on
// the Modbus page. A Modbus node at address 5 with four integer channels reads "5,M, 4 Int".
CString CDlgTabSensorsBus::NodeComboText(int node)
{
    const int h = NodeHead(node);
    const CSensorRecord* head = EntryAt(h);
    if (!head)
        return _T(" ");
    CLoggerRecord& cur = Current();
    const int n = head->NodeSensorNum;
    CString text;
    if (m_bModbus && head->SensorType == SENSOR_MODBUS) {
        text.Format(_T("%d,"), (int)head->ModBusAddress);
        if (head->ModBusAddress > cur.ModBusCurrHighestAddress)
            cur.ModBusCurrHighestAddress = head->ModBusAddress;
    } else {
        text.Format(m_bModbus ? _T("%d,") : _T("%d "), head->SensorSerial);
        if (head->SensorSerial > cur.VQBusCurrHighestAddress)
            cur.VQBusCurrHighestAddress = head->SensorSerial;
    }
    switch (head->SensorType) {
    case SENSOR_BUS_TILT_A:
        text += _T("A");
        break;
    case SENSOR_BUS_THERM_ARRAY:
        text += m_bModbus ? _T("T") : _T("TA");
        break;
    case SENSOR_BUS_PRESSURE:
        text += _T("P");
        break;
    case SENSOR_MODBUS:
        if (m_bModbus) {
            CString m;
            m.Format(_T("M, %d"), n);
            text += m;
            text += head->ModBusDataType == 1 ? _T(" Int") : (head->ModBusDataType == 2 ? _T(" Flt") : _T(" X"));
            break;
        }
        text += _T("X");
        break;
    default:
        text += _T("X");
        break;
    }
    // The members' letters: the second and third entry of the node.
    for (int k = 1; k <= 2; ++k) {
        // NodeSensorNum is used as stored, so EntryAt catches a node that would run past the
        // list's end.
        const CSensorRecord* m = n > k ? EntryAt(h + k) : nullptr;
        if (!m)
            break;
        // Channels are already counted in the head's part of the text and get no letter.
        if (m_bModbus && (m->SensorType == SENSOR_MODBUS ||
                          (m->SensorType == SENSOR_BUS_CUSTOM && m->CustomSensorParentType == SENSOR_MODBUS)))
            continue;
        switch (m->SensorType) {
        case SENSOR_BUS_TILT_B:
            // The second axis belongs directly behind the head; in third place it is marked as
            // unexpected.
            text += k == 1 ? _T(",B") : _T(",X");
            break;
        case SENSOR_BUS_TILT_TEMP:
            text += _T(",T");
            break;
        case SENSOR_BUS_CUSTOM:
            text += m->CustomSensorType == 1   ? _T(",P")
                    : m->CustomSensorType == 2 ? _T(",T")
                    : m->CustomSensorType == 3 ? _T(",V")
                                               : _T(",X");
            break;
        default:
            text += _T(",X");
            break;
        }
    }
    return text;
}

void CDlgTabSensorsBus::UpdateNodeComboEntry(int node)
{
    if (node < 0 || node >= m_comboNode.GetCount())
        return;
    // Deleting the row drops the selection when it was the selected one, so it is saved and set
    // again afterwards.
    const int sel = m_comboNode.GetCurSel();
    m_comboNode.DeleteString(node);
    m_comboNode.InsertString(node, NodeComboText(node));
    m_comboNode.SetCurSel(sel);
}

void CDlgTabSensorsBus::RefillNodeCombo()
{
    m_comboNode.ResetContent();
    const int nodes = NodeCount();
    for (int k = 0; k < nodes; ++k)
        m_comboNode.AddItem(NodeComboText(k));
    // After a removal the shown node may no longer exist; the first one is then taken, for the
    // monitor too.
    if (m_nNode < 0 || m_nNode >= m_comboNode.GetCount())
        SelectNode(0);
    m_comboNode.SetCurSel(m_nNode);
    UpdateData(FALSE);
}

// ---- The Modbus channel list --------------------------------------------------------------------------------------

CString CDlgTabSensorsBus::ValueTypeText(int dataType)
{
    return dataType == 1 ? _T("Int ") : (dataType == 2 ? _T("Float ") : _T("X "));
}

CString CDlgTabSensorsBus::ModbusTypeCell(const CSensorRecord& s, const CString& typeText) const
{
    // With engineering units on, the cell names the unit of the shown value instead of the
    // register type.
    if (s.m_Calibration.EnableEng)
        return m_pLogger->UnitName(s.m_Calibration.UnitsType, s.m_Calibration.UnitsOutput);
    return typeText;
}

void CDlgTabSensorsBus::FillModbusNodeList(int first, int count)
{
    if (!m_bModbus)
        return;
    CString text;
    text.Format(_T("%d"), Current().m_BusNodeCount);
    SetDlgItemText(IDC_NODE_COUNT, text);
    const CSensorRecord* head = EntryAt(first);
    // The list is built again from nothing for the shown node, columns included, so rows of the
    // last node cannot remain. Without a head the empty grid stays.
    m_listModbus.DeleteAllItems(RSM_ALL);
    m_listModbus.DeleteAllColumns();
    // Pixel widths: the list spans 340 pixels on the taller screen and 110 on the small one, where the columns fit its
    // inside, so no horizontal scroll bar takes the place of the node's fourth row.
    m_listModbus.SetColumns(HighResolution() ? _T("#, 30; Serial, 80; Type, 80; Label, 150")
                                             : _T("#, 10; Serial, 28; Type, 30; Label, 40"));
    m_listModbus.SetGridLines(TRUE);
    m_listModbus.SetCheckboxes(0);
    m_listModbus.SetEditable(TRUE);
    if (!head)
        return;
    // The channels share the address and data type of their head, so both texts are made once and
    // used for every row.
    CString serial;
    serial.Format(_T("%d"), (int)head->ModBusAddress);
    const CString typeText = ValueTypeText(head->ModBusDataType);
    for (int r = 0; r < count; ++r) {
        const CSensorRecord* s = EntryAt(first + r);
        if (!s)
            break;
        text.Format(_T("%d"), r + 1);
        const int row = m_listModbus.InsertItem(r, text);
        m_listModbus.SetItemText(row, 1, serial);
        m_listModbus.SetItemText(row, 2, ModbusTypeCell(*s, typeText));
        CString label = s->SensorLabel.Left(kMaxLabel);
        // A channel without a label gets its type and row number for display, such as "Int 3" in
        // the third row; the entry itself keeps its empty label.
        if (label.IsEmpty())
            label.Format(_T("%s%d"), (LPCTSTR)typeText, r + 1);
        m_listModbus.SetItemText(row, 3, label);
    }
    // The rows were just recreated, so the earlier selection is put back if this node still has
    // that row.
    if (m_nModbusRow >= 0 && m_nModbusRow < m_listModbus.GetItemCount())
        m_listModbus.SetItemState(m_nModbusRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}
