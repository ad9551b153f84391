/*
 * Shows the settings that the connected logger's model offers and turns button clicks into
 * settings uploads or worker requests. OnInitDialog fills the controls from the logger's current
 * record and hides those the model lacks. Update compares the sensor boxes with that same record,
 * puts the differences into the separate upload record and posts it with a change mask. The
 * current record is thus the reference and the upload record carries the write, so the opener has
 * to set both m_pLogger and m_pRecord before the dialog runs. A refused post shows the busy notice
 * and leaves the dialog open.
 */
#include "ui/tools/DlgAdvSettings.h"

#include "platform/MessageBox.h"

#include "logger/Logger.h"
#include "logger/LoggerCodes.h"
#include "model/DeviceTypes.h"
#include "model/LoggerModels.h"
#include "persist/AppSettings.h"
#include "ui/tools/DlgAdjustments.h"
#include "ui/tools/DlgHyperTerm.h"
#include "ui/tools/DlgPsw.h"

IMPLEMENT_DYNAMIC(CDlgAdvSettings, CDialog)

BEGIN_MESSAGE_MAP(CDlgAdvSettings, CDialog)
ON_BN_CLICKED(IDOK, &CDlgAdvSettings::OnBnClickedUpdate)
ON_BN_CLICKED(CDlgAdvSettings::IDC_DEFAULTS, &CDlgAdvSettings::OnBnClickedDefaultSettings)
ON_BN_CLICKED(CDlgAdvSettings::IDC_FACTORY_RESET, &CDlgAdvSettings::OnBnClickedFactoryReset)
ON_BN_CLICKED(CDlgAdvSettings::IDC_INIT_BATTERY, &CDlgAdvSettings::OnBnClickedInitBattery)
ON_BN_CLICKED(CDlgAdvSettings::IDC_MEMORY_RESET, &CDlgAdvSettings::OnBnClickedMemoryReset)
ON_BN_CLICKED(CDlgAdvSettings::IDC_SET_BATTERY_TYPE, &CDlgAdvSettings::OnBnClickedSetBatType)
ON_BN_CLICKED(CDlgAdvSettings::IDC_REBOOT, &CDlgAdvSettings::OnBnClickedReboot)
ON_BN_CLICKED(CDlgAdvSettings::IDC_ADJUSTMENTS, &CDlgAdvSettings::OnBnClickedAdjustments)
ON_BN_CLICKED(CDlgAdvSettings::IDC_HT, &CDlgAdvSettings::OnBnClickedHT)
END_MESSAGE_MAP()

namespace {

// The position is the stored battery type plus one, because entry 0 stands for no valid type:
// BatteryType 2 is shown as entry 3, LS33600. Reordering the names would change the type that
// BatteryOperation writes.
const TCHAR* const kBatteryNames[] = {_T("Not set"), _T("LSH20"),     _T("LSH14Light"), _T("LS33600"),
                                      _T("LS26500"), _T("AA2500MAH"), _T("AAL3000MAH")};
// OnInitDialog and OnBnClickedUpdate map positions 0, 1 and 2 to the delays 30, 40 and 50, so the
// order here must stay in step with both.
const TCHAR* const kUsbSpeeds[] = {_T("Normal"), _T("Slow"), _T("Slowest")};
constexpr double kTestVWFirmware = 2.02; ///< from the firmware above it the logger can test for a VW sensor

} // namespace

CDlgAdvSettings::CDlgAdvSettings(CWnd* pParent) : CDialog(IDD, pParent), m_msgBox(this)
{
    // The font is made here so that it exists before OnInitDialog hands it to the combos.
    m_font.SetFont(_T("Arial"), 10);
}

CDlgAdvSettings::~CDlgAdvSettings() = default;

// Only attaches the control members to their windows; no values are exchanged. Ticks and
// selections are therefore set by hand in OnInitDialog and read by hand in the handlers, and the
// members are usable only after the base OnInitDialog has run the first exchange.
void CDlgAdvSettings::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_USB_SPEED, m_cmbUsbSpeed);
    DDX_Control(pDX, IDC_DEFAULTS, m_btnDefault);
    DDX_Control(pDX, IDOK, m_btnUpdate);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_TEST_VW, m_chkTestVW);
    DDX_Control(pDX, IDC_BATTERY, m_cmbBattery);
    DDX_Control(pDX, IDC_NEW_FILE_FORMAT, m_chkNewFileFormat);
    DDX_Control(pDX, IDC_HZ_CAL, m_chkHzCal);
    DDX_Control(pDX, IDC_CAMPBELL, m_chkCampbell);
    DDX_Control(pDX, IDC_HT, m_btnHT);
    DDX_Control(pDX, IDC_BATTERY_LABEL, m_staticBattery);
    DDX_Control(pDX, IDC_USB_SPEED_LABEL, m_staticUsbSpeed);
}

