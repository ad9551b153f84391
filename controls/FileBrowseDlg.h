#pragma once
// CFileBrowseDlg: the "Load Config" picker. Lists the files of one folder (without their extension) and returns the
// chosen name with the owner's extension; the owner builds the full path itself.
//
// Threads: the user-interface thread only.

#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CFileBrowseDlg : public CDialog {
    DECLARE_DYNAMIC(CFileBrowseDlg)
public:
    enum { IDD = 151 };
    enum { IDC_FILE_LIST = 1050, IDC_PROMPT = 1051 };

    // pParent may be null (the application's main window is then the owner).
    explicit CFileBrowseDlg(CWnd* pParent = nullptr);
    ~CFileBrowseDlg() override;

    // Set by the owner before DoModal.
    CString m_strFolder;  ///< folder to list, a handheld path ending with a backslash
    CString m_strPattern; ///< search pattern after the folder ("*.ini"); empty lists the files with m_strExt
    // The result after IDOK: the chosen name + "." + m_strExt, no folder; empty when the list offered nothing.
    CString m_strFile;
    CString m_strExt = L"cfg"; ///< extension without its dot
    int m_nSel = -1;           ///< index of the chosen entry, -1 for none

    CListBox m_listFiles;
    CIconButton m_btnLoad;
    CIconButton m_btnCancel;

    // Fills the list with the names the search of m_strFolder + pattern finds, each cut at its last "." and kept
    // when filter is empty or occurs in it; entry 0 is then selected. A search that finds nothing leaves the list as
    // it was.
    void FillList(const CString& folder, const CString& filter);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    afx_msg void OnLoad();
    DECLARE_MESSAGE_MAP()
};
