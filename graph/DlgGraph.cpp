/*
 * Polls the text of one channel's reading on a timer, turns it into a number, checks it against
 * the range of the sensor's type, converts it to the chosen unit and plots it against time. A good
 * reading passes from OnTimer through ReadingStep and StorePoint into three parallel buffers, and
 * RefreshGraph then attaches them to the plot and paints. A bad one goes to ErrorStep, which
 * empties the series and blocks painting until the next good reading. The plot works on pointers
 * into the buffers, so it must let go of them before they are emptied or freed. Channel, point
 * count, axis choices and error flag live in the logger's current record, through which the
 * settings dialog returns its choices.
 */
#include "graph/DlgGraph.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/Gdi.h"
#include "platform/Time.h"
#include "platform/Window.h"

#include "model/LoggerModels.h"

IMPLEMENT_DYNCREATE(CDlgGraph, CDialog)

namespace {

const double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// A point count that matches no span is labelled with the text of span 1.
const wchar_t* SpanLabel(int nPoints)
{
    const int nIndex = CDlgGraphOptions::SpanIndexOf(nPoints);
    return CDlgGraphOptions::SpanText(nIndex >= 0 ? nIndex : 1);
}

} // namespace

// True means that thermistor values arrive in ohms and must pass through OhmsToCelsius; otherwise
// the conversions below take them as degrees Celsius already.
bool CDlgGraph::ReportsResistance(int nType)
{
    return LoggerModel(nType).graphThermistorInOhms;
}

// The result is an exclusive upper bound for the channel: with 4, channels 0 to 3 can be graphed.
// -1 means that the model sets no bound, and OnInitDialog then skips the upper check.
int CDlgGraph::ChannelLimit(int nType, int nModelVariant, int nSensors)
{
    const int n = LoggerModel(nType, nModelVariant).graphChannels;
    if (n == CLoggerModel::kGraphEverySensor)
        return nSensors;
    return n > 0 ? n : -1;
}

BEGIN_MESSAGE_MAP(CDlgGraph, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CDlgGraph::IDC_SETTINGS, &CDlgGraph::OnSettings)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgGraph::CDlgGraph(CWnd* pParent) : CDialog(IDD, pParent), m_dlgOptions(nullptr)
{
    m_font.SetFont(L"", 16);
}

CDlgGraph::~CDlgGraph()
{
    // The buffers go while m_graph still has its plots, because FreeBuffers first makes the graph
    // drop its pointers into them.
    FreeBuffers();
    m_iniProps.Close(FALSE);
    m_graph.DeleteAllPlots();
}

void CDlgGraph::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_READING, m_staticReading);
    // The control is bound twice: as a window for its font, and as text so that UpdateData(FALSE)
    // shows m_strReading.
    DDX_Text(pDX, IDC_READING, m_strReading);
    DDX_Control(pDX, IDC_SCALE, m_sliderScale);
    DDX_Control(pDX, IDC_SETTINGS, m_btnSettings);
}

// ---- Buffers

void CDlgGraph::ResetBuffers()
{
    // The plot points into the buffers: it lets go before they are emptied, so no paint reads a stale series.
    m_graph.RemovePlotData(-1);
    // The arrays are allocated once and reused by later resets. Their contents start undefined;
    // only the first m_nCount entries are valid.
    if (!m_pTimes) {
        m_pTimes.reset(new double[kBufferSize]);
        m_pRawValues.reset(new double[kBufferSize]);
        m_pEngValues.reset(new double[kBufferSize]);
    }
    m_nCount = 0;
}

void CDlgGraph::FreeBuffers()
{
    m_graph.RemovePlotData(-1);
    m_pTimes.reset();
    m_pRawValues.reset();
    m_pEngValues.reset();
    m_nCount = 0;
}

// The clamp keeps at least one point, so ReadingStep can address the newest one at m_nCount - 1
// even when the record holds 0.
int CDlgGraph::SpanPoints() const
{
    const int n = m_pLogger ? m_pLogger->m_CurrentRecord.m_nGraphPoints : kOpeningPoints;
    return std::clamp(n, 1, (int)kMaxPoints);
}

