#pragma once
// CDlgTabSensorsBus: what the two digital-bus sensors tab pages share, the page of the VQ3690 below firmware 3.5 and
// of the VQ3810 with "skinny.ini" (CDlgTabSensorsVQBus, template 189) and its twin with Modbus nodes, the VQ3690 from
// firmware 3.5 (CDlgTabSensorsMODBus, template 292). Both templates carry the same controls under the same ids; the
// Modbus template adds the node's channel list, its four Modbus fields and "Cal", and has no node-info static 1096.
// The notices, the dialogs, the File popup and leaving the page come from CSensorPageBase, as on the analog pages.
//
// The page shows the CLogger's working bus list (m_DesiredBusSensors) one node at a time: a node is a head entry
// (tilt axis A, thermistor array, pressure, Modbus) followed by its sub-entries; m_BusNodeIndex holds the list index
// of each node's head and the current record's m_BusNodeCount the number of nodes. The node combo picks the node, the
// U/B/T radios the entry of a tilt or pressure node; the controls show one entry and StoreSensorControls writes them
// back, with range checks, into that entry. Apply asks the questions that guard the logger's data, checks the scan
// time against the logging intervals and posts the settings write (REQUEST_SETTINGS_WRITE, UPLOAD_SENSOR_PAGES).
//
// The code is split by concern: DlgTabSensorsBus.cpp (set-up, reload, display of a node and of an entry, the node
// combo and the Modbus list), DlgTabSensorsBusStore.cpp (reading the controls back, the unit, node and axis
// handlers, Disp F., Incr S/N, Cal), DlgTabSensorsBusFrame.cpp (focus, the unsaved-changes notice, Apply),
// DlgTabSensorsBusEdit.cpp (Add, Ins, Copy, the node layouts and Modbus channel buttons, Del Sel and Del All) and
// DlgTabSensorsBusFile.cpp (the .cfg files and the node serial-number update with timer 37).
//
// List edits keep one invariant: after every change the node table holds exactly the list indexes of the head
// entries (tilt A, thermistor array, pressure; Modbus on the Modbus page) in list order, the node count is their
// number, and the temperature entry of a pressure node names its head's list index (the upload writes it).
//
// Indexes: every list access checks the index against the working list first; node table entries are checked
// against the list and the node count against the table, so a short or damaged list shows what exists.
//
// Threads: the user-interface thread only. The worker writes the lists and the current record while it reads
// settings and reads them while it uploads; the page changes no entry while m_bLoggerReady is 0 or a request is
// pending (the handlers that would store refuse with the busy notice and leave the controls as they are).

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/AutoCompleteCombo.h"
#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/EditableListCtrl.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "ui/sensors/SensorPageBase.h"

