#pragma once
// CDlgTabMonitorTilt: the "Monitor" tab page of the two tilt loggers (template 157): the live readings of the two
// tilt axes, the first two sensors of the current sensor list, in rows "A" and "B". Per axis: engineering units or the
// raw value, the raw value as a sine or in degrees (settings MonitorUserTiltUnitsA and B), the display precision, and
// the axis the graph window plots.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 12 every 2000 ms; REQUEST_MONITOR_START for every
// logger; the tab test when left; at destroy CLogger::StopMonitor on this thread, the flags left as they are).
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraph.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorTilt : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorTilt)
public:
    enum { IDD = 157 };
    enum {
        IDC_CAPTION_A = 1004,
        IDC_CAPTION_B = 1007,
        IDC_READING_A = 1022,
        IDC_READING_B = 1023,
        IDC_UNITS_A = 1024,
        IDC_UNITS_B = 1025,
        IDC_PRECISION_A = 1026,
        IDC_PRECISION_B = 1027,
        IDC_GRAPH_A = 1020,
        IDC_GRAPH_B = 1021,
        IDC_TILT_UNITS_A = 1128,
        IDC_TILT_UNITS_B = 1129,
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 12, kTimerPeriodMs = 2000 };

    explicit CDlgTabMonitorTilt(CWnd* pParent = nullptr);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;

    CComboBox m_comboTiltA;
    CComboBox m_comboTiltB;
    CIconButton m_btnPrecisionA;
    CIconButton m_btnPrecisionB;
    CIconButton m_btnGraph;
    CDlgGraph m_dlgGraph;
    CFontHolder m_fontReading{_T("Arial"), 22};
    CFontHolder m_fontSmall{_T("Arial"), 10};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnFocusShown() override;
    void OnLeaveStore() override;
    afx_msg void OnCbnSelchangeTiltUnitsA();
    afx_msg void OnCbnSelchangeTiltUnitsB();
    afx_msg void OnBnClickedUnitsA();
    afx_msg void OnBnClickedUnitsB();
    afx_msg void OnBnClickedPrecision(UINT nID);
    afx_msg void OnBnClickedGraph();
    DECLARE_MESSAGE_MAP()

private:
    void TakeTiltUnits(int row);
};
