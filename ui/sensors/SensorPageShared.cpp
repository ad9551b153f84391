// What the analog sensor pages share (SensorPageShared.h).

#include "ui/sensors/SensorPageShared.h"

#include <cmath>
#include <cwchar>
#include <new>

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include "logger/LoggerCodes.h"
#include "persist/AppSettings.h"

namespace sensor_pages {

// FillUnitLists indexes this table with the unit type, so the rows must stay in the order of the
// UNITS_ constants. The Custom row is empty because its one output name is the logger's own label,
// added at run time.
const UnitListRow kUnitLists[UNITS_CUSTOM + 1] = {
    {_T("Pressure"),
     {_T("kPa"), _T("psi"), _T("MPa")},
     {_T("kPa"), _T("psi"), _T("atm"), _T("bar"), _T("in H2O"), _T("ft H2O"), _T("mm H2O"), _T("m H2O"), _T("MPa")}},
    {_T("Distance"), {_T("mm")}, {_T("mm"), _T("cm"), _T("m"), _T("in"), _T("ft")}},
    {_T("Force"),
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")},
     {_T("kips"), _T("kN"), _T("ton US"), _T("ton Metric")}},
    {_T("Strain"), {_T("uE")}, {_T("uE")}},
    {_T("Temp"), {_T("\u00B0C")}, {_T("\u00B0C")}},
    {_T("Incline"), {_T("degrees"), _T("radians"), _T("sin()")}, {_T("degrees"), _T("radians"), _T("sin()")}},
    {_T("Custom"), {}, {}},
};

const LPCTSTR kThermistorTypes[5] = {_T("3k NTC"), _T("2252 NTC"), _T("2k RTD"), _T("5k NTC"), _T("10k NTC")};

// The label text that marks a logger without a custom unit. It is compared as a whole and with
// case, so "Unsup" would count as a real label.
const TCHAR kUnsupported[] = _T("unsup");
const TCHAR kUnsavedNotice[] =
    _T("You have made changes to sensor configuration.\nChanges will be lost unless saved or uploaded");

namespace {

constexpr DWORD kMonitorStopPauseMs = 100; ///< lets the worker take the stop before the page reads the lists

// An entry `seconds` long (hours, minutes, seconds each fit the entry's signed bytes).

} // namespace

// Replaces the contents of both combos with the lists for one unit type. A type that is unknown,
// or that this logger cannot offer, falls back to the pressure lists: with the label "unsup",
// UNITS_INCLINE shows kPa, psi and so on.
void FillUnitLists(CComboBox& input, CComboBox& output, int unitType, const CString& customLabel)
{
    const bool custom = customLabel != kUnsupported;
    int shown = UNITS_PRESSURE;
    // The range test relies on the constants from UNITS_PRESSURE to UNITS_TEMPERATURE being
    // consecutive; these types need nothing from the logger.
    if (unitType >= UNITS_PRESSURE && unitType <= UNITS_TEMPERATURE)
        shown = unitType;
    else if (unitType == UNITS_INCLINE && custom)
        shown = UNITS_INCLINE;
    else if (unitType == UNITS_CUSTOM && custom && !customLabel.IsEmpty() && customLabel.Find(_T(' ')) < 0)
        shown = UNITS_CUSTOM;
    input.ResetContent();
    output.ResetContent();
    for (LPCTSTR s : kUnitLists[shown].inputs)
        input.AddString(s);
    for (LPCTSTR s : kUnitLists[shown].outputs)
        output.AddString(s);
    // A custom unit has one output and no choice of input, so the input box is disabled. This
    // function does not enable it again for the other types; that is left to the caller.
    if (shown == UNITS_CUSTOM) {
        output.AddString(customLabel);
        input.EnableWindow(FALSE);
    }
}

// Appends to the combo without clearing it, so the caller must pass an empty one. The number in
// front of each label is the sensor's list index, not its position in the combo. When the link is
// -1, out of range or points to another kind of sensor, the selection is left alone.
void FillThermistorChoices(CComboBox& combo, const CSensorRecordList& list, int linked)
{
    for (int i = 0; i < (int)list.GetSize(); ++i) {
        if (list[i]->SensorType != SENSOR_THERMISTOR)
            continue;
        CString text;
        text.Format(_T("%d "), i);
        combo.AddString(text + list[i]->SensorLabel);
    }
    // The link is a list index; the combo lists only the thermistors: the entry is the link's position among them.
    if (linked >= 0 && linked < (int)list.GetSize() && list[linked]->SensorType == SENSOR_THERMISTOR) {
        // With thermistors at list indexes 1, 3 and 4, a link to 4 counts two before it and
        // selects position 2. This holds while the combo keeps the order of insertion, so it must
        // not sort.
        int position = 0;
        for (int i = 0; i < linked; ++i)
            position += list[i]->SensorType == SENSOR_THERMISTOR ? 1 : 0;
        combo.SetCurSel(position);
    }
}

// The way back from a combo position to a list index, the counterpart of FillThermistorChoices:
// with thermistors at 1, 3 and 4, position 2 gives 4. No selection (CB_ERR, which is -1) and a
// position past the last thermistor both give -1, the value that LinkedChannel uses for no link.
int ThermistorIndexAt(const CSensorRecordList& list, int position)
{
    if (position < 0)
        return -1;
    int seen = 0;
    for (int i = 0; i < (int)list.GetSize(); ++i) {
        if (list[i]->SensorType != SENSOR_THERMISTOR)
            continue;
        if (seen == position)
            return i;
        ++seen;
    }
    return -1;
}

void ShowThermistor(const CSensorRecord& sensor, CComboBox& thermType, CButton& fahrenheit)
{
    thermType.SetCurSel(sensor.ThermType);
    // The temperature unit is one setting for the whole application, not a field of the sensor;
    // without active settings the box shows unchecked.
    const CAppSettings* settings = persist::GetActiveSettings();
    fahrenheit.SetCheck(settings && settings->Fahrenheit ? BST_CHECKED : BST_UNCHECKED);
}

void StoreThermistor(CSensorRecord& s, int thermType, BOOL fahrenheit, CLogger& logger)
{
    s.SensorType = SENSOR_THERMISTOR;
    // A combo without a selection reports -1; the sensor then keeps the type it had.
    if (thermType >= 0)
        s.ThermType = thermType;
    // The unit lives in the settings and in the logger, and both must be written to stay in step.
    // The logger's copy is set even when there are no active settings.
    if (CAppSettings* settings = persist::GetActiveSettings())
        settings->Fahrenheit = fahrenheit;
    logger.m_bFahrenheit = fahrenheit;
}

// Overwrites the calibration, sweep and link fields of an entry with starting values, taking the
// sweep from b. Fields not assigned here, such as the label, keep what the entry already holds.
void SetNewSensorDefaults(CSensorRecord& s, const CSweepRecord& b)
{
    CCalibrationRecord& cal = s.m_Calibration;
    cal.PolyA = 0.0f;
    cal.PolyB = 1.0f;
    cal.PolyC = 0.0f;
    cal.LinearCal = -1.0f;
    cal.LinearZero = 0.0f;
    cal.PolyConversion = 0;
    // Temperature correction starts off, which goes with the missing link set below; ShiftLinks
    // keeps the same pairing when a linked thermistor is removed.
    cal.EnableEng = cal.EnableTemp = cal.EnableUnits = 0;
    cal.TempCal = 1.0f;
    cal.TempInitial = 25.0f;
    cal.UnitsType = cal.UnitsInput = cal.UnitsOutput = 0;
    cal.UnitsOffset = 0.0f;
    s.m_SweepLetter = 'B';
    s.SweepType = 1;
    s.m_SweepCommand = _T("VW B");
    // Only the CSweepFields part of b is copied, and the letter is put back afterwards so that the
    // entry's sweep keeps the one it had.
    const char letter = s.m_CurrentSweep.m_Letter;
    static_cast<CSweepFields&>(s.m_CurrentSweep) = static_cast<const CSweepFields&>(b);
    s.m_CurrentSweep.m_Letter = letter;
    // The squared frequency divided by 1000: 450 gives 202500 / 1000 = 202.5. The cast comes
    // before the product so that the multiplication is done in double, whatever type the frequency
    // has.
    s.vwFreq1Sq = (double)b.vwFreq1 * b.vwFreq1 / 1000.0;
    s.vwFreq2Sq = (double)b.vwFreq2 * b.vwFreq2 / 1000.0;
    s.ThermType = 0;
    s.LinkedChannel = -1;
    s.DefaultValue = 0.0f;
}

// Keeps the links, which are list indexes, pointing at the same sensors when an entry is inserted
// (delta +1) or removed (delta -1) at index at. Inserting at 2 turns a link to 2 into 3 and leaves
// a link to 1; removing 2 turns a link to 3 into 2.
void ShiftLinks(CSensorRecordList& list, int at, int delta)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        CSensorRecord* s = list[i];
        if (s->LinkedChannel < 0)
            continue;
        // Must be tested before the general shift: a link to the removed entry would otherwise
        // drop by one and name its neighbour. With its thermistor gone the sensor also loses its
        // temperature correction.
        if (delta < 0 && s->LinkedChannel == at) {
            s->LinkedChannel = -1;
            s->m_Calibration.EnableTemp = 0;
        } else if (s->LinkedChannel >= at) {
            s->LinkedChannel += delta;
        }
    }
}

