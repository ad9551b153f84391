#pragma once
// CDlgTabSensors420: the "Sensors" tab page of the 4-20 mA logger VQ5280 (template 176). It shows the CLogger's
// working sensor list (m_DesiredSensors) one sensor at a time: 4-20 mA transmitters with their conversion to
// engineering units (coefficients BM and CZ, or a current range with its engineering range), an optional thermistor
// correction, a unit conversion with an output offset and the reading delay; thermistors with their type. It stores
// the controls back into the shown sensor with every check made before the first write, adds and removes sensors
// within the logger's limit, saves and loads .cfg files and on Apply checks the scan time and the logging intervals
// and posts the settings write (REQUEST_SETTINGS_WRITE, UPLOAD_SENSOR_PAGES).
//
// DlgTabSensors420.cpp holds set-up, display and the control handlers; DlgTabSensors420Edit.cpp the store, the list
// editing, focus, Apply and the files.
//
// Threads: the user-interface thread only. The worker reads the working list and m_uploadRecord while it uploads;
// the list-changing operations refuse while the logger is busy or a request is pending.

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/AutoCompleteCombo.h"
#include "controls/CheckGroupBox.h"
#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "ui/sensors/SensorTabPage.h"
#include "ui/tools/SensorToolDialogs.h"

class CDlgTabSensors420 : public CSensorTabPage {
    DECLARE_DYNAMIC(CDlgTabSensors420)
public:
    enum { IDD = 176 };
    enum {
        IDC_SENSOR = 1011,
        IDC_LINKED = 1012,
        IDC_DELETE = 1015,
        IDC_NUMBER = 1016,
        IDC_KIND = 1017,
        IDC_BM = 1018,
        IDC_CZ = 1019,
        IDC_REMOVE_MENU = 1022,
        IDC_BM_LABEL = 1023,
        IDC_INIT = 1025,
        IDC_TEMP_CAL = 1026,
        IDC_OFFSET = 1027,
        IDC_CZ_LABEL = 1028,
        IDC_THERM_TYPE = 1030,
        IDC_INPUT_LABEL = 1034,
        IDC_APPLY = 1037,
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
        IDC_COEFFICIENT = 1065,
        IDC_RANGE = 1066,
        IDC_UNITS = 1067,
        IDC_ENG_ROW_LABEL = 1069,
        IDC_LOW_ENG = 1072,
        IDC_HIGH_ENG = 1074,
        IDC_LOW_LABEL = 1075,
        IDC_FULL_LABEL = 1076,
        IDC_ENG_UNIT = 1077,
        IDC_FAHRENHEIT = 1078,
        IDC_COEFFICIENT_GROUP = 1079,
        IDC_FORMULA = 1080,
        IDC_RANGE_GROUP = 1082,
        IDC_VERIFY = 1106,
        IDC_DISP_FORMAT = 1107,
        IDC_ADD = 1122,
        IDC_CONFIG_TIME = 1416,
        IDC_LOW_CURRENT = 1420,
        IDC_HIGH_CURRENT = 1421,
        IDC_CURRENT_ROW_LABEL = 1422,
        IDC_MA_LABEL = 1423,
        IDC_DELAY_LABEL = 1431,
        IDC_DELAY = 1432,
        IDC_DEGREES = 1433,
    };
    // Popup menus and their commands.
    enum { IDM_ADD = 162, IDM_REMOVE = 159 };
    enum {
        ID_ADD_TEMP = 32774,
        ID_NEW_COPY = 32781,
        ID_REMOVE_ALL = 32782,
        ID_INS_TEMP = 32787,
        ID_ADD_420 = 32793,
        ID_INS_420 = 32794,
    };

    explicit CDlgTabSensors420(CWnd* pParent = nullptr);
    ~CDlgTabSensors420() override;

    // Re-initialises the page from the working list (after a settings read, a .cfg load, "Remove All").
    void ReloadSensorList();
    // Shows working-list entry index (selected in the combo) for the connected VQ5280.
    void RefreshPage(int index);
    // Shows entry index; an index outside the list shows nothing.
    void ShowSensor(int index);

    // The page shows the logger's current-loop sensors (any other logger: a notice, or nothing loaded).
    static BOOL ServesLogger(int type);
    // What RangeToCoefficients found.
    enum { RANGE_OK = 0, RANGE_CURRENTS, RANGE_ENG_EQUAL, RANGE_BM, RANGE_CZ };
    // BM and CZ of a current range (lowI gives lowE, highI gives highE), in single precision. RANGE_CURRENTS when
    // lowI is not below highI, RANGE_ENG_EQUAL for equal engineering values, RANGE_BM / RANGE_CZ for a result beyond
    // +-1e7 or not finite; the outputs are then untouched.
    static int RangeToCoefficients(float lowI, float highI, float lowE, float highE, float* pBM, float* pCZ);
    // A coefficient or offset the logger can take: finite and within +-1e7.
    static bool WithinLimit(float value);
    // The reading delay typed in seconds as the logger's steps of 0.05 s; -1 when outside 0 to 12 s.
    static int ReadingDelaySteps(float seconds);

