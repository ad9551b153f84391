#pragma once
// CDlgBackup: "VQ Logger Data Backup". Backs the data folder up to the persistent file store or a storage card,
// restores it from there, removes backup files that main memory no longer holds, and switches the automatic backup
// after downloads on or off. The copying is done by the application's CFileStoreSync; the dialog chooses the
// folders, shows progress and reports the outcome.
//
// Each operation runs in two steps: the button handler shows the busy layout and posts WM_BACKUP_OPERATION to the
// dialog, and the operation runs when that message is handled (synchronously, with the wait cursor). Clicks that
// arrive during an operation and within a second after it are ignored.
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/TimedMessageBoxDlg.h"
#include "persist/FileStoreSync.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

#define WM_BACKUP_OPERATION (WM_USER + 101) ///< wParam: operation code (1 restore, 2 backup, 3 sync); lParam: replace

// The dialog's status static as the synchroniser's status view: each text is shown and painted at once.
class CStaticStatusView : public CSyncStatusView {
public:
    explicit CStaticStatusView(CWnd* pWnd = nullptr) : m_pWnd(pWnd) {}
    void Attach(CWnd* pWnd) { m_pWnd = pWnd; }
    void SetText(const CString& text) override;

private:
    CWnd* m_pWnd; ///< not owned
};

// The dialog's progress control as the synchroniser's progress view.
class CProgressCtrlView : public CSyncProgressView {
public:
    explicit CProgressCtrlView(CProgressCtrl* pCtrl = nullptr) : m_pCtrl(pCtrl) {}
    void Attach(CProgressCtrl* pCtrl) { m_pCtrl = pCtrl; }
    void SetRange(int nLower, int nUpper) override;
    void SetPos(int nPos) override;

private:
    CProgressCtrl* m_pCtrl; ///< not owned
};

class CDlgBackup : public CDialog {
    DECLARE_DYNAMIC(CDlgBackup)
public:
    enum { IDD = 270 };
    enum {
        IDC_RESTORE_FROM = 1311,
        IDC_BACKUP_TO = 1312,
        IDC_BACKUP = 1313,
        IDC_RESTORE = 1314,
        IDC_REPLACE_ON_RESTORE = 1315,
        IDC_SYNC = 1316,
        IDC_RESTORE_LABEL = 1317,
        IDC_PROGRESS = 1318,
        IDC_STATUS = 1319,
        IDC_REPLACE_ON_BACKUP = 1320,
        IDC_AUTO_BACKUP = 1322,
    };
    enum { OP_RESTORE = 1, OP_BACKUP = 2, OP_SYNC = 3 };
    enum { kGuardMs = 1000, kNoticeSeconds = 3 };
    enum { kMaxListedFailures = 8 }; ///< failed files named in the report; the rest are counted

    // pParent may be null (the application's main window is then the owner).
    explicit CDlgBackup(CWnd* pParent = nullptr);
    ~CDlgBackup() override;

    // The location of item nIndex of a location list: 0 the file store, k >= 1 the folder "Morvane" of the card that
    // item k names. Empty for an index outside the list.
    static CString LocationOf(const CComboBox& combo, int nIndex);

    CString m_strSourceFolder; ///< what the next operation reads from (restore, backup) or the main tree (sync)
    CString m_strTargetFolder; ///< what the next operation writes to (restore, backup) or the backup tree (sync)
    LONG m_nGuardTime = 0;     ///< tick count before which clicks are ignored; 0: none
    CFileStoreSync* m_pSync = nullptr; ///< set by the opener before DoModal; not owned
    CTimedMessageBoxDlg m_msgBox;
    CFontHolder m_font;
    CButton m_chkAutoBackup;
    CComboBox m_cmbRestoreFrom;
    CButton m_chkReplaceOnBackup;
    CProgressCtrl m_progress;
    CButton m_chkReplaceOnRestore;
    BOOL m_bRefreshCards = TRUE; ///< until the first paint has rebuilt the location lists
    CComboBox m_cmbBackupTo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnRestore();
    afx_msg void OnBackup();
    afx_msg void OnSync();
    afx_msg LRESULT OnRunOperation(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void ShowIdleLayout(BOOL bIdle);

private:
    // The mounted cards' folder names, in the order the storage-card search lists them. TRUE when there is one.
    BOOL EnumStorageCards();
    void FillLocations(CComboBox& combo);
    // FALSE while a click must be ignored (an operation just ended).
    BOOL GuardPassed() const;
    // The location chosen in a list; FALSE (and a notice) when its text names no item of the list.
    BOOL ChosenLocation(CComboBox& combo, CString* pFolder);
    void StartOperation(int nCode, LPCTSTR pszStatus, BOOL bShowFiles, BOOL bReplace);
    void ReportCopy(int nResult);
    void RunSync();

    CStringArray m_CardNames;
    CStaticStatusView m_statusView;
    CProgressCtrlView m_progressView;
};
