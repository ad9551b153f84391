/*
 * Shows and stores the calibration of the axes of a tilt logger, and sends them to the logger or a
 * config file. ShowSensor moves a record into the controls, and StoreSensorControls moves the
 * controls back before the page changes axis, copies, saves, applies or loses focus. m_nCurSel is
 * the axis on show and has to agree with the combo selection. Renamed axes live only in the combo
 * until CopyAxisLabels writes them to the records. An axis whose calibration was not valid when
 * read is shown with defaults and is never written from the controls.
 */
#include "ui/sensors/DlgTabSensorsTilt.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "ui/sensors/SensorPageShared.h"
#include "model/LoggerModels.h"

using sensor_pages::kUnsupported;

IMPLEMENT_DYNAMIC(CDlgTabSensorsTilt, CSensorTabPage)

BEGIN_MESSAGE_MAP(CDlgTabSensorsTilt, CSensorTabPage)
ON_WM_SETFOCUS()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_APPLY, &CDlgTabSensorsTilt::ApplySettings)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensorsTilt::OnSelchangeOutputUnit)
ON_CBN_SELCHANGE(IDC_SENSOR, &CDlgTabSensorsTilt::OnSelchangeSensor)
ON_BN_CLICKED(IDC_DISP_FORMAT, &CDlgTabSensorsTilt::OnBnClickedDispFormat)
ON_BN_CLICKED(IDC_NEW_COPY, &CDlgTabSensorsTilt::OnBnClickedNewCopy)
ON_EN_SETFOCUS(IDC_CAL_FACTOR, &CDlgTabSensorsTilt::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CAL_FACTOR, &CDlgTabSensorsTilt::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_ZERO, &CDlgTabSensorsTilt::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_ZERO, &CDlgTabSensorsTilt::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_OFFSET, &CDlgTabSensorsTilt::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_OFFSET, &CDlgTabSensorsTilt::OnEditKillFocus)
ON_CBN_SELCHANGE(IDC_UNIT_TYPE, &CDlgTabSensorsTilt::OnSelchangeUnitType)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensorsTilt::OnBnClickedEng)
END_MESSAGE_MAP()

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
// Caption of the offset while Units is not ticked.
const TCHAR kInputUnit[] = _T("Sin (Angle)");

// The position is the range code from the logger record, which is why "5 degrees" stands last, at
// code 6. Sorting the list would mislabel the sensors.
const LPCTSTR kRangeTexts[] = {_T("None"),       _T("15 degrees"), _T("30 degrees"), _T("45 degrees"),
                               _T("50 degrees"), _T("90 degrees"), _T("5 degrees")};
// Used for the output list and for the offset caption; the position is also what UnitsOutput
// stores.
const LPCTSTR kDistanceNames[] = {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")};
const LPCTSTR kInclineNames[] = {_T("degrees"), _T("radians"), _T("sin()"), _T("mm/m")};
// Must run parallel to kInclineNames, because one output selection indexes both.
const LPCTSTR kInclineOffsetUnits[] = {_T("deg"), _T("rad"), _T("sin()"), _T("mm/m")};

// The unit family of a unit-type item and back.
int FamilyOfItem(int item)
{
    // An empty selection (CB_ERR) counts as Distance, like the Distance item itself.
    switch (item) {
    case CDlgTabSensorsTilt::ITEM_INCLINE:
        return UNITS_INCLINE;
    case CDlgTabSensorsTilt::ITEM_CUSTOM:
        return UNITS_CUSTOM;
    default:
        return UNITS_DISTANCE;
    }
}

// A family this page does not offer is shown as Distance.
int ItemOfFamily(int family)
{
    switch (family) {
    case UNITS_INCLINE:
        return CDlgTabSensorsTilt::ITEM_INCLINE;
    case UNITS_CUSTOM:
        return CDlgTabSensorsTilt::ITEM_CUSTOM;
    default:
        return CDlgTabSensorsTilt::ITEM_DISTANCE;
    }
}

// The array length is deduced from the argument, so a table can grow without a change here. An
// index outside it, such as CB_ERR, gives an empty string.
template <size_t N> CString NameAt(const LPCTSTR (&names)[N], int index)
{
    return index >= 0 && index < (int)N ? CString(names[index]) : CString();
}

} // namespace