// The list holds plain pointers that it owns, so the entry is deleted here. The index must be
// valid; it is not checked.
void RemoveEntry(CSensorRecordList& list, int index)
{
    delete list[index];
    list.RemoveAt(index);
    // Runs after RemoveAt, because ShiftLinks reads each entry and the deleted one must be out of
    // the list by then.
    ShiftLinks(list, index, -1);
}

// Makes an entry that belongs to no list yet, as a full copy of from or with the constructor's
// values when from is null. The caller owns it until PlaceEntry takes it over. Null means the
// allocation failed and the user has been told.
std::unique_ptr<CSensorRecord> NewEntry(const CSensorRecord* from)
{
    std::unique_ptr<CSensorRecord> s(new (std::nothrow) CSensorRecord());
    if (!s) {
        AfxMessageBox(_T("Couldn't add sensor."), MB_OK);
        return nullptr;
    }
    if (from)
        *s = *from;
    return s;
}

// Hands the entry over to the list and returns the index it got, so the caller can select it.
// Appending moves no other entry, so the links need no shift there.
int PlaceEntry(CSensorRecordList& list, std::unique_ptr<CSensorRecord> entry, BOOL insert, int at)
{
    const int count = (int)list.GetSize();
    if (!insert) {
        list.Add(entry.release());
        return count;
    }
    // An unusable position becomes the end of the list: with 5 entries, both -1 and 9 give 5, and
    // no link to an existing entry changes.
    if (at < 0 || at > count)
        at = count;
    ShiftLinks(list, at, +1);
    list.InsertAt(at, entry.release());
    return at;
}

