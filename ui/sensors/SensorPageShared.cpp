#include "ui/sensors/SensorPageShared.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"

namespace sensor_pages {

namespace {
constexpr DWORD kMonitorStopPauseMs = 100; ///< the logger leaves monitor mode before the page reads it again
constexpr UINT kQuestion = MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST;
} // namespace

void SetEntrySeconds(CIntervalEntry& e, int seconds)
{
    e.IntervalStructH = static_cast<signed char>(seconds / 3600);
    e.IntervalStructM = static_cast<signed char>(seconds % 3600 / 60);
    e.IntervalStructS = static_cast<signed char>(seconds % 60);
}

BOOL AskErase(BOOL forced, BOOL* pErase)
{
    if (forced) {
        if (AfxMessageBox(_T("WARNING: All existing logger data will be erased.\nClick \"No\" and download data if ")
                          _T("not saved yet.\nAre you sure you want to apply new settings and restart logging?"),
                          kQuestion) != IDYES)
            return FALSE;
        *pErase = TRUE;
        return TRUE;
    }
    const int answer = AfxMessageBox(_T("Do you want to restart logging and erase old data?\nIf you click \"yes\" ")
                                     _T("then all existing data will be overwritten!\nTo append to existing data, ")
                                     _T("click \"no\""),
                                     MB_ICONEXCLAMATION | MB_YESNOCANCEL | MB_TOPMOST);
    if (answer == IDCANCEL)
        return FALSE;
    *pErase = answer == IDYES;
    return TRUE;
}

BOOL CheckSchedule(const CLoggerRecord& cur, CIntervalEntry* schedule, int minimum, int recommended, const ScanTexts& t,
                   DWORD* pMask)
{
    CString text;
    if (!cur.m_MultiInterval) {
        const int length = schedule[0].LengthSeconds();
        if (length < minimum) {
            text.Format(_T("Logging Interval too short to read all sensors. Minimum logging interval is %s.\nWould ")
                        _T("you like to set Logging Interval to %s and proceed with new setup?"),
                        t.minimumIs.GetString(), t.minimumTo.GetString());
            if (AfxMessageBox(text, kQuestion) != IDYES)
                return FALSE;
            SetEntrySeconds(schedule[0], minimum);
            *pMask |= UPLOAD_SINGLE_INTERVAL;
        } else if (length < recommended) {
            text.Format(_T("Logging Interval might be too short to read all sensors. Recommended Minimum logging ")
                        _T("interval is %s.\nWould you like to proceed with new setup anyway?\nYou can change ")
                        _T("interval later in Logging tab."),
                        t.recommendedIs.GetString());
            if (AfxMessageBox(text, kQuestion) != IDYES)
                return FALSE;
        }
        return TRUE;
    }
    int count = cur.IntervalNumMulti;
    if (count < 0)
        count = 0;
    if (count > INTERVAL_TABLE_SIZE)
        count = INTERVAL_TABLE_SIZE;
    BOOL askEach = TRUE;
    for (int i = 0; i < count; ++i) {
        const int length = schedule[i].LengthSeconds();
        if (length < minimum) {
            if (askEach) {
                text.Format(_T("Logging Interval #%d is too short to read all sensors. Minimum logging interval is ")
                            _T("%s.\nWould you like to set this and any other inadequate Logging Intervals to %s ")
                            _T("and proceed with new setup ?"),
                            i + 1, t.minimumIs.GetString(), t.minimumTo.GetString());
                if (AfxMessageBox(text, kQuestion) != IDYES)
                    return FALSE;
                askEach = FALSE;
            }
            SetEntrySeconds(schedule[i], minimum);
            *pMask |= UPLOAD_MULTI_INTERVAL;
        } else if (length < recommended) {
            text.Format(_T("Logging Interval #%d might be too short to read all sensors. Recommended Minimum logging ")
                        _T("interval is %s.\nWould you like to proceed with new setup anyway?\nYou can change ")
                        _T("interval later in Logging tab."),
                        i + 1, t.recommendedIs.GetString());
            if (AfxMessageBox(text, kQuestion) != IDYES)
                return FALSE;
        }
    }
    return TRUE;
}

CString ConfigTimeText(CLogger& logger, int stamp)
{
    if (stamp <= 0)
        return _T("- - -");
    LoggerDateTime dt{};
    CString text;
    logger.m_decoder.SecondsToDateTime(stamp, &dt);
    logger.m_decoder.FormatDateTime(text, 1, &dt);
    return text;
}

void EndMonitoringOnFocus(CLogger& logger, BOOL byRequest)
{
    if (!logger.m_pMonitorRunning || !logger.m_pMonitorRunning->load())
        return;
    if (byRequest) {
        logger.PostRequest(REQUEST_MONITOR_STOP);
        Sleep(kMonitorStopPauseMs);
    }
    *logger.m_pMonitorRunning = FALSE;
    logger.m_bMonitorMode = 0;
}

void RefusalNotice(CTimedMessageBoxDlg& box, CLogger& logger)
{
    box.Show(kNoticeSeconds, logger.m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
}

BOOL ReadyForListChange(CTimedMessageBoxDlg& box, CLogger& logger)
{
    if (!logger.m_CurrentRecord.m_bLoggerReady || logger.IsRequestPending()) {
        RefusalNotice(box, logger);
        return FALSE;
    }
    return TRUE;
}

UINT TrackUnder(CMenu& menu, CWnd* button, CWnd* owner)
{
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup || !button)
        return 0;
    CRect rect;
    button->GetWindowRect(&rect);
    return (UINT)popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, rect.left, rect.bottom, owner);
}

} // namespace sensor_pages
