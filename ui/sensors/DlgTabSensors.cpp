/*
 * Builds the sensor tab, fills its combos and menus, and puts one sensor of the working list on
 * show. The reloads reset the selection and refill the combo, RefreshPage then adapts the page to
 * the logger type, and ShowSensor picks the VW or the thermistor display for the entry. Values
 * travel from the record into the float members and reach the edit boxes through
 * UpdateData(FALSE); the check boxes and combos are set directly. The selection handlers go the
 * other way first: they read the boxes back before they change what is shown. m_nGroupStart and
 * m_nCurSel tie these steps together, so they must be right before a display or a store runs.
 */
#include "ui/sensors/DlgTabSensors.h"

#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include "logger/Logger.h"
#include "model/LoggerModels.h"
#include "ui/sensors/SensorPageShared.h"

using sensor_pages::kThermistorTypes;
using sensor_pages::kUnitLists;
using sensor_pages::kUnsupported;

// The output combo shares its handler with the Units box, so choosing an output unit and switching
// units on or off run the same offset handling. The numeric boxes listed below share one pair of
// focus handlers.
IMPLEMENT_DYNAMIC(CDlgTabSensors, CSensorTabPage)

BEGIN_MESSAGE_MAP(CDlgTabSensors, CSensorTabPage)
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_CBN_SELCHANGE(IDC_SENSOR, &CDlgTabSensors::OnSelchangeSensor)
ON_CBN_SELCHANGE(IDC_UNIT_TYPE, &CDlgTabSensors::OnSelchangeUnitType)
ON_CBN_SELCHANGE(IDC_CHANNEL, &CDlgTabSensors::OnSelchangeChannel)
ON_CBN_SELCHANGE(IDC_GROUP, &CDlgTabSensors::OnSelchangeGroup)
ON_CBN_SELCHANGE(IDC_OUTPUT, &CDlgTabSensors::OnBnClickedUnits)
ON_BN_CLICKED(IDC_APPLY, &CDlgTabSensors::ApplySettings)
ON_BN_CLICKED(IDC_ADD, &CDlgTabSensors::OnBnClickedAdd)
ON_BN_CLICKED(IDC_REMOVE_MENU, &CDlgTabSensors::OnBnClickedRemoveMenu)
ON_BN_CLICKED(IDC_DELETE, &CDlgTabSensors::RemoveSelectedSensor)
ON_BN_CLICKED(IDC_ADV_VW, &CDlgTabSensors::OnBnClickedAdvVW)
ON_BN_CLICKED(IDC_VERIFY, &CDlgTabSensors::OnBnClickedVerify)
ON_BN_CLICKED(IDC_DISP_FORMAT, &CDlgTabSensors::OnBnClickedDispFormat)
ON_BN_CLICKED(IDC_ENG, &CDlgTabSensors::OnBnClickedEng)
ON_BN_CLICKED(IDC_UNITS, &CDlgTabSensors::OnBnClickedUnits)
ON_EN_SETFOCUS(IDC_CAL_FACTOR, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_CAL_FACTOR, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_ZERO, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_ZERO, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_POLY_A, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_POLY_A, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_POLY_B, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_POLY_B, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_POLY_C, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_POLY_C, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_TEMP_CAL, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_TEMP_CAL, &CDlgTabSensors::OnEditKillFocus)
ON_EN_SETFOCUS(IDC_INIT, &CDlgTabSensors::OnEditSetFocus)
ON_EN_KILLFOCUS(IDC_INIT, &CDlgTabSensors::OnEditKillFocus)
END_MESSAGE_MAP()

