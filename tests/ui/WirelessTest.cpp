// The wireless settings dialog: what it offers in each state of the connected device (hub, no settings, incompatible,
// remote, each radio mode, the firmware gates, a module mismatch), the two interval previews, Set and Read Module as
// radio operations of the settings write (refused, running, done), the hub's VQLink Settings, and leaving the dialog;
// opened from the Logging tab's Options menu as a user opens it, and photographed on both screens.

#include "RemoteTestSupport.h"

using namespace remote_test;
using platform::test::AnswerNextMenu;

namespace {

// Drives the wireless settings dialog against a logger whose radio state the test writes by hand.
// A test describes the device in a Radio, SetRadio copies it into the logger and its current
// record, and Run then opens the dialog modally and hands it to a script that clicks and compares.
// SetRadio has to come before Run, since the script starts with the dialog already up. The logger
// and Cur() are the shared state: tests change them to play the worker and read them afterwards to
// see what the dialog stored.
class WirelessTest : public RemoteTest {
public:
    using W = CDlgWireless;

protected:
    // The connected logger of type with its radio part; then the dialog runs script (and is left with Exit).
    struct Radio {
        // The defaults describe a ready device that can use either radio mode but has none
        // enabled, so a case sets only the fields in which it differs.
        int type = DEVICE_VQ3520B;
        bool ready = true;
        int capable = 1;
        int mode = 0;
        bool radioLink = false;
        float firmware = 3.2f;
        int detected = 1;
        // Equal numbers mean that the module set up is the module found. The mismatch cases change
        // found alone, giving 1 against 83.
        int setup = 1, found = 1;
        bool defaultBase = false;
    };
    void SetRadio(const Radio& r)
    {
        // The hub is connected as a VQ3520B first and gets its own type on the next line; other
        // devices connect under their real type.
        Connect(r.type == DEVICE_REMOTE ? DEVICE_VQ3520B : r.type, 0, 15, 0, false);
        L().m_Serial.m_nDeviceType = r.type;
        L().m_Serial.m_bRadioLink = r.radioLink ? 1 : 0;
        Cur().m_bLoggerReady = r.ready ? 1 : 0;
        Cur().Firmware = r.firmware;
        CRadioNetworkRecord& radio = Cur().m_Radio;
        radio.xBeeCapable = static_cast<BYTE>(r.capable);
        radio.xBeeEnabled = static_cast<BYTE>(r.mode);
        radio.xBeeModuleDetected = static_cast<BYTE>(r.detected);
        radio.ModuleType = static_cast<BYTE>(r.setup);
        radio.m_byFoundModuleType = static_cast<BYTE>(r.found);
        // The pair 00000000 and 0000FFFF is what the dialog reports as the default base serial
        // number. The other pair stands for a base that has been set, so that the red warning
        // stays away.
        radio.xBeeBaseSerialNumHigh = r.defaultBase ? L"00000000" : L"0013A200";
        radio.xBeeBaseSerialNumLow = r.defaultBase ? L"0000FFFF" : L"40000001";
    }
    void Run(const std::function<void(W& dlg)>& script)
    {
        // The dialog lives on this stack frame, so a script may use the reference only until Run
        // returns. Logger and record are assigned before DoModal, which is when the dialog needs
        // them.
        W dlg(m_main.get());
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &m_record;
        // Registered before DoModal, because DoModal does not return until the dialog closes; the
        // script therefore runs from inside that call.
        platform::test::OnNextModal([&](CWnd* p) {
            script(dlg);
            // A script may have closed the dialog itself. Exit is clicked only while this dialog
            // is still the active one.
            if (platform::test::ActiveModal() == p)
                platform::test::Click(p, IDCANCEL);
        });
        dlg.DoModal();
    }
    static bool Shown(W& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowVisible() != 0; }
    static bool On(W& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled() != 0; }
    static CString Line(W& dlg) { return platform::test::Text(&dlg, W::IDC_STATUS); }
    static int CheckedMode(W& dlg)
    {
        // The call returns 0 when no button in the range is checked, which becomes -1 here so that
        // it cannot be taken for a mode. The "no settings" case expects exactly that.
        const int id = dlg.GetCheckedRadioButton(W::IDC_NONE, W::IDC_VQLINK);
        return id == W::IDC_KAVEX ? W::MODE_KAVEX : id == W::IDC_VQLINK ? W::MODE_VQLINK : id ? W::MODE_NONE : -1;
    }