BOOL EditDisplayFormat(CDlgPrecisionSensors& dlg, CSensorRecord& s)
{
    // The dialog edits its own copies, so a cancel leaves the sensor as it was.
    dlg.m_nDigits = s.m_LoggerDisplayDigits;
    dlg.m_nMode = s.m_LoggerDisplayMode;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    s.m_LoggerDisplayDigits = dlg.m_nDigits;
    s.m_LoggerDisplayMode = dlg.m_nMode;
    return TRUE;
}

// Gives the shortest text of 6 to 9 significant digits that reads back as the same float. 0.1f is
// done at 6 digits as "0.1", while 16777216 needs 8, since 6 digits read back as 16777200. Nine
// digits are enough for every finite float; a NaN never compares equal and leaves with the 9-digit
// text.
CString FloatText(float v)
{
    CString s;
    for (int digits = 6; digits <= 9; ++digits) {
        s.Format(_T("%.*g"), digits, (double)v);
        if (static_cast<float>(std::wcstod(static_cast<LPCTSTR>(s), nullptr)) == v)
            break;
    }
    return s;
}

// Accepts a number at the start of the text and ignores what follows, so "12abc" gives 12;
// ReadTypedNumber can be stricter. A null edit, an empty box or text without a leading number
// returns FALSE, shows no message and leaves *value unchanged.
BOOL EditNumber(const CWnd* edit, double* value)
{
    CString text;
    if (edit)
        edit->GetWindowText(text);
    wchar_t* end = nullptr;
    const double v = std::wcstod(static_cast<LPCTSTR>(text), &end);
    if (end == static_cast<LPCTSTR>(text))
        return FALSE;
    *value = v;
    return TRUE;
}