// ---- Channel and sensor

int CDlgGraph::Channel() const
{
    return m_pLogger ? m_pLogger->m_CurrentRecord.m_nGraphChannel : 0;
}

// Null when there is no sensor list or the channel lies outside it. RangeError turns that into
// SENSOR_ERR, so such a channel stores no points.
CSensorRecord* CDlgGraph::GraphedSensor() const
{
    const int ch = Channel();
    if (!m_pSensors || ch < 0 || ch >= m_pSensors->GetSize())
        return nullptr;
    return m_pSensors->GetAt(ch);
}

// Without load cells the text comes from the logger's list at nChannel. With them it is formatted
// from the load-cell arrays for the graphed sensor, so nChannel must be the record's graph
// channel, as both callers pass it.
CString CDlgGraph::ReadingText(int nChannel) const
{
    if (!m_pLogger)
        return CString();
    const CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
    if (!rec.LoadCellOn) {
        // With 8 entries in m_CurrentSensors, channel 2 in bus mode reads text 10.
        int nIndex = nChannel;
        if (m_pLogger->GetDeviceType() == DEVICE_VQ3810 && rec.m_nMonitorBusMode == 1)
            nIndex += (int)m_pLogger->m_CurrentSensors.GetSize(); // the bus texts follow the analog ones
        return m_pLogger->GetReadingText(nIndex);                 // empty outside the texts
    }
    const CSensorRecord* s = GraphedSensor();
    CString text = L"----";
    // A tag of 10 or more, or another sensor type, leaves the dashes, which ReadingStep takes as
    // no reading.
    if (s && s->LCtag < 10) {
        if (s->SensorType == SENSOR_VW)
            text.Format(L"%.6f", m_pLogger->m_adLoadCellVW[s->LCtag]);
        else if (s->SensorType == SENSOR_THERMISTOR)
            text.Format(L"%.6f", m_pLogger->m_adLoadCellTemp[s->LCtag]);
    }
    return text;
}

// Reads the number at the start of the text and ignores what follows it, so "12.5 B" gives 12.5.
// When no number is found the result is FALSE and *pValue becomes 0, replacing whatever the caller
// had stored there.
BOOL CDlgGraph::ParseReading(const CString& text, double* pValue)
{
    const wchar_t* p = text.GetString();
    wchar_t* end = nullptr;
    const double v = wcstod_c(p, &end);
    const BOOL bOk = end && end != p;
    if (pValue)
        *pValue = bOk ? v : 0.0;
    return bOk;
}

// ---- Start-up

