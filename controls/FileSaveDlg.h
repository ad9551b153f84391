#pragma once
// CFileSaveDlg: the "Save Config" prompt. Asks for a file name without extension; the owner adds the folder and the
// extension. A name that is empty, or that could reach outside the owner's folder or is no file name (a path
// separator, "..", a wildcard, a control character or a character the file system refuses), is refused with
// "Invalid Filename" and the dialog stays open.
//
// Threads: the user-interface thread only.

#include "controls/IconButton.h"
#include "platform/Dialog.h"
#include "platform/String.h"

class CFileSaveDlg : public CDialog {
    DECLARE_DYNAMIC(CFileSaveDlg)
public:
    enum { IDD = 147 };
    enum { IDC_NAME = 1121 };
    enum { kShellOrdinal = 21 }; ///< the shell call that shows and hides the input panel's button

    // pParent may be null (the application's main window is then the owner).
    explicit CFileSaveDlg(CWnd* pParent = nullptr);
    ~CFileSaveDlg() override;

    // TRUE for a name the dialog accepts (see above).
    static BOOL IsAcceptableName(const CString& name);

    CString m_strName; ///< the result after IDOK: the typed name, without extension, never empty
    CIconButton m_btnOK;
    CIconButton m_btnCancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSave();
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()
};
