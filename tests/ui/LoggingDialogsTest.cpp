// The dialogs of the Logging tab, opened as a user opens them: the schedule (Advanced), the advanced settings and
// the adjustments (Adv Settings), the options (Options > Logger), the access-code prompt at their protected
// operations, and the cache folder's Clear on a small tree with hostile settings.

#include "LoggingTestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/FileSystem.h"
#include "ui/tools/CacheClear.h"
#include "ui/tools/DlgAdjustments.h"
#include "ui/tools/DlgAdvSettings.h"
#include "ui/tools/DlgHyperTerm.h"
#include "ui/tools/DlgMulti.h"
#include "ui/tools/DlgOptions.h"
#include "ui/tools/DlgPsw.h"

using namespace logging_test;
using platform::test::AnswerNextMessageBox;
using platform::test::OnNextModal;

namespace {

// Each refused Save below ends with this box, after the message for the particular mistake if
// there is one.
const wchar_t kMoreThanOne[] = L"More then one interval required.\nPlease modify your selection.";

// Fixture for the dialogs. Each Open helper queues a script and then clicks the button; the click
// runs the dialog's modal loop and comes back only when the dialog has closed. Scripts may
// therefore capture the test's locals by reference, and the test can read what they noted right
// after the call. A script has to close its dialog itself.
class LoggingDialogsTest : public LoggingTest {
protected:
    // Opens the schedule with Advanced and runs `script` inside it.
    void OpenMulti(std::function<void(CWnd*)> script)
    {
        OnNextModal(std::move(script));
        Click(Page::IDC_ADVANCED);
    }
    void OpenAdvSettings(std::function<void(CWnd*)> script)
    {
        OnNextModal(std::move(script));
        Click(Page::IDC_ADV_SETTINGS);
    }
    void OpenOptions(std::function<void(CWnd*)> script)
    {
        // Two answers are queued for one click: the button first brings up a menu, where the
        // Logger entry is chosen, and that entry opens the dialog the script runs in.
        OnNextModal(std::move(script));
        platform::test::AnswerNextMenu(Page::ID_OPTIONS_LOGGER);
        Click(Page::IDC_OPTIONS);
    }
    // Answers the next access-code prompt with `code` (OK), or Cancel when code is null.
    void AnswerPrompt(const wchar_t* code)
    {
        // The pointer is captured by value because the lambda runs after this helper has returned.
        // The text it points to must still exist then; the callers pass literals.
        OnNextModal([code](CWnd* pDlg) {
            // Null and an empty string differ: null presses Cancel, while an empty string presses
            // OK on an empty field, which is then judged as a code.
            if (!code) {
                platform::test::Click(pDlg, IDCANCEL);
                return;
            }
            pDlg->GetDlgItem(CDlgPsw::IDC_CODE)->SetWindowText(code);
            platform::test::Click(pDlg, IDOK);
        });
    }
    static void Row(CWnd* d, int k, const wchar_t* h, const wchar_t* m, const wchar_t* s, const wchar_t* it)
    {
        platform::test::Type(d, CDlgMulti::kHourIds[k], h);
        platform::test::Type(d, CDlgMulti::kMinuteIds[k], m);
        platform::test::Type(d, CDlgMulti::kSecondIds[k], s);
        platform::test::Type(d, CDlgMulti::kIterationIds[k], it);
    }
};

// ---- The schedule ---------------------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, Multi_FillTimesTotalsAndSave)
{
    Connect(DEVICE_VQ3520); // capacity (8192 - 12) x 4 = 32720 records
    CString fill1, fill2, fill3, total;
    OpenMulti([&](CWnd* d) {
        // 100 readings 10 minutes apart take 1000 minutes, which is 0 days 16:40:00.
        Row(d, 0, L"0", L"10", L"0", L"100");
        // Zero iterations make the row open-ended: it gets the records left over, 32720 - 100 =
        // 32620. An hour apart, that is 1359 days (32616 hours) and 4 hours.
        Row(d, 1, L"1", L"0", L"0", L"0");
        Row(d, 2, L"0", L"5", L"0", L"40"); // after the open-ended row: not run, not saved
        platform::test::Click(d, CDlgMulti::IDC_UPDATE);
        fill1 = platform::test::Text(d, CDlgMulti::kFillIds[0]);
        fill2 = platform::test::Text(d, CDlgMulti::kFillIds[1]);
        fill3 = platform::test::Text(d, CDlgMulti::kFillIds[2]);
        total = platform::test::Text(d, CDlgMulti::IDC_TOTAL_ITERATIONS);
        AnswerNextMessageBox(IDOK);
        platform::test::Click(d, IDOK);
    });
    EXPECT_EQ(fill1, CString(L"0 16:40:00"));
    EXPECT_EQ(fill2, CString(L"1359 04:00:00")); // 32620 readings an hour apart
    EXPECT_EQ(fill3, CString(L""));
    // Only the first row counts: the open-ended row adds nothing, and the 40 of the row after it
    // are left out.
    EXPECT_EQ(total, CString(L"100"));
    EXPECT_EQ(BoxTexts().back(), CString(L"New Multi-Interval settings successfully saved. To enable new settings, "
                                         L"select Multi (Advanced) and then click Apply."));
    // Two rows are saved, the finite one and the open-ended one that ends the schedule; the third
    // is dropped.
    EXPECT_EQ(Cur().IntervalNumMulti, 2);
    const CIntervalEntry* e = L().m_DesiredIntervals.get();
    EXPECT_EQ(e[0].IntervalStructM, 10);
    EXPECT_EQ(e[0].IntervalStructIter, 100u);
    EXPECT_EQ(e[1].IntervalStructH, 1);
    EXPECT_EQ(e[1].IntervalStructIter, 0u);
}

// Each case types its rows, presses Save and expects the dialog to stay open with the stored
// schedule untouched. The limits are met from just outside: 24:00:01 and 0:00:01 break the range
// of 2 seconds to 24 hours, 3 seconds is inside it but below the 4-second scan time, and 20000 +
// 15000 = 35000 iterations exceed the 32720 records.
TEST_F(LoggingDialogsTest, Multi_RefusedSchedulesSaveNothing)
{
    struct Case {
        const char* name;
        std::vector<std::vector<const wchar_t*>> rows;
        DWORD flashPages; // the memory's size
        // Null when no message of its own comes before kMoreThanOne.
        const wchar_t* message;
    } cases[] = {
        {"row 1 open-ended", {{L"0", L"10", L"0", L"0"}}, 8192, nullptr},
        {"too long",
         {{L"24", L"0", L"1", L"10"}, {L"1", L"0", L"0", L"0"}},
         8192,
         L"Rate specified for Interval #1 is too long. Please modify your selection.\nMaximum allowable rate is 24 "
         L"hours.\nPlease note that Iterations for the last valid Interval must be set to zero."},
        {"too short",
         {{L"0", L"0", L"1", L"10"}, {L"1", L"0", L"0", L"0"}},
         8192,
         L"Rate specified for Interval #1 is too short. Please modify your selection.\nMinimum allowable rate is 2 "
         L"seconds.\nPlease note that Iterations for the last valid Interval must be set to zero."},
        {"0:00:00 with iterations, below the scan time",
         {{L"0", L"0", L"0", L"10"}, {L"1", L"0", L"0", L"0"}},
         8192,
         L"Logging Interval #1 too short to read all sensors. Minimum logging interval is 4 sec."},
        {"below the scan time",
         {{L"0", L"0", L"3", L"10"}, {L"1", L"0", L"0", L"0"}},
         8192,
         L"Logging Interval #1 too short to read all sensors. Minimum logging interval is 4 sec."},
        {"more than the memory",
         {{L"0", L"10", L"0", L"20000"}, {L"0", L"10", L"0", L"15000"}, {L"1", L"0", L"0", L"0"}},
         8192,
         L"Total iterations exceeds 32720 maximum. Please modify iterations to a sum below 32720."},
        {"memory size unknown",
         {{L"0", L"10", L"0", L"10"}, {L"1", L"0", L"0", L"0"}},
         0,
         L"The logger's memory size is not known.\nPlease connect to the logger again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(DEVICE_VQ3520);
        // Set after Connect so that the case's own memory size is the one in force; 0 pages means
        // that the size is not known. IntervalNumMulti is cleared so that the 0 checked at the end
        // shows that Save stored nothing.
        Cur().FlashPageNum = (int)c.flashPages;
        Cur().IntervalNumMulti = 0;
        bool open = false;
        OpenMulti([&](CWnd* d) {
            for (int k = 0; k < (int)c.rows.size(); ++k)
                Row(d, k, c.rows[k][0], c.rows[k][1], c.rows[k][2], c.rows[k][3]);
            // Forgets boxes shown while the dialog opened or the rows were typed, so that BoxTexts
            // holds Save's boxes alone.
            platform::test::ClearMessageBoxes();
            AnswerNextMessageBox(IDOK);
            AnswerNextMessageBox(IDOK);
            platform::test::Click(d, IDOK); // Save
            // Noted before Cancel, as afterwards the dialog is closed in any case.
            open = d->GetSafeHwnd() && d->IsWindowVisible();
            platform::test::Click(d, IDCANCEL);
        });
        EXPECT_TRUE(open);
        std::vector<CString> expected;
        if (c.message)
            expected.push_back(c.message);
        expected.push_back(kMoreThanOne);
        EXPECT_EQ(BoxTexts(), expected);
        EXPECT_EQ(Cur().IntervalNumMulti, 0);
        DestroyMain();
    }
}

// The logger's own schedule: one row with iterations, the open-ended second row still 0:00:00. A rate of 0:00:00 is
// not judged against the 2 s to 24 h range, only against the logger's scan time (here under a second): the dialog
// opens without a box and Update shows the fill times.
TEST_F(LoggingDialogsTest, Multi_ZeroRateFromTheLogger_OpensWithoutABox)
{
    Connect(DEVICE_VQ3520);
    Cur().ScanTimeMin = 800;
    // One row with iterations and nothing set for the row after it, which is why the dialog meets
    // a rate of 0:00:00 there.
    Cur().IntervalNumMulti = 1;
    L().m_DesiredIntervals[0].IntervalStructIter = 100;
    platform::test::ClearMessageBoxes();
    CString fill1, hours2;
    OpenMulti([&](CWnd* d) {
        hours2 = platform::test::Text(d, CDlgMulti::kHourIds[1]);
        platform::test::Click(d, CDlgMulti::IDC_UPDATE);
        fill1 = platform::test::Text(d, CDlgMulti::kFillIds[0]);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_EQ(BoxTexts(), std::vector<CString>{});
    // Here zero hours are shown as 0. In the next test a row whose 24 hours were saved as 0:00:00
    // comes back as 24, so the two cases must stay apart.
    EXPECT_EQ(hours2, CString(L"0"));
    EXPECT_EQ(fill1, CString(L"1 01:00:00")); // 100 readings 15 min apart
}

// A rate of exactly 24 hours is within the range and is stored as 0:00:00 with its 3 iterations;
// when the schedule is opened again the row must read 24 and not 0.
TEST_F(LoggingDialogsTest, Multi_ADayIsSavedAsZero_AndTheRowsComeBackNextTime)
{
    Connect(DEVICE_VQ3520);
    OpenMulti([&](CWnd* d) {
        Row(d, 0, L"24", L"0", L"0", L"3");
        Row(d, 1, L"0", L"30", L"0", L"0");
        AnswerNextMessageBox(IDOK);
        platform::test::Click(d, IDOK);
    });
    const CIntervalEntry& e = L().m_DesiredIntervals[0];
    EXPECT_EQ(e.IntervalStructH + e.IntervalStructM + e.IntervalStructS, 0);
    EXPECT_EQ(e.IntervalStructIter, 3u);
    CString hours;
    OpenMulti([&](CWnd* d) {
        hours = platform::test::Text(d, CDlgMulti::kHourIds[0]);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_EQ(hours, CString(L"24"));
}

// ---- The access-code prompt -----------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, AccessPrompt_CodesAndSkips)
{
    // AskAccessCode is called directly, without a dialog's button, for two kinds of site: one that
    // takes the program's code and may skip the prompt, and one that takes the serial number and
    // asks each time.
    Connect(DEVICE_VQ3520);
    struct Case {
        const char* name;
        CAccessSite site;
        const wchar_t* typed; // null: Cancel
        AccessResult result;
        bool invalidNotice;
    };
    CAccessSite uiSite;
    uiSite.code2 = UiAccessCode();
    uiSite.skipWhenAccepted = uiSite.skipInCalibration = uiSite.setsAccepted = true;
    // Both codes are the serial number and the skip flags are left alone, so neither an accepted
    // code nor the calibration marker opens this site.
    CAccessSite serialSite;
    serialSite.code1 = serialSite.code2 = L"26114";
    const Case cases[] = {
        {"empty entry", uiSite, L"", ACCESS_REFUSED, true},
        {"a blank", uiSite, L" ", ACCESS_REFUSED, true},
        {"upper case", uiSite, L"HYX", ACCESS_REFUSED, true},
        {"trailing blank", uiSite, L"hyx ", ACCESS_REFUSED, true},
        {"cancel", uiSite, nullptr, ACCESS_CANCELLED, false},
        {"serial only: the program's code", serialSite, L"hyx", ACCESS_REFUSED, true},
        {"serial", serialSite, L"26114", ACCESS_GRANTED, false},
    };
    CTimedMessageBoxDlg box(P());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_notices.clear();
        AnswerPrompt(c.typed);
        if (c.invalidNotice)
            CatchNotice();
        EXPECT_EQ(AskAccessCode(L(), P(), box, c.site), c.result);
        EXPECT_EQ(m_notices, c.invalidNotice ? std::vector<CString>{L"Invalid password"} : std::vector<CString>{});
        // Stays 0 even for the granted serial number, because that site does not set setsAccepted.
        EXPECT_EQ(L().m_bAccessCodeAccepted.load(), 0);
    }
    // Accepted once at a site that remembers it: such sites ask no more, the serial-number sites still do.
    AnswerPrompt(L"hyx");
    EXPECT_EQ(AskAccessCode(L(), P(), box, uiSite), ACCESS_GRANTED);
    EXPECT_EQ(L().m_bAccessCodeAccepted.load(), 1);
    // No prompt is scripted for this call: the remembered code must let it through at once. The
    // next line confirms that the one script queued was used up by the first call.
    EXPECT_EQ(AskAccessCode(L(), P(), box, uiSite), ACCESS_GRANTED);
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    // This script has to be consumed: a result of ACCESS_CANCELLED can only come from a prompt
    // that did open although a code was accepted before.
    AnswerPrompt(nullptr);
    EXPECT_EQ(AskAccessCode(L(), P(), box, serialSite), ACCESS_CANCELLED);
    // A stored setting replaces the built-in code.
    L().m_bAccessCodeAccepted = 0;
    m_app->m_settings.UiAccessCode = L"k9Ra";
    // Fetched anew because uiSite was filled before the setting changed.
    uiSite.code2 = UiAccessCode();
    AnswerPrompt(L"hyx");
    CatchNotice();
    EXPECT_EQ(AskAccessCode(L(), P(), box, uiSite), ACCESS_REFUSED);
    AnswerPrompt(L"k9Ra");
    EXPECT_EQ(AskAccessCode(L(), P(), box, uiSite), ACCESS_GRANTED);
    // With the calibration marker the sites that honour it go ahead; the serial-number sites still ask.
    L().m_bAccessCodeAccepted = 0;
    // The accepted flag was cleared just above, so the grant that follows can only come from the
    // marker.
    Cur().m_HasCalibrationIni = 1;
    EXPECT_EQ(AskAccessCode(L(), P(), box, uiSite), ACCESS_GRANTED);
    AnswerPrompt(nullptr);
    EXPECT_EQ(AskAccessCode(L(), P(), box, serialSite), ACCESS_CANCELLED);
    // No code ever appears in a message.
    for (const CString& t : BoxTexts())
        EXPECT_TRUE(t.Find(L"hyx") < 0 && t.Find(L"k9Ra") < 0 && t.Find(L"Brume") < 0);
}

// Memory reset takes the serial number only; reboot also takes a code of its own; the program's
// code opens neither. Each case has a fresh connection, so a request left by one case cannot pass
// for the result of the next.
TEST_F(LoggingDialogsTest, MemoryResetAndReboot_TheirCodes)
{
    struct Case {
        const char* name;
        int button;
        const wchar_t* typed;
        bool granted;
    } cases[] = {
        {"memory reset: serial", CDlgAdvSettings::IDC_MEMORY_RESET, L"26114", true},
        {"memory reset: the program's code", CDlgAdvSettings::IDC_MEMORY_RESET, L"hyx", false},
        {"memory reset: the reboot code", CDlgAdvSettings::IDC_MEMORY_RESET, L"Brume", false},
        {"reboot: serial", CDlgAdvSettings::IDC_REBOOT, L"26114", true},
        {"reboot: the reboot code", CDlgAdvSettings::IDC_REBOOT, L"Brume", true},
        {"reboot: the program's code", CDlgAdvSettings::IDC_REBOOT, L"hyx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(DEVICE_VQ3520);
        L().m_bAccessCodeAccepted = 1; // these prompts never honour it
        Cur().m_HasCalibrationIni = 1;
        m_notices.clear();
        OpenAdvSettings([&](CWnd* d) {
            // Queued from inside the outer script, since the prompt opens on top of Adv Settings
            // when the button is clicked.
            AnswerPrompt(c.typed);
            if (!c.granted)
                CatchNotice();
            AnswerNextMessageBox(IDYES);
            platform::test::Click(d, c.button);
            // A granted operation may already have closed the dialog, and a click needs a window
            // that exists.
            if (d->GetSafeHwnd())
                platform::test::Click(d, IDCANCEL);
        });
        EXPECT_EQ(L().IsRequestPending(), c.granted);
        if (c.granted && c.button == CDlgAdvSettings::IDC_REBOOT) {
            EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_REBOOT);
        }
        if (c.granted && c.button == CDlgAdvSettings::IDC_MEMORY_RESET) {
            // The two operations are asked for differently: reboot by a request code, memory reset
            // by the mask of an upload.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_MEMORY_RESET);
        }
        EXPECT_EQ(m_notices, c.granted ? std::vector<CString>{} : std::vector<CString>{L"Invalid password"});
        DestroyMain();
    }
}

// ---- Advanced settings ----------------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, AdvSettings_WhatEachLoggerIsOffered)
{
    using D = CDlgAdvSettings;
    struct Case {
        const char* name;
        int type;
        bool connected;
        std::vector<int> shown, hidden;
    } cases[] = {
        {"not connected",
         DEVICE_VQ3520,
         false,
         {D::IDC_DEFAULTS, D::IDC_MEMORY_RESET, D::IDC_REBOOT, D::IDC_HT, IDOK},
         {D::IDC_INIT_BATTERY, D::IDC_SET_BATTERY_TYPE, D::IDC_FACTORY_RESET, D::IDC_ADJUSTMENTS, D::IDC_TEST_VW}},
        {"VQ3520",
         DEVICE_VQ3520,
         true,
         {D::IDC_FACTORY_RESET, D::IDC_ADJUSTMENTS, D::IDC_BATTERY, D::IDC_HZ_CAL},
         {D::IDC_TEST_VW, D::IDC_NEW_FILE_FORMAT}},
        {"VQ3520B", DEVICE_VQ3520B, true, {D::IDC_TEST_VW, D::IDC_HZ_CAL, D::IDC_FACTORY_RESET}, {}},
        {"VQ3170",
         DEVICE_VQ3170,
         true,
         {D::IDC_NEW_FILE_FORMAT},
         {D::IDC_SET_BATTERY_TYPE, D::IDC_INIT_BATTERY, D::IDC_USB_SPEED, D::IDC_ADJUSTMENTS, D::IDC_FACTORY_RESET}},
        {"tilt logger", DEVICE_TILT_L, true, {D::IDC_ADJUSTMENTS}, {D::IDC_FACTORY_RESET, D::IDC_HZ_CAL}},
        {"VQ3810", DEVICE_VQ3810, true, {D::IDC_ADJUSTMENTS, D::IDC_TEST_VW}, {D::IDC_INIT_BATTERY, D::IDC_HZ_CAL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.type);
        L().m_Serial.m_bConnected = c.connected ? 1 : 0;
        // Collected rather than checked inside the script, so a failure prints the ids of all the
        // controls concerned at once. wrongShown holds ids that should be hidden, wrongHidden ids
        // that should be shown.
        std::vector<int> wrongShown, wrongHidden;
        OpenAdvSettings([&](CWnd* d) {
            for (int id : c.shown)
                if (!Visible(d, id))
                    wrongHidden.push_back(id);
            for (int id : c.hidden)
                if (Visible(d, id))
                    wrongShown.push_back(id);
            platform::test::Click(d, IDCANCEL);
        });
        EXPECT_EQ(wrongHidden, std::vector<int>{});
        EXPECT_EQ(wrongShown, std::vector<int>{});
        DestroyMain();
    }
}

TEST_F(LoggingDialogsTest, AdvSettings_UpdateWritesWhatIsOffered)
{
    struct Case {
        const char* name;
        int type;
        bool untickHzCal;
        // The change mask the upload must carry; 0 means that OK must leave no request at all.
        DWORD misc;
    } cases[] = {
        {"VQ3520: Hz calibration off", DEVICE_VQ3520, true, MISC_SENSOR_MODE},
        {"VQ3740: the setting is not offered, nothing is written", DEVICE_VQ3740, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(c.type);
        // With 0 the box is ticked, so clicking it turns the calibration off and the record sent
        // must hold 1.
        Cur().SensorMode = 0; // calibration on
        int result = 0;
        OpenAdvSettings([&](CWnd* d) {
            if (c.untickHzCal)
                platform::test::Click(d, CDlgAdvSettings::IDC_HZ_CAL);
            platform::test::Click(d, IDOK);
            result = d->GetSafeHwnd() ? 0 : 1;
        });
        EXPECT_EQ(L().IsRequestPending(), c.misc != 0);
        if (c.misc) {
            // The upload mask names the group of settings, m_MiscChangeMask the ones within it
            // that are to be written.
            EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_MISC);
            EXPECT_EQ(L().GetUploadRecord()->m_MiscChangeMask, c.misc);
            EXPECT_EQ(L().GetUploadRecord()->SensorMode, 1);
        }
        DestroyMain();
    }
}

TEST_F(LoggingDialogsTest, AdvSettings_BitReadDelayAndBattery)
{
    Connect(DEVICE_VQ3520);
    Cur().m_nBitReadDelay = 35;
    Cur().BatteryType = 0xFF; // shown as "Not set"
    OpenAdvSettings([&](CWnd* d) {
        // The Yes is meant for the question. The expected list below gives the order: settings
        // error, question, refusal. The battery type is thus judged only after the Yes.
        AnswerNextMessageBox(IDYES);
        platform::test::Click(d, CDlgAdvSettings::IDC_INIT_BATTERY); // battery "Not set"
        platform::test::Click(d, IDCANCEL);
    });
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Settings Error",
                                                L"Are you sure you want to reinitialize battery stats?\r\nIt should "
                                                L"be done only when new battery is installed.",
                                                L"Please select valid battery type."}));
    EXPECT_FALSE(L().IsRequestPending());
}

// ---- Adjustments ----------------------------------------------------------------------------------------------------

class AdjustmentsTest : public LoggingDialogsTest {
protected:
    // Whether the window's modal loop was told to end (it stays on screen until the loop returns).
    static bool ModalEnded(CWnd* w)
    {
        // A test cannot name m_nModalResult on a plain CWnd, but a derived class can, and the
        // pointer to member it hands out then works on any CWnd without a cast.
        struct Peek : CWnd {
            static int CWnd::*Result() { return &Peek::m_nModalResult; }
        };
        return w->*Peek::Result() != -1;
    }

    // Opens Adv Settings > Adjustments on a VQ3520B with firmware 3.33, types the fields (a null text clicks the
    // control instead) and presses OK; the messages shown are in BoxTexts. Returns whether the adjustments dialog
    // closed.
    bool Adjust(const std::vector<std::pair<int, const wchar_t*>>& fields, const wchar_t* prompt = nullptr,
                int type = DEVICE_VQ3520B, bool catchNotice = false)
    {
        Connect(type);
        Cur().Firmware = 3.33f;
        Cur().ThermistorReadingDelay = 100;
        Cur().DelayBeforeScan = 5;
        Cur().rs485UniaxialSrDelay = 1700;
        Cur().rs485BiaxialSrDelay = 2500;
        if (m_asRead)
            m_asRead(Cur());
        bool closed = false;
        OpenAdvSettings([&](CWnd* adv) {
            OnNextModal([&](CWnd* d) {
                // In the order given: a control that has to be switched on must come before the
                // fields that depend on it.
                for (const auto& f : fields) {
                    if (f.second)
                        platform::test::Type(d, f.first, f.second);
                    else
                        platform::test::Click(d, f.first);
                }
                if (prompt)
                    AnswerPrompt(prompt);
                if (catchNotice)
                    CatchNotice();
                for (int i = 0; i < 3; ++i)
                    AnswerNextMessageBox(IDOK);
                platform::test::Click(d, IDOK);
                // Asked before Cancel, which would end the loop as well. A refused OK leaves the
                // dialog open, and it must be closed here or the click on Adjustments would not
                // return.
                closed = ModalEnded(d);
                if (!closed)
                    platform::test::Click(d, IDCANCEL);
            });
            // Drops the boxes shown while Adv Settings opened; from here on BoxTexts belongs to
            // the adjustments dialog.
            platform::test::ClearMessageBoxes();
            platform::test::Click(adv, CDlgAdvSettings::IDC_ADJUSTMENTS);
            if (adv->GetSafeHwnd())
                platform::test::Click(adv, IDCANCEL);
        });
        return closed;
    }
    // Sets the values the logger gave, after Adjust's own.
    std::function<void(CLoggerRecord&)> m_asRead;
};

TEST_F(AdjustmentsTest, TypedValuesAreCheckedBeforeTheyBecomeBytes)
{
    using A = CDlgAdjustments;
    struct Case {
        int id;
        const wchar_t* typed;
        const wchar_t* message; // null: accepted
        int type;
    } cases[] = {
        {A::IDC_UNIAXIAL, L"0.05", L"Invalid Uniaxial SR Delay. Minimum 0.1 s", DEVICE_VQ3520B},
        {A::IDC_UNIAXIAL, L"10.1", L"Invalid Uniaxial SR Delay. Maximum 10 s", DEVICE_VQ3520B},
        {A::IDC_UNIAXIAL, L"1.25", L"Invalid Uniaxial SR Delay. 0.1 s increments only", DEVICE_VQ3520B},
        {A::IDC_BIAXIAL, L"", L"Invalid Biaxial SR Delay.", DEVICE_VQ3520B},
        {A::IDC_THERM_DELAY, L"74", L"Invalid Thermistor Read Delay. Minimum 75 ms", DEVICE_VQ3520B},
        {A::IDC_THERM_DELAY, L"201", L"Invalid Thermistor Read Delay. Maximum 200 ms", DEVICE_VQ3520B},
        {A::IDC_THERM_DELAY, L"331", L"Invalid Thermistor Read Delay. Maximum 200 ms", DEVICE_VQ3520B},
        {A::IDC_HUB_RETRY, L"11", L"Invalid VQLink Retry Retry. Maximum 10", DEVICE_VQ3520B},
        {A::IDC_SCAN_DELAY, L"10.1", L"Invalid Delay Before Scan. 0 to 10.0 range", DEVICE_VQ3520B},
        {A::IDC_SCAN_DELAY, L"25.6", L"Invalid Delay Before Scan. 0 to 10.0 range", DEVICE_VQ3520B},
        {A::IDC_CHAR_DELAY, L"1", L"Invalid command character delay. Minimum 2 ms", DEVICE_VQ3520B},
        {A::IDC_RETRY_CHAN_MAX, L"300", L"Invalid Retry Chan Number. 0 thru 170.", DEVICE_VQ3690},
        {A::IDC_RETRY_POWER_OFF, L"25.6", L"Invalid Retry Power Off. 0 thru 10.", DEVICE_VQ3690},
        {A::IDC_SCAN_DELAY, L"10.0", nullptr, DEVICE_VQ3520B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        std::vector<std::pair<int, const wchar_t*>> fields{{c.id, c.typed}};
        // The retry fields of DEVICE_VQ3690 come after the click on scan retry, which is put in
        // front because Adjust works through the list in order.
        if (c.type == DEVICE_VQ3690)
            fields.insert(fields.begin(), {A::IDC_SCAN_RETRY, nullptr});
        const bool closed = Adjust(fields, nullptr, c.type);
        if (c.message) {
            EXPECT_FALSE(closed);
            ASSERT_FALSE(BoxTexts().empty());
            EXPECT_EQ(BoxTexts()[0], CString(c.message));
            EXPECT_FALSE(L().IsRequestPending());
        } else {
            EXPECT_TRUE(closed);
            EXPECT_EQ(BoxTexts(), std::vector<CString>{});
        }
        DestroyMain();
    }
}

// Values the logger holds that the dialog's checks would refuse if typed (a 0.0 s delay, a thermistor delay above
// 200 ms, 175 retry channels) or that its fields show rounded (1750 ms as "1.8"): left untouched, they pass and are
// kept exactly while another field is changed; typed anew, they are checked.
TEST_F(AdjustmentsTest, ValuesFromTheLoggerAreKeptUnlessChanged)
{
    using A = CDlgAdjustments;
    // Out of range as typed values: 0 ms against the 0.1 s minimum, 250 ms against 200, 175
    // channels against 170. ScanRetryOptions is 1 here, so the cases need no click on
    // IDC_SCAN_RETRY.
    m_asRead = [](CLoggerRecord& r) {
        r.rs485UniaxialSrDelay = 0;
        r.rs485BiaxialSrDelay = 1750;
        r.ThermistorReadingDelay = 250;
        r.ScanRetryOptions = 1;
        r.ScanRetryChanMax = 175;
        r.ScanRetryPowerOff = 20;
    };
    // The third case types 0.00 over a stored 0: the number is the same, but the field was
    // touched, so the minimum applies.
    struct Case {
        int type;
        std::vector<std::pair<int, const wchar_t*>> fields;
        const wchar_t* message; // null: accepted
    } cases[] = {
        {DEVICE_VQ3520B, {{A::IDC_SCAN_DELAY, L"1.2"}}, nullptr},
        {DEVICE_VQ3690, {{A::IDC_RETRY_POWER_OFF, L"3.0"}, {A::IDC_SCAN_DELAY, L"1.2"}}, nullptr},
        {DEVICE_VQ3520B, {{A::IDC_UNIAXIAL, L"0.00"}}, L"Invalid Uniaxial SR Delay. Minimum 0.1 s"},
        {DEVICE_VQ3690, {{A::IDC_RETRY_CHAN_MAX, L"176"}}, L"Invalid Retry Chan Number. 0 thru 170."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? CString(c.message).ToUtf8() : std::to_string(c.type));
        const bool closed = Adjust(c.fields, nullptr, c.type);
        if (c.message) {
            EXPECT_FALSE(closed);
            // Exactly one message: the untouched values that are also out of range stay silent.
            EXPECT_EQ(BoxTexts(), std::vector<CString>{c.message});
            EXPECT_FALSE(L().IsRequestPending());
            DestroyMain();
            continue;
        }
        EXPECT_TRUE(closed);
        EXPECT_EQ(BoxTexts(), std::vector<CString>{});
        // The record read below belongs to the pending request, so without one the rest of the
        // case has no meaning.
        ASSERT_TRUE(L().IsRequestPending());
        const CLoggerRecord* r = L().GetUploadRecord();
        // The delay is held in tenths of a second: 1.2 s is 12.
        EXPECT_EQ(r->DelayBeforeScan, 12);
        EXPECT_EQ(r->rs485UniaxialSrDelay, 0);
        // Taking the value back from the field's 1.8 would give 1800.
        EXPECT_EQ(r->rs485BiaxialSrDelay, 1750);
        EXPECT_EQ(r->ThermistorReadingDelay, 250);
        if (c.type == DEVICE_VQ3690) {
            EXPECT_EQ(r->ScanRetryChanMax, 175);
            EXPECT_EQ(r->ScanRetryPowerOff, 30);
        }
        DestroyMain();
    }
}

TEST_F(AdjustmentsTest, TwoChangesInOneRequest_AfterTheCodeIsAccepted)
{
    using A = CDlgAdjustments;
    // Three fields are changed, but only two belong to the logger. They go out together in one
    // upload, while the character delay is kept by the program, in its settings and in the serial
    // connection.
    EXPECT_TRUE(
        Adjust({{A::IDC_SCAN_DELAY, L"1.2"}, {A::IDC_THERM_DELAY, L"150"}, {A::IDC_CHAR_DELAY, L"9"}}, L"26114"));
    ASSERT_TRUE(L().IsRequestPending());
    EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_MISC);
    const CLoggerRecord* r = L().GetUploadRecord();
    EXPECT_EQ(r->m_MiscChangeMask, (DWORD)(MISC_SCAN_SETTINGS | MISC_THERM_DELAY));
    EXPECT_EQ(r->DelayBeforeScan, 12);
    EXPECT_EQ(r->ThermistorReadingDelay, 150);
    // A value the user did not touch is in the uploaded record just as the logger gave it.
    EXPECT_EQ(r->rs485UniaxialSrDelay, 1700);
    EXPECT_EQ(m_app->m_settings.CharDelayGeneral, 9u);
    EXPECT_EQ(L().m_Serial.m_nCharDelay.load(), 9);
}

TEST_F(AdjustmentsTest, ARefusedCodeChangesNothing)
{
    using A = CDlgAdjustments;
    const DWORD charDelay = m_app->m_settings.CharDelayGeneral;
    Adjust({{A::IDC_SCAN_DELAY, L"1.2"}, {A::IDC_THERM_DELAY, L"150"}, {A::IDC_CHAR_DELAY, L"9"}}, L"wrong",
           DEVICE_VQ3520B, true);
    EXPECT_FALSE(L().IsRequestPending());
    // The character delay is no logger setting, yet the refused code holds it back too: none of
    // the three typed changes is applied.
    EXPECT_EQ(m_app->m_settings.CharDelayGeneral, charDelay);
    // The tab's own copy of the settings must not have taken the typed 150 either.
    EXPECT_EQ(P()->m_recSettings.ThermistorReadingDelay, 0);
    EXPECT_EQ(m_notices, std::vector<CString>{L"Invalid password"});
}

// ---- Options --------------------------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, Options_LoadCellsAndCustomUnits)
{
    // A count of 3 selects entry 2 of the list; with 4, and with load cells off, entry 0 is
    // selected.
    struct Case {
        int loadCells;
        const wchar_t* button;
        int selection;
    } cases[] = {{3, L"Deactivate", 2}, {4, L"Deactivate", 0}, {0, L"Activate", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadCells);
        Connect(DEVICE_VQ3520);
        Cur().LoadCellOn = (BYTE)c.loadCells;
        CString button;
        int selection = -1;
        OpenOptions([&](CWnd* d) {
            button = platform::test::Text(d, CDlgOptions::IDC_LOAD_CELL);
            selection = dynamic_cast<CComboBox*>(d->GetDlgItem(CDlgOptions::IDC_LOAD_CELLS))->GetCurSel();
            platform::test::Click(d, IDCANCEL);
        });
        EXPECT_EQ(button, CString(c.button));
        EXPECT_EQ(selection, c.selection);
        DestroyMain();
    }
    // A label with a blank in it and an empty label are both refused, and then nothing is sent.
    struct Units {
        const wchar_t* label;
        bool written;
    } units[] = {{L"kPa", true}, {L"k Pa", false}, {L"", false}};
    for (const Units& u : units) {
        SCOPED_TRACE(CString(u.label).ToUtf8());
        Connect(DEVICE_VQ3520);
        Cur().m_CustomUnits.m_Label = L"psi";
        OpenOptions([&](CWnd* d) {
            platform::test::Type(d, CDlgOptions::IDC_UNITS_LABEL, u.label);
            platform::test::Type(d, CDlgOptions::IDC_UNITS_FACTOR, L"1.0");
            // Confirms the write. It is more than a change of label: the mask checked below
            // carries UPLOAD_ERASE_RESTART along with the units.
            AnswerNextMessageBox(IDYES);
            platform::test::Click(d, CDlgOptions::IDC_CUSTOM_UNITS);
            platform::test::Click(d, IDCANCEL);
        });
        EXPECT_EQ(L().IsRequestPending(), u.written);
        if (u.written) {
            EXPECT_EQ(L().GetUploadMask(), (DWORD)(UPLOAD_CUSTOM_UNITS | UPLOAD_ERASE_RESTART));
            EXPECT_EQ(L().GetUploadRecord()->m_CustomUnits.m_Label, CString(L"kPa"));
        }
        DestroyMain();
    }
}

TEST_F(LoggingDialogsTest, Options_NodeSerialFailureShowsFailed)
{
    Connect(DEVICE_VQ3690);
    CString shown;
    OpenOptions([&](CWnd* d) {
        platform::test::Click(d, CDlgOptions::IDC_GET);
        // The test plays the worker's part and sets the result itself. It does so after the click,
        // as the answer to a request already made.
        L().m_nCommandResult = 2; // the worker's answer: more than one node answered
        platform::test::Run(2100);
        shown = platform::test::Text(d, CDlgOptions::IDC_NODE_SERIAL);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_EQ(shown, CString(L"Failed"));
    EXPECT_EQ(L().m_Request.m_nRequestCode.load(), (DWORD)REQUEST_IPIDA);
}

// ---- Clear --------------------------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, ClearCache_OnlyRegularFilesBelowTheCacheFolder)
{
    namespace fs = std::filesystem;
    auto linux = [](const wchar_t* p) { return fs::path(platform::ToLinuxPath(p)); };
    const fs::path cache = linux(L"\\My Documents\\Morvane\\cacheFiles");
    const fs::path outside = linux(L"\\My Documents\\keep.txt");
    fs::create_directories(cache / "old");
    for (const fs::path& p : {cache / "VQ3520_1.ini", cache / "old" / "VQ3460_2.ini", cache / ".hidden", outside})
        std::ofstream(p) << "x";
    // The link leads to the folder holding keep.txt, which is also above the cache itself.
    // Following it would remove the outside file.
    fs::create_directory_symlink(outside.parent_path(), cache / "link");
    fs::create_symlink(outside, cache / "file-link");

    // Settings that must be refused: nothing at all, the root, My Documents, the data folder
    // itself, a folder beside it, and a path that starts inside but climbs to the root with its
    // two .. steps.
    struct Hostile {
        const wchar_t* setting;
    } hostile[] = {{L""},
                   {L"\\"},
                   {L"\\My Documents"},
                   {L"\\My Documents\\Morvane"},
                   {L"\\My Documents\\Other"},
                   {L"\\My Documents\\Morvane\\..\\.."}};
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(CString(h.setting).ToUtf8());
        // The second argument is the data folder; only a folder below it may be cleared.
        const CCacheClearResult r = ClearCacheFolder(h.setting, L"\\My Documents\\Morvane");
        EXPECT_TRUE(r.refused);
        EXPECT_TRUE(fs::exists(cache / "VQ3520_1.ini"));
        EXPECT_TRUE(fs::exists(outside));
    }

    // Through the dialog, as a user clears it.
    Connect(DEVICE_VQ3690);
    m_app->m_settings.cacheFileFolder = L"\\My Documents\\Morvane\\cacheFiles";
    OpenOptions([&](CWnd* d) {
        AnswerNextMessageBox(IDYES);
        platform::test::Click(d, CDlgOptions::IDC_CLEAR);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_FALSE(fs::exists(cache / "VQ3520_1.ini"));
    EXPECT_FALSE(fs::exists(cache / "old" / "VQ3460_2.ini"));
    // Folders stay even when emptied; hidden files and links are neither removed nor followed.
    EXPECT_TRUE(fs::is_directory(cache / "old"));
    EXPECT_TRUE(fs::exists(cache / ".hidden"));
    EXPECT_TRUE(fs::is_symlink(cache / "link"));
    EXPECT_TRUE(fs::is_symlink(cache / "file-link"));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(BoxTexts().size(), 1u); // the question only: nothing failed

    // A setting outside the data folder: the dialog says so and removes nothing.
    std::ofstream(cache / "VQ3520_3.ini") << "x";
    m_app->m_settings.cacheFileFolder = L"\\My Documents";
    OpenOptions([&](CWnd* d) {
        // The question comes first and the refusal after it, so two replies are queued.
        AnswerNextMessageBox(IDYES);
        AnswerNextMessageBox(IDOK);
        platform::test::Click(d, CDlgOptions::IDC_CLEAR);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_EQ(BoxTexts().back(),
              CString(L"The cache folder setting names no folder inside the data folder.\nNo file was removed."));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(cache / "VQ3520_3.ini"));
}

// ---- Pictures -------------------------------------------------------------------------------------------------------

TEST_F(LoggingDialogsTest, Pictures_TabAndDialogs_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "_240x320" : "_480x640";
        // Returns a temporary string; its c_str() is good only until the end of the call it is
        // passed to, so it must not be stored.
        auto name = [&](const char* what) { return std::string("logging_") + what + screen; };
        Connect(DEVICE_VQ3520B);
        Cur().Firmware = 3.33f;
        Cur().ThermistorReadingDelay = 100;
        Cur().DelayBeforeScan = 5;
        Cur().rs485UniaxialSrDelay = 1700;
        Cur().rs485BiaxialSrDelay = 2500;
        platform::test::Run(2100); // the clock shows
        Picture(m_main.get(), name("tab").c_str());
        // Both layouts carry the clock heading and two separator lines, and no caption is cut.
        int headings = 0, separators = 0;
        // Walks the tab's direct children one by one, since the separator lines share the id -1
        // and cannot be fetched by id.
        for (CWnd* c = P()->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            CString t;
            c->GetWindowText(t);
            headings += t == L"Clock Options" && c->IsWindowVisible();
            // A separator is either a text that starts with ten underscores or an etched line; the
            // id -1 keeps controls with an id of their own out of the count.
            separators += (t.Left(10) == L"__________" || (c->GetStyle() & SS_TYPEMASK) == SS_ETCHEDHORZ) &&
                          c->GetDlgCtrlID() == -1 && c->IsWindowVisible();
        }
        EXPECT_EQ(headings, 1);
        EXPECT_EQ(separators, 2);
        ExpectBoxCaptionsFit(P(), {Page::IDC_FIXED, Page::IDC_MULTI, Page::IDC_SYNC_TO_INTERVAL,
                                   Page::IDC_USE_START_TIME, Page::IDC_START_NOW, Page::IDC_WRAP, Page::IDC_STOP});
        ExpectTextFits(P()->GetDlgItem(Page::IDC_CLOCK), false);
        OpenMulti([&](CWnd* d) {
            Row(d, 0, L"0", L"1", L"0", L"60");
            Row(d, 1, L"0", L"15", L"0", L"0");
            platform::test::Click(d, CDlgMulti::IDC_UPDATE);
            Picture(d, name("schedule").c_str());
            // An hourly row fills the memory in more than a thousand days: the fill times show whole.
            Row(d, 1, L"1", L"0", L"0", L"0");
            platform::test::Click(d, CDlgMulti::IDC_UPDATE);
            // The blank parts the days from the time, so a position of 4 or more means at least
            // four digits of days. Without that the fit check below would be made on a shorter
            // text and prove less.
            ASSERT_GE(platform::test::Text(d, CDlgMulti::kFillIds[1]).Find(L' '), 4);
            for (int id : {CDlgMulti::kFillIds[0], CDlgMulti::kFillIds[1], int(CDlgMulti::IDC_TOTAL_FILL)})
                ExpectTextFits(d->GetDlgItem(id), false, 6);
            platform::test::Click(d, IDCANCEL);
        });
        OpenAdvSettings([&](CWnd* adv) {
            Picture(adv, name("advanced").c_str());
            for (int id : {CDlgAdvSettings::IDC_BATTERY, CDlgAdvSettings::IDC_USB_SPEED})
                ExpectComboEntriesFit(adv->GetDlgItem(id));
            // Only one modal script is queued at a time, each just before its click, so that a
            // picture cannot be taken of the wrong dialog.
            OnNextModal([&](CWnd* d) {
                Picture(d, name("adjustments").c_str());
                platform::test::Click(d, IDCANCEL);
            });
            platform::test::Click(adv, CDlgAdvSettings::IDC_ADJUSTMENTS);
            OnNextModal([&](CWnd* d) {
                Picture(d, name("access_code").c_str());
                platform::test::Click(d, IDCANCEL);
            });
            platform::test::Click(adv, CDlgAdvSettings::IDC_REBOOT);
            platform::test::Click(adv, IDCANCEL);
        });
        OpenOptions([&](CWnd* d) {
            Picture(d, name("options").c_str());
            platform::test::Click(d, IDCANCEL);
        });
        ExpectLastPopupInside(m_main.get()); // the Options menu that opened the dialog
        // A script left over would mean that a dialog never opened and its picture was not taken.
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
    });
}

} // namespace

namespace {

// HT must open the terminal on the very logger the tab is connected to, with typed commands
// switched on.
TEST_F(LoggingDialogsTest, AdvSettings_HTOpensTheTerminalOnTheConnectedLogger)
{
    Connect(DEVICE_VQ3520);
    // After the terminal has closed this pointer is compared with null only; the object may be
    // gone, so what is needed from it is read inside the script.
    CDlgHyperTerm* opened = nullptr;
    int typed = 0;
    OpenAdvSettings([&](CWnd* d) {
        OnNextModal([&](CWnd* t) {
            opened = dynamic_cast<CDlgHyperTerm*>(t);
            typed = opened ? opened->m_bTypedCommands : 0;
            EXPECT_EQ(opened ? opened->m_pLogger : nullptr, &L());
            platform::test::Click(t, IDOK); // Exit
        });
        platform::test::Click(d, CDlgAdvSettings::IDC_HT);
        platform::test::Click(d, IDCANCEL);
    });
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(typed, 1);
    EXPECT_EQ(platform::test::PendingModalScripts(), 0u);
}

} // namespace
