// The radio pages' other requests through the worker against the simulated logger and its radio module: the network
// counters cleared and the hardware page's key status read, the ping, the logger radio's reset to defaults and the
// hub's own radio written with its channel mask.

#include "RadioTestSupport.h"
#include "tests/support/Contrast.h"

#include "ui/radio/DlgFrequencies.h"
#include "ui/radio/DlgKAVEXCountersTab.h"
#include "ui/radio/DlgKAVEXSyncPingTab.h"
#include "ui/radio/DlgKAVEXsettings.h"
#include "ui/radio/DlgVQLinkAddressTab.h"
#include "ui/radio/DlgVQLinkAdvTab.h"
#include "ui/radio/DlgVQLinkLoggerAddressTab.h"
#include "ui/radio/DlgVQLinkLoggerSettings.h"
#include "ui/radio/DlgVQLinkSettings.h"

using namespace radio_test;

namespace {

// Sends the remaining requests of the radio pages and follows each to its last status text. A test
// prepares the simulator's answers, connects, adjusts the current record and calls Accepted, then
// opens a page and works its buttons. The network and logger pages get scripted reply lines,
// whereas the hub pages talk to a simulated radio module whose parameters can be set and read
// back. Those hub tests also switch the module on or off and set the radio link flag before
// opening a page.
class RadioRequestsTest : public ConnectedRadioTest {
protected:
    // Called after connecting in each test, so that the flag is set on the connected logger just
    // before a page opens.
    void Accepted() { L().m_bAccessCodeAccepted = 1; }
};

TEST_F(RadioRequestsTest, Counters_Cleared_HardwareKeyStatusRead)
{
    sim::SimRadioNetwork answers;
    // The first field is shown as the valid key and the third as the number of invalid keys; the x
    // between them is a filler that must not turn up in either.
    answers.keyStatus = ",1,x,3,";
    ConnectWithRadio(answers);
    // All four counters start above zero, so a zero on the page can only come from clearing. The
    // 300 is also more than one byte can hold.
    Cur().xBeeTXRetryCount = 300;
    Cur().xBeePacDecodeErrCount = 4;
    Cur().xBeePacketErrCount = 5;
    Cur().xBee2ndSlotRetryCount = 6;
    Cur().m_nQueryState = 1;
    Cur().m_fModuleHardwareVer = 1.5f;
    Accepted();
    using C = CDlgKAVEXCountersTab;
    OnPage<CDlgKAVEXsettings, C>(3, &CDlgKAVEXsettings::m_pCountersPage, [&](C* p) {
        ASSERT_EQ(Text(p, C::IDC_TX_RETRY), CString(L"300"));
        ASSERT_TRUE(Click(p, C::IDC_CLEAR));
        // Both possible endings are waited for, which keeps a failure from looking like a worker
        // that never answered.
        ASSERT_TRUE(RunUntilText(p, C::IDC_STATUS, {L"Clearing successful", L"Clearing error"}));
        EXPECT_EQ(Text(p, C::IDC_STATUS), CString(L"Clearing successful"));
        for (int id : {C::IDC_TX_RETRY, C::IDC_DECODE_ERRORS, C::IDC_PACKET_ERRORS, C::IDC_SECOND_SLOT})
            EXPECT_EQ(Text(p, id), CString(L"0")) << id;
    });
    // Four writes clear the counters: three carry one zero byte, and the one at 1FE carries two.
    for (const char* write : {"WE 1FB 00", "WE 1FC 00", "WE 1FD 00", "WE 1FE 00 00"})
        EXPECT_TRUE(SimSaw(write)) << write;
    EXPECT_EQ(Cur().xBeeTXRetryCount, 0);
    EXPECT_EQ(Cur().xBee2ndSlotRetryCount, 0);

    using H = CDlgKAVEXHardwareTab;
    // The host is opened a second time on the same connection, now at tab 4, so the hardware page
    // starts from the record that the counters test left behind.
    OnPage<CDlgKAVEXsettings, H>(4, &CDlgKAVEXsettings::m_pHardwarePage, [&](H* p) {
        EXPECT_EQ(Text(p, H::IDC_HARDWARE), CString(L"1.50")) << "the version the query read";
        ASSERT_TRUE(Click(p, H::IDC_REFRESH));
        ASSERT_TRUE(RunUntilText(p, H::IDC_STATUS, {L"Retrieved", L"Read failed"}));
        EXPECT_EQ(Text(p, H::IDC_STATUS), CString(L"Retrieved"));
        EXPECT_EQ(Text(p, H::IDC_VALID_KEY), CString(L"1"));
        EXPECT_EQ(Text(p, H::IDC_INVALID_KEYS), CString(L"3"));
    });
    EXPECT_TRUE(SimSaw("XKEY"));
}

TEST_F(RadioRequestsTest, Ping_RepliesShown_StopEndsIt)
{
    std::string line = "XPING,1,a,b,c,d,45,52";
    // Pads the line so that the last value becomes field 27: seven fields after XPING, then
    // nineteen fillers for 8 to 26, then 20. The sixth field, 45, is the logger's signal and the
    // seventh, 52, the RTU's.
    for (int i = 8; i <= 26; ++i)
        line += ",x";
    line += ",20";
    sim::SimRadioNetwork answers;
    answers.ping = {line};
    ConnectWithRadio(answers);
    Accepted();
    using S = CDlgKAVEXSyncPingTab;
    OnPage<CDlgKAVEXsettings, S>(0, &CDlgKAVEXsettings::m_pSyncPage, [&](S* p) {
        ASSERT_TRUE(Click(p, S::IDC_PING));
        // One button starts and stops the ping, and its caption changes within the click, before a
        // reply has come.
        EXPECT_EQ(Text(p, S::IDC_PING), CString(L"Stop"));
        ASSERT_TRUE(RunUntilText(p, S::IDC_PING_LOGGER, {L"45"}));
        EXPECT_EQ(Text(p, S::IDC_PING_RTU), CString(L"52"));
        // Ten characters cover the five fields in front of the signal values, commas included.
        EXPECT_EQ(Text(p, S::IDC_PING_STATUS).Left(10), CString(L"1,a,b,c,d,"));
        ASSERT_TRUE(Click(p, S::IDC_PING));
        EXPECT_EQ(Text(p, S::IDC_PING), CString(L"Ping"));
        // The flag must be down as soon as the stopping click returns; the test does not wait for
        // the worker here.
        EXPECT_FALSE(L().m_PingReply.m_bPingRunning);
    });
    EXPECT_TRUE(SimSaw("XPING"));
}

TEST_F(RadioRequestsTest, LoggerRadio_ResetToDefaults_ChangedValuesShown)
{
    sim::SimRadioNetwork answers;
    // The count 3 covers the header and the two answer lines. ID answers OK and PL answers #, yet
    // the whole reset is still expected to end as successful.
    answers.defaults = {sim::SimReportHeader(true, 3), "AT ID,OK,", "AT PL,#,"};
    ConnectWithRadio(answers);
    Cur().xBeeEnabled = 2;
    Cur().ModuleType = 203;
    Cur().NetworkID = 0x1234;
    Cur().PowerLevel = 4;
    Accepted();
    using A = CDlgVQLinkLoggerAddressTab;
    OnPage<CDlgVQLinkLoggerSettings, A>(0, &CDlgVQLinkLoggerSettings::m_pAddrPage, [&](A* p) {
        // The click raises a question, so Yes has to be queued beforehand or the reset would not
        // go on.
        platform::test::AnswerNextMessageBox(IDYES);
        ASSERT_TRUE(Click(p, A::IDC_DEFAULT));
        ASSERT_TRUE(RunUntilText(p, A::IDC_STATUS, {L"Update successful", L"Updating error"}));
        EXPECT_EQ(Text(p, A::IDC_STATUS), CString(L"Update successful"));
        // The answer line for ID says only OK and carries no value. The old ID was 1234, so 7F77
        // proves that the page was refilled after the reset.
        EXPECT_EQ(Text(p, A::IDC_NETWORK_ID), CString(L"7F77"));
        EXPECT_EQ(Bk(p, A::IDC_NETWORK_ID), radio_ui::kLightGreen);
    });
    // The reset is more than one command: besides AT 2 1 and the store command, XVQL 8 and PDT 10
    // must have reached the logger.
    for (const char* c : {"AT 2 1", "AT WR", "XVQL 8", "PDT 10"})
        EXPECT_TRUE(SimSaw(c)) << c;
    EXPECT_EQ(Cur().NetworkID, 0x7F77);
}

TEST_F(RadioRequestsTest, HubRadio_QueriedThenWritten_ChannelChoiceCounted)
{
    using A = CDlgVQLinkAddressTab;
    using Params = std::vector<std::pair<std::string, std::string>>;
    // A case describes a module through its parameters and names the type the query must work out
    // from them. choose runs inside the channel dialog and makes one choice; param and value tell
    // what the module must hold after Update.
    struct Case {
        const char* name;
        Params params; ///< more of the hub module's parameters (without "HP", a 2.4 GHz module; so first)
        int moduleType;
        std::function<void(CWnd*)> choose; ///< inside the channel dialog
        const char* param;                 ///< the module parameter the choice writes
        const char* value;
    };
    // Parameters that both modules share. The simulator keeps what is set, so an HP added by one
    // case would still be there for the next.
    const Params common = {{"SH", "13A200"}, {"SL", "40A1B2C3"}, {"VH", "1"}, {"ID", "7FFF"},
                           {"RR", "1"},      {"PL", "2"},        {"D5", "5"}};
    // The expected values can be worked out. Channels in the 2.4 GHz band start with 11 at 2405
    // MHz and lie 5 MHz apart, so 2420 MHz is channel 14, hexadecimal E. The 868 MHz mask has 30
    // channel bits, 3FFFFFFF when all are on; switching off the first clears bit 0 and leaves
    // 3FFFFFFE.
    const std::vector<Case> cases = {
        {"2.4 GHz: channel 14",
         {},
         24,
         [](CWnd* d) { ASSERT_TRUE(platform::test::Pick(d, CDlgFreqXBP24::IDC_CHANNEL, L"2420 MHz")); },
         "CH",
         "E"},
        {"868 MHz: one channel off",
         {{"HP", "0"}},
         81,
         [](CWnd* d) {
             auto* grid = dynamic_cast<CGridCtrl*>(d->GetDlgItem(CChannelGridDialog::IDC_GRID));
             CRect r;
             // The null check comes first in the condition, so a missing grid fails the test
             // before its cell is asked for.
             ASSERT_TRUE(grid && grid->GetCellRect(0, 0, &r));
             // Taps close to the left edge of the first cell, at half its height, to switch that
             // channel off.
             ASSERT_TRUE(platform::test::Tap(grid, r.left + 4, r.top + r.Height() / 2));
         },
         "CM",
         "3FFFFFFE"},
    };
    ConnectWithRadio();
    Sim().EnableRadioModule(true);
    Sim().SetRadioGuardTime(100);
    L().m_Serial.m_bRadioLink = 1;
    for (const Case& c : cases) {
        // The shared list goes in first, so a case's own value would win if both named the same
        // parameter.
        for (const Params* list : {&common, &c.params})
            for (const auto& [name, value] : *list)
                Sim().SetRadioParam(name, value);
        // The round before left a finished query behind; going back to 0 makes each module start
        // as not yet queried.
        Cur().m_nQueryState = 0;
        Accepted();
        OnPage<CDlgVQLinkSettings, A>(0, &CDlgVQLinkSettings::m_pAddrPage, [&](A* p) {
            ASSERT_TRUE(Click(p, A::IDC_QUERY));
            ASSERT_TRUE(RunUntilText(p, A::IDC_STATUS, {L"Query successful", L"Query unsuccessful."})) << c.name;
            ASSERT_EQ(Text(p, A::IDC_STATUS), CString(L"Query successful")) << c.name;
            // The type is not set by the test: the query derives it, 24 without HP and 81 with HP
            // 0. The later steps depend on it, because it decides which channel dialog opens.
            ASSERT_EQ(Cur().ModuleType, c.moduleType) << c.name;
            EXPECT_EQ(Text(p, A::IDC_NETWORK_ID), CString(L"7FFF")) << c.name;
            ASSERT_TRUE(WaitIdle());
            Type(p, A::IDC_NETWORK_ID, L"1234");
            // Registered before the click on the channel button, since that click does not return
            // until the dialog is closed.
            platform::test::OnNextModal([&](CWnd* d) {
                c.choose(d);
                Click(d, IDOK);
            });
            ASSERT_TRUE(Click(p, A::IDC_FREQ));
            EXPECT_EQ(Text(p, A::IDC_STATUS), CString(L"Modified")) << c.name;
            ASSERT_TRUE(Click(p, A::IDC_UPDATE));
            ASSERT_TRUE(RunUntilText(p, A::IDC_STATUS, {L"Update successful", L"Updating error"})) << c.name;
            EXPECT_EQ(Text(p, A::IDC_STATUS), CString(L"Update successful")) << c.name;
            EXPECT_EQ(Bk(p, A::IDC_NETWORK_ID), radio_ui::kLightGreen) << c.name;
            // The channel choice has no field of its own to colour, so the status line carries its
            // mark.
            EXPECT_EQ(Bk(p, A::IDC_STATUS), radio_ui::kLightGreen) << c.name << ": the channel choice was written";
        });
        EXPECT_EQ(Sim().RadioParam("ID"), "1234") << c.name;
        EXPECT_EQ(Sim().RadioParam(c.param), c.value) << c.name;
        // Two per round, also in the second one: the count covers a single update and does not add
        // up over the cases.
        EXPECT_EQ(m_working.m_Radio.m_nOperationCount, 2) << c.name << ": the network ID and the channel choice";
        Sim().SetRadioParam("ID", "7FFF");
    }
}

TEST_F(RadioRequestsTest, HubAdvancedQuery_ListsEveryAnswer_NoSuccessOverAnEmptyList)
{
    ConnectWithRadio();
    Sim().EnableRadioModule(true);
    Sim().SetRadioGuardTime(100);
    // Nineteen parameters are set but the advanced list is expected to show fourteen, so the
    // module holds more than that page asks for.
    for (const auto& [name, value] : std::map<std::string, std::string>{{"SH", "13A200"},
                                                                        {"SL", "40A1B2C3"},
                                                                        {"HP", "3"},
                                                                        {"AF", "FFFFFFFFFFFFFFFF"},
                                                                        {"CM", "FFFFFFFEFFF7FFFF"},
                                                                        {"MF", "19"},
                                                                        {"ID", "7FFF"},
                                                                        {"RR", "3"},
                                                                        {"PL", "4"},
                                                                        {"D5", "5"},
                                                                        {"CE", "0"},
                                                                        {"DH", "0"},
                                                                        {"DL", "FFFF"},
                                                                        {"TO", "40"},
                                                                        {"BD", "3"},
                                                                        {"RO", "3"},
                                                                        {"GT", "64"},
                                                                        {"VR", "8075"},
                                                                        {"HV", "2"}})
        Sim().SetRadioParam(name, value);
    L().m_Serial.m_bRadioLink = 1;
    Cur().m_nQueryState = 0;
    Accepted();
    using A = CDlgVQLinkAddressTab;
    using V = CDlgVQLinkAdvTab;
    // Checks that the status colour stands out from the dialog background. If the control is
    // missing, the assertion leaves only this lambda and the page script goes on.
    auto statusReads = [](CWnd* p, int id) {
        auto* status = dynamic_cast<CColorStatic*>(platform::test::Control(p, id));
        ASSERT_NE(status, nullptr);
        EXPECT_GE(test_support::ContrastRatio(status->GetTextColor(), GetSysColor(COLOR_BTNFACE)),
                  test_support::kReadableContrast);
    };
    // The address page's query succeeds and lists nothing: the Adv tab then claims no success over its empty list.
    OnPage<CDlgVQLinkSettings, A>(0, &CDlgVQLinkSettings::m_pAddrPage, [&](A* p) {
        ASSERT_TRUE(Click(p, A::IDC_QUERY));
        ASSERT_TRUE(RunUntilText(p, A::IDC_STATUS, {L"Query successful", L"Query unsuccessful."}));
        ASSERT_EQ(Text(p, A::IDC_STATUS), CString(L"Query successful"));
        statusReads(p, A::IDC_STATUS);
        // The script is handed only the page, so the host is fetched as the active dialog in order
        // to change its tab.
        auto* host = dynamic_cast<CDlgVQLinkSettings*>(platform::test::ActiveModal());
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(platform::test::PickTab(host, CDlgVQLinkSettings::IDC_TAB, 1));
        // Gives the newly shown tab time to fill itself before its list and status are read.
        platform::test::Run(100);
        V* adv = host->m_pAdvPage;
        auto* list = dynamic_cast<CListCtrl*>(platform::test::Control(adv, V::IDC_LIST));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_NE(Text(adv, V::IDC_STATUS), CString(L"Query successful"));
    });
    // Its own query asks each parameter once and lists the answers under "Query successful".
    Sim().ClearCommands();
    // Opens a new host directly on the advanced tab. The commands were cleared just before, so the
    // count at the end sees this query alone and not the address page's.
    OnPage<CDlgVQLinkSettings, V>(1, &CDlgVQLinkSettings::m_pAdvPage, [&](V* p) {
        ASSERT_TRUE(Click(p, V::IDC_QUERY));
        ASSERT_TRUE(RunUntilText(p, V::IDC_STATUS, {L"Query successful", L"Query unsuccessful."}));
        EXPECT_EQ(Text(p, V::IDC_STATUS), CString(L"Query successful"));
        statusReads(p, V::IDC_STATUS);
        auto* list = dynamic_cast<CListCtrl*>(platform::test::Control(p, V::IDC_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 14);
        // A line is the AT command, an equals sign and the raw answer. Checking the first and the
        // last of the fourteen also fixes the order of the list.
        EXPECT_EQ(list->GetItemText(0, 0), CString(L"ATAF = FFFFFFFFFFFFFFFF"));
        EXPECT_EQ(list->GetItemText(13, 0), CString(L"ATHV = 2"));
    });
    // Compares whole commands, so the total is the number of times AF was asked; more than 1 would
    // mean a repeated query.
    int ataf = 0;
    for (const std::string& c : Sim().Commands())
        ataf += c == "ATAF";
    EXPECT_EQ(ataf, 1);
}

TEST_F(RadioRequestsTest, HubAdvancedQuery_HubSilent_SaysSoAndStopsPolling)
{
    // The hub's radio module does not answer: the query ends after its attempts and the page says so, once.
    ConnectWithRadio();
    // The logger stays connected and only the radio module is silent, so the failure comes from
    // the query and not from a lost connection.
    Sim().EnableRadioModule(false);
    L().m_Serial.m_bRadioLink = 1;
    Cur().m_nQueryState = 0;
    Accepted();
    using V = CDlgVQLinkAdvTab;
    OnPage<CDlgVQLinkSettings, V>(1, &CDlgVQLinkSettings::m_pAdvPage, [&](V* p) {
        Work().NetworkID = 0x4321; // what the user has in the working record once the host has opened
        ASSERT_TRUE(Click(p, V::IDC_QUERY));
        ASSERT_TRUE(RunUntilText(p, V::IDC_STATUS, {L"Query successful", L"Query unsuccessful."}));
        EXPECT_EQ(Text(p, V::IDC_STATUS), CString(L"Query unsuccessful."));
        EXPECT_FALSE(Visible(p, V::IDC_PROGRESS));
        // State 2 stands for a failed query, apart from the 0 set above for none yet and the 1
        // that other tests use for a finished one.
        EXPECT_EQ(Cur().m_nQueryState, 2);
        EXPECT_EQ(Work().NetworkID, 0x4321) << "a failed query is not taken as the hub's settings";
        // The poll has stopped: a later result word changes nothing on the page.
        Cur().m_nQueryResult = RADIO_QUERY_DONE;
        // Three poll periods are enough for a poll still running to pick up the changed result
        // word and overwrite the status.
        platform::test::Run(3 * radio_ui::kPollMs);
        EXPECT_EQ(Text(p, V::IDC_STATUS), CString(L"Query unsuccessful."));
        Cur().m_nQueryResult = RADIO_QUERY_RUNNING;
    });
}

} // namespace