namespace {

// The output unit names of the readings (they differ from the list entries in places).
const std::initializer_list<LPCTSTR> kOutputNames[] = {
    {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H20"), _T("ft H20"), _T("mm H20"), _T("m H20"), _T("MPA")},
    {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")},
    {_T("kips      "), _T("kN        "), _T("ton US    "), _T("ton Metric"), _T("MN        ")},
    {_T("uE")},
    {_T("\u00B0C")},
    {_T("deg"), _T("rad"), _T("sin()"), _T("mm/m")},
};

// The order must match the SWEEP_ITEM_ values, because ShowSweepType passes those values to
// SetCurSel as list positions. For the same reason the combo has to keep the order in which the
// items are added.
const LPCTSTR kSweepItems[] = {_T("Normal (1200Hz-3550Hz)"), _T("Long Strain Gauge (450Hz-1200Hz)"),
                               _T("Borehole Stress Gauge (2500Hz-6000Hz)"), _T("Custom (Advanced)"), _T("Undefined")};

// The sweep-type item of a sensor: by letter on the VQ3170, by code on the other VW loggers.
int SweepItemOfLetter(char letter)
{
    // Letters are matched exactly, so 'C' gives item 1 while a lower-case 'c' or an unset letter
    // gives item 4, which ShowSweepType answers with a message.
    switch (letter) {
    case 'B':
        return CDlgTabSensors::SWEEP_ITEM_NORMAL;
    case 'C':
        return CDlgTabSensors::SWEEP_ITEM_LONG;
    case 'F':
        return CDlgTabSensors::SWEEP_ITEM_BOREHOLE;
    case 'U':
        return CDlgTabSensors::SWEEP_ITEM_CUSTOM;
    default:
        return CDlgTabSensors::SWEEP_ITEM_UNDEFINED;
    }
}

int SweepItemOfCode(int code)
{
    // The codes have gaps, so they cannot serve as list positions: code 5 is item 2 and code 6 is
    // item 3, while 0, 3 and 4 end up as Undefined.
    switch (code) {
    case 1:
        return CDlgTabSensors::SWEEP_ITEM_NORMAL;
    case 2:
        return CDlgTabSensors::SWEEP_ITEM_LONG;
    case 5:
        return CDlgTabSensors::SWEEP_ITEM_BOREHOLE;
    case 6:
        return CDlgTabSensors::SWEEP_ITEM_CUSTOM;
    default:
        return CDlgTabSensors::SWEEP_ITEM_UNDEFINED;
    }
}

// Fixed-value sensors use the VW controls and may link a thermistor just as VW sensors do. Both
// ShowSensor and FillLinkedThermistorList rely on this test.
bool IsVWKind(int kind)
{
    return kind == SENSOR_VW || kind == SENSOR_FIXED_VALUE;
}

} // namespace

CDlgTabSensors::CDlgTabSensors(CWnd* pParent) : CSensorTabPage(IDD, pParent) {}

CDlgTabSensors::~CDlgTabSensors() = default;

void CDlgTabSensors::DoDataExchange(CDataExchange* pDX)
{
    CSensorTabPage::DoDataExchange(pDX);
    // The first exchange attaches these members to their windows. Before that a call on one of
    // them has no window to act on.
    DDX_Control(pDX, IDC_SENSOR, m_comboSensor);
    DDX_Control(pDX, IDC_CHANNEL, m_comboChannel);
    DDX_Control(pDX, IDC_GROUP, m_comboGroup);
    DDX_Control(pDX, IDC_LOAD_CELL, m_comboLoadCell);
    DDX_Control(pDX, IDC_LOAD_CELL_LABEL, m_staticLoadCell);
    DDX_Control(pDX, IDC_SWEEP, m_comboSweep);
    DDX_Control(pDX, IDC_THERM_TYPE, m_comboThermType);
    DDX_Control(pDX, IDC_LINKED, m_comboLinked);
    DDX_Control(pDX, IDC_UNIT_TYPE, m_comboUnitType);
    DDX_Control(pDX, IDC_INPUT, m_comboInput);
    DDX_Control(pDX, IDC_OUTPUT, m_comboOutput);
    DDX_Control(pDX, IDC_FAHRENHEIT, m_checkFahrenheit);
    DDX_Control(pDX, IDC_ENG, m_checkEng);
    DDX_Control(pDX, IDC_LINEAR, m_radioLinear);
    DDX_Control(pDX, IDC_POLYNOMIAL, m_radioPoly);
    DDX_Control(pDX, IDC_TEMP_COMP, m_checkTempComp);
    DDX_Control(pDX, IDC_UNITS, m_checkUnits);
    DDX_Control(pDX, IDC_REMOVE_MENU, m_btnRemoveMenu);
    DDX_Control(pDX, IDC_NUMBER, m_staticNumber);
    DDX_Control(pDX, IDC_KIND, m_staticKind);
    DDX_Control(pDX, IDC_OFFSET_UNIT, m_staticOffsetUnit);
    DDX_Control(pDX, IDC_CONFIG_TIME, m_staticConfigTime);
    DDX_Control(pDX, IDC_ADV_VW, m_btnAdvVW);
    DDX_Control(pDX, IDC_FILE, m_btnFile);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_DISP_FORMAT, m_btnDispFormat);
    DDX_Control(pDX, IDC_VERIFY, m_btnVerify);
    DDX_Control(pDX, IDC_DELETE, m_btnDelete);
    DDX_Control(pDX, IDC_APPLY, m_btnApply);
    // A box whose text is no number names itself and fails the exchange: the caller then stores nothing.
    sensor_pages::DDX_Number(pDX, IDC_POLY_A, _T("A"), m_fPolyA);
    sensor_pages::DDX_Number(pDX, IDC_POLY_B, _T("B"), m_fPolyB);
    sensor_pages::DDX_Number(pDX, IDC_POLY_C, _T("C"), m_fPolyC);
    sensor_pages::DDX_Number(pDX, IDC_TEMP_CAL, _T("T Cal Factor"), m_fTempCal);
    sensor_pages::DDX_Number(pDX, IDC_INIT, _T("Init"), m_fInit);
    sensor_pages::DDX_Number(pDX, IDC_CAL_FACTOR, _T("Cal Factor"), m_fCalFactor);
    sensor_pages::DDX_Number(pDX, IDC_ZERO, _T("Zero Read"), m_fZero);
    sensor_pages::DDX_Number(pDX, IDC_OFFSET, _T("Offset"), m_fOffset);
}

BOOL CDlgTabSensors::OnInitDialog()
{
    // The base set-up has to come first: the dialog's initial data exchange attaches the control
    // members that the rest of this method uses.
    CSensorTabPage::OnInitDialog();
    for (CIconButton* b :
         {&m_btnApply, &m_btnDelete, &m_btnVerify, &m_btnDispFormat, &m_btnAdd, &m_btnFile, &m_btnAdvVW})
        b->SetFlat(FALSE, TRUE);
    // The taller screen's resource library: the combos take the page font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        // The casts give the braced list a single element type, which it needs because
        // m_comboSensor is a CAutoCompleteCombo. WM_SETFONT does not hand over the font, so m_font
        // must outlive the combos.
        for (CComboBox* c : {static_cast<CComboBox*>(&m_comboGroup), &m_comboInput, &m_comboOutput, &m_comboLoadCell,
                             static_cast<CComboBox*>(&m_comboSensor), &m_comboChannel, &m_comboLinked,
                             &m_comboThermType, &m_comboUnitType, &m_comboSweep})
            c->SendMessage(WM_SETFONT, (WPARAM)m_font.m_font.GetSafeHandle(), TRUE);
    }
    m_comboSweep.ResetContent();
    for (LPCTSTR s : kSweepItems)
        m_comboSweep.AddString(s);
    // The list position is the stored thermistor type: RefreshPage passes ThermType straight to
    // SetCurSel, so the entries of kThermistorTypes must not be reordered.
    m_comboThermType.ResetContent();
    for (LPCTSTR s : kThermistorTypes)
        m_comboThermType.AddString(s);
    m_radioLinear.SetCheck(BST_CHECKED);
    m_radioPoly.SetCheck(BST_UNCHECKED);
    // The remove popup is not loaded here because it depends on the logger; ReloadFromList loads
    // the right one.
    m_menuFile.LoadMenu(IDM_FILE);
    m_menuAdd.LoadMenu(IDM_ADD);
    // A starting value; ReloadSensorList replaces it with the limit of the connected logger.
    m_nMaxSensors = 40;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgTabSensors::OnDestroy()
{
    // The remove popup may not have been loaded if no list was ever shown. DestroyMenu on an empty
    // CMenu just returns FALSE, so no test is needed.
    CSensorTabPage::OnDestroy();
    m_menuAdd.DestroyMenu();
    m_menuRemove.DestroyMenu();
    m_menuFile.DestroyMenu();
}

// ---- Access -------------------------------------------------------------------------------------------------------

BOOL CDlgTabSensors::IsSingleChannel(int type)
{
    // These small functions read the logger model table, so the page's behaviour for a type is
    // changed there and not by type tests in this class. Note that sensorsPageSingleChannel, used
    // here, and singleChannel, used directly by some display methods, are separate flags.
    return LoggerModel(type).sensorsPageSingleChannel;
}

BOOL CDlgTabSensors::ListsSensors(int type)
{
    return LoggerModel(type).sensorsPageSensorList;
}

BOOL CDlgTabSensors::ShowsGroupsOfTen(int type)
{
    return LoggerModel(type).sensorGroupsOfTen;
}

BOOL CDlgTabSensors::ShowsSweepCode(int type)
{
    return LoggerModel(type).sweepShownByCode;
}

int CDlgTabSensors::LoadCellTagLimit(int type)
{
    return LoggerModel(type).loadCellTagLimit;
}

BOOL CDlgTabSensors::RemoveAllKeepsTwo(int type)
{
    return LoggerModel(type).removeAllKeepsTwo;
}

BOOL CDlgTabSensors::IsSingleChannel() const
{
    return IsSingleChannel(DeviceType());
}

BOOL CDlgTabSensors::InLoadCellMode() const
{
    // Either sign is enough: the mode switched on, or load cells already configured.
    return Current().LoadCellOn > 0 || Current().m_nLoadCellsCfg > 0;
}

int CDlgTabSensors::BusNodeCount(const CSensorRecordList& bus)
{
    // Counts the records that open a node, not the records themselves: a bus of five records of
    // which two are openers gives 2.
    int n = 0;
    for (INT_PTR i = 0; i < bus.GetSize(); ++i)
        n += IsBusNodeOpener(bus[i]->SensorType) ? 1 : 0;
    return n;
}

CString CDlgTabSensors::DefaultLabel(int kind)
{
    // Supplies display text for a sensor without a label; the record itself stays unlabelled. A
    // fixed-value sensor gets an empty text here, since the test is for SENSOR_VW alone.
    if (kind == SENSOR_VW)
        return _T("VW Sensor");
    if (kind == SENSOR_THERMISTOR)
        return _T("TH Sensor");
    return CString();
}

// ---- Reloads ------------------------------------------------------------------------------------------------------

int CDlgTabSensors::FillSensorCombo(int first)
{
    // Detaches the renaming while the items are replaced, so the combo holds no index into the old
    // contents. The callers set it to 0 again after they select the first item.
    m_comboSensor.m_nEditIndex = -1;
    m_comboSensor.ResetContent();
    m_nLastItem = -1;
    // The 40-sensor logger shows one group of ten; the others list every sensor.
    const int count = (int)Working().GetSize();
    // The end may lie past the list, so the loop also checks count. With 23 sensors and first =
    // 20, end is 30 but the loop stops at 23: three items are added, m_nLastItem becomes 2 and the
    // result is 3. A negative first, or one beyond the list, adds nothing and returns 0.
    const int end = ShowsGroupsOfTen(DeviceType()) ? first + kGroupSize : count;
    for (int i = first; i >= 0 && i < count && i < end; ++i) {
        const CSensorRecord* s = Working()[i];
        m_comboSensor.AddItem(s->SensorLabel.IsEmpty() ? DefaultLabel(s->SensorType) : s->SensorLabel);
        ++m_nLastItem;
    }
    return m_nLastItem + 1;
}

void CDlgTabSensors::ReloadSensorList()
{
    m_nMaxSensors = Current().MaxSensorNum;
    ReloadFromList(IDM_REMOVE);
}

void CDlgTabSensors::ReloadSensorList40Chan()
{
    ReloadFromList(IDM_REMOVE_GROUPS);
}

void CDlgTabSensors::ReloadFromList(UINT removeMenu)
{
    m_comboSensor.ShowWindow(SW_SHOW);
    m_comboChannel.ShowWindow(SW_HIDE);
    m_comboSensor.ResetContent();
    m_nLastItem = -1;
    // Both parts of the index go back to 0 before anything is displayed, because RefreshPage adds
    // m_nGroupStart to its position and a later store uses the sum of the two.
    m_nCurSel = 0;
    m_nGroupStart = 0;
    if (Working().GetSize() == 0) {
        ShowSensor(0); // the empty page
        return;
    }
    FillSensorCombo(0);
    m_comboSensor.SetCurSel(0);
    m_comboSensor.m_nEditIndex = 0; // typing renames the shown sensor
    // This runs at each reload, and a CMenu must be empty before LoadMenu attaches a new handle;
    // otherwise the old popup would be lost without being destroyed.
    m_menuRemove.DestroyMenu();
    m_menuRemove.LoadMenu(removeMenu);
    RefreshPage(0);
    UpdateData(TRUE);
}

void CDlgTabSensors::ReloadSensorListSingle()
{
    m_comboSensor.ShowWindow(SW_HIDE);
    m_comboChannel.ShowWindow(SW_SHOW);
    m_comboChannel.ResetContent();
    m_comboChannel.AddString(_T("VW Sensor"));
    m_comboChannel.AddString(_T("Therm Sensor"));
    // The two fixed items stand for list entries 0 and 1, whatever the list really holds. If it
    // has one entry, choosing the second item leads ShowSensor to the empty page.
    m_nLastItem = 1;
    m_comboChannel.SetCurSel(0);
    m_nCurSel = 0;
    m_nGroupStart = 0;
    RefreshPage(0);
    UpdateData(TRUE);
}

void CDlgTabSensors::ReloadSensorGroup(int first)
{
    // The caller must have set m_nGroupStart to first: this method displays entry first, but later
    // stores work with m_nGroupStart + m_nCurSel. An empty list leaves the combo cleared and the
    // rest of the page as it is.
    m_comboSensor.ResetContent();
    m_nLastItem = -1;
    if (Working().GetSize() == 0)
        return;
    FillSensorCombo(first);
    m_comboSensor.SetCurSel(0);
    m_comboSensor.m_nEditIndex = 0;
    m_nCurSel = 0;
    ShowSensor(first);
}

void CDlgTabSensors::FillGroupCombo(int count, int select)
{
    // A group appears once the one before it is full and has a successor: 20 sensors give "A" and
    // "B", 21 add "C". A selection beyond the last group is pulled back, so with 23 sensors select
    // = 3 becomes 2.
    m_comboGroup.ResetContent();
    const LPCTSTR names[kMaxGroups] = {_T("A"), _T("B"), _T("C"), _T("D")};
    for (int g = 0; g < kMaxGroups; ++g)
        if (g == 0 || count > g * kGroupSize)
            m_comboGroup.AddString(names[g]);
    m_comboGroup.SetCurSel(select < m_comboGroup.GetCount() ? select : m_comboGroup.GetCount() - 1);
}

// The sweep list shares its row with the load-cell choice. Without load cells it reaches the end of the row, so the
// longer sweep names show whole; with them it ends before the "LC" label, as laid out.
void CDlgTabSensors::FitSweepCombo(BOOL loadCells)
{
    // The rectangles are in screen coordinates, which is fine because the code uses just their
    // differences and SWP_NOMOVE keeps the position. Take a sweep combo from 100 to 200, the label
    // at 210 and the load-cell combo ending at 320. Without load cells the sweep combo grows to
    // 320. When load cells return, it overlaps the label, gap becomes 0 and the right edge is set
    // to 210 - 2 = 208.
    CRect sweep, label, loadCell;
    m_comboSweep.GetWindowRect(&sweep);
    m_staticLoadCell.GetWindowRect(&label);
    m_comboLoadCell.GetWindowRect(&loadCell);
    const int gap = label.left - sweep.right > 0 ? label.left - sweep.right : 0;
    const int right = loadCells ? label.left - (gap ? gap : 2) : loadCell.right;
    // Skips a resize that would give no positive width or change nothing.
    if (right > sweep.left && right != sweep.right)
        m_comboSweep.SetWindowPos(nullptr, 0, 0, right - sweep.left, sweep.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

// ---- Display ------------------------------------------------------------------------------------------------------

void CDlgTabSensors::RefreshPage(int position)
{
    const int type = DeviceType();
    const BOOL single = IsSingleChannel();
    // The position is an item of whichever combo this logger uses. A type with neither combo gets
    // the message and the page is left untouched.
    if (single) {
        m_comboChannel.SetCurSel(position);
    } else if (ListsSensors(type)) {
        m_comboSensor.SetCurSel(position);
    } else {
        AfxMessageBox(_T("Unidentified logger"), MB_OK);
        return;
    }
    // A single-channel page has two fixed entries, so adding, deleting, removing and verifying are
    // switched off there.
    const BOOL listButtons = !single;
    for (CWnd* w : {static_cast<CWnd*>(&m_btnAdd), static_cast<CWnd*>(&m_btnDelete),
                    static_cast<CWnd*>(&m_btnRemoveMenu), static_cast<CWnd*>(&m_btnVerify)})
        w->EnableWindow(listButtons);
    m_btnFile.EnableWindow(!LoggerModel(type).singleChannel);
    const BOOL groups = ShowsGroupsOfTen(type);
    // The group start gives the group item by division: a start of 20 selects item 2, "C".
    if (groups)
        FillGroupCombo((int)Working().GetSize(), m_nGroupStart / kGroupSize);
    m_comboGroup.ShowWindow(groups ? SW_SHOW : SW_HIDE);
    const BOOL loadCells = !single && InLoadCellMode();
    m_staticLoadCell.ShowWindow(loadCells ? SW_SHOW : SW_HIDE);
    m_comboLoadCell.ShowWindow(loadCells ? SW_SHOW : SW_HIDE);
    FitSweepCombo(loadCells);

    // Must follow the set-up above, and m_nGroupStart must already be right: with start 10 and
    // position 2 this shows entry 12.
    ShowSensor(m_nGroupStart + position);

    if (single) {
        // The thermistor of a single-channel logger is list entry 1; a list without it keeps the list's default.
        const CSensorRecord* therm = SensorAt(1);
        m_comboThermType.SetCurSel(therm ? therm->ThermType : 0);
    }
    m_staticConfigTime.ShowWindow(LoggerModel(type).singleChannel ? SW_HIDE : SW_SHOW);
    const int stamp = (int)Current().m_LastUpdateDate2;
    // A stamp of zero or below counts as no time and shows dashes instead of a converted date.
    if (stamp > 0) {
        LoggerDateTime dt{};
        CString text;
        m_pLogger->m_decoder.SecondsToDateTime(stamp, &dt);
        m_pLogger->m_decoder.FormatDateTime(text, 1, &dt);
        m_staticConfigTime.SetWindowText(text);
    } else {
        m_staticConfigTime.SetWindowText(_T("- - -"));
    }
}

void CDlgTabSensors::ShowSensor(int index)
{
    CString number;
    // The number counts through the whole list, not within the group: item 2 of group "B" is entry
    // 12 and shows as 13.
    number.Format(_T("%d"), index + 1);
    m_staticNumber.SetWindowText(number);
    const CSensorRecord* s = SensorAt(index);
    if (!s) {
        // An empty list, or an entry the list does not have (a short single-channel list).
        HideAllSensorControls();
        HideSensorHeader(TRUE);
        return;
    }
    // This has to precede ShowKindControls. It makes the thermistor type combo visible for both
    // kinds, and ShowKindControls(FALSE) then hides it again for a VW sensor.
    HideSensorHeader(FALSE);
    m_comboSensor.ShowWindow(IsSingleChannel() ? SW_HIDE : SW_SHOW);
    m_btnDispFormat.ShowWindow(SW_SHOW);
    if (IsVWKind(s->SensorType)) {
        ShowKindControls(FALSE);
        ShowVWSensor(index);
    } else if (s->SensorType == SENSOR_THERMISTOR) {
        ShowKindControls(TRUE);
        ShowThermistor(index);
    } else {
        AfxMessageBox(_T("Sensor type error"), MB_OK);
    }
    // For a VW sensor ShowVWSensor has already filled this list. For a thermistor the call is what
    // clears the choices left by the sensor shown before.
    FillLinkedThermistorList(index);
    if (InLoadCellMode() && !IsSingleChannel()) {
        const int limit = LoadCellTagLimit(DeviceType());
        int tag = s->LCtag;
        // With a limit of 4, tag 6 is shown as 0 and tag 3 as 3; with -1 the tag is shown
        // unchanged. The record keeps its tag, as this alters a local copy.
        if (limit >= 0 && tag > limit)
            tag = 0;
        m_comboLoadCell.SetCurSel(tag);
    }
    UpdateData(FALSE);
}

void CDlgTabSensors::HideSensorHeader(BOOL hide)
{
    const int show = hide ? SW_HIDE : SW_SHOW;
    m_comboThermType.ShowWindow(show);
    m_staticKind.ShowWindow(show);
    m_staticNumber.ShowWindow(show);
    m_btnFile.ShowWindow(show);
}

namespace {
// A new control for VW sensors must be listed here as well, or it stays visible for thermistors
// and on the empty page. Ids are used because the labels have no control members; an id without a
// window is skipped.
const int kVWControls[] = {
    CDlgTabSensors::IDC_ADV_VW,         CDlgTabSensors::IDC_SWEEP,        CDlgTabSensors::IDC_ENG,
    CDlgTabSensors::IDC_LINEAR,         CDlgTabSensors::IDC_POLYNOMIAL,   CDlgTabSensors::IDC_CAL_LABEL,
    CDlgTabSensors::IDC_CAL_FACTOR,     CDlgTabSensors::IDC_ZERO_LABEL,   CDlgTabSensors::IDC_ZERO,
    CDlgTabSensors::IDC_A_LABEL,        CDlgTabSensors::IDC_POLY_A,       CDlgTabSensors::IDC_B_LABEL,
    CDlgTabSensors::IDC_POLY_B,         CDlgTabSensors::IDC_C_LABEL,      CDlgTabSensors::IDC_POLY_C,
    CDlgTabSensors::IDC_TEMP_CAL_LABEL, CDlgTabSensors::IDC_TEMP_CAL,     CDlgTabSensors::IDC_INIT_LABEL,
    CDlgTabSensors::IDC_INIT,           CDlgTabSensors::IDC_DEGREES,      CDlgTabSensors::IDC_LINKED_LABEL,
    CDlgTabSensors::IDC_LINKED,         CDlgTabSensors::IDC_TEMP_COMP,    CDlgTabSensors::IDC_UNITS,
    CDlgTabSensors::IDC_TYPE_LABEL,     CDlgTabSensors::IDC_UNIT_TYPE,    CDlgTabSensors::IDC_INPUT_LABEL,
    CDlgTabSensors::IDC_INPUT,          CDlgTabSensors::IDC_OUTPUT_LABEL, CDlgTabSensors::IDC_OUTPUT,
    CDlgTabSensors::IDC_OFFSET_LABEL,   CDlgTabSensors::IDC_OFFSET,       CDlgTabSensors::IDC_OFFSET_UNIT,
};
const int kThermistorControls[] = {CDlgTabSensors::IDC_THERM_TYPE, CDlgTabSensors::IDC_FAHRENHEIT};
} // namespace

void CDlgTabSensors::ShowKindControls(BOOL thermistor)
{
    for (int id : kThermistorControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(thermistor ? SW_SHOW : SW_HIDE);
    for (int id : kVWControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(thermistor ? SW_HIDE : SW_SHOW);
    // The logger's mode changes the captions of the two radio buttons, not their meaning in the
    // record: ShowVWSensor sets them from PolyConversion in either mode.
    const BOOL standard = Current().SensorMode == 1;
    m_radioLinear.SetWindowText(standard ? _T("Linear") : _T("ZOZA ABC"));
    m_radioPoly.SetWindowText(standard ? _T("Polynomial") : _T("ZOZA TI"));
}

void CDlgTabSensors::HideAllSensorControls()
{
    for (int id : kThermistorControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    for (int id : kVWControls)
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    m_comboSensor.ShowWindow(SW_HIDE);
    m_btnDispFormat.ShowWindow(SW_HIDE);
    // Puts the standard captions back, so the empty page does not carry over those of the last
    // sensor's mode.
    m_radioLinear.SetWindowText(_T("Linear"));
    m_radioPoly.SetWindowText(_T("Polynomial"));
}

void CDlgTabSensors::ShowThermistor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    m_staticKind.SetWindowText(_T("TH"));
    sensor_pages::ShowThermistor(*s, m_comboThermType, m_checkFahrenheit);
    UpdateData(FALSE);
}

void CDlgTabSensors::ShowVWSensor(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    // A reference into the working list, not a copy, so the list must not be edited while this
    // method runs.
    const CCalibrationRecord& cal = s->m_Calibration;
    m_staticKind.SetWindowText(_T("VW"));
    m_radioPoly.SetCheck(cal.PolyConversion ? BST_CHECKED : BST_UNCHECKED);
    m_radioLinear.SetCheck(cal.PolyConversion ? BST_UNCHECKED : BST_CHECKED);
    m_checkEng.SetCheck(cal.EnableEng == 1 ? BST_CHECKED : BST_UNCHECKED);
    m_checkTempComp.SetCheck(cal.EnableTemp == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowSweepType(index);
    FillLinkedThermistorList(index);
    m_checkUnits.SetCheck(cal.EnableUnits == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The numbers wait in the members until UpdateData(FALSE) below writes them to the boxes. An
    // UpdateData(TRUE) in between would overwrite them with what the boxes still show.
    m_fCalFactor = cal.LinearCal;
    m_fZero = cal.LinearZero;
    m_fPolyA = cal.PolyA;
    m_fPolyB = cal.PolyB;
    m_fPolyC = cal.PolyC;
    m_fTempCal = cal.TempCal;
    m_fInit = cal.TempInitial;

    const BOOL custom = CustomUnitsSupported();
    // The item position equals the unit type, which is why SetCurSel can take UnitsType directly.
    // Without custom units the list ends at Temperature.
    m_comboUnitType.ResetContent();
    for (int t = UNITS_PRESSURE; t <= (custom ? UNITS_CUSTOM : UNITS_TEMPERATURE); ++t)
        m_comboUnitType.AddString(kUnitLists[t].type);
    // Tells whether the stored type is in the list just built. An Incline sensor on a logger
    // without custom units is not, so the page falls back to Pressure with the first input and
    // output unit; the record is not changed by this display.
    const BOOL typeShown = custom || (cal.UnitsType >= 0 && cal.UnitsType < UNITS_INCLINE);
    m_comboUnitType.SetCurSel(typeShown ? cal.UnitsType : UNITS_PRESSURE);
    FillUnitLists(cal.UnitsType);
    if (cal.EnableUnits == 1 && m_comboUnitType.GetCurSel() != UNITS_CUSTOM)
        m_comboInput.EnableWindow(TRUE);
    if (typeShown) {
        m_comboInput.SetCurSel(cal.UnitsInput);
        m_comboOutput.SetCurSel(cal.UnitsOutput);
        // Keeps the output unit that goes with the loaded offset.
        m_nOutputUnit = cal.UnitsOutput;
    } else {
        m_comboInput.SetCurSel(0);
        m_comboOutput.SetCurSel(0);
        m_nOutputUnit = 0;
    }
    // A stored Custom offset is already in the custom unit.
    m_nCustomApplied = m_comboUnitType.GetCurSel() == UNITS_CUSTOM;
    m_fOffset = cal.UnitsOffset;
    UpdateData(FALSE);
    // Needs the unit type and output selections made above, because OutputUnitName reads them from
    // the combos; called earlier, it would name the previous sensor's unit.
    SetOffsetUnitText(cal.EnableEng, cal.EnableUnits, m_comboUnitType.GetCurSel());
    UpdateData(FALSE);
}

void CDlgTabSensors::SetOffsetUnitText(BOOL eng, BOOL units, int unitType)
{
    CString text;
    // The tests run from the most general to the most specific. With engineering units off the
    // text is "B" whatever the unit settings are; with them on but Units off it is "EU". Only with
    // both on does the type count, for example "psi" for Pressure with output item 1.
    if (!eng)
        text = _T("B");
    else if (!units)
        text = _T("EU");
    else if (unitType == UNITS_CUSTOM)
        text = Current().m_CustomUnits.m_Label;
    else
        text = OutputUnitName();
    m_staticOffsetUnit.SetWindowText(text);
}

void CDlgTabSensors::ShowSweepType(int index)
{
    const CSensorRecord* s = SensorAt(index);
    if (!s)
        return;
    const int type = DeviceType();
    // Single-channel loggers are read by letter, others by code if their model says so. A logger
    // to which neither applies keeps the combo's present selection. The message for an undefined
    // letter belongs to the first branch, so an unknown code just selects Undefined.
    if (LoggerModel(type).singleChannel) {
        const int item = SweepItemOfLetter(s->m_SweepLetter);
        m_comboSweep.SetCurSel(item);
        if (item == SWEEP_ITEM_UNDEFINED)
            AfxMessageBox(_T("Invalid VW Sensor Type.\r\nPlease set correct VW Sensor Type in Sensors tab"),
                          MB_ICONEXCLAMATION | MB_OK);
    } else if (ShowsSweepCode(type)) {
        m_comboSweep.SetCurSel(SweepItemOfCode(s->SweepType));
    }
    UpdateData(FALSE);
}

void CDlgTabSensors::FillLinkedThermistorList(int index)
{
    m_comboLinked.ResetContent();
    const CSensorRecord* s = SensorAt(index);
    if (s && IsVWKind(s->SensorType))
        sensor_pages::FillThermistorChoices(m_comboLinked, Working(), s->LinkedChannel);
    // Such a logger has one thermistor, so the first choice is taken regardless of the stored
    // link. On an empty list SetCurSel(0) fails without effect.
    if (LoggerModel(DeviceType()).singleChannel)
        m_comboLinked.SetCurSel(0);
    UpdateData(FALSE);
}

void CDlgTabSensors::FillUnitLists(int unitType)
{
    sensor_pages::FillUnitLists(m_comboInput, m_comboOutput, unitType, Current().m_CustomUnits.m_Label);
}

CString CDlgTabSensors::OutputUnitName(int unitType, int index, const CString& customLabel)
{
    // The custom name comes from the caller and not from the table, and the marker for an
    // unsupported label must not reach the screen as a unit.
    if (unitType == UNITS_CUSTOM)
        return customLabel != kUnsupported ? customLabel : CString();
    // Guards the table access below, whose last row is Incline. A combo without a selection
    // reports -1, so that case ends here with an empty name.
    if (unitType < UNITS_PRESSURE || unitType > UNITS_INCLINE || index < 0)
        return CString();
    const auto& names = kOutputNames[unitType];
    // The rows differ in length, so the index is checked against its own row: in the row "mm" to
    // "ft", item 2 is "m" and item 5 gives an empty name. The force names keep their trailing
    // blanks.
    if (index >= (int)names.size())
        return CString();
    return names.begin()[index];
}

CString CDlgTabSensors::OutputUnitName() const
{
    return OutputUnitName(m_comboUnitType.GetCurSel(), m_comboOutput.GetCurSel(), Current().m_CustomUnits.m_Label);
}

void CDlgTabSensors::OnSelchangeUnitType()
{
    m_comboInput.EnableWindow(TRUE);
    const int type = m_comboUnitType.GetCurSel();
    // The lists must be refilled before the first items are selected, since the old entries belong
    // to the previous type.
    FillUnitLists(type);
    m_comboInput.SetCurSel(0);
    m_comboOutput.SetCurSel(0);
    // Takes the typed numbers into the members first; the UpdateData(FALSE) below would otherwise
    // replace them with older values. The offset keeps its number and is now read in the new
    // type's first unit.
    UpdateData(TRUE);
    m_nOutputUnit = type != UNITS_CUSTOM ? m_comboOutput.GetCurSel() : 0;
    // A new type starts in its base unit: the offset is not in the custom unit yet.
    m_nCustomApplied = 0;
    UpdateData(FALSE);
    // Uses the check boxes and not the record, because the user may have changed them since the
    // sensor was last stored.
    SetOffsetUnitText(m_checkEng.GetCheck() == BST_CHECKED, m_checkUnits.GetCheck() == BST_CHECKED, type);
    UpdateData(FALSE);
}

void CDlgTabSensors::OnSelchangeSensor()
{
    // A box that holds no number keeps its sensor on show (the box has said why): choosing another one would lose the
    // typed values.
    if (!UpdateData(TRUE)) {
        // The combo has already moved to the new item when this handler runs. Setting it back does
        // not send another CBN_SELCHANGE, so the handler is not entered again.
        m_comboSensor.SetCurSel(m_nCurSel);
        return;
    }
    // Must run while m_nCurSel still names the sensor being left. In group "B" with item 2 shown,
    // choosing item 5 stores the controls into entry 12 and then shows entry 15; with the order
    // reversed, the old values would land in entry 15.
    StoreSensorControls(m_nGroupStart + m_nCurSel);
    m_nCurSel = m_comboSensor.GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the first item of the group is shown then.
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    ShowSensor(m_nGroupStart + m_nCurSel);
    UpdateData(FALSE);
}
