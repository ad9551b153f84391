#pragma once
// CProgressTaskDlg: the modeless progress window of multi-step operations (writing settings to the logger, restarting
// logging). It lists the steps as tasks marked done, current or pending, shows a progress bar with a percentage, and
// offers Cancel, which only raises a flag that the owner polls (TakeCancel). While the window exists its owner window
// is disabled, so the user can only watch or cancel.
//
// Typical use: new, SetTasks, Create, ShowWindow, SetRange(0, 100); then SetCurrentTask and SetPos as the work goes
// on; delete when it ends or TakeCancel says TRUE.
// Threads: the user-interface thread only, but re-entrant: SetPos and TakeCancel dispatch every pending message of the
// thread, so other handlers (timers, worker notices) run inside them, and may even delete this object; the calls
// notice that and return without touching it again.

#include <memory>

#include "platform/Collections.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"

#include "controls/IconButton.h"

class CProgressTaskDlg : public CDialog {
    DECLARE_DYNAMIC(CProgressTaskDlg)
public:
    enum { IDD = 131 };
    enum { IDC_TASK_LIST = 1005, IDC_PROGRESS = 1006, IDC_PERCENT = 1008 };
    enum { IDS_DEFAULT_CAPTION = 104 }; ///< "Operation in Progress, Please Wait..."
    enum { IDI_TASK_DONE = 133, IDI_TASK_CURRENT = 132, IDI_TASK_PENDING = 139 };
    enum { kImageDone = 0, kImageCurrent = 1, kImagePending = 2 }; ///< indexes into the image list

    // nMessageId: the string id of the caption; 0 selects string 104.
    explicit CProgressTaskDlg(UINT nMessageId = 0);
    // Destroys the window when it still exists (which re-enables the owner).
    ~CProgressTaskDlg() override;

    // The task texts, one row each, built when the window is created (so set them before Create). An empty array
    // changes nothing.
    void SetTasks(const CStringArray& tasks);
    // Creates the window hidden from its template with parent pParent, and disables the owner (the top-level window
    // of pParent, or the application's main window when pParent is null) while the window exists. FALSE, with the
    // owner left enabled, when the window could not be made.
    BOOL Create(CWnd* pParent);
    // The bar's range. Equal bounds show 0 %.
    void SetRange(int nLower, int nUpper);
    // Dispatches pending messages, moves the bar and updates the percentage text; returns the bar's previous position.
    int SetPos(int nPos);
    // Makes task n current (the previous one done). Ignored unless 0 <= n < number of tasks. Callers advance one
    // task at a time.
    void SetCurrentTask(int nTask);
    // Dispatches every pending message of the thread, giving this dialog's keyboard handling the first look.
    void PumpMessages();
    // Dispatches pending messages, then returns whether Cancel was pressed since the last call, and clears it.
    BOOL TakeCancel();
    // Re-enables the owner when Create disabled it, then destroys the window.
    BOOL DestroyWindow() override;

    int GetCurrentTask() const { return m_nCurrentTask; }
    int GetTaskCount() const { return (int)m_arrTasks.GetSize(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    // Cancel button or Escape: raises the flag; the window stays open.
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

    UINT m_nMessageId;
    int m_nCurrentTask = 0;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 10;
    BOOL m_bCancel = FALSE;
    BOOL m_bOwnerDisabled = FALSE;
    CStringArray m_arrTasks;
    CImageList m_imageList;
    CListCtrl m_listTasks;
    CProgressCtrl m_progress;
    CIconButton m_btnCancel;

private:
    void RestoreOwner();
    void RefreshTaskList();
    void ShowCurrentTask();
    void UpdatePercent(int nPos);

    HWND m_hOwnerWnd = nullptr; ///< the owner that Create disabled
    // Cleared by the destructor; the pumping calls hold a copy to learn whether a handler deleted this object.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