// DEVICE_NONE stands in for a missing logger, so the per-model questions can be asked without a
// null check.
int CDlgAdvSettings::DeviceType() const
{
    return m_pLogger ? m_pLogger->GetDeviceType() : DEVICE_NONE;
}

// Dereferences m_pLogger unchecked: callers first test the pointer or call Connected(), which is
// FALSE for a null logger.
CLoggerRecord& CDlgAdvSettings::Current()
{
    return m_pLogger->m_CurrentRecord;
}

BOOL CDlgAdvSettings::Connected() const
{
    return m_pLogger && m_pLogger->m_Serial.m_bConnected;
}

// Stricter than Connected(): the link may be up while the current record is not ready yet. That
// case gets the busy notice, a missing link the not-connected one.
BOOL CDlgAdvSettings::Ready()
{
    if (m_pLogger && m_pLogger->m_CurrentRecord.m_bLoggerReady)
        return TRUE;
    Notice(Connected() ? kBusyNotice : kNotConnectedNotice);
    return FALSE;
}

// A control that the loaded template does not contain is skipped silently.
void CDlgAdvSettings::Show(int id, BOOL bShow)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

bool CDlgAdvSettings::OffersTestVW() const
{
    if (!m_pLogger)
        return false;
    const CLoggerRecord& cur = m_pLogger->m_CurrentRecord;
    return OffersTestVW(DeviceType(), cur.m_Variant, cur.Firmware);
}

// The firmware limit is exclusive: 2.02 itself does not qualify, 2.03 does. All three conditions
// must hold, so a model that offers the test still loses it on older firmware.
bool CDlgAdvSettings::OffersTestVW(int type, int variant, float firmware)
{
    // A board of the linear-potentiometer variant has no VW channel to test, whatever model it reports.
    return LoggerModel(type, variant).offersTestVW && variant != VARIANT_VQ3930 &&
           static_cast<double>(firmware) > kTestVWFirmware;
}

bool CDlgAdvSettings::OffersHzCal() const
{
    return OffersHzCal(DeviceType());
}

bool CDlgAdvSettings::OffersHzCal(int type)
{
    return LoggerModel(type).offersHzCalibration;
}

bool CDlgAdvSettings::HasBatterySettings(int type)
{
    return LoggerModel(type).batterySettings;
}

bool CDlgAdvSettings::OffersAdjustments(int type)
{
    return LoggerModel(type).offersAdjustments;
}

// A model without a defaults text yields an empty string, which OnBnClickedFactoryReset takes as
// an unknown device. OffersFactoryReset tests the same pointer, so the button is hidden for such a
// model.
CString CDlgAdvSettings::FactoryDefaultsText(int type)
{
    const wchar_t* text = LoggerModel(type).factoryDefaultsText;
    return text ? CString(text) : CString();
}

bool CDlgAdvSettings::OffersFactoryReset(int type)
{
    return LoggerModel(type).factoryDefaultsText != nullptr;
}