// Builds the message for a failed load from the refusal the file object recorded. Without a
// recorded reason only the general line is returned; otherwise the file name and the cause follow
// on lines of their own.
CString LoadErrorText(const CConfigFile& file)
{
    const CConfigLoadRefusal& r = file.GetLoadRefusal();
    if (r.reason == CConfigLoadRefusal::None)
        return _T("File read error");
    const CString& path = file.GetPath();
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole path is taken as
    // the name.
    const CString name = path.Mid(path.ReverseFind(L'\\') + 1);
    CString why;
    switch (r.reason) {
    case CConfigLoadRefusal::MissingSection:
        // Sensors are counted from 0 in the refusal and from 1 in the messages.
        why.Format(_T("Sensor %d of %d is missing."), r.sensor + 1, r.count);
        break;
    case CConfigLoadRefusal::KindNotTaken:
        why.Format(_T("Sensor %d is of a kind this page does not take (%d)."), r.sensor + 1, r.kind);
        break;
    default: {
        // The range notices the pages show for typed values.
        CString notice;
        if (r.key == L"LinearCal")
            notice = _T("Calibration Factor BM out of range.");
        else if (r.key == L"LinearZero")
            notice = _T("Zero Readong CZ out of range.");
        else if (r.key == L"UnitsOffset")
            notice = _T("Output Offset out of range.");
        else
            notice.Format(_T("%s out of range."), static_cast<LPCTSTR>(r.key));
        // A negative sensor number means the value belongs to no single sensor, so the message
        // names none.
        if (r.sensor < 0)
            why.Format(_T("%s (%s)"), static_cast<LPCTSTR>(notice), static_cast<LPCTSTR>(r.text));
        else
            why.Format(_T("Sensor %d: %s (%s)"), r.sensor + 1, static_cast<LPCTSTR>(notice),
                       static_cast<LPCTSTR>(r.text));
        break;
    }
    }
    CString text;
    text.Format(_T("File read error\n%s\n%s"), static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(why));
    return text;
}