BOOL CDlgGraph::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnSettings.SetFlat(FALSE, TRUE);
    m_staticReading.SetFont(&m_font.m_font);
    // Without a logger neither timer nor plot is set up, and the dialog stays empty.
    if (!m_pLogger)
        return TRUE;
    CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
    // ReadingStep stores points only while this flag is set; OnSettings clears it for the time its
    // dialog is open.
    m_pLogger->m_bMonitorMode.store(TRUE);

    const int nSensors = m_pSensors ? (int)m_pSensors->GetSize() : 0;
    const int nLimit = ChannelLimit(m_pLogger->GetDeviceType(), rec.m_Variant, nSensors);
    // The channel kept in the record may not exist for this model or sensor list; channel 0 then
    // takes its place.
    if (rec.m_nGraphChannel < 0 || (nLimit >= 0 && rec.m_nGraphChannel >= nLimit))
        rec.m_nGraphChannel = 0;

    // Two copies serve two purposes: m_thermLinked, with the record's resistance settings,
    // converts the linked channel used for compensation, while m_thermChannel keeps the logger's
    // own settings for a graphed thermistor. Their m_nType is set just before each use.
    m_thermLinked = m_pLogger->m_Thermistor;
    m_thermChannel = m_pLogger->m_Thermistor;
    m_thermLinked.m_fSeriesOffset = (float)rec.ShortCircuitResistance;
    m_thermLinked.m_fParallelR = (float)rec.OpenCircuitResistance;
    m_thermLinked.m_fMultiplier = (float)rec.ScalingResistance;

    const CString first = ReadingText(rec.m_nGraphChannel);
    if (first == L"RANGE_ERR" || first == L"----") {
        m_strReading = first;
        UpdateData(FALSE);
        Invalidate(FALSE);
        ResetBuffers();
        m_bFullRepaint = TRUE;
    } else {
        rec.m_bReadingError = FALSE;
        m_bFullRepaint = FALSE;
    }
    m_graph.Initialize(this, &m_rcGraph, 1);
    SetTimer(kTimerId, kTimerMs, nullptr);
    ResetBuffers();
    // The span and both automatic limits start afresh at each opening, replacing what the record
    // held from earlier use.
    rec.m_nGraphPoints = kOpeningPoints;
    rec.m_bGraphAutoMin = TRUE;
    rec.m_bGraphAutoMax = TRUE;
    m_bUpdating = FALSE;
    m_bFlatRange = FALSE;
    // The plot has to exist before RefreshGraph, whose UpdatePlot attaches data to it.
    m_graph.AddPlot(1);
    SetupGraph();
    RefreshGraph();
    m_sliderScale.ShowWindow(SW_SHOW);
    m_sliderScale.SetRange(kScaleMin, kScaleMax, FALSE);
    m_sliderScale.SetPos(kScaleStart);
    if (!rec.m_bReadingError) {
        CClientDC dc(this);
        m_graph.Paint(&dc);
    }
    return TRUE;
}

void CDlgGraph::SetupGraph()
{
    m_crBackground = 0xFFFFFF;
    // Loaded first, so that the background, titles and automatic scaling set below win over the
    // loaded properties.
    m_graph.LoadProperties(&m_iniProps);
    m_graph.SetBackgroundColor(m_crBackground);
    m_graph.m_Footer.Lines.Add(L"Graph");
    m_graph.m_XAxis.Label.DisplayedLabel = L"Time";
    m_graph.m_YAxis[0].Label.DisplayedLabel = L"Sensor Reading";
    m_graph.m_YAxis[0].AxisAutoScaleMin = TRUE;
    m_graph.m_YAxis[0].AxisAutoScaleMax = TRUE;
}

// ---- The reading step

void CDlgGraph::OnTimer(UINT_PTR nIDEvent)
{
    // ReadingStep uses the logger without checking it, so the test is made here.
    if (nIDEvent == kTimerId && m_pLogger)
        ReadingStep();
    CDialog::OnTimer(nIDEvent);
}

// Shows the text in place of a reading and starts the series anew, so points from before and after
// an error are not joined by a line. The error flag makes PaintGraph return at once;
// m_bFullRepaint makes the first paint after the error a direct one with a new layout.
void CDlgGraph::ErrorStep(const CString& text)
{
    m_pLogger->m_CurrentRecord.m_bReadingError = TRUE;
    m_strReading = text;
    UpdateData(FALSE);
    Invalidate(FALSE);
    ResetBuffers();
    m_bFullRepaint = TRUE;
}

