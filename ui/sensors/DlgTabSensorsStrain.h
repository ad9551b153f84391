#pragma once
// CDlgTabSensorsStrain: the "Sensors" tab page (template 293) of the strain logger VQ3740. Each strain channel's
// bridge reading (mV/V) is converted by BM and CZ (typed, or from a range of two points), optionally into a unit of
// a quantity (Pressure, Distance, Force, Strain or the logger's custom unit) with an output offset. The page shows
// the bridge wiring and the configuration time stamp. Apply asks whether to erase and restart (forced when the
// channel count changed), checks the logging intervals against the minimum scan time (whole seconds, rounded up)
// and posts the sensor pages (REQUEST_SETTINGS_WRITE, UPLOAD_SENSOR_PAGES). The shared frame is CLinearSensorPage's.
//
// Threads: the user-interface thread only.

#include "ui/sensors/LinearSensorPage.h"

class CDlgTabSensorsStrain : public CLinearSensorPage {
    DECLARE_DYNAMIC(CDlgTabSensorsStrain)
public:
    enum { IDD = 293 };
    // Quantity list entries.
    enum { QUANTITY_PRESSURE, QUANTITY_DISTANCE, QUANTITY_FORCE, QUANTITY_STRAIN, QUANTITY_CUSTOM, QUANTITY_COUNT };
    enum { kMaxChannels = 2 };

    explicit CDlgTabSensorsStrain(CWnd* pParent = nullptr);

    // The page shows the logger's strain channels.
    static BOOL ServesLogger(int type);

    void ShowSensor(int index) override;
    void ShowStrainSensor(int index);
    int ValidateSensorControls(int index) override;
    void ApplySettings() override;
    void SaveConfigFile() override;
    void LoadConfigFile() override;

    // The quantity entry of a UnitsType (Custom for 6, Pressure for a type without an entry) and back.
    static int QuantityOfUnitsType(int unitsType);
    static int UnitsTypeOfQuantity(int quantity);
    // The whole seconds of a scan-time total in ms, rounded up (11970 ms is 12 s).
    static int WholeSeconds(int milliseconds);
    // The name the readings give output unit index of quantity ("H20", "MPA", ten-character forces; the custom
    // label, or "Label" without custom units); empty outside the lists.
    static CString OutputUnitName(int quantity, int index, const CString& customLabel);

protected:
    BOOL IsPageLogger() const override { return ServesLogger(DeviceType()); }
    BOOL EndsMonitorHere() const override { return IsPageLogger(); }

    afx_msg void OnBnClickedEng();
    afx_msg void OnBnClickedUnits();
    afx_msg void OnSelchangeUnitType();
    afx_msg void OnSelchangeOutputUnit();
    DECLARE_MESSAGE_MAP()

private:
    void EnableConversionControls(BOOL disable);
    void EnableUnitsControls(BOOL disable);
    // Refills the unit lists for a quantity entry; Custom without a usable label gives the Pressure lists.
    void FillUnitLists(int quantity);
    // The shown output unit's name.
    CString OutputUnitName() const;
    // The offset box re-expressed in the selected output unit; m_nOutputUnit follows.
    void ReexpressOffset();
    // The captions of the offset and engineering row from the ticks: "mV/V", "EU" or the output unit.
    void UpdateCaptions();

    BOOL m_bOffsetInCustom = FALSE; ///< the offset box is already in the custom unit (scaled once)
};
