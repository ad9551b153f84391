#pragma once
// CDlgTabMonitorSkinny: the channel-and-bus monitor tab page of the main dialog (template 288).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorSkinny : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorSkinny)
public:
    enum { IDD = 288 };

    explicit CDlgTabMonitorSkinny(CWnd* pParent = nullptr);
};
