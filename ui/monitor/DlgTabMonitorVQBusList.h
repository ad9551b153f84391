#pragma once
// CDlgTabMonitorVQBusList: the "Monitor" tab page of the VQ3690 (template 291): every sensor of the bus in one report
// list, one row per sensor with its type, its node's address and its live reading; the row's check box chooses the
// sensor for the graph window. The readings are formatted with each sensor's stored Units toggle and precision: the
// page has no Units boxes and changes no sensor setting.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 12 every 2000 ms; REQUEST_MONITOR_START for every
// logger; no tab test when left; REQUEST_MONITOR_STOP at destroy, then 100 ms). Which rows change from "--" depends on
// the worker: every node with the setting MonitorVQBusList, else only the monitored node.
//
// Threads: the user-interface thread only.

#include "controls/EditableListCtrl.h"
#include "controls/IconButton.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorVQBusList : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorVQBusList)
public:
    enum { IDD = 291 };
    enum { IDC_LIST = 1464, IDC_GRAPH = 1076 };
    enum { COL_NUMBER = 0, COL_LABEL = 1, COL_TYPE = 2, COL_READING = 3, COL_ADDRESS = 4 };
    enum { kTimerId = 12, kTimerPeriodMs = 2000 };

    explicit CDlgTabMonitorVQBusList(CWnd* pParent = nullptr);

    /// Type and Address columns of row i of the bus list. addressAbove: the Address of the row above (empty for the
    /// first), which rows without an address of their own repeat; modbusTypeAbove: the data type of the last Modbus
    /// node row above (0 none), which a custom Modbus value shows.
    static void TypeAndAddress(const CSensorRecord& s, const CString& addressAbove, int modbusTypeAbove, CString* type,
                               CString* address);

    void RefreshReadings() override;
    void RefreshRowLabels() override;

    CEditableListCtrl m_list;
    CIconButton m_btnGraph;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnBnClickedGraph();
    DECLARE_MESSAGE_MAP()
};
