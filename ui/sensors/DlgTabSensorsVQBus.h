#pragma once
// CDlgTabSensorsVQBus: the digital-bus sensors tab page (template 189) of the VQ3690 below firmware 3.5 ("VQBus")
// and of the VQ3810 with "skinny.ini" ("IPI"): tilt nodes, thermistor arrays and pressure nodes. Everything it does
// is the shared bus page (ui/sensors/DlgTabSensorsBus.h); this class names the template.
//
// Threads: the user-interface thread only.

#include "ui/sensors/DlgTabSensorsBus.h"

class CDlgTabSensorsVQBus : public CDlgTabSensorsBus {
    DECLARE_DYNAMIC(CDlgTabSensorsVQBus)
public:
    enum { IDD = 189 };

    explicit CDlgTabSensorsVQBus(CWnd* pParent = nullptr) : CDlgTabSensorsBus(IDD, FALSE, pParent) {}
};
