#pragma once
// CDlgTabMonitorTilt: the tilt monitor tab page of the main dialog (template 157).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorTilt : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorTilt)
public:
    enum { IDD = 157 };

    explicit CDlgTabMonitorTilt(CWnd* pParent = nullptr);
};
