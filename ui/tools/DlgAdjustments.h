#pragma once
// CDlgAdjustments: the timing adjustments (template 190, "Adjustments"): the RS-485 sample-and-read delays, the
// delay before a scan, the command character delays on USB and through the radio hub, the thermistor read delay, the
// hub retry count, the bus loggers' scan-retry options and, on the radio hub, the skip of its LED and retry settings.
// The dialog only edits and validates: its opener fills the members and takes them after IDOK. Every typed value is
// checked before it becomes a byte or a whole number of ms, and nothing is stored unless every field passed.
//
// Threads: the user-interface thread only.

#include <map>

#include "platform/Controls.h"
#include "platform/Dialog.h"

#include "controls/ColorStatic.h"

class CLogger;
class CLoggerRecord;
class CTimedMessageBoxDlg;

class CDlgAdjustments : public CDialog {
    DECLARE_DYNAMIC(CDlgAdjustments)
public:
    enum { IDD = 190 };
    enum {
        IDC_SKIP_HUB = 1034,
        IDC_SCAN_RETRY = 1479,
        IDC_AUTO_STOP = 1480,
        IDC_UNIAXIAL = 1510,
        IDC_BIAXIAL = 1511,
        IDC_CHAR_DELAY = 1512,
        IDC_CHAR_DELAY_REMOTE = 1514,
        IDC_SCAN_DELAY = 1516,
        IDC_RETRY_CHAN_MAX = 1517,
        IDC_RETRY_POWER_OFF = 1518,
        IDC_THERM_DELAY = 1519,
        IDC_HUB_RETRY = 1520,
        IDC_HUB_RETRY_LABEL = 1548,
        IDC_HUB_RETRY_DEFAULT = 1549,
    };
    enum { kScanDelayUnsupported = 255 };
    static constexpr BYTE kScanRetryBit = 0x01;
    static constexpr BYTE kAutoStopBit = 0x02;

    explicit CDlgAdjustments(CWnd* pParent = nullptr);
    ~CDlgAdjustments() override;

    /// Whether the thermistor read delay applies to the connected logger (the models that have it, from firmware 3.33).
    static bool HasThermistorDelay(int deviceType, float firmware);
    /// Whether a device type has the bus scan-retry settings (retry channels, power-off time, auto stop).
    static bool HasBusScanRetry(int deviceType);
    /// Whether a device type takes the radio retry setting.
    static bool TakesRadioRetry(int deviceType);

    CLogger* m_pLogger = nullptr; ///< set by the opener; not owned
    int m_nUniaxialDelay = 0;     ///< ms
    int m_nBiaxialDelay = 0;      ///< ms
    int m_nCharDelay = 0;         ///< ms
    int m_nCharDelayRemote = 0;   ///< ms
    int m_nHubRetry = -1;         ///< -1: unchanged
    BYTE m_byThermistorDelay = 0; ///< ms
    float m_fScanDelay = -1.0f;   ///< s; -1 when the logger does not support it
    BYTE m_byScanDelay = 255;     ///< 0.1 s; 255 not supported
    int m_bSkipHubLedRR = 0;
    BYTE m_byRetryChanMax = 0;  ///< 0-170
    BYTE m_byRetryPowerOff = 0; ///< 0.1 s, 0-100
    BYTE m_byScanFlags = 0;     ///< kScanRetryBit, kAutoStopBit
    CEdit m_editScanDelay;
    CButton m_chkScanRetry, m_chkAutoStop, m_chkSkipHubLedRR;
    CColorStatic m_staticHubRetry, m_staticHubRetryDefault;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedScanRetry();
    afx_msg void OnEditSetFocus(UINT nID);
    afx_msg void OnEditKillFocus(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    int DeviceType() const;
    CString FieldText(int id);
    void SetFieldText(int id, const CString& text);
    void EnableField(int id, BOOL bEnable);
    /// A refusal: the message box, then FALSE.
    BOOL Refuse(LPCTSTR text);
    /// Whether the user changed the field since the dialog showed it: a value read from the logger (or the settings)
    /// is kept as it is, unchecked, unless the user changes it.
    bool Changed(int id);

    std::map<int, CString> m_shownAtOpen; ///< the text of each field as OnInitDialog showed it
};

/// The whole adjustments sequence of an opener (the advanced settings, the remote loggers dialog): the dialog filled
/// from the connected logger's current record and the application settings; after IDOK its values go into record and
/// the application settings, the CSerial character delay and command time-out follow the settings (their remote
/// values on the radio link), and while a logger is connected the changes are written with an UPLOAD_MISC settings
/// write of record (the protected thermistor delay only after the access code). Notices go through msgBox. TRUE when
/// the values were taken (and any write posted); FALSE after Cancel, a refused code, a lost connection or a busy
/// mailbox.
BOOL RunAdjustments(CWnd* pParent, CLogger& logger, CLoggerRecord& record, CTimedMessageBoxDlg& msgBox);