CDlgTabSensorsTilt::CDlgTabSensorsTilt(CWnd* pParent) : CSensorTabPage(IDD, pParent) {}

CDlgTabSensorsTilt::~CDlgTabSensorsTilt() = default;

void CDlgTabSensorsTilt::DoDataExchange(CDataExchange* pDX)
{
    CSensorTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SENSOR, m_comboSensor);
    DDX_Control(pDX, IDC_UNIT_TYPE, m_comboUnitType);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_ENG, m_checkEng);
    DDX_Control(pDX, IDC_UNITS, m_checkUnits);
    DDX_Control(pDX, IDC_RANGE, m_staticRange);
    DDX_Control(pDX, IDC_CHANNELS, m_staticChannels);
    DDX_Control(pDX, IDC_KIND, m_staticKind);
    DDX_Control(pDX, IDC_OFFSET_UNIT, m_staticOffsetUnit);
    DDX_Control(pDX, IDC_CONFIG_TIME, m_staticConfigTime);
    DDX_Control(pDX, IDC_CAL_STATE, m_staticCalState);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    DDX_Control(pDX, IDC_FILE, m_btnFile);
    DDX_Control(pDX, IDC_DISP_FORMAT, m_btnDispFormat);
    DDX_Control(pDX, IDC_NEW_COPY, m_btnNewCopy);
    // A box that holds no number names itself and fails the exchange: the caller then stores nothing.
    sensor_pages::DDX_Number(pDX, IDC_CAL_FACTOR, _T("Cal Factor"), m_fCalFactor);
    // The boxes are read in turn, so a failure here comes after m_fCalFactor has already been
    // taken. After a failed exchange the members may be mixed and must not be stored.
    sensor_pages::DDX_Number(pDX, IDC_ZERO, _T("Zero Read"), m_fZeroRead);
    sensor_pages::DDX_Number(pDX, IDC_OFFSET, _T("Offset"), m_fOffset);
}

BOOL CDlgTabSensorsTilt::OnInitDialog()
{
    // The base class runs the first data exchange, which attaches the control members; the buttons
    // and combos below cannot be used before it.
    CSensorTabPage::OnInitDialog();
    for (CIconButton* b : {&m_btnApply, &m_btnFile, &m_btnDispFormat, &m_btnNewCopy})
        b->SetFlat(FALSE, TRUE);
    // True when the resources come from another module than the program itself; the combos then
    // get the page's own font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        for (CComboBox* c : {static_cast<CComboBox*>(&m_comboSensor), &m_comboUnitType, &m_comboOutput})
            c->SendMessage(WM_SETFONT, (WPARAM)m_font.m_font.GetSafeHandle(), TRUE);
    }
    m_menuFile.LoadMenu(IDM_FILE);
    m_menuAdd.LoadMenu(IDM_ADD);
    m_staticCalState.SetBkColor(kWhite);
    UpdateData(FALSE);
    return TRUE;
}

// Counterpart of OnInitDialog, which loads both menus.
void CDlgTabSensorsTilt::OnDestroy()
{
    CSensorTabPage::OnDestroy();
    m_menuFile.DestroyMenu();
    m_menuAdd.DestroyMenu();
}

// ---- Access -------------------------------------------------------------------------------------------------------

CString CDlgTabSensorsTilt::DefaultLabel(int position)
{
    // Positions count from 0 and names from 1, so position 0 is "Channel 1".
    CString text;
    text.Format(_T("Channel %d"), position + 1);
    return text;
}

CString CDlgTabSensorsTilt::RangeText(int code)
{
    return code >= 0 && code < (int)std::size(kRangeTexts) ? CString(kRangeTexts[code]) : CString(_T("Unknown"));
}

// Reads both combo selections, so it gives the right text only after they have been set.
CString CDlgTabSensorsTilt::OffsetUnitText() const
{
    const int output = m_comboOutput.GetCurSel();
    switch (m_comboUnitType.GetCurSel()) {
    case ITEM_INCLINE:
        return NameAt(kInclineOffsetUnits, output);
    case ITEM_CUSTOM:
        // Loggers without custom units have no label of their own to show.
        return CustomUnitsSupported() ? Current().m_CustomUnits.m_Label : CString(_T("Label"));
    default:
        return NameAt(kDistanceNames, output);
    }
}

// ---- Reload and display -------------------------------------------------------------------------------------------

