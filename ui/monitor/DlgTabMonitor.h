#pragma once
// CDlgTabMonitor: the "Monitor" tab page of the multi-sensor loggers (template 156): VQ3520, VQ3520B, VQ3460,
// VQ3170B, VQ5280 and VQ3930. Five rows of the current sensor list from m_nFirstRow on, each a caption (sensor name
// and label), the formatted live reading, a Units box, a Graph radio button and an "F" precision button; paging by one
// row; on the VQ3460 the group combo ("A" to "D", groups of ten) also moves the group the logger monitors.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 8 every 2000 ms; REQUEST_MONITOR_START for the VQ3520,
// VQ3460, VQ3170B, VQ3520B and VQ5280; the tab test when left; REQUEST_MONITOR_STOP at destroy).
//
// Threads: the user-interface thread only. The group change sends "#" and "# 20" on the logger's port itself, under
// the port lock, and then asks the worker to monitor the new group.

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraph.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitor : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitor)
public:
    enum { IDD = 156 };
    enum {
        IDC_PAGE_UP = 1005,
        IDC_PAGE_DOWN = 1010,
        IDC_GRAPH = 1076,
        IDC_GROUP = 1028,
    };
    enum { kRows = 5, kGroupSize = 10, kTimerId = 8, kTimerPeriodMs = 2000 };
    /// Per row: caption (group box), reading, Units box, Graph radio button, "F" button.
    static const int kCaptionIds[kRows];
    static const int kReadingIds[kRows];
    static const int kUnitsIds[kRows];
    static const int kRadioIds[kRows];
    static const int kPrecisionIds[kRows];

    explicit CDlgTabMonitor(CWnd* pParent = nullptr);

    /// The loggers this page starts and stops monitoring for.
    static bool StartsMonitorFor(int type);
    /// A thermistor's Units box in row 2 is usable.
    static bool ThermistorUnitsInRow2(int type);
    /// The sensors shown in groups of ten, "A" to "D": the group combo and the group names of the rows.
    static bool ShowsGroupsOfTen(int type);

    /// The row caption's sensor name of list index i: in groups of ten the group letter and the number within the group
    /// ("A1 " .. "A10 ", "B1 " ...), on every other logger "%d " of i + 1.
    static CString SensorNameForIndex(int deviceType, int i);
    /// The caption of a row: the name, then the label (an empty label named after the sensor kind).
    static CString RowCaption(int deviceType, int i, const CSensorRecord& sensor);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;

    CStatic m_staticCaption[kRows];
    CStatic m_staticReading[kRows];
    CButton m_btnUnits[kRows];
    CButton m_radioGraph[kRows];
    CIconButton m_btnPrecision[kRows];
    CIconButton m_btnPageUp;
    CIconButton m_btnPageDown;
    CIconButton m_btnGraph;
    CComboBox m_comboGroup;
    CDlgGraph m_dlgGraph;
    CFontHolder m_fontReading{_T("Arial"), 13};
    CFontHolder m_fontCombo{_T("Arial"), 10};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnFocusShown() override;
    void OnLeaveStore() override;
    afx_msg void OnBnClickedPageUp();
    afx_msg void OnBnClickedPageDown();
    afx_msg void OnBnClickedGraph();
    // The "F" button of a row: on OK the logger's display formats are marked changed.
    afx_msg void OnBnClickedPrecision(UINT nID);
    afx_msg void OnCbnSelchangeGroup();
    DECLARE_MESSAGE_MAP()

private:
    /// Shows the group of the first visible row in the combo.
    void ShowGroupOfFirstRow();
    /// "#" and "# 20" to the logger, then the worker monitors the group from m_nFirstRow on.
    void MonitorGroup();
};
