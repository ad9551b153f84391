// The status dispatcher of the main dialog: every WM_LOGGER_STATUS code of the worker turned into what the user sees
// (lamps and hint of the Status tab, tab locking and page sets, the progress window, result boxes, the download
// question with the logger restart after Overwrite, the monitor pages' activity lamps).

#include "app/DlgMain.h"

#include <vector>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "app/DlgTabStatus.h"
#include "app/PageSets.h"
#include "app/MainApp.h"
#include "ui/monitor/DlgTabMonitor.h"
#include "ui/monitor/DlgTabMonitorLCell.h"
#include "ui/monitor/DlgTabMonitorPick.h"
#include "ui/monitor/DlgTabMonitorSingle.h"
#include "ui/monitor/DlgTabMonitorSkinny.h"
#include "ui/monitor/DlgTabMonitorTilt.h"
#include "ui/monitor/DlgTabMonitorVQBus.h"
#include "ui/monitor/DlgTabMonitorVQBusList.h"
#include "ui/monitor/DlgTabMonitorZELK.h"
#include "ui/sensors/DlgTabSensors.h"
#include "ui/sensors/DlgTabSensors420.h"
#include "ui/sensors/DlgTabSensorsMODBus.h"
#include "ui/sensors/DlgTabSensorsStrain.h"
#include "ui/sensors/DlgTabSensorsTilt.h"
#include "ui/sensors/DlgTabSensorsVQBus.h"
#include "ui/sensors/DlgTabSensorsZELK.h"
#include "ui/tools/DlgTabLogging.h"
#include "app/DlgTabExit.h"
#include "model/LoggerModels.h"

namespace {

// Result notices of code 30, by detail; any other detail is "Unknown Error.".
const TCHAR* const kResultTexts[] = {
    _T("New unit."),
    _T("Dump file Creation Error."),
    _T("State Download Error."),
    _T("Logger memory appears to be corrupted.\nPlease go to Options tab,")
    _T("click on Advanced buton\nand download Memory Dump File.\n")
    _T("After Memory Dump download, double-click text in Advanced Dialog,\n")
    _T("type the model prefix followed by the serial number as the password\n")
    _T("and click OK.")
    _T("Contact QOR Instruments for further help."),
    _T("Logger Restart Error."),
    _T("Data File Creation Error."),
    _T("Memory Pointers Range Error."),
    _T("Memory Pointers Read Error."),
    _T("Data Download Error."),
    _T("No Data in Memory."),
    _T("Memory Addresses Error."),
    _T("Binary Read Error (1)."),
    _T("Binary Read Error (2)."),
    _T("Binary Read Error (3)."),
    _T("Binary Read Error (4)."),
    _T("Binary Read Error (5)."),
    _T("Binary Read Error (6)."),
    _T("Data Dump Addresses Error."),
    _T("Data Dump RTC Error."),
    _T("Data Dump EEPROM Error."),
    nullptr, // 20: the memory dump's success, with the data folder
    _T("Data Dump RAM Error."),
    _T("Data Dump Settings Error."),
    _T("Data Dump File Write Error."),
    _T("Data Dump Download Error."),
};
constexpr int kResultCount = (int)(sizeof(kResultTexts) / sizeof(kResultTexts[0]));
static_assert(kResultCount == RESULT_DUMP_DOWNLOAD + 1, "one text per result number");

// The progress window's tasks by bit of the task mask (code 31), in the order they are listed.
struct ProgressTaskBit {
    DWORD bit;
    const TCHAR* first;
    const TCHAR* second; ///< null when the bit has one task
};
const ProgressTaskBit kProgressTasks[] = {
    {UPLOAD_CLOCK, _T("Updating Date and Time..."), nullptr},
    {UPLOAD_SENSOR_PAGES, _T("Updating Sensors..."), _T("Initializing Logger...")},
    {UPLOAD_CUSTOM_SWEEP, _T("Updating Custom Sweep..."), nullptr},
    {UPLOAD_SINGLE_INTERVAL, _T("Updating Single Interval..."), nullptr},
    {UPLOAD_MULTI_INTERVAL, _T("Updating Multi Interval..."), nullptr},
    {UPLOAD_STOP_ON_FULL, _T("Updating Stop on Mem Full..."), nullptr},
    {UPLOAD_CUSTOM_UNITS, _T("Updating Custom Units..."), nullptr},
    {UPLOAD_MISC, _T("Updating Logger Settings..."), nullptr},
    {PROGRESS_COLLECT_DATA, _T("Collecting memory parameters..."), _T("Downloading recorded data...")},
    {PROGRESS_MEMORY_DUMP, nullptr, nullptr}, // the memory dump: by device type, below
    {UPLOAD_BATTERY_CAL, _T("Calibrating battery..."), nullptr},
    {UPLOAD_LOGGER_INIT, _T("Initializing logger..."), nullptr},
    {UPLOAD_ERASE_RESTART, _T("Restarting Logger..."), nullptr},
    {UPLOAD_LOAD_CELLS, _T("Changing Loadcell Mode..."), nullptr},
    {UPLOAD_RADIO, _T("Changing KAVEX Mode..."), nullptr},
    {UPLOAD_MEMORY_RESET, _T("Resetting data memory..."), nullptr},
    {UPLOAD_ZELK_CHANNEL, _T("Updating ZELK channel number..."), nullptr},
    {UPLOAD_ZELK_GROUP, _T("Updating ZELK Settings..."), nullptr},
    {UPLOAD_ZELK_ALARMS, _T("Updating ZELK Alarm Settings..."), nullptr},
    {PROGRESS_FACTORY_RESET, _T("Loading Factory Defaults..."), nullptr},
};

const TCHAR kRestartTask[] = _T("Restarting Logger...");
// EEPROM addresses of the logger's two error words, cleared before a restart with an empty memory.
constexpr int kEeErrorWord1 = 61;
constexpr int kEeErrorWord2 = 106;

} // namespace

