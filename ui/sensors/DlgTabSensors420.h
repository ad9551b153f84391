#pragma once
// CDlgTabSensors420: the 4-20 mA sensors tab page of the main dialog (template 176).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensors420 : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensors420)
public:
    enum { IDD = 176 };

    explicit CDlgTabSensors420(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