void CDlgTabSensorsTilt::FillSensorCombo()
{
    // No entry is editable while the list is rebuilt; the caller sets the index again once it has
    // chosen an axis.
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    for (int i = 0; i < (int)Working().GetSize(); ++i) {
        const CString& label = Working()[i]->SensorLabel;
        // The default name appears in the combo only. The record keeps its empty label until
        // CopyAxisLabels runs.
        m_comboSensor.AddItem(label.IsEmpty() ? DefaultLabel(i) : label);
    }
}

void CDlgTabSensorsTilt::ReloadSensorList()
{
    // The combo and position are reset before the test, so an empty list leaves an empty combo and
    // position 0 behind.
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    m_nCurSel = 0;
    if (!m_pLogger || Working().GetSize() == 0)
        return;
    FillSensorCombo();
    m_comboSensor.m_nEditIndex = 0; // typing renames the shown axis
    RefreshPage(0);
    UpdateData(TRUE);
}

BOOL CDlgTabSensorsTilt::EndsMonitorOnFocus(int type)
{
    return LoggerModel(type).endsMonitorOnTiltPage;
}

BOOL CDlgTabSensorsTilt::ServesLogger(int type)
{
    return LoggerModel(type).tiltSensorsPage;
}

// The combo follows the index, but the controls show m_nCurSel. Callers have to make both the same
// axis first, as ReloadSensorList does with 0 and OnSetFocus by passing m_nCurSel.
void CDlgTabSensorsTilt::RefreshPage(int index)
{
    m_comboSensor.SetCurSel(index);
    if (!ServesLogger(DeviceType())) {
        AfxMessageBox(_T("Unidentified logger"), MB_OK);
        return;
    }
    m_btnFile.EnableWindow(TRUE);
    // Copying needs a second axis, so the button is hidden on a logger with fewer than kAxes
    // channels.
    m_btnNewCopy.ShowWindow(Current().SensorNum >= kAxes ? SW_SHOW : SW_HIDE);
    ShowSensor(m_nCurSel);
    m_staticConfigTime.SetWindowText(sensor_pages::ConfigTimeText(*m_pLogger));
    m_staticConfigTime.ShowWindow(SW_SHOW);
}

// The order has to match the ITEM_ constants. Custom comes last, so leaving it out does not shift
// the other two.
void CDlgTabSensorsTilt::FillUnitTypes()
{
    m_comboUnitType.ResetContent();
    m_comboUnitType.AddString(_T("Distance"));
    m_comboUnitType.AddString(_T("Incline"));
    if (CustomUnitsSupported())
        m_comboUnitType.AddString(_T("Custom"));
}

// Custom without a usable label gets the distance names, as does an empty selection. Nothing is
// selected here; callers do that next.
void CDlgTabSensorsTilt::FillOutputs(int item)
{
    m_comboOutput.ResetContent();
    if (item == ITEM_INCLINE) {
        for (LPCTSTR s : kInclineNames)
            m_comboOutput.AddString(s);
    } else if (item == ITEM_CUSTOM && CustomLabelUsable()) {
        m_comboOutput.AddString(Current().m_CustomUnits.m_Label);
    } else {
        for (LPCTSTR s : kDistanceNames)
            m_comboOutput.AddString(s);
    }
}

// TRUE greys the factor and zero boxes together with their captions, the reverse of EnableWindow.
void CDlgTabSensorsTilt::SetCalibrationEnabled(BOOL disable)
{
    for (int id : {IDC_CAL_FACTOR, IDC_ZERO, IDC_CAL_LABEL, IDC_ZERO_LABEL})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!disable);
}

// Incline in mm/m works without user calibration: factor, zero, offset and the Eng box are all
// greyed. Any other unit brings the offset and Eng back, and the factor and zero only while Eng is
// ticked. Because it also enables controls, it must not run for an axis whose calibration is
// invalid.
void CDlgTabSensorsTilt::ApplyMmPerMRule()
{
    const BOOL fixed = m_comboUnitType.GetCurSel() == ITEM_INCLINE && m_comboOutput.GetCurSel() == kInclineMmPerM;
    if (fixed)
        SetCalibrationEnabled(TRUE);
    else if (m_checkEng.GetCheck() == BST_CHECKED)
        SetCalibrationEnabled(FALSE);
    for (int id : {IDC_OFFSET_UNIT, IDC_OFFSET, IDC_ENG})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!fixed);
}