    // Handed to the dialog as m_pRecord. The expectations on stored values read Cur() instead, not
    // this record.
    CLoggerRecord m_record;
};

TEST_F(WirelessTest, WhatEachStateOffers)
{
    // One device state and all that the dialog must show for it. The expected line and colour are
    // checked together with the buttons, because several states differ only in one of them.
    struct Case {
        const char* name;
        Radio radio;
        const wchar_t* line;
        COLORREF colour;
        bool set, kavexSettings, vqlinkSettings, compress, readModule; // shown (Read Module: enabled)
        bool none, kavex, vqlink;                                      // radio buttons enabled
        int checked;
    };
    const COLORREF navy = W::kNavy, green = W::kGreen, red = W::kRed, black = W::kBlack;
    Radio hub;
    hub.type = DEVICE_REMOTE;
    hub.mode = 2;
    Radio unread;
    unread.ready = false;
    Radio incompatible;
    incompatible.capable = 0;
    Radio remote;
    remote.type = DEVICE_VQ3460;
    remote.radioLink = true;
    remote.firmware = 3.25f;
    remote.mode = 2;
    Radio kavex309;
    kavex309.mode = 1;
    kavex309.firmware = 3.09f;
    // Copies keep the fields of the case before: this one is still in KAVEX mode, and firmware
    // 3.10 instead of 3.09 is what enables the VQLink button.
    Radio kavexNoModule = kavex309;
    kavexNoModule.firmware = 3.10f;
    kavexNoModule.detected = 0;
    Radio kavexDefault = kavexNoModule;
    kavexDefault.detected = 1;
    kavexDefault.defaultBase = true;
    // Differs from the remote case only in the radio link. Without the link the mode buttons and
    // VQLink Settings come back, and the VQLink button is enabled at 3.25 because VQLink is
    // already the mode.
    Radio vqlink7 = remote;
    vqlink7.radioLink = false;
    // The next cases step over the firmware limits with no mode enabled: 3.0 offers neither radio
    // mode, 3.09 offers KAVEX only, and 3.10 offers both.
    Radio none30;
    none30.firmware = 3.0f;
    Radio none309;
    none309.firmware = 3.09f;
    Radio none310;
    none310.firmware = 3.10f;
    // The VQ3460 has a higher limit than the VQ3520B: at 3.25 its VQLink button is still disabled,
    // although 3.10 is enough for the other type.
    Radio none7 = none310;
    none7.type = DEVICE_VQ3460;
    none7.firmware = 3.25f;
    // The copied case has no module detected, so detection is switched back on; otherwise there
    // would be no found module to compare with the setup.
    Radio mismatch = kavexNoModule;
    mismatch.detected = 1;
    mismatch.found = 83;
    const Case cases[] = {
        {"hub", hub, L"VQLink hub connected.", black, false, false, true, true, true, false, false, false, 2},
        {"no settings", unread, L"No device connected.", black, false, false, false, false, false, false, false, false,
         -1},
        {"incompatible", incompatible, L"KAVEX/VQLink incompatible device.", navy, true, false, false, false, false,
         false, false, false, 0},
        {"remote", remote, L"No KAVEX and VQLink settings access in remote mode.", navy, false, false, false, true,
         true, false, false, false, 2},
        {"KAVEX 3.09", kavex309, L"KAVEX enabled. Firmware update necessary for VQLink capability.", green, true, true,
         false, false, true, true, true, false, 1},
        {"KAVEX without module", kavexNoModule, L"KAVEX capable but no KAVEX Module detected.", navy, true, true, false,
         false, true, true, true, true, 1},
        {"KAVEX default base", kavexDefault, L"KAVEX enabled. Default Base Serial Number", red, true, true, false,
         false, true, true, true, true, 1},
        {"VQLink VQ3460 3.25", vqlink7, L"VQLink enabled. Firmware update necessary for data compression.", green, true,
         false, true, true, true, true, true, true, 2},
        {"none 3.0", none30, L"Firmware update necessary for KAVEX or VQLink capability.", navy, true, false, false,
         false, true, true, false, false, 0},
        {"none 3.09", none309, L"Firmware update necessary for VQLink capability.", navy, true, false, false, false,
         true, true, true, false, 0},
        {"none 3.10", none310, L"KAVEX and VQLink disabled.", navy, true, false, false, false, true, true, true, true,
         0},
        {"none VQ3460 3.25", none7, L"Firmware update necessary for VQLink capability.", navy, true, false, false,
         false, true, true, true, false, 0},
        {"mismatch", mismatch, L"Radio Module mismatch.\nSetup module: HP900 Canada/US\nFound module: 868LP SX", red,
         true, true, false, false, true, true, true, true, 1},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the same expectations run for each row.
        SCOPED_TRACE(c.name);
        SetRadio(c.radio);
        Run([&](W& dlg) {
            EXPECT_EQ(Line(dlg), CString(c.line));
            EXPECT_EQ(dlg.m_staticStatus.GetTextColor(), c.colour);
            EXPECT_EQ(Shown(dlg, W::IDC_SET), c.set);
            EXPECT_FALSE(On(dlg, W::IDC_SET)) << "Set waits for a choice";
            EXPECT_EQ(Shown(dlg, W::IDC_KAVEX_SETTINGS), c.kavexSettings);
            EXPECT_EQ(Shown(dlg, W::IDC_VQLINK_SETTINGS), c.vqlinkSettings);
            EXPECT_EQ(Shown(dlg, W::IDC_COMPRESS), c.compress);
            EXPECT_EQ(On(dlg, W::IDC_READ_MODULE), c.readModule);
            EXPECT_EQ(On(dlg, W::IDC_NONE), c.none);
            EXPECT_EQ(On(dlg, W::IDC_KAVEX), c.kavex);
            EXPECT_EQ(On(dlg, W::IDC_VQLINK), c.vqlink);
            EXPECT_EQ(CheckedMode(dlg), c.checked);
        });
    }
}

// A VQ3460 below firmware 3.26 on the hub link cannot compress: leaving the dialog stores that.
TEST_F(WirelessTest, CompressionGate_IsStoredOnExit)
{
    Radio r;
    r.type = DEVICE_VQ3460;
    r.mode = 2;
    r.firmware = 3.25f;
    SetRadio(r);
    // Starts at 1 so that the change to 0 is visible. Set is never clicked; Run leaves with
    // Cancel, and the value must be stored even then.
    Cur().m_bCompressData = 1;
    Run([&](W& dlg) { EXPECT_FALSE(On(dlg, W::IDC_COMPRESS)); });
    EXPECT_EQ(Cur().m_bCompressData, 0);
    // The first version that may compress. The flag staying 1 here shows that the 0 above came
    // from the firmware limit and not from merely closing the dialog.
    r.firmware = 3.26f;
    SetRadio(r);
    Cur().m_bCompressData = 1;
    Run([&](W& dlg) { EXPECT_TRUE(On(dlg, W::IDC_COMPRESS)); });
    EXPECT_EQ(Cur().m_bCompressData, 1);
}

// The previews of the interval check for a mode the user picks, against the radio margins of the scan time.
TEST_F(WirelessTest, IntervalPreviews)
{
    // Each row gives the current mode, the interval and the button picked. KAVEX at 7 minutes
    // passes the 2 minute minimum, but a day has 1440 minutes and 1440 / 7 leaves a remainder, so
    // Set stays off; 15 minutes fits 96 times and is accepted. For VQLink 10 s is below the 21 s
    // minimum and blocks Set, while 21 s with three thermistors is only below the recommended 23 s
    // and leaves Set enabled. Picking the mode already in use changes nothing, so Set stays off.
    struct Case {
        const char* name;
        int mode, h, m, s, thermistors, pick;
        const wchar_t* line;
        COLORREF bk;
        bool setEnabled;
    } cases[] = {
        {"KAVEX from none, a minute", 0, 0, 1, 0, 0, W::IDC_KAVEX,
         L"Logging Interval is too short to read all sensors. Minimum logging interval is 2.0 min.",
         ::GetSysColor(COLOR_BTNFACE), false},
        {"KAVEX from none, 7 minutes", 0, 0, 7, 0, 0, W::IDC_KAVEX,
         L"Logging Interval will not sync at midnight. A day is not evenly divisible by the interval.", W::kLightRed,
         false},
        {"KAVEX from none, 15 minutes", 0, 0, 15, 0, 0, W::IDC_KAVEX, L" ", ::GetSysColor(COLOR_BTNFACE), true},
        {"KAVEX from VQLink, 0:0:0", 2, 0, 0, 0, 0, W::IDC_KAVEX,
         L"Logging Interval is too short to read all sensors. Minimum logging interval is 1.0 sec.",
         ::GetSysColor(COLOR_BTNFACE), false},
        {"VQLink from none, 10 s", 0, 0, 0, 10, 0, W::IDC_VQLINK,
         L"Logging Interval is too short to read all sensors. Minimum logging interval is 21.0 sec.", W::kLightRed,
         false},
        {"VQLink from none, 21 s with thermistors", 0, 0, 0, 21, 3, W::IDC_VQLINK,
         L"Logging Interval might be too short to read all sensors. Recommended Minimum logging interval is 23.0 sec.",
         W::kLightYellow, true},
        {"VQLink while VQLink", 2, 0, 15, 0, 0, W::IDC_VQLINK, L" ", ::GetSysColor(COLOR_BTNFACE), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Radio r;
        r.mode = c.mode;
        SetRadio(r);
        SetFixed(c.h, c.m, c.s);
        Cur().m_MultiInterval = 0;
        for (int i = 0; i < c.thermistors; ++i) {
            // The list holds plain pointers, so these records belong to the test until the loop
            // below deletes them.
            auto* s = new CSensorRecord();
            s->SensorType = SENSOR_THERMISTOR;
            L().m_CurrentSensors.Add(s);
        }
        Run([&](W& dlg) {
            // A failed ASSERT in here leaves only the lambda, so the sensor cleanup after Run
            // still takes place.
            ASSERT_TRUE(platform::test::Click(&dlg, c.pick));
            EXPECT_EQ(Line(dlg), CString(c.line));
            EXPECT_EQ(dlg.m_staticStatus.GetBkColor(), c.bk);
            EXPECT_EQ(On(dlg, W::IDC_SET), c.setEnabled);
        });
        // Done after Run, because the dialog works with these sensors while it is open. RemoveAll
        // drops the deleted pointers, so that the next case does not count them.
        for (INT_PTR i = 0; i < L().m_CurrentSensors.GetSize(); ++i)
            delete L().m_CurrentSensors[i];
        L().m_CurrentSensors.RemoveAll();
    }
}

// Set and Read Module: a refused write gives the dialog back; an accepted one is polled until the worker's result.
TEST_F(WirelessTest, SetAndReadModule_RefusedRunningDone)
{
    Radio r;
    SetRadio(r);
    // Neither value matters until the last successful read, whose line must show them: 115200 as
    // the baud and 0 as Transparent.
    Cur().m_Radio.m_nModuleBaud = 115200;
    Cur().m_Radio.m_nModuleMode = 0;
    Run([&](W& dlg) {
        // Set is disabled until a mode other than the current one is picked.
        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_VQLINK));
        ASSERT_TRUE(On(dlg, W::IDC_SET));
        ASSERT_TRUE(L().PostRequest(REQUEST_NOTHING)); // the mailbox is busy
        // Both buttons go through the same mailbox, so both must be refused while the other
        // request is waiting, and neither may start the progress display.
        for (const int button : {W::IDC_SET, W::IDC_READ_MODULE}) {
            ClickRefused(&dlg, button);
            EXPECT_EQ(Line(dlg), CString(L" ")) << "nothing is polled";
            EXPECT_FALSE(Shown(dlg, W::IDC_PROGRESS));
        }
        L().m_Request.m_bRequestPending = 0; // the worker took it
        L().m_nRadioOperationResult = 2;     // left by an earlier radio operation: not this one's result

        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_SET));
        // An exact match: the write carries the radio part and no other settings.
        EXPECT_EQ(L().GetUploadMask(), (DWORD)UPLOAD_RADIO);
        ASSERT_NE(L().GetUploadRecord(), nullptr);
        // Set and Read Module use the same upload and differ in this operation code, which is
        // checked again for the read below.
        EXPECT_EQ(L().GetUploadRecord()->m_Radio.RadioOperationCode, (int)W::OPERATION_SET_MODE);
        EXPECT_EQ(L().GetUploadRecord()->m_Radio.xBeeEnabled, W::MODE_VQLINK);
        platform::test::Run(2000);
        // Had the leftover 2 counted as an answer, the poll would have ended by now and the line
        // would no longer say that the update is running.
        EXPECT_EQ(Line(dlg), CString(L"Updating in progress..."));
        // The test plays the worker here: 1 ends the poll as a success, and 2, used further down,
        // ends it as an error.
        L().m_nRadioOperationResult = 1; // the result the worker publishes
        platform::test::Run(2000);
        EXPECT_EQ(Line(dlg), CString(L"Update successful"));
        EXPECT_EQ(Cur().m_Radio.xBeeEnabled, W::MODE_VQLINK);
        // VQLink is now the current mode, so there is nothing left to set until another choice is
        // made.
        EXPECT_FALSE(On(dlg, W::IDC_SET));

