#pragma once
// CDlgDataDownlMsg: the small modal question after a memory download. It shows the opener's message and asks whether
// the logger's memory stays as it is, so the next records follow the ones just downloaded (Append), or is cleared
// with logging restarted (Overwrite). Without the choice it offers Overwrite alone. The dialog only returns the
// answer; clearing the memory is the opener's work.
//
// Only Overwrite clears memory: its answer is kResultOverwrite. Append, Enter with Append offered, Esc and the close
// box keep the data (IDOK / IDCANCEL). With Append not offered, Enter is Overwrite (the only button).
//
// Threads: the user-interface thread (a worker's DoModal runs the dialog there and waits).

#include "platform/Dialog.h"

#include "controls/IconButton.h"

class CDlgDataDownlMsg : public CDialog {
    DECLARE_DYNAMIC(CDlgDataDownlMsg)
public:
    enum { IDD = 173 };
    enum { IDC_MESSAGE = 1051, IDC_APPEND = 1138, IDC_OVERWRITE = 1139 };
    // DoModal's answer for the Overwrite button (IDOK is Append; IDCANCEL keeps the data too).
    enum { kResultOverwrite = 100 };

    explicit CDlgDataDownlMsg(CWnd* pParent = nullptr);

    CString m_strMessage;     ///< the message; empty after construction
    int m_bAppendOffered = 1; ///< 1: Append and Overwrite; 0: Overwrite alone (set before every DoModal)
    CIconButton m_btnAppend;
    CIconButton m_btnOverwrite;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Enter and the Append button: Append while it is offered, otherwise Overwrite.
    void OnOK() override;
    afx_msg void OnAppend();
    afx_msg void OnOverwrite();
    DECLARE_MESSAGE_MAP()
};
