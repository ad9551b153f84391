#pragma once
// CDlgAdvSettings: the advanced settings (template 152, "Advanced Settings"): the USB speed, the test for a
// vibrating-wire sensor before each reading, the Hz-sensor calibration, the battery type and statistics, the data-file
// options, the factory reset, the memory reset, the reboot and the entries to the adjustments and the terminal. Logger
// changes go through the settings upload with the Logging tab's record (m_pRecord): UPLOAD_MISC with its
// MiscChangeMask, UPLOAD_MEMORY_RESET; the factory reset and the reboot are worker requests.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/LoggerRecord.h"

class CLogger;
class CDlgAdjustments;

class CDlgAdvSettings : public CDialog {
    DECLARE_DYNAMIC(CDlgAdvSettings)
public:
    enum { IDD = 152 };
    enum {
        IDC_HZ_CAL = 1034,
        IDC_BATTERY = 1040,
        IDC_USB_SPEED = 1123,
        IDC_DEFAULTS = 1127,
        IDC_FACTORY_RESET = 1128,
        IDC_INIT_BATTERY = 1129,
        IDC_MEMORY_RESET = 1130,
        IDC_REBOOT = 1131,
        IDC_ADJUSTMENTS = 1132,
        IDC_TEST_VW = 1217,
        IDC_CAMPBELL = 1218,
        IDC_HT = 1416,
        IDC_SET_BATTERY_TYPE = 1438,
        IDC_BATTERY_LABEL = 1440,
        IDC_NEW_FILE_FORMAT = 1441,
        IDC_USB_SPEED_LABEL = 1463,
    };
    enum { kNoticeSeconds = 3, kBatteryTypes = 6 };
    /// The USB speeds of the combo (CLogger's bit read delay).
    enum { BIT_DELAY_NORMAL = 30, BIT_DELAY_SLOW = 40, BIT_DELAY_SLOWEST = 50 };

    explicit CDlgAdvSettings(CWnd* pParent = nullptr);
    ~CDlgAdvSettings() override;

    // The per-model answers of the dialog for a device type (in its hardware variant and firmware).
    static bool OffersTestVW(int deviceType, int variant, float firmware);
    static bool OffersHzCal(int deviceType);
    /// The battery type, battery initialisation, USB speed and Adjustments controls.
    static bool HasBatterySettings(int deviceType);
    /// The Adjustments button.
    static bool OffersAdjustments(int deviceType);
    static bool OffersFactoryReset(int deviceType);
    /// The sensors the factory defaults load, as the question names them; empty for a type without them.
    static CString FactoryDefaultsText(int deviceType);

    int m_nBitReadDelay = BIT_DELAY_NORMAL; ///< copied in and back by the opener
    CLogger* m_pLogger = nullptr;           ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr;     ///< the Logging tab's upload record; not owned
    CComboBox m_cmbUsbSpeed;
    CFontHolder m_font;
    CIconButton m_btnDefault, m_btnUpdate, m_btnCancel;
    CTimedMessageBoxDlg m_msgBox;
    CButton m_chkTestVW;
    CComboBox m_cmbBattery;
    CButton m_chkNewFileFormat;
    CButton m_chkHzCal;
    CButton m_chkCampbell;
    CButton m_btnHT;
    CColorStatic m_staticBattery, m_staticUsbSpeed;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedUpdate();
    afx_msg void OnBnClickedDefaultSettings();
    afx_msg void OnBnClickedFactoryReset();
    afx_msg void OnBnClickedInitBattery();
    afx_msg void OnBnClickedMemoryReset();
    afx_msg void OnBnClickedSetBatType();
    afx_msg void OnBnClickedReboot();
    afx_msg void OnBnClickedAdjustments();
    afx_msg void OnBnClickedHT();
    DECLARE_MESSAGE_MAP()

private:
    int DeviceType() const;
    CLoggerRecord& Current();
    BOOL Connected() const;
    /// FALSE and the guard notice while the logger's settings are not read.
    BOOL Ready();
    void Show(int id, BOOL bShow);
    void Notice(LPCTSTR text) { m_msgBox.Show(kNoticeSeconds, text); }
    /// The battery operations: the question, the type from the combo, the MiscChangeMask bit, the write.
    void BatteryOperation(LPCTSTR question, DWORD miscBit);
    /// Whether the VW test and the Hz calibration are offered for the connected logger.
    bool OffersTestVW() const;
    bool OffersHzCal() const;
};