// Parses typed text and tells the user what is wrong with it; *value is written only on success.
// With NumberRead::Whole "12abc" is refused, in the other mode it gives 12. A number too large for
// a float is not refused here; DDX_Number checks for that itself.
BOOL ReadTypedNumber(const CString& text, LPCTSTR box, NumberRead how, float* value)
{
    CString t = text;
    // Blanks at the end would otherwise count as unread text and make a whole number look partial.
    t.Trim();
    wchar_t* end = nullptr;
    const double v = t.IsEmpty() ? 0.0 : wcstod_c(static_cast<LPCTSTR>(t), &end);
    // For empty text end is still null, so emptiness is tested first, and the next line reads *end
    // only when a number was found.
    const bool none = t.IsEmpty() || end == static_cast<LPCTSTR>(t);
    const bool partial = !none && how == NumberRead::Whole && *end != L'\0';
    CString message;
    if (t.IsEmpty()) {
        message.Format(_T("%s: the box is empty.\nPlease enter a number."), box);
    } else if ((none || partial) && t.Find(L',') >= 0) {
        message.Format(_T("%s: \"%s\" has a comma.\nPlease use a point for the decimals."), box,
                       static_cast<LPCTSTR>(t));
    } else if (none || partial) {
        message.Format(_T("%s: \"%s\" is no number.\nPlease enter a number."), box, static_cast<LPCTSTR>(t));
    }
    if (!message.IsEmpty()) {
        AfxMessageBox(message, MB_ICONEXCLAMATION | MB_OK);
        return FALSE;
    }
    *value = static_cast<float>(v);
    return TRUE;
}

// Works like DDX_Text towards the box, but on the way back it reads the text with ReadTypedNumber,
// so that the messages can name the box.
void DDX_Number(CDataExchange* pDX, int nIDC, LPCTSTR box, float& value)
{
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, nIDC, value);
        return;
    }
    // PrepareEditCtrl also records this edit as the one that gets the focus back when Fail is
    // called.
    HWND h = pDX->PrepareEditCtrl(nIDC);
    CString text;
    if (CWnd* edit = CWnd::FromHandle(h))
        edit->GetWindowText(text);
    float v = 0.0f;
    // Fail throws, so nothing below runs after a refusal and the page's variable keeps its old
    // value.
    if (!ReadTypedNumber(text, box, NumberRead::Whole, &v))
        pDX->Fail();
    if (!std::isfinite(v)) {
        // Beyond single precision (1e39): the page has no range notice of its own for these boxes.
        CString message;
        message.Format(_T("%s: \"%s\" is out of range."), box, static_cast<LPCTSTR>(text.Trim()));
        AfxMessageBox(message, MB_ICONEXCLAMATION | MB_OK);
        pDX->Fail();
    }
    value = v;
}

// Reads the boxes in order and stops at the first bad one with its notice. Factor and zero may be
// anything from -1.0e7 to 1.0e7, both ends included. The offset is read only with eng set and is
// otherwise left untouched. The outputs count only after TRUE, since a value out of range has
// already been stored when it is refused.
BOOL ReadCalibrationEdits(const CWnd* factorEdit, const CWnd* zeroEdit, const CWnd* offsetEdit, BOOL eng,
                          CTimedMessageBoxDlg& box, double* factor, double* zero, double* offset)
{
    constexpr double kCalLimit = 1.0e7;
    if (!EditNumber(factorEdit, factor) || *factor > kCalLimit || *factor < -kCalLimit) {
        box.Show(CTimedMessageBoxDlg::kDefaultSeconds, _T("Calibration Factor BM out of range."));
        return FALSE;
    }
    if (!EditNumber(zeroEdit, zero) || *zero > kCalLimit || *zero < -kCalLimit) {
        box.Show(CTimedMessageBoxDlg::kDefaultSeconds, _T("Zero Readong CZ out of range."));
        return FALSE;
    }
    if (eng && !EditNumber(offsetEdit, offset)) {
        AfxMessageBox(_T("Please enter a number."), MB_OK);
        return FALSE;
    }
    return TRUE;
}

CString ConfigFolder()
{
    // The closing backslash is needed: the callers append the file name directly.
    return _T("\\My Documents\\Morvane\\CfgFiles\\");
}

// Opens the menu at the lower left corner of the button and waits for the choice. TPM_RETURNCMD
// makes the call return the command's identifier instead of sending WM_COMMAND to the owner. 0
// stands for a dismissed menu as well as a missing popup or button.
UINT TrackUnder(CMenu& menu, CWnd* button, CWnd* owner)
{
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup || !button)
        return 0;
    CRect rect;
    button->GetWindowRect(&rect);
    return (UINT)popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, rect.left, rect.bottom, owner);
}