void CDlgTabSensorsTilt::ShowSensor(int index)
{
    // Puts one axis on show without changing its record. Lists are filled before their selections
    // are set, and the members reach the boxes through UpdateData(FALSE).
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    CString count;
    count.Format(_T("%d"), (int)Working().GetSize());
    m_staticChannels.SetWindowText(count);
    if (s->SensorType != SENSOR_TILT) {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    } else {
        // The logger's calibration of the axis as read; an axis the list as read lacks keeps the working entry's.
        const CSensorRecord* read = index < (int)AsRead().GetSize() ? AsRead()[index] : s;
        const CCalibrationRecord& cal = s->m_Calibration;
        // Validity comes from the list as read, while the values shown come from the working list,
        // so unsaved edits stay visible.
        const BOOL valid = read->TiltCalValid;
        // Every control of the axis is live only while the logger holds its calibration.
        for (int id : {IDC_ENG, IDC_UNITS, IDC_UNIT_TYPE, IDC_OUTPUT, IDC_OFFSET, IDC_OFFSET_UNIT})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(valid);
        m_btnNewCopy.EnableWindow(valid);
        FillUnitTypes();
        if (valid) {
            m_staticCalState.SetWindowText(_T(" "));
            // A custom unit the logger does not offer shows as no conversion. Incline is always offered: an Incline
            // axis shows as it is, so that leaving the page does not store it as switched off.
            const BOOL hidden = !CustomUnitsSupported() && cal.UnitsType >= UNITS_CUSTOM;
            m_checkEng.SetCheck(cal.EnableEng == 1 && !hidden ? BST_CHECKED : BST_UNCHECKED);
            m_checkUnits.SetCheck(cal.EnableUnits == 1 && !hidden ? BST_CHECKED : BST_UNCHECKED);
            m_fCalFactor = cal.LinearCal;
            m_fZeroRead = cal.LinearZero;
            int item = ItemOfFamily(cal.UnitsType);
            // Custom is missing from the list when the logger does not offer it, and its item
            // would then lie past the end.
            if (item >= m_comboUnitType.GetCount())
                item = ITEM_DISTANCE;
            m_comboUnitType.SetCurSel(item);
            FillOutputs(item);
            // The stored output position belongs to the custom unit, not to the distance list now
            // shown, so the first entry is taken.
            const BOOL first = !CustomUnitsSupported() && cal.UnitsType >= UNITS_CUSTOM;
            m_comboOutput.SetCurSel(first ? 0 : cal.UnitsOutput);
            UpdateData(FALSE);
            if (m_checkEng.GetCheck() != BST_CHECKED)
                SetCalibrationEnabled(TRUE);
            else
                SetCalibrationEnabled(FALSE);
            if (m_checkUnits.GetCheck() == BST_CHECKED) {
                m_staticOffsetUnit.SetWindowText(item == ITEM_CUSTOM ? Current().m_CustomUnits.m_Label
                                                                     : OffsetUnitText());
                // Has to follow the SetCalibrationEnabled calls above, since for mm/m it greys
                // again what they may have enabled.
                ApplyMmPerMRule();
            } else {
                m_staticOffsetUnit.SetWindowText(kInputUnit);
            }
            // Reaches its box through the exchange at the end of the method; the one above ran
            // before this value was set.
            m_fOffset = cal.UnitsOffset;
        } else {
            // Neutral values for display: factor 1, zero 0 and no conversion.
            // ValidateSensorControls skips such an axis, so they do not replace what its record
            // holds.
            m_checkEng.SetCheck(BST_UNCHECKED);
            m_checkUnits.SetCheck(BST_UNCHECKED);
            SetCalibrationEnabled(TRUE);
            m_fCalFactor = 1.0f;
            m_fZeroRead = 0.0f;
            m_comboUnitType.SetCurSel(ITEM_DISTANCE);
            FillOutputs(ITEM_DISTANCE);
            m_comboOutput.SetCurSel(0);
            m_fOffset = 0.0f;
            m_staticOffsetUnit.SetWindowText(_T(" "));
            m_staticCalState.SetTextColor(kRed);
            m_staticCalState.SetWindowText(_T("Calibration Error"));
        }
        m_staticKind.SetWindowText(_T("Tilt"));
        // The button names the target, which is the axis not on show.
        m_btnNewCopy.SetWindowText(index == 0 ? _T("Copy to B") : _T("Copy to A"));
    }
    // The ranges are kept per axis in the logger record, A for index 0 and B for index 1. They are
    // shown even after a type error.
    m_staticRange.SetWindowText(index == 0   ? RangeText(Current().TiltSensorTypeA)
                                : index == 1 ? RangeText(Current().TiltSensorTypeB)
                                             : CString(_T("Unknown")));
    UpdateData(FALSE);
}