bool CDlgMain::KeepsThirdTabUnlocked(int type)
{
    return LoggerModel(type).thirdTabUnlocked;
}

bool CDlgMain::RemembersLogger(int type)
{
    return LoggerModel(type).startLink != CLoggerModel::kStartNone;
}

// ---- Lamps and hint ---------------------------------------------------------------------------------------------

void CDlgMain::SetLamps(COLORREF crPort, COLORREF crStatus)
{
    if (m_pTabStatus && m_pTabStatus->m_lampPort.GetSafeHwnd())
        m_pTabStatus->m_lampPort.SetBkColor(crPort);
    SetStatusLamp(crStatus);
}

void CDlgMain::SetStatusLamp(COLORREF crStatus)
{
    if (m_pTabStatus && m_pTabStatus->m_lampStatus.GetSafeHwnd())
        m_pTabStatus->m_lampStatus.SetBkColor(crStatus);
}

void CDlgMain::SetHint(const CString& text)
{
    if (m_pTabStatus && m_pTabStatus->m_staticHint.GetSafeHwnd())
        m_pTabStatus->m_staticHint.SetWindowText(text);
}

void CDlgMain::SetHintColor(COLORREF crText)
{
    if (m_pTabStatus && m_pTabStatus->m_staticHint.GetSafeHwnd())
        m_pTabStatus->m_staticHint.SetTextColor(crText);
}

// Repeat counter k: the hint stays empty for the first six reports of the same trouble and shows in red from the
// seventh, until a successful connection clears the counters.
// The port that would not open, named with the system's reason (the device path, "permission denied: ...", "no such
// device", "device busy"); "Port not available" when no device is chosen or no reason is known.
CString CDlgMain::PortNotAvailableHint() const
{
    const CString why = m_logger.m_Serial.m_bPortSelected ? m_logger.PortOpenFailureText() : CString();
    return why.IsEmpty() ? CString(_T("Port not available")) : why;
}

CString CDlgMain::NoLoggerHint() const
{
    const int port = m_logger.m_Serial.m_nPort;
    CString where = _T("this port");
    if (port > 0)
        where.Format(_T("COM%d"), port);
    // The longest form that the hint line shows whole (the small screen has one short line).
    const CString forms[] = {
        _T("No logger answers on ") + where + _T(": check cable, port number, logger battery"),
        _T("No logger on ") + where + _T(": check cable,battery"),
        where + _T(": no logger. Cable?"),
    };
    CWnd* pHint = m_pTabStatus ? m_pTabStatus->GetDlgItem(CDlgTabStatus::IDC_HINT) : nullptr;
    if (!pHint)
        return forms[0];
    CRect client;
    pHint->GetClientRect(&client);
    CClientDC dc(pHint);
    CFont* old = dc.SelectObject(pHint->GetFont());
    CString chosen = forms[2];
    for (const CString& text : forms) {
        CRect need(0, 0, client.Width(), 0);
        dc.DrawText(text, &need, DT_CALCRECT | DT_WORDBREAK);
        if (need.Width() <= client.Width() && need.Height() <= client.Height()) {
            chosen = text;
            break;
        }
    }
    dc.SelectObject(old);
    return chosen;
}

