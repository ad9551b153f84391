#pragma once
// The tool dialogs that the sensor pages open on the shown sensor: the display precision of the sensor pages, the
// VW sweep (which opens the decrement dialog) and the sensor detection of 10 and 40 channels. Each holds what its
// opener sets before DoModal and reads back after IDOK.
//
// Threads: the user-interface thread only. The pages keep one of each as a member, constructed without parent.

#include "controls/ColorEdit.h"
#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "controls/TimedMessageBoxDlg.h"
#include "model/SensorRecord.h"
#include "ui/tools/DlgDecrSweep.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "ui/tools/DlgPrecision.h"

class CLogger;

/// Display precision of one sensor as the logger and the configuration files keep it (dialog 166 "Precision"): the
/// controls of CDlgPrecision without Auto, which the logger's display format cannot hold. m_nDigits: decimals 0-7 (a
/// typed count is taken as typed); m_nMode: 0 fixed by the unit type, 2 manual, 3 scientific, any other value (Auto
/// included) shown as Fixed and given back as 0 after OK. Both set by the owner, read back after IDOK.
class CDlgPrecisionSensors : public CPrecisionDialogBase {
    DECLARE_DYNAMIC(CDlgPrecisionSensors)
public:
    enum { IDD = 166 };
    explicit CDlgPrecisionSensors(CWnd* pParent = nullptr) : CPrecisionDialogBase(UINT(IDD), FALSE, pParent) {}
};

