#pragma once
// The tool dialogs that the sensor pages open on the shown sensor: each holds what its opener sets before DoModal and
// reads back after IDOK. The display precision dialog is complete; the others are shells with OK and Cancel (the
// sweep fields and their estimate, sensor detection are built by the tool-dialogs step; until then OK hands back what
// the opener set and Cancel hands back nothing).
//
// Threads: the user-interface thread only. The pages keep one of each as a member, constructed without parent.

#include "model/SensorRecord.h"
#include "platform/Dialog.h"
#include "ui/tools/DlgPrecision.h"

class CLogger;

/// Display precision of one sensor as the logger and the configuration files keep it (dialog 166 "Precision"): the
/// controls of CDlgPrecision without Auto, which the logger's display format cannot hold. m_nDigits: decimals 0-7 (a
/// typed count is taken as typed); m_nMode: 0 fixed by the unit type, 2 manual, 3 scientific, any other value (Auto
/// included) shown as Fixed and given back as 0 after OK. Both set by the owner, read back after IDOK.
class CDlgPrecisionSensors : public CPrecisionDialogBase {
    DECLARE_DYNAMIC(CDlgPrecisionSensors)
public:
    enum { IDD = 166 };
    explicit CDlgPrecisionSensors(CWnd* pParent = nullptr) : CPrecisionDialogBase(UINT(IDD), FALSE, pParent) {}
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
