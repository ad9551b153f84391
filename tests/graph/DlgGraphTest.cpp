// The live graph window on the virtual clock: one reading step per 2 s tick from the CLogger's reading texts, the
// x range projected over the span, scrolling at the buffer limit, error texts, the constant series, conversions,
// the channel check, the settings dialog and its hand-back, and pictures of the window on both screens.

#include <cmath>
#include <functional>
#include <memory>

#include "GraphTestSupport.h"
#include "graph/DlgGraph.h"

namespace {

using platform::test::OnNextModal;

// Runs a CDlgGraph through its modal loop against a CLogger that no device feeds. Open stores the
// channel in the logger's current record, queues a script with OnNextModal and calls DoModal, so
// the script runs inside the open window, which then closes. Within a script, Tick writes a
// reading text and runs the virtual clock for one timer period, after which the checks read the
// window's buffers, axes and controls. The logger with its sensors and current record outlasts
// each window, so what one opening leaves there is seen by the next one in the same test.
class DlgGraphTest : public graph_test::GraphTest {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        m_logger.m_Serial.m_nDeviceType = DEVICE_VQ3460;
        // The order of these calls matters: the tests use a sensor's index in the array as its
        // channel number.
        AddSensor(SENSOR_VW);              // 0
        AddSensor(SENSOR_THERMISTOR);      // 1
        AddSensor(SENSOR_BUS_THERM_ARRAY); // 2
        AddSensor(SENSOR_FIXED_VALUE);     // 3: not a kind the window can plot
        // Monitor mode is on before a window opens; the tests check that it is on again after
        // closing and after the settings dialog.
        m_logger.m_bMonitorMode.store(TRUE);
        NewWindow();
    }
    // A window made on the screen in use (its fonts are sized for that screen's resolution).
    void NewWindow()
    {
        // The new window is constructed before the assignment destroys the former one, so the
        // pointers below must be set again for each window.
        m_dlg = std::make_unique<CDlgGraph>();
        m_dlg->m_pLogger = &m_logger;
        m_dlg->m_pSensors = &m_logger.m_CurrentSensors;
    }
    CSensorRecord* AddSensor(int kind)
    {
        CSensorRecord* s = new CSensorRecord;
        s->SensorType = kind;
        m_logger.m_CurrentSensors.Add(s);
        return s;
    }
    CLoggerRecord& Rec() { return m_logger.m_CurrentRecord; }
    // Opens the window on the channel and runs script inside it, then closes it.
    void Open(int channel, const std::function<void(CDlgGraph&)>& script)
    {
        // The channel must be stored before DoModal, because the opening checks it against the
        // logger type and may replace it, as 45 becomes 0 on a VQ3460.
        Rec().m_nGraphChannel = channel;
        // The lambda holds script by reference; this works because DoModal returns before Open
        // does.
        OnNextModal([&](CWnd* pWnd) {
            // The cast relies on the next modal dialog being this window. A script that opens a
            // further dialog queues its own handler first.
            CDlgGraph& dlg = *static_cast<CDlgGraph*>(pWnd);
            script(dlg);
            // An ASSERT that fails in the script returns from the script only, so this line is
            // still reached and DoModal can return.
            dlg.EndDialog(IDCANCEL);
        });
        m_dlg->DoModal();
    }
    // Sets the channel's reading text and lets one tick pass.
    void Tick(int channel, const wchar_t* text)
    {
        // The text is written before the clock moves, so the timer step that follows already finds
        // it.
        m_logger.SetReadingText(channel, text);
        platform::test::Run(CDlgGraph::kTimerMs);
    }
    static CString Number(double v)
    {
        // Two decimals, so 3000 becomes "3000.00" and the sine values of the tests are rounded to
        // hundredths.
        CString text;
        text.Format(L"%.2f", v);
        return text;
    }
    // GetString selects the overload for wide character pointers; passing the CString itself would
    // call this overload again without end.
    void Tick(int channel, const CString& text) { Tick(channel, text.GetString()); }
    CString Reading(CDlgGraph& dlg) { return platform::test::Text(&dlg, CDlgGraph::IDC_READING); }

    // Declared before the window, so it is destroyed after it and the window's m_pLogger and
    // m_pSensors stay valid throughout.
    CLogger m_logger;
    std::unique_ptr<CDlgGraph> m_dlg;
};

