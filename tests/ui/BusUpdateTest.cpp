// The node serial-number update of the bus sensors pages against a simulated VQ3690 through the worker: the
// command the logger gets (the updated node's row, its new serial, its layout as read), the result in both lists
// and in the node combo, a rejected command, the tab left before the result, and the refusals.

#include "BusPageTestSupport.h"

#include "controls/ColorEdit.h"
#include "tests/sim/SimMonitor.h"

using namespace bus_test;
using platform::test::AnswerNextMessageBox;

namespace {

class BusUpdateTest : public BusPageTest {
protected:
    static constexpr COLORREF kGreen = RGB(180, 255, 180);
    static constexpr COLORREF kRed = RGB(255, 180, 180);

    void TearDown() override
    {
        m_monitor.reset();
        BusPageTest::TearDown();
    }
    void Open(double firmware)
    {
        m_monitor.reset();
        ConnectVQ3690(firmware);
        m_monitor = std::make_unique<sim::SimMonitor>(*m_sim); // the logger's bus commands
        PickBusTab();
    }
    COLORREF SerialColour()
    {
        auto* edit = dynamic_cast<CColorEdit*>(P()->GetDlgItem(Page::IDC_SERIAL));
        return edit ? edit->GetBkColor() : 0;
    }
    // Lets timer 37 run until the edit shows the outcome.
    bool WaitForOutcome()
    {
        return platform::test::Run(kLongWait, [&] { return SerialColour() == kGreen || SerialColour() == kRed; });
    }
    void Update(int node, const wchar_t* serial)
    {
        ASSERT_TRUE(PickNode(node));
        // As pasted: the edit takes digits only when typed.
        P()->SetDlgItemText(Page::IDC_SERIAL, serial);
        ASSERT_TRUE(Click(Page::IDC_UPDATE));
    }

    std::unique_ptr<sim::SimMonitor> m_monitor;
};

TEST_F(BusUpdateTest, Outcome_ByPageAndLoggerAnswer)
{
    struct Case {
        const char* name;
        double firmware;
        bool rejected;
    };
    const Case cases[] = {
        {"bus page, done", 3.4, false},
        {"bus page, rejected", 3.4, true},
        {"Modbus page, done", 3.5, false},
        {"Modbus page, rejected", 3.5, true},
    };
    const int node = 0; // the tilt node, serial 1234 (Update serves tilt nodes)
    const int head = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.firmware);
        L().m_CurrentRecord.m_nMonitorNode = 2; // the monitor page's node is another one
        if (c.rejected)
            m_sim->InjectFault("IPIA", sim::SimFault::Reject(), -1);
        const int highest = L().m_CurrentRecord.VQBusCurrHighestAddress;
        Update(node, L"2000");
        ASSERT_TRUE(WaitForOutcome());
        EXPECT_EQ(SerialColour(), c.rejected ? kRed : kGreen);
        if (!c.rejected) {
            EXPECT_EQ(m_monitor->LastIpia(), (std::vector<int>{node, 2000, AsRead()[head]->NodeSensorConfig}));
        }
        const int serial = c.rejected ? 1234 : 2000;
        EXPECT_EQ(AsRead()[head]->SensorSerial, serial);
        EXPECT_EQ(Entry(head).SensorSerial, serial);
        EXPECT_EQ(Text(Page::IDC_SERIAL), CString(c.rejected ? L"Failed" : L"2000"));
        // The highest address in use is raised only when the logger took the new serial.
        EXPECT_EQ(L().m_CurrentRecord.VQBusCurrHighestAddress, c.rejected ? highest : 2000);
        if (!c.rejected) {
            EXPECT_EQ(Entry(head).m_SerialUnconfirmed, FALSE);
            EXPECT_EQ(L().m_BusNodeSerials.GetAt(node), CString(L"2000"));
            EXPECT_EQ(Entries(Page::IDC_NODE)[node].Left(5), CString(c.firmware < 3.5 ? L"2000 " : L"2000,"));
        }
        // Moving off the node and back keeps its serial: "Failed" is no number to store.
        ASSERT_TRUE(PickNode(1));
        ASSERT_TRUE(PickNode(node));
        EXPECT_EQ(Entry(head).SensorSerial, serial);
        // Leaving the page stores the shown node: neither outcome leaves an unsaved change for the leave notice
        // or Apply's erase warning.
        PickLogging();
        EXPECT_EQ(L().BusSensorListChanged(), 0);
        m_monitor.reset();
        DestroyMain();
    }
}