// ---- Control handlers ---------------------------------------------------------------------------------------------

void CDlgTabSensorsTilt::OnSelchangeUnitType()
{
    const int item = m_comboUnitType.GetCurSel();
    FillOutputs(item);
    // Output positions of the old type mean nothing in the new list, so the choice starts again at
    // the first entry.
    m_comboOutput.SetCurSel(0);
    // Takes the typed numbers into the members before the closing UpdateData(FALSE) writes the
    // members back; without it, text typed since the last exchange would be replaced.
    UpdateData(TRUE);
    if (item == ITEM_CUSTOM) {
        m_staticOffsetUnit.SetWindowText(Current().m_CustomUnits.m_Label);
    } else {
        m_staticOffsetUnit.SetWindowText(OffsetUnitText());
        ApplyMmPerMRule();
    }
    UpdateData(FALSE);
}

void CDlgTabSensorsTilt::OnSelchangeOutputUnit()
{
    // The typed offset is kept as a number and not converted; only its caption and the greying
    // follow the new unit.
    UpdateData(TRUE);
    if (m_comboUnitType.GetCurSel() == ITEM_CUSTOM) {
        m_staticOffsetUnit.SetWindowText(Current().m_CustomUnits.m_Label);
    } else {
        m_staticOffsetUnit.SetWindowText(OffsetUnitText());
        ApplyMmPerMRule();
    }
    UpdateData(FALSE);
}

void CDlgTabSensorsTilt::OnBnClickedEng()
{
    if (m_checkEng.GetCheck() == BST_CHECKED) {
        // The boxes are enabled first and the mm/m rule applied second, so that the rule has the
        // last word.
        SetCalibrationEnabled(FALSE);
        ApplyMmPerMRule();
    } else {
        SetCalibrationEnabled(TRUE);
    }
}

void CDlgTabSensorsTilt::OnSelchangeSensor()
{
    // A box that holds no number keeps its axis on show (the box has said why): choosing the other one would lose the
    // typed values.
    if (!StoreSensorControls(m_nCurSel)) {
        // The combo already shows the new axis at this point, so it is set back to the one whose
        // values are still in the boxes.
        m_comboSensor.SetCurSel(m_nCurSel);
        return;
    }
    // Changed only after the store, which needs the old position to know where the typed values
    // belong.
    m_nCurSel = m_comboSensor.GetCurSel();
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    ShowSensor(m_nCurSel);
    UpdateData(FALSE);
}

// ---- Store and comparison -----------------------------------------------------------------------------------------

int CDlgTabSensorsTilt::StoreSensorControls(int index)
{
    // A box that holds no number fails the exchange: the axis keeps all its values.
    if (!UpdateData(TRUE))
        return 0;
    // Past the exchange the result is always 1, even for a missing axis or a wrong type, so
    // callers see 0 only when a box holds no number.
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 1;
    if (s->SensorType != SENSOR_TILT) {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
        return 1;
    }
    return ValidateSensorControls(index);
}

// Relies on the members filled by the exchange in StoreSensorControls and refuses nothing: the
// result is 1 on each path.
int CDlgTabSensorsTilt::ValidateSensorControls(int index)
{
    CSensorRecord* s = SensorAt(index);
    if (!s)
        return 1;
    // An axis without the logger's calibration shows defaults only: they are not its settings and are not stored.
    const CSensorRecord* read = index < (int)AsRead().GetSize() ? AsRead()[index] : s;
    if (!read->TiltCalValid)
        return 1;
    CCalibrationRecord& cal = s->m_Calibration;
    s->SensorType = SENSOR_TILT;
    // With Eng off only the flag changes. The factor and zero stay in the record and show again on
    // the next visit.
    if (m_checkEng.GetCheck() == BST_CHECKED) {
        cal.EnableEng = 1;
        cal.LinearCal = m_fCalFactor;
        cal.LinearZero = m_fZeroRead;
    } else {
        cal.EnableEng = 0;
    }
    // Likewise, type, output and offset keep their stored values while Units is off.
    if (m_checkUnits.GetCheck() == BST_CHECKED) {
        cal.EnableUnits = 1;
        cal.UnitsType = FamilyOfItem(m_comboUnitType.GetCurSel());
        cal.UnitsOutput = m_comboOutput.GetCurSel();
        cal.UnitsOffset = m_fOffset;
    } else {
        cal.EnableUnits = 0;
    }
    s->m_MonitorUnitsOn = cal.EnableEng ? 1 : 0;
    // One flag serves the whole logger record, so the axis stored last decides how readings are
    // displayed.
    Current().m_bEngDisplay = s->m_MonitorUnitsOn;
    return 1;
}