CString ConfigTimeText(CLogger& logger)
{
    const int stamp = (int)logger.m_CurrentRecord.m_LastUpdateDate2;
    // A stamp of zero or below counts as no known time and shows dashes instead of a date.
    if (stamp <= 0)
        return _T("- - -");
    LoggerDateTime dt{};
    CString text;
    logger.m_decoder.SecondsToDateTime(stamp, &dt);
    logger.m_decoder.FormatDateTime(text, 1, &dt);
    return text;
}

// Does nothing unless the shared running flag exists and is set. With postStop the request goes
// out first and the calling thread sleeps 100 ms before the flag is cleared; without it just the
// flag and the mode are reset.
void EndLiveMonitoring(CLogger& logger, bool postStop)
{
    if (!logger.m_pMonitorRunning || !logger.m_pMonitorRunning->load())
        return;
    if (postStop) {
        logger.PostRequest(REQUEST_MONITOR_STOP); // a refused request is not reported
        Sleep(kMonitorStopPauseMs);
    }
    *logger.m_pMonitorRunning = FALSE;
    logger.m_bMonitorMode = 0;
}

void RefusalNotice(CLogger& logger, CTimedMessageBoxDlg& box)
{
    box.Show(kNoticeSeconds, logger.m_Serial.m_bConnected ? kBusyNotice : kNotConnectedNotice);
}

BOOL ReadyForListChange(CLogger* logger, CTimedMessageBoxDlg& box)
{
    if (!logger)
        return FALSE;
    // Stricter than ReadyToApply, which does not look at a pending request.
    if (!logger->m_CurrentRecord.m_bLoggerReady || logger->IsRequestPending()) {
        RefusalNotice(*logger, box);
        return FALSE;
    }
    return TRUE;
}

// Asks only when the downloaded flag is missing or clear; otherwise it returns TRUE without a
// question.
BOOL ConfirmWithoutDownload(CLogger& logger, UINT icon)
{
    const BOOL downloaded = logger.m_pDataDownloaded && logger.m_pDataDownloaded->load();
    return downloaded ||
           AfxMessageBox(_T("WARNING: Existing logger data has not been recently downloaded.\nData should be ")
                         _T("downloaded (via Status Tab) before applying new settings.\nWould you like to proceed ")
                         _T("with new setup anyways?"),
                         icon | MB_YESNO | MB_TOPMOST) == IDYES;
}

// Returns 1 to erase and restart, 0 to append and -1 to give up. When the erase is forced there is
// no way to append, so "No" means -1 there, while in the free choice it means 0 and Cancel means
// -1.
int AskErase(BOOL forced)
{
    if (forced)
        return AfxMessageBox(_T("WARNING: All existing logger data will be erased.\nClick \"No\" and download data ")
                             _T("if not saved yet.\nAre you sure you want to apply new settings and restart logging?"),
                             MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST) == IDYES
                   ? 1
                   : -1;
    const int answer = AfxMessageBox(_T("Do you want to restart logging and erase old data?\nIf you click \"yes\" ")
                                     _T("then all existing data will be overwritten!\nTo append to existing data, ")
                                     _T("click \"no\""),
                                     MB_ICONEXCLAMATION | MB_YESNOCANCEL | MB_TOPMOST);
    if (answer == IDCANCEL)
        return -1;
    return answer == IDYES ? 1 : 0;
}

// 3725 seconds become 1 h, 2 min, 5 s. The hours must fit a signed byte, so the longest length is
// 127:59:59, or 460799 seconds.
void SetEntrySeconds(CIntervalEntry& e, int seconds)
{
    e.IntervalStructH = static_cast<signed char>(seconds / 3600);
    e.IntervalStructM = static_cast<signed char>(seconds % 3600 / 60);
    e.IntervalStructS = static_cast<signed char>(seconds % 60);
}

