#pragma once
// CDlgTabSensorsStrain: the strain sensors tab page of the main dialog (template 293).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensorsStrain : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensorsStrain)
public:
    enum { IDD = 293 };

    explicit CDlgTabSensorsStrain(CWnd* pParent = nullptr);

    // Re-initialises the page from the CLogger's lists after a settings read.
    void ReloadSensorList();
};
