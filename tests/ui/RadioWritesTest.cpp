// What the radio dialogs write to a logger whose radio settings are not the defaults, opened as the Logging tab opens
// them (with its own record, never read from the logger): only what the user changed goes out, the rest of the
// logger's radio settings stays as it was on the logger and in the current record, a choice abandoned with Exit is
// never written later, and a write that did not happen is not reported as successful.

#include "RadioTestSupport.h"

#include "ui/radio/DlgFrequencies.h"
#include "ui/radio/DlgKAVEXAddressesTab.h"
#include "ui/radio/DlgKAVEXAdvTab.h"
#include "ui/radio/DlgKAVEXCountersTab.h"
#include "ui/radio/DlgKAVEXsettings.h"
#include "ui/radio/DlgVQLinkLoggerAddressTab.h"
#include "ui/radio/DlgVQLinkLoggerAdvancedTab.h"
#include "ui/radio/DlgVQLinkLoggerSettings.h"
#include "ui/radio/DlgWireless.h"
#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_test;

namespace {

/// A logger in a radio network: slot 5, slot retry 3, auto-update on, data ID 1234, a base address, network ID 1234,
/// counters 7, 8, 9 and 0x0A0B; the module type and mode as the test asks.
class RadioWritesTest : public ConnectedRadioTest {
protected:
    // Fixture() calls this after it has zeroed addresses 458 to 511 and set its own radio values,
    // so what is set here wins. It reads m_mode and m_moduleType, which must therefore be set
    // before Fixture() runs.
    void RadioImage(sim::SimSettingsImage& image) override
    {
        image.U8(kRadioMode, m_mode).U8(kModuleType, m_moduleType);
        image.U8(kAutoUpdate, 1).U16(kDataId, 1234).U16(kTxSlot, 5).U16(kTxSlotRetry, 3).U16(kNetworkId, 0x1234);
        // The base address goes in byte by byte, highest byte first, 488 to 491 for the high half
        // and 492 to 495 for the low half. The record must show them as the texts 0013A200 and
        // 40A1B2C3.
        image.U8(kBaseSerial, 0x00).U8(kBaseSerial + 1, 0x13).U8(kBaseSerial + 2, 0xA2).U8(kBaseSerial + 3, 0x00);
        image.U8(kBaseSerial + 4, 0x40).U8(kBaseSerial + 5, 0xA1).U8(kBaseSerial + 6, 0xB2).U8(kBaseSerial + 7, 0xC3);
        image.U8(kCounters, 7).U8(kCounters + 1, 8).U8(kCounters + 2, 9).U16(kCounters + 3, 0x0A0B);
    }
    // The order matters: the mode and module type feed RadioImage, the rebuilt image must be in
    // the simulator before the connection, and the connection then reads the settings into the
    // current record.
    void Start(int mode, int moduleType, const sim::SimRadioNetwork& answers = sim::SimRadioNetwork{})
    {
        m_mode = mode;
        m_moduleType = moduleType;
        m_fixture = Fixture();
        m_fixture.Apply(Sim());
        ConnectWithRadio(answers);
        // No script here answers an access-code prompt, so the code is marked as accepted before a
        // dialog opens.
        L().m_bAccessCodeAccepted = 1;
    }
    /// The radio settings of the logger as read that no operation below writes.
    void ExpectTheRestKept(const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(Eeprom(kAutoUpdate, 1), std::string("\x01", 1));
        // 1234 is 0x04D2 and is stored low byte first, hence D2 04.
        EXPECT_EQ(Eeprom(kDataId, 2), std::string("\xD2\x04", 2));
        // The explicit length is needed because the bytes contain zeros; without it the string
        // would end after the 05. The four bytes cover the slot at 472 and the slot retry at 474.
        EXPECT_EQ(Eeprom(kTxSlot, 4), std::string("\x05\x00\x03\x00", 4));
        EXPECT_EQ(Eeprom(kBaseSerial, 8), std::string("\x00\x13\xA2\x00\x40\xA1\xB2\xC3", 8));
        const CRadioNetworkRecord& c = Cur();
        EXPECT_EQ(c.xBeeTxSlot, 5);
        EXPECT_EQ(c.xBeeTxSlotRetry, 3);
        EXPECT_EQ(c.xBeeAutoUpdateBaseAddr, 1);
        EXPECT_EQ(c.xBeeDataID, 1234);
        EXPECT_EQ(c.NetworkID, 0x1234);
        EXPECT_EQ(c.ModuleType, m_moduleType);
        EXPECT_EQ(c.xBeeBaseSerialNumHigh, CString(L"0013A200"));
        EXPECT_EQ(c.xBeeBaseSerialNumLow, CString(L"40A1B2C3"));
    }
    /// Clicks a page's Update and runs until its status line says the write succeeded.
    void UpdateSucceeds(CWnd* page, int update, int status)
    {
        ASSERT_TRUE(Click(page, update));
        // Waiting for either outcome lets a failed write end the wait at once instead of using up
        // the whole time bound; the next check then tells which of the two it was.
        ASSERT_TRUE(RunUntilText(page, status, {L"Update successful", L"Updating error"}));
        EXPECT_EQ(Text(page, status), CString(L"Update successful"));
        ASSERT_TRUE(WaitIdle());
    }
    /// Runs the clock until the posted radio operation has ended.
    bool OperationEnded()
    {
        // A nonzero result only says that the operation has ended. Success is checked separately,
        // by the value 1 or by the dialog's status text.
        return platform::test::Run(600000, [&] { return L().m_nRadioOperationResult.load() != 0; }) && WaitIdle();
    }
    /// Taps the first cell of a channel dialog's grid (channel 0) and confirms.
    static void TapFirstChannel(CWnd* d)
    {
        auto* grid = dynamic_cast<CGridCtrl*>(d->GetDlgItem(CChannelGridDialog::IDC_GRID));
        CRect r;
        ASSERT_TRUE(grid && grid->GetCellRect(0, 0, &r));
        // The tap lands 4 pixels inside the left edge and halfway down the cell, clear of its
        // borders.
        ASSERT_TRUE(platform::test::Tap(grid, r.left + 4, r.top + r.Height() / 2));
        Click(d, IDOK);
    }
    static sim::SimRadioNetwork Report(const std::vector<std::string>& entries)
    {
        sim::SimRadioNetwork answers;
        // The header gets one more than the number of entries: four entries give 5, two give 3.
        answers.report.push_back(sim::SimReportHeader(false, static_cast<int>(entries.size()) + 1));
        answers.report.insert(answers.report.end(), entries.begin(), entries.end());
        return answers;
    }

