#include "ui/monitor/DlgTabMonitor.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "platform/Clock.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabMonitor, CMonitorTabPage)

const int CDlgTabMonitor::kCaptionIds[kRows] = {1004, 1007, 1012, 1015, 1018};
const int CDlgTabMonitor::kReadingIds[kRows] = {1002, 1006, 1011, 1014, 1017};
const int CDlgTabMonitor::kUnitsIds[kRows] = {1003, 1008, 1013, 1016, 1019};
const int CDlgTabMonitor::kRadioIds[kRows] = {1055, 1056, 1057, 1058, 1059};
const int CDlgTabMonitor::kPrecisionIds[kRows] = {1060, 1061, 1062, 1054, 1063};

namespace {

constexpr DWORD kGroupCommandPauseMs = 100; // after "#", after "# 20" and after the start request
const TCHAR kGroupLetters[] = _T("ABCD");
constexpr int kGroups = 4;

const CMonitorPageProfile kProfile = {
    CDlgTabMonitor::kTimerId,
    CDlgTabMonitor::kTimerPeriodMs,
    &CDlgTabMonitor::StartsMonitorFor,
    false, // the current sensor list
    true,  // tab test
    true,  // wait cursor on leave
    2000,  // ms pause on leave
    false,
    MONITOR_STOP_REQUEST,
    0,
    true, // wait cursor on destroy
    true, // thermistor corrections
    true, // connection test
};

} // namespace

BEGIN_MESSAGE_MAP(CDlgTabMonitor, CMonitorTabPage)
ON_BN_CLICKED(CDlgTabMonitor::IDC_PAGE_UP, &CDlgTabMonitor::OnBnClickedPageUp)
ON_BN_CLICKED(CDlgTabMonitor::IDC_PAGE_DOWN, &CDlgTabMonitor::OnBnClickedPageDown)
ON_BN_CLICKED(CDlgTabMonitor::IDC_GRAPH, &CDlgTabMonitor::OnBnClickedGraph)
ON_CONTROL_RANGE(BN_CLICKED, 1060, 1063, &CDlgTabMonitor::OnBnClickedPrecision)
ON_CONTROL_RANGE(BN_CLICKED, 1054, 1054, &CDlgTabMonitor::OnBnClickedPrecision)
ON_CBN_SELCHANGE(CDlgTabMonitor::IDC_GROUP, &CDlgTabMonitor::OnCbnSelchangeGroup)
END_MESSAGE_MAP()

CDlgTabMonitor::CDlgTabMonitor(CWnd* pParent) : CMonitorTabPage(IDD, kProfile, pParent) {}

void CDlgTabMonitor::DoDataExchange(CDataExchange* pDX)
{
    CMonitorTabPage::DoDataExchange(pDX);
    for (int k = 0; k < kRows; ++k) {
        DDX_Control(pDX, kCaptionIds[k], m_staticCaption[k]);
        DDX_Control(pDX, kReadingIds[k], m_staticReading[k]);
        DDX_Control(pDX, kUnitsIds[k], m_btnUnits[k]);
        DDX_Control(pDX, kRadioIds[k], m_radioGraph[k]);
        DDX_Control(pDX, kPrecisionIds[k], m_btnPrecision[k]);
    }
    DDX_Control(pDX, IDC_PAGE_UP, m_btnPageUp);
    DDX_Control(pDX, IDC_PAGE_DOWN, m_btnPageDown);
    DDX_Control(pDX, IDC_GRAPH, m_btnGraph);
    DDX_Control(pDX, IDC_GROUP, m_comboGroup);
}

BOOL CDlgTabMonitor::OnInitDialog()
{
    CMonitorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnPageUp, &m_btnPageDown, &m_btnGraph})
        b->SetFlat(FALSE, TRUE);
    for (CIconButton& b : m_btnPrecision)
        b.SetFlat(FALSE, TRUE);
    // The taller screen's resource library: the group combo takes the small font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle())
        m_comboGroup.SendMessage(WM_SETFONT, (WPARAM)m_fontCombo.m_font.GetSafeHandle(), TRUE);
    SetControlsFont(kReadingIds, kRows, m_fontReading, TRUE);
    DefaultGraphChoice(kRadioIds, kRows);
    return TRUE;
}

