/*
 * Asks for a file name and ends with IDOK only once the name passes the check. Saving copies the
 * edit box into m_strName and tests it; a refused name brings a message and leaves the dialog
 * open. Opening makes a shell call with 0 and both button handlers repeat it with 2 before
 * closing, so another way out needs that call too.
 */
#include "controls/FileSaveDlg.h"

#include "persist/FileUtil.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

IMPLEMENT_DYNAMIC(CFileSaveDlg, CDialog)

BEGIN_MESSAGE_MAP(CFileSaveDlg, CDialog)
ON_BN_CLICKED(IDOK, &CFileSaveDlg::OnSave)
ON_BN_CLICKED(IDCANCEL, &CFileSaveDlg::OnCancelButton)
END_MESSAGE_MAP()

CFileSaveDlg::CFileSaveDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_bFullScreen = FALSE;
}

CFileSaveDlg::~CFileSaveDlg() = default;

// FindOneOf gives -1 when none of the characters occurs, so "a|b" (index 1) is refused.
BOOL CFileSaveDlg::IsAcceptableName(const CString& name)
{
    if (!persist::IsSafeTypedFileName(name))
        return FALSE;
    // The characters the file system cannot hold in a name; refused here, where the user can still correct them.
    return name.FindOneOf(L"<>:\"|") < 0;
}

void CFileSaveDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

LRESULT CFileSaveDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Stops here, so the base class does not react to a changed system setting.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CFileSaveDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    m_strName.Empty();
    CenterWindow(GetDesktopWindow());
    CallShellOrdinal(kShellOrdinal, reinterpret_cast<DWORD_PTR>(m_hWnd), 0);
    return TRUE;
}

void CFileSaveDlg::OnSave()
{
    // A refused name stays in m_strName even if the user then cancels; it counts only after IDOK.
    if (!UpdateData(TRUE))
        return;
    if (!IsAcceptableName(m_strName)) {
        AfxMessageBox(L"Invalid Filename", MB_OK);
        return;
    }
    CallShellOrdinal(kShellOrdinal, reinterpret_cast<DWORD_PTR>(m_hWnd), 2);
    CDialog::OnOK();
}

void CFileSaveDlg::OnCancelButton()
{
    CallShellOrdinal(kShellOrdinal, reinterpret_cast<DWORD_PTR>(m_hWnd), 2);
    CDialog::OnCancel();
}
