// The sensor detection dialogs through a small opener of the test: the scan through the worker against the simulated
// logger's detection on a 10-channel VQ3520 and the 40-channel VQ3460 (groups), the VQ3810's six channels, and the
// refusals.

#include "ToolDialogsTestSupport.h"

#include "ui/tools/SensorToolDialogs.h"

using namespace tools_test;
using platform::test::Click;
using sim::SimDetectResult;

namespace {

// The three verdict colours, compared exactly with the cell's background. In these tests green
// goes with an expected type equal to the found one (1 and 1), red with a different one (1 and 5),
// and white with results that get no verdict.
constexpr COLORREF kGreen = RGB(0, 255, 64);
constexpr COLORREF kRed = RGB(237, 28, 36);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Opens the dialog modally and returns what DoModal returns. DoModal blocks until the dialog ends,
// so the checks of the open dialog have to run inside the script, and the script has to close the
// dialog itself. The firstSensor argument matters for the 40-channel dialog alone.
template <class Dlg> int RunDialog(CLogger& logger, const std::function<void(Dlg*)>& script, int firstSensor = 0)
{
    Dlg dlg;
    dlg.m_pLogger = &logger;
    // The branch is discarded at compile time for other dialog types, so CDlgVerify needs no
    // m_nFirstSensor member for this template to compile.
    if constexpr (std::is_same_v<Dlg, CDlgVerify40Chan>)
        dlg.m_nFirstSensor = firstSensor;
    // Registered before DoModal, because nothing after that call runs while the dialog is open.
    // Capturing by reference works since script outlives the modal loop.
    platform::test::OnNextModal([&](CWnd* pDlg) { script(dynamic_cast<Dlg*>(pDlg)); });
    return (int)dlg.DoModal();
}

// Tells whether no detection is running. This also holds after a refused click, so callers poll it
// after a successful Detect click and then check m_nResults to know that results really came in.
template <class Dlg> bool Complete(Dlg* d)
{
    return platform::test::Control(d, CDlgVerify::IDC_DETECT)->IsWindowEnabled() && !d->m_bDetecting;
}

// The cells have consecutive control ids, so k counts from zero: k = 3 is the fourth channel.
CString CellText(CWnd* d, int k)
{
    return platform::test::Text(d, CDlgVerify::IDC_FIRST_CELL + k);
}

class DetectionTest : public ConnectedToolDialogTest {
protected:
    // Counts exact matches in the simulator's command list. It rescans the list at each call,
    // which lets it serve as a wait condition as well as a final check.
    int Count(const std::string& command)
    {
        int n = 0;
        for (const std::string& c : Sim().Commands())
            n += c == command;
        return n;
    }
};

TEST_F(DetectionTest, TenChannels_ResultsColouredByVerdict_ThenHashZero)
{
    Connect();
    ASSERT_EQ(L().m_CurrentRecord.MaxChannelNum, 10);
    m_monitor->SetDetectInterval(300);
    // Channels count from zero and the first two values are the expected and the found type. The
    // five results cover equal types (1/1, 2/2), a mismatch (1/5), nothing expected (0/5) and an
    // expected type out of range (7/0).
    m_monitor->SetDetectResult(0, SimDetectResult{1, 1, 'A', "2715 Hz"});
    m_monitor->SetDetectResult(1, SimDetectResult{1, 5, 'B', "open"});
    m_monitor->SetDetectResult(2, SimDetectResult{2, 2, 'A', "3.1 kOhm"});
    m_monitor->SetDetectResult(3, SimDetectResult{0, 5, 'A', "open"});
    m_monitor->SetDetectResult(4, SimDetectResult{7, 0, 'A', "x"});
    // Drops the commands sent while connecting, so the counts after the dialog belong to this
    // detection alone.
    Sim().ClearCommands();
    RunDialog<CDlgVerify>(L(), [&](CDlgVerify* d) {
        EXPECT_EQ(CellText(d, 0), CString(L"Pile 1"));
        EXPECT_EQ(CellText(d, 3), CString(L"- - -"));
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        EXPECT_EQ(CellText(d, 9), CString(L"Detecting..."));
        EXPECT_EQ(d->m_cells[9].GetBkColor(), RGB(249, 248, 153));
        EXPECT_FALSE(platform::test::Control(d, CDlgVerify::IDC_DETECT)->IsWindowEnabled());
        // The large number is only an upper limit for the wait, which ends as soon as the
        // condition holds.
        ASSERT_TRUE(platform::test::Run(600000, [&] { return Complete(d); }));
        EXPECT_EQ(d->m_nResults, 10);
        // A finished cell has three lines: the sensor label, the expected and found type names,
        // and the logger's text after "Res:", whatever its unit. A channel without a sensor keeps
        // "- - -" as its first line.
        EXPECT_EQ(CellText(d, 0), CString(L"Pile 1\r\nVW   VW\r\nRes: 2715 Hz"));
        EXPECT_EQ(d->m_cells[0].GetBkColor(), kGreen);
        EXPECT_EQ(CellText(d, 1), CString(L"Pile 2\r\nVW   Open C.\r\nRes: open"));
        EXPECT_EQ(d->m_cells[1].GetBkColor(), kRed);
        EXPECT_EQ(d->m_cells[2].GetBkColor(), kGreen);
        EXPECT_EQ(CellText(d, 3), CString(L"- - -\r\nNone   Open C.\r\nRes: open"));
        EXPECT_EQ(d->m_cells[3].GetBkColor(), kWhite) << "nothing expected, open circuit found";
        EXPECT_EQ(d->m_cells[4].GetBkColor(), kWhite) << "an expected type of 7 or more";
        EXPECT_FALSE(platform::test::Control(d, CDlgVerify::IDC_PROGRESS)->IsWindowVisible());
        // The dialog can be complete before the command shows up at the simulator, so the command
        // gets its own wait. The request slot must then be empty before the dialog is closed.
        ASSERT_TRUE(platform::test::Run(5000, [&] { return Count("# 0") > 0; }));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
        Click(d, IDOK);
    });
    // The waits above accept one or more commands; these checks also catch a repeated one.
    EXPECT_EQ(Count("TSC"), 1);
    EXPECT_EQ(Count("# 0"), 1);
}

// Exit during a detection: the worker is told to go back to idle, and nothing is left waiting.
TEST_F(DetectionTest, ExitDuringDetection_ReturnsTheWorkerToIdle)
{
    Connect();
    // Much longer than the 300 of the test above, so that the detection is still running when OK
    // is clicked.
    m_monitor->SetDetectInterval(5000);
    RunDialog<CDlgVerify>(L(), [&](CDlgVerify* d) {
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        // Waits until the worker has taken the scan request, so that OK interrupts a detection
        // under way and not one that is merely queued.
        ASSERT_TRUE(platform::test::Run(600000, [&] { return !L().IsRequestPending(); }));
        ASSERT_TRUE(Click(d, IDOK));
    });
    EXPECT_TRUE(L().IsRequestPending() || platform::test::Run(60000, [&] { return !L().IsRequestPending(); }));
    // The dialog object is already destroyed here, so the worker has to reach idle without it.
    ASSERT_TRUE(platform::test::Run(600000, [&] { return Idle(); }));
}

class Detection40Test : public DetectionTest {
protected:
    // Fifteen sensors on a logger of 40 channels: groups "A" and "B" are offered.
    sim::SimSettingsFixture Fixture() override
    {
        // Starts from the stock fixture and replaces its sensors, so the list holds exactly the
        // fifteen added below.
        sim::SimSettingsFixture f = sim::FixtureVQ3460();
        f.maxChannels = 40;
        f.sensorPages = 5;
        f.sensors.clear();
        for (int i = 0; i < 15; ++i)
            f.sensors.push_back(sim::SimSensorRecord::VW(("Cell " + std::to_string(i + 1)).c_str(), 0.5f, -1));
        return f;
    }
};

// The 40-channel logger: every channel is counted, the group shown is filled as its results arrive, and the other
// groups show theirs when picked after the detection.
TEST_F(Detection40Test, Groups_EveryChannelCounted_OtherGroupsShownAfterwards)
{
    Connect();
    ASSERT_EQ(L().GetDeviceType(), DEVICE_VQ3460);
    const int channels = L().m_CurrentRecord.MaxChannelNum;
    const int sensors = (int)L().m_CurrentSensors.GetSize();
    ASSERT_GT(channels, 10);
    // Makes the simulator report as many channels as the record holds, the number that m_nResults
    // must reach.
    m_monitor->SetChannelCount(channels);
    m_monitor->SetDetectInterval(100);
    // Groups hold ten channels, so channel 12 is cell 12 - 10 = 2 of group B and stays out of
    // sight while group A is shown.
    m_monitor->SetDetectResult(12, SimDetectResult{1, 6, 'A', "short"});
    Sim().ClearCommands();
    RunDialog<CDlgVerify40Chan>(L(), [&](CDlgVerify40Chan* d) {
        EXPECT_EQ(sensors, 15);
        // The groups follow the fifteen sensors, not the channel count: ten in A and five in B.
        EXPECT_EQ(d->m_comboGroup.GetCount(), 2) << "A and B";
        // A row covers two channels, so row 4 starts at 4 * 2 + 1 = 9.
        EXPECT_EQ(platform::test::Text(d, CDlgVerify40Chan::IDC_FIRST_ROW_LABEL + 4), CString(L"A 9,10"));
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        EXPECT_FALSE(platform::test::Control(d, CDlgVerify40Chan::IDC_GROUP)->IsWindowEnabled());
        ASSERT_TRUE(platform::test::Run(600000, [&] { return Complete(d); }));
        EXPECT_EQ(d->m_nResults, channels);
        EXPECT_EQ(d->m_cells[0].GetBkColor(), kGreen);
        if (sensors > 10) {
            // The same cell controls are reused for group B, so this shows that results of a
            // hidden group were kept.
            ASSERT_TRUE(platform::test::Pick(d, CDlgVerify40Chan::IDC_GROUP, 1));
            EXPECT_EQ(platform::test::Text(d, CDlgVerify40Chan::IDC_FIRST_ROW_LABEL), CString(L"B 1,2"));
            EXPECT_EQ(d->m_cells[2].GetBkColor(), kRed);
            EXPECT_NE(CellText(d, 2).Find(L"VW   Short C."), -1);
        }
        ASSERT_TRUE(platform::test::Run(5000, [&] { return Count("# 0") > 0; }));
        Click(d, IDOK);
    });
    EXPECT_EQ(Count("# 0"), 1);
}

// Without a worker: the VQ3810 shows six cells and no row labels, waits for six results and completes; the refusals.
class DetectionOfflineTest : public ToolDialogTest {};

TEST_F(DetectionOfflineTest, VQ3810SixChannels_AndRefusals)
{
    CreateMain();
    CLogger& L = m_main->Logger();
    L.m_Serial.m_nDeviceType = DEVICE_VQ3810;
    L.m_CurrentRecord.Firmware = 1.05f;
    // Neither count is six: a dialog sized from 8 or 16 would show cell 6 and fail the first check
    // below.
    L.m_CurrentRecord.m_nGroup2Channels = 8;
    L.m_CurrentRecord.MaxChannelNum = 16;
    RunDialog<CDlgVerify>(L, [&](CDlgVerify* d) {
        EXPECT_FALSE(d->m_cells[6].IsWindowVisible());
        EXPECT_FALSE(d->m_rowLabels[0].IsWindowVisible());
        EXPECT_TRUE(d->m_cells[5].IsWindowVisible());
        CatchNotice();
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        // The first click met both an old firmware and a missing connection and reported the
        // firmware. Raising the version lets the next click get as far as the connection check.
        L.m_CurrentRecord.Firmware = 3.2f;
        CatchNotice();
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT)); // not ready, not connected
        L.m_CurrentRecord.m_bLoggerReady = 1;
        L.PostRequest(REQUEST_MONITOR_STOP); // the mailbox is full: the scan request is refused
        CatchNotice();
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        EXPECT_TRUE(platform::test::Control(d, CDlgVerify::IDC_DETECT)->IsWindowEnabled()) << "Detect comes back";
        EXPECT_FALSE(d->m_bDetecting);
        // No worker runs here to take the request, so the test empties the slot by hand; otherwise
        // the next click would be refused too.
        L.m_Request.m_bRequestPending = false;
        ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
        EXPECT_EQ(d->m_nExpected, 6);
        // The test plays the worker's part and stores one finished line per channel; the sixth one
        // meets m_nExpected.
        for (int ch = 0; ch < 6; ++ch) {
            CDetectLine line;
            line.channel = ch;
            line.expected = 1;
            line.found = 1;
            line.text = "ok";
            L.StoreDetectLine(line, DETECT_LINE_COMPLETE);
        }
        ASSERT_TRUE(platform::test::Run(5000, [&] { return Complete(d); }));
        EXPECT_EQ(d->m_nResults, 6);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    // Four clicks but three notices, in click order: the last click was accepted.
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Firmware version 1.05 not supported", L"Logger is not connected",
                                               L"Communication in progress.\nPlease wait..."}));
}

} // namespace

