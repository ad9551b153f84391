#pragma once
// CMonitorTabPage: what the nine live monitor pages share: the activity lamp ("Act") that the main dialog turns green
// on every monitor reading the worker reports.
//
// Threads: the user-interface thread only.

#include "controls/ColorStatic.h"
#include "controls/LoggerTabPage.h"

class CMonitorTabPage : public CLoggerTabPage {
    DECLARE_DYNAMIC(CMonitorTabPage)
public:
    explicit CMonitorTabPage(UINT nIDTemplate, CWnd* pParent = nullptr) : CLoggerTabPage(nIDTemplate, pParent) {}

    /// Turns the activity lamp to crColor when the page has one (its control exists). The main dialog calls it with
    /// green (0x40FF00) for every monitor reading.
    void ShowActivity(COLORREF crColor)
    {
        if (m_staticAct.GetSafeHwnd())
            m_staticAct.SetBkColor(crColor);
    }

    CColorStatic m_staticAct; ///< the activity lamp "Act"
};
