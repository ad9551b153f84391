#pragma once
// CLinearSensorPage: what the two "Sensors" pages of the loggers whose channels are converted by one straight line,
// Eng Value = (BM * Reading) + CZ, have in common: the linear-potentiometer page (CDlgTabSensorsZELK) and the strain
// page (CDlgTabSensorsStrain). Both show one channel of the CLogger's working sensor list at a time, enter the line
// either as its coefficients ("Coefficient Input") or as two points of a range ("Range Input"), convert into a unit
// with an output offset, rename channels in the sensor combo and never add or remove channels (the list comes from
// the logger or from a .cfg file).
//
// The base holds the shared frame (on what CSensorTabPage gives every sensor page): the controls both templates
// carry, the channel list and its reload, the configuration time stamp, focus (live monitoring ended, the page
// refreshed) and leaving the page (the shown channel stored, the unsaved-changes notice), Disp Format, the label step
// of Apply and the checks of a probed .cfg file. Each page adds how a channel is shown and stored, its unit lists,
// Apply and its file operations.
//
// Indexes: the shown channel is working-list entry m_nCurSel; every list access checks the index first, so an
// empty or shortened list shows and stores nothing.
//
// Threads: the user-interface thread only. The worker reads the working list while it uploads; the page changes
// the list (a load) only while m_bLoggerReady is set and no request is pending.

#include "platform/Controls.h"

#include "controls/AutoCompleteCombo.h"
#include "controls/CheckGroupBox.h"
#include "controls/IconButton.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "ui/sensors/SensorTabPage.h"

class CLinearSensorPage : public CSensorTabPage {
    DECLARE_DYNAMIC(CLinearSensorPage)
public:
    enum {
        IDC_SENSOR = 1011,
        IDC_NUMBER = 1016,
        IDC_KIND = 1017,
        IDC_BM_LABEL = 1023,
        IDC_OFFSET = 1027,
        IDC_CZ_LABEL = 1028,
        IDC_INPUT_LABEL = 1034,
        IDC_APPLY = 1037,
        IDC_BM = 1038,
        IDC_CZ = 1039,
        IDC_ENG = 1040,
        IDC_OUTPUT = 1042,
        IDC_INPUT = 1043,
        IDC_UNIT_TYPE = 1044,
        IDC_TYPE_LABEL = 1045,
        IDC_OUTPUT_LABEL = 1046,
        IDC_OFFSET_LABEL = 1047,
        IDC_COEFFICIENT = 1065,
        IDC_RANGE = 1066,
        IDC_UNITS = 1067,
        IDC_READING_LABEL = 1068,
        IDC_ENG_LABEL = 1069,
        IDC_LOW_READING = 1071,
        IDC_LOW_ENG = 1072,
        IDC_HIGH_READING = 1073,
        IDC_HIGH_ENG = 1074,
        IDC_LOW_CAPTION = 1075,
        IDC_HIGH_CAPTION = 1076,
        IDC_ENG_UNIT = 1077,
        IDC_FORMULA = 1078,
        IDC_COEFFICIENT_FRAME = 1079,
        IDC_RANGE_FRAME = 1080,
        IDC_OFFSET_UNIT = 1081,
        IDC_DISP_FORMAT = 1107,
        IDC_FILE = 1118,
        IDC_CONFIG_TIME = 1416,
    };
    enum { kMaxLabelLength = 259 };

    // ---- Arithmetic (no window) ------------------------------------------------------------------------------------
    // The line through (lowReading, lowEng) and (highReading, highEng), in single precision as the logger keeps it:
    // BM = (highEng - lowEng) / (highReading - lowReading), CZ = (lowEng * highReading - highEng * lowReading) /
    // (highReading - lowReading). The caller has refused equal readings.
    static void RangeToCoefficients(float lowReading, float highReading, float lowEng, float highEng, float* pBM,
                                    float* pCZ);
    // A coefficient (or an offset) the logger can hold: within -1e7 .. 1e7, compared in double; NaN is outside.
    static bool WithinLimit(float value);
    // The number at the start of text, as the wide-string-to-double conversion reads it (0 when there is none).
    static float LeadingNumber(const CString& text);

    // ---- The channel list ------------------------------------------------------------------------------------------
    // Refills the sensor combo from the working list (an empty label shows as "Channel %d") and shows channel 0.
    // Called by the main dialog after identification and after a .cfg file was loaded.
    void ReloadSensorList();
    // Selects entry index, checks that a logger of this page is connected ("Unidentified logger" otherwise), shows
    // the channel and the configuration time stamp.
    void RefreshPage(int index);
    // Shows working-list entry index; an index outside the list changes nothing.
    virtual void ShowSensor(int index) = 0;
    // Reads the controls back into working-list entry index: 1 stored (also when the list has no such entry: there
    // is nothing to store), 0 refused. A refused store leaves the channel exactly as it was and says why.
    int StoreSensorControls(int index) { return ValidateSensorControls(index); }
    virtual int ValidateSensorControls(int index) = 0;
    // 1 when the working list differs from the list as read in count or in a compared field.
    int SensorListsDiffer() const override;
    // 1 when EnableEng, the units, the offset, the four range values and the label agree (floats exactly); the
    // coefficients, the input mode and EnableUnits are not compared.
    static int SensorRecordsEqual(const CSensorRecord& asRead, const CSensorRecord& working);

