#pragma once
// CDlgTabMonitorZELK: the convergence monitor tab page of the main dialog (template 162).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorZELK : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorZELK)
public:
    enum { IDD = 162 };

    explicit CDlgTabMonitorZELK(CWnd* pParent = nullptr);
};