int CDlgTabSensorsTilt::SameTiltSensor(const CSensorRecord& a, const CSensorRecord& b)
{
    const CCalibrationRecord& ca = a.m_Calibration;
    const CCalibrationRecord& cb = b.m_Calibration;
    return ca.EnableEng == cb.EnableEng && ca.EnableTemp == cb.EnableTemp && ca.EnableUnits == cb.EnableUnits &&
                   a.SensorLabel == b.SensorLabel
               ? 1
               : 0;
}

int CDlgTabSensorsTilt::SensorListsDiffer() const
{
    return sensor_pages::ListsDiffer(AsRead(), Working(), SameTiltSensor);
}

// Typed names exist only in the combo, so this has to run before the records are posted, saved,
// compared or used to rebuild the list. An entry that is missing or empty gets the default name,
// so no label stays empty.
void CDlgTabSensorsTilt::CopyAxisLabels()
{
    for (int i = 0; i < (int)Working().GetSize(); ++i) {
        CString text;
        if (i < m_comboSensor.GetCount())
            m_comboSensor.GetLBText(i, text);
        Working()[i]->SensorLabel = text.IsEmpty() ? DefaultLabel(i) : text;
    }
}

// ---- New Copy and Disp Format -------------------------------------------------------------------------------------

void CDlgTabSensorsTilt::OnBnClickedNewCopy()
{
    if (!ReadyForListChange())
        return;
    int from = 0, to = 0;
    LPCTSTR label = nullptr;
    // The axis on show is the source: position 0 copies A to B, position 1 copies B to A.
    if (m_nCurSel == 0) {
        from = 0, to = 1, label = _T("Copy of A");
    } else if (m_nCurSel == 1) {
        from = 1, to = 0, label = _T("Copy of B");
    } else {
        AfxMessageBox(_T("Sensor Number Error."), MB_OK);
        return;
    }
    CSensorRecord* src = SensorAt(from);
    CSensorRecord* dst = SensorAt(to);
    if (!src || !dst)
        return;
    // What is shown is what gets copied; the receiving axis keeps the logger's mark of its own calibration.
    StoreSensorControls(from);
    // FillSensorCombo below rebuilds the list from the records, so typed names have to be saved in
    // them first.
    CopyAxisLabels();
    const BOOL calValid = dst->TiltCalValid;
    *dst = *src;
    // The assignment replaced the whole record. The calibration mark, the label and the number
    // belong to the receiving axis, so these lines put them right afterwards.
    dst->TiltCalValid = calValid;
    dst->SensorLabel = label;
    dst->SensorNumber = to;
    FillSensorCombo();
    // Selection, editable entry and m_nCurSel all move to the copy together; if one stayed behind,
    // later typing or storing would go to the wrong axis.
    m_comboSensor.SetCurSel(to);
    m_comboSensor.m_nEditIndex = to;
    m_nCurSel = to;
    ShowSensor(m_nCurSel);
    UpdateData(TRUE);
}

void CDlgTabSensorsTilt::OnBnClickedDispFormat()
{
    EditDisplayFormat(m_nCurSel);
}

// ---- Focus --------------------------------------------------------------------------------------------------------