// Compares the logging intervals with the scan time and returns FALSE when the user declines. With
// a minimum of 10 and a recommended 15, an interval of 8 is raised to 10 after a yes, 12 brings a
// warning but stays, and 15 passes silently. Raised entries change the caller's schedule and set
// the matching bit in *pMask; after FALSE some may already be raised, so that schedule must be
// dropped.
BOOL CheckSchedule(const CLoggerRecord& cur, CIntervalEntry* schedule, int minimum, int recommended, const ScanTexts& t,
                   DWORD* pMask, BOOL oneQuestion)
{
    constexpr UINT kQuestion = MB_ICONEXCLAMATION | MB_YESNO | MB_TOPMOST;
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
    // The count comes from the record, so it is clamped to the table before it is used as a loop
    // limit.
    int count = cur.IntervalNumMulti;
    if (count < 0)
        count = 0;
    if (count > INTERVAL_TABLE_SIZE)
        count = INTERVAL_TABLE_SIZE;
    // Cleared once a yes covers the rest. With limits 10 and 15 and intervals 8, 12 and 5, the yes
    // for #1 also raises #3 to 10 unasked. #2 is then asked about only when oneQuestion is FALSE.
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
        } else if (length < recommended && (askEach || !oneQuestion)) {
            text.Format(_T("Logging Interval #%d might be too short to read all sensors. Recommended Minimum logging ")
                        _T("interval is %s.\nWould you like to proceed with new setup anyway?\nYou can change ")
                        _T("interval later in Logging tab."),
                        i + 1, t.recommendedIs.GetString());
            if (AfxMessageBox(text, kQuestion) != IDYES)
                return FALSE;
            if (oneQuestion)
                askEach = FALSE;
        }
    }
    return TRUE;
}

// Turns the scan times into whole seconds, lets CheckSchedule settle the intervals and posts the
// write. 12300 ms becomes 13, so an interval of 12 is too short and 13 is enough. FALSE means the
// user declined or the request was refused.
BOOL CheckIntervalsAndPost(CLogger& logger, CLoggerRecord& upload, DWORD mask, BOOL erase, int minimumMs,
                           int recommendedMs, CTimedMessageBoxDlg& box)
{
    // Whole seconds rounded up: an interval (whole seconds) below the total is below its ceiling too.
    const int n = static_cast<int>(std::ceil(minimumMs / 1000.0));
    const int r = static_cast<int>(std::ceil(recommendedMs / 1000.0));

    // The fix-ups go into a copy of the schedule; the CLogger's table changes only when the write is posted.
    CIntervalEntry schedule[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
        schedule[i] = logger.m_DesiredIntervals[i];
    ScanTexts texts;
    texts.minimumIs.Format(_T("%.1f sec"), (double)n);
    texts.minimumTo = texts.minimumIs + _T(".");
    texts.recommendedIs.Format(_T("%.1f sec"), (double)r);
    // mask is this function's own copy, so the bits added here reach the write but not the caller.
    if (!CheckSchedule(logger.m_CurrentRecord, schedule, n, r, texts, &mask))
        return FALSE;
    // Stays empty unless the single interval is to be written; PostSettingsWrite looks at the same
    // bit before it uses the text.
    CString intervalCommand;
    if (mask & UPLOAD_SINGLE_INTERVAL)
        intervalCommand.Format(_T("INTW 1 0:0:%d 0"), n);
    return PostSettingsWrite(logger, upload, mask, erase, schedule, intervalCommand, box);
}

// Puts everything the write needs in place, posts it, and undoes the changes to the logger if the
// post is refused. The worker reads upload until the write ends, so it must outlive this call and
// stay unchanged meanwhile. A null schedule leaves the logger's interval table alone.
BOOL PostSettingsWrite(CLogger& logger, CLoggerRecord& upload, DWORD mask, BOOL erase, const CIntervalEntry* schedule,
                       const CString& intervalCommand, CTimedMessageBoxDlg& box)
{
    CLoggerRecord& cur = logger.m_CurrentRecord;
    if (erase)
        mask |= UPLOAD_ERASE_RESTART;
    // The record the worker writes is the current one with this write's commands; the schedule and the erase flag go
    // into the CLogger with it, and come back as they were when the mailbox refuses.
    upload = cur;
    upload.m_strRestartCmd = cur.m_strRestartCmd;
    if (mask & UPLOAD_SINGLE_INTERVAL)
        upload.m_IntervalCommand = intervalCommand;
    CIntervalEntry saved[INTERVAL_TABLE_SIZE];
    for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i) {
        saved[i] = logger.m_DesiredIntervals[i];
        if (schedule)
            logger.m_DesiredIntervals[i] = schedule[i];
    }
    // Saved and set before the post, because the worker may start on the request as soon as it is
    // accepted.
    const int savedRestart = logger.m_bRestartLogging.load();
    const int savedPending = cur.m_bSensorEditsPending;
    logger.m_bRestartLogging = erase ? 1 : 0;
    cur.m_bSensorEditsPending = 0;
    if (!logger.PostCustomRequest(&upload, mask)) {
        // The whole table is put back, which changes nothing when no schedule was given.
        for (int i = 0; i < INTERVAL_TABLE_SIZE; ++i)
            logger.m_DesiredIntervals[i] = saved[i];
        logger.m_bRestartLogging = savedRestart;
        cur.m_bSensorEditsPending = savedPending;
        box.Show(kNoticeSeconds, kBusyNotice);
        return FALSE;
    }
    return TRUE;
}