        // No worker empties the mailbox in this test. Without this reset the request of the
        // previous click would still be pending and the next one would be refused.
        L().m_Request.m_bRequestPending = 0;
        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_READ_MODULE));
        EXPECT_EQ(L().GetUploadRecord()->m_Radio.RadioOperationCode, (int)W::OPERATION_MODULE_STATUS);
        platform::test::Run(2000);
        EXPECT_EQ(Line(dlg), CString(L"Reading in progress..."));
        L().m_nRadioOperationResult = 2;
        platform::test::Run(2000);
        EXPECT_EQ(Line(dlg), CString(L"Reading error"));
        EXPECT_EQ(dlg.m_staticStatus.GetTextColor(), W::kRed);

        L().m_Request.m_bRequestPending = 0;
        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_READ_MODULE));
        // Written after the click, as a result already there before it would be taken for one left
        // by an earlier operation.
        L().m_nRadioOperationResult = 1;
        platform::test::Run(2000);
        EXPECT_EQ(Line(dlg), CString(L"Reading successful\n\r Baud: 115200  Mode: Transparent"));
        // Exit while a poll would run: nothing fires on the closed dialog.
        L().m_Request.m_bRequestPending = 0;
        // The script ends with this read unanswered, so Run closes the dialog in the middle of the
        // operation.
        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_READ_MODULE));
    });
    // The dialog object is gone by now. This run is much longer than the 2000 in which the polls
    // above reported, so a timer left behind would come due here.
    platform::test::Run(10000);
}