// Judges the value as read, before any unit conversion; an empty result means it is accepted. The
// limits themselves pass: for a Modbus sensor 900 is accepted and 900.5 gives RANGE_ERR.
CString CDlgGraph::RangeError(double v) const
{
    const CSensorRecord* s = GraphedSensor();
    if (!s)
        return L"SENSOR_ERR";
    const bool bBeyond900 = v < -900 || v > 900;
    switch (s->SensorType) {
    case SENSOR_VW:
        // Only an exact zero is refused for this type; there is no upper or lower limit.
        return v == 0.0 ? L"RANGE_ERR" : L"";
    case SENSOR_THERMISTOR:
    case SENSOR_BUS_TILT_TEMP:
    case SENSOR_BUS_THERM_ARRAY:
        return v > 10000000.0 ? L"RANGE_ERR" : L"";
    case SENSOR_TILT:
        return v < -90 || v > 90 ? L"RANGE_ERR" : L"";
    case SENSOR_CURRENT_LOOP:
    case SENSOR_LP_ZELK:
    case SENSOR_LP_VQ3930:
    case SENSOR_STRAIN:
    case SENSOR_BUS_PRESSURE:
    case SENSOR_MODBUS:
        return bBeyond900 ? L"RANGE_ERR" : L"";
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        return v < -1 || v > 1 ? L"RANGE_ERR" : L"";
    // The limit of 900 applies to a Modbus parent and to custom types 1 and 2; other custom
    // sensors pass with any value.
    case SENSOR_BUS_CUSTOM:
        return bBeyond900 && (s->CustomSensorParentType == SENSOR_MODBUS || s->CustomSensorType == 1 ||
                              s->CustomSensorType == 2)
                   ? L"RANGE_ERR"
                   : L"";
    default:
        return L"SENSOR_ERR";
    }
}

// Fills entry i of all three buffers but leaves m_nCount to the caller. The raw series holds v as
// read, except for a SENSOR_TILT in user unit 1, where it holds degrees: 0.5 is stored as 30.
void CDlgGraph::StorePoint(int i, double v)
{
    const CSensorRecord* s = GraphedSensor();
    double e = v;
    m_strUnits = ConvertReading(v, e);
    double r = v;
    if (s && s->SensorType == SENSOR_TILT && s->MonitorUserTiltUnits == 1)
        r = std::asin(v) * kRadiansToDegrees;
    m_pRawValues[i] = r;
    m_pEngValues[i] = e;
    if (std::isfinite(e))
        m_strReading.Format(L"%.2f %s", e, m_strUnits.GetString());
    else
        m_strReading = L"----"; // no number to show; the point is a gap in the plot
    // The time is in whole seconds, so two readings within the same second share one x value.
    m_pTimes[i] = (double)CTime::GetCurrentTime().GetTime();
}

void CDlgGraph::ReadingStep()
{
    CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
    const CString t = ReadingText(rec.m_nGraphChannel);
    // Cleared on every step, which lets painting resume after an error; ErrorStep sets it again
    // when this reading is bad too.
    rec.m_bReadingError = FALSE;
    if (t == L"RANGE_ERR") {
        ErrorStep(L"RANGE_ERR");
        return;
    }
    if (t == L"----" || t == L"NAN") {
        ErrorStep(L"----");
        return;
    }
    // While monitoring is off the timer still ticks, but no point is added and the last reading
    // text stays.
    if (m_pLogger->m_bMonitorMode.load()) {
        double v = 0;
        if (!ParseReading(t, &v)) {
            // A text that carries no number (a placeholder before the first reading) is no reading.
            ErrorStep(L"----");
            return;
        }
        const CString error = RangeError(v);
        if (!error.IsEmpty()) {
            ErrorStep(error);
            return;
        }
        if (!m_pTimes)
            ResetBuffers();
        const int nPoints = SpanPoints();
        CGraphAxis& x = m_graph.m_XAxis;
        if (m_nCount < nPoints) {
            const int i = m_nCount;
            StorePoint(i, v);
            x.AxisMinimum = m_pTimes[0];
            // The end of the axis is projected from the latest step, so the whole span is visible
            // while it fills. With 10 points and times 100, 105 and 110, i is 2 and the maximum is
            // 110 + 5 * 7 = 145, where the tenth point is expected.
            if (i > 0)
                x.AxisMaximum = m_pTimes[i] + (m_pTimes[i] - m_pTimes[i - 1]) * (nPoints - 1 - i);
            m_nCount = i + 1;
        } else {
            // The span is full: the entries move down by one, the oldest drops out and the newest
            // goes to the end. The three buffers must shift together, since one index means one
            // reading in all of them.
            std::copy(&m_pTimes[1], &m_pTimes[nPoints], &m_pTimes[0]);
            std::copy(&m_pRawValues[1], &m_pRawValues[nPoints], &m_pRawValues[0]);
            std::copy(&m_pEngValues[1], &m_pEngValues[nPoints], &m_pEngValues[0]);
            m_nCount = nPoints;
            StorePoint(m_nCount - 1, v);
            // The minimum follows in UpdatePlot, which takes m_pTimes[0] after the shift.
            x.AxisMaximum = m_pTimes[m_nCount - 1];
        }
        RefreshGraph();
    }
    UpdateData(FALSE);
}

