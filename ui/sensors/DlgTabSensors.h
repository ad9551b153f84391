#pragma once
// CDlgTabSensors: the "Sensors" tab page of the vibrating-wire loggers (template 158): VQ3520, VQ3520B, VQ3460 (up
// to 40 sensors in groups of ten, "A" to "D"), the single-channel VQ3170 and VQ3170B, and the VW/TH part of the
// VQ3810. It shows the CLogger's working sensor list (m_DesiredSensors) one sensor at a time, stores the controls back
// into the shown sensor, adds and removes sensors within the logger's limits, saves and loads .cfg files and on Apply
// checks scan time and logging intervals and posts the settings write (REQUEST_SETTINGS_WRITE, UPLOAD_SENSOR_PAGES).
//
// The code is split by concern: DlgTabSensors.cpp (set-up, reloads, display of a sensor, units),
// DlgTabSensorsStore.cpp (reading the controls back, the list comparison), DlgTabSensorsList.cpp (list editing,
// groups and channels), DlgTabSensorsFrame.cpp (focus, Apply, .cfg files, menus, the tool and conversion buttons).
//
// Indexes: the shown sensor is always working-list entry m_nGroupStart + m_nCurSel; every list access checks the
// index against the list first, so a short list (a single-channel list of one entry, an emptied list) shows what
// exists and never reads past it.
//
// Threads: the user-interface thread only. The worker writes the lists and the current record while it reads
// settings and reads them while it uploads; the page leaves the working list alone while m_bLoggerReady is 0 or a
// request is pending (the list-changing operations refuse with the busy notice).

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/AutoCompleteCombo.h"
#include "controls/IconButton.h"
#include "model/DeviceTypes.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "ui/sensors/SensorTabPage.h"

class CDlgTabSensors : public CSensorTabPage {
    DECLARE_DYNAMIC(CDlgTabSensors)
public:
    enum { IDD = 158 };
    enum {
        IDC_SENSOR = 1011,
        IDC_LINKED = 1012,
        IDC_CHANNEL = 1013,
        IDC_DELETE = 1015,
        IDC_NUMBER = 1016,
        IDC_KIND = 1017,
        IDC_ADV_VW = 1018,
        IDC_POLY_A = 1019,
        IDC_POLY_B = 1020,
        IDC_POLY_C = 1021,
        IDC_REMOVE_MENU = 1022,
        IDC_CAL_LABEL = 1023,
        IDC_UNITS = 1024,
        IDC_INIT = 1025,
        IDC_TEMP_CAL = 1026,
        IDC_OFFSET = 1027,
        IDC_ZERO_LABEL = 1028,
        IDC_A_LABEL = 1029,
        IDC_THERM_TYPE = 1030,
        IDC_SWEEP = 1031,
        IDC_B_LABEL = 1032,
        IDC_C_LABEL = 1033,
        IDC_INPUT_LABEL = 1034,
        IDC_LINEAR = 1035,
        IDC_POLYNOMIAL = 1036,
        IDC_APPLY = 1037,
        IDC_CAL_FACTOR = 1038,
        IDC_ZERO = 1039,
        IDC_ENG = 1040,
        IDC_TEMP_COMP = 1041,
        IDC_OUTPUT = 1042,
        IDC_INPUT = 1043,
        IDC_UNIT_TYPE = 1044,
        IDC_TYPE_LABEL = 1045,
        IDC_OUTPUT_LABEL = 1046,
        IDC_OFFSET_LABEL = 1047,
        IDC_TEMP_CAL_LABEL = 1048,
        IDC_INIT_LABEL = 1049,
        IDC_LINKED_LABEL = 1050,
        IDC_LOAD_CELL = 1051,
        IDC_LOAD_CELL_LABEL = 1052,
        IDC_GROUP = 1053,
        IDC_FAHRENHEIT = 1078,
        IDC_DEGREES = 1079,
        IDC_OFFSET_UNIT = 1081,
        IDC_VERIFY = 1106,
        IDC_DISP_FORMAT = 1107,
        IDC_FILE = 1118,
        IDC_ADD = 1122,
        IDC_CONFIG_TIME = 1416,
    };
    // Popup menus and their commands.
    enum { IDM_ADD = 137, IDM_REMOVE = 159, IDM_REMOVE_GROUPS = 160 };
    enum {
        ID_ADD_VW = 32772,
        ID_ADD_TEMP = 32774,
        ID_NEW_COPY = 32781,
        ID_REMOVE_ALL = 32782,
        ID_REMOVE_LAST_GROUP = 32784,
        ID_INS_VW = 32786,
        ID_INS_TEMP = 32787,
    };
    // Sweep-type list items.
    enum {
        SWEEP_ITEM_NORMAL = 0,
        SWEEP_ITEM_LONG = 1,
        SWEEP_ITEM_BOREHOLE = 2,
        SWEEP_ITEM_CUSTOM = 3,
        SWEEP_ITEM_UNDEFINED = 4
    };
    enum { kGroupSize = 10, kMaxGroups = 4 };