class CDlgTabSensorsBus : public CSensorPageBase {
    DECLARE_DYNAMIC(CDlgTabSensorsBus)
public:
    enum {
        IDC_ADD = 1101,
        IDC_INS = 1102,
        IDC_NODE_KIND = 1006,
        IDC_NODE_EXTRA = 1007,
        IDC_NODE_COUNT = 1016,
        IDC_ENTRY_KIND = 1017,
        IDC_CAL_LABEL = 1023,
        IDC_UNITS = 1024,
        IDC_OFFSET = 1027,
        IDC_ZERO_LABEL = 1028,
        IDC_INPUT_LABEL = 1034,
        IDC_APPLY = 1037,
        IDC_CAL_FACTOR = 1038,
        IDC_ZERO = 1039,
        IDC_ENG = 1040,
        IDC_OUTPUT = 1042,
        IDC_TYPE_LABEL = 1045,
        IDC_OUTPUT_LABEL = 1046,
        IDC_OFFSET_LABEL = 1047,
        IDC_OFFSET_UNIT = 1081,
        IDC_COPY = 1095,
        IDC_NODE_INFO = 1096,
        IDC_UNIAXIAL = 1097,
        IDC_UNI_TMP = 1098,
        IDC_BIAXIAL = 1099,
        IDC_BI_TMP = 1100,
        IDC_DISP_FORMAT = 1107,
        IDC_EDIT_MENU = 1119,
        IDC_HEAD_LENGTH_LABEL = 1120,
        IDC_CAL = 1121,
        IDC_SENSOR_POS = 1219,
        IDC_TYPE = 1339,
        IDC_UPDATE = 1414,
        IDC_LAST_UPDATE = 1416,
        IDC_READ_DELAY_LABEL = 1431,
        IDC_READ_DELAY = 1432,
        IDC_SEC = 1433,
        IDC_AXIS_U = 1452,
        IDC_AXIS_B = 1453,
        IDC_AXIS_T = 1454,
        IDC_INPUT_UNIT = 1455,
        IDC_TEMP_UNITS_LABEL = 1456,
        IDC_NODE = 1457,
        IDC_RANGE = 1465,
        IDC_RANGE_LABEL = 1466,
        IDC_SERIAL_LABEL = 1467,
        IDC_MODBUS_LIST = 1468,
        IDC_INCR_SERIAL = 1479,
        IDC_EXCLUDE = 1480,
        IDC_TEMP_UNITS = 1485,
        IDC_SERIAL = 1493,
        IDC_HEAD_LENGTH = 1494,
        IDC_COPY_COUNT = 1525,
        IDC_SENSOR_POS_LABEL = 1533,
        IDC_START_LABEL = 1539,
        IDC_FUNCTION_LABEL = 1540,
        IDC_TRIES_LABEL = 1541,
        IDC_TIMEOUT_LABEL = 1542,
        IDC_START = 1543,
        IDC_FUNCTION = 1544,
        IDC_TRIES = 1545,
        IDC_TIMEOUT = 1546,
    };
    // Popup menus besides File: Edit (node removal), Add and Ins (311 and 313; 314 and 315 with the Modbus node item,
    // from firmware 3.5). Their commands are carried out by the list-editing step.
    enum { IDM_EDIT = 188, IDM_ADD = 311, IDM_INS = 313, IDM_ADD_MODBUS = 314, IDM_INS_MODBUS = 315 };
    // Commands of the popups.
    enum {
        ID_ADD_TILT = 32794,
        ID_ADD_THERM = 32795,
        ID_ADD_PRESSURE = 32796,
        ID_INS_TILT = 32798,
        ID_INS_THERM = 32800,
        ID_INS_PRESSURE = 32802,
        ID_ADD_MODBUS = 32803,
        ID_INS_MODBUS = 32805,
        ID_DEL_SEL = 32808,
        ID_DEL_ALL = 32810,
    };
    // Timer 37 follows a node serial-number update.
    enum { TIMER_UPDATE = 37, kUpdatePeriodMs = 2000 };
    // The serial-number edit's text after a failed update; a store keeps the entry's serial while it shows.
    static const TCHAR kUpdateFailedText[];
    // Axis radios: the entry of the node shown.
    enum { AXIS_NONE = -1, AXIS_U = 0, AXIS_B = 1, AXIS_T = 2 };
    // Type combo rows of a tilt entry.
    enum { TYPE_ROW_DISTANCE = 0, TYPE_ROW_INCLINE = 1, TYPE_ROW_CUSTOM = 2 };
    enum { kMaxLabel = 15 };
    // The node serial number (bus address) a node takes.
    enum { kMaxSerial = 65535 };

    // nIDTemplate 189 or 292; modbus: the page shows Modbus nodes (template 292 with its Modbus controls).
    CDlgTabSensorsBus(UINT nIDTemplate, BOOL modbus, CWnd* pParent = nullptr);
    ~CDlgTabSensorsBus() override;

    // ---- Reload and display ----------------------------------------------------------------------------------------
    // Re-initialises the page for the connected logger: node 0, the Add and Ins menus of its firmware, the node combo
    // and the first node. An empty list leaves the controls as they were.
    void ReloadSensorList();
    // Shows the node whose head is list entry `sensor` (the focus handler's refresh), and on a VQ3690 the date of
    // the logger's last configuration update.
    void RefreshPage(int sensor);
    // Shows the node that begins at list index first; the empty list hides every node control.
    void ShowSensor(int first);
    // Shows the settings block of list entry `sensor`; an index outside the list changes only the node count.
    void ShowEntry(int sensor);
    // The node combo row of node k; one blank for a node table entry outside the list. Raises the current record's
    // highest bus (or Modbus) address to the node's.
    CString NodeComboText(int node);
    void UpdateNodeComboEntry(int node);
    void RefillNodeCombo();
    // The Modbus channel list of the node that starts at first (count entries).
    void FillModbusNodeList(int first, int count);
    int GetCheckedAxis() const;
    void SetCheckedAxis(int axis);