// ---- Conversion

CString CDlgGraph::UnitName(const CCalibrationRecord& cal) const
{
    // A calibration without its own units is labelled "EU"; otherwise only the output name is
    // wanted, since callers label calibrated values.
    if (!cal.EnableUnits)
        return L"EU";
    CString quantity, input, output;
    m_pLogger->SensorUnitNames(cal, quantity, input, output);
    return output;
}

// Expects e in degrees Celsius: 25 becomes 77 when the logger is set to Fahrenheit, and stays 25
// otherwise.
void CDlgGraph::ApplyTemperatureUnit(double& e, CString& unit) const
{
    if (m_pLogger->m_bFahrenheit.load()) {
        e = e * 1.8 + 32.0;
        // The literal is split because F and C are hexadecimal digits and would otherwise be read
        // as part of the escape.
        unit = L" \x00B0"
               L"F";
    } else {
        unit = L" \x00B0"
               L"C";
    }
}

// Gives the temperature for a calibration in Celsius, whatever unit is displayed. It is 25 when
// compensation is off or the linked channel is outside the sensor list. bResistance says that the
// linked text is in ohms and needs the thermistor's curve.
double CDlgGraph::LinkedTemperature(const CSensorRecord& s, bool bResistance)
{
    if (!s.m_Calibration.EnableTemp || !m_pSensors || s.LinkedChannel < 0 || s.LinkedChannel >= m_pSensors->GetSize())
        return 25.0;
    double t = 25.0;
    ParseReading(m_pLogger->GetReadingText(s.LinkedChannel), &t);
    if (bResistance) {
        m_thermLinked.m_nType = m_pSensors->GetAt(s.LinkedChannel)->ThermType;
        t = m_thermLinked.OhmsToCelsius(t);
    }
    return t;
}

