#pragma once
// CDlgWireless: how the connected logger uses its radio (template 186, "Wireless Settings"): no radio, the radio
// network (KAVEX) or the radio hub (VQLink). It previews the logging-interval check for a chosen mode, writes the mode
// (Set) and reads the radio module's serial settings (Read Module) as radio operations of a settings write under
// UPLOAD_RADIO with the opener's working record, opens the radio network and the logger's hub radio settings, and
// keeps the Compress Data choice, which reaches the current record when the dialog closes.
//
// The opener (the Logging tab's Options menu) builds it on its stack, sets m_pLogger and m_pRecord and runs DoModal;
// the result is not used. Set polls timer kSetTimer, Read Module timer kReadTimer; a write the mailbox refuses shows
// the busy notice and gives the dialog back at once.
//
// Threads: the user-interface thread only.

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/TimedMessageBoxDlg.h"

class CLogger;
class CLoggerRecord;

class CDlgWireless : public CDialog {
    DECLARE_DYNAMIC(CDlgWireless)
public:
    enum { IDD = 186 };
    enum {
        IDC_COMPRESS = 1034,
        IDC_STATUS = 1346,
        IDC_PROGRESS = 1364,
        IDC_SET = 1438,
        IDC_NONE = 1443,
        IDC_KAVEX = 1444,
        IDC_VQLINK = 1445,
        IDC_KAVEX_SETTINGS = 1446,
        IDC_VQLINK_SETTINGS = 1447,
        IDC_READ_MODULE = 1448,
        IDC_MODULE = 1469,
    };
    enum { kSetTimer = 20, kReadTimer = 35, kPollMs = 2000, kNoticeSeconds = 3 };
    /// Radio modes of CRadioNetworkRecord::xBeeEnabled.
    enum { MODE_NONE = 0, MODE_KAVEX = 1, MODE_VQLINK = 2 };
    /// The RadioOperationCode of the two operations.
    enum { OPERATION_SET_MODE = 6, OPERATION_MODULE_STATUS = 12 };

    static constexpr COLORREF kNavy = RGB(0, 0, 127);
    static constexpr COLORREF kGreen = RGB(0, 255, 64);
    static constexpr COLORREF kRed = RGB(255, 0, 0);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);
    static constexpr COLORREF kLightRed = RGB(255, 180, 180);
    static constexpr COLORREF kLightYellow = RGB(255, 255, 179);

    explicit CDlgWireless(CWnd* pParent = nullptr);
    ~CDlgWireless() override;

    CString m_strModuleStatus;          ///< the text of the last module read
    CLogger* m_pLogger = nullptr;       ///< set by the opener; not owned
    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working record, posted with every operation; not owned
    CFontHolder m_font;
    CButton m_btnSet, m_btnKavexSettings, m_btnVQLinkSettings, m_chkCompress;
    CColorStatic m_staticStatus;
    CProgressCtrl m_progress;
    CTimedMessageBoxDlg m_msgBox;
    CButton m_btnReadModule;
    CStatic m_staticModule;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnBnClickedSet();
    afx_msg void OnBnClickedVQLinkSettings();
    afx_msg void OnBnClickedKavexSettings();
    afx_msg void OnBnClickedNone();
    afx_msg void OnBnClickedVQLink();
    afx_msg void OnBnClickedKavex();
    afx_msg void OnBnClickedExit();
    afx_msg void OnBnClickedReadModule();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CLoggerRecord& Current() const;
    int CurrentMode() const;
    /// FALSE and the guard notice while the logger's settings are not read.
    BOOL Ready();
    void Show(int id, BOOL bShow);
    void Enable(int id, BOOL bEnable);
    void SetStatus(const CString& text, COLORREF crText, COLORREF crBk);
    /// The three radio buttons shown, enabled or not, and the one of mode checked (-1: none).
    void ShowModes(BOOL bEnable, int checkedMode);
    /// Compress Data of the VQ3460 needs firmware above 3.25; appends the notice when it does not have it.
    void GateCompression(CString& notice);
    /// The scan-time totals of the configured sensors with the radio margin of the current mode (ms).
    void ScanTotals(int& minimum, int& recommended);
    /// The result word of the radio operation last posted (the worker's copy of the record while it has one).
    int OperationResult() const;
    /// Posts the radio operation of m_pRecord with timer id; a refusal gives the dialog back. TRUE when posted.
    BOOL PostOperation(UINT_PTR timerId);
    /// The progress bar's step while an operation runs (back to 0 past 10).
    void StepProgress();
    void StoreCompression();
    /// The notice of the branch, or whether the branch set the status line itself (incompatible device).
    bool InitBranch(CString& notice, COLORREF& colour);
};