    // ---- Store ---------------------------------------------------------------------------------------------------
    // Reads the controls back into working-list entry `entry`. FALSE (after the refused field's notice) when the
    // list is empty, the index is outside it, or a field is out of range: the serial number (0 to 65535), the
    // reading delay (0 to 68 s), the calibration factor and zero reading (within +-1.0e7) or a Modbus field.
    BOOL StoreSensorControls(int entry);

    // ---- Apply ---------------------------------------------------------------------------------------------------
    void ApplySettings();

    // ---- List editing (the Edit and File popups' commands) -------------------------------------------------------
    // Del Sel and Del All: refused (with the notice) while the logger is busy or not connected, without nodes, and
    // where the logger needs a node left; the questions guard the rest. The node table and the counters are
    // recounted from what is left.
    void DeleteSelectedNode();
    void DeleteAllNodes();
    // The working lists into "<folder><name>.cfg" (both groups on the VQ3810), and back: a file is probed first and
    // refused, with nothing read, when it holds more entries or nodes than the logger takes or no bus node first.
    void SaveConfigFile() override;
    void LoadConfigFile() override;
    // The page's defaults of a new bus entry (after the record's own): a tilt head, linear calibration 1.0 and 0,
    // Distance with sin() as its input, sweep 'B', no link.
    void SetNewSensorDefaults(CSensorRecord& s) const;
    // The copy count as typed: leading blanks, a sign and the digits up to the first other character; no digits give
    // 0; beyond the 32-bit range the largest or smallest value, with *pOverflow set.
    static int ParseLeadingInt(const CString& text, BOOL* pOverflow = nullptr);
    // A copied node's label for node number m: the text before its first blank, a blank and m; a label without a
    // blank, or whose text after the blank overflows, is kept.
    static CString RenumberedLabel(const CString& label, int m);

    // ---- What the page does for a device type ---------------------------------------------------------------------
    // Focus ends the logger's live monitoring by request.
    static BOOL EndsMonitorOnFocus(int type);
    // The page shows the logger's bus nodes (any other logger: the "Unidentified logger" notice).
    static BOOL ServesLogger(int type);
    // The page shows the date of the logger's last settings update.
    static BOOL ShowsLastUpdate(int type);
    // A node's layout buttons and own controls show without a calibration file.
    static BOOL ShowsNodeControls(int type);

    // ---- Reading delay codes (the byte the logger keeps) ---------------------------------------------------------
    // Seconds of a code: 0 and 255 not set (0.10 s for a tilt head, 0.30 s for other entries), 1-240 code x 0.05 s,
    // 241-254 12 s + (code - 240) x 4 s.
    static double ReadingDelaySeconds(int code, int headKind);
    // The code of a delay in seconds (single precision, as typed): FALSE outside 0 to 68 s (code unchanged).
    static BOOL ReadingDelayCode(float seconds, BYTE* code);