void CDlgMain::RepeatCounter(int k, LPCTSTR hint)
{
    if (m_nRetries[k] < kRetryShowAt) {
        SetHint(CString());
        ++m_nRetries[k];
    } else {
        SetHintColor(kHintRed);
        SetHint(hint);
    }
}

// ---- Tab locking --------------------------------------------------------------------------------------------------

void CDlgMain::LockTabs()
{
    CLoggerRecord& rec = m_logger.m_CurrentRecord;
    if (!rec.m_bLoggerReady)
        return;
    const int n = m_tabCtrl.GetItemCount();
    m_tabCtrl.EnableTab(0, TRUE);
    if (n >= 2)
        m_tabCtrl.EnableTab(1, FALSE);
    if (n < 3)
        m_tabCtrl.EnableTab(1, TRUE); // a two-tab set: tab 1 is "Exit"
    else
        m_tabCtrl.EnableTab(2, FALSE);
    if (!KeepsThirdTabUnlocked(DeviceType()) && n >= 4)
        m_tabCtrl.EnableTab(3, FALSE);
    rec.m_bLoggerReady = FALSE;
    m_tabCtrl.Invalidate();
}

void CDlgMain::UnlockForSetup()
{
    CLoggerRecord& rec = m_logger.m_CurrentRecord;
    if (rec.m_bLoggerReady)
        return;
    const int n = m_tabCtrl.GetItemCount();
    m_tabCtrl.EnableTab(0, TRUE);
    if (n >= 2)
        m_tabCtrl.EnableTab(1, TRUE);
    if (n < 3)
        m_tabCtrl.EnableTab(1, TRUE);
    else
        m_tabCtrl.EnableTab(2, TRUE);
    if (!KeepsThirdTabUnlocked(DeviceType()) && n >= 4)
        m_tabCtrl.EnableTab(3, TRUE);
    rec.m_bLoggerReady = TRUE;
    m_tabCtrl.Invalidate();
}

void CDlgMain::UnlockOnConnected()
{
    if (m_logger.m_CurrentRecord.m_bLoggerReady)
        return;
    const int n = m_tabCtrl.GetItemCount();
    m_tabCtrl.EnableTab(0, TRUE);
    if (n >= 2)
        m_tabCtrl.EnableTab(1, TRUE);
    if (n >= 3)
        m_tabCtrl.EnableTab(2, TRUE);
    if (n >= 4 && !KeepsThirdTabUnlocked(DeviceType()))
        m_tabCtrl.EnableTab(3, TRUE);
    m_tabCtrl.Invalidate();
}

// ---- Page sets ----------------------------------------------------------------------------------------------------

void CDlgMain::AddPage(CLoggerTabPage* pPage, LPCTSTR caption, int image)
{
    const int i = m_tabCtrl.AddTab(pPage, caption, image);
    if (i >= 0)
        m_tabCtrl.EnableTab(i, TRUE);
}

