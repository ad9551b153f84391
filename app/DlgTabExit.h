#pragma once
// CDlgTabExit: the "Exit" tab, always the last tab of every page set. Its Exit button is the program's way out: it
// keeps the connection values in the settings and saves them, takes a logger out of live-monitor mode, sends the
// logger its power-down commands where the connection needs them and closes the application. The rest of the page
// shows pictures of the logger models; a tap on one describes the model.
//
// Threads: the user-interface thread only. The commands go straight through the CLogger's CSerial beside the worker.

#include "controls/IconButton.h"
#include "controls/LoggerTabPage.h"

class CDlgTabExit : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabExit)
public:
    enum { IDD = 155 };
    enum { IDC_EXIT = 1032, IDI_EXIT = 135 };
    enum { kExitIconSize = 32 }; ///< pixels

    CDlgTabExit();

    // The exit sequence (the Exit button; the main dialog's other ways of closing run it too). Runs once: a second
    // call while it runs does nothing.
    void OnExit();
    // TRUE once the exit sequence has started.
    BOOL IsExiting() const { return m_bExiting; }
    // The description a tap on a model's picture shows; empty for another id.
    static CString ModelDescription(UINT nID);
    // Whether a device type leaves live monitoring through REQUEST_MONITOR_STOP at exit.
    static bool EndsMonitorAtExit(int deviceType);

    CIconButton m_btnExit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnPicture(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bExiting = FALSE;
};
