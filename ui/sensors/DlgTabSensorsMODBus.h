#pragma once
// CDlgTabSensorsMODBus: the Modbus sensors tab page of the main dialog (template 292).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensorsMODBus : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsMODBus)
public:
    enum { IDD = 292 };

    explicit CDlgTabSensorsMODBus(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