// Returns the unit text and puts the value to show in e. As e starts out equal to v, a case that
// converts nothing shows the reading as it came.
CString CDlgGraph::ConvertReading(double v, double& e)
{
    e = v;
    const CSensorRecord* s = GraphedSensor();
    if (!s || !m_pLogger)
        return CString();
    const CCalibrationRecord& cal = s->m_Calibration;
    const bool bToggle = s->m_MonitorUnitsOn != 0;
    // Calibration needs both the monitor switch and EnableEng; most cases below keep the raw value
    // and unit when one of them is off.
    const bool bEng = bToggle && cal.EnableEng;
    const int nType = m_pLogger->GetDeviceType();
    const bool bLoadCell = m_pLogger->m_CurrentRecord.LoadCellOn != 0;
    CString unit;
    // User unit 0 shows the sine as read and 1 shows the angle, so 1.0 becomes 90 deg. Another
    // setting leaves the value alone and says so in the unit.
    auto tiltRaw = [&]() {
        switch (s->MonitorUserTiltUnits) {
        case 0:
            unit = L" sin";
            break;
        case 1:
            e = std::asin(v) * kRadiansToDegrees;
            unit = L" deg";
            break;
        default:
            unit = L"Units?";
            break;
        }
    };
    // The rules of the vibrating-wire style nodes (pressure and Modbus) at 25 degrees.
    auto nodeRules = [&](const wchar_t* rawUnit) {
        e = v;
        unit = rawUnit;
        if (bEng) {
            e = m_pLogger->CalibrateVW(cal, v, 25.0);
            unit = UnitName(cal);
        }
    };
    switch (s->SensorType) {
    case SENSOR_VW:
        unit = L" B";
        if (bEng) {
            e = m_pLogger->CalibrateVW(cal, v, LinkedTemperature(*s, ReportsResistance(nType)));
            unit = UnitName(cal);
            // With load cells on, v came from the load-cell array, so only the unit name is taken
            // from the calibration.
            if (bLoadCell)
                e = v;
        }
        break;
    case SENSOR_THERMISTOR:
        unit = L" Ohms";
        if (bToggle) {
            // Ohms must become Celsius first, because ApplyTemperatureUnit starts from Celsius.
            if (ReportsResistance(nType)) {
                m_thermChannel.m_nType = s->ThermType;
                e = m_thermChannel.OhmsToCelsius(v);
            }
            ApplyTemperatureUnit(e, unit);
            if (bLoadCell)
                e = v;
        }
        break;
    case SENSOR_CURRENT_LOOP:
        unit = L"mA";
        if (bEng) {
            e = m_pLogger->CalibrateLinearTemp(cal, v, LinkedTemperature(*s, nType == DEVICE_VQ5280));
            unit = UnitName(cal);
        }
        break;
    case SENSOR_TILT:
        // Tested before the monitor switch: without a valid tilt calibration the reading is shown
        // in volts, whatever units were chosen.
        if (!s->TiltCalValid) {
            e = v * m_pLogger->m_CurrentRecord.TiltBitsToVolts;
            unit = L" V";
        } else if (!bToggle) {
            tiltRaw();
        } else if (bEng) {
            e = m_pLogger->CalibrateZeroBased(cal, v);
            unit = UnitName(cal);
        }
        break;
    case SENSOR_LP_ZELK:
    case SENSOR_LP_VQ3930:
    case SENSOR_STRAIN:
        unit = s->SensorType == SENSOR_LP_ZELK ? L"V" : s->SensorType == SENSOR_LP_VQ3930 ? L"%" : L"mV/V";
        if (bEng) {
            e = m_pLogger->CalibrateLinear(cal, v);
            unit = UnitName(cal);
        }
        break;
    case SENSOR_BUS_TILT_A:
    case SENSOR_BUS_TILT_B:
        if (!bToggle) {
            tiltRaw();
        } else if (bEng) {
            e = m_pLogger->CalibrateZeroBased(cal, v);
            unit = UnitName(cal);
        }
        break;
    case SENSOR_BUS_TILT_TEMP:
        ApplyTemperatureUnit(e, unit);
        if (bLoadCell)
            e = v;
        break;
    case SENSOR_BUS_THERM_ARRAY:
        ApplyTemperatureUnit(e, unit);
        break;
    case SENSOR_BUS_PRESSURE:
        nodeRules(L" Psi");
        break;
    case SENSOR_MODBUS:
        nodeRules(L" U");
        break;
    case SENSOR_BUS_CUSTOM:
        if (s->CustomSensorParentType == SENSOR_MODBUS)
            nodeRules(L" U");
        switch (s->CustomSensorType) {
        case 1:
            nodeRules(L" Psi");
            break;
        case 2:
            ApplyTemperatureUnit(e, unit);
            break;
        case 3:
            e = v;
            unit = L" V";
            break;
        default:
            unit = L" XX";
            break;
        }
        break;
    default:
        break;
    }
    return unit;
}

// ---- Plotting and painting

