#pragma once
// CDlgTabMonitorPick: the "Mon Pick" tab page of the 40-sensor logger with the MonitorPick setting (template 164):
// five rows, each showing the sensor the user picked for it in the row's combo. The picks are the first five entries
// of the pick table (m_CurrentRecord.m_Bytes: zero-based sensor indexes, 255 ends the list), read from the logger's
// EEPROM at 512 at each focus. A changed combo marks its row pending (pink, "--"); Refresh stores the picks, marks the
// table changed (so the stop writes it to the logger), stops the monitoring and restarts it half-way through a
// ten-tick countdown shown as "Wait %d". Leaving the page (or the page hidden) ends the countdown: a page that is not
// shown starts no monitoring, and when its restart had not gone out yet, the monitoring that Refresh stopped is over.
//
// Follows the monitor page protocol of CMonitorTabPage (timer 8 every 2000 ms, also the countdown's; the start
// request for the VQ3460 only; the thermistor corrections at focus; the tab test when left; at destroy
// CLogger::StopMonitor on this thread, the flags left as they are).
//
// Threads: the user-interface thread only; the EEPROM read at focus holds the port lock.

#include "controls/ColorStatic.h"
#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraph.h"
#include "platform/Controls.h"
#include "ui/monitor/MonitorTabPage.h"

class CDlgTabMonitorPick : public CMonitorTabPage {
    DECLARE_DYNAMIC(CDlgTabMonitorPick)
public:
    enum { IDD = 164 };
    enum { kRows = 5, kPickBytes = 40, kPickAddress = 512, kPickEnd = 255 };
    enum {
        IDC_CAPTION_1 = 1004,
        IDC_READING_1 = 1002,
        IDC_UNITS_1 = 1003,
        IDC_GRAPH_1 = 1055,
        IDC_PRECISION_1 = 1060,
        IDC_SENSOR_1 = 1040,
        IDC_WAIT_LABEL = 1064,
        IDC_GRAPH = 1076,
        IDC_REFRESH = 1077,
    };
    /// Per row (0..4): group box, reading, Units, Graph choice, "F", sensor-number combo.
    static const int kCaptionIds[kRows];
    static const int kReadingIds[kRows];
    static const int kUnitsIds[kRows];
    static const int kRadioIds[kRows];
    static const int kPrecisionIds[kRows];
    static const int kComboIds[kRows];
    enum { kTimerId = 8, kTimerPeriodMs = 2000, kCountdownTicks = 10, kRestartTick = 5 };
    static constexpr COLORREF kPending = 0xB4B4FF;   ///< pink: a pending row, the countdown label
    static constexpr COLORREF kLampRows = 0xB3FFFF;  ///< pale yellow: the rows were refreshed
    static constexpr COLORREF kReadingBk = 0xFFFFFF; ///< white: a row that shows its pick

    explicit CDlgTabMonitorPick(CWnd* pParent = nullptr);

    void RefreshReadings() override;
    void RefreshRowLabels() override;
    void StoreUnitsToggles() override;
    /// The rows' combos into the pick table: a row showing "--" ends the list there (255), the rest left as it is.
    void StorePickSelection();
    /// "A%d " .. "D%d " (the group of ten and the number in it) where the sensors are in groups of ten, "%d " with
    /// p + 1 for others.
    CString SensorNameForIndex(int p) const;
    static CString SensorNameForIndex(int deviceType, int p);
    /// The loggers this page starts and stops monitoring for.
    static bool StartsMonitorFor(int type);

    CDlgGraph m_dlgGraph;
    CFontHolder m_fontReading{_T("Arial"), 13};
    CFontHolder m_fontSmall{_T("Arial"), 10};
    CString m_strWait;
    CColorStatic m_staticReading[kRows];
    CColorStatic m_staticWait;
    CIconButton m_btnPrecision[kRows];
    CIconButton m_btnGraph;
    CIconButton m_btnRefresh;
    BYTE m_pickBuffer[kPickBytes] = {};
    int m_nRefreshCountdown = 0;
    int m_bPickPending[kRows] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFocusReset() override;
    void OnLeaveStore() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnBnClickedGraph();
    afx_msg void OnBnClickedRefresh();
    afx_msg void OnBnClickedPrecision(UINT nID);
    afx_msg void OnCbnSelchangeSensor(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    BYTE* PickTable() const;
    int Pick(int row) const { return PickTable()[row]; }
    void ReadPickTable();
    void FillPickCombos();
    void ClearPending();
    /// Ends a running countdown: Refresh and Graph usable again, the label hidden.
    void CancelCountdown();
    /// The countdown's end: Refresh and Graph usable again; returns the label's text ("Wait").
    CString ShowRefreshReady();
    /// Sensor p of the list, or the "Sensor # out of range." box and null.
    CSensorRecord* PickedSensor(int p);
    BOOL m_bWaitPink = FALSE;
    BOOL m_bRefreshStopTaken = FALSE; ///< the mailbox took Refresh's stop
};
