// Pictures of every radio page and dialog on both screens, with a queried module, as a new user opens them: every
// tab of the three hosts and the encryption dialogs. The PNG files go into the build folder (tests/ui).

#include "RadioTestSupport.h"

#include "logger/LoggerCodes.h"
#include "ui/radio/DlgKAVEXsettings.h"
#include "ui/radio/DlgVQLinkAddressTab.h"
#include "ui/radio/DlgVQLinkLoggerSettings.h"
#include "ui/radio/DlgVQLinkSettings.h"
#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_test;

namespace {

class RadioPicturesTest : public RadioDialogTest {
protected:
    void Queried()
    {
        CRadioNetworkRecord& r = Cur();
        r.xBeeCapable = 1;
        r.xBeeModuleDetected = 1;
        r.xBeeEnabled = 1;
        r.ModuleType = 3;
        r.xBeeRFfreq = 900.0f;
        r.xBeeBaseSerialNumHigh = L"0013A200";
        r.xBeeBaseSerialNumLow = L"40A1B2C3";
        r.xBeeVQLinkLogAddrHigh = L"0013A200";
        r.xBeeVQLinkLogAddrLow = L"40B0C0D0";
        r.xBeeDataID = 1234;
        r.NetworkID = 0x7FFF;
        r.PreambleID = 3;
        r.xBeeTxSlot = 4;
        r.m_fModuleHardwareVer = 1.5f;
        r.m_fModuleFirmwareVer = 2.25f;
        r.m_nQueryState = 1;
        m_answers.RemoveAll();
        for (const wchar_t* l : {L"ID = 7FFF", L"HP = 03", L"RR = 02", L"PL = 04", L"RO = 05", L"MT = 03", L"NN = 05",
                                 L"NH = 07", L"TO = 28", L"CM = FFFFFFFEFFF7FFFF", L"AF = FFFFFFFFFFFFFFFF", L"MF = 19",
                                 L"HV = 0105", L"VR = 0225", L"SH = 13A200", L"SL = 40A1B2C3"})
            m_answers.Add(l);
        L().SetXbeeAnswers(m_answers);
        L().m_bAccessCodeAccepted = 1;
    }
    /// Every tab of the host in turn; before them, script (null: none) inside the host.
    template <class Host>
    void EveryTab(const char* name, bool small, const std::function<void(Host*)>& before = nullptr)
    {
        Host host;
        host.m_pLogger = &L();
        host.m_pRecord = &m_working;
        RunModal<Host>(host, [&](Host* h) {
            if (before)
                before(h);
            CLockableTabCtrl& tabs = h->m_tabCtrl;
            for (int i = 0; i < tabs.GetItemCount(); ++i) {
                ASSERT_TRUE(platform::test::PickTab(h, Host::IDC_TAB, i));
                platform::test::Run(0);
                Picture(h,
                        (std::string(name) + "_tab" + std::to_string(i) + (small ? "_240x320" : "_480x640")).c_str());
            }
            Click(h, IDCANCEL);
        });
    }
    CLoggerRecord m_working;
    CStringArray m_answers; ///< the module's answer lines of the query
};

TEST_F(RadioPicturesTest, EveryPageAndDialog_BothScreens)
{
    OnBothScreens([&](bool small) {
        Prepare();
        Queried();
        Cur().ModuleType = 203; // a hub-link module
        Cur().xBeeEnabled = 2;
        EveryTab<CDlgVQLinkLoggerSettings>("RadioLogger", small);
        // The hub's page shows the hub's module as a query leaves it: Query, and the worker's answer on the next poll.
        EveryTab<CDlgVQLinkSettings>("RadioHub", small, [&](CDlgVQLinkSettings* h) {
            ASSERT_TRUE(Click(h->m_pAddrPage, CDlgVQLinkAddressTab::IDC_QUERY));
            Cur().m_nQueryResult = RADIO_QUERY_DONE;
            L().SetXbeeAnswers(m_answers); // Query emptied them for the worker to fill
            platform::test::Run(radio_ui::kPollMs + 100);
            ASSERT_EQ(Text(h->m_pAddrPage, CDlgVQLinkAddressTab::IDC_NETWORK_ID), CString(L"7FFF"));
        });
        Cur().ModuleType = 3; // a radio network module
        Cur().xBeeEnabled = 1;
        EveryTab<CDlgKAVEXsettings>("RadioNetwork", small);
        CDlgXbeeEncryption data;
        data.m_pLogger = &L();
        data.m_pRecord = &m_working;
        RunModal<CDlgXbeeEncryption>(data, [&](CDlgXbeeEncryption* d) {
            Type(d, CDlgXbeeEncryption::IDC_KEY, L"ABCD");
            Picture(d, small ? "RadioDataEncryption_240x320" : "RadioDataEncryption_480x640");
            Click(d, IDCANCEL);
        });
        CDlgXbeeModuleEncryption module;
        module.m_pLogger = &L();
        module.m_pRecord = &m_working;
        RunModal<CDlgXbeeModuleEncryption>(module, [&](CDlgXbeeModuleEncryption* d) {
            Picture(d, small ? "RadioModuleEncryption_240x320" : "RadioModuleEncryption_480x640");
            Click(d, IDCANCEL);
        });
    });
}

} // namespace