void CDlgTabSensorsTilt::OnSetFocus(CWnd* pOldWnd)
{
    CSensorTabPage::OnSetFocus(pOldWnd);
    // Also passes on whether this logger model ends monitoring when the page gets the focus.
    CLoggerRecord* pCur = FocusStart(EndsMonitorOnFocus(DeviceType()));
    if (!pCur || !pCur->m_bLoggerReady)
        return;
    CLoggerRecord& cur = *pCur;
    // Settles the position from the combo's selection and the last axis shown before anything is
    // drawn.
    m_nCurSel = PositionAfterFocus(m_comboSensor.GetCurSel(), m_nCurSel, 0);
    RefreshPage(m_nCurSel);
    UpdateData(FALSE);
    // Set only once the page has been filled; the early return above leaves the flag as it was.
    cur.m_bSensorEditsPending = 1;
}

void CDlgTabSensorsTilt::LeavePage()
{
    if (Working().GetSize() == 0)
        return;
    // The result is not used, because leaving cannot be stopped here. If a box holds no number,
    // the axis keeps its stored values and the names are still copied.
    StoreSensorControls(m_nCurSel);
    CopyAxisLabels();
    // Must come last, since the comparison can only see edits that have reached the working list.
    NoticeIfUnsaved(FALSE);
}

// ---- Apply and files ----------------------------------------------------------------------------------------------

void CDlgTabSensorsTilt::ApplySettings()
{
    if (!ReadyToApply())
        return;
    if (!sensor_pages::ConfirmWithoutDownload(*m_pLogger, 0))
        return;
    // A box that holds no number fails the store: nothing is posted.
    if (!UpdateData(TRUE) || !StoreSensorControls(m_nCurSel)) {
        AfxMessageBox(_T("Settings error."), MB_OK);
        return;
    }
    // Erasing is not forced on this page: LoadConfigFile turns down a file whose channel count
    // differs from the logger's. A negative answer means the user cancelled.
    const int erase = sensor_pages::AskErase(FALSE);
    if (erase < 0)
        return;
    if (Working().GetSize() == 0) {
        AfxMessageBox(_T("Data array error"), MB_ICONSTOP | MB_OK);
        return;
    }
    // Brings the typed axis names into the records that are about to be posted.
    CopyAxisLabels();
    BeginWaitCursor();
    sensor_pages::PostSettingsWrite(*m_pLogger, m_uploadRecord, UPLOAD_SENSOR_PAGES, erase == 1, nullptr, CString(),
                                    m_msgBox);
    EndWaitCursor();
}

void CDlgTabSensorsTilt::SaveConfigFile()
{
    if (!m_pLogger)
        return;
    // The file holds what the page shows: a refused box stops the save (it has said why).
    if (!StoreSensorControls(m_nCurSel))
        return;
    // The file is written from the working list, so the names have to be in it by now.
    CopyAxisLabels();
    sensor_pages::SaveConfigFile(m_dlgSave, m_cfgFile, *m_pLogger, Working());
}

void CDlgTabSensorsTilt::LoadConfigFile()
{
    if (!ReadyForListChange())
        return;
    // The probe yields only the count and the first sensor's type. The checks below use them to
    // turn a file down before ReadChosenFile runs.
    int count = 0, firstType = -1;
    if (!sensor_pages::ProbeConfigFile(m_dlgLoad, m_cfgFile, *m_pLogger, &count, &firstType))
        return;
    if (count > kAxes) {
        AfxMessageBox(_T("Too many sensors detected.\nIncompatible config file."), MB_OK);
        return;
    }
    if (firstType != SENSOR_TILT) {
        AfxMessageBox(_T("Incompatible sensor type.\nOnly Tilt sensors supported in MR7713L loggers."), MB_OK);
        return;
    }
    // The count must match exactly: a file with one axis is refused by a logger with two channels,
    // although it is within kAxes.
    if (count != Current().SensorNum) {
        CString text;
        text.Format(_T("Incompatible config file.\nThe file holds %d sensors, the logger has %d channels."), count,
                    Current().SensorNum);
        AfxMessageBox(text, MB_OK);
        return;
    }
    // The logger's own custom unit stays: what the file carries is read into a scratch record.
    CCustomUnitsRecord units;
    // The probe gave only the first type, so the reader also gets a test that accepts tilt sensors
    // alone.
    if (!ReadChosenFile(units, [](int kind) { return kind == SENSOR_TILT; }))
        return;
    // Starts again at the first axis, because the former position and combo names belong to the
    // replaced list.
    ReloadSensorList();
    Current().SensorNum = (int)Working().GetSize();
    AfxMessageBox(_T("File read successfully"), MB_ICONINFORMATION | MB_OK);
}
