#pragma once
// CDlgTabMonitorVQBus: the digital-bus monitor tab page of the main dialog (template 287).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorVQBus : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorVQBus)
public:
    enum { IDD = 287 };

    explicit CDlgTabMonitorVQBus(CWnd* pParent = nullptr);
};