TEST_F(DlgGraphTest, Ticks_AppendOnePointEach_XAxisSpansTheWholeChoice)
{
    m_logger.SetReadingText(0, L"2500.5");
    Open(0, [&](CDlgGraph& dlg) {
        EXPECT_EQ(150, Rec().m_nGraphPoints); // every opening starts at 5 minutes
        EXPECT_EQ(0, dlg.m_nCount);
        Tick(0, L"2500.5");
        ASSERT_EQ(1, dlg.m_nCount);
        Tick(0, L"2501.25");
        ASSERT_EQ(2, dlg.m_nCount);
        EXPECT_DOUBLE_EQ(2.0, dlg.m_pTimes[1] - dlg.m_pTimes[0]);
        // 150 points have 149 gaps of 2 s, so the axis ends 298 s after the first point even
        // though only two points exist yet.
        EXPECT_DOUBLE_EQ(dlg.m_pTimes[0] + 298.0, dlg.m_graph.m_XAxis.AxisMaximum);
        EXPECT_DOUBLE_EQ(dlg.m_pTimes[0], dlg.m_graph.m_XAxis.AxisMinimum);
        EXPECT_EQ(CString(L"2501.25  B"), Reading(dlg));
        EXPECT_TRUE(dlg.m_graph.m_Plots[0]->HasData);
        // 150 points at 2 s each are 300 s, written as 5 min.
        EXPECT_EQ(CString(L"Time (Range = 5 min)"), dlg.m_graph.m_XAxis.Label.DisplayedLabel);
        platform::test::Run(CDlgGraph::kTimerMs * 3);
        EXPECT_EQ(5, dlg.m_nCount); // the text stays: one point per tick
    });
    EXPECT_TRUE(m_logger.m_bMonitorMode.load());
}

TEST_F(DlgGraphTest, BufferFull_OldestPointDropped)
{
    m_logger.SetReadingText(1, L"3000");
    Open(1, [&](CDlgGraph& dlg) {
        // Set inside the script, since the opening itself puts the count back to 150.
        Rec().m_nGraphPoints = 30;
        // 31 readings, 3000 to 3030, go into a span of 30 points, so exactly one has to leave at
        // the front.
        for (int i = 0; i < 31; ++i)
            Tick(1, Number(3000 + i));
        ASSERT_EQ(30, dlg.m_nCount);
        EXPECT_DOUBLE_EQ(3001, dlg.m_pRawValues[0]); // the first reading is gone
        EXPECT_DOUBLE_EQ(3030, dlg.m_pRawValues[29]);
        EXPECT_DOUBLE_EQ(dlg.m_pTimes[0], dlg.m_graph.m_XAxis.AxisMinimum);
        EXPECT_DOUBLE_EQ(dlg.m_pTimes[29], dlg.m_graph.m_XAxis.AxisMaximum);
        // 30 points have 29 gaps of 2 s, which makes 58 s; the times move along with the values.
        EXPECT_DOUBLE_EQ(58.0, dlg.m_pTimes[29] - dlg.m_pTimes[0]);
    });
}

TEST_F(DlgGraphTest, LongestSpan_HoldsAtMost3600Points)
{
    m_logger.SetReadingText(1, L"100");
    Open(1, [&](CDlgGraph& dlg) {
        Rec().m_nGraphPoints = 5000; // not a span the settings offer: the buffers still hold 3600
        // Two ticks more than the buffers hold, so the limit is passed and not merely reached.
        platform::test::Run(CDlgGraph::kTimerMs * 3602);
        EXPECT_EQ(3600, dlg.m_nCount);
        EXPECT_DOUBLE_EQ(2.0 * 3599, dlg.m_pTimes[3599] - dlg.m_pTimes[0]);
    });
}

TEST_F(DlgGraphTest, ErrorTexts_ShownNotPlotted_DropThePoints)
{
    // One reading text and the outcome expected on a channel. "0.0" is a range error on channel 0
    // but an ordinary value on channel 1, "NAN" and "--" are both shown as "----", and channel 3
    // gives SENSOR_ERR even for a plain number.
    struct Case {
        int channel;
        const wchar_t* text;
        const wchar_t* shown; ///< null: plotted
    } cases[] = {
        {0, L"RANGE_ERR", L"RANGE_ERR"},
        {0, L"----", L"----"},
        {0, L"NAN", L"----"},
        {0, L"0.0", L"RANGE_ERR"},
        {1, L"0.0", nullptr},
        {1, L"20000000", L"RANGE_ERR"},
        {0, L"--", L"----"},
        {3, L"5", L"SENSOR_ERR"},
    };
    for (const Case& c : cases) {
        // Every case starts from a good text, so an error left by the case before does not reach
        // the new window.
        m_logger.SetReadingText(c.channel, L"1234");
        Open(c.channel, [&](CDlgGraph& dlg) {
            Tick(c.channel, L"1234");
            Tick(c.channel, L"1235");
            // Taken after two good ticks; the plotted case must add exactly one point to it.
            const int before = dlg.m_nCount;
            Tick(c.channel, c.text);
            if (c.shown) {
                EXPECT_EQ(CString(c.shown), Reading(dlg)) << c.text;
                EXPECT_EQ(0, dlg.m_nCount) << c.text;
                EXPECT_TRUE(Rec().m_bReadingError);
                EXPECT_FALSE(dlg.m_graph.m_Plots[0]->HasData); // nothing points into the emptied buffers
                // Channel 3 is left out because its kind of sensor cannot be plotted, so a good
                // text does not start a series there.
                if (c.channel != 3) {
                    Tick(c.channel, L"1236");
                    EXPECT_EQ(1, dlg.m_nCount); // a new series from one point
                    EXPECT_FALSE(Rec().m_bReadingError);
                }
            } else {
                EXPECT_EQ(before + 1, dlg.m_nCount) << c.text;
            }
        });
    }
}