    // Reads the controls back into entry index. 0 when a check refused them: the sensor is then exactly as it was.
    int StoreSensorControls(int index);
    // The 4-20 mA part of the store: every check first, then the writes. 1 stored, 0 refused.
    int ValidateSensorControls(int index);
    void StoreThermistorControls(int index);
    // 1 when the working list differs from the list as read in a compared field (the count first).
    int SensorListsDiffer() const override;
    static int SensorRecordsEqual(const CSensorRecord& asRead, const CSensorRecord& working);
    // The defaults of a new sensor (after the record's own).
    void SetNewSensorDefaults(CSensorRecord& sensor) const;

    void Add420Sensor() { AddSensor(SENSOR_CURRENT_LOOP, FALSE); }
    void AddThermistorSensor() { AddSensor(SENSOR_THERMISTOR, FALSE); }
    void Insert420Sensor() { AddSensor(SENSOR_CURRENT_LOOP, TRUE); }
    void InsertThermistorSensor() { AddSensor(SENSOR_THERMISTOR, TRUE); }
    void CopySensor();
    void RemoveSelectedSensor();
    void RemoveAllButTwo();

    void ApplySettings();
    void SaveConfigFile() override;
    void LoadConfigFile() override;

    int CurrentSelection() const { return m_nCurSel; }

    CDlgVerify m_dlgVerify;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSelchangeSensor();
    afx_msg void OnSelchangeUnitType();
    afx_msg void OnSelchangeInputUnit();
    afx_msg void OnSelchangeOutputUnit();
    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedUnits();
    afx_msg void OnBnClickedCoefficientInput();
    afx_msg void OnBnClickedRangeInput();
    afx_msg void OnBnClickedTempComp();
    afx_msg void OnBnClickedDispFormat();
    afx_msg void OnBnClickedVerify();
    afx_msg void OnBnClickedAdd();
    afx_msg void OnBnClickedRemoveMenu();
    DECLARE_MESSAGE_MAP()

private:
    void ShowKindControls(BOOL thermistor);
    void Show420Sensor(int index);
    void ShowThermistor(int index);
    void FillLinkedThermistorList(int index);
    // The input and output lists of a quantity (UnitFamily) as the page offers them.
    void FillUnitLists(int unitType);
    void EnableConversionControls(BOOL disable);
    void EnableRangeControls(BOOL disable);
    void EnableCoefficientControls(BOOL disable);
    void EnableIds(std::initializer_list<int> ids, BOOL disable, BOOL readOnlyEdits);
    // The input-mode rule: Range enables the range inputs and greys the coefficients; Coefficient the reverse.
    void ApplyInputMode(BOOL range);
    void SetInputMode(BOOL range);
    void SetFormula();
    // The unit of the engineering row from the check states and selections.
    void SetEngUnitText();
    // Fills the sensor combo with the labels of every entry of the list.
    void FillSensorCombo();
    void ShowEntry(int index);
    void AddSensor(int kind, BOOL insert);
    BOOL CheckLimit();
    void LeavePage() override;
    static CString DefaultLabel(int kind);
    CString EditText(int id) const;

    CMenu m_menuAdd;
    CMenu m_menuRemove;
    int m_nLastItem = -1;
    int m_nCurSel = 0;
    int m_nGroupStart = 0; ///< always 0 on this page
    int m_nOutputUnit = 0; ///< the output unit the offset box is expressed in

    CComboBox m_comboThermType, m_comboUnitType, m_comboOutput, m_comboInput, m_comboLinked;
    CColorStatic m_staticKind;
    CStatic m_staticNumber, m_staticConfigTime, m_staticFormula;
    CButton m_radioCoefficient, m_radioRange, m_checkEng, m_checkFahrenheit, m_checkTempComp;
    CColorEdit m_editEngUnit;
    CCheckGroupBox m_groupUnits;
    CAutoCompleteCombo m_comboSensor;
    CIconButton m_btnApply, m_btnDelete, m_btnDispFormat, m_btnAdd, m_btnFile;
    float m_fTempCal = 0.0f;
    float m_fTempInitial = 0.0f;
};
