/*
 * Runs the application's shutdown from a button press and shows a short text for each model
 * picture that is clicked. The picture clicks arrive through two control-id ranges and are
 * answered from a constant table. The exit path goes in a fixed order: settings are copied from
 * the logger's live state and saved, monitoring is ended, closing commands go out over the serial
 * link, and the application is told to exit last.
 */
#include "app/DlgTabExit.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "app/MainApp.h"
#include "logger/Logger.h"
#include "model/LoggerModels.h"

IMPLEMENT_DYNAMIC(CDlgTabExit, CLoggerTabPage)

BEGIN_MESSAGE_MAP(CDlgTabExit, CLoggerTabPage)
ON_BN_CLICKED(IDC_EXIT, &CDlgTabExit::OnExit)
ON_CONTROL_RANGE(STN_CLICKED, 1124, 1129, &CDlgTabExit::OnPicture)
ON_CONTROL_RANGE(STN_CLICKED, 1434, 1442, &CDlgTabExit::OnPicture)
END_MESSAGE_MAP()

namespace {

struct ModelPicture {
    UINT id;
    const TCHAR* text;
};
// Ids must lie inside the message map's ranges, 1124-1129 or 1434-1442, for a click to reach
// OnPicture. The reverse is not required: 1436 is routed there but has no entry, so
// ModelDescription returns an empty string and no box appears.
const ModelPicture kModels[] = {
    {1124, _T("VQ3520B: the second-generation 10-channel logger for vibrating-wire gauges and their thermistors.")},
    {1125, _T("The first-generation single-channel vibrating-wire logger (VQ3170) is discontinued. It is replaced by ")
           _T("the second-generation VQ3170B.")},
    {1126, _T("VQ3170B: the second-generation single-channel logger for a vibrating-wire gauge and its thermistor.")},
    {1127, _T("The digital tilt logger: a biaxial tilt meter and its logger in one housing.")},
    {1128, _T("VQ3460: the 40-sensor logger for vibrating-wire gauges and thermistors.")},
    {1129, _T("VQ3690: the digital-bus logger for in-place inclinometer strings and other bus sensors.")},
    {1434, _T("VQ5280: the 10-channel logger for 4-20 mA transmitters.")},
    {1435, _T("ZELK: the tunnel-convergence closure station with its linear potentiometers and alarms.")},
    {1442, _T("VQLink: the radio hub that reaches remote loggers and downloads them by radio.")},
};

} // namespace

bool CDlgTabExit::EndsMonitorAtExit(int type)
{
    return LoggerModel(type).endsMonitorAtExit;
}

CDlgTabExit::CDlgTabExit() : CLoggerTabPage(IDD) {}

void CDlgTabExit::DoDataExchange(CDataExchange* pDX)
{
    CLoggerTabPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXIT, m_btnExit);
}

BOOL CDlgTabExit::OnInitDialog()
{
    CLoggerTabPage::OnInitDialog();
    m_btnExit.SetFlat(FALSE, TRUE);
    m_btnExit.SetIcons(IDI_EXIT, CSize(kExitIconSize, kExitIconSize), IDI_EXIT, CSize(kExitIconSize, kExitIconSize),
                       IDI_EXIT, CSize(kExitIconSize, kExitIconSize));
    return TRUE;
}

CString CDlgTabExit::ModelDescription(UINT nID)
{
    for (const ModelPicture& m : kModels)
        if (m.id == nID)
            return m.text;
    return CString();
}

void CDlgTabExit::OnPicture(UINT nID)
{
    const CString text = ModelDescription(nID);
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CDlgTabExit::OnExit()
{
    if (m_bExiting)
        return;
    // Set before the first message box or serial command, because a message box pumps messages and
    // could let another close request in while this one is still running. Nothing here clears it
    // again.
    m_bExiting = TRUE;
    CMainApp* pApp = theApp();
    if (m_pLogger && pApp) {
        CSerial& serial = m_pLogger->m_Serial;
        const CLoggerRecord& rec = m_pLogger->m_CurrentRecord;
        CAppSettings& s = pApp->m_settings;
        s.DeviceID = (DWORD)serial.m_nDeviceType.load();
        // No USB port found is -1: the saved port keeps its value rather than becoming an invalid one.
        if (serial.m_nPort >= 0)
            s.COMPort = (DWORD)serial.m_nPort.load();
        s.BitReadDelay = (DWORD)rec.m_nBitReadDelay;
        s.CompressData = (DWORD)rec.m_bCompressData;
        s.SkipStatusReadIPI = (DWORD)rec.m_UseCacheForVQ3690;
        s.SkipStatusReadVQLink = (DWORD)rec.m_UseCacheOverRadio;
        s.CampbellDataFormatFile = (DWORD)rec.m_bCampbellFile;
        // A failed save is only reported; the shutdown steps below still run.
        const LONG rc = s.Save();
        if (rc != ERROR_SUCCESS) {
            CString text;
            text.Format(_T("The settings could not be saved (%s).\nThe program ends with the settings it had."),
                        CString(SystemErrorText((DWORD)rc).c_str()).GetString());
            AfxMessageBox(text, MB_ICONEXCLAMATION);
        }

        // One read serves both the monitor and the zelk test, so the two agree on the type.
        const int type = serial.m_nDeviceType;
        if (pApp->m_bMonitorRunning) {
            if (EndsMonitorAtExit(type))
                m_pLogger->PostRequest(REQUEST_MONITOR_STOP); // a refused request is not retried
            Sleep(100);
            pApp->m_bMonitorRunning = FALSE;
        }
        if (LoggerModel(type).zelk)
            serial.SendCmdStr(_T("Exit"), 1, 0);
        // Runs for every logger type, connected or not. With monitoring active and a radio link,
        // the pauses add up to 100 + 500 + 500 = 1100 ms on the calling thread.
        Sleep(500);
        if (serial.m_bConnected && serial.m_bRadioLink == 1) {
            serial.SendCmdStr(_T("PDT 10"), 1, 0);
            Sleep(500);
            serial.SendCmdStr(_T("SLEEP"), 1, 0);
        }
    }
    // Outside the logger block, so the application also ends without a logger; in that case no
    // settings are saved.
    if (pApp)
        pApp->ExitApplication();
}
