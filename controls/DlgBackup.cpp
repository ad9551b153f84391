/*
 * Runs restore, backup and pruning between main memory and a chosen location, and edits the
 * automatic-backup setting. A button handler stores the two folders in members, switches to the
 * busy layout and posts a message; its handler calls the synchroniser, reports the outcome,
 * restores the idle layout and starts the guard time. Progress flows back through two view objects
 * that point at the dialog's controls, so they are attached in OnInitDialog and detached before
 * the controls go. The location lists keep the file store first and the cards after it, and
 * folders are derived from that position.
 */
#include "controls/DlgBackup.h"

#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

IMPLEMENT_DYNAMIC(CDlgBackup, CDialog)

namespace {

const wchar_t kMainFolder[] = L"\\My Documents\\Morvane";
// The list shows kFileStoreItem, but LocationOf turns item 0 into this folder by its position, not
// by its text.
const wchar_t kFileStoreFolder[] = L"\\ZidevOD File Store\\Morvane";
const wchar_t kFileStoreItem[] = L"ZidevOD";

} // namespace

// ---- Views for the synchroniser
// --------------------------------------------------------------------------------------

void CStaticStatusView::SetText(const CString& text)
{
    if (!m_pWnd || !m_pWnd->m_hWnd)
        return;
    m_pWnd->SetWindowText(text);
    // The operation runs inside one message handler, so no WM_PAINT is dispatched until it ends;
    // this paints the new text at once.
    m_pWnd->UpdateWindow();
}

void CProgressCtrlView::SetRange(int nLower, int nUpper)
{
    if (m_pCtrl && m_pCtrl->m_hWnd)
        m_pCtrl->SetRange32(nLower, nUpper);
}

void CProgressCtrlView::SetPos(int nPos)
{
    if (m_pCtrl && m_pCtrl->m_hWnd)
        m_pCtrl->SetPos(nPos);
}

// ---- The dialog
// ------------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgBackup, CDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgBackup::IDC_RESTORE, &CDlgBackup::OnRestore)
ON_BN_CLICKED(CDlgBackup::IDC_BACKUP, &CDlgBackup::OnBackup)
ON_BN_CLICKED(CDlgBackup::IDC_SYNC, &CDlgBackup::OnSync)
ON_MESSAGE(WM_BACKUP_OPERATION, &CDlgBackup::OnRunOperation)
END_MESSAGE_MAP()

CDlgBackup::CDlgBackup(CWnd* pParent) : CDialog(IDD, pParent), m_msgBox(nullptr)
{
    m_font.SetFont(L"Arial", 10);
}

CDlgBackup::~CDlgBackup() = default;

void CDlgBackup::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AUTO_BACKUP, m_chkAutoBackup);
    DDX_Control(pDX, IDC_RESTORE_FROM, m_cmbRestoreFrom);
    DDX_Control(pDX, IDC_REPLACE_ON_BACKUP, m_chkReplaceOnBackup);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_REPLACE_ON_RESTORE, m_chkReplaceOnRestore);
    DDX_Control(pDX, IDC_BACKUP_TO, m_cmbBackupTo);
}

// Starts from an empty array, so repeated calls do not pile up duplicates. With no card it returns
// FALSE and leaves the array empty.
BOOL CDlgBackup::EnumStorageCards()
{
    m_CardNames.RemoveAll();
    WIN32_FIND_DATA fd{};
    HANDLE hCard = FindFirstFlashCard(&fd);
    if (hCard == INVALID_HANDLE_VALUE)
        return FALSE;
    // The first search call has already delivered a card, so it is added before the next one is
    // asked for.
    do {
        m_CardNames.Add(CString(fd.cFileName));
    } while (FindNextFlashCard(hCard, &fd));
    FindClose(hCard);
    return m_CardNames.GetSize() > 0;
}

// The order matters: LocationOf takes item 0 as the file store and the later items as card names.
// Refilling drops the earlier choice and selects the file store.
void CDlgBackup::FillLocations(CComboBox& combo)
{
    combo.ResetContent();
    combo.AddString(kFileStoreItem);
    for (int i = 0; i < m_CardNames.GetSize(); ++i)
        combo.AddString(m_CardNames[i]);
    combo.SetCurSel(0);
}

