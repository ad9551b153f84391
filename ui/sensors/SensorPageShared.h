#pragma once
// What the analog sensor pages (vibrating-wire, linear-potentiometer, strain) do alike, as free functions: the erase
// question, the check of the logging schedule against the minimum scan time with its questions, the configuration
// time stamp's text, live monitoring ended when a page gets the focus, the refusal notices and the popup under a
// button.
//
// Threads: the user-interface thread only.

#include "platform/Menu.h"
#include "platform/String.h"
#include "platform/Window.h"

#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"

namespace sensor_pages {

constexpr int kNoticeSeconds = 3;

/// How the schedule questions name the scan times: the minimum after "is " and after "to " (the vibrating-wire page
/// writes "12.0 sec" and "12.0 sec.", the strain page "0:0:12" twice) and the recommended one after "is ".
struct ScanTexts {
    CString minimumIs, minimumTo, recommendedIs;
};

/// Checks a copy of the schedule (INTERVAL_TABLE_SIZE entries) against a scan of minimum seconds (recommended
/// seconds), both whole seconds rounded up. Multi-interval schedules: the first IntervalNumMulti entries of cur,
/// one question for the first too-short entry raising every such entry, a question for each one below the
/// recommendation; otherwise entry 0. An entry of 0:0:0 is a day. Raised entries become `minimum` long and add
/// UPLOAD_MULTI_INTERVAL or UPLOAD_SINGLE_INTERVAL to *pMask. FALSE when a question was not answered Yes (the copy
/// may then hold raised entries; the caller drops it).
BOOL CheckSchedule(const CLoggerRecord& cur, CIntervalEntry* schedule, int minimum, int recommended,
                   const ScanTexts& texts, DWORD* pMask);

/// The question before a write that restarts logging: when forced, that all data will be erased (Yes erases, else
/// FALSE), otherwise whether to erase or append (*pErase tells; FALSE on Cancel).
BOOL AskErase(BOOL forced, BOOL* pErase);

/// Sets an entry to `seconds` (hours, minutes, seconds).
void SetEntrySeconds(CIntervalEntry& entry, int seconds);

/// "- - -" without a stamp, else the stamp (seconds since 2000-01-01) as year/month/day hours:minutes:seconds.
CString ConfigTimeText(CLogger& logger, int stamp);

/// A page got the focus while a monitor page left live monitoring running: ends it by request when byRequest
/// (the page's own loggers; the result is not examined), waits for the logger, and clears both monitoring flags.
void EndMonitoringOnFocus(CLogger& logger, BOOL byRequest);

/// The notice of a refused operation: busy while connected, else not connected.
void RefusalNotice(CTimedMessageBoxDlg& box, CLogger& logger);

/// FALSE, after the refusal notice, while the logger is not ready or a request is pending: the working lists
/// must not change then.
BOOL ReadyForListChange(CTimedMessageBoxDlg& box, CLogger& logger);

/// The command chosen in the first popup of menu, opened under button; 0 when none.
UINT TrackUnder(CMenu& menu, CWnd* button, CWnd* owner);

} // namespace sensor_pages
