#pragma once
// CDlgTabLogging: the Logging tab page of the main dialog (template 159).
// Its page is built by a later step; until then it shows an empty page and offers what the main dialog calls.
//
// Threads: the user-interface thread only.

#include "controls/LoggerTabPage.h"

class CDlgTabLogging : public CLoggerTabPage {
    DECLARE_DYNAMIC(CDlgTabLogging)
public:
    enum { IDD = 159 };

    explicit CDlgTabLogging(CWnd* pParent = nullptr);
};
