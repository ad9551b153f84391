// The radio steps of the settings write: the KAVEX encryption read-back and the radio operation a radio dialog asked
// for (mode, encryption, keys, module status, counters, and the network parameters of the radio module in the
// logger and of the hub's own module).

#include <cstdlib>
#include <functional>
#include <vector>

#include "logger/upload/UploadRun.h"
#include "model/RadioModules.h"

namespace upload {

namespace {

// Decimal integer as the C library reads it: leading blanks, a sign, digits; 0 without digits.
int LeadingInt(const CString& text)
{
    return std::atoi(text.ToUtf8().c_str());
}

// The conversions used here pad differently: "%2X" fills with a blank, so 4 gives "AT PL  4",
// while "%.8X" fills with zeros, so 4 gives "00000004".
CString Fmt(const wchar_t* format, unsigned value)
{
    CString s;
    s.Format(format, value);
    return s;
}

// "<command> <band> <type>" for a module type, as the module-type and radio-mode commands name a band; empty when the
// rule has no band for the type.
CString BandCommand(const wchar_t* command, ModuleBand band, int type)
{
    const wchar_t* mhz = band == MODULE_BAND_900    ? L"900"
                         : band == MODULE_BAND_868  ? L"868"
                         : band == MODULE_BAND_2400 ? L"2400"
                                                    : nullptr;
    if (!mhz)
        return CString();
    // With MODULE_BAND_900 and type 3, "XINIT" becomes "XINIT 900 3". Callers test for the empty
    // result before they send anything.
    return CString(command) + L" " + mhz + Fmt(L" %d", static_cast<unsigned>(type));
}

// Overwrites a key's characters before the text lets go of them.
void WipeSecret(CString& text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        text.SetAt(i, L'0');
    text.Empty();
}

// The count lives in the worker's copy of the record until StepRadioOperation publishes it. A
// negative progress counts the step without moving the progress display.
void CountStep(CUploadRun& u, int progress)
{
    ++u.want.m_Radio.m_nOperationCount;
    if (progress >= 0)
        u.Progress(progress);
}

// Stores the module's new parameters ("AT WR") and leaves its command mode ("AT 0").
void SaveAndLeaveCommandMode(CUploadRun& u)
{
    // A refused line does not stop the ones after it, so the way out of command mode is tried
    // after a failure too. Callers that need to know whether the parameters were stored look at
    // u.stepFailed afterwards.
    u.Pause(100);
    u.Cmd(CString(L"AT WR"));
    u.Pause(100);
    u.Cmd(CString(L"AT 0"));
    u.Pause(100);
    u.L.SetRadioCommandMode(0);
}

// Line ignores the outcome of the send, so a logger that is still asleep does not fail the step
// here.
void Wake(CUploadRun& u)
{
    u.Line(CString(L"#"));
    u.Pause(100);
    u.Line(CString(L"# 20"));
    u.Pause(100);
}

// Runs after failed steps as well: the task's progress is completed and the logger sent to sleep
// whatever the step's result was.
void Sleep(CUploadRun& u)
{
    u.Progress(PROGRESS_TASK_DONE);
    u.SkipReread(1);
    u.Pause(1000);
    u.Line(CString(L"# 0"));
    u.Pause(100);
}

void OperationMode(CUploadRun& u)
{
    CRadioNetworkRecord& want = u.want.m_Radio;
    CRadioNetworkRecord& cur = u.cur.m_Radio;
    const int oldMode = cur.xBeeEnabled;
    const int newMode = want.xBeeEnabled;
    // An unchanged mode sends nothing and counts nothing, and the step is still reported as done.
    if (newMode == oldMode)
        return;
    // Set before the command is sent, so the closing steps stamp the settings and mark the cache
    // stale even if the logger refuses the mode.
    u.written = true;
    u.Pause(10);
    if (!u.Cmd(newMode == 0 ? CString(L"XBEE 0") : Fmt(L"XBEE 1 %d", static_cast<unsigned>(newMode)))) {
        u.Pause(500);
        return;
    }
    // The scan limits in the current record follow the mode: mode 1 adds 120000 and mode 2 adds
    // 20000, and leaving a mode takes its share off again with a floor of 2000. From mode 1 to 2,
    // 125000 first drops to 5000 and then rises to 25000; from 0 to 1, 5000 becomes 125000.
    for (DWORD* v : {&u.cur.ScanTimeMin, &u.cur.ScanTimeWarning}) {
        if (oldMode == 1 && newMode != 1) {
            if (*v > 120000)
                *v -= 120000;
            if (*v < 2000)
                *v = 2000;
        } else if (oldMode != 1 && newMode == 1 && *v < 120000) {
            *v += 120000;
        }
        // This pair works on the result of the pair above. From mode 2 to 1, 25000 is first raised
        // to 145000 and then reduced here to 125000.
        if (oldMode != 2 && newMode == 2 && *v < 20000) {
            *v += 20000;
        } else if (oldMode == 2 && newMode != 2) {
            if (*v > 20000)
                *v -= 20000;
            if (*v < 2000)
                *v = 2000;
        }
    }
    // The logger has already taken the mode, so the current record keeps it even when the module
    // initialisation below fails.
    cur.xBeeEnabled = static_cast<BYTE>(newMode);
    CountStep(u, 30);
    // Without a radio mode or a detected module there is nothing to initialise, and the step ends
    // as a success.
    if (newMode == 0 || cur.xBeeModuleDetected != 1)
        return;
    u.Pause(10);
    const int t = want.ModuleType;
    const CString init = BandCommand(L"XINIT", RadioModule(t).xinitBand, t);
    // A type without a band fails the step before a malformed command can reach the module.
    if (init.IsEmpty()) {
        u.stepFailed = true;
        return;
    }
    CString reply;
    // CmdSendNoEcho bypasses CUploadRun::Cmd, so the failure has to be noted in stepFailed by
    // hand.
    if (u.L.m_Serial.CmdSendNoEcho(init + L" 115200", &reply, kCmdMs)) {
        CountStep(u, 35);
    } else {
        u.stepFailed = true;
        u.Pause(500);
    }
}

// Returns whether the module took the command (the sequence goes on either way).
bool OperationEncryption(CUploadRun& u, const CString& command)
{
    // A refused "AT 1" means command mode was not entered, so there is nothing to store or leave.
    if (!u.Cmd(CString(L"AT 1")))
        return false;
    u.Progress(PROGRESS_STEP_START);
    u.Pause(1000);
    const bool taken = u.Cmd(command);
    if (taken)
        u.Progress(80);
    SaveAndLeaveCommandMode(u);
    return taken;
}

void OperationEncryptionState(CUploadRun& u)
{
    const BYTE on = u.want.m_Radio.xBeeEncryptionEnabled;
    // Two conditions are needed: the module may take the command and still refuse "AT WR" or "AT
    // 0" afterwards. The current record then keeps the old state.
    if (OperationEncryption(u, CString(on ? L"AT EE 1" : L"AT EE 0")) && !u.stepFailed)
        u.cur.m_Radio.xBeeEncryptionEnabled = on;
}

// The data key goes only to the module: once sent, neither the worker's copy nor the current record keeps it.
void OperationDataKey(CUploadRun& u)
{
    CString command = CString(L"AT KY ") + u.want.m_Radio.m_strEncryptionKey;
    // The result is not used here: a refusal reaches the caller through stepFailed, and the key is
    // wiped in either case.
    OperationEncryption(u, command);
    WipeSecret(command);
    WipeSecret(u.want.m_Radio.m_strEncryptionKey);
    WipeSecret(u.cur.m_Radio.m_strEncryptionKey);
}

void OperationModuleKey(CUploadRun& u)
{
    // The key goes only to the module: never into a log or a status line.
    CString command = CString(L"XKEY 1 ") + u.want.m_Radio.m_strModuleKey;
    const bool sent = u.Cmd(command);
    // The wipe comes before the result is looked at, so a refused key does not stay in memory in
    // these two texts either.
    WipeSecret(command);
    WipeSecret(u.want.m_Radio.m_strModuleKey);
    if (sent) {
        CountStep(u, 50);
    } else {
        u.Pause(500);
    }
    u.Pause(100);
}

void OperationModuleStatus(CUploadRun& u)
{
    u.Pause(10);
    CString reply;
    const bool ok = u.L.m_Serial.CmdSendNoEcho(CString(L"XINIT -1"), &reply, 8000) != 0;
    // The fields are counted from the last plus sign, so whatever precedes it in the reply does
    // not shift them. For a tail of "1,2,9600,0,5" the commas stand at 1, 3, 8 and 10; the baud
    // rate is read from 4 as 9600 and the mode from 11 as 5. LeadingInt stops at the next comma by
    // itself.
    const int plus = reply.ReverseFind(L'+');
    bool parsed = false;
    if (ok && plus >= 0) {
        const CString tail = reply.Mid(plus + 1);
        int commas[4] = {-1, -1, -1, -1};
        int found = 0;
        for (int i = 0; i < tail.GetLength() && found < 4; ++i)
            if (tail[i] == L',')
                commas[found++] = i;
        // The baud rate is the third field, complete at the third comma; the mode follows the fourth.
        if (found >= 3)
            u.want.m_Radio.m_nModuleBaud = LeadingInt(tail.Mid(commas[1] + 1));
        if (found == 4) {
            u.want.m_Radio.m_nModuleMode = LeadingInt(tail.Mid(commas[3] + 1));
            parsed = true;
        }
    }
    // The current record takes both values or neither. A reply with just three commas leaves the
    // baud rate in the worker's copy and fails the step.
    if (parsed) {
        u.cur.m_Radio.m_nModuleBaud = u.want.m_Radio.m_nModuleBaud;
        u.cur.m_Radio.m_nModuleMode = u.want.m_Radio.m_nModuleMode;
        CountStep(u, 30);
    } else {
        u.stepFailed = true;
        u.Pause(500);
    }
}

// A cleared counter is cleared in the current record as soon as the logger took it (and in the worker's copy).
void OperationCounters(CUploadRun& u)
{
    // Both records are cleared together, so a later comparison of the two finds no difference in a
    // counter that the logger has reset.
    CRadioNetworkRecord* records[2] = {&u.cur.m_Radio, &u.want.m_Radio};
    const int addresses[3] = {507, 508, 509};
    BYTE CRadioSettingsFields::*fields[3] = {&CRadioSettingsFields::xBeePacDecodeErrCount,
                                             &CRadioSettingsFields::xBeePacketErrCount,
                                             &CRadioSettingsFields::xBee2ndSlotRetryCount};
    const int progress[3] = {20, 40, 60};
    // The counters are independent: a refused one fails the step but the others are still tried.
    // Three are single bytes at 507-509; the last one is a word at 510 and needs both bytes
    // zeroed.
    for (int i = 0; i < 3; ++i) {
        if (u.WriteByte(addresses[i], 0)) {
            for (CRadioNetworkRecord* r : records)
                r->*fields[i] = 0;
            CountStep(u, progress[i]);
        } else {
            u.Pause(500);
        }
        u.Pause(100);
    }
    const BYTE zero[2] = {0, 0};
    if (u.WriteBytes(510, zero, 2)) {
        for (CRadioNetworkRecord* r : records)
            r->xBeeTXRetryCount = 0;
        CountStep(u, 80);
    } else {
        u.Pause(500);
    }
    u.written = true;
}

} // namespace

// Reads the encryption state and the key from the module into the worker's record; nothing in the
// module is changed. The key is asked for only when the state was answered.
void StepKavex(CUploadRun& u)
{
    u.stepFailed = false;
    Wake(u);
    if (!u.Cmd(CString(L"AT 1"))) {
        u.stepFailed = true;
    } else {
        u.Pause(1000);
        CString reply;
        if (u.Cmd(CString(L"AT EE"), &reply)) {
            // The value starts after the first six characters of the reply: "AT EE 1" would give
            // 1. A reply without digits there gives 0.
            u.want.m_Radio.xBeeEncryptionEnabled = static_cast<BYTE>(LeadingInt(reply.Mid(6)) & 0xFF);
            u.Pause(100);
            if (u.Cmd(CString(L"AT KY"), &reply))
                u.want.m_Radio.m_strEncryptionKey = reply.Mid(6);
        }
        u.Pause(100);
        // Only queries were sent, so there is nothing to store with "AT WR" before command mode is
        // left.
        u.L.SetRadioCommandMode(0);
    }
    u.Result(STATUS_RADIO_WRITTEN, true);
    Sleep(u);
}

void StepRadioOperation(CUploadRun& u)
{
    // Each operation reports its failures through this flag, and a leftover from an earlier step
    // would make a good operation look failed.
    u.stepFailed = false;
    Wake(u);
    u.Progress(PROGRESS_STEP_START);
    CRadioNetworkRecord& want = u.want.m_Radio;
    const int code = want.RadioOperationCode;
    switch (code) {
    case 4:
        OperationEncryptionState(u);
        break;
    case 5:
        OperationDataKey(u);
        break;
    case 6:
        OperationMode(u);
        break;
    case 8:
        OperationCounters(u);
        break;
    case 9:
        OperationModuleKey(u);
        break;
    case 12:
        OperationModuleStatus(u);
        break;
    default:
        // An operation no dialog asks for is refused rather than reported as done.
        if (!RunRadioNetworkOperation(u, code))
            u.stepFailed = true;
        break;
    }
    if (u.stepFailed) {
        u.Post(STATUS_RADIO_WRITTEN, STEP_FAILED);
        want.m_nOperationResult = 2;
        u.failed = true;
    } else {
        // Each operation has copied into the current record what it wrote; the rest of the posted record (what the
        // page started from) never overwrites what was read from the logger.
        u.Post(STATUS_RADIO_WRITTEN, STEP_DONE);
        want.m_nOperationResult = 1;
    }
    // The page that posted the write polls the CLogger: the worker wrote its own copy of the page's record.
    u.L.m_nRadioOperationCount.store(want.m_nOperationCount, std::memory_order_release);
    u.L.m_nRadioOperationResult.store(want.m_nOperationResult, std::memory_order_release);
    Sleep(u);
}

// ---- Radio network parameters -----------------------------------------------------------------------------------

namespace {

bool Changed(const CRadioNetworkRecord& w, const CRadioNetworkRecord& c, int CRadioSettingsFields::*f)
{
    return w.*f != c.*f;
}

// "XBEE 7 <band> <type>": the module type, with the VQLink logger settings (op10) or the module parameters. A type the
// operation has no band for fails the step.
void ModuleTypeStep(CUploadRun& u, bool op10)
{
    CRadioNetworkRecord& w = u.want.m_Radio;
    CRadioNetworkRecord& c = u.cur.m_Radio;
    // An unchanged type sends no command and, unlike the address and word steps, is not counted.
    if (w.ModuleType == c.ModuleType)
        return;
    const CRadioModule& module = RadioModule(w.ModuleType);
    const CString command = BandCommand(L"XBEE 7", op10 ? module.vqlinkTypeBand : module.moduleTypeBand, w.ModuleType);
    if (!command.IsEmpty() && u.Cmd(command)) {
        c.ModuleType = w.ModuleType;
        CountStep(u, 10);
    } else {
        // An empty command never reaches Cmd, so the flag is set here for that case as well.
        u.stepFailed = true;
        u.Pause(500);
    }
}

// Four hexadecimal pairs of an address text padded to 8 characters; false when a pair is not hexadecimal.
bool AddressBytes(CString& text, BYTE out[4])
{
    // The padding changes the caller's text, so the address kept in the record is the full 8
    // characters. "13A200" becomes "0013A200" and gives the bytes 00 13 A2 00.
    while (text.GetLength() < 8)
        text = CString(L"0") + text;
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const wchar_t ch = text[2 * i + k];
            int d = -1;
            if (ch >= L'0' && ch <= L'9')
                d = ch - L'0';
            else if (ch >= L'A' && ch <= L'F')
                d = ch - L'A' + 10;
            else if (ch >= L'a' && ch <= L'f')
                d = ch - L'a' + 10;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out[i] = static_cast<BYTE>(v);
    }
    // A text longer than 8 characters passes the loop on its first four pairs and is refused here.
    return text.GetLength() == 8;
}

void AddressStep(CUploadRun& u, CString CRadioSettingsFields::*field, int address, int progress)
{
    CRadioNetworkRecord& w = u.want.m_Radio;
    CRadioNetworkRecord& c = u.cur.m_Radio;
    // The texts are compared before padding, so "13A200" against "0013A200" counts as a change and
    // is written. An unchanged address still counts as a step, which moves the progress on.
    if (w.*field == c.*field) {
        CountStep(u, progress);
        return;
    }
    BYTE b[4];
    // A text that is not hexadecimal stops here with nothing written, even if its first pairs were
    // converted.
    if (!AddressBytes(w.*field, b)) {
        u.stepFailed = true;
    } else if (u.WriteBytes(address, b, 4)) {
        c.*field = w.*field;
        CountStep(u, progress);
    } else {
        u.Pause(500);
    }
    u.Pause(100);
}

// Writes a two-byte setting, low byte first, when it differs: 0x1234 for address 461 puts 34 at
// 461 and 12 at 462. The current record follows only after an accepted write, so a refused value
// still shows as different.
void WordStep(CUploadRun& u, int CRadioSettingsFields::*field, int address, int progress, bool pauseAfter)
{
    CRadioNetworkRecord& w = u.want.m_Radio;
    CRadioNetworkRecord& c = u.cur.m_Radio;
    if (!Changed(w, c, field)) {
        CountStep(u, progress);
        return;
    }
    if (u.WriteWord(address, w.*field)) {
        c.*field = w.*field;
        CountStep(u, progress);
    } else {
        u.Pause(500);
    }
    if (pauseAfter)
        u.Pause(100);
}

// The parts do not depend on each other: a refusal fails the whole operation, yet the remaining
// parts are still tried. What the logger took is copied to the current record part by part.
void OperationAddresses(CUploadRun& u)
{
    CRadioNetworkRecord& w = u.want.m_Radio;
    CRadioNetworkRecord& c = u.cur.m_Radio;
    ModuleTypeStep(u, false);
    u.Pause(100);
    AddressStep(u, &CRadioSettingsFields::xBeeBaseSerialNumHigh, 488, 20);
    AddressStep(u, &CRadioSettingsFields::xBeeBaseSerialNumLow, 492, 40);
    WordStep(u, &CRadioSettingsFields::xBeeDataID, 461, 60, true);
    if (w.PowerLevel != c.PowerLevel) {
        // A failure to switch the logger over marks the step failed, but "AT 1" is tried all the
        // same.
        if (!u.L.SetRadioCommandMode(1)) {
            u.stepFailed = true;
            u.Pause(500);
        }
        if (!u.Cmd(CString(L"AT 1"))) {
            u.Pause(500);
        } else {
            u.Pause(1000);
            if (u.Cmd(Fmt(L"AT PL %2X", w.PowerLevel))) {
                u.Pause(500);
                if (u.Cmd(CString(L"AT WR"))) {
                    u.Pause(100);
                    if (u.Cmd(CString(L"AT 0"))) {
                        // The level is copied only after the module has accepted, stored and left
                        // command mode, because a level that was not stored must keep showing as a
                        // difference.
                        c.PowerLevel = w.PowerLevel;
                        CountStep(u, 70);
                    }
                }
            }
        }
        // Reached on each path above, so the logger does not stay in radio command mode after a
        // refusal.
        u.L.SetRadioCommandMode(0);
        u.Pause(100);
    } else {
        CountStep(u, 70);
    }
    if (w.xBeeAutoUpdateBaseAddr != c.xBeeAutoUpdateBaseAddr) {
        if (u.WriteByte(458, w.xBeeAutoUpdateBaseAddr)) {
            c.xBeeAutoUpdateBaseAddr = w.xBeeAutoUpdateBaseAddr;
            CountStep(u, 75);
        } else {
            u.Pause(500);
        }
    } else {
        CountStep(u, 75);
    }
    WordStep(u, &CRadioSettingsFields::xBeeTxSlot, 472, 80, true);
    WordStep(u, &CRadioSettingsFields::xBeeTxSlotRetry, 474, 90, false);
    u.written = true;
}

// A module parameter: whether it differs from the current record, its command, and the copy into the current record.
struct ModuleParam {
    bool changed;
    CString cmd;
    // The copy is held as a function so that fields of different types, and the mask with its two
    // halves, fit in one list.
    std::function<void(CRadioNetworkRecord&, const CRadioNetworkRecord&)> take;
};

template <class T>
ModuleParam Param(const CRadioNetworkRecord& w, const CRadioNetworkRecord& c, T CRadioSettingsFields::*f,
                  const wchar_t* format)
{
    // The member pointer is captured by value because the function is called long after Param has
    // returned.
    return {w.*f != c.*f, Fmt(format, static_cast<unsigned>(w.*f)),
            [f](CRadioNetworkRecord& cur, const CRadioNetworkRecord& want) { cur.*f = want.*f; }};
}

ModuleParam MaskParam(const CRadioNetworkRecord& w, const CRadioNetworkRecord& c, const wchar_t* format)
{
    CString mask;
    mask.Format(format, static_cast<unsigned>(w.HP900MaskHigh), static_cast<unsigned>(w.HP900MaskLow));
    // One command carries both halves, so a change in either one sends both and copies both.
    return {w.HP900MaskHigh != c.HP900MaskHigh || w.HP900MaskLow != c.HP900MaskLow, mask,
            [](CRadioNetworkRecord& cur, const CRadioNetworkRecord& want) {
                cur.HP900MaskHigh = want.HP900MaskHigh;
                cur.HP900MaskLow = want.HP900MaskLow;
            }};
}

// The current record takes the parameters the module took once the whole operation succeeded.
void TakeWhenDone(CUploadRun& u, const std::vector<const ModuleParam*>& taken)
{
    // Called after the parameters were stored, so a refused "AT WR" also keeps the current record
    // at its old values. The parameters then still differ from the wanted ones.
    if (u.stepFailed)
        return;
    for (const ModuleParam* p : taken)
        p->take(u.cur.m_Radio, u.want.m_Radio);
}

void OperationAdvanced(CUploadRun& u, bool op1)
{
    const CRadioNetworkRecord& w = u.want.m_Radio;
    const CRadioNetworkRecord& c = u.cur.m_Radio;
    u.Pause(100);
    const bool open = u.Cmd(CString(L"AT 1"));
    u.Pause(1000);
    std::vector<ModuleParam> list;
    // These pointers refer to elements of the list. The list must be complete before the first one
    // is taken, since a later push_back could move its elements.
    std::vector<const ModuleParam*> taken;
    if (open) {
        using F = CRadioSettingsFields;
        // The two sets name some fields differently for the module: DelaySlot goes out as "AT NN"
        // in the first and as "AT RN" in the second. Entries are sent in list order.
        if (op1) {
            list.push_back(Param(w, c, &F::NetworkID, L"AT ID %4X"));
            list.push_back(Param(w, c, &F::PreambleID, L"AT HP %2X"));
            list.push_back(Param(w, c, &F::RetryNum, L"AT RR %2X"));
            list.push_back(Param(w, c, &F::PowerLevel, L"AT PL %2X"));
            list.push_back(Param(w, c, &F::CharTimeOut, L"AT RO %2X"));
            list.push_back(Param(w, c, &F::MultiTransmit, L"AT MT %2X"));
            list.push_back(Param(w, c, &F::DelaySlot, L"AT NN %2X"));
            list.push_back(Param(w, c, &F::NetHops, L"AT NH %2X"));
            list.push_back(Param(w, c, &F::TXOptions, L"AT TO %2X"));
            // The wanted module type decides the form of the channel mask: one 32-bit value, or
            // two halves separated by a blank.
            if (RadioModule(w.ModuleType).oneMask868)
                list.push_back(Param(w, c, &F::Mask868, L"AT CM %.8X"));
            else
                list.push_back(MaskParam(w, c, L"AT CM %.8X %.8X"));
        } else {
            list.push_back(Param(w, c, &F::NetworkID, L"AT ID %4X"));
            list.push_back(Param(w, c, &F::XBP24Freq, L"AT CH %2X"));
            list.push_back(Param(w, c, &F::RetryNum, L"AT RR %2X"));
            list.push_back(Param(w, c, &F::PowerLevel, L"AT PL %2X"));
            list.push_back(Param(w, c, &F::CharTimeOut, L"AT RO %2X"));
            list.push_back(Param(w, c, &F::NonRouting, L"AT CE %4X"));
            list.push_back(Param(w, c, &F::EndDevice, L"AT A1 %2X"));
            list.push_back(Param(w, c, &F::DelaySlot, L"AT RN %2X"));
        }
        for (const ModuleParam& p : list) {
            if (!p.changed)
                continue;
            u.Pause(100);
            // The first refusal ends the list. The parameters sent before it still go through "AT
            // WR" below, but TakeWhenDone copies none of them.
            if (!u.Cmd(p.cmd))
                break;
            taken.push_back(&p);
            CountStep(u, -1);
        }
    }
    u.Progress(50);
    // Also runs when "AT 1" was refused, so the logger's radio command mode is switched off in
    // that case too.
    SaveAndLeaveCommandMode(u);
    u.Progress(70);
    TakeWhenDone(u, taken);
}

void OperationVQLinkLogger(CUploadRun& u)
{
    CRadioNetworkRecord& w = u.want.m_Radio;
    CRadioNetworkRecord& c = u.cur.m_Radio;
    if (w.ModuleType != c.ModuleType) {
        ModuleTypeStep(u, true);
        u.Pause(10);
    }
    u.Pause(100);
    // If the type change above failed, the address is not sent. One "XBEE 5" command carries both
    // halves, so a change in either sends the pair, and success counts as two steps.
    if ((w.xBeeBaseSerialNumHigh != c.xBeeBaseSerialNumHigh || w.xBeeBaseSerialNumLow != c.xBeeBaseSerialNumLow) &&
        !u.stepFailed) {
        u.Pause(500);
        if (u.Cmd(CString(L"XBEE 5 ") + w.xBeeBaseSerialNumHigh + L" " + w.xBeeBaseSerialNumLow)) {
            c.xBeeBaseSerialNumHigh = w.xBeeBaseSerialNumHigh;
            c.xBeeBaseSerialNumLow = w.xBeeBaseSerialNumLow;
            CountStep(u, -1);
            CountStep(u, 20);
        }
    }
    // Becomes true once an "AT 1" was accepted, here or in the channel part, and decides whether
    // the closing save is sent.
    bool open = false;
    if (w.PowerLevel != c.PowerLevel || w.NetworkID != c.NetworkID || w.PreambleID != c.PreambleID) {
        if (u.Cmd(CString(L"AT 1")))
            open = true;
        else
            u.Pause(500);
        // An unchanged parameter is counted in any case; a changed one is sent only while nothing
        // has failed, so the first refusal, including that of "AT 1", holds back the rest. Unlike
        // TakeWhenDone, the current record takes each value as soon as the module accepts it.
        auto param = [&](bool changed, DWORD pause, const CString& cmd, int progress, auto apply) {
            if (!changed) {
                CountStep(u, progress);
            } else if (!u.stepFailed) {
                u.Pause(pause);
                if (u.Cmd(cmd)) {
                    apply();
                    CountStep(u, progress);
                }
            }
        };
        param(w.PowerLevel != c.PowerLevel, 2000, Fmt(L"AT PL %2X", w.PowerLevel), 40,
              [&] { c.PowerLevel = w.PowerLevel; });
        param(w.NetworkID != c.NetworkID, 2000, Fmt(L"AT ID %4X", w.NetworkID), 50, [&] { c.NetworkID = w.NetworkID; });
        // The preamble is sent just for the module types whose rule allows it; for others a
        // difference is left alone.
        if (RadioModule(w.ModuleType).preambleVQLink)
            param(w.PreambleID != c.PreambleID, 500, Fmt(L"AT HP %2X", w.PreambleID), 60,
                  [&] { c.PreambleID = w.PreambleID; });
    }
    // The type is read from the current record, which ModuleTypeStep has updated if the logger
    // took the new one. It selects at most one of the three channel forms below.
    const CRadioModule& module = RadioModule(c.ModuleType);
    // Sends its own "AT 1" even when the block above has already opened command mode, because a
    // channel change can also be the only change. An earlier failure still holds back the channel
    // command.
    auto channel = [&](bool changed, const CString& cmd, auto apply) {
        if (!changed) {
            CountStep(u, 70);
            return;
        }
        u.Pause(500);
        if (u.Cmd(CString(L"AT 1")))
            open = true;
        else
            u.Pause(500);
        if (!u.stepFailed) {
            u.Pause(500);
            if (u.Cmd(cmd)) {
                apply();
                CountStep(u, 70);
            }
        }
    };
    if (module.oneMask868) {
        // An 868 MHz module takes its one mask, as the network parameters and the hub's own module do.
        channel(w.Mask868 != c.Mask868, Fmt(L"AT CM %.8X", static_cast<unsigned>(w.Mask868)),
                [&] { c.Mask868 = w.Mask868; });
    } else if (module.twoHalfMaskVQLink) {
        CString cmd;
        // The halves are joined without a blank here, unlike in OperationAdvanced: 0x00FFFFFF and
        // 0xFFFFFFFF give "AT CM 00FFFFFFFFFFFFFF".
        cmd.Format(L"AT CM %.8X%.8X", static_cast<unsigned>(w.HP900MaskHigh), static_cast<unsigned>(w.HP900MaskLow));
        channel(w.HP900MaskHigh != c.HP900MaskHigh || w.HP900MaskLow != c.HP900MaskLow, cmd, [&] {
            c.HP900MaskHigh = w.HP900MaskHigh;
            c.HP900MaskLow = w.HP900MaskLow;
        });
    } else if (module.channelVQLink) {
        channel(w.XBP24Freq != c.XBP24Freq, Fmt(L"AT CH %2X", w.XBP24Freq), [&] { c.XBP24Freq = w.XBP24Freq; });
    }
    // With no "AT 1" accepted there is nothing to store, and the operation ends without these
    // waits.
    if (open) {
        CString reply;
        u.Pause(2000);
        if (u.Cmd(CString(L"AT WR"))) {
            u.Pause(2000);
            if (u.L.m_Serial.CmdSendNoEcho(CString(L"XVQL 8"), &reply, 5000))
                u.Progress(70);
            else
                u.stepFailed = true;
        }
        u.Pause(500);
        // This second "XVQL 8" is sent whether or not "AT WR" and the first one were accepted, and
        // its own refusal fails the step too.
        if (u.L.m_Serial.CmdSendNoEcho(CString(L"XVQL 8"), &reply, kCmdMs))
            u.Progress(70);
        else
            u.stepFailed = true;
    }
    u.written = true;
}

void OperationHubRadio(CUploadRun& u)
{
    const CRadioNetworkRecord& w = u.want.m_Radio;
    const CRadioNetworkRecord& c = u.cur.m_Radio;
    CSerial& s = u.L.m_Serial;
    CString reply;
    // These commands go to the hub's own module and bypass CUploadRun::Cmd, so the helper marks
    // the failed step itself.
    auto remote = [&](const CString& cmd, int cr) {
        if (!s.CmdSendRemoteXbee(cmd, &reply, cr)) {
            u.stepFailed = true;
            return false;
        }
        return true;
    };
    u.Pause(100);
    const bool commandMode = remote(CString(L"+++"), 0);
    u.Pause(100);
    if (!commandMode) {
        // Without command mode the AT lines would go out over the radio as data.
        return;
    }
    using F = CRadioSettingsFields;
    // The channels of the other module kinds follow the 900 MHz mask, as the hub page's channel dialogs choose them.
    const ModuleParam list[] = {Param(w, c, &F::NetworkID, L"ATID %4X"), Param(w, c, &F::PreambleID, L"ATHP %2X"),
                                MaskParam(w, c, L"ATCM %.8X %.8X"),      Param(w, c, &F::Mask868, L"ATCM %.8X"),
                                Param(w, c, &F::XBP24Freq, L"ATCH %2X"), Param(w, c, &F::PowerLevel, L"ATPL %2X")};
    std::vector<const ModuleParam*> taken;
    // A refused parameter does not end this loop, unlike the one in OperationAdvanced: the others
    // are still tried. The step has failed by then, so TakeWhenDone copies none of them. The list
    // is a fixed array, which keeps the pointers valid.
    for (const ModuleParam& p : list) {
        if (!p.changed)
            continue;
        u.Pause(100);
        if (remote(p.cmd, 1)) {
            taken.push_back(&p);
            CountStep(u, -1);
        }
    }
    u.Pause(100);
    // The values are stored first and command mode is left with "ATCN" afterwards. Both go out
    // even after a refusal, so that the module does not stay in command mode.
    remote(CString(L"ATWR"), 1);
    u.Pause(100);
    remote(CString(L"ATCN"), 1);
    u.Progress(70);
    TakeWhenDone(u, taken);
}

} // namespace

// The return value tells only whether the code is known. A known operation that fails also returns
// true and leaves its failure in u.stepFailed, which the caller checks next.
bool RunRadioNetworkOperation(CUploadRun& u, int code)
{
    switch (code) {
    case 1:
        OperationAdvanced(u, true);
        return true;
    case 2:
        OperationAdvanced(u, false);
        return true;
    case 7:
        OperationAddresses(u);
        return true;
    case 10:
        OperationVQLinkLogger(u);
        return true;
    case 13:
        OperationHubRadio(u);
        return true;
    default:
        return false;
    }
}

} // namespace upload
