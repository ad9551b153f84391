#pragma once
// CDlgTabMonitor: the multi-sensor monitor tab page of the main dialog (template 156).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitor : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitor)
public:
    enum { IDD = 156 };

    explicit CDlgTabMonitor(CWnd* pParent = nullptr);
};