    explicit CDlgTabSensors(CWnd* pParent = nullptr);
    ~CDlgTabSensors() override;

    // ---- What the page does for a device type -----------------------------------------------------------------------
    // Focus ends the logger's live monitoring by request.
    static BOOL EndsMonitorOnFocus(int type);
    // One VW channel and its thermistor, chosen in the channel combo "VW Sensor", "Therm Sensor".
    static BOOL IsSingleChannel(int type);
    // The sensors chosen in the sensor combo.
    static BOOL ListsSensors(int type);
    // The list shown in groups of ten, "A" to "D": the group combo, a group's verification and its removal.
    static BOOL ShowsGroupsOfTen(int type);
    // The sweep list shows a sensor's sweep code.
    static BOOL ShowsSweepCode(int type);
    // The highest load-cell tag shown (a higher one shows as 0); -1: every tag.
    static int LoadCellTagLimit(int type);
    // What a .cfg file may bring: most sensors, and the notices of too many, of a first sensor of another kind and of
    // fewer than two. most 0: the page loads no file for the type.
    struct ConfigFileLimits {
        int most;
        LPCTSTR tooMany, badType, tooFew;
    };
    static ConfigFileLimits ConfigFileLimitsOf(int type);
    // Verify checks the whole sensor list.
    static BOOL VerifiesWholeList(int type);
    // Remove All keeps the first two sensors.
    static BOOL RemoveAllKeepsTwo(int type);

    // ---- Reloads (the main dialog after identification, the .cfg load, the removals) ------------------------------
    // The VW/TH loggers (types 6, 15 and the VW part of 24): the first ten sensors of the list.
    void ReloadSensorList();
    // The 40-sensor logger (type 7): group "A".
    void ReloadSensorList40Chan();
    // The single-channel loggers (types 8, 12): the channel combo "VW Sensor", "Therm Sensor".
    void ReloadSensorListSingle();
    // Refills the sensor combo with the group that starts at list index first (m_nGroupStart is set by the caller).
    void ReloadSensorGroup(int first);

    // ---- Display ---------------------------------------------------------------------------------------------------
    // Sets the page up for the connected logger and shows entry m_nGroupStart + position.
    void RefreshPage(int position);
    // Shows working-list entry index; an index outside the list shows the empty page.
    void ShowSensor(int index);
    void ShowVWSensor(int index);
    void ShowSweepType(int index);
    void FillLinkedThermistorList(int index);
    // The input and output unit lists of a unit type (UnitFamily); a type outside 0-6, or Incline and Custom where the
    // logger has no custom units (or an unusable custom label), gives the Pressure lists.
    void FillUnitLists(int unitType);
    // The name of output unit `index` of `unitType`, as the readings show it ("H20", "MPA", ten-character forces);
    // customLabel for the Custom type; empty outside the tables.
    static CString OutputUnitName(int unitType, int index, const CString& customLabel);
    // The selected output unit's name (the lists' current selections).
    CString OutputUnitName() const;

    // ---- Store and comparison --------------------------------------------------------------------------------------
    // Reads the controls back into working-list entry index. FALSE when the list is empty, the index is outside it,
    // or the VW checks refuse the values; a refused store leaves the sensor exactly as it was.
    BOOL StoreSensorControls(int index);
    // The VW part of the store: 1 stored, 0 refused (the sensor unchanged).
    int ValidateSensorControls(int index);
    void StoreThermistorControls(int index);
    // 1 when the working list differs from the list as read in any compared field (count first).
    int SensorListsDiffer() const override;
    // 1 when the fields the unsaved-changes notice cares about agree. deviceType chooses the sweep field compared.
    static int SensorRecordsEqual(const CSensorRecord& a, const CSensorRecord& b, int deviceType);
    // The working-list index of the (position+1)-th thermistor of list, -1 when there is none.
    static int ThermistorIndexAt(const CSensorRecordList& list, int position);
    // The defaults of a new sensor (after the record's own), the standard 'B' sweep of the logger.
    void SetNewSensorDefaults(CSensorRecord& sensor) const;

