#pragma once
// CDlgTabMonitorLCell: the load-cell monitor tab page of the main dialog (template 161).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorLCell : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorLCell)
public:
    enum { IDD = 161 };

    explicit CDlgTabMonitorLCell(CWnd* pParent = nullptr);
};
