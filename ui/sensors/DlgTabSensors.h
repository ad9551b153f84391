#pragma once
// CDlgTabSensors: the vibrating-wire and thermistor sensors tab page of the main dialog (template 158).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabSensors : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabSensors)
public:
    enum { IDD = 158 };

    explicit CDlgTabSensors(CWnd* pParent = nullptr);

    // Re-initialise the page from the CLogger's working sensor list: the VW/TH loggers (types 6, 15, and the VW part
    // of type 24), the 40-sensor logger (type 7) and the single-channel loggers (types 8, 12).
    void ReloadSensorList();
    void ReloadSensorList40Chan();
    void ReloadSensorListSingle();
};
