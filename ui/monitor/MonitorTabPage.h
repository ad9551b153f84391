#pragma once
// CMonitorTabPage: what the nine live monitor pages share, the monitor page protocol, driven by each page's profile
// (CMonitorPageProfile):
// - focus: with a connected logger whose pages are set up, the activity lamp turns red, the page's reading texts read
//   "--", and when live monitoring is off the page starts its timer and, for the logger types it serves, posts
//   REQUEST_MONITOR_START (100 ms pause); the monitoring flags (the application's m_bMonitorRunning and the logger's
//   m_bMonitorMode) are set only when the logger's mailbox took the start, else the page says "Communication in
//   progress.\nPlease wait..." and the next focus tries again;
// - timer: while the page is active, RefreshReadings;
// - leaving: the page stops refreshing, stores its choices and waits (the tab test: only when the monitor tab itself
//   was left);
// - destroy: the page ends the monitor run it started, by request or directly, with the stop sequence of the family
//   the run was started for (a family without one gets nothing sent);
// - the "F" buttons' precision dialog and the Graph button's graph window;
// - the steps of a page's reading rows (MonitorRowIds): a row with or without a sensor, the Units boxes stored, the
//   readings shown, the default Graph choice.
// The activity lamp ("Act") turns green when the main dialog reports a monitor reading.
//
// Reading texts are read only through CLogger::GetReadingText (a copy under the reading lock), and every index is
// checked against the list it indexes before use: what cannot be shown reads "--".
//
// Threads: the user-interface thread only.

#include "controls/ColorStatic.h"
#include "controls/LoggerTabPage.h"
#include "model/SensorRecord.h"
#include "ui/tools/DlgPrecision.h"

class CDlgGraph;
class CFontHolder;
typedef CTypedPtrArray<CPtrArray, CSensorRecord*> CSensorRecordList;

/// The controls of one reading row, by id; 0 where the row has no such control.
struct MonitorRowIds {
    int caption;   ///< the row's caption ("XX" without a sensor)
    int radio;     ///< the row's Graph choice
    int precision; ///< its "F" button
    int units;     ///< its Units box
    int tiltUnits; ///< its raw tilt unit combo
    int reading;   ///< its reading ("--" without a sensor)
};

/// How a page ends live monitoring when it is destroyed.
enum MonitorStopMode {
    MONITOR_STOP_REQUEST = 0, ///< REQUEST_MONITOR_STOP to the worker, both flags cleared
    MONITOR_STOP_DIRECT = 1,  ///< CLogger::StopMonitor on this thread; the flags are left as they are
};

/// What one monitor page does differently from the others in the protocol.
struct CMonitorPageProfile {
    UINT timerId;                ///< the page's own window timer
    UINT periodMs;               ///< its period
    bool (*startsFor)(int type); ///< logger types the page posts REQUEST_MONITOR_START for; null: every type
    bool busValues;              ///< the page shows the bus sensor list (value count: its size)
    bool tabTest;                ///< leaving acts only when the monitor tab itself was left
    bool waitCursorOnLeave;      ///< the wait cursor shows while the page is left
    DWORD leavePauseMs;          ///< pause when the page is left
    bool keepActiveOnLeave;      ///< the page keeps refreshing after it was left
    MonitorStopMode stopMode;    ///< destroy
    DWORD stopPauseMs;           ///< pause after the stop request at destroy
    bool waitCursorOnDestroy;
    bool copiesThermistor; ///< focus copies the record's thermistor corrections into the logger's conversion
    bool connectionTest;   ///< focus does nothing without a connected logger whose pages are set up
};

class CMonitorTabPage : public CLoggerTabPage {
    DECLARE_DYNAMIC(CMonitorTabPage)
public:
    enum { IDC_ACTIVITY = 1009, kTabIndex = 1 };
    /// The lamp's colours (COLORREF).
    static constexpr COLORREF kLampFocus = 0x241CED;   ///< red: the page got the focus
    static constexpr COLORREF kLampRefresh = 0x99F8F9; ///< pale yellow: the rows were refreshed
    static constexpr COLORREF kLampReading = 0x40FF00; ///< green: a reading arrived

    CMonitorTabPage(UINT nIDTemplate, const CMonitorPageProfile& profile, CWnd* pParent = nullptr);
    /// A page not built yet: an empty page that takes no part in the protocol (only its lamp answers).
    explicit CMonitorTabPage(UINT nIDTemplate, CWnd* pParent = nullptr);

    /// Turns the activity lamp to crColor when the page has one (its control exists). The main dialog calls it with
    /// green for every monitor reading.
    void ShowActivity(COLORREF crColor)
    {
        if (m_staticAct.GetSafeHwnd())
            m_staticAct.SetBkColor(crColor);
    }

    /// Redraws the visible rows from the reading texts (the timer's work).
    virtual void RefreshReadings() {}
    /// Row captions and which row controls can be used.
    virtual void RefreshRowLabels() {}
    /// Copies the visible rows' Units boxes into their sensors' m_MonitorUnitsOn.
    virtual void StoreUnitsToggles() {}