    int m_mode = 1;
    int m_moduleType = 3;
};

TEST_F(RadioWritesTest, AddressPage_PowerLevelOnly_SlotRetryAndAutoUpdateStayOnTheLogger)
{
    Start(1, 3);
    using P = CDlgKAVEXAddressesTab;
    // The template arguments are spelled out because a lambda cannot be deduced as a std::function
    // parameter.
    OnPage<CDlgKAVEXsettings, P>(1, &CDlgKAVEXsettings::m_pAddrPage, [&](P* p) {
        // The working record was never read from the logger, so a 5 here shows that the host took
        // the slot from the logger's settings when it opened.
        ASSERT_EQ(Text(p, P::IDC_TX_SLOT), CString(L"5"));
        Type(p, P::IDC_POWER, L"2");
        UpdateSucceeds(p, P::IDC_UPDATE, P::IDC_STATUS);
    });
    EXPECT_TRUE(SimSaw("AT PL  2"));
    EXPECT_EQ(Cur().PowerLevel, 2);
    ExpectTheRestKept("after the power level");
    // Opened again, the page shows what the logger holds.
    OnPage<CDlgKAVEXsettings, P>(1, &CDlgKAVEXsettings::m_pAddrPage,
                                 [&](P* p) { EXPECT_EQ(Text(p, P::IDC_TX_SLOT), CString(L"5")); });
}

TEST_F(RadioWritesTest, Wireless_KavexOnAn868Module_InitialisesItsOwnBand)
{
    // The logger starts in mode 0, so choosing KAVEX is a real change. Module type 82 must come
    // back in the XINIT command together with 868.
    Start(0, 82);
    CDlgWireless dlg;
    dlg.m_pLogger = &L();
    dlg.m_pRecord = &m_working;
    RunModal<CDlgWireless>(dlg, [&](CDlgWireless* d) {
        ASSERT_TRUE(Click(d, CDlgWireless::IDC_KAVEX));
        ASSERT_TRUE(Click(d, CDlgWireless::IDC_SET));
        ASSERT_TRUE(OperationEnded());
        // The operation can end before the dialog has noticed it; two polling periods give the
        // dialog time to show the outcome.
        platform::test::Run(2 * radio_ui::kPollMs);
        EXPECT_EQ(Text(d, CDlgWireless::IDC_STATUS), CString(L"Update successful"));
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(SimSaw("XBEE 1 1"));
    EXPECT_TRUE(SimSaw("XINIT 868 82 115200"));
    EXPECT_FALSE(SimSaw("XINIT 900"));
    EXPECT_EQ(Cur().xBeeEnabled, 1);
    ExpectTheRestKept("after the mode");
}

TEST_F(RadioWritesTest, CountersEncryptionAndKey_KeepTheRestOfTheCurrentRadioSettings)
{
    Start(1, 3);
    using A = CDlgKAVEXAddressesTab;
    using E = CDlgXbeeEncryption;
    // The encryption dialog as the address page opens it.
    auto onEncryption = [&](const std::function<void(E*)>& script) {
        OnPage<CDlgKAVEXsettings, A>(1, &CDlgKAVEXsettings::m_pAddrPage, [&](A* p) {
            // The script must be registered before the click below, which opens the encryption
            // dialog on top of the address page. It closes that dialog itself, so that control
            // returns to the page and the host can exit.
            platform::test::OnNextModal([&](CWnd* d) {
                script(dynamic_cast<E*>(d));
                Click(d, IDCANCEL);
            });
            Click(p, A::IDC_DATA_ENCR);
        });
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        // The start of the command that must reach the logger. In the counters case 1FB is
        // hexadecimal for 507, which is kCounters.
        const char* sent;
    } cases[] = {
        {"counters cleared",
         [&] {
             using C = CDlgKAVEXCountersTab;
             OnPage<CDlgKAVEXsettings, C>(3, &CDlgKAVEXsettings::m_pCountersPage, [&](C* p) {
                 ASSERT_TRUE(Click(p, C::IDC_CLEAR));
                 ASSERT_TRUE(OperationEnded());
             });
             // Five bytes from 507 to 511: the three single-byte counters and the word at 510.
             EXPECT_EQ(Eeprom(kCounters, 5), std::string(5, '\0'));
             EXPECT_EQ(Cur().xBeeTXRetryCount, 0);
         },
         "WE 1FB"},
        {"encryption switched",
         [&] {
             onEncryption([&](E* d) {
                 ASSERT_TRUE(Click(d, E::IDC_ENABLE));
                 ASSERT_TRUE(OperationEnded());
             });
         },
         "AT EE"},
        {"data key written",
         [&] {
             onEncryption([&](E* d) {
                 // Five characters are enough: the command expected below carries the key filled
                 // up with leading zeros.
                 ASSERT_TRUE(Type(d, E::IDC_KEY, L"ABCDE"));
                 ASSERT_TRUE(Click(d, E::IDC_UPDATE));
                 ASSERT_TRUE(OperationEnded());
             });
             EXPECT_TRUE(Cur().m_strEncryptionKey.IsEmpty()) << "the current record keeps no key";
             ASSERT_NE(L().GetUploadRecord(), nullptr);
             EXPECT_TRUE(L().GetUploadRecord()->m_Radio.m_strEncryptionKey.IsEmpty()) << "nor does the worker's copy";
         },
         "AT KY 00000000000ABCDE"},
    };
    // The cases share one connection, so each runs on what the earlier ones left behind. Clearing
    // the commands first ensures that a match comes from the case being run.
    for (const Case& c : cases) {
        Sim().ClearCommands();
        c.run();
        EXPECT_EQ(L().m_nRadioOperationResult.load(), 1) << c.name;
        bool sent = false;
        for (const std::string& line : Sim().Commands())
            sent = sent || line.rfind(c.sent, 0) == 0;
        EXPECT_TRUE(sent) << c.name;
        ExpectTheRestKept(c.name);
    }
}

TEST_F(RadioWritesTest, AdvancedPage_ChannelsAbandonedWithExit_NotWrittenByALaterUpdate)
{
    Start(1, 3,
          Report({sim::SimReportEntry("ID", 0, {0x12, 0x34}), sim::SimReportEntry("HP", 0, {0}),
                  sim::SimReportEntry("RR", 0, {2}), sim::SimReportEntry("PL", 0, {4})}));
    using P = CDlgKAVEXAdvTab;
    OnPage<CDlgKAVEXsettings, P>(2, &CDlgKAVEXsettings::m_pAdvPage, [&](P* p) {
        ASSERT_TRUE(Click(p, P::IDC_QUERY));
        ASSERT_TRUE(RunUntilText(p, P::IDC_STATUS, {L"Query successful", L"Query unsuccessful."}));
        ASSERT_TRUE(WaitIdle());
        // The channel dialog is modal, so its script has to be in place before the click that
        // opens it.
        platform::test::OnNextModal(TapFirstChannel);
        ASSERT_TRUE(Click(p, P::IDC_FREQ));
        ASSERT_EQ(Text(p, P::IDC_FREQUENCIES), CString(L"Modified"));
    }); // Exit without Update
    Sim().ClearCommands();
    // This is a new host on the same working record, so a channel choice left behind in that
    // record would show up in this update.
    OnPage<CDlgKAVEXsettings, P>(2, &CDlgKAVEXsettings::m_pAdvPage, [&](P* p) {
        Type(p, P::IDC_POWER, L"2");
        UpdateSucceeds(p, P::IDC_UPDATE, P::IDC_STATUS);
    });
    EXPECT_TRUE(SimSaw("AT PL  2"));
    EXPECT_FALSE(SimSaw("AT CM")) << "the abandoned channel choice";
    // Every bit but bit 19 is set, so bit 0 has not been cleared. The cast is there because the
    // constant does not fit a signed int.
    EXPECT_EQ(Cur().HP900MaskLow, static_cast<int>(0xFFF7FFFFu));
}

TEST_F(RadioWritesTest, LoggerRadioOn868_ChannelsChosen_WrittenByTheAddressUpdate)
{
    // The reported network ID equals the stored 0x1234, so the query does not disturb the value
    // that ExpectTheRestKept compares at the end.
    Start(2, 82, Report({sim::SimReportEntry("ID", 0, {0x12, 0x34}), sim::SimReportEntry("PL", 0, {4})}));
    CDlgVQLinkLoggerSettings host;
    host.m_pLogger = &L();
    host.m_pRecord = &m_working;
    // The host is run directly rather than through OnPage because the choice is made on one tab
    // and written from another, within a single opening.
    RunModal<CDlgVQLinkLoggerSettings>(host, [&](CDlgVQLinkLoggerSettings* h) {
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(platform::test::PickTab(h, CDlgVQLinkLoggerSettings::IDC_TAB, 1));
        using V = CDlgVQLinkLoggerAdvancedTab;
        V* adv = h->m_pAdvPage;
        ASSERT_TRUE(Click(adv, V::IDC_QUERY));
        ASSERT_TRUE(RunUntilText(adv, V::IDC_STATUS, {L"Query successful", L"Query unsuccessful."}));
        ASSERT_TRUE(WaitIdle());
        platform::test::OnNextModal(TapFirstChannel);
        ASSERT_TRUE(Click(adv, V::IDC_FREQ));
        ASSERT_TRUE(platform::test::PickTab(h, CDlgVQLinkLoggerSettings::IDC_TAB, 0));
        using A = CDlgVQLinkLoggerAddressTab;
        A* p = h->m_pAddrPage;
        // Cleared after the query and the choice, so the AT CM found below can only come from the
        // address page's Update.
        Sim().ClearCommands();
        UpdateSucceeds(p, A::IDC_UPDATE, A::IDC_STATUS);
        Click(h, IDCANCEL);
    });
    // Bits 1 to 29 are set and bit 0 is clear: the tap on channel 0 took out that one channel.
    EXPECT_TRUE(SimSaw("AT CM 3FFFFFFE"));
    EXPECT_EQ(static_cast<DWORD>(Cur().Mask868), 0x3FFFFFFEu);
    ExpectTheRestKept("after the channels");
}

} // namespace