// Works from the general to the particular: hide the optional controls, apply the layout of the
// model group, then let the single-feature questions show or hide their own controls. The later
// steps override the earlier ones, so their order matters.
BOOL CDlgAdvSettings::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (CIconButton* b : {&m_btnDefault, &m_btnUpdate, &m_btnCancel})
        b->SetFlat(FALSE, TRUE);
    // The two handles differ when the resources come from a separate module, such as a language
    // DLL; only then do the combos get the dialog's own font.
    if (AfxGetResourceHandle() != AfxGetInstanceHandle()) {
        m_cmbUsbSpeed.SetFont(&m_font.m_font);
        m_cmbBattery.SetFont(&m_font.m_font);
    }
    for (int id : {IDC_TEST_VW, IDC_HZ_CAL, IDC_BATTERY, IDC_ADJUSTMENTS})
        Show(id, FALSE);
    m_chkCampbell.SetCheck(m_pLogger && m_pLogger->m_CurrentRecord.m_bCampbellFile ? BST_CHECKED : BST_UNCHECKED);
    // Without a connection there is no model to ask and no valid record to show, so the logger
    // controls are hidden and the rest of the setup is skipped.
    if (!Connected()) {
        for (int id : {IDC_INIT_BATTERY, IDC_SET_BATTERY_TYPE, IDC_BATTERY_LABEL, IDC_FACTORY_RESET, IDC_ADJUSTMENTS,
                       IDC_HZ_CAL, IDC_TEST_VW, IDC_NEW_FILE_FORMAT})
            Show(id, FALSE);
        return TRUE;
    }
    const int type = DeviceType();
    const CLoggerModel& model = LoggerModel(type);
    CLoggerRecord& cur = Current();
    // The groups are tested in this order and the first match wins: a single-channel model gets
    // this layout even if it also has battery settings.
    if (model.singleChannel) {
        for (int id : {IDC_SET_BATTERY_TYPE, IDC_INIT_BATTERY, IDC_USB_SPEED, IDC_BATTERY_LABEL, IDC_USB_SPEED_LABEL,
                       IDC_TEST_VW})
            Show(id, FALSE);
    } else if (HasBatterySettings(type)) {
        if (CWnd* w = GetDlgItem(IDC_INIT_BATTERY))
            w->EnableWindow(TRUE);
        Show(IDC_USB_SPEED, TRUE);
        m_chkTestVW.SetCheck(cur.TestForVWbeforeReading == 1 ? BST_CHECKED : BST_UNCHECKED);
        Show(IDC_BATTERY, TRUE);
        m_cmbBattery.ResetContent();
        for (const TCHAR* name : kBatteryNames)
            m_cmbBattery.AddString(name);
        // A type outside 0 to 5 selects "Not set"; type 0 selects entry 1 and type 5 the last
        // entry, 6.
        m_cmbBattery.SetCurSel(cur.BatteryType < kBatteryTypes ? cur.BatteryType + 1 : 0);
    } else if (model.zelk) {
        Show(IDC_INIT_BATTERY, FALSE);
        Show(IDC_USB_SPEED, TRUE);
        Show(IDC_TEST_VW, FALSE);
    } else {
        // The list type is spelled out because IDOK and the dialog's own enumerators differ in
        // type, and a plain braced list could not deduce a common one.
        for (int id :
             std::initializer_list<int>{IDC_INIT_BATTERY, IDC_SET_BATTERY_TYPE, IDC_BATTERY_LABEL, IDOK, IDC_HZ_CAL})
            Show(id, FALSE);
    }
    // Has to follow the group layouts: the last of them hides the Update button, and a logger with
    // the VW test needs it back to store the tick.
    if (OffersTestVW()) {
        Show(IDC_TEST_VW, TRUE);
        Show(IDOK, TRUE);
    }
    if (OffersHzCal()) {
        // The box is offered where the logger has the setting (shown, unlike the other types'): what Update writes
        // is what the user sees.
        Show(IDC_HZ_CAL, TRUE);
        // The sense is inverted: SensorMode 0 means ticked. The box can be changed only while the
        // load cell mode is 0.
        m_chkHzCal.SetCheck(cur.SensorMode == 0 ? BST_CHECKED : BST_UNCHECKED);
        m_chkHzCal.EnableWindow(cur.m_nLoadCellMode == 0);
    } else {
        m_chkHzCal.SetCheck(BST_UNCHECKED);
    }
    Show(IDC_FACTORY_RESET, OffersFactoryReset(type));
    if (model.singleChannel) {
        const CAppSettings* settings = persist::GetActiveSettings();
        Show(IDC_NEW_FILE_FORMAT, TRUE);
        m_chkNewFileFormat.SetCheck(settings && settings->VQ3170_NewDataFileFormat ? BST_CHECKED : BST_UNCHECKED);
    } else {
        Show(IDC_NEW_FILE_FORMAT, FALSE);
    }
    Show(IDC_ADJUSTMENTS, OffersAdjustments(type));
    m_cmbUsbSpeed.ResetContent();
    for (const TCHAR* s : kUsbSpeeds)
        m_cmbUsbSpeed.AddString(s);
    // Anything up to 30, including 0, counts as Normal, whereas the slower speeds need an exact
    // match. A delay of 35 fits none, so the message appears and the combo stays without a
    // selection.
    if (m_nBitReadDelay <= BIT_DELAY_NORMAL)
        m_cmbUsbSpeed.SetCurSel(0);
    else if (m_nBitReadDelay == BIT_DELAY_SLOW)
        m_cmbUsbSpeed.SetCurSel(1);
    else if (m_nBitReadDelay == BIT_DELAY_SLOWEST)
        m_cmbUsbSpeed.SetCurSel(2);
    else
        AfxMessageBox(_T("Settings Error"), MB_OK);
    return TRUE;
}