/// The vibrating-wire sweep of a sensor (dialog 133 "VW Settings"): start and end frequency, delay after the sweep and
/// receive pulse count typed in (unless read-only), the decrement, half cycles and the estimated sweep time derived.
/// Defaults loads the 'B' preset, Custom the logger's custom sweep as read, Sweep opens CDlgDecrSweep, Save writes the
/// shown sweep as the logger's custom sweep (UPLOAD_CUSTOM_SWEEP on the desired record; a ready logger and a free
/// mailbox first), OK hands the values back in m_sweep. Every refusal ends its handler before anything is stored.
class CDlgVW : public CDialog {
    DECLARE_DYNAMIC(CDlgVW)
public:
    enum { IDD = 133 };
    enum {
        IDC_START = 1015,
        IDC_END = 1016,
        IDC_SWEEP_TIME = 1017,
        IDC_DELAY = 1018,
        IDC_PULSES = 1019,
        IDC_DECREMENT = 1020,
        IDC_HALF_CYCLES = 1021,
        IDC_DEFAULTS = 1052,
        IDC_CUSTOM = 1053,
        IDC_SAVE = 1054,
        IDC_SWEEP = 1080,
    };
    static constexpr double kClockHz = 7380000.0; ///< the clock of this dialog's estimate
    explicit CDlgVW(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    /// The estimated sweep time in ms; -1 (shown "---") when the decrement, the half cycles or a frequency is 0.
    static int EstimateSweepTime(int fs, int fe, int d, int h);
    /// The first refusal of the shown values for Save (bSave: the sweep-time minimum too), or an empty text.
    static CString CheckValues(int fs, int fe, int delay, int pulses, int sweepMs, BOOL bSave);

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
    CSweepRecord m_sweep;         ///< the sweep shown; the owner reads it back after IDOK
    int m_bReadOnly = 1;          ///< 1: a preset, shown read-only; 0: the custom sweep, editable
    CDlgDecrSweep m_decrSweep;

    CIconButton m_btnDefaults;
    CIconButton m_btnCustom;
    CIconButton m_btnSave;
    CIconButton m_btnOK;
    CIconButton m_btnSweep;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedDefaults();
    afx_msg void OnBnClickedCustom();
    afx_msg void OnBnClickedSave();
    afx_msg void OnBnClickedOk();
    afx_msg void OnBnClickedSweep();
    afx_msg void OnEditSetFocus();
    afx_msg void OnEditKillFocus();
    DECLARE_MESSAGE_MAP()

private:
    /// Shows a sweep's values and its estimated time.
    void ShowSweep(const CSweepRecord& sweep);
    /// Reads the typed values; FALSE after the refusal's message (bSave: Save's checks).
    BOOL ReadChecked(BOOL bSave, int* fs, int* fe, int* delay, int* pulses, int* sweepMs);
    /// The reply time-out check and the total-time question; FALSE when the handler ends.
    BOOL TimesAccepted(int timeoutMs, int fs, int delay, int pulses, int sweepMs);
    int EditInt(int id);
    CTimedMessageBoxDlg m_msgBox;
};

/// Sensor detection of the 10-channel loggers (dialog 143): Detect asks the worker for the scan
/// (REQUEST_SENSOR_DETECT) and shows, channel by channel as results arrive on timer 10, the expected and the found
/// sensor type with the measured text, coloured by the verdict. It waits only for the channels it shows (at most 10,
/// six on the VQ3810), then sends "# 0" under the port lock. Exit posts REQUEST_RADIO_END_SYNC, which returns the
/// worker to idle. A refused request is reported and Detect comes back. Nothing is read back.
class CDlgVerify : public CDialog {
    DECLARE_DYNAMIC(CDlgVerify)
public:
    enum { IDD = 143 };
    enum { IDC_FIRST_CELL = 1107, IDC_FIRST_ROW_LABEL = 1458, IDC_PROGRESS = 1117, IDC_DETECT = 1106 };
    enum { TIMER_DETECT = 10, kCells = 10, kRows = 5 };
    static constexpr UINT kPollMs = 500;
    explicit CDlgVerify(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
    int m_nChannel = 0;           ///< channel cursor of the current timer pass
    int m_nResults = 0;           ///< results counted since Detect
    int m_nExpected = 0;          ///< channels that report before the detection is complete
    int m_nSensors = 0;           ///< sensors in the list as read when Detect was pressed
    BOOL m_bDetecting = FALSE;

    CColorEdit m_cells[kCells];
    CColorStatic m_rowLabels[kRows];
    CProgressCtrl m_progress;
    CIconButton m_btnDetect;
    CIconButton m_btnExit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedDetect();
    afx_msg void OnBnClickedExit();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CTimedMessageBoxDlg m_msgBox;
};

/// Sensor detection of the 40-sensor logger, one group of ten at a time (dialog 168): as CDlgVerify, over every
/// channel of the logger, showing the group picked in the combo; results of other groups are counted and shown when
/// their group is picked after the detection. Exit during a detection posts REQUEST_RADIO_END_SYNC.
class CDlgVerify40Chan : public CDialog {
    DECLARE_DYNAMIC(CDlgVerify40Chan)
public:
    enum { IDD = 168 };
    enum {
        IDC_FIRST_CELL = 1107,
        IDC_FIRST_ROW_LABEL = 1132,
        IDC_PROGRESS = 1117,
        IDC_DETECT = 1106,
        IDC_GROUP = 1131
    };
    enum { TIMER_DETECT = 10, kCells = 10, kRows = 5 };
    explicit CDlgVerify40Chan(CWnd* pParent = nullptr);

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
    int m_nFirstSensor = 0;       ///< list index of the group's first sensor: 0, 10, 20 or 30
    int m_nChannel = 0;
    int m_nResults = 0;
    int m_nExpected = 0; ///< every channel of the logger (at most 170)
    int m_nSensors = 0;
    BOOL m_bDetecting = FALSE;

    CColorEdit m_cells[kCells];
    CStatic m_rowLabels[kRows];
    CComboBox m_comboGroup;
    CProgressCtrl m_progress;
    CIconButton m_btnDetect;
    CIconButton m_btnExit;
    CFontHolder m_font;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedDetect();
    afx_msg void OnBnClickedExit();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCbnSelchangeGroup();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowGroupLabels();
    CTimedMessageBoxDlg m_msgBox;
};
