#pragma once
// CDlgTabMonitorSingle: the "Monitor" tab page of the two single-channel loggers (template 167): row "VW" shows the
// first sensor of the current sensor list, row "Therm" the second. Per row: engineering units or the raw value, and
// the row the graph window plots; the VW row also has the display precision.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 8 every 2000 ms; REQUEST_MONITOR_START only for the
// VQ3170B, the first-generation logger being read by the worker's idle pass while m_bMonitorMode is set; the focus
// copies the record's thermistor corrections into the logger's conversion; the tab test when left; at destroy
// REQUEST_MONITOR_STOP and both flags cleared).
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraph.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorSingle : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorSingle)
public:
    enum { IDD = 167 };
    enum {
        IDC_GROUP_VW = 1012,
        IDC_GROUP_THERM = 1121,
        IDC_READING_VW = 1116,
        IDC_READING_THERM = 1117,
        IDC_UNITS_VW = 1014,
        IDC_UNITS_THERM = 1120,
        IDC_GRAPH_VW = 1379,
        IDC_GRAPH_THERM = 1380,
        IDC_PRECISION = 1018,
        IDC_PRECISION_THERM = 1119, ///< created hidden and stays hidden
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 8, kTimerPeriodMs = 2000 };

    explicit CDlgTabMonitorSingle(CWnd* pParent = nullptr);

    /// The loggers this page posts the start request for (the first-generation logger needs none: the worker reads
    /// it on every idle pass).
    static bool StartsMonitorFor(int type);
    /// The loggers whose thermistor readings can be shown in engineering units.
    static bool ThermistorUnits(int type);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;

    CDlgGraph m_dlgGraph;
    CFontHolder m_fontReading{_T("Arial"), 22};
    CIconButton m_btnPrecision;
    CIconButton m_btnGraph;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    afx_msg void OnBnClickedGraph();
    afx_msg void OnBnClickedPrecision();
    DECLARE_MESSAGE_MAP()
};