void CDlgMain::BuildPageSet(int code)
{
    using app_pages::MonitorTab;
    using app_pages::SensorsTab;
    const app_pages::CPageSet* set = app_pages::PageSetOf(code);
    if (!set)
        return;
    const CLoggerRecord& rec = m_logger.m_CurrentRecord;
    const double firmware = rec.Firmware;
    CMainApp* pApp = theApp();
    const BOOL bMonitorPick = pApp && pApp->m_settings.MonitorPick;

    if (set->settleMs > 0)
        Sleep(set->settleMs);
    m_tabCtrl.SelectTab(0);
    for (int i = m_tabCtrl.GetItemCount() - 1; i >= 1; --i)
        m_tabCtrl.DeleteTab(i);

    switch (set->monitor) {
    case MonitorTab::None:
        break;
    case MonitorTab::Analog:
        AddPage(m_pTabMonitor, _T("Monitor"), 1);
        break;
    case MonitorTab::AnalogOrLoadCell:
    case MonitorTab::AnalogPickOrLoadCell:
        if (rec.m_bLoadCellShown)
            AddPage(m_pTabMonitorLCell, _T("Mon LC"), 1);
        else if (bMonitorPick && set->monitor == MonitorTab::AnalogPickOrLoadCell)
            AddPage(m_pTabMonitorPick, _T("Mon Pick"), 1);
        else
            AddPage(m_pTabMonitor, _T("Monitor"), 1);
        break;
    case MonitorTab::Single:
        AddPage(m_pTabMonitorSingle, _T("Monitor"), 1);
        break;
    case MonitorTab::Tilt:
        AddPage(m_pTabMonitorTilt, _T("Monitor"), 1);
        break;
    case MonitorTab::Zelk:
        AddPage(m_pTabMonitorZELK, _T("Monitor"), 1);
        break;
    case MonitorTab::Bus:
        if (LoggerModel(DeviceType()).busListMonitor)
            AddPage(m_pTabMonitorVQBusList, _T("Monitor"), 1);
        else
            AddPage(m_pTabMonitorVQBus, _T("Monitor"), 1);
        break;
    case MonitorTab::Skinny:
        AddPage(m_pTabMonitorSkinny, _T("Monitor"), 1);
        break;
    }
    if (set->monitor != MonitorTab::None)
        AddPage(m_pTabLogging, _T("Logging"), 2);

    int exitImage = set->exitImage;
    switch (set->sensors) {
    case SensorsTab::None:
        break;
    case SensorsTab::Analog:
        AddPage(m_pTabSensors, _T("Sensors"), 3);
        break;
    case SensorsTab::AnalogOrLinear:
        // The board of the linear-potentiometer logger reports this page set in its hardware variant.
        if (rec.m_Variant == VARIANT_VQ3930)
            AddPage(m_pTabSensorsZELK, _T("Sensors"), 3);
        else
            AddPage(m_pTabSensors, _T("Sensors"), 3);
        break;
    case SensorsTab::Tilt:
        AddPage(m_pTabSensorsTilt, _T("Sensors"), 3);
        break;
    case SensorsTab::Zelk:
        AddPage(m_pTabSensorsZELK, _T("Sensors"), 3);
        break;
    case SensorsTab::Loop420:
        AddPage(m_pTabSensors420, _T("Sensors"), 3);
        break;
    case SensorsTab::BusOrModbus:
        if (firmware < 3.5)
            AddPage(m_pTabSensorsVQBus, _T("VQBus"), 3);
        else
            AddPage(m_pTabSensorsMODBus, _T("VQBus"), 3);
        break;
    case SensorsTab::AnalogAndBus:
        if (rec.m_HasSkinnyIni) {
            AddPage(m_pTabSensors, _T("VWT"), 3);
            AddPage(m_pTabSensorsVQBus, _T("IPI"), 4);
        } else {
            exitImage = set->exitImageWithoutSensors;
        }
        break;
    case SensorsTab::Modbus:
        AddPage(m_pTabSensorsMODBus, _T("VQBus"), 3);
        break;
    case SensorsTab::Strain:
        AddPage(m_pTabSensorsStrain, _T("Sensors"), 3);
        break;
    }
    AddPage(m_pTabExit, _T("Exit"), exitImage);
    // Without logger pages the Status and Exit tabs are both open.
    if (set->monitor == MonitorTab::None) {
        m_tabCtrl.EnableTab(0, TRUE);
        m_tabCtrl.EnableTab(1, TRUE);
    }
}

void CDlgMain::SwapLoadCellPage(LPARAM detail)
{
    CLoggerRecord& rec = m_logger.m_CurrentRecord;
    Sleep(2000);
    if (!rec.m_bSkipPageSetup) {
        Sleep(100);
        m_tabCtrl.SelectTab(0);
    }
    if (detail != 0 && !rec.m_bLoadCellShown) {
        m_tabCtrl.DeleteTab(1);
        m_tabCtrl.InsertTab(m_pTabMonitorLCell, _T("Mon LC"), 1, 1);
        rec.m_bLoadCellShown = rec.m_nLoadCellMode;
    } else if (detail == 0 && rec.m_bLoadCellShown > 0) {
        m_tabCtrl.DeleteTab(1);
        m_tabCtrl.InsertTab(m_pTabMonitor, _T("Monitor"), 1, 1);
        rec.m_bLoadCellShown = 0;
    }
    m_tabCtrl.Invalidate();
}

// ---- Progress window ----------------------------------------------------------------------------------------------

void CDlgMain::OpenProgress(DWORD mask)
{
    if (m_pProgressDlg)
        return;
    m_arrProgressTasks.RemoveAll();
    m_nProgressTask = 0;
    for (const ProgressTaskBit& t : kProgressTasks) {
        if (!(mask & t.bit))
            continue;
        if (t.bit == PROGRESS_MEMORY_DUMP) {
            if (LoggerModel(DeviceType()).singleChannel) {
                m_arrProgressTasks.Add(_T("Downloading FLASH memory contents..."));
                m_arrProgressTasks.Add(_T("Downloading RTC memory contents..."));
                m_arrProgressTasks.Add(_T("Downloading EEPROM memory contents..."));
                m_arrProgressTasks.Add(_T("Downloading CPU RAM memory contents..."));
            } else {
                m_arrProgressTasks.Add(_T("Collecting memory parameters..."));
                m_arrProgressTasks.Add(_T("Downloading memory contents..."));
            }
            continue;
        }
        m_arrProgressTasks.Add(t.first);
        if (t.second)
            m_arrProgressTasks.Add(t.second);
    }
    CreateProgressWindow();
}