    virtual void ApplySettings() = 0;

    // State the tests read.
    int CurrentSelection() const { return m_nCurSel; }

protected:
    CLinearSensorPage(UINT nIDTemplate, CWnd* pParent);

    // ---- What each page says -----------------------------------------------------------------------------------
    // A logger whose tab set shows this page is connected.
    virtual BOOL IsPageLogger() const = 0;
    // Live monitoring of the connected logger is ended by request when the page gets the focus.
    virtual BOOL EndsMonitorHere() const = 0;
    // After RefreshPage showed the channel (the ZELK page's reading row and axis scale).
    virtual void AfterRefresh() {}
    // After a focus gain refreshed the page.
    virtual void AfterFocusRefresh() {}
    // The reading row of the range input is fixed (the VQ3930's percentage): its edits stay greyed.
    virtual BOOL FixedReadingRange() const { return FALSE; }

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDestroy();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSelchangeSensor();
    afx_msg void OnBnClickedCoefficientInput();
    afx_msg void OnBnClickedRangeInput();
    afx_msg void OnBnClickedDispFormat();
    void OnApplyClicked() { ApplySettings(); }
    DECLARE_MESSAGE_MAP()

    // ---- Apply -----------------------------------------------------------------------------------------------------
    // Apply's first two steps: the logger ready (else the notice), the question when the data were not downloaded.
    BOOL ApplyMayStart();
    // Apply's label step: every channel takes its sensor-combo entry ("Channel %d" for an empty one).
    void StoreLabels();
    // Posts the settings write of m_uploadRecord with mask. m_bSensorEditsPending is cleared with the post; a refused
    // post puts it back and shows the busy notice. Returns the post's result.
    int PostUpload(DWORD mask);

    // ---- .cfg files ------------------------------------------------------------------------------------------------
    struct ProbeLimits {
        int most;          ///< more channels than this: "Too many sensors detected..."
        int kind;          ///< the one SensorType the first channel may have
        LPCTSTR wrongKind; ///< the text when it has another
        LPCTSTR none;      ///< the text for a file without channels
    };
    // Runs the load dialog on the configuration folder and probes the chosen file; FALSE (after its message) when
    // the user cancelled or the file does not fit limits. On TRUE m_cfgFile holds the chosen path.
    BOOL ChooseConfigFile(const ProbeLimits& limits);
    // Runs the save dialog; TRUE with m_cfgFile on the typed name's path.
    BOOL ChooseSaveFile();
    // The message after a save.
    static void SaveResult(BOOL saved);
    // After a successful load: the list shown from channel 0, the sensor count, the notice.
    void AfterLoad();

    // ---- Controls ------------------------------------------------------------------------------------------------
    // Greys (disable TRUE) or enables a control; edits become read-only while greyed.
    void EnableControl(int id, BOOL disable);
    void EnableRangeControls(BOOL disable);
    void EnableCoefficientControls(BOOL disable);
    // The radios and the two groups for an input mode: range TRUE enables the range and greys the coefficients.
    void ShowInputMode(BOOL range);
    BOOL RangeChecked() const { return m_radioRange.GetCheck() == BST_CHECKED; }
    BOOL CoefficientChecked() const { return m_radioCoefficient.GetCheck() == BST_CHECKED; }
    BOOL EngChecked() const { return m_checkEng.GetCheck() == BST_CHECKED; }
    BOOL UnitsChecked() const { return m_groupUnits.GetCheck() == BST_CHECKED; }
    // Shows a value in edit id with the C format (e.g. "%.2f").
    void SetNumber(int id, LPCTSTR format, double value);
    CString EditText(int id) const;
    // The number that the text of edit id starts with ("7,5" reads 7; 1e39 an infinity, for the range checks; an
    // empty box 0). FALSE, after a message naming the box (`name`) and its text, when the text holds no number at all.
    BOOL ReadBox(int id, LPCTSTR name, float* value) const;
    // Reads the range boxes into lowR/highR/lowE/highE. fixedLow/fixedHigh, when fixed is set, replace the reading
    // boxes. FALSE, after the warning, for an empty box or a range the line cannot pass through.
    BOOL ReadRange(BOOL fixed, float fixedLow, float fixedHigh, float* lowR, float* highR, float* lowE, float* highE);
    // Checks BM and CZ in that order: FALSE, after the notice, when one is outside the logger's limits.
    BOOL CheckCoefficients(float bm, float cz);
    // Sets 1081 and 1077 to text.
    void SetUnitCaptions(const CString& text);

    int m_nLastItem = -1;  ///< index of the sensor combo's last entry, -1 when it is empty
    int m_nCurSel = 0;     ///< working-list index of the shown channel
    int m_nOutputUnit = 0; ///< output unit in which the offset box is expressed

    CAutoCompleteCombo m_comboSensor;
    CComboBox m_comboUnitType, m_comboInput, m_comboOutput;
    CButton m_checkEng, m_radioCoefficient, m_radioRange;
    CCheckGroupBox m_groupUnits;
    CStatic m_staticNumber, m_staticKind, m_staticOffsetUnit, m_staticEngUnit, m_staticReading, m_staticConfigTime;
    CIconButton m_btnApply, m_btnFile, m_btnDispFormat;

    // The page is being left: the shown channel is stored and the unsaved-changes notice shown.
    void LeavePage() override;
};
