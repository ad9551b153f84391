#pragma once
// CDlgTabMonitorVQBus: the "Monitor" tab page of the digital-bus loggers other than the VQ3690 list layout
// (template 287): the live readings of one bus node in up to three rows, tilt axis A, tilt axis B and the node's
// temperature; a raw tilt reading is shown as a sine or in degrees (settings MonitorUserTiltUnitsA and B).
//
// Follows the monitor page protocol of CMonitorTabPage (timer 12 every 2000 ms; REQUEST_MONITOR_START for every
// logger; no tab test when left; REQUEST_MONITOR_STOP at destroy, then 100 ms).
//
// The node shown is the node combo's selection, read afresh at every refresh; it starts at the monitored node
// (the current record's m_nMonitorNode) on every focus. Every node number is checked against the node count and every
// first index against the bus list: a node that cannot be shown reads "XX" and "--".
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorVQBus : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorVQBus)
public:
    enum { IDD = 287 };
    enum {
        IDC_CAPTION_A = 1057,
        IDC_CAPTION_B = 1058,
        IDC_CAPTION_T = 1059,
        IDC_READING_A = 1022,
        IDC_READING_B = 1023,
        IDC_READING_T = 1024,
        IDC_UNITS_A = 1003,
        IDC_UNITS_B = 1008,
        IDC_GRAPH_A = 1020,
        IDC_GRAPH_B = 1021,
        IDC_GRAPH_T = 1025,
        IDC_PRECISION_A = 1026,
        IDC_PRECISION_B = 1027,
        IDC_TILT_UNITS_A = 1128,
        IDC_TILT_UNITS_B = 1129,
        IDC_NODE = 1040,
        IDC_NODE_NUMBER = 1450,
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 12, kTimerPeriodMs = 2000 };

    explicit CDlgTabMonitorVQBus(CWnd* pParent = nullptr);

    /// The node combo's entry of node k (0-based): "%d - " with k + 1, then the node's name (its first sensor's
    /// label, or "Node" and its serial number when the label is empty).
    static CString NodeEntry(int k, const CSensorRecord& first);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;

    CComboBox m_comboTiltA;
    CComboBox m_comboTiltB;
    CComboBox m_comboNode;
    CIconButton m_btnPrecisionA;
    CIconButton m_btnPrecisionB;
    CIconButton m_btnGraph;
    CFontHolder m_fontReading{_T("Arial"), 22};
    CFontHolder m_fontCombo{_T("Arial"), 10};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnFocusShown() override;
    void OnLeaveStore() override;
    afx_msg void OnBnClickedGraphA();
    afx_msg void OnBnClickedGraphB();
    afx_msg void OnBnClickedGraphT();
    afx_msg void OnCbnSelchangeTiltUnitsA();
    afx_msg void OnCbnSelchangeTiltUnitsB();
    afx_msg void OnBnClickedPrecisionA();
    afx_msg void OnBnClickedPrecisionB();
    afx_msg void OnBnClickedUnitsA();
    afx_msg void OnBnClickedUnitsB();
    afx_msg void OnBnClickedGraph();
    DECLARE_MESSAGE_MAP()

private:
    /// The shown node: m_nFirstRow := its first list index and *pLast := one past its last sensor (clipped to the
    /// list). FALSE when the combo has no selection, the node is beyond the node count or its first index beyond the
    /// list.
    BOOL LookUpNode(int* pLast);
    /// Sensor i when it lies before last.
    CSensorRecord* NodeSensor(int i, int last) const { return i < last ? SensorAt(i) : nullptr; }
    /// Row `row` shows sensor s (list index i); its "F" and Units follow the sensor's engineering conversion.
    void ShowRow(const CSensorRecord& s, int i, const MonitorRowIds& row);
    void CheckOnlyRadio(int id);
    /// The setting and the row sensor's MonitorUserTiltUnits from the combo.
    void TakeTiltUnits(CComboBox& combo, bool rowB);
    void StoreTiltSettings();
};
