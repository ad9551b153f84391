#include "app/DlgMain.h"

#include "app/DlgDataDownlMsg.h"

#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Termination.h"

#include "app/DlgTabExit.h"
#include "app/DlgTabStatus.h"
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

IMPLEMENT_DYNAMIC(CDlgMain, CDialog)

BEGIN_MESSAGE_MAP(CDlgMain, CDialog)
ON_WM_SIZE()
ON_MESSAGE(WM_LOGGER_STATUS, &CDlgMain::OnLoggerStatusMessage)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgMain::CDlgMain(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_MAIN) : nullptr;
}

CDlgMain::~CDlgMain()
{
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    // The pages' windows went with the dialog; the objects go now (the worker stops with m_logger after this body).
    for (CLoggerTabPage*& p : m_pages) {
        delete p;
        p = nullptr;
    }
}

void CDlgMain::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB, m_tabCtrl);
}

BOOL CDlgMain::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!(GetStyle() & WS_MAXIMIZEBOX))
        ModifyStyle(0, WS_MAXIMIZEBOX);
    CallShellOrdinal(69, reinterpret_cast<DWORD_PTR>(m_hWnd), 2);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    CenterWindow(GetDesktopWindow());

    CMainApp* pApp = theApp();
    if (pApp && pApp->m_hResourceLib)
        m_tabCtrl.SetFont(&m_font.m_font, TRUE);

    // SIGTERM and SIGINT close the window like its close box: through the Exit tab's sequence. (A notice that is up
    // then closes first when it is answered; a second signal ends the program at once.)
    platform::PostOnTerminationSignal(m_hWnd, WM_CLOSE);

    CreatePages();

    CLoggerRecord& rec = m_logger.m_CurrentRecord;
    if (pApp) {
        const CAppSettings& s = pApp->m_settings;
        rec.m_bCompressData = (int)s.CompressData;
        rec.m_bCampbellFile = (int)s.CampbellDataFormatFile;
        rec.m_UseCacheForVQ3690 = (BOOL)s.SkipStatusReadIPI;
        rec.m_UseCacheOverRadio = (BOOL)s.SkipStatusReadVQLink;
        m_logger.m_bSkipHubLedRR = s.SkipHubLedRR != 0 ? 1 : 0;
    }

    m_tabCtrl.EnableTab(0, TRUE);
    m_tabCtrl.EnableTab(1, TRUE);
    m_tabCtrl.SetFocus();
    rec.m_bLoggerReady = FALSE;

    ProbeMarkerFiles();

    for (int& n : m_nRetries)
        n = 0;
    m_bShowResultBox = TRUE;
    UpdateData(FALSE);

    // The single-channel download asks its Append / Overwrite question from the worker: the dialog runs on this
    // thread while the worker waits (the platform carries a worker's DoModal over), and only its Overwrite answer
    // clears the logger's memory.
    if (pApp) {
        m_logger.m_pDataDownloaded = &pApp->m_bDataDownloaded;
        m_logger.m_pMonitorRunning = &pApp->m_bMonitorRunning;
    }
    m_logger.m_pfnDownloadQuestion = [](const CString& message, int appendOffered) {
        CDlgDataDownlMsg dlg;
        dlg.m_strMessage = message;
        dlg.m_bAppendOffered = appendOffered;
        const INT_PTR answer = dlg.DoModal();
        return answer == CDlgDataDownlMsg::kResultOverwrite ? CLogger::DOWNLOAD_ANSWER_OVERWRITE
                                                            : static_cast<int>(answer);
    };

    if (!m_logger.m_bWorkerRunning.load()) {
        m_logger.StartWorker(AfxGetMainWnd() ? AfxGetMainWnd() : this);
        m_bWorkerStarted = TRUE;
    }
    return TRUE;
}

// The pages in creation order; each gets the logger and the tab control before its window exists.
void CDlgMain::CreatePages()
{
    int n = 0;
    auto make = [&](auto*& member, auto* page) {
        member = page;
        page->m_pLogger = &m_logger;
        page->m_pTabCtrl = &m_tabCtrl;
        page->Create(page->IDD, &m_tabCtrl);
        m_pages[n++] = page;
        return page;
    };
    make(m_pTabStatus, new CDlgTabStatus());
    m_tabCtrl.AddTab(m_pTabStatus, _T("Status"), 0);
    m_pTabStatus->SetFocus();
    m_monitorPages[0] = make(m_pTabMonitor, new CDlgTabMonitor());
    m_monitorPages[1] = make(m_pTabMonitorLCell, new CDlgTabMonitorLCell());
    m_monitorPages[2] = make(m_pTabMonitorTilt, new CDlgTabMonitorTilt());
    m_monitorPages[3] = make(m_pTabMonitorZELK, new CDlgTabMonitorZELK());
    m_monitorPages[4] = make(m_pTabMonitorPick, new CDlgTabMonitorPick());
    m_monitorPages[5] = make(m_pTabMonitorSingle, new CDlgTabMonitorSingle());
    m_monitorPages[6] = make(m_pTabMonitorVQBus, new CDlgTabMonitorVQBus());
    m_monitorPages[7] = make(m_pTabMonitorVQBusList, new CDlgTabMonitorVQBusList());
    m_monitorPages[8] = make(m_pTabMonitorSkinny, new CDlgTabMonitorSkinny());
    make(m_pTabLogging, new CDlgTabLogging());
    if (CMainApp* pApp = theApp())
        m_pTabLogging->m_pFileStoreSync = &pApp->m_fileStoreSync; // the options dialog's Data Backup
    make(m_pTabSensors, new CDlgTabSensors());
    make(m_pTabSensorsTilt, new CDlgTabSensorsTilt());
    make(m_pTabSensorsZELK, new CDlgTabSensorsZELK());
    make(m_pTabSensors420, new CDlgTabSensors420());
    make(m_pTabSensorsVQBus, new CDlgTabSensorsVQBus());
    make(m_pTabSensorsMODBus, new CDlgTabSensorsMODBus());
    make(m_pTabSensorsStrain, new CDlgTabSensorsStrain());
    make(m_pTabExit, new CDlgTabExit());
    m_tabCtrl.AddTab(m_pTabExit, _T("Exit"), 1);
}

