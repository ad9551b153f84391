#pragma once
// CDlgTabSensorsZELK: the "Sensors" tab page (template 163) of the loggers whose channels are linear potentiometers
// read as a voltage: the tunnel-convergence loggers ZELK G and ZELK C (one or two channels) and the VQ3930 (the
// VQ3520B of hardware variant 2, up to 18 channels, its reading a percentage fixed at 0 to 100). On the ZELK loggers
// the page also edits the absolute scale of the logger's graph axis. Apply posts the settings write of the ZELK
// sensor-configuration group (REQUEST_SETTINGS_WRITE, UPLOAD_ZELK_GROUP with m_nWriteSelect 2): no erase question
// and no interval check. The shared frame is CLinearSensorPage's.
//
// Showing a channel changes nothing in the working list: the page shows "Eng" and "Units" ticked, and they reach
// the channel when it is stored.
//
// Threads: the user-interface thread only.

#include "ui/sensors/LinearSensorPage.h"

class CDlgTabSensorsZELK : public CLinearSensorPage {
    DECLARE_DYNAMIC(CDlgTabSensorsZELK)
public:
    enum { IDD = 163 };
    // The axis scale boxes and their captions (the captions are this program's own: the boxes need names).
    enum { IDC_AXIS_MAX = 1082, IDC_AXIS_MIN = 1083, IDC_AXIS_MAX_LABEL = 1084, IDC_AXIS_MIN_LABEL = 1085 };
    enum { kMaxChannelsZELK = 2, kMaxChannelsVQ3930 = 18 };

    explicit CDlgTabSensorsZELK(CWnd* pParent = nullptr);

    // The page shows the linear potentiometers of a logger of this type built in this hardware variant.
    static BOOL ServesLogger(int type, int variant);

    void ShowSensor(int index) override;
    void ShowLinearPotSensor(int index);
    // The graph axis scale of zelk in 1082 and 1083 ("%.2f").
    void ShowAxisScale(const CZELKSettingsRecord& zelk);
    int ValidateSensorControls(int index) override;
    void ApplySettings() override;
    void SaveConfigFile() override;
    void LoadConfigFile() override;

    // The axis scale check of Apply and save: both values 0 to 999, the maximum above the minimum. lastText is
    // the message for a maximum not above the minimum. FALSE after the message; on TRUE *pMax and *pMin hold them.
    BOOL ReadAxisScale(LPCTSTR lastText, float* pMax, float* pMin);
    // The caption of the offset and engineering row: "V" without Eng, "EU" without units, else the output unit.
    CString CaptionText() const;

protected:
    BOOL IsPageLogger() const override;
    BOOL EndsMonitorHere() const override { return IsPageLogger(); }
    void AfterRefresh() override;
    void AfterFocusRefresh() override;
    BOOL FixedReadingRange() const override { return IsVQ3930(); }

    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedUnits();
    afx_msg void OnSelchangeUnitType();
    afx_msg void OnSelchangeOutputUnit();
    afx_msg void OnAxisSetFocus();
    afx_msg void OnAxisKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    BOOL IsVQ3930() const;
    void EnableConversionControls(BOOL disable);
    void FillDistanceUnits();
    // The distance unit name of the output selection ("mm" ... "ft"), empty outside the list.
    CString OutputUnitName() const;
};