// ---- Names --------------------------------------------------------------------------------------------------------

bool CDlgTabMonitor::StartsMonitorFor(int type)
{
    return LoggerModel(type).monitorStartsOnMonitorPage;
}

bool CDlgTabMonitor::ThermistorUnitsInRow2(int type)
{
    return LoggerModel(type).thermistorUnitsInMonitorRow2;
}

bool CDlgTabMonitor::ShowsGroupsOfTen(int type)
{
    return LoggerModel(type).sensorGroupsOfTen;
}

CString CDlgTabMonitor::SensorNameForIndex(int deviceType, int i)
{
    CString name;
    if (ShowsGroupsOfTen(deviceType)) {
        const int group = i < 0 ? 0 : (i / kGroupSize < kGroups ? i / kGroupSize : kGroups - 1);
        name.Format(_T("%c%d "), kGroupLetters[group], i - group * kGroupSize + 1);
    } else {
        name.Format(_T("%d "), i + 1);
    }
    return name;
}

CString CDlgTabMonitor::RowCaption(int deviceType, int i, const CSensorRecord& sensor)
{
    CString label = sensor.SensorLabel;
    if (label.IsEmpty()) {
        switch (sensor.SensorType) {
        case SENSOR_VW:
            label = _T("VW Sensor");
            break;
        case SENSOR_CURRENT_LOOP:
            label = _T("420 Sensor");
            break;
        case SENSOR_THERMISTOR:
            label = _T("TH Sensor");
            break;
        default:
            break;
        }
    }
    return SensorNameForIndex(deviceType, i) + label;
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

void CDlgTabMonitor::RefreshRowLabels()
{
    const int type = DeviceType();
    for (int k = 0; k < kRows; ++k) {
        const CSensorRecord* s = SensorAt(m_nFirstRow + k);
        const MonitorRowIds row = {kCaptionIds[k], kRadioIds[k], kPrecisionIds[k], kUnitsIds[k], 0, 0};
        if (!s) {
            ShowEmptyRow(row);
            continue;
        }
        BOOL precision = FALSE, units = FALSE, checked = FALSE;
        switch (s->SensorType) {
        case SENSOR_VW:
        case SENSOR_CURRENT_LOOP:
            precision = units = s->m_Calibration.EnableEng == 1;
            checked = units && s->m_MonitorUnitsOn;
            break;
        case SENSOR_THERMISTOR:
            units = k != 1 || ThermistorUnitsInRow2(type);
            checked = s->m_MonitorUnitsOn;
            break;
        default:
            break;
        }
        ShowSensorRow(row, RowCaption(type, m_nFirstRow + k, *s), precision, units, checked);
    }
}

void CDlgTabMonitor::RefreshReadings()
{
    RefreshRows(kReadingIds, kRows);
    UpdateData(FALSE);
}

void CDlgTabMonitor::StoreUnitsToggles()
{
    StoreRowUnits(kUnitsIds, kRows);
}

// ---- Focus and leaving --------------------------------------------------------------------------------------------

void CDlgTabMonitor::OnFocusReset()
{
    m_pLogger->m_bMonitorPick = 0; // the worker monitors the group shown
    m_nFirstRow = 0;
    for (CButton& b : m_btnUnits)
        b.SetCheck(BST_UNCHECKED);
    m_btnPageUp.EnableWindow(FALSE);
    m_btnPageDown.EnableWindow(SensorCount() > kRows);
}

void CDlgTabMonitor::OnFocusShown()
{
    m_comboGroup.ResetContent();
    const int n = SensorCount();
    for (int g = 0; g < kGroups && (g == 0 || n > g * kGroupSize); ++g)
        m_comboGroup.AddString(CString(kGroupLetters[g]));
    m_comboGroup.SetCurSel(0);
    m_comboGroup.ShowWindow(ShowsGroupsOfTen(DeviceType()) ? SW_SHOW : SW_HIDE);
}

void CDlgTabMonitor::OnLeaveStore()
{
    m_pLogger->m_nMonitorGroup = m_nFirstRow;
}

// ---- Paging and groups --------------------------------------------------------------------------------------------

void CDlgTabMonitor::OnBnClickedPageUp()
{
    if (m_nFirstRow > 0) {
        --m_nFirstRow;
        RefreshRowLabels();
        RefreshReadings();
        m_btnPageDown.EnableWindow(TRUE);
    }
    if (m_nFirstRow == 0)
        m_btnPageUp.EnableWindow(FALSE);
    ShowGroupOfFirstRow();
}

void CDlgTabMonitor::OnBnClickedPageDown()
{
    if (SensorCount() - kRows > m_nFirstRow) {
        ++m_nFirstRow;
        RefreshRowLabels();
        RefreshReadings();
        m_btnPageUp.EnableWindow(TRUE);
    }
    if (SensorCount() - kRows <= m_nFirstRow)
        m_btnPageDown.EnableWindow(FALSE);
    ShowGroupOfFirstRow();
}

void CDlgTabMonitor::ShowGroupOfFirstRow()
{
    const int group = m_nFirstRow / kGroupSize < kGroups ? m_nFirstRow / kGroupSize : kGroups - 1;
    m_comboGroup.SelectString(-1, CString(kGroupLetters[group]));
}

void CDlgTabMonitor::OnCbnSelchangeGroup()
{
    const int sel = m_comboGroup.GetCurSel();
    int group = 0;
    if (sel >= 0) {
        CString letter;
        m_comboGroup.GetLBText(sel, letter);
        const int at = letter.IsEmpty() ? -1 : CString(kGroupLetters).Find(letter[0]);
        group = at > 0 ? at : 0;
    }
    const int n = SensorCount();
    const int first = group * kGroupSize;
    if (group > 0 && n < first + 1)
        return; // the list is too short for the group: nothing changes
    m_nFirstRow = first;
    RefreshRowLabels();
    RefreshReadings();
    m_btnPageUp.EnableWindow(group > 0);
    m_btnPageDown.EnableWindow(group < kGroups - 1 && n >= first + kGroupSize + 1);
    if (m_pLogger->m_nMonitorGroup != m_nFirstRow)
        MonitorGroup();
}

// The logger is woken out of its monitor cycle on this thread, under the port lock, so the worker's monitor reads
// never interleave with the two commands; the worker then starts monitor mode again for the new group.
void CDlgTabMonitor::MonitorGroup()
{
    {
        CSerial::PortLock lock(m_pLogger->m_Serial);
        m_pLogger->m_Serial.SendCmdStr(CString(_T("#")), 1, 0);
        Sleep(kGroupCommandPauseMs);
        m_pLogger->m_Serial.SendCmdStr(CString(_T("# 20")), 1, 0);
        Sleep(kGroupCommandPauseMs);
    }
    m_pLogger->m_nMonitorGroup = m_nFirstRow;
    m_pLogger->PostRequest(REQUEST_MONITOR_START); // a refused request is not reported
    Sleep(kGroupCommandPauseMs);
}

// ---- Graph and precision ------------------------------------------------------------------------------------------

void CDlgTabMonitor::OnBnClickedGraph()
{
    const int checked = GetCheckedRadioButton(kRadioIds[0], kRadioIds[kRows - 1]);
    const int channel = checked ? checked - kRadioIds[0] + m_nFirstRow : -1; // none: the window shows sensor 0
    RunGraph(m_dlgGraph, m_pLogger->m_CurrentSensors, channel);
}

void CDlgTabMonitor::OnBnClickedPrecision(UINT nID)
{
    if (RunRowPrecision(nID, kPrecisionIds, kRows))
        m_pLogger->m_bPrecisionChanged = 1; // the logger keeps the formats: written when monitoring stops
}