namespace {

// Both dialogs with a finished detection on both screens (tests/ui/Verify_*.png, Verify40_*.png).
TEST_F(DetectionOfflineTest, Pictures_BothScreens)
{
    OnBothScreens([&](bool small) {
        CreateMain();
        CLogger& L = m_main->Logger();
        L.m_Serial.m_nDeviceType = DEVICE_VQ3460;
        L.m_CurrentRecord.Firmware = 3.25f;
        L.m_CurrentRecord.MaxChannelNum = 12;
        L.m_CurrentRecord.m_bLoggerReady = 1;
        // Indexes 2, 5, 8 and 11 become thermistors, the same pattern by which fill picks expected
        // type 2.
        for (int i = 0; i < 12; ++i) {
            CSensorRecord* s = new CSensorRecord;
            s->SensorType = i % 3 == 2 ? SENSOR_THERMISTOR : SENSOR_VW;
            s->SensorLabel.Format(L"Anchor %d", i + 1);
            L.m_CurrentSensors.Add(s);
        }
        // Channel 4 is the one mismatch: 4 % 3 is 1, so type 1 is expected, but 5 is found.
        // Channel 5 expects and finds 2, with a resistance text.
        const auto fill = [&] {
            for (int ch = 0; ch < 12; ++ch) {
                CDetectLine line;
                line.channel = ch;
                line.expected = ch % 3 == 2 ? 2 : 1;
                line.found = ch == 4 ? 5 : line.expected;
                line.text = ch == 4 ? "open" : (line.expected == 1 ? "2731 Hz" : "3.02 kOhm");
                L.StoreDetectLine(line, DETECT_LINE_COMPLETE);
            }
        };
        const char* suffix = small ? "_240x320" : "_480x640";
        RunDialog<CDlgVerify40Chan>(L, [&](CDlgVerify40Chan* d) {
            ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
            fill();
            ASSERT_TRUE(platform::test::Run(5000, [&] { return Complete(d); }));
            Picture(d, (std::string("Verify40") + suffix).c_str());
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        // The first dialog's scan request is still in the slot, as no worker took it. Left there,
        // it would make the second dialog refuse its Detect click.
        L.m_Request.m_bRequestPending = false;
        L.m_Serial.m_nDeviceType = DEVICE_VQ3520;
        RunDialog<CDlgVerify>(L, [&](CDlgVerify* d) {
            ASSERT_TRUE(Click(d, CDlgVerify::IDC_DETECT));
            fill();
            ASSERT_TRUE(platform::test::Run(5000, [&] { return Complete(d); }));
            Picture(d, (std::string("Verify") + suffix).c_str());
            d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
    });
}

} // namespace