TEST_F(DlgGraphTest, ConstantSeries_FixedAroundTheValue_UntilItChanges)
{
    m_logger.SetReadingText(1, L"500");
    Open(1, [&](CDlgGraph& dlg) {
        Tick(1, L"500");
        Tick(1, L"500");
        Tick(1, L"500");
        // A reference, so the checks after the later tick read the limits as they then are.
        const CGraphAxis& y = dlg.m_graph.m_YAxis[0];
        EXPECT_TRUE(dlg.m_bFlatRange);
        // With only 500 in the series there is no spread to scale by, so the axis is set from 498
        // to 502, two to each side of the value.
        EXPECT_DOUBLE_EQ(498.0, y.AxisMinimum);
        EXPECT_DOUBLE_EQ(502.0, y.AxisMaximum);
        Tick(1, L"510");
        EXPECT_FALSE(dlg.m_bFlatRange);
        // The first differing value gives the limits back to automatic scaling, which then leaves
        // room beyond both 500 and 510.
        EXPECT_TRUE(y.AxisAutoScaleMin && y.AxisAutoScaleMax);
        EXPECT_LT(y.AxisMinimum, 500.0);
        EXPECT_GT(y.AxisMaximum, 510.0);
    });
}

TEST_F(DlgGraphTest, Temperatures_FollowTheFahrenheitSetting)
{
    m_logger.m_bFahrenheit.store(TRUE);
    m_logger.SetReadingText(2, L"20");
    Open(2, [&](CDlgGraph& dlg) {
        Tick(2, L"20");
        // The reading text is in Celsius: 20 * 9 / 5 + 32 = 68. The literal is split because F is
        // a hexadecimal digit and would otherwise be read as part of the \x escape.
        EXPECT_EQ(CString(L"68.00  \x00B0"
                          L"F"),
                  Reading(dlg));
    });
    m_logger.m_bFahrenheit.store(FALSE);
    Open(2, [&](CDlgGraph& dlg) {
        Tick(2, L"20");
        // C is a hexadecimal digit too, hence the same split. The text is unchanged from the first
        // opening; only the setting differs.
        EXPECT_EQ(CString(L"20.00  \x00B0"
                          L"C"),
                  Reading(dlg));
    });
}

TEST_F(DlgGraphTest, EngineeringUnits_PlotTheConvertedSeries)
{
    CSensorRecord* s = m_logger.m_CurrentSensors.GetAt(0);
    // The test turns on both the sensor's monitor units and its calibration, then sets a factor
    // that makes the converted value differ from the raw one.
    s->m_MonitorUnitsOn = 1;
    s->m_Calibration.EnableEng = TRUE;
    s->m_Calibration.LinearCal = 0.5f;
    m_logger.SetReadingText(0, L"3000");
    Open(0, [&](CDlgGraph& dlg) {
        Tick(0, L"3000");
        Tick(0, L"3100");
        // The raw buffer keeps the number from the text, while the converted one goes into a
        // second buffer at the same index.
        EXPECT_DOUBLE_EQ(3100, dlg.m_pRawValues[1]);
        EXPECT_NE(dlg.m_pRawValues[1], dlg.m_pEngValues[1]);
        // Compares addresses: the plot draws directly from the window's converted buffer.
        EXPECT_EQ(dlg.m_pEngValues.get(), dlg.m_graph.m_Plots[0]->YData);
        EXPECT_EQ(CString(L"EU"), dlg.m_strUnits);
    });
}

