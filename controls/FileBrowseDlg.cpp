#include "controls/FileBrowseDlg.h"

#include "platform/FileSystem.h"

IMPLEMENT_DYNAMIC(CFileBrowseDlg, CDialog)

BEGIN_MESSAGE_MAP(CFileBrowseDlg, CDialog)
ON_BN_CLICKED(IDOK, &CFileBrowseDlg::OnLoad)
END_MESSAGE_MAP()

CFileBrowseDlg::CFileBrowseDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_bFullScreen = FALSE;
}

CFileBrowseDlg::~CFileBrowseDlg() = default;

void CFileBrowseDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FILE_LIST, m_listFiles);
    DDX_Control(pDX, IDOK, m_btnLoad);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

LRESULT CFileBrowseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CFileBrowseDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnLoad.SetFlat(FALSE, TRUE);
    m_btnCancel.SetFlat(FALSE, TRUE);
    CenterWindow(GetDesktopWindow());
    // The prompt names the folder whose files the list holds (the configuration folder is only one of them).
    CString folder = m_strFolder;
    while (folder.GetLength() > 1 && folder.Right(1) == L"\\")
        folder = folder.Left(folder.GetLength() - 1);
    if (!folder.IsEmpty())
        SetDlgItemText(IDC_PROMPT, L"Select file from list\n(  " + folder + L"  )");
    FillList(m_strFolder, CString());
    return TRUE;
}

void CFileBrowseDlg::FillList(const CString& folder, const CString& filter)
{
    CString path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'\\')
        path += L'\\';
    // A folder path alone finds nothing; without a pattern the owner wants the files it can open, those with its
    // extension.
    if (!m_strPattern.IsEmpty())
        path += m_strPattern;
    else if (!m_strExt.IsEmpty())
        path += CString(L"*.") + m_strExt;
    else
        path += L"*.*";

    WIN32_FIND_DATA fd{};
    HANDLE hFind = FindFirstFile(path, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    m_listFiles.ResetContent();
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue; // a folder cannot be loaded
        CString name(fd.cFileName);
        const int dot = name.ReverseFind(L'.');
        name = dot >= 0 ? name.Left(dot) : CString();
        if (filter.IsEmpty() || name.Find(filter) >= 0)
            m_listFiles.AddString(name);
    } while (FindNextFile(hFind, &fd));
    FindClose(hFind);
    m_listFiles.SetCurSel(0);
}

void CFileBrowseDlg::OnLoad()
{
    m_nSel = m_listFiles.GetCurSel();
    if (m_nSel >= m_listFiles.GetCount())
        m_nSel = -1;
    if (m_nSel >= 0) {
        CString name;
        m_listFiles.GetText(m_nSel, name);
        m_strFile = name + L"." + m_strExt;
    } else {
        // Nothing chosen: no name from an earlier run may be taken for this one.
        m_strFile.Empty();
    }
    CDialog::OnOK();
}