void CDlgGraph::UpdatePlot()
{
    CClientDC dc(this);
    CGraphAxis& x = m_graph.m_XAxis;
    CGraphAxis& y = m_graph.m_YAxis[0];
    // The trackbar holds the factor times 10000, so position 10500 gives 1.05. Before the control
    // has a window f is 0, which fails the test and leaves the factor as it was.
    const double f = m_sliderScale.m_hWnd ? m_sliderScale.GetPos() / 10000.0 : 0.0;
    if (f >= 1.0 && f <= 1.2)
        y.AutoScaleFactor = f;
    const int nPoints = m_pLogger ? m_pLogger->m_CurrentRecord.m_nGraphPoints : kOpeningPoints;
    x.Label.LabelAddUnitsString = FALSE;
    x.SetLabelText(CString(L"Time (Range = ") + SpanLabel(nPoints) + L")", L"Date");
    m_graph.RemovePlotData(-1);
    // A line needs two points; until then the plot stays without data.
    if (m_nCount > 1 && m_pTimes) {
        const CSensorRecord* s = GraphedSensor();
        const double* series = s && s->m_MonitorUnitsOn ? m_pEngValues.get() : m_pRawValues.get();
        y.SetLabelText(L"Sensor Reading", m_strUnits);
        m_graph.SetPlotData(&dc, 0, 0, 0, m_pTimes.get(), series, m_nCount, FALSE);
        x.Units.UnitsAuto = FALSE;
        x.Units.UnitsFormat = 5;
        // Automatic scaling would override the maximum that ReadingStep projects and remove the
        // room kept for points to come.
        x.AxisAutoScaleMin = FALSE;
        x.AxisAutoScaleMax = FALSE;
        x.AxisMinimum = m_pTimes[0];
        x.RangeSet = TRUE;
        x.Center.CenterGraph = FALSE;
        const bool bConstant = std::all_of(series, series + m_nCount, [&](double v) { return v == series[0]; });
        // A constant series has no height to scale to, so it gets a band of 2 on either side: 7.5
        // is drawn between 5.5 and 9.5. This happens only when both limits are automatic, so
        // limits fixed by the user stand.
        if (bConstant && y.AxisAutoScaleMin && y.AxisAutoScaleMax) {
            m_bFlatRange = TRUE;
            y.AxisAutoScaleMin = FALSE;
            y.AxisAutoScaleMax = FALSE;
            y.AxisMinimum = series[0] - 2.0;
            y.AxisMaximum = series[0] + 2.0;
        } else if (!bConstant && m_bFlatRange) {
            // m_bFlatRange shows that automatic scaling was switched off by the band above and not
            // by the user, so it may be switched on again.
            m_bFlatRange = FALSE;
            y.AxisAutoScaleMin = TRUE;
            y.AxisAutoScaleMax = TRUE;
        }
    }
}

void CDlgGraph::PaintGraph(CDC* pDC)
{
    // Nothing is drawn during a drag, while UpdatePlot is changing the plot, or while an error
    // text stands in for the reading.
    if (m_graph.m_bDragging || m_bUpdating || (m_pLogger && m_pLogger->m_CurrentRecord.m_bReadingError))
        return;
    if (m_bFullRepaint || LayoutOutgrown(pDC)) {
        m_graph.Paint(pDC);
        // Taken after the direct paint, as the label width that LayoutOutgrown compares later
        // labels with.
        m_nLaidOutLabelWidth = m_graph.m_YAxis[0].Units.UnitsExtent.cx;
        m_bFullRepaint = FALSE;
    } else {
        m_graph.PaintBuffered(pDC);
    }
}

bool CDlgGraph::LayoutOutgrown(CDC* pDC)
{
    // The buffered paint keeps the layout of the last direct one; when the readings have moved into values whose tick
    // labels are wider than the space that layout left, the graph is laid out again so the labels stay clear of the
    // axis title.
    CGraphAxis& y = m_graph.m_YAxis[0];
    // Scaling comes first, so that the labels measured next belong to the present readings.
    y.AutoScale();
    return y.MeasureUnits(pDC).cx > m_nLaidOutLabelWidth;
}

void CDlgGraph::RefreshGraph()
{
    // Keeps a paint that arrives during the update from drawing a half-changed plot.
    m_bUpdating = TRUE;
    UpdatePlot();
    m_bUpdating = FALSE;
    // Runs OnSize at once to set the graph's rectangle before painting. The zero sizes do no harm
    // there, because OnSize measures the client area itself.
    SendMessage(WM_SIZE, 0, 0);
    CClientDC dc(this);
    PaintGraph(&dc);
}

