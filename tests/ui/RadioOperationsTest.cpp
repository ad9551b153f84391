// The radio network advanced page through the worker against the simulated logger's radio module: the query fills
// the page from the module's report, Update writes only what the user changed with the family's AT commands, and a
// write the module refuses ends the operation as an error with only the values written before it marked as written.

#include "RadioTestSupport.h"

#include "ui/radio/DlgKAVEXAdvTab.h"
#include "ui/radio/DlgKAVEXsettings.h"

using namespace radio_test;

namespace {

// Plays queries and updates of the advanced page against a radio module with scripted answers. A
// test connects first, then calls Queried to put known values into the current record, and opens
// the page through OnAdvPage. UpdateAndWait clicks Update and returns once an outcome is shown,
// leaving the caller to say which outcome it wants. One test has a write refused halfway; the
// other takes two module families through a query and an update.
class RadioOperationsTest : public ConnectedRadioTest {
protected:
    using P = CDlgKAVEXAdvTab;
    /// A queried module of the given type with known parameters; the user's access accepted.
    void Queried(int moduleType)
    {
        CRadioNetworkRecord& r = Cur();
        r.ModuleType = static_cast<BYTE>(moduleType);
        r.m_byRadioOption = 0xFF;
        r.NetworkID = 0x1234;
        r.PreambleID = 3;
        r.RetryNum = 2;
        r.PowerLevel = 4;
        r.CharTimeOut = 5;
        // State 1 makes the record count as already queried; a test that wants the page to query
        // for itself sets it back to 0 afterwards.
        r.m_nQueryState = 1;
        L().m_bAccessCodeAccepted = 1;
    }
    void OnAdvPage(const std::function<void(P*)>& script)
    {
        // Tab index 2 and the page pointer belong together.
        OnPage<CDlgKAVEXsettings, P>(2, &CDlgKAVEXsettings::m_pAdvPage, script);
    }
    /// Clicks Update and runs until the operation's outcome shows.
    void UpdateAndWait(P* p)
    {
        // A failed assertion in here leaves only this helper, not the test, so callers still check
        // the status text themselves.
        ASSERT_TRUE(Click(p, P::IDC_UPDATE));
        ASSERT_TRUE(RunUntilText(p, P::IDC_STATUS, {L"Update successful", L"Updating error"}));
    }
};

TEST_F(RadioOperationsTest, Adv_SecondWriteRefused_OnlyTheFirstReadsWritten)
{
    sim::SimRadioNetwork answers;
    // The simulator turns down PL alone. With ID, PL and RO written in that order, one value is
    // accepted, one refused and one not reached.
    answers.refused = {"PL"};
    ConnectWithRadio(answers);
    Queried(3);
    OnAdvPage([&](P* p) {
        Type(p, P::IDC_NET_ID, L"2345");
        Type(p, P::IDC_POWER, L"2");
        // The character timeout travels as RO, which is why the check for AT RO below shows
        // whether writing went on after the refusal.
        Type(p, P::IDC_CHAR_TIMEOUT, L"9");
        UpdateAndWait(p);
        EXPECT_EQ(Text(p, P::IDC_STATUS), CString(L"Updating error"));
        EXPECT_EQ(Bk(p, P::IDC_NET_ID), radio_ui::kLightGreen) << "written before the refusal";
        EXPECT_EQ(Bk(p, P::IDC_POWER), radio_ui::kLightRed) << "refused";
        EXPECT_EQ(Bk(p, P::IDC_CHAR_TIMEOUT), radio_ui::kLightRed) << "never sent";
        EXPECT_NE(Bk(p, P::IDC_RETRY), radio_ui::kLightGreen) << "unchanged";
    });
    EXPECT_TRUE(SimSaw("AT ID 2345"));
    // A refused command still counts as seen, since the simulator received it before answering.
    EXPECT_TRUE(SimSaw("AT PL  2"));
    EXPECT_FALSE(SimSaw("AT RO")) << "nothing is written after a refusal";
    EXPECT_TRUE(SimSaw("AT WR")) << "what the module took is stored";
    EXPECT_EQ(Cur().NetworkID, 0x1234) << "a failed operation changes no current setting";
    EXPECT_EQ(Cur().PowerLevel, 4);
}

TEST_F(RadioOperationsTest, Adv_QueryShowsTheReport_UpdateWritesOnlyTheChangedValues)
{
    // One module family with its query report and one round of typing. The control shownId must
    // show shownText after the query; the typed pairs are entered next; sent and notSent then
    // split the commands into those that must and must not have reached the simulator.
    struct Case {
        const char* name;
        int moduleType;
        std::vector<std::string> report;
        int shownId;
        const wchar_t* shownText;
        std::vector<std::pair<int, const wchar_t*>> typed;
        std::vector<std::string> sent;
        std::vector<std::string> notSent;
    };
    // The families differ in their parameters: the first reports a preamble as HP, the second a
    // channel as CH and a CE value. Report bytes are shown as hexadecimal, so {0x33, 0x32} reads
    // 3332 and the single byte 6 reads 06. The retry count is also typed and sent in hexadecimal,
    // as A.
    const std::vector<Case> cases = {
        {"900 MHz",
         3,
         {sim::SimReportEntry("ID", 0, {0x01, 0x02}), sim::SimReportEntry("HP", 0, {6}),
          sim::SimReportEntry("RR", 0, {2}), sim::SimReportEntry("PL", 0, {4}), sim::SimReportEntry("RO", 0, {5})},
         P::IDC_PREAMBLE,
         L"06",
         {{P::IDC_NET_ID, L"7ABC"}, {P::IDC_PREAMBLE, L"1"}},
         {"AT 1", "AT ID 7ABC", "AT HP  1", "AT WR", "AT 0"},
         {"AT RR", "AT PL", "AT CH", "AT RO"}},
        {"2.4 GHz",
         20,
         {sim::SimReportEntry("ID", 0, {0x33, 0x32}), sim::SimReportEntry("CH", 0, {0x0C}),
          sim::SimReportEntry("RR", 0, {2}), sim::SimReportEntry("PL", 0, {4}), sim::SimReportEntry("CE", 0, {0})},
         P::IDC_NET_ID,
         L"3332",
         {{P::IDC_RETRY, L"A"}, {P::IDC_MULTI, L"2"}},
         {"AT 1", "AT RR  A", "AT CE    2", "AT WR", "AT 0"},
         {"AT ID", "AT HP", "AT CH", "AT PL"}},
    };
    bool connected = false;
    for (const Case& c : cases) {
        sim::SimRadioNetwork answers;
        // The header's count includes the header itself: five parameters give 6.
        answers.report.push_back(sim::SimReportHeader(false, static_cast<int>(c.report.size()) + 1));
        answers.report.insert(answers.report.end(), c.report.begin(), c.report.end());
        // Only the first case connects; the later one swaps the answers under the existing
        // connection.
        if (!connected)
            ConnectWithRadio(answers);
        else
            sim::RegisterRadioNetwork(Sim(), answers);
        connected = true;
        Queried(c.moduleType);
        // Must follow Queried, which sets the state to 1; with 0 the page starts without a
        // finished query.
        Cur().m_nQueryState = 0;
        // Without this the second case would fail on the first one's commands, as AT ID and AT HP
        // were sent there and are forbidden here.
        Sim().ClearCommands();
        OnAdvPage([&](P* p) {
            ASSERT_TRUE(Click(p, P::IDC_QUERY));
            ASSERT_TRUE(RunUntilText(p, P::IDC_STATUS, {L"Query successful", L"Query unsuccessful."})) << c.name;
            EXPECT_EQ(Text(p, P::IDC_STATUS), CString(L"Query successful")) << c.name;
            EXPECT_EQ(Text(p, c.shownId), CString(c.shownText)) << c.name;
            // The status text can appear before the worker is free, so typing and Update wait for
            // it.
            ASSERT_TRUE(WaitIdle());
            for (const auto& [id, text] : c.typed)
                Type(p, id, text);
            UpdateAndWait(p);
            EXPECT_EQ(Text(p, P::IDC_STATUS), CString(L"Update successful")) << c.name;
            for (const auto& t : c.typed)
                EXPECT_EQ(Bk(p, t.first), radio_ui::kLightGreen) << c.name << " " << t.first;
        });
        // Expected for both families, hence checked outside the lists of the cases.
        EXPECT_TRUE(SimSaw("AT 2")) << c.name;
        for (const std::string& s : c.sent)
            EXPECT_TRUE(SimSaw(s)) << c.name << ": " << s;
        for (const std::string& s : c.notSent)
            EXPECT_FALSE(SimSaw(s)) << c.name << ": " << s;
    }
}

} // namespace