// Mapped to IDOK in place of the default handler, so the dialog closes only where this method
// calls EndDialog.
void CDlgAdvSettings::OnBnClickedUpdate()
{
    if (!m_pRecord)
        return;
    DWORD mask = 0;
    // Bits left from an earlier operation on this shared record would otherwise be written again
    // with this upload.
    m_pRecord->m_MiscChangeMask = 0;
    if (!m_pLogger || !m_pLogger->m_CurrentRecord.m_bLoggerReady) {
        Notice(Connected() ? kBusyNotice : _T("Logger is not connected.\n\rCannot update settings."));
        return;
    }
    CLoggerRecord& cur = Current();
    // This option goes straight into the current record and sets no change bit, so it alone causes
    // no upload.
    cur.m_bCampbellFile = m_chkCampbell.GetCheck() == BST_CHECKED ? 1 : 0;
    // The speed stays on the PC side: it is kept in m_nBitReadDelay for the opener to copy back
    // and is not part of the upload.
    switch (m_cmbUsbSpeed.GetCurSel()) {
    case 0:
        m_nBitReadDelay = BIT_DELAY_NORMAL;
        break;
    case 1:
        m_nBitReadDelay = BIT_DELAY_SLOW;
        break;
    case 2:
        m_nBitReadDelay = BIT_DELAY_SLOWEST;
        break;
    default:
        AfxMessageBox(_T("Settings Error"), MB_OK);
        break;
    }
    if (OffersTestVW()) {
        const bool ticked = m_chkTestVW.GetCheck() == BST_CHECKED;
        // Only a difference from the logger's value is sent. With TestForVWbeforeReading at 0,
        // ticking the box stores 1, sets the bit and makes mask UPLOAD_MISC; leaving it unticked
        // changes nothing.
        if (ticked != (cur.TestForVWbeforeReading == 1)) {
            m_pRecord->TestForVWbeforeReading = ticked ? 1 : 0;
            m_pRecord->m_MiscChangeMask |= MISC_TEST_FOR_VW;
            mask = UPLOAD_MISC;
        }
    }
    // Only where the box is offered does Update write the Hz-sensor calibration.
    if (OffersHzCal()) {
        const bool on = m_chkHzCal.GetCheck() == BST_CHECKED;
        if (on != (cur.SensorMode == 0)) {
            // Same inversion as in OnInitDialog: ticked is written as 0, unticked as 1.
            m_pRecord->SensorMode = on ? 0 : 1;
            m_pRecord->m_MiscChangeMask |= MISC_SENSOR_MODE;
            mask = UPLOAD_MISC;
        }
    }
    if (LoggerModel(DeviceType()).singleChannel) {
        if (CAppSettings* settings = persist::GetActiveSettings())
            settings->VQ3170_NewDataFileFormat = m_chkNewFileFormat.GetCheck() == BST_CHECKED ? 1 : 0;
    }
    // A mask of 0 means that no logger setting changed; the post is then skipped and the dialog
    // closes normally.
    if (mask && !m_pLogger->PostCustomRequest(m_pRecord, mask)) {
        Notice(kBusyNotice);
        return;
    }
    EndDialog(IDOK);
}

// Resets values in the application settings only; nothing is sent to the logger, so no connection
// is needed.
void CDlgAdvSettings::OnBnClickedDefaultSettings()
{
    if (AfxMessageBox(_T("Do you want to reload default settings?"), MB_YESNO) != IDYES)
        return;
    CAppSettings* s = persist::GetActiveSettings();
    if (!s)
        return;
    s->MonitorUnits = 1;
    s->CalDisplayDecimalNum = 2;
    s->LogInterval = 2;
    s->BitReadDelay = BIT_DELAY_NORMAL;
    s->Fahrenheit = 0;
    s->MonitorUserTiltUnitsA = 0;
    s->MonitorUserTiltUnitsB = 0;
    s->MonitorPick = 0;
}

void CDlgAdvSettings::OnBnClickedFactoryReset()
{
    if (!Ready())
        return;
    CString question = _T("Are you sure you want to reset all logger configuration to factory defaults?\r\nAll ")
                       _T("sensor calibration will be erased and loaded with ");
    // The text is fetched before the question so that the user is told which sensors will be
    // loaded, and an unknown type stops here before any request is posted.
    const CString sensors = FactoryDefaultsText(DeviceType());
    if (sensors.IsEmpty()) {
        AfxMessageBox(_T("Unknown device detected"), MB_OK);
        return;
    }
    question += sensors;
    if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST) != IDYES)
        return;
    if (!m_pLogger->PostRequest(REQUEST_FACTORY_RESET)) {
        Notice(kBusyNotice);
        return;
    }
    EndDialog(IDOK);
}