void CDlgGraph::OnPaint()
{
    // Constructing this validates the update region; without it WM_PAINT would keep coming. The
    // drawing uses the client DC instead, which is not clipped to that region.
    CPaintDC paintDC(this);
    CClientDC dc(this);
    PaintGraph(&dc);
}

void CDlgGraph::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    CRect client;
    GetClientRect(&client);
    // A window without area keeps the last rectangle.
    if (client.Width() == 0 || client.Height() == 0)
        return;
    // The graph reaches 8 pixels beyond the right edge; it lies between the caption row (the OK) and the rows of the
    // reading, Settings and the trackbar, so no control covers the plot or its time axis. Without those rows it
    // leaves 20 pixels at the bottom.
    int top = 0, bottom = client.Height() - 20;
    auto edgeOf = [this](int id, bool lower, int& edge) {
        CWnd* ctl = GetDlgItem(id);
        // A missing or hidden control leaves the default edge. The style bit is tested because it
        // holds even while the dialog itself is not yet visible.
        if (!ctl || !(ctl->GetStyle() & WS_VISIBLE))
            return;
        CRect r;
        ctl->GetWindowRect(&r);
        ScreenToClient(&r);
        edge = lower ? r.bottom + 1 : r.top - 1;
    };
    edgeOf(IDOK, true, top);
    edgeOf(IDC_READING, false, bottom);
    // The graph keeps a height of at least one pixel: with top 25 and bottom 10 it ends at 26.
    m_rcGraph = CRect(0, top, client.Width() + 8, std::max(top + 1, bottom));
    CClientDC dc(this);
    m_graph.SetGraphRect(&dc, m_rcGraph, FALSE);
}

void CDlgGraph::OnDestroy()
{
    CDialog::OnDestroy();
    KillTimer(kTimerId);
}

// ---- Settings

namespace {

// An axis limit as the axis's tick labels write it ("996.89", not "996.891757696127"): the settings dialog offers
// the limits the user sees. A format without a number (times) keeps the value.
double AsTheTicksShow(CGraphAxis& axis, double v)
{
    const CString text = axis.FormatValue(v);
    wchar_t* end = nullptr;
    const double shown = std::wcstod(text.GetString(), &end);
    // The whole text must be a number: "12:30" stops at the colon, so v is returned unchanged.
    return !text.IsEmpty() && end && *end == 0 && std::isfinite(shown) ? shown : v;
}

} // namespace

void CDlgGraph::OnSettings()
{
    if (!m_pLogger)
        return;
    CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
    CGraphAxis& y = m_graph.m_YAxis[0];
    // The modal dialog's loop still dispatches the timer; clearing the flag keeps new points from
    // moving the axes meanwhile.
    m_pLogger->m_bMonitorMode.store(FALSE);
    rec.m_dGraphMin = AsTheTicksShow(y, y.AxisMinimum);
    rec.m_dGraphMax = AsTheTicksShow(y, y.AxisMaximum);
    m_dlgOptions.m_pLogger = m_pLogger;
    m_dlgOptions.m_nChannel = rec.m_nGraphChannel;
    m_dlgOptions.m_pSensors = m_pSensors;
    if (m_dlgOptions.DoModal() == IDOK) {
        // The limits now come from the dialog. If the flag stayed set, the next varying reading
        // would make UpdatePlot switch automatic scaling back on over them.
        m_bFlatRange = FALSE;
        y.AxisAutoScaleMin = rec.m_bGraphAutoMin;
        y.AxisAutoScaleMax = rec.m_bGraphAutoMax;
        y.RangeSet = TRUE;
        y.SetRange(rec.m_dGraphMin, rec.m_dGraphMax);
        // A shorter span restarts the series instead of trimming it: 60 points held with a new
        // span of 30 are dropped. A longer span keeps them and goes on filling.
        if (m_nCount > SpanPoints())
            ResetBuffers();
    }
    // Reached after Cancel as well as OK, so monitoring resumes either way.
    m_pLogger->m_bMonitorMode.store(TRUE);
}
