#pragma once
// CDlgTabSensorsTilt: the "Sensors" tab page of the tilt loggers MR7713L and VQL480B (template 160). The two axes A
// and B are the two entries of the CLogger's working sensor list; per axis the page shows the measuring range the
// logger reports, the conversion to engineering units (calibration factor and zero reading), the unit family
// (Distance, Incline or the logger's custom unit), the output unit and an offset. The axis labels are the texts of
// the editable sensor combo. New Copy copies one axis onto the other. Apply posts the settings write
// (REQUEST_SETTINGS_WRITE, UPLOAD_SENSOR_PAGES); .cfg files are saved and loaded.
//
// Threads: the user-interface thread only. The worker reads the working list and m_uploadRecord while it uploads;
// the list-changing operations refuse while the logger is busy or a request is pending.

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/AutoCompleteCombo.h"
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

class CDlgTabSensorsTilt : public CSensorTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsTilt)
public:
    enum { IDD = 160 };
    enum {
        IDC_SENSOR = 1011,
        IDC_CHANNELS = 1016,
        IDC_KIND = 1017,
        IDC_CONVERSION_LABEL = 1022,
        IDC_CAL_LABEL = 1023,
        IDC_UNITS = 1024,
        IDC_OFFSET = 1027,
        IDC_ZERO_LABEL = 1028,
        IDC_RANGE = 1031,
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
        IDC_NEW_COPY = 1095,
        IDC_CAL_STATE = 1096,
        IDC_DISP_FORMAT = 1107,
        IDC_UNIT_TYPE = 1339,
        IDC_CONFIG_TIME = 1416,
    };
    enum { IDM_ADD = 137 };
    // Unit-type list items.
    enum { ITEM_DISTANCE = 0, ITEM_INCLINE = 1, ITEM_CUSTOM = 2 };
    enum { kAxes = 2, kInclineMmPerM = 3 };

    explicit CDlgTabSensorsTilt(CWnd* pParent = nullptr);
    ~CDlgTabSensorsTilt() override;

    // Focus ends the logger's live monitoring by request.
    static BOOL EndsMonitorOnFocus(int type);
    // The page shows the logger's axes (any other logger: the "Unidentified logger" notice).
    static BOOL ServesLogger(int type);

    // Re-initialises the page from the working list (after a settings read or a .cfg load).
    void ReloadSensorList();
    void RefreshPage(int index);
    // Shows axis index; an index outside the list shows nothing.
    void ShowSensor(int index);
    // Reads the controls back into axis index. Always 1 (the page checks no ranges); nothing is stored for an entry
    // that is not a tilt channel or outside the list.
    int StoreSensorControls(int index);
    int ValidateSensorControls(int index);
    // 1 when the working list differs from the list as read in count or in a compared field of an axis.
    int SensorListsDiffer() const override;
    static int SameTiltSensor(const CSensorRecord& asRead, const CSensorRecord& working);
    // The range text of a range code ("None", "15 degrees" ... "Unknown").
    static CString RangeText(int code);
    // The unit text beside the offset for the selected unit type and output entry.
    CString OffsetUnitText() const;

    void ApplySettings();
    void SaveConfigFile() override;
    void LoadConfigFile() override;

    int CurrentSelection() const { return m_nCurSel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSelchangeSensor();
    afx_msg void OnSelchangeUnitType();
    afx_msg void OnSelchangeOutputUnit();
    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedNewCopy();
    afx_msg void OnBnClickedDispFormat();
    DECLARE_MESSAGE_MAP()

private:
    void FillUnitTypes();
    void FillOutputs(int item);
    void SetCalibrationEnabled(BOOL disable);
    // Incline in mm/m fixes the conversion: the calibration edits, the offset and Eng are greyed; else enabled.
    void ApplyMmPerMRule();
    void FillSensorCombo();
    // Copies every combo entry's text into the label of the working entry at the same position.
    void CopyAxisLabels();
    void LeavePage() override;
    static CString DefaultLabel(int position);

    CMenu m_menuAdd;
    float m_fCalFactor = 1.0f;
    float m_fZeroRead = 0.0f;
    float m_fOffset = 0.0f;
    int m_nCurSel = 0;

    CAutoCompleteCombo m_comboSensor;
    CComboBox m_comboUnitType, m_comboOutput;
    CButton m_checkEng, m_checkUnits;
    CStatic m_staticRange, m_staticChannels, m_staticKind, m_staticOffsetUnit, m_staticConfigTime;
    CColorStatic m_staticCalState;
    CIconButton m_btnApply, m_btnFile, m_btnDispFormat, m_btnNewCopy;
};
