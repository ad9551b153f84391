#pragma once
// The tool dialogs that the vibrating-wire sensors page opens on the shown sensor, as shells: each holds what its
// opener sets before DoModal and reads back after IDOK, and offers OK and Cancel. The full dialogs (the precision
// choices, the sweep fields and their estimate, sensor detection) are built by the tool-dialogs step; until then OK
// hands back what the opener set and Cancel hands back nothing.
//
// Threads: the user-interface thread only. The pages keep one of each as a member, constructed without parent.

#include "model/SensorRecord.h"
#include "platform/Dialog.h"

class CLogger;

/// Display precision of one sensor (dialog 166 "Precision").
class CDlgPrecisionSensors : public CDialog {
    DECLARE_DYNAMIC(CDlgPrecisionSensors)
public:
    enum { IDD = 166 };
    explicit CDlgPrecisionSensors(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    int m_nDigits = 2; ///< decimals 0-7; set by the owner, read back after IDOK
    int m_nMode = 0;   ///< 0 fixed by the unit type, 2 manual, 3 scientific; set by the owner, read back after IDOK
};

/// The vibrating-wire sweep of a sensor (dialog 133 "VW Settings").
class CDlgVW : public CDialog {
    DECLARE_DYNAMIC(CDlgVW)
public:
    enum { IDD = 133 };
    explicit CDlgVW(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
    CSweepRecord m_sweep;         ///< the sweep shown; the owner reads it back after IDOK
    int m_bReadOnly = 0;          ///< 1: every sweep value is shown read-only and greyed
};

/// Sensor detection of the 10-channel loggers (dialog 143). Nothing is read back.
class CDlgVerify : public CDialog {
    DECLARE_DYNAMIC(CDlgVerify)
public:
    enum { IDD = 143 };
    explicit CDlgVerify(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
};

/// Sensor detection of the 40-sensor logger, one group of ten at a time (dialog 168). Nothing is read back.
class CDlgVerify40Chan : public CDialog {
    DECLARE_DYNAMIC(CDlgVerify40Chan)
public:
    enum { IDD = 168 };
    explicit CDlgVerify40Chan(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLogger* m_pLogger = nullptr; ///< set by the owner; not owned
    int m_nFirstSensor = 0;       ///< list index of the group's first sensor: 0, 10, 20 or 30
};
