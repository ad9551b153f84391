#pragma once
// CDlgTabSensorsZELK: the convergence sensors tab page of the main dialog (template 163).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensorsZELK : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsZELK)
public:
    enum { IDD = 163 };

    explicit CDlgTabSensorsZELK(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