// "skinny.ini" and "calibration.ini" in the DataFileFolder setting's folder switch two modes on; their content is
// not used.
void CDlgMain::ProbeMarkerFiles()
{
    const CString folder = persist::DataFileFolder();
    struct Marker {
        LPCTSTR name;
        DWORD CLoggerRecordFields::*flag;
    };
    static const Marker kMarkers[] = {{_T("skinny.ini"), &CLoggerRecordFields::m_HasSkinnyIni},
                                      {_T("calibration.ini"), &CLoggerRecordFields::m_HasCalibrationIni}};
    for (const Marker& m : kMarkers) {
        CString path;
        path.Format(_T("%s%s%s"), (LPCTSTR)folder, _T("\\"), m.name);
        if (m_iniProbe.Open(path, FALSE, TRUE)) {
            m_iniProbe.Close(FALSE);
            m_logger.m_CurrentRecord.*m.flag = TRUE;
        }
    }
}

void CDlgMain::OnSize(UINT nType, int cx, int cy)
{
    (void)nType;
    if (!m_tabCtrl.GetSafeHwnd())
        return;
    RelayoutFromTemplate(cy > cx ? IDD : IDD_LANDSCAPE);
}

// Moves every control of the template that this dialog has to its place in the template (current resources).
void CDlgMain::RelayoutFromTemplate(UINT nTemplate)
{
    const platform::DialogTemplate* t = platform::FindDialogTemplate(nTemplate);
    if (!t)
        return;
    for (const platform::DialogControlTemplate& c : t->controls) {
        CWnd* pCtl = GetDlgItem(c.id);
        if (!pCtl)
            continue;
        CRect rc(c.x, c.y, c.x + c.cx, c.y + c.cy);
        MapDialogRect(&rc);
        pCtl->MoveWindow(&rc);
    }
}

void CDlgMain::OnClose()
{
    // The Exit tab's sequence ends with WM_CLOSE (CMainApp::ExitApplication): then the dialog ends. Any other close
    // (the window's close box, a termination signal) runs that sequence first, so the settings are saved and the
    // logger is sent to sleep as when the user leaves through the Exit tab.
    if (!m_pTabExit || m_pTabExit->IsExiting()) {
        EndDialog(IDOK);
        // After a termination signal, a box or dialog still open above this one would hold the program until someone
        // closed it. The Exit sequence saved the settings and sent the logger to sleep (during start-up, before the
        // Exit tab exists, the settings as read are saved): the worker is stopped and the program ends now.
        const int own = ContinueModal() ? 1 : 0;
        if (platform::TerminationSignalled() && platform::RunningModalLoops() > own) {
            CMainApp* pApp = theApp();
            if (!m_pTabExit && pApp)
                pApp->m_settings.Save();
            m_logger.StopWorker();
            platform::EndProcessNow(0);
        }
        return;
    }
    m_pTabExit->OnExit();
}

LRESULT CDlgMain::OnLoggerStatusMessage(WPARAM wParam, LPARAM lParam)
{
    return OnLoggerStatus(wParam, lParam);
}

CLoggerModel::SensorsPage CDlgMain::SensorsPageOf(int type, int variant)
{
    return LoggerModel(type, variant).sensorsPage;
}

void CDlgMain::SetupPagesForLogger()
{
    CLoggerRecord& rec = m_logger.m_CurrentRecord;
    SetLamps(kLampGreen, kLampGreen);
    m_nRetries[4] = 0;
    rec.m_bPagesActive = 1; // the pages now answer focus for the identified logger

    if (!rec.m_bSkipPageSetup) {
        const double firmware = rec.Firmware;
        switch (SensorsPageOf(DeviceType(), rec.m_Variant)) {
        case CLoggerModel::kSensorsSingle:
            m_pTabSensors->ReloadSensorListSingle();
            break;
        case CLoggerModel::kSensorsStandard:
            m_pTabSensors->ReloadSensorList();
            break;
        case CLoggerModel::kSensors40:
            m_pTabSensors->ReloadSensorList40Chan();
            break;
        case CLoggerModel::kSensorsTilt:
            m_pTabSensorsTilt->ReloadSensorList();
            break;
        case CLoggerModel::kSensorsZelk:
            m_pTabSensorsZELK->ReloadSensorList();
            break;
        case CLoggerModel::kSensors420:
            m_pTabSensors420->ReloadSensorList();
            break;
        case CLoggerModel::kSensorsBus:
            if (firmware < 3.5)
                m_pTabSensorsVQBus->ReloadSensorList();
            else
                m_pTabSensorsMODBus->ReloadSensorList();
            break;
        case CLoggerModel::kSensorsAnalogAndBus:
            if (rec.m_HasSkinnyIni) {
                m_pTabSensors->ReloadSensorList();
                m_pTabSensorsVQBus->ReloadSensorList();
            }
            break;
        case CLoggerModel::kSensorsStrain:
            m_pTabSensorsStrain->ReloadSensorList();
            break;
        default:
            break;
        }
    }
    if (!rec.m_bLoggerReady)
        UnlockForSetup();
    rec.m_bSkipPageSetup = FALSE;
    CloseProgress();
}