// On the hub, VQLink Settings points to the remote dialog and opens nothing.
TEST_F(WirelessTest, HubVQLinkSettings_PointsToTheRemoteDialog)
{
    Radio r;
    r.type = DEVICE_REMOTE;
    SetRadio(r);
    Run([&](W& dlg) {
        // Drops boxes from earlier steps, so that the count of one below belongs to this click
        // alone.
        platform::test::ClearMessageBoxes();
        ASSERT_TRUE(platform::test::Click(&dlg, W::IDC_VQLINK_SETTINGS));
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0], CString(L"VQLink Hub settings in Remote dialog."));
    });
}

// Opened from the Logging tab's Options menu; photographed on both screens.
TEST_F(WirelessTest, OpenedFromTheOptionsMenu_OnBothScreens)
{
    OnBothScreens([&](bool small) {
        Radio r;
        r.mode = 1;
        // With setup type 1 this is a module mismatch, whose status text takes three lines; the
        // fit check and the picture therefore cover a multi-line text.
        r.found = 83;
        SetRadio(r);
        PickLogging();
        // Stays false if no dialog opens at all or if it is a different one, so the check at the
        // end catches both.
        bool opened = false;
        platform::test::OnNextModal([&](CWnd* p) {
            opened = dynamic_cast<W*>(p) != nullptr;
            shell_test::ShellTest::ExpectTextFits(p->GetDlgItem(W::IDC_STATUS), true);
            Picture(p, small ? "wireless_240x320" : "wireless_480x640");
            // The click on Options returns only after the dialog has closed, so the handler has to
            // close it.
            platform::test::Click(p, IDCANCEL);
        });
        // The menu answer and the dialog handler are both in place before the click, because the
        // menu and the dialog run inside it.
        AnswerNextMenu(CDlgTabLogging::ID_OPTIONS_WIRELESS);
        ASSERT_TRUE(platform::test::Click(P(), CDlgTabLogging::IDC_OPTIONS));
        EXPECT_TRUE(opened);
    });
}

} // namespace
