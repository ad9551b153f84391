#pragma once
// CDlgAlarmsZELK: the alarm settings of the convergence loggers, opened by the Status tab's Alarm. The opener sets the
// record (a working copy of the current record), the units text and the alarm-status text before DoModal; IDOK means
// the alarm settings in that record were edited. Built by a later step: until then it has no template (IDD 0), DoModal
// shows nothing and returns -1, and the Status tab shows Alarm disabled.
//
// Threads: the user-interface thread only.

#include "platform/Dialog.h"
#include "platform/String.h"

class CLoggerRecord;

class CDlgAlarmsZELK : public CDialog {
    DECLARE_DYNAMIC(CDlgAlarmsZELK)
public:
    enum { IDD = 0 };
    explicit CDlgAlarmsZELK(CWnd* pParent = nullptr) : CDialog(UINT(IDD), pParent) {}

    CLoggerRecord* m_pRecord = nullptr; ///< the opener's working copy (borrowed)
    CString m_strUnits;                 ///< units of the first sensor ("V", "EU" or the unit's name)
    CString m_strAlarmStatus;           ///< "No Alarm", "Error" or the alarm's date and time
};
