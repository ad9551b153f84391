#pragma once
// CDlgTabMonitorVQBusList: the digital-bus list monitor tab page of the main dialog (template 291).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorVQBusList : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorVQBusList)
public:
    enum { IDD = 291 };

    explicit CDlgTabMonitorVQBusList(CWnd* pParent = nullptr);
};
