#pragma once
// What the sensor pages (the analog ones and the digital-bus ones) share besides their controls: the popup under a
// button, the text of the logger's last sensor-configuration write, ending live monitoring when a page gets the focus,
// the questions of Apply, the logging-interval check that ends in the settings write, the display-format dialog, the
// .cfg file dialogs with the probe of a file, and the calibration edits of the bus nodes' dialogs.
//
// Threads: the user-interface thread only (they show message boxes and change the CLogger's working state).

#include <initializer_list>
#include <memory>

#include "platform/Controls.h"
#include "platform/Menu.h"

#include "controls/FileBrowseDlg.h"
#include "controls/FileSaveDlg.h"
#include "controls/TimedMessageBoxDlg.h"
#include "logger/Logger.h"
#include "model/DeviceTypes.h"
#include "persist/ConfigFile.h"
#include "ui/tools/SensorToolDialogs.h"

namespace sensor_pages {

enum { kNoticeSeconds = 3 };

/// The unit lists of a quantity (UnitFamily order, Pressure to Custom) in the order the sensor's UnitsInput and
/// UnitsOutput index them. Custom has none: its one output is the logger's custom-unit label.
struct UnitListRow {
    LPCTSTR type;
    std::initializer_list<LPCTSTR> inputs;
    std::initializer_list<LPCTSTR> outputs;
};
extern const UnitListRow kUnitLists[UNITS_CUSTOM + 1];
/// The thermistor types in ThermType order.
extern const LPCTSTR kThermistorTypes[5];
/// The logger's custom-unit label when it offers none.
extern const TCHAR kUnsupported[];
/// The notice when a page is left with changes neither saved nor uploaded.
extern const TCHAR kUnsavedNotice[];

/// Fills `input` and `output` with the unit lists of quantity `unitType` as the pages offer them: Incline and Custom
/// only where the logger has a custom unit (`customLabel` not kUnsupported), Custom only with a label that can name a
/// unit (not empty, no blank), where Custom has no input unit (the list is greyed) and the label as its one output;
/// any other quantity gives the Pressure lists.
void FillUnitLists(CComboBox& input, CComboBox& output, int unitType, const CString& customLabel);

/// Fills `combo` with the thermistors of `list` ("<list index> <label>") and selects the one that `linked` (a list
/// index) names; nothing is selected when it names no thermistor.
void FillThermistorChoices(CComboBox& combo, const CSensorRecordList& list, int linked);
/// The list index of the (position+1)-th thermistor of list, -1 when there is none.
int ThermistorIndexAt(const CSensorRecordList& list, int position);
/// A thermistor shown: its type in `thermType`, the program's Fahrenheit setting in `fahrenheit`.
void ShowThermistor(const CSensorRecord& sensor, CComboBox& thermType, CButton& fahrenheit);
/// A thermistor's controls stored: its type (a selection below 0 keeps it) and the program's Fahrenheit setting.
void StoreThermistor(CSensorRecord& sensor, int thermType, BOOL fahrenheit, CLogger& logger);

/// 1 when the working list differs from the list as read: in count, or where same(as read, working) is 0 for a pair
/// at the same index; else 0.
template <typename Same> int ListsDiffer(const CSensorRecordList& asRead, const CSensorRecordList& working, Same same)
{
    if (asRead.GetSize() != working.GetSize())
        return 1;
    for (INT_PTR i = 0; i < working.GetSize(); ++i)
        if (!same(*asRead[i], *working[i]))
            return 1;
    return 0;
}

/// The defaults of a sensor added on a page (after the record's own): linear conversion -1.0 and 0, K 1.0, To 25.0,
/// every conversion switch off, no link, thermistor type 0, the standard sweep `sweepB` ('B').
void SetNewSensorDefaults(CSensorRecord& sensor, const CSweepRecord& sweepB);

/// Links are working-list indexes: after an insertion (delta +1) or a removal (delta -1) at `at` they follow the
/// entries that moved; a link to a removed entry is dropped with its temperature correction.
void ShiftLinks(CSensorRecordList& list, int at, int delta);
/// Deletes entry index and shifts the links behind it.
void RemoveEntry(CSensorRecordList& list, int index);
/// A new working-list entry (a copy of *from when given), or null after the "Couldn't add sensor." message when
/// memory ran out.
std::unique_ptr<CSensorRecord> NewEntry(const CSensorRecord* from = nullptr);
/// Puts entry into list: with insert at index at (the end when at is outside the list; the links behind it follow),
/// else at the end. Returns the index it went to.
int PlaceEntry(CSensorRecordList& list, std::unique_ptr<CSensorRecord> entry, BOOL insert, int at);

/// The display-format dialog on sensor s: on OK the sensor takes the new decimals and mode and TRUE is returned.
BOOL EditDisplayFormat(CDlgPrecisionSensors& dlg, CSensorRecord& s);

/// The shortest text that reads back as the same float, so that a dialog's OK stores the number it showed.
CString FloatText(float v);
/// The number typed in `edit`; FALSE for a text that is no number (or no edit).
BOOL EditNumber(const CWnd* edit, double* value);

/// The message of a failed .cfg load: "File read error", and when the file was refused, its name and why (a missing
/// sensor section, a kind the page does not take, a value out of range with the page's range notice).
CString LoadErrorText(const CConfigFile& file);

/// How a typed number reads. Whole: the whole text (blanks around it allowed) is one number; Leading: the number the
/// text starts with, the rest ignored ("7,5" reads 7), as the linear pages read their boxes.
enum class NumberRead { Whole, Leading };
/// Reads the single-precision number in `text` into *value (a number beyond a float, 1e39, gives an infinity that the
/// page's range check refuses). FALSE, with a message box that names the box (`box`, its caption without the colon)
/// and what it holds, when the text has no number (an empty box too) or the number is not all of the text (Whole); a
/// decimal comma is named as such. *value is untouched then.
BOOL ReadTypedNumber(const CString& text, LPCTSTR box, NumberRead how, float* value);
/// The float exchange of a page's edit: writing shows the value, reading takes the whole text as ReadTypedNumber does
/// and fails the exchange (the box gets the focus, its text selected) after its message, or after "out of range" for
/// a number beyond a float.
void DDX_Number(CDataExchange* pDX, int nIDC, LPCTSTR box, float& value);
/// The calibration edits of a node dialog read back: the calibration factor and the zero reading (numbers within
/// +-1.0e7) and, with `eng`, the offset (a number). FALSE after the refused field's notice or message.
BOOL ReadCalibrationEdits(const CWnd* factorEdit, const CWnd* zeroEdit, const CWnd* offsetEdit, BOOL eng,
                          CTimedMessageBoxDlg& box, double* factor, double* zero, double* offset);

/// "\My Documents\Morvane\CfgFiles\"
CString ConfigFolder();

/// The command chosen in the first popup of `menu`, opened under `button`; 0 when the menu was closed without one.
UINT TrackUnder(CMenu& menu, CWnd* button, CWnd* owner);

/// The logger's last sensor-configuration write as the pages show it, "- - -" when the stamp is not positive.
CString ConfigTimeText(CLogger& logger);

/// Focus on a sensor page while a monitor page left live monitoring on: posts the monitor stop when `postStop` (the
/// page ends it on this logger type), waits briefly for the worker, and clears both monitoring flags in any case.
void EndLiveMonitoring(CLogger& logger, bool postStop);

/// The busy or not-connected notice of a refusal.
void RefusalNotice(CLogger& logger, CTimedMessageBoxDlg& box);

/// FALSE (after the refusal notice) when the logger is not ready or a request is pending: the working list and the
/// record the worker would write must not change then.
BOOL ReadyForListChange(CLogger* logger, CTimedMessageBoxDlg& box);

/// The warning when the logger's data were not downloaded since connecting: TRUE to go on (downloaded, or Yes).
BOOL ConfirmWithoutDownload(CLogger& logger, UINT icon);

/// The erase question of Apply. forced: the data must go (sensor kinds changed), Yes/No. Otherwise the restart
/// question with Yes/No/Cancel. Returns 1 erase and restart, 0 append, -1 stop.
int AskErase(BOOL forced);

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
/// may then hold raised entries; the caller drops it). oneQuestion (the bus pages): a multi-interval schedule gets at
/// most one question, the first entry too short or below the recommendation; later too-short entries are raised
/// without one.
BOOL CheckSchedule(const CLoggerRecord& cur, CIntervalEntry* schedule, int minimum, int recommended,
                   const ScanTexts& texts, DWORD* pMask, BOOL oneQuestion = FALSE);

/// Sets an entry to `seconds` (hours, minutes, seconds).
void SetEntrySeconds(CIntervalEntry& entry, int seconds);

/// The logging-interval check against the scan time, then the settings write. minimumMs and recommendedMs are the
/// page's totals; N and R (whole seconds, rounded up) are what the questions offer. Intervals too short are raised on
/// a copy of the schedule, which reaches the CLogger only with the post; `upload` becomes the current record with
/// the restart command and, when the single interval was raised, its interval command. A refused post puts the
/// schedule, the erase flag and the pending-edits flag back and shows the busy notice. Returns TRUE when posted.
BOOL CheckIntervalsAndPost(CLogger& logger, CLoggerRecord& upload, DWORD mask, BOOL erase, int minimumMs,
                           int recommendedMs, CTimedMessageBoxDlg& box);

/// Posts the settings write: `upload` becomes the current record with the restart command (and `intervalCommand`
/// when the mask holds UPLOAD_SINGLE_INTERVAL); `schedule` (16 entries; null: unchanged) and the erase flag go into
/// the CLogger with it. A refused post puts the schedule, the erase flag and the pending-edits flag back and shows the
/// busy notice. Returns TRUE when posted.
BOOL PostSettingsWrite(CLogger& logger, CLoggerRecord& upload, DWORD mask, BOOL erase, const CIntervalEntry* schedule,
                       const CString& intervalCommand, CTimedMessageBoxDlg& box);

/// Runs the save dialog and writes `list` with the logger's custom unit into "<folder><name>.cfg"; the outcome is
/// shown ("File saved." / "File saving error."). Returns TRUE when saved.
BOOL SaveConfigFile(CFileSaveDlg& dlg, CConfigFile& file, CLogger& logger, CSensorListRef list);

/// Runs the load dialog over the configuration folder and probes the chosen file. TRUE with the file's sensor count
/// and first sensor type when the file can be read; FALSE after its message ("File read error", "File open error",
/// "Invalid file.") or when the dialog was cancelled. `file` is left pointing at the chosen file.
BOOL ProbeConfigFile(CFileBrowseDlg& dlg, CConfigFile& file, CLogger& logger, int* pCount, int* pFirstType);

} // namespace sensor_pages