    CColorStatic m_staticAct; ///< the activity lamp "Act"
    int m_bPageActive = 0;    ///< 1 while the page has the focus: the timer refreshes only then
    int m_nFirstRow = 0;      ///< list index of the sensor in the first row
    CDlgPrecision m_dlgPrecision;
    const CMonitorPageProfile m_profile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    /// The page's own steps of the focus, after the common ones: resets before monitoring starts (step 5) ...
    virtual void OnFocusReset() {}
    /// ... and its further settings after RefreshRowLabels (step 9).
    virtual void OnFocusShown() {}
    /// What the page stores when it is left, after StoreUnitsToggles and the pause.
    virtual void OnLeaveStore() {}

    /// The list the page shows: the current sensor list, or the bus sensor list.
    CSensorRecordList& Sensors() const;
    /// Sensor i of that list, or null outside it.
    CSensorRecord* SensorAt(int i) const;
    int SensorCount() const;
    /// The connected logger's type.
    int DeviceType() const;
    /// CLogger::FormatReading of reading text `textIndex` for sensor; "--" without a sensor.
    CString ReadingFor(int textIndex, const CSensorRecord* sensor) const;
    /// The precision hand-off: the sensor's digits and mode into the dialog, back after IDOK. TRUE after IDOK.
    BOOL RunPrecision(CSensorRecord* sensor);
    /// The graph hand-off: runs graph modally on list with the logger's graph channel := channel.
    void RunGraph(CDlgGraph& graph, CSensorRecordList& list, int channel);
    /// Whether the live monitor runs (the application's flag).
    BOOL MonitoringRuns() const;
    /// The live monitor is over (the logger was stopped without another page): both flags cleared, so the next focus
    /// of a monitor page starts it again and no page sends a second stop.
    void MonitoringEnded();
    /// A check box, or null.
    CButton* Button(int id) const;
    void EnableControl(int id, BOOL bEnable);
    BOOL IsChecked(int id) const;
    void SetChecked(int id, BOOL bChecked);

    // ---- Rows of a page: the control ids of row k at index k of the page's tables --------------------------------
    /// A row without a sensor: its caption "XX", its Graph choice cleared and greyed, its "F", Units and tilt unit
    /// greyed, its reading "--".
    void ShowEmptyRow(const MonitorRowIds& row);
    /// A row with a sensor: the caption, the Graph choice usable, "F" usable when precision, Units usable when units
    /// and checked when checked, the raw tilt unit usable when Units is not.
    void ShowSensorRow(const MonitorRowIds& row, const CString& caption, BOOL precision, BOOL units, BOOL checked);
    /// What a row of a vibrating-wire or thermistor channel offers: a gauge "F" and Units with its engineering
    /// conversion, a thermistor Units alone, any other kind neither.
    static void ChannelRowChoices(const CSensorRecord& sensor, BOOL* pPrecision, BOOL* pUnits);
    /// The Units boxes unitsIds[0 .. rows) into the sensors of list index m_nFirstRow + k; rows without a sensor are
    /// passed over.
    void StoreRowUnits(const int* unitsIds, int rows);
    /// The refresh of a page whose rows show list index m_nFirstRow + k: the Units boxes stored, the lamp pale
    /// yellow, and each row's reading (readingIds[k]) set.
    void RefreshRows(const int* readingIds, int rows);
    // ---- The raw tilt unit combos: "Sine" and "Degrees", kept as 0 and 1 by the settings and the records ---------
    /// Fills a raw tilt unit combo with its two units.
    static void FillTiltUnits(CComboBox& combo);
    /// The unit the combo shows: 1 for "Degrees", else 0 (sine).
    static int TiltUnitOf(CComboBox& combo);
    /// Shows unit `unit` in the combo: "Degrees" for 1, "Sine" for any other value.
    static void ShowTiltUnit(CComboBox& combo, long unit);
    /// Checks radioIds[0] when none of radioIds[0 .. rows) is checked.
    void DefaultGraphChoice(const int* radioIds, int rows);
    /// Sets font on the controls ids[0 .. count).
    void SetControlsFont(const int* ids, int count, CFontHolder& font, BOOL bRedraw);
    /// The row k whose ids[k] is id, -1 when none.
    static int RowOf(UINT id, const int* ids, int rows);
    /// The "F" button of row RowOf(id, precisionIds, rows): the precision dialog on the sensor of list index
    /// m_nFirstRow + row. TRUE after IDOK.
    BOOL RunRowPrecision(UINT id, const int* precisionIds, int rows);

private:
    void FocusSteps();
    void StartMonitoring();
    void LeavePage();
    BOOL m_bLeft = TRUE;            ///< the page was left since its last focus (leaving acts once)
    BOOL m_bStartedMonitor = FALSE; ///< this page started the running monitor
    BOOL m_bInFocus = FALSE;        ///< the focus steps run (a notice they show gives the focus back)
    BOOL m_bProtocol = TRUE;        ///< the page follows the protocol (FALSE: a page not built yet)
};