// The result goes to the node that was updated, after the tab was left and whatever node is shown when it arrives.
TEST_F(BusUpdateTest, Result_ReachesTheUpdatedNodeAfterTheTabWasLeft)
{
    Open(3.5);
    Update(0, L"321");
    ASSERT_TRUE(PickNode(1));
    PickLogging();
    ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return AsRead()[0]->SensorSerial == 321; }));
    EXPECT_EQ(Entry(0).SensorSerial, 321);
    EXPECT_EQ(Entry(3).SensorSerial, 5);
    EXPECT_EQ(m_monitor->LastIpia()[0], 0);
    PickBusTab();
    EXPECT_EQ(Entries(Page::IDC_NODE)[0], CString(L"321,A,B,T"));
}

// The tilt node's B and T records follow its head's new serial in both lists, so the next write gives the logger one
// address for the node.
TEST_F(BusUpdateTest, TiltNodeMembersFollowTheNewSerial)
{
    Open(3.5);
    Update(0, L"2000");
    ASSERT_TRUE(WaitForOutcome());
    ASSERT_EQ(SerialColour(), kGreen);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        ASSERT_NE(AsRead()[i]->SensorType, SENSOR_BUS_TILT_A);
        EXPECT_EQ(AsRead()[i]->SensorSerial, 2000);
        EXPECT_EQ(Entry(i).SensorSerial, 2000);
    }
    EXPECT_EQ(Entry(3).SensorSerial, 5) << "the next node keeps its own";
}

TEST_F(BusUpdateTest, Refusals)
{
    struct Case {
        const char* name;
        const wchar_t* serial;
        const wchar_t* box;    ///< message box, or null
        const wchar_t* notice; ///< timed notice, or null
        int sent;              ///< the serial sent, -1: nothing
    };
    const Case cases[] = {
        {"65535 is sent", L"65535", nullptr, nullptr, 65535},
        {"65536", L"65536", L"New serial out of range", nullptr, -1},
        {"-1", L"-1", L"New serial out of range", nullptr, -1},
        {"no digits: 0", L"abc", nullptr, nullptr, 0},
        {"list changed", L"10", nullptr,
         L"Sensor configuration has been modified.\nSensor serial number update cannot "
         L"be used.",
         -1},
        {"mailbox refuses", L"10", nullptr, L"Communication in progress.\nPlease wait...", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(3.5);
        if (CString(c.name) == L"list changed") {
            ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_TILT));
        }
        if (CString(c.name) == L"mailbox refuses")
            L().m_bWorkerRunning = FALSE;
        platform::test::ClearMessageBoxes();
        m_notices.clear();
        if (c.notice)
            CatchNotice();
        Update(0, c.serial);
        L().m_bWorkerRunning = TRUE;
        EXPECT_EQ(BoxTexts(), c.box ? std::vector<CString>{c.box} : std::vector<CString>{});
        EXPECT_EQ(m_notices, c.notice ? std::vector<CString>{c.notice} : std::vector<CString>{});
        if (c.sent >= 0) {
            ASSERT_TRUE(WaitForOutcome());
            EXPECT_EQ(m_monitor->LastIpia()[1], c.sent);
        } else {
            platform::test::Run(5000);
            EXPECT_TRUE(m_monitor->LastIpia().empty());
            EXPECT_NE(SerialColour(), kGreen);
        }
        m_monitor.reset();
        DestroyMain();
    }
}

// Without nodes the notice comes first, even when the logger is not connected.
TEST_F(BusUpdateTest, NoNodes_NoticeFirst)
{
    Open(3.4);
    L().m_CurrentRecord.m_BusNodeCount = 0;
    L().m_CurrentRecord.m_bLoggerReady = 0;
    CatchNotice();
    ASSERT_TRUE(Click(Page::IDC_UPDATE));
    EXPECT_EQ(m_notices, (std::vector<CString>{L"No sensors to update."}));
    L().m_CurrentRecord.m_bLoggerReady = 1;
}

} // namespace