BOOL CDlgBackup::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_chkReplaceOnRestore.SetCheck(BST_CHECKED);
    m_chkReplaceOnBackup.SetCheck(BST_CHECKED);
    m_statusView.Attach(GetDlgItem(IDC_STATUS));
    m_progressView.Attach(&m_progress);

    m_cmbRestoreFrom.ResetContent();
    m_cmbRestoreFrom.AddString(kFileStoreItem);
    // The taller resource set gives the lists the dialog's own font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        m_cmbRestoreFrom.SetFont(&m_font.m_font, TRUE);
        m_cmbBackupTo.SetFont(&m_font.m_font, TRUE);
    }
    if (EnumStorageCards()) {
        for (int i = 0; i < m_CardNames.GetSize(); ++i)
            m_cmbRestoreFrom.AddString(m_CardNames[i]);
    }
    m_cmbRestoreFrom.SetCurSel(0);

    m_cmbBackupTo.ResetContent();
    m_cmbBackupTo.AddString(kFileStoreItem);
    if (EnumStorageCards()) {
        for (int i = 0; i < m_CardNames.GetSize(); ++i)
            m_cmbBackupTo.AddString(m_CardNames[i]);
    }
    m_cmbBackupTo.SetCurSel(0);

    const CAppSettings* pSettings = persist::GetActiveSettings();
    // Without active settings the box starts checked.
    const DWORD dwAutoBackup = pSettings ? pSettings->AutoBackup : 1;
    m_chkAutoBackup.SetCheck(dwAutoBackup ? BST_CHECKED : BST_UNCHECKED);

    ShowIdleLayout(TRUE);
    m_nGuardTime = 0;
    m_bRefreshCards = TRUE;
    return TRUE;
}

void CDlgBackup::OnPaint()
{
    {
        // Constructing the CPaintDC validates the update region; without it Windows would keep
        // sending WM_PAINT. The inner block ends painting before the cards are searched.
        CPaintDC dc(this);
    }
    if (!m_bRefreshCards)
        return;
    // Cleared before the refill, so the paints that the refill causes do not start another one.
    m_bRefreshCards = FALSE;
    if (EnumStorageCards()) {
        FillLocations(m_cmbRestoreFrom);
        FillLocations(m_cmbBackupTo);
    }
}

void CDlgBackup::OnDestroy()
{
    // The views point at this dialog's controls, which go now.
    if (m_pSync)
        m_pSync->SetStatusControls(nullptr, CString(), nullptr);
    m_statusView.Attach(nullptr);
    m_progressView.Attach(nullptr);
    CDialog::OnDestroy();
}

// Status text and progress bar take the place of the OK button while an operation runs, and the
// operation's own controls are disabled.
void CDlgBackup::ShowIdleLayout(BOOL bIdle)
{
    auto show = [this](int nID, BOOL bShow) {
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    };
    auto enable = [this](int nID, BOOL bEnable) {
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->EnableWindow(bEnable);
    };
    show(IDOK, bIdle);
    show(IDC_STATUS, !bIdle);
    show(IDC_PROGRESS, !bIdle);
    const int idleOnly[] = {IDC_RESTORE, IDC_REPLACE_ON_RESTORE, IDC_SYNC, IDC_RESTORE_FROM, IDC_BACKUP_TO,
                            IDC_BACKUP,  IDC_REPLACE_ON_BACKUP};
    for (int nID : idleOnly)
        enable(nID, bIdle);
}

// For example, a guard time of 0x00000100 checked at tick 0xFFFFFF00 gives the difference
// 0xFFFFFE00, which is -512 as a LONG, so the click is still ignored although the raw tick value
// is larger.
BOOL CDlgBackup::GuardPassed() const
{
    if (m_nGuardTime == 0)
        return TRUE;
    // The difference, not the raw values, so the guard holds across the tick count's sign change and wrap.
    return static_cast<LONG>(GetTickCount() - static_cast<DWORD>(m_nGuardTime)) >= 0;
}

// For example, item 1 with the text "Storage Card" gives "\Storage Card\Morvane". CB_ERR is -1 and
// so gives the empty string, which ChosenLocation treats as no choice.
CString CDlgBackup::LocationOf(const CComboBox& combo, int nIndex)
{
    if (nIndex == 0)
        return kFileStoreFolder;
    if (nIndex < 0 || nIndex >= combo.GetCount())
        return CString();
    CString card;
    combo.GetLBText(nIndex, card);
    return CString(L"\\") + card + L"\\Morvane";
}

BOOL CDlgBackup::ChosenLocation(CComboBox& combo, CString* pFolder)
{
    // The field may hold typed text: it counts only when it names an item of the list.
    CString text;
    combo.GetWindowText(text);
    int sel = combo.GetCurSel();
    if (!text.IsEmpty()) {
        CString item;
        if (sel != CB_ERR)
            combo.GetLBText(sel, item);
        // The text wins over the selection: when they differ, the whole list is searched for an
        // exact match without regard to case, and CB_ERR is left if there is none.
        if (sel == CB_ERR || item.CompareNoCase(text) != 0)
            sel = combo.FindStringExact(-1, text);
    }
    *pFolder = LocationOf(combo, sel);
    if (pFolder->IsEmpty()) {
        m_msgBox.Show(kNoticeSeconds, L"Please choose a location\nfrom the list.");
        return FALSE;
    }
    return TRUE;
}