    // State the tests read.
    int Node() const { return m_nNode; }
    int Sensor() const { return m_nSensor; }
    int Axis() const { return m_nAxis; }
    int ModbusRow() const { return m_nModbusRow; }
    BOOL IsModbusPage() const { return m_bModbus; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnCbnSelchangeNode();
    afx_msg void OnBnClickedEng();
    afx_msg void OnCbnSelchangeType();
    afx_msg void OnCbnSelchangeOutputUnits();
    afx_msg void OnBnClickedDispFormat();
    afx_msg void OnBnClickedIncrSerial();
    afx_msg void OnBnClickedAxisU() { OnAxis(AXIS_U); }
    afx_msg void OnBnClickedAxisB() { OnAxis(AXIS_B); }
    afx_msg void OnBnClickedAxisT() { OnAxis(AXIS_T); }
    afx_msg void OnBnClickedCal();
    afx_msg void OnItemChangedModbusList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedIns();
    afx_msg void OnBnClickedCopy();
    afx_msg void OnBnClickedUniaxial();
    afx_msg void OnBnClickedUniTmp();
    afx_msg void OnBnClickedBiaxial();
    afx_msg void OnBnClickedBiTmp();
    afx_msg void OnBnClickedEdit();
    // The File popup, with a logger only.
    afx_msg void OnBnClickedFile();
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CSensorRecordList& Working() const { return m_pLogger->m_DesiredBusSensors; }
    int ListSize() const { return (int)Working().GetSize(); }
    // The working-list entry, or null outside the list.
    CSensorRecord* EntryAt(int index) const;
    // Nodes the node table holds (the record's count, within the table).
    int NodeCount() const;
    // The list index of node k's head, -1 for a node outside the table.
    int NodeHead(int node) const;
    // Node `node` becomes the page's node, and the node the VQ3690 monitors (the current record's m_nMonitorNode).
    void SelectNode(int node);
    // The entries of the node whose head is `head` (a thermistor array has one; at most three on the bus page),
    // cut to the list's end.
    int NodeEntryCount(int head) const;
    // The entry that axis radio `axis` designates in node m_nNode: U the head, B the head + 1, T the last entry.
    int AxisEntry(int axis) const;
    BOOL HighResolution() const;
    // The page is left: the Incr S/N option kept and the unsaved-changes notice. Once per visit.
    void LeavePage() override;
    // The tab control's previous selection is this page (the bus page's tab depends on the logger model).
    BOOL LeftThisTab() const override;
    void OnAxis(int axis);

    void ShowControl(int id, BOOL show);
    void EnableControl(int id, BOOL enable);
    void ShowTiltControls(BOOL hide);
    void ShowPressureControls(BOOL hide);
    void ShowModbusControls(BOOL hide);
    void ShowTempUnitsLabels(BOOL hide);
    void EnableCalibrationEdits(BOOL disable);
    void EnableUnitsControls(BOOL disable);
    void ShowTiltEntry(int sensor);
    void ShowPressureEntry(int sensor);
    void ShowModbusEntry(int sensor);
    void ShowEntryTag(LPCTSTR text, COLORREF colour);
    void ShowTempTag(LPCTSTR text);
    void FillUnits(std::initializer_list<LPCTSTR> units);
    void FillDistanceUnits();
    void FillInclineUnits();
    void FillCustomUnits();
    void FillPressureUnits();
    CString GetOffsetUnitText() const;
    // The name of an entry shown on its radio and in the node summary ("Axis A 3"), and the radio it takes.
    CString EntryName(const CSensorRecord& s, BOOL shortName) const;
    static int RadioOf(const CSensorRecord& s);
    // The Incline rule of the unit handlers: the calibration edits, the offset and its unit off for Incline.
    void ApplyInclineRule(int typeRow);
    // The unit family of the Type combo's selection, and the value-type text of a Modbus node ("Int ", "Float ").
    int SelectedUnitsType() const;
    static CString ValueTypeText(int dataType);
    CString ModbusTypeCell(const CSensorRecord& s, const CString& typeText) const;

    // ---- List editing helpers (DlgTabSensorsBusEdit.cpp) ----
    BOOL IsHeadKind(int kind) const;
    // The command chosen in the popup of `menu` under button `buttonId`; 0 when dismissed or the button is missing.
    UINT PopupUnder(CMenu& menu, int buttonId);
    // The limit checks of a change that adds `entries` records and `nodes` nodes: FALSE after the notice. Counted
    // in 64 bits, so no count can wrap past a limit.
    BOOL RoomFor(long long entries, long long nodes);
    // A new record with the page's defaults; null after "Couldn't add sensor.".
    CSensorRecord* NewEntry();
    // Sets the values and label of an Add or Ins item; FALSE for an item the page does not handle (the record is
    // then left as it was). n: the node count before the node is added; byAdd: the label of Add.
    BOOL SetItemValues(CSensorRecord& s, UINT item, int n, BOOL byAdd);
    // A new head's fresh address (Incr S/N): the bus address, and the Modbus address of a Modbus head.
    void GiveNewAddress(CSensorRecord& s);
    // Puts s at list index p (appended when p is the list's size), counting it in the entry counters.
    void PlaceEntry(int p, CSensorRecord* s);
    // Takes entry p out of the list and deletes it, uncounting it.
    void RemoveEntryAt(int p);
    // Removes the entries from the list's end until n are left (the renumbering is the caller's).
    void KeepFirstEntries(int n);
    // Del Sel's and Del All's first check: FALSE after the busy notice, or after "no sensors" without nodes.
    BOOL ReadyToRemoveNodes();
    // Rebuilds the node table and the node count from the head entries, renumbers EntryIndex and points every
    // pressure node's temperature entry at its head.
    void RenumberNodes();
    // Recounts the entry counters from the lists (after removals and loads).
    void RecountEntries();
    // The removal of a head's sub-entries: while the entry after the head is not a head, it goes.
    void RemoveMembers(int head);
    // The list index of node `node`'s head after the shown entry was stored, with the wait cursor begun; -1, the
    // cursor ended, when a field is refused (after its notice) or the node has no head in the list.
    int StoreAndFindHead(int node);
    // Shows node `node` (clamped to the table) from its head and refills the node combo.
    void ShowNode(int node);
    // The node-type buttons: layout `config` (0-3) of a tilt or pressure node; Modbus heads take the channel path.
    void SetNodeLayout(int button);
    void ModbusButton(int button);
    void ModbusMakeType(int dataType);
    void ModbusDeleteChannel();
    void ModbusAddChannel();
    // The file steps: the entry and node count of a file and its first kind, FALSE after the refusal message.
    BOOL CheckConfigFile(int* pFirstType);
    // The result of a node serial-number update arrived (timer 37).
    void UpdateFinished(int result);

    BOOL StoreSerialAndDelay(CSensorRecord& s);
    /// The members of the tilt node whose head is entry head of list take the head's serial number (address).
    void MembersFollowHead(CSensorRecordList& list, int head) const;
    BOOL StoreCalibrationControls(CSensorRecord& s);
    BOOL StorePressureControls(CSensorRecord& s);
    BOOL StoreModbusNode(int head);
    // The Label cell of Modbus row `row` into the entry of that row (an empty cell keeps the label).
    void CommitModbusLabel(int row);

    const BOOL m_bModbus;
    CFontHolder m_fontCombo{_T("Arial"), 12};
    CFontHolder m_fontSmall{_T("Arial"), 10};
    int m_nLastAxis = -1;
    int m_nSensor = 0;
    int m_nModbusRow = -1;
    int m_nAxis = 0;
    BOOL m_bPromptUnsaved = TRUE;
    int m_nOutputUnit = 0;
    int m_nNode = 0;
    int m_nMaxSensors = 40;
    CMenu m_menuEdit, m_menuAdd, m_menuIns;
    // The update in flight: the node and its head's list index at the post, the new serial number. The result goes
    // to that node whatever is selected when it arrives.
    int m_nUpdateNode = -1;
    int m_nUpdateHead = -1;
    int m_nUpdateSerial = 0;
    BOOL m_bUpdateRunning = FALSE;
    CString m_strModbusCell;
    float m_fCalFactor = 1.0f;
    float m_fZeroRead = 0.0f;
    float m_fOffset = 0.0f;

    CAutoCompleteCombo m_comboNode;
    CComboBox m_comboType, m_comboOutputUnits, m_comboRange;
    CIconButton m_btnUniaxial, m_btnUniTmp, m_btnBiaxial, m_btnBiTmp, m_btnCopy, m_btnApply, m_btnFile, m_btnDispFormat;
    CColorStatic m_staticEntryKind, m_staticNodeInfo;
    CColorEdit m_editSerial, m_editHeadLength;
    CButton m_chkEng, m_chkUnits, m_chkExclude, m_chkIncrSerial, m_radioU, m_radioB, m_radioT;
    CEditableListCtrl m_listModbus;
};