// Asks for a name and writes the list to a .cfg file in the configuration folder. FALSE comes
// without a message after a cancel and with one after a failed write.
BOOL SaveConfigFile(CFileSaveDlg& dlg, CConfigFile& file, CLogger& logger, CSensorListRef list)
{
    if (dlg.DoModal() != IDOK)
        return FALSE;
    file.SetLogger(&logger);
    file.SetPath(ConfigFolder() + dlg.m_strName + _T(".cfg"));
    // The file carries the logger's custom unit (label and factor), so a load elsewhere knows what the offsets mean.
    CCustomUnitsRecord units = logger.m_CurrentRecord.m_CustomUnits;
    if (file.SaveSensorConfig(list, units)) {
        AfxMessageBox(_T("File saved."), MB_ICONINFORMATION | MB_OK);
        return TRUE;
    }
    AfxMessageBox(_T("File saving error."), MB_OK);
    return FALSE;
}

// Lets the user pick a file and looks into it before anything is loaded. On TRUE the file object
// is left with its logger and path set, ready for the load, and the two outputs describe the
// contents.
BOOL ProbeConfigFile(CFileBrowseDlg& dlg, CConfigFile& file, CLogger& logger, int* pCount, int* pFirstType)
{
    dlg.m_strFolder = ConfigFolder();
    dlg.m_strExt = _T("cfg");
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (dlg.m_strFile.IsEmpty()) {
        AfxMessageBox(_T("File read error"), MB_OK);
        return FALSE;
    }
    file.SetLogger(&logger);
    file.SetPath(ConfigFolder() + dlg.m_strFile);
    *pCount = 0;
    *pFirstType = -1;
    const int probe = file.ProbeSensorConfig(pCount, pFirstType);
    if (probe == -2) {
        AfxMessageBox(_T("File open error"), MB_OK);
        return FALSE;
    }
    // pFirstType was preset to -1, so a file in which the probe found no sensor type is refused
    // too, even if the probe itself reported no error.
    if (probe == -1 || *pFirstType == -1) {
        AfxMessageBox(_T("Invalid file."), MB_OK);
        return FALSE;
    }
    return TRUE;
}

} // namespace sensor_pages
