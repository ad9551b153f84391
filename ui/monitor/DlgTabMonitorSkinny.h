#pragma once
// CDlgTabMonitorSkinny: the "Monitor" tab page of the logger with vibrating-wire/thermistor channels and a digital bus
// (template 288). It shows one thing at a time, chosen in the node combo (the channel sensors first, then the bus
// nodes): one channel sensor in row "A" (channel mode), or the records of one bus node in rows "A", "B" and "T" (node
// mode: tilt axis A, tilt axis B, temperature). The choice goes to the logger (m_nMonitorItem, m_nMonitorItemKind for
// the worker's start, m_nMonitorBusMode for the graph window) and each change posts REQUEST_MONITOR_START again.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 12 every 3000 ms; no connection test and no red lamp at
// focus; REQUEST_MONITOR_START for every logger; every leave acts, after a 2000 ms pause, and the page keeps
// refreshing; at destroy REQUEST_MONITOR_STOP, 100 ms, both flags cleared).
//
// Reading texts: channel sensor k at k, bus record r at C + r (C: the channel sensors). Node numbers are checked
// against the node count and their first records against the bus list.
//
// Threads: the user-interface thread only.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorSkinny : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorSkinny)
public:
    enum { IDD = 288 };
    enum {
        IDC_CAPTION_A = 1057,
        IDC_CAPTION_B = 1058,
        IDC_CAPTION_T = 1059,
        IDC_READING_A = 1022,
        IDC_READING_B = 1023,
        IDC_READING_T = 1024,
        IDC_UNITS_A = 1003,
        IDC_UNITS_B = 1008,
        IDC_PRECISION_A = 1026,
        IDC_PRECISION_B = 1027,
        IDC_GRAPH_A = 1020,
        IDC_GRAPH_B = 1021,
        IDC_GRAPH_T = 1025,
        IDC_TILT_UNITS_A = 1128,
        IDC_TILT_UNITS_B = 1129,
        IDC_NODE = 1040,
        IDC_ITEM_NUMBER = 1450,
        IDC_GRAPH = 1076,
    };
    enum { kTimerId = 12, kTimerPeriodMs = 3000 };
    enum { MODE_CHANNEL = 0, MODE_NODE = 1 };

    explicit CDlgTabMonitorSkinny(CWnd* pParent = nullptr);

    void RefreshReadings() override;
    void StoreUnitsToggles() override;
    void RefreshChannelRows();
    void RefreshNodeRows();
    /// The mode the logger monitors in (m_nMonitorItemKind).
    int Mode() const;

    CComboBox m_comboNode;
    CComboBox m_comboTiltA;
    CComboBox m_comboTiltB;
    CIconButton m_btnGraph;
    CFontHolder m_fontReading{_T("Arial"), 22};
    CFontHolder m_fontSmall{_T("Arial"), 15};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnLeaveStore() override;
    afx_msg void OnCbnSelchangeNode();
    afx_msg void OnCbnSelchangeTiltUnitsA();
    afx_msg void OnCbnSelchangeTiltUnitsB();
    afx_msg void OnBnClickedUnitsA();
    afx_msg void OnBnClickedUnitsB();
    afx_msg void OnBnClickedPrecisionA();
    afx_msg void OnBnClickedPrecisionB();
    afx_msg void OnBnClickedGraphRow(UINT nID);
    afx_msg void OnBnClickedGraph();
    DECLARE_MESSAGE_MAP()

private:
    int ChannelCount() const;
    CSensorRecordList& Bus() const;
    /// Bus record r, or null outside the list.
    CSensorRecord* BusAt(int r) const;
    /// Record r when it belongs to the node shown (its first record m_nFirstRow), else null.
    CSensorRecord* NodeRecord(int r) const;
    /// The number of the node's records (its first record's count, bounded by the list), 0 without a node.
    int NodeSize() const;
    /// The first bus record of node `node`, or -1 when the node number or its entry is outside the tables.
    int NodeFirst(int node) const;
    /// "%d " and the label of bus record r, or "Channel %d".
    CString RecordName(int r) const;
    void SetMode(int mode);
    /// Takes the node combo's item as the choice: channel, node, or back to item 0 in channel mode.
    void TakeItem(int item, bool refreshFallback);
    void EmptyRow(int row);
    void CheckOnly(int row);
    void ShowRecord(int row, const CSensorRecord& record, const CString& caption);
    void ShowNumber();
};