void CDlgMain::CreateProgressWindow()
{
    m_pProgressDlg = new CProgressTaskDlg(0);
    m_pProgressDlg->SetTasks(m_arrProgressTasks);
    m_pProgressDlg->Create(nullptr);
    m_pProgressDlg->ShowWindow(SW_SHOW);
    m_pProgressDlg->SetRange(0, 100);
    SetTimer(kProgressTimerId, kProgressTimerPeriod, nullptr);
    m_logger.SetProgressShown(TRUE); // the idle worker closes it with its next pass
}

int CDlgMain::ProgressSetPos(int nPos)
{
    if (!m_pProgressDlg)
        return 0;
    ++m_nProgressCallDepth;
    const int nOld = m_pProgressDlg->SetPos(nPos);
    --m_nProgressCallDepth;
    if (m_nProgressCallDepth == 0 && m_bProgressClosePending)
        CloseProgress();
    return nOld;
}

BOOL CDlgMain::ProgressTakeCancel()
{
    if (!m_pProgressDlg)
        return FALSE;
    ++m_nProgressCallDepth;
    const BOOL bCancel = m_pProgressDlg->TakeCancel();
    --m_nProgressCallDepth;
    if (m_nProgressCallDepth == 0 && m_bProgressClosePending)
        CloseProgress();
    return bCancel;
}

void CDlgMain::ProgressStep(int n)
{
    if (!m_pProgressDlg || n <= 0)
        return;
    if (n != PROGRESS_TASK_DONE) {
        m_nProgressPos = n;
        ProgressSetPos(n);
        if (m_pProgressDlg)
            m_pProgressDlg->UpdateData(FALSE);
        return;
    }
    ProgressNextTask();
}

void CDlgMain::ProgressNextTask()
{
    ++m_nProgressTask;
    if (m_pProgressDlg && m_nProgressTask < m_arrProgressTasks.GetSize()) {
        m_nProgressPos = 1;
        m_pProgressDlg->SetCurrentTask(m_nProgressTask);
        ProgressSetPos(1);
    }
}

void CDlgMain::CloseProgress()
{
    if (m_nProgressCallDepth > 0) {
        // One of the window's own calls is pumping messages further up this stack: close it once that returns.
        m_bProgressClosePending = TRUE;
        return;
    }
    m_bProgressClosePending = FALSE;
    if (!m_pProgressDlg)
        return;
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    m_logger.SetProgressShown(FALSE);
    m_nProgressTask = 0;
    m_nProgressPos = 0;
}

void CDlgMain::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kProgressTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    if (!m_pProgressDlg) {
        m_nProgressTask = 0;
        m_nProgressPos = 0;
        KillTimer(kProgressTimerId);
        return;
    }
    if (ProgressTakeCancel()) {
        CloseProgress();
        m_nProgressTask = 0;
        m_nProgressPos = 0;
        KillTimer(kProgressTimerId);
        // The worker abandons its operation and closes its data files itself.
        m_logger.m_bCancel = TRUE;
    }
}

// ---- Results, download question and restart ----------------------------------------------------------------------

