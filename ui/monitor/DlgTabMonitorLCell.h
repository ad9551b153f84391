#pragma once
// CDlgTabMonitorLCell: the "Mon LC" tab page of the vibrating-wire loggers in load-cell mode (template 161). A load
// cell is the group of gauges and thermistors that share a load-cell tag (0-9); the page shows, for the load cell
// chosen in its combo, the average of its gauges' readings and of its thermistors' temperatures, and keeps both
// averages of every load cell in the CLogger (m_adLoadCellVW, m_adLoadCellTemp), where the graph window plots them.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 11 every 2000 ms; REQUEST_MONITOR_START for the
// VQ3520, VQ3460 and VQ3520B; the tab test when left; REQUEST_MONITOR_STOP at destroy).
//
// The counts of gauges and thermistors per load cell are taken from the current sensor list at every refresh, so an
// average divides only by the gauges that carry the tag; a load cell without any shows "No LC", and a sensor whose
// tag is 10 or more belongs to no load cell and is not counted.
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorLCell : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorLCell)
public:
    enum { IDD = 161 };
    enum {
        IDC_GAUGE_READING = 1012,
        IDC_TEMP_READING = 1013,
        IDC_GAUGE_UNITS = 1014,
        IDC_TEMP_UNITS = 1015,
        IDC_GAUGE_GRAPH = 1379,
        IDC_TEMP_GRAPH = 1380,
        IDC_GAUGE_PRECISION = 1018,
        IDC_TEMP_PRECISION = 1019,
        IDC_LABEL = 1036,
        IDC_LOAD_CELL = 1040,
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 11, kTimerPeriodMs = 2000, kMaxLoadCells = 10 };

    explicit CDlgTabMonitorLCell(CWnd* pParent = nullptr);

    /// The loggers this page starts and stops monitoring for.
    static bool StartsMonitorFor(int type);

    void RefreshReadings() override;
    void StoreUnitsToggles() override;

    CIconButton m_btnGaugePrecision;
    CIconButton m_btnTempPrecision;
    CIconButton m_btnGraph;
    CComboBox m_comboLoadCell;
    CFontHolder m_fontReading{_T("Arial"), 13};
    CFontHolder m_fontCombo{_T("Arial"), 10};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnFocusShown() override;
    afx_msg void OnBnClickedPrecision();
    afx_msg void OnBnClickedGraph();
    DECLARE_MESSAGE_MAP()

private:
    /// The load cell chosen in the combo, or -1 when none (or one beyond the tables).
    int SelectedLoadCell() const;
    /// List index of the first sensor of kind with load-cell tag cell; -1 when none.
    int FirstOfLoadCell(int kind, int cell) const;
    /// The gauge row's text for load cell s.
    CString GaugeText(int s, double average, const CString& unit) const;
};
