// The radio network settings' address page through the worker against the simulated logger: what the user changed is
// written with the radio operation, the changed fields are marked, the current record follows; the checks that keep
// a wrong value from the logger.

#include "RadioTestSupport.h"

#include "ui/radio/DlgKAVEXAddressesTab.h"
#include "ui/radio/DlgKAVEXSyncPingTab.h"
#include "ui/radio/DlgKAVEXsettings.h"

using namespace radio_test;

namespace {

// Runs the address page's good and bad input and the sync page's replies over a live connection to
// the simulator. Setup connects, then gives the current record known values, among them data ID
// 1234 and power level 4. The address tests go through OnAddressPage, which lets the worker settle
// before their script runs, while the sync test opens the host itself. Checks on colours and texts
// run while the dialog is open; checks on sent commands and the record come after it has closed.
class RadioNetworkPagesTest : public ConnectedRadioTest {
protected:
    void SetUp() override
    {
        ConnectedRadioTest::SetUp();
        ConnectWithRadio();
        CRadioNetworkRecord& r = Cur();
        r.ModuleType = 3;
        r.m_byRadioOption = 0xFF;
        r.xBeeBaseSerialNumHigh = L"0013A200";
        r.xBeeBaseSerialNumLow = L"40A1B2C3";
        r.xBeeDataID = 1234;
        r.PowerLevel = 4;
        L().m_bAccessCodeAccepted = 1;
    }
    /// Runs the host with its address page shown and script on the page.
    void OnAddressPage(const std::function<void(CDlgKAVEXAddressesTab*)>& script)
    {
        // The index 1 selects the tab and the member pointer names the page behind it, so the two
        // must be changed together if the tabs are reordered.
        OnHostPage<CDlgKAVEXsettings, CDlgKAVEXAddressesTab>(L(), m_working, 1, &CDlgKAVEXsettings::m_pAddrPage,
                                                             [&](CDlgKAVEXAddressesTab* p) {
                                                                 ASSERT_TRUE(WaitIdle());
                                                                 script(p);
                                                             });
    }
    using P = CDlgKAVEXAddressesTab;
};

TEST_F(RadioNetworkPagesTest, Addresses_ChangedFieldsWritten_MarkedAndKept)
{
    OnAddressPage([&](P* p) {
        ASSERT_EQ(Text(p, P::IDC_DATA_ID), CString(L"1234"));
        Type(p, P::IDC_BASE_LOW, L"40a1b2c4");
        // This ID is decimal: 77 is expected as the number 77 in the record, unlike the network ID
        // of the logger radio's page, which is hexadecimal.
        Type(p, P::IDC_DATA_ID, L"77");
        Type(p, P::IDC_POWER, L"3");
        ASSERT_TRUE(Click(p, P::IDC_UPDATE));
        // Either final text ends the wait, so an error shows up in the next check and not as a
        // timeout.
        ASSERT_TRUE(RunUntilText(p, P::IDC_STATUS, {L"Update successful", L"Updating error"}));
        EXPECT_EQ(Text(p, P::IDC_STATUS), CString(L"Update successful"));
        EXPECT_EQ(Bk(p, P::IDC_BASE_LOW), radio_ui::kLightGreen);
        EXPECT_EQ(Bk(p, P::IDC_DATA_ID), radio_ui::kLightGreen);
        EXPECT_EQ(Bk(p, P::IDC_POWER), radio_ui::kLightGreen);
        EXPECT_NE(Bk(p, P::IDC_BASE_HIGH), radio_ui::kLightGreen) << "an unchanged field is not marked";
        ASSERT_TRUE(WaitIdle());
    });
    // The level is sent with two spaces before the digit, and the expected text has to keep that
    // padding.
    EXPECT_TRUE(SimSaw("AT PL  3"));
    EXPECT_EQ(Cur().xBeeDataID, 77);
    EXPECT_EQ(Cur().PowerLevel, 3);
    EXPECT_EQ(Cur().xBeeBaseSerialNumLow, CString(L"40A1B2C4"));
    EXPECT_EQ(Cur().xBeeBaseSerialNumHigh, CString(L"0013A200"));
}

TEST_F(RadioNetworkPagesTest, Addresses_WrongValuesNeverPosted)
{
    // One wrong entry for each case: field labels a failure, text goes into the control id, and
    // message is the single box expected. The ID cases sit just outside the limits, 0 below 1 and
    // 65535 above 65534, while 12a is no number and so gets the error text and not the range text.
    struct Case {
        const wchar_t* field;
        int id;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {L"high too long", P::IDC_BASE_HIGH, L"123456789", L"Base Serial Num High maximum 8 characters."},
        {L"low not hex", P::IDC_BASE_LOW, L"40G1", L"Base Serial Num Low: 1 to 8 hexadecimal digits."},
        {L"id zero", P::IDC_DATA_ID, L"0", L"RTU ID range: 1 - 65534"},
        {L"id too big", P::IDC_DATA_ID, L"65535", L"RTU ID range: 1 - 65534"},
        {L"id not a number", P::IDC_DATA_ID, L"12a", L"RTU ID error."},
        {L"power too big", P::IDC_POWER, L"5", L"RTU Power Level range: 0 - 4"},
        {L"power negative", P::IDC_POWER, L"-1", L"RTU Power Level range: 0 - 4"},
    };
    OnAddressPage([&](P* p) {
        for (const Case& c : cases) {
            // The good text is kept and typed back at the end of the round. Otherwise an earlier
            // wrong field would still be there, and its message could appear in place of the one
            // this case expects.
            const CString before = Text(p, c.id);
            Type(p, c.id, c.text);
            // Boxes are collected across clicks, so the list is emptied to make the count below
            // belong to this case alone.
            platform::test::ClearMessageBoxes();
            Click(p, P::IDC_UPDATE);
            const auto boxes = platform::test::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << CString(c.field).ToUtf8();
            EXPECT_EQ(boxes[0].text, CString(c.message)) << CString(c.field).ToUtf8();
            // Checked directly after the click: a refused value must not leave a request waiting
            // for the worker.
            EXPECT_FALSE(L().IsRequestPending()) << CString(c.field).ToUtf8();
            Type(p, c.id, before);
        }
        // The default base serial number asks first; No posts nothing.
        Type(p, P::IDC_BASE_HIGH, L"0");
        // High part 0 together with low part FFFF is the pair that brings up the question.
        Type(p, P::IDC_BASE_LOW, L"FFFF");
        platform::test::ClearMessageBoxes();
        // The answer has to be queued before the click, because the box opens and closes while the
        // click is being handled.
        platform::test::AnswerNextMessageBox(IDNO);
        Click(p, P::IDC_UPDATE);
        ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
        // The mask lets the box carry an icon or other flags besides its Yes and No buttons.
        EXPECT_EQ(platform::test::MessageBoxes()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(TextColor(p, P::IDC_BASE_LOW), radio_ui::kRed);
        EXPECT_FALSE(L().IsRequestPending());
    });
    // Gives a wrongly posted request time to reach the simulator; without this wait the two checks
    // below could pass simply by being early.
    platform::test::Run(3000);
    EXPECT_FALSE(SimSaw("AT 1"));
    EXPECT_FALSE(SimSaw("WE"));
}

} // namespace

namespace {

TEST_F(RadioNetworkPagesTest, Sync_ResultShown_ThePreviousOneClearedFirst)
{
    // The replies differ in the fields that matter. In ",1,0,0,45,0,60,0,1," the first field 1
    // means synced, the fourth is the logger's signal, 45, the sixth is the base's, 60, and the
    // eighth, 1, keeps "Bat bad" out of the status. A null signal text means that the signals are
    // not compared.
    struct Case {
        const char* reply;
        const wchar_t* status;
        const wchar_t* rssiLogger;
        const wchar_t* rssiBase;
    } cases[] = {
        {",1,0,0,45,0,60,0,1,\r", L"Synced", L"45", L"60"},
        {",1,0,0,41,0,52,0,0,\r", L"Synced, Bat bad", L"41", L"52"},
        {",0,0,0,0,0,0,0,0,\r", L"Sync failed, Bat bad", nullptr, nullptr},
    };
    CDlgKAVEXsettings host;
    host.m_pLogger = &L();
    host.m_pRecord = &m_working;
    RunModal<CDlgKAVEXsettings>(host, [&](CDlgKAVEXsettings* h) {
        CDlgKAVEXSyncPingTab* p = h->m_pSyncPage;
        ASSERT_TRUE(WaitIdle());
        for (const Case& c : cases) {
            // Each round replaces the simulator's answers on the same connection, so one open page
            // goes through all the replies.
            sim::SimRadioNetwork answers;
            answers.sync = c.reply;
            sim::RegisterRadioNetwork(Sim(), answers);
            ASSERT_TRUE(Click(p, CDlgKAVEXSyncPingTab::IDC_SYNC));
            // Read before the new reply is taken in: in the second round the 45 of the first must
            // already be gone.
            EXPECT_EQ(Text(p, CDlgKAVEXSyncPingTab::IDC_RSSI_LOGGER).Trim(), CString(L"")) << c.reply;
            // The button's own caption returning to "Sync" is the sign that the exchange has
            // ended, whether it succeeded or failed.
            ASSERT_TRUE(RunUntilText(p, CDlgKAVEXSyncPingTab::IDC_SYNC, {L"Sync"})) << c.reply;
            EXPECT_EQ(Text(p, CDlgKAVEXSyncPingTab::IDC_SYNC_STATUS), CString(c.status)) << c.reply;
            if (c.rssiLogger) {
                EXPECT_EQ(Text(p, CDlgKAVEXSyncPingTab::IDC_RSSI_LOGGER), CString(c.rssiLogger));
                EXPECT_EQ(Text(p, CDlgKAVEXSyncPingTab::IDC_RSSI_BASE), CString(c.rssiBase));
            }
            // The worker must be idle before the next round changes the answers and clicks again.
            ASSERT_TRUE(WaitIdle());
        }
        Click(h, IDCANCEL);
    });
    EXPECT_TRUE(SimSaw("XSYNC"));
}

} // namespace
