#pragma once
// CDlgTabMonitorPick: the picked-sensors monitor tab page of the main dialog (template 164).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorPick : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorPick)
public:
    enum { IDD = 164 };

    explicit CDlgTabMonitorPick(CWnd* pParent = nullptr);
};
