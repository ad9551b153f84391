#pragma once
// CDlgGraph: the live graph window (dialog 138 "Graph"). A monitor page opens it modally on one sensor while the
// logger is in live-monitor mode. Every 2 s (timer 5) it takes the sensor's reading text from the CLogger, turns it
// into a value (engineering units by the sensor's calibration where the sensor asks for it) or an error text, keeps
// the points in three buffers of its own (time, raw value, converted value; at most 3600 points, the 2-hour span) and
// hands them to its graph control, which it paints into its client area. "Settings" opens CDlgGraphOptions.
//
// What the opener sets before DoModal: m_pLogger, m_pSensors (the sensor list whose indices the page's rows use) and
// the current record's m_nGraphChannel (the sensor's index in that list and in the reading texts).
//
// Threads: the user-interface thread only. The reading texts are written by the worker: the window takes a copy of
// the one it needs (CLogger::GetReadingText) and never writes them.

#include <memory>

#include "controls/FontHolder.h"
#include "controls/IconButton.h"
#include "graph/DlgGraphOptions.h"
#include "graph/QORGraph.h"
#include "logger/Logger.h"
#include "persist/IniFile.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CDlgGraph : public CDialog {
    DECLARE_DYNCREATE(CDlgGraph)
public:
    enum { IDD = 138 };
    enum { IDC_SCALE = 1062, IDC_READING = 1063, IDC_SETTINGS = 1075 };
    enum { kTimerId = 5, kTimerMs = 2000 };
    enum { kBufferSize = 3700, kMaxPoints = 3600, kOpeningPoints = 150 };
    enum { kScaleMin = 10000, kScaleMax = 10100, kScaleStart = 10070 };

    explicit CDlgGraph(CWnd* pParent = nullptr);
    ~CDlgGraph() override;

    /// Empties the buffers (they are allocated once and kept; the plot lets go of them first).
    void ResetBuffers();
    void FreeBuffers();
    /// The converted value of a reading of the graphed sensor and its unit text.
    CString ConvertReading(double v, double& e);
    /// The leading decimal number of the text; FALSE (and 0) when the text does not begin with one.
    static BOOL ParseReading(const CString& text, double* pValue);
    /// Whether a logger type's linked-temperature and thermistor readings are resistances.
    static bool ReportsResistance(int deviceType);
    /// The channels a logger type (in its hardware variant) lets the graph show: -1 when it sets no limit.
    static int ChannelLimit(int deviceType, int variant, int sensors);
    void SetupGraph();
    void UpdatePlot();
    void RefreshGraph();
    /// The graphed channel's reading text as this step sees it (load-cell and bus-mode rules included).
    CString ReadingText(int nChannel) const;
    /// The span in points that the buffers may hold: the record's m_nGraphPoints, within 1 .. kMaxPoints.
    int SpanPoints() const;

    CIniFile m_iniProps;                    ///< never opened: the graph starts from its property defaults
    std::unique_ptr<double[]> m_pTimes;     ///< kBufferSize: seconds since 1970 (UTC)
    std::unique_ptr<double[]> m_pRawValues; ///< kBufferSize: the readings as parsed (tilt in degrees, see OnTimer)
    std::unique_ptr<double[]> m_pEngValues; ///< kBufferSize: the readings after ConvertReading
    int m_nCount = 0;
    CString m_strUnits = L"EngUnits";
    CLogger* m_pLogger = nullptr;            ///< set by the opener; not owned
    CSensorRecordList* m_pSensors = nullptr; ///< set by the opener; not owned
    CDlgGraphOptions m_dlgOptions;
    CQORGraph m_graph;
    CRect m_rcGraph;
    COLORREF m_crBackground = 0xFFFFFF;
    CFontHolder m_font;
    BOOL m_bUpdating = FALSE;
    BOOL m_bFlatRange = FALSE;
    BOOL m_bFullRepaint = FALSE;
    CStatic m_staticReading;
    CString m_strReading;
    CSliderCtrl m_sliderScale;
    CIconButton m_btnSettings;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnSettings();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    CSensorRecord* GraphedSensor() const;
    int Channel() const;
    void ReadingStep();
    void ErrorStep(const CString& text);
    /// The error text a value fails its sensor's range check with, or empty when it passes.
    CString RangeError(double v) const;
    void StorePoint(int i, double v);
    void PaintGraph(CDC* pDC);
    bool LayoutOutgrown(CDC* pDC);
    double LinkedTemperature(const CSensorRecord& s, bool bResistance);
    CString UnitName(const CCalibrationRecord& cal) const;
    void ApplyTemperatureUnit(double& e, CString& unit) const;

    int m_nLaidOutLabelWidth = 0; ///< pixels the last direct paint left for the y tick labels
    CThermistor m_thermLinked; ///< temperature of linked channels: the logger's converter with the record's corrections
    CThermistor m_thermChannel; ///< thermistor channels: the logger's converter
};
