#pragma once
// CDlgTabMonitorZELK: the "Monitor" tab page of the two-channel convergence loggers (ZELK G, ZELK C) and of the
// strain logger VQ3740 (template 162): the live readings of the first two sensors of the current sensor list in two
// framed rows whose frames carry the sensor numbers and labels; per row the Units toggle, the display precision and
// the row the graph window plots.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 13 every 2000 ms; REQUEST_MONITOR_START for every
// logger; the tab test when left; at destroy CLogger::StopMonitor on this thread for the run this page started, the
// strain logger's included, the flags left as they are).
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraph.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorZELK : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorZELK)
public:
    enum { IDD = 162 };
    enum {
        IDC_CAPTION_1 = 1057,
        IDC_CAPTION_2 = 1058,
        IDC_READING_1 = 1002,
        IDC_READING_2 = 1006,
        IDC_UNITS_1 = 1003,
        IDC_UNITS_2 = 1008,
        IDC_GRAPH_1 = 1053,
        IDC_GRAPH_2 = 1054,
        IDC_PRECISION_1 = 1060,
        IDC_PRECISION_2 = 1061,
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 13, kTimerPeriodMs = 2000 };

    explicit CDlgTabMonitorZELK(CWnd* pParent = nullptr);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;

    CIconButton m_btnPrecision1;
    CIconButton m_btnPrecision2;
    CIconButton m_btnGraph;
    CDlgGraph m_dlgGraph;
    CFontHolder m_fontReading{_T("Arial"), 13};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override { m_nFirstRow = 0; }
    afx_msg void OnBnClickedGraph();
    afx_msg void OnBnClickedPrecision(UINT nID);
    DECLARE_MESSAGE_MAP()
};
