// The logger radio settings' address page through the worker against the simulated logger: the hub address, network
// ID and power level the user changed are written with the radio operation and marked; the current record follows.

#include "RadioTestSupport.h"

#include "ui/radio/DlgVQLinkLoggerAddressTab.h"
#include "ui/radio/DlgVQLinkLoggerSettings.h"

using namespace radio_test;

namespace {

// Drives the page from a known record to a finished write. Setup connects first and then fills the
// current record, so the page opens on network ID 7FFF, power level 4 and a two-part hub address.
// The test types over three fields, clicks Update and waits for a final status. It then compares
// the colours, the commands the simulator received and the current record, which must all tell the
// same story.
class RadioLoggerPagesTest : public ConnectedRadioTest {
protected:
    void SetUp() override
    {
        ConnectedRadioTest::SetUp();
        ConnectWithRadio();
        CRadioNetworkRecord& r = Cur();
        r.xBeeEnabled = 2;
        r.ModuleType = 203;
        r.m_byRadioOption = 0xFF;
        r.xBeeBaseSerialNumHigh = L"0013A200";
        r.xBeeBaseSerialNumLow = L"40B0C0D0";
        r.NetworkID = 0x7FFF;
        r.PreambleID = 0;
        r.PowerLevel = 4;
        L().m_bAccessCodeAccepted = 1;
    }
    using P = CDlgVQLinkLoggerAddressTab;
};

TEST_F(RadioLoggerPagesTest, Address_ChangedValuesWrittenAndMarked)
{
    CDlgVQLinkLoggerSettings host;
    host.m_pLogger = &L();
    host.m_pRecord = &m_working;
    RunModal<CDlgVQLinkLoggerSettings>(host, [&](CDlgVQLinkLoggerSettings* h) {
        P* p = h->m_pAddrPage;
        ASSERT_TRUE(WaitIdle());
        platform::test::Run(0);
        ASSERT_EQ(Text(p, P::IDC_HUB_LOW), CString(L"40B0C0D0"));
        // Typed in lower case on purpose: the command and the record are both expected to hold
        // 40B0C0D1.
        Type(p, P::IDC_HUB_LOW, L"40b0c0d1");
        // The ID is read as hexadecimal, so 1234 must end up as 0x1234 in the record, not as
        // decimal 1234.
        Type(p, P::IDC_NETWORK_ID, L"1234");
        Type(p, P::IDC_POWER, L"2");
        ASSERT_TRUE(Click(p, P::IDC_UPDATE));
        // Waiting for either outcome lets a failed write end the wait at once; the next line tells
        // which one came.
        ASSERT_TRUE(RunUntilText(p, P::IDC_STATUS, {L"Update successful", L"Updating error"}));
        EXPECT_EQ(Text(p, P::IDC_STATUS), CString(L"Update successful"));
        for (int id : {P::IDC_HUB_LOW, P::IDC_NETWORK_ID, P::IDC_POWER})
            EXPECT_EQ(Bk(p, id), radio_ui::kLightGreen) << id;
        EXPECT_NE(Bk(p, P::IDC_HUB_HIGH), radio_ui::kLightGreen) << "an unchanged field is not marked";
        ASSERT_TRUE(WaitIdle());
        Click(h, IDCANCEL);
    });
    EXPECT_TRUE(SimSaw("XBEE 5 0013A200 40B0C0D1"));
    EXPECT_TRUE(SimSaw("AT ID 1234"));
    EXPECT_TRUE(SimSaw("AT PL  2"));
    EXPECT_FALSE(SimSaw("AT HP")) << "the preamble did not change";
    EXPECT_EQ(Cur().NetworkID, 0x1234);
    EXPECT_EQ(Cur().PowerLevel, 2);
    EXPECT_EQ(Cur().xBeeBaseSerialNumLow, CString(L"40B0C0D1"));
}

} // namespace