void CDlgMain::ShowResultNotice(int detail)
{
    // The worker's own words for this failure (a data file that could not be written names the file and the reason),
    // taken even when no box is shown, so they never stand under a later notice.
    const CString reason = m_logger.TakeResultReason();
    if (!m_bShowResultBox)
        return;
    CString text;
    if (detail == RESULT_DUMP_SAVED)
        text = _T("Memory Dump successful! Memory dump data saved in folder:\n") + persist::DataFileFolder();
    else if (detail >= 0 && detail < kResultCount)
        text = kResultTexts[detail];
    else
        text = _T("Unknown Error.");
    if (!reason.IsEmpty())
        text += _T("\n\n") + reason;
    // Disarmed before the box runs: its loop dispatches further codes 30, which must not show a second box.
    m_bShowResultBox = FALSE;
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

void CDlgMain::RememberConnectedLogger(int type)
{
    CMainApp* pApp = theApp();
    // The loggers the next start connects to by itself, on the link they are reached by.
    if (pApp && RemembersLogger(type)) {
        pApp->m_settings.DeviceID = (DWORD)type;
        pApp->m_settings.useUSBPort = LoggerModel(type).startLink == CLoggerModel::kStartCable ? 0 : 1;
    }
    if (LoggerModel(type).radioHub && m_pTabStatus && m_pTabStatus->m_btnVQLink.GetSafeHwnd())
        m_pTabStatus->m_btnVQLink.ShowWindow(SW_SHOW);
}

void CDlgMain::OnDownloadComplete()
{
    CMainApp* pApp = theApp();
    if (pApp && pApp->m_settings.AutoBackup) {
        HCURSOR hOld = SetCursor(LoadCursor(nullptr, IDC_WAIT));
        pApp->m_fileStoreSync.SetStatusControls(nullptr, CString(), nullptr);
        CFileStoreSync& store = pApp->m_fileStoreSync;
        store.BackupChangedFiles();
        SetCursor(hOld);
        // The copy is the user's second copy: a file it could not take is said, with the system's reason.
        const CStringArray& failed = store.GetFailedFiles();
        if (failed.GetSize() > 0) {
            // The download's own file first, then the others, five at most.
            const CString csv = m_logger.m_decoder.m_csvFile.GetDataFileName();
            const CString csvName = csv.Mid(csv.ReverseFind(_T('\\')) + 1);
            std::vector<CString> order;
            for (INT_PTR i = 0; i < failed.GetSize(); ++i) {
                const CString& f = failed[i];
                const bool own = !csvName.IsEmpty() && f.Right(csvName.GetLength()) == csvName;
                order.insert(own ? order.begin() : order.end(), f);
            }
            constexpr size_t kNamed = 5;
            CString names;
            for (size_t i = 0; i < order.size() && i < kNamed; ++i)
                names += (i ? _T("\n") : _T("")) + order[i];
            if (order.size() > kNamed)
                names += _T("\n...");
            CString text;
            text.Format(_T("The file store %s could not take a copy of %d file(s) (%s):\n%s\nThe downloaded data are ")
                        _T("kept in %s."),
                        store.GetBackupRoot().GetString(), (int)failed.GetSize(),
                        CString(SystemErrorText(store.GetFailError()).c_str()).GetString(), names.GetString(),
                        store.GetMainRoot().GetString());
            AfxMessageBox(text, MB_ICONEXCLAMATION);
        }
    }
    const CRadioNetworkRecord& radio = m_logger.m_CurrentRecord.m_Radio;
    const bool bRadioHubLink = radio.xBeeCapable == 1 && radio.xBeeEnabled == 1 && radio.xBeeModuleDetected == 1;
    const int type = DeviceType();
    if (LoggerModel(type).zelk)
        m_dlgDownlMsg.m_strMessage = _T("Data downloaded successfully.\nDo you want to append new data or overwrite ")
                                     _T("existing data records and graph display?");
    else if (bRadioHubLink)
        m_dlgDownlMsg.m_strMessage = _T("Data downloaded successfully.");
    else
        m_dlgDownlMsg.m_strMessage =
            _T("Data downloaded successfully.\nDo you want to append new data or overwrite existing data records?");
    m_dlgDownlMsg.m_bAppendOffered = bRadioHubLink ? 0 : 1;

    // Only an explicit Overwrite clears the logger's memory; Append, Esc and the close box keep the data.
    if (m_dlgDownlMsg.DoModal() == CDlgDataDownlMsg::kResultOverwrite && !RestartAfterOverwrite())
        return;
    // The exchange is over and every field is filled: the Status tab shows it.
    SetStatusLamp(kLampGreen);
    if (m_pTabStatus && m_pTabStatus->GetSafeHwnd())
        m_pTabStatus->SetBusy(FALSE);
}

CString CDlgMain::RestartErrorText(const CString& failedStep) const
{
    CString text = _T("Logger restart error.\n");
    text += failedStep;
    // The question comes only after a download whose files took every byte; the restart never touches them.
    const CString file = m_logger.m_decoder.m_csvFile.GetDataFileName();
    text += _T("\nThe downloaded data are safe");
    if (!file.IsEmpty())
        text += _T(" in ") + file.Mid(file.ReverseFind(_T('\\')) + 1);
    text += _T(".");
    return text;
}

// The logger restarts with an empty memory, from this thread, while the worker waits for its next request. The
// port lock is held for the whole sequence, so the worker's status refresh after the download never interleaves.
// A step the logger refused ends the restart with a message that names it; the worker then connects afresh.
BOOL CDlgMain::RestartAfterOverwrite()
{
    if (!m_pProgressDlg) {
        m_arrProgressTasks.RemoveAll();
        m_arrProgressTasks.Add(kRestartTask);
        m_nProgressTask = 0;
        CreateProgressWindow();
    }
    CString failedStep;
    {
        CSerial::PortLock lock(m_logger.m_Serial);
        // The two error words are cleared first, 500 ms apart.
        static const BYTE kZero[4] = {0, 0, 0, 0};
        static const int kErrorWords[] = {kEeErrorWord1, kEeErrorWord2};
        for (const int address : kErrorWords) {
            if (!m_logger.WriteEEMulti(address, kZero, 4)) {
                failedStep.Format(_T("Clearing the error word (WE %X) failed; the logger's memory is unchanged."),
                                  address);
                break;
            }
            Sleep(500);
        }
        if (failedStep.IsEmpty()) {
            if (m_pProgressDlg)
                ProgressNextTask();
            CLoggerRecord& rec = m_logger.m_CurrentRecord;
            rec.m_strRestartCmd = m_logger.RestartLoggingCommand(DeviceType());
            if (!m_logger.ClearMemory(&rec, 1)) {
                const CString& command = m_logger.m_strClearFailedCommand;
                if (command == _T("STPL"))
                    failedStep = _T("Stopping logging (STPL) failed; the logger's memory is unchanged.");
                else if (command == _T("CLEAN"))
                    failedStep = _T("Clearing the memory (CLEAN) failed.");
                else
                    failedStep.Format(_T("Restarting logging (%s) failed; the logger may be stopped."),
                                      (LPCTSTR)command);
            }
        }
    }
    if (failedStep.IsEmpty())
        return TRUE;
    CloseProgress();
    AfxMessageBox(RestartErrorText(failedStep), MB_OK);
    m_logger.PostRequest(REQUEST_RESET_DEVICE);
    return FALSE;
}

// ---- The dispatcher -----------------------------------------------------------------------------------------------

LRESULT CDlgMain::OnLoggerStatus(WPARAM wParam, LPARAM lParam)
{
    const int code = (int)wParam;
    const int detail = (int)lParam;
    CLoggerRecord& rec = m_logger.m_CurrentRecord;

    switch (code) {
    case STATUS_PORT:
        SetLamps(kLampRed, kLampRed);
        if (detail == PORT_NOT_AVAILABLE)
            rec.m_bPagesActive = 0; // the connection has ended: the pages wait for the next identified logger
        if (detail != 0)
            RepeatCounter(0, _T("Check cable, port number"));
        else
            RepeatCounter(1, PortNotAvailableHint());
        if (m_pProgressDlg)
            ProgressSetPos(50);
        LockTabs();
        m_bShowResultBox = TRUE;
        break;
    case STATUS_INIT_PROBLEM:
        m_nNoLoggerReports = 0;
        SetLamps(kLampYellow, kLampRed);
        RepeatCounter(2, _T("Initialization problem"));
        m_bShowResultBox = TRUE;
        break;
    case STATUS_CONNECTING:
        if (detail != 0) {
            SetLamps(kLampGreen, kLampRed);
            const bool bBelow = m_nRetries[3] < kRetryShowAt;
            RepeatCounter(3, _T("Check cable,port,battery"));
            if (bBelow && m_pProgressDlg)
                ProgressSetPos(100);
            m_nNoLoggerReports = 0;
        } else {
            SetStatusLamp(kLampRed);
            // The first report comes from the state's first pass, before any attempt; every later one ends an
            // identify attempt (its three tries) that nothing answered.
            if (++m_nNoLoggerReports >= 2) {
                SetHintColor(kHintRed);
                SetHint(NoLoggerHint());
            }
        }
        LockTabs();
        break;
    case STATUS_NO_ANSWER:
        if (detail >= LINK_CABLE && detail <= LINK_RADIO) {
            static const TCHAR* const kHints[] = {_T("Check cable,port,battery"), _T("Check cable, port number"),
                                                  _T("Check antenna, logger battery")};
            SetHintColor(kHintRed);
            SetHint(kHints[detail - LINK_CABLE]);
        }
        SetLamps(kLampYellow, kLampYellow);
        break;
    case STATUS_CONNECTED:
        if (detail == CONNECTED_LOGGER) {
            const int type = DeviceType();
            RememberConnectedLogger(type);
            SetLamps(kLampGreen, kLampGreen);
            SetHint(CString());
            if (!LoggerModel(type).radioHub && !rec.m_bLoggerReady)
                UnlockOnConnected();
            SetHint(CString());
            for (int& n : m_nRetries)
                n = 0;
            rec.m_bFreshConnect = TRUE;
            m_bShowResultBox = TRUE;
        } else {
            m_tabCtrl.EnableTab(0, TRUE);
            if (m_tabCtrl.GetItemCount() >= 2)
                m_tabCtrl.EnableTab(1, TRUE);
        }
        break;
    case STATUS_SETTINGS:
        m_bShowResultBox = TRUE;
        if (detail == SETTINGS_FROM_LOGGER) {
            SetupPagesForLogger();
            SetHint(CString());
        } else if (detail == SETTINGS_FROM_CACHE) {
            SetupPagesForLogger();
            SetHintColor(kHintNavy);
            SetHint(_T("Cached state loaded."));
        } else if (detail != SETTINGS_CACHE_FOUND) {
            SetStatusLamp(kLampYellow);
            LockTabs();
            RepeatCounter(4, _T("Check cable,battery"));
        }
        break;
    case STATUS_ERROR:
        SetStatusLamp(kLampRed);
        break;
    case STATUS_LOST:
        rec.m_bPagesActive = 0; // contact lost: the pages wait until the settings are read again
        SetStatusLamp(kLampYellow);
        SetHint(CString());
        if (detail == 0) {
            SetStatusLamp(kLampRed);
            SetHint(_T("Check cable,battery"));
        }
        if (rec.m_bLoggerReady) {
            Sleep(100);
            m_tabCtrl.SelectTab(0);
            LockTabs();
        }
        break;
    case STATUS_NEW_DEVICE:
        SetStatusLamp(kLampYellow);
        SetHint(CString());
        break;
    case STATUS_MEMORY_READ:
        if (detail < MEMORY_READ_COMPLETE) {
            SetStatusLamp(kLampYellow);
        } else {
            SetStatusLamp(kLampGreen);
            if (m_logger.m_bRestartLogging)
                m_logger.SetRecordCount(0);
            if (m_pTabStatus)
                m_pTabStatus->RefreshNow();
        }
        break;
    case STATUS_DOWNLOAD_DONE:
        OnDownloadComplete();
        break;
    case STATUS_READ_RETRIES: {
        SetHintColor(kHintRed);
        CString hint;
        // The USB speed is offered for the USB adapter only: over the RS-232 cable the count is all there is to say.
        const bool usb = !m_pTabStatus || m_pTabStatus->m_comboDevice.GetCurSel() != CDlgTabStatus::kSelectRS232;
        if (detail >= 2 && usb)
            hint = _T("Try \"Slower USB Speed\" in Adv. Options");
        else
            hint.Format(_T("%d Read retries"), detail);
        SetHint(hint);
        break;
    }
    case STATUS_BANDWIDTH:
        SetHintColor(kHintRed);
        SetHint(_T("Reducing bandwidth"));
        break;
    case STATUS_UPDATE:
        SetStatusLamp(detail == UPDATE_STARTED ? kLampYellow : detail == UPDATE_DONE ? kLampGreen : kLampRed);
        break;
    case STATUS_SENSOR_TEST:
        if (detail == 0) {
            SetStatusLamp(kLampYellow);
            SetHint(CString());
        }
        break;
    case STATUS_RESULT:
        ShowResultNotice(detail);
        break;
    case STATUS_PROGRESS_OPEN:
        OpenProgress((DWORD)lParam);
        break;
    case STATUS_PROGRESS_STEP:
        ProgressStep(detail);
        break;
    case STATUS_PROGRESS_CLOSE:
        CloseProgress();
        break;
    case STATUS_MONITOR_READING:
        for (CMonitorTabPage* p : m_monitorPages)
            if (p)
                p->ShowActivity(kLampGreen);
        break;
    case STATUS_LOAD_CELL:
        SwapLoadCellPage(lParam);
        break;
    case STATUS_BOOTLOADER:
        AfxMessageBox(_T("Bootloader error. Please reinstall logger firmware."), MB_ICONERROR);
        break;
    case STATUS_INVALID_HUB_RADIO:
        SetHintColor(kHintRed);
        SetHint(_T("Invalid VQLink module."));
        break;
    default:
        // A page-set code rebuilds the tabs (app/PageSets.cpp). 0, 2, 6, 9, 11, 14, 15, 18, 22-28, 34, 35, 37, 38,
        // 40-44, 57, 59, 61 and above 62: nothing.
        BuildPageSet(code);
        break;
    }
    if (m_hWnd)
        UpdateData(FALSE);
    return 0;
}