// The folders must be stored before this call, because the posted message carries only the
// operation code and the replace flag.
void CDlgBackup::StartOperation(int nCode, LPCTSTR pszStatus, BOOL bShowFiles, BOOL bReplace)
{
    SetDlgItemText(IDC_STATUS, pszStatus);
    ShowIdleLayout(FALSE);
    if (m_pSync)
        m_pSync->SetStatusControls(bShowFiles ? &m_statusView : nullptr, bShowFiles ? CString(pszStatus) : CString(),
                                   &m_progressView);
    PostMessage(WM_BACKUP_OPERATION, static_cast<WPARAM>(nCode), static_cast<LPARAM>(bReplace ? 1 : 0));
    // Posted messages are fetched ahead of WM_PAINT, so without this the operation could begin
    // before the dialog has repainted.
    UpdateWindow();
}

void CDlgBackup::OnRestore()
{
    if (!GuardPassed())
        return;
    CString source;
    if (!ChosenLocation(m_cmbRestoreFrom, &source))
        return;
    m_strSourceFolder = source;
    m_strTargetFolder = kMainFolder;
    StartOperation(OP_RESTORE, L"Restoring file : ", TRUE, m_chkReplaceOnRestore.GetCheck() == BST_CHECKED);
}

void CDlgBackup::OnBackup()
{
    if (!GuardPassed())
        return;
    CString target;
    if (!ChosenLocation(m_cmbBackupTo, &target))
        return;
    m_strSourceFolder = kMainFolder;
    m_strTargetFolder = target;
    StartOperation(OP_BACKUP, L"Backing up file : ", TRUE, m_chkReplaceOnBackup.GetCheck() == BST_CHECKED);
}

void CDlgBackup::OnSync()
{
    if (!GuardPassed())
        return;
    // Always the file store: a card's backup is never pruned.
    m_strSourceFolder = kMainFolder;
    m_strTargetFolder = kFileStoreFolder;
    StartOperation(OP_SYNC, L"Synchronizing backup files...", FALSE, FALSE);
}

// A negative result gives the error notice, and zero with no failed file gives "No files copied."
// A positive result without failures shows nothing. Failed files are listed in a second box that
// waits for the user.
void CDlgBackup::ReportCopy(int nResult)
{
    const CStringArray& failed = m_pSync->GetFailedFiles();
    const int nFailed = static_cast<int>(failed.GetSize());
    if (nResult < 0)
        m_msgBox.Show(kNoticeSeconds, L"Copy error,\ndestination full or write protected.");
    else if (nResult == 0 && nFailed == 0)
        m_msgBox.Show(kNoticeSeconds, L"No files copied.");
    if (nFailed == 0)
        return;

    // Files that could not be copied are named, so the user knows what the copy lacks.
    CString text;
    if (nResult == 0)
        text = L"No files copied.\n";
    CString line;
    line.Format(L"%d file(s) could not be copied:", nFailed);
    text += line;
    for (int i = 0; i < nFailed && i < kMaxListedFailures; ++i)
        text += CString(L"\n") + failed[i];
    // With 10 failed files, 8 are named and the last line reads "... and 2 more".
    if (nFailed > kMaxListedFailures) {
        line.Format(L"\n... and %d more", nFailed - kMaxListedFailures);
        text += line;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Counts first and deletes only after a Yes. Both calls get the same two folders, so the question
// is about the tree that is then pruned.
void CDlgBackup::RunSync()
{
    const int nOrphans = m_pSync->CountOrphans(m_strSourceFolder, m_strTargetFolder);
    if (nOrphans < 0) {
        // Main memory is missing or empty: pruning now would delete every backup.
        m_msgBox.Show(kNoticeSeconds, L"No data files in main memory.\nNo backup file was deleted.");
        return;
    }
    if (nOrphans == 0)
        return;
    CString question;
    question.Format(L"Delete %d backup file(s) that are no longer in main memory?", nOrphans);
    // No is the default button, so a stray Enter deletes nothing.
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    m_pSync->DeleteOrphans(m_strSourceFolder, m_strTargetFolder);
}

LRESULT CDlgBackup::OnRunOperation(WPARAM wParam, LPARAM lParam)
{
    BeginWaitCursor();
    const int nCode = static_cast<int>(wParam);
    // Without a synchroniser nothing is copied or deleted, but the idle layout still comes back
    // below.
    if (m_pSync) {
        if (nCode == OP_RESTORE || nCode == OP_BACKUP)
            ReportCopy(m_pSync->CopyTree(m_strSourceFolder, m_strTargetFolder, lParam != 0));
        else if (nCode == OP_SYNC)
            RunSync();
        m_pSync->SetStatusControls(nullptr, CString(), nullptr);
    }
    ShowIdleLayout(TRUE);
    // The guard counts from the end of the operation, because clicks queued while it ran are
    // handled only after this method returns.
    DWORD dwGuard = GetTickCount() + kGuardMs;
    if (dwGuard == 0)
        dwGuard = 1; // 0 means no guard
    m_nGuardTime = static_cast<LONG>(dwGuard);
    EndWaitCursor();
    return 0;
}

void CDlgBackup::OnOK()
{
    // The check box reaches the settings only here, so closing the dialog without OK leaves
    // AutoBackup as it was.
    if (CAppSettings* pSettings = persist::GetActiveSettings())
        pSettings->AutoBackup = m_chkAutoBackup.GetCheck() == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}