    // ---- List editing --------------------------------------------------------------------------------------------
    void AddVWSensor() { AddSensor(SENSOR_VW, FALSE); }
    void AddThermistorSensor() { AddSensor(SENSOR_THERMISTOR, FALSE); }
    void InsertVWSensor() { AddSensor(SENSOR_VW, TRUE); }
    void InsertThermistorSensor() { AddSensor(SENSOR_THERMISTOR, TRUE); }
    void CopySensor();
    void RemoveSelectedSensor();
    void RemoveAll();
    void RemoveAllButTwo();
    void RemoveLastGroup();
    void RemoveAllVWTH(int keepFirst);

    // ---- Frame -----------------------------------------------------------------------------------------------------
    void ApplySettings();
    void SaveConfigFile() override;
    void LoadConfigFile() override;

    // State the tests read.
    int CurrentSelection() const { return m_nCurSel; }
    int GroupStart() const { return m_nGroupStart; }
    int MaxSensors() const { return m_nMaxSensors; }

    CDlgVW m_dlgVW;
    CDlgVerify m_dlgVerify;
    CDlgVerify40Chan m_dlgVerify40;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSelchangeSensor();
    afx_msg void OnSelchangeUnitType();
    afx_msg void OnSelchangeGroup();
    afx_msg void OnSelchangeChannel();
    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedRemoveMenu();
    afx_msg void OnBnClickedAdvVW();
    afx_msg void OnBnClickedVerify();
    afx_msg void OnBnClickedDispFormat();
    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedUnits();
    DECLARE_MESSAGE_MAP()

    // The page is being left: the shown sensor is stored and the unsaved-changes notice shown.
    void LeavePage() override;

private:
    BOOL IsSingleChannel() const;
    BOOL InLoadCellMode() const;
    void HideSensorHeader(BOOL hide);
    void ShowKindControls(BOOL thermistor);
    void HideAllSensorControls();
    void ShowThermistor(int index);
    void SetOffsetUnitText(BOOL eng, BOOL units, int unitType);
    void EnableConversionControls(BOOL disable);
    void EnableLinearControls(BOOL disable);
    void EnablePolynomialControls(BOOL disable);
    void EnableControl(CWnd& wnd, BOOL disable);
    // The Units box and output-unit operation: the offset follows the output unit.
    void UpdateOffsetForUnits();
    // Fills the sensor combo with the labels of list entries [first, first + 10) and returns the entries added.
    int FillSensorCombo(int first);
    // Group combo "A" up to the group that `count` sensors need (at least "A"), selecting `select`.
    void FillGroupCombo(int count, int select);
    void FitSweepCombo(BOOL loadCells);
    // Shows the group that holds list entry index and selects it.
    void ShowEntry(int index);
    void AddSensor(int kind, BOOL insert);
    BOOL CheckLimit();
    static CString DefaultLabel(int kind);
    // The nodes of a bus list (the records that open a node).
    static int BusNodeCount(const CSensorRecordList& bus);
    // The two multi-sensor reloads: the sensor combo from the list's start, with the remove popup removeMenu.
    void ReloadFromList(UINT removeMenu);

    CMenu m_menuRemove;
    CSweepRecord m_sweep;
    CMenu m_menuAdd;
    int m_nLastItem = -1;
    int m_nCurSel = 0;
    int m_nGroupStart = 0;
    int m_nOutputUnit = 0;
    int m_nMaxSensors = 40;
    int m_nCustomApplied = 0; ///< the offset is already expressed in the custom unit (scaled once)

    CAutoCompleteCombo m_comboSensor;
    CComboBox m_comboChannel, m_comboGroup, m_comboLoadCell, m_comboSweep, m_comboThermType, m_comboLinked;
    CComboBox m_comboUnitType, m_comboInput, m_comboOutput;
    CButton m_checkFahrenheit, m_checkEng, m_radioLinear, m_radioPoly, m_checkTempComp, m_checkUnits, m_btnRemoveMenu;
    CStatic m_staticNumber, m_staticKind, m_staticLoadCell, m_staticOffsetUnit, m_staticConfigTime;
    CIconButton m_btnAdvVW, m_btnFile, m_btnAdd, m_btnDispFormat, m_btnVerify, m_btnDelete, m_btnApply;
    float m_fPolyA = 0.0f, m_fPolyB = 0.0f, m_fPolyC = 0.0f, m_fTempCal = 0.0f, m_fInit = 0.0f, m_fCalFactor = 0.0f,
          m_fZero = 0.0f, m_fOffset = 0.0f;
};