TEST_F(DlgGraphTest, Channel_CheckedAgainstTheLoggerType)
{
    // A channel asked for on a logger type and variant, and the channel the window settles on. A
    // refused channel becomes 0: 45 on the VQ3460, where 39 is kept, 4 on the VQ3690, where 3 is
    // kept, and a negative one. Channel 17 on the VQ3520B is kept with variant 2 and refused with
    // variant 0.
    struct Case {
        int type, variant, channel, expect;
    } cases[] = {
        {DEVICE_VQ3460, 0, 45, 0},  {DEVICE_VQ3460, 0, 39, 39}, {DEVICE_ZELK_C, 0, 1, 0}, {DEVICE_VQ3520B, 2, 17, 17},
        {DEVICE_VQ3520B, 0, 17, 0}, {DEVICE_VQ3690, 0, 4, 0},   {DEVICE_VQ3690, 0, 3, 3}, {DEVICE_VQ3460, 0, -2, 0},
    };
    for (const Case& c : cases) {
        m_logger.m_Serial.m_nDeviceType = c.type;
        Rec().m_Variant = (signed char)c.variant;
        // The check happens during the opening, so the script needs no tick and only reads the
        // record.
        Open(c.channel, [&](CDlgGraph&) { EXPECT_EQ(c.expect, Rec().m_nGraphChannel) << c.type << " " << c.channel; });
    }
}

// The settings dialog offers the automatic limits as the y axis's tick labels write them.
TEST_F(DlgGraphTest, Settings_OffersTheLimitsAsTheTicksWriteThem)
{
    m_logger.SetReadingText(1, L"996.9");
    Open(1, [&](CDlgGraph& dlg) {
        // A swing of 0.37 around 996.9 gives limits with fractions, where a raw double would show
        // many more digits than a tick label.
        for (int i = 0; i < 20; ++i)
            Tick(1, Number(996.9 + 0.37 * std::sin(i * 0.7)));
        dlg.Invalidate();
        // Lets the pending paint happen without moving the clock, so no further reading shifts the
        // limits before they are compared.
        platform::test::Run(0);
        CGraphAxis& y = dlg.m_graph.m_YAxis[0];
        const CString minimum = y.FormatValue(y.AxisMinimum), maximum = y.FormatValue(y.AxisMaximum);
        CString shownMin, shownMax;
        // Queued before the click, because the click on the settings button opens the dialog at
        // once.
        OnNextModal([&](CWnd* pOptions) {
            shownMin = platform::test::Text(pOptions, CDlgGraphOptions::IDC_MIN);
            shownMax = platform::test::Text(pOptions, CDlgGraphOptions::IDC_MAX);
            platform::test::Click(pOptions, IDCANCEL);
        });
        platform::test::Click(&dlg, CDlgGraph::IDC_SETTINGS);
        EXPECT_EQ(minimum, shownMin);
        EXPECT_EQ(maximum, shownMax);
        EXPECT_LE(shownMin.GetLength(), 8) << shownMin.ToUtf8();
    });
}

TEST_F(DlgGraphTest, Settings_SmallerSpanEmptiesWithoutFreeingWhatThePlotUses)
{
    m_logger.SetReadingText(1, L"300");
    Open(1, [&](CDlgGraph& dlg) {
        // 40 points, more than the 30 of the span chosen below, so the present series would not
        // fit it.
        for (int i = 0; i < 40; ++i)
            Tick(1, Number(300 + i % 7));
        ASSERT_EQ(40, dlg.m_nCount);
        // The address is kept to show after the dialog that the same buffer is still in use.
        const double* times = dlg.m_pTimes.get();
        OnNextModal([&](CWnd* pOptions) {
            EXPECT_FALSE(m_logger.m_bMonitorMode.load());                               // nothing is appended meanwhile
            EXPECT_TRUE(platform::test::Pick(pOptions, CDlgGraphOptions::IDC_SPAN, 0)); // 1 min: 30 points
            // Switches the automatic maximum off, so that the typed 400 becomes the fixed upper
            // limit.
            platform::test::Click(pOptions, CDlgGraphOptions::IDC_AUTO_MAX);
            platform::test::Type(pOptions, CDlgGraphOptions::IDC_MAX, L"400");
            platform::test::Click(pOptions, IDOK);
        });
        platform::test::Click(&dlg, CDlgGraph::IDC_SETTINGS);
        EXPECT_TRUE(m_logger.m_bMonitorMode.load());
        EXPECT_EQ(30, Rec().m_nGraphPoints);
        EXPECT_EQ(0, dlg.m_nCount);
        EXPECT_EQ(times, dlg.m_pTimes.get()); // kept, not freed under the plot
        // The plot lets go of its data too, so the paint below has no old point count to draw
        // from.
        EXPECT_EQ(nullptr, dlg.m_graph.m_Plots[0]->XData);
        dlg.Invalidate();
        platform::test::Run(0); // a paint now reads nothing stale
        EXPECT_FALSE(dlg.m_graph.m_YAxis[0].AxisAutoScaleMax);
        EXPECT_DOUBLE_EQ(400.0, dlg.m_graph.m_YAxis[0].AxisMaximum);
        Tick(1, L"301");
        Tick(1, L"302");
        EXPECT_EQ(2, dlg.m_nCount);
        // 30 points at 2 s each are 60 s, so the label follows the new span.
        EXPECT_EQ(CString(L"Time (Range = 1 min)"), dlg.m_graph.m_XAxis.Label.DisplayedLabel);
    });
}

