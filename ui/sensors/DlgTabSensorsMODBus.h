#pragma once
// CDlgTabSensorsMODBus: the bus sensors tab page of the VQ3690 from firmware 3.5 ("VQBus", template 292): the bus
// page with Modbus nodes, their channel list, their Modbus fields and the channel calibration ("Cal"). Everything it
// does is the shared bus page (ui/sensors/DlgTabSensorsBus.h); this class names the template.
//
// Threads: the user-interface thread only.

#include "ui/sensors/DlgTabSensorsBus.h"

class CDlgTabSensorsMODBus : public CDlgTabSensorsBus {
    DECLARE_DYNAMIC(CDlgTabSensorsMODBus)
public:
    enum { IDD = 292 };

    explicit CDlgTabSensorsMODBus(CWnd* pParent = nullptr) : CDlgTabSensorsBus(IDD, TRUE, pParent) {}
};
