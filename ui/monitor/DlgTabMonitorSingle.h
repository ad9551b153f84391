#pragma once
// CDlgTabMonitorSingle: the single-channel monitor tab page of the main dialog (template 167).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorSingle : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorSingle)
public:
    enum { IDD = 167 };

    explicit CDlgTabMonitorSingle(CWnd* pParent = nullptr);
};
