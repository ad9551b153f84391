#pragma once
// CDlgTabSensorsVQBus: the digital-bus sensors tab page of the main dialog (template 189).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensorsVQBus : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsVQBus)
public:
    enum { IDD = 189 };

    explicit CDlgTabSensorsVQBus(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