TEST_F(DlgGraphTest, Picture_FewHundredPoints_BothScreens)
{
    OnBothScreens([&](int screen) {
        NewWindow();
        m_logger.SetReadingText(1, L"2800");
        Open(1, [&](CDlgGraph& dlg) {
            // 900 points are 30 minutes, so the 300 readings fill a third of the x axis and
            // nothing scrolls out.
            Rec().m_nGraphPoints = 900;
            for (int i = 0; i < 300; ++i)
                Tick(1, Number(2800.0 + 40.0 * std::sin(i / 30.0) + 0.05 * i));
            dlg.Invalidate();
            platform::test::Run(0);
            const std::wstring file = screen == 240 ? L"DlgGraph_240x320.png" : L"DlgGraph_480x640.png";
            EXPECT_TRUE(platform::test::GrabPngToFile(&dlg, file.c_str()));
            // No control covers the plot (with its axes' labels), and every control lies inside the window.
            CRect client;
            dlg.GetClientRect(&client);
            // The graph rectangle may run past the client area on the right, so the part that is
            // really visible is compared with the controls.
            const CRect plot(dlg.m_rcGraph.left, dlg.m_rcGraph.top, std::min(dlg.m_rcGraph.right, client.right),
                             dlg.m_rcGraph.bottom);
            EXPECT_GT(plot.Height(), client.Height() / 2) << screen;
            for (CWnd* c = dlg.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
                // Hidden controls may lie anywhere, including over the plot, and are skipped.
                if (!(c->GetStyle() & WS_VISIBLE))
                    continue;
                CRect r, overlap;
                c->GetWindowRect(&r);
                // GetWindowRect gives screen coordinates, while the plot and client rectangles are
                // in the window's own.
                dlg.ScreenToClient(&r);
                // IntersectRect returns FALSE when the rectangles share no area, so merely
                // touching edges pass.
                EXPECT_FALSE(overlap.IntersectRect(&r, &plot)) << screen << ": control " << c->GetDlgCtrlID();
                // PtInRect leaves out the right and bottom edges, so the top left corner must be
                // truly inside, while the control's own right and bottom may equal the client's.
                EXPECT_TRUE(client.PtInRect(r.TopLeft()) && r.right <= client.right && r.bottom <= client.bottom)
                    << screen << ": control " << c->GetDlgCtrlID() << " at " << r.left << "," << r.top << " to "
                    << r.right << "," << r.bottom << " in " << client.right << "," << client.bottom;
            }
        });
    });
}

// The window has no title bar under a bare X server: its own OK in the caption row closes it, on both screens.
TEST_F(DlgGraphTest, OkInTheCaptionRowClosesTheWindow_BothScreens)
{
    OnBothScreens([&](int screen) {
        NewWindow();
        m_logger.SetReadingText(1, L"2800");
        // Open is not used here, because it closes the window with IDCANCEL and would hide which
        // button ended it.
        Rec().m_nGraphChannel = 1;
        bool clicked = false;
        OnNextModal([&](CWnd* pWnd) {
            CWnd* ok = platform::test::Control(pWnd, IDOK);
            ASSERT_NE(ok, nullptr);
            CRect r;
            ok->GetWindowRect(&r);
            pWnd->ScreenToClient(&r);
            EXPECT_LT(r.bottom, 60) << screen << ": at the top, where a title bar's OK would be";
            clicked = platform::test::Click(pWnd, IDOK);
        });
        // The result IDOK shows that the click ended the dialog; the flag checked next shows that
        // the script ran and found the button.
        EXPECT_EQ(IDOK, m_dlg->DoModal()) << screen;
        EXPECT_TRUE(clicked) << screen;
    });
}

} // namespace