// Shared by both battery buttons, which differ only in the question and the change bit. The mask
// is cleared before the question, so answering No or having no type selected leaves no bit pending
// in the upload record.
void CDlgAdvSettings::BatteryOperation(LPCTSTR question, DWORD miscBit)
{
    if (!Ready() || !m_pRecord)
        return;
    m_pRecord->m_MiscChangeMask = 0;
    if (AfxMessageBox(question, MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST) != IDYES)
        return;
    const int sel = m_cmbBattery.GetCurSel();
    if (sel < 1) {
        AfxMessageBox(_T("Please select valid battery type."), MB_ICONERROR);
        return;
    }
    // Undoes the offset of the name list: entry 3, LS33600, is written as type 2.
    m_pRecord->BatteryType = static_cast<BYTE>(sel - 1);
    m_pRecord->m_MiscChangeMask = miscBit;
    if (!m_pLogger->PostCustomRequest(m_pRecord, UPLOAD_MISC))
        Notice(kBusyNotice);
}

void CDlgAdvSettings::OnBnClickedInitBattery()
{
    BatteryOperation(_T("Are you sure you want to reinitialize battery stats?\r\nIt should be done only when new ")
                     _T("battery is installed."),
                     MISC_BATTERY_INIT);
}

void CDlgAdvSettings::OnBnClickedSetBatType()
{
    BatteryOperation(_T("Are you sure you want to change battery type?\r\nIt should be done only when new battery ")
                     _T("is installed."),
                     MISC_BATTERY_TYPE);
}

// Asks for the access code first and for confirmation second; the request is posted only after
// both. The dialog stays open afterwards.
void CDlgAdvSettings::OnBnClickedMemoryReset()
{
    if (!Connected()) {
        Notice(kNotConnectedNotice);
        return;
    }
    CAccessSite site;
    // Both accepted codes are set to the serial number here, while the reboot uses a separate
    // second code.
    site.code1 = site.code2 = Current().SerialNumber;
    if (AskAccessCode(*m_pLogger, this, m_msgBox, site) != ACCESS_GRANTED)
        return;
    if (AfxMessageBox(_T("Are you sure you want to clear all memory data?"), MB_YESNO | MB_ICONERROR | MB_TOPMOST) !=
        IDYES)
        return;
    if (m_pRecord && !m_pLogger->PostCustomRequest(m_pRecord, UPLOAD_MEMORY_RESET))
        Notice(kBusyNotice);
}

void CDlgAdvSettings::OnBnClickedReboot()
{
    if (!Connected()) {
        Notice(kNotConnectedNotice);
        return;
    }
    CAccessSite site;
    site.code1 = Current().SerialNumber;
    site.code2 = RebootCode();
    if (AskAccessCode(*m_pLogger, this, m_msgBox, site) != ACCESS_GRANTED)
        return;
    if (AfxMessageBox(_T("Are you sure you want to do logger reboot?"), MB_YESNO | MB_ICONERROR | MB_TOPMOST) != IDYES)
        return;
    if (!m_pLogger->PostRequest(REQUEST_REBOOT)) {
        Notice(kBusyNotice);
        return;
    }
    // Closes with IDCANCEL even though the reboot was posted, unlike the factory reset, which
    // closes with IDOK.
    EndDialog(IDCANCEL);
}

void CDlgAdvSettings::OnBnClickedHT()
{
    if (!Connected()) {
        Notice(kNotConnectedNotice);
        return;
    }
    CDlgHyperTerm term;
    term.m_bTypedCommands = 1;
    term.m_pLogger = m_pLogger;
    // The terminal works on the logger's current record, not on the upload record that the other
    // handlers fill.
    term.m_pRecord = &Current();
    term.DoModal();
}

void CDlgAdvSettings::OnBnClickedAdjustments()
{
    if (!m_pLogger || !m_pRecord)
        return;
    // RunAdjustments does its own posting and shows its own notices, so a FALSE result only leaves
    // this dialog open.
    if (RunAdjustments(this, *m_pLogger, *m_pRecord, m_msgBox))
        EndDialog(IDOK);
}

LRESULT CDlgAdvSettings::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is answered here and kept from the base class, so a system settings change does
    // not reach its default handling.
    if (message == WM_SETTINGCHANGE)
        return 0;
    return CDialog::WindowProc(message, wParam, lParam);
}
