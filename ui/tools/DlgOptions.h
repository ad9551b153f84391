#pragma once
// CDlgOptions: the logger options that do not fit the Logging tab (template 165, "Options"), each group shown for
// the families that have it: the load-cell mode, custom engineering units, the monitor-page choices, the power-down
// and backlight of the tunnel-convergence loggers, the serial number of a single bus node, the local status cache and
// its Clear, and the data backup. Logger changes go through the settings upload with the Logging tab's record
// (UPLOAD_LOAD_CELLS, UPLOAD_CUSTOM_UNITS | UPLOAD_ERASE_RESTART, UPLOAD_ZELK_GROUP); the node serial number is a
// worker request (REQUEST_IPIDA) whose result the dialog polls (timer 37).
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/LoggerRecord.h"

class CLogger;
class CFileStoreSync;

class CDlgOptions : public CDialog {
    DECLARE_DYNAMIC(CDlgOptions)
public:
    enum { IDD = 165 };
    enum {
        IDC_UPDATE_MONITOR = 3,
        IDC_UPDATE_POWER = 4,
        IDC_UPDATE_CACHE = 5,
        IDC_BACKLIGHT = 1034,
        IDC_LOAD_CELLS = 1037,
        IDC_LOAD_CELL_GROUP = 1038,
        IDC_LOAD_CELL = 1039,
        IDC_CUSTOM_UNITS = 1040,
        IDC_SEQUENTIAL = 1060,
        IDC_PICK = 1061,
        IDC_MONITOR_GROUP = 1097,
        IDC_UNITS_GROUP = 1098,
        IDC_UNITS_LABEL_TEXT = 1099,
        IDC_UNITS_FACTOR_TEXT = 1100,
        IDC_UNITS_LABEL = 1101,
        IDC_UNITS_FACTOR = 1102,
        IDC_ZELK_GROUP = 1103,
        IDC_POWER_DOWN_TEXT = 1104,
        IDC_BACKLIGHT_ON_TEXT = 1105,
        IDC_POWER_DOWN = 1106,
        IDC_BACKLIGHT_ON = 1107,
        IDC_CLEAR = 1110,
        IDC_STATUS_CACHE = 1142,
        IDC_GET = 1414,
        IDC_DATA_BACKUP = 1438,
        IDC_NODE_GROUP = 1501,
        IDC_NODE_SERIAL = 1502,
        IDC_PROGRESS = 1503,
        IDC_SELECT = 1523,
        IDC_LIST = 1524,
    };
    enum { kNodeTimer = 37, kClearTimer = 43, kTimerPeriodMs = 2000, kNoticeSeconds = 3 };
    /// Whether a device type offers the load-cell group, and the custom units group.
    static bool OffersLoadCells(int deviceType);
    static bool OffersCustomUnits(int deviceType);
    /// The most load cells the list offers to activate at once.
    static int MostLoadCells(int deviceType);
    /// Whether a device type offers the monitoring order (sequential or picked), and the bus node tools (a node's
    /// serial number, the status cache, the monitor's select or list form, clearing the cache).
    static bool OffersMonitorOrder(int deviceType);
    static bool OffersBusNodeTools(int deviceType);
    enum { kMaxUnitsLabel = 5 };
    static constexpr COLORREF kDoneColor = 0xB4FFB4;
    static constexpr COLORREF kFailedColor = 0xB4B4FF;

    explicit CDlgOptions(CWnd* pParent = nullptr);
    ~CDlgOptions() override;

    CLogger* m_pLogger = nullptr;               ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr;         ///< the Logging tab's upload record; not owned
    CFileStoreSync* m_pFileStoreSync = nullptr; ///< the application's, for Data Backup; not owned
    CTimedMessageBoxDlg m_msgBox;
    CFontHolder m_font;
    CComboBox m_cmbLoadCells;
    CIconButton m_btnLoadCell;
    CEdit m_editUnitsLabel, m_editUnitsFactor;
    CString m_strUnitsLabel;
    float m_fUnitsFactor = 1.0f;
    CButton m_chkBacklight;
    CComboBox m_cmbPowerDown, m_cmbBacklightOn;
    CIconButton m_btnUnits, m_btnUpdatePower, m_btnUpdateMonitor, m_btnCancel;
    CButton m_btnGet;
    CColorEdit m_editNodeSerial;
    CProgressCtrl m_progress;
    CString m_strSpinner;
    CButton m_chkStatusCache;
    CButton m_btnClear, m_btnUpdateCache;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedLoadCell();
    afx_msg void OnBnClickedCustomUnits();
    afx_msg void OnBnClickedUpdateMonitor();
    afx_msg void OnBnClickedUpdatePower();
    afx_msg void OnBnClickedGetNodeSerial();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnBnClickedClearCache();
    afx_msg void OnBnClickedUpdateCache();
    afx_msg void OnBnClickedDataBackup();
    afx_msg void OnEditSetFocus(UINT nID);
    afx_msg void OnEditKillFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    int DeviceType() const;
    CLoggerRecord& Current();
    BOOL Ready();
    void Show(int id, BOOL bShow);
    void Enable(int id, BOOL bEnable);
    void Notice(LPCTSTR text) { m_msgBox.Show(kNoticeSeconds, text); }
    BOOL Post(DWORD mask);
};
