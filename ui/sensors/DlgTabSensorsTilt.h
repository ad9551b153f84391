#pragma once
// CDlgTabSensorsTilt: the tilt sensors tab page of the main dialog (template 160).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensorsTilt : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsTilt)
public:
    enum { IDD = 160 };

    explicit CDlgTabSensorsTilt(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
