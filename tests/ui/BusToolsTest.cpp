// The tools around the bus pages: the Modbus channel calibration dialog opened by "Cal" (what opening, OK and Cancel
// do to the channel, the offset that follows its unit), the thermistor and tilt tabs in a test host, and pictures of
// the pages and the dialog on both screens.

#include "BusPageTestSupport.h"

#include "controls/CheckGroupBox.h"
#include "controls/ColorEdit.h"
#include "tests/sim/SimMonitor.h"
#include "ui/tools/DlgModBusNodeCal.h"
#include "ui/tools/DlgVQBusThermTab.h"
#include "ui/tools/DlgVQBusTiltTab.h"

using namespace bus_test;

namespace {

// Drives the calibration tools of the bus pages against a simulated logger and checks what each
// tool shows and what it writes to the channel's calibration record. The Cal tests seed that
// record, open the modal dialog from the page's button, act in it from a script and compare the
// record afterwards. The two tabs are created directly on the main dialog, without a bus page.
// Table cases connect afresh and end by destroying the main dialog, so that no case inherits
// another's edits. The last test works through layouts and updates to take pictures.
class BusToolsTest : public BusPageTest {
protected:
    using Cal = CDlgModBusNodeCal;
    // Entry 7 of the working list and row 1 of the node's list are the same channel. Row 0 belongs
    // to the node's opening entry, so the two numbers must change together if the fixture's layout
    // does.
    enum { kChannel = 7, kChannelRow = 1 }; // "Flow", the Modbus node's first channel

    // Leaves the channel selected in the Modbus list, which is what Cal acts on. Tests seed the
    // record after this call, because connecting reads the settings anew, and before RunCal,
    // because the dialog takes its values on opening.
    void Open()
    {
        ConnectVQ3690(3.5);
        PickBusTab();
        ASSERT_TRUE(PickNode(3));
        ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, kChannelRow));
    }
    // Opens Cal on the channel and runs `script` in the dialog.
    void RunCal(const std::function<void(CWnd*)>& script)
    {
        // The script has to be registered before the click: the dialog is modal, so Click comes
        // back only once the script has closed it. Each script must therefore end with OK or
        // Cancel.
        platform::test::OnNextModal(script);
        ASSERT_TRUE(Click(Page::IDC_CAL));
    }
    static void ClickUnitsBox(CWnd* dlg)
    {
        // The units control is a group box with its own check box inside, so the click goes to
        // that child and not to the group's id.
        platform::test::Click(dlg->GetDlgItem(Cal::IDC_UNITS), CCheckGroupBox::kCheckBoxId);
    }
    static CString T(CWnd* dlg, int id) { return platform::test::Text(dlg, id); }
    // Returns a reference into the working list, looked up anew on each call. It shows the
    // dialog's changes at once; a test that needs the old values has to copy the record first.
    CCalibrationRecord& C() { return Entry(kChannel).m_Calibration; }
};

// Opening with a family the firmware cannot convert shows the reset; Cancel keeps the channel, OK stores the reset.
TEST_F(BusToolsTest, Cal_UnsupportedUnitsResetOnlyOnOK)
{
    for (const int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        Open();
        // With this label the Incline family counts as unsupported. The other Cal tests set "mV"
        // on the same firmware and there Incline is accepted.
        L().m_CurrentRecord.m_CustomUnits.m_Label = L"unsup";
        C().EnableEng = 1;
        C().EnableUnits = 1;
        C().UnitsType = UNITS_INCLINE;
        // The seeds differ from the reset in each field checked below: the reset gives 0 for
        // engineering units, Pressure for the family and 0 for the output, against 1, Incline and
        // 2 here.
        C().UnitsOutput = 2;
        platform::test::ClearMessageBoxes();
        RunCal([&](CWnd* dlg) {
            EXPECT_EQ(dynamic_cast<CButton*>(dlg->GetDlgItem(Cal::IDC_ENG))->GetCheck(), BST_UNCHECKED);
            EXPECT_EQ(T(dlg, Cal::IDC_TYPE), CString(L"Pressure"));
            EXPECT_EQ(T(dlg, Cal::IDC_OFFSET_UNIT), CString(L"B"));
            EXPECT_EQ(C().UnitsType, UNITS_INCLINE); // nothing stored yet
            platform::test::Click(dlg, button);
        });
        // Exactly one box is expected for the whole visit, so the message comes on opening and OK
        // does not repeat it.
        EXPECT_EQ(BoxTexts(), (std::vector<CString>{L"Units unsupported in this firmware."}));
        EXPECT_EQ(C().UnitsType, button == IDOK ? UNITS_PRESSURE : UNITS_INCLINE);
        EXPECT_EQ(C().EnableEng, button == IDOK ? 0 : 1);
        EXPECT_EQ(C().UnitsOutput, button == IDOK ? 0 : 2);
        DestroyMain();
    }
}

// OK's cases: what is stored, and what keeps the dialog open with the channel as it was.
TEST_F(BusToolsTest, Cal_SaveCases)
{
    // The last three fields are compared only when the dialog accepts the input. For a refusal the
    // test compares the channel with its copy from before instead.
    struct Case {
        const char* name;
        const wchar_t* customLabel;
        bool eng, units;
        int typeRow;           ///< -1: left as shown
        const wchar_t* factor; ///< null: left
        const wchar_t* notice; ///< the refusal that keeps the dialog open, or null
        int family, output;    ///< stored
        float offset;          ///< stored
    };
    // The factor's limit is inclusive: -1e7 is stored, 2e7 is refused. With engineering units off,
    // family, output and offset are stored as 0, although a type was picked and 5 was typed.
    // Picking a type brings the output back to 0, even for Distance, which the channel already had
    // with output 1.
    const Case cases[] = {
        {"Incline", L"mV", true, true, 4, nullptr, nullptr, UNITS_INCLINE, 0, 5.0f},
        {"Custom", L"mV", true, true, 5, nullptr, nullptr, UNITS_CUSTOM, 0, 5.0f},
        {"engineering units off", L"mV", false, true, 1, nullptr, nullptr, 0, 0, 0.0f},
        {"factor 2e7", L"mV", true, true, 1, L"2e7", L"Calibration Factor BM out of range.", UNITS_DISTANCE, 1, 2.5f},
        {"factor -1e7 is the limit", L"mV", true, true, 1, L"-1e7", nullptr, UNITS_DISTANCE, 0, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        L().m_CurrentRecord.m_CustomUnits.m_Label = c.customLabel;
        C().EnableEng = 0;
        C().EnableUnits = 0;
        C().UnitsType = UNITS_DISTANCE;
        C().UnitsOutput = 1;
        C().UnitsOffset = 2.5f;
        C().LinearCal = 1.0f;
        // A real copy, since C() would follow whatever the dialog stores.
        const CCalibrationRecord before = C();
        m_notices.clear();
        RunCal([&](CWnd* dlg) {
            if (c.eng)
                platform::test::Click(dlg, Cal::IDC_ENG); // ticks the units box too
            if (!c.units)
                ClickUnitsBox(dlg);
            if (c.typeRow >= 0)
                platform::test::Pick(dlg, Cal::IDC_TYPE, c.typeRow);
            // Typed after the type is picked, so that no later change of unit can convert the 5
            // before OK stores it.
            platform::test::Type(dlg, Cal::IDC_OFFSET, L"5");
            if (c.factor)
                platform::test::Type(dlg, Cal::IDC_CAL_FACTOR, c.factor);
            // Registered from inside the running script, so the next modal is the notice raised by
            // OK. It is registered only when a refusal is expected; otherwise the handler would be
            // left over for some later dialog.
            if (c.notice)
                CatchNotice();
            platform::test::Click(dlg, IDOK);
            if (c.notice) {
                EXPECT_TRUE(dlg->GetSafeHwnd() && dlg->IsWindowVisible()); // still open
                platform::test::Click(dlg, IDCANCEL);
            }
        });
        if (c.notice) {
            EXPECT_EQ(m_notices, (std::vector<CString>{c.notice}));
            EXPECT_EQ(C().LinearCal, before.LinearCal);
            EXPECT_EQ(C().UnitsType, before.UnitsType);
            EXPECT_EQ(C().UnitsOffset, before.UnitsOffset);
        } else {
            EXPECT_EQ(C().EnableEng, c.eng ? 1 : 0);
            EXPECT_EQ(C().EnableUnits, c.eng && c.units ? 1 : 0);
            EXPECT_EQ(C().UnitsType, c.family);
            EXPECT_EQ(C().UnitsOutput, c.output);
            EXPECT_EQ(C().UnitsOffset, c.offset);
            // The monitor's units switch follows the engineering units box, on and off alike.
            EXPECT_EQ(Entry(kChannel).m_MonitorUnitsOn, c.eng ? 1 : 0);
        }
        DestroyMain();
    }
}

// Reopening shows what was stored: Incline selects "Incline" again.
TEST_F(BusToolsTest, Cal_ReopenShowsTheStoredFamily)
{
    Open();
    L().m_CurrentRecord.m_CustomUnits.m_Label = L"mV";
    C().EnableEng = 1;
    C().EnableUnits = 1;
    C().UnitsType = UNITS_INCLINE;
    C().UnitsOutput = 1;
    RunCal([&](CWnd* dlg) {
        EXPECT_EQ(T(dlg, Cal::IDC_TYPE), CString(L"Incline"));
        EXPECT_EQ(T(dlg, Cal::IDC_OUTPUT), CString(L"radians"));
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET_UNIT), CString(L"rad"));
        // Unticking the box changes the offset's unit from that of the family to plain engineering
        // units at once, but Cancel leaves the stored flag at 1.
        ClickUnitsBox(dlg);
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET_UNIT), CString(L"EU"));
        platform::test::Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(C().EnableUnits, 1);
}

// The offset follows its unit once per change of unit, and OK stores the number shown.
TEST_F(BusToolsTest, Cal_OffsetFollowsTheOutputUnit)
{
    Open();
    C().EnableEng = 1;
    C().EnableUnits = 1;
    C().UnitsType = UNITS_PRESSURE;
    C().UnitsOutput = 0; // kPa
    C().UnitsOffset = 100.0f;
    RunCal([&](CWnd* dlg) {
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET), CString(L"100"));
        platform::test::Pick(dlg, Cal::IDC_OUTPUT, 1); // psi
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET), CString(L"1.450e+01"));
        platform::test::Pick(dlg, Cal::IDC_OUTPUT, 1); // the same unit again: no second conversion
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET), CString(L"1.450e+01"));
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET_UNIT), CString(L"psi"));
        platform::test::Pick(dlg, Cal::IDC_OUTPUT, 4); // in H2O, spelled as the logger's tools print it
        EXPECT_EQ(T(dlg, Cal::IDC_OFFSET_UNIT), CString(L"in H20"));
        platform::test::Pick(dlg, Cal::IDC_OUTPUT, 1);
        platform::test::Click(dlg, IDOK);
    });
    EXPECT_EQ(C().UnitsOutput, 1);
    // 100 kPa is 14.5038 psi, shown with four digits as 1.450e+01. OK stores the number read back
    // from the field, 14.5; the unrounded value would fail this comparison.
    EXPECT_FLOAT_EQ(C().UnitsOffset, 14.5f);
}

// ---- The thermistor and tilt tabs in a host --------------------------------------------------------------------

TEST_F(BusToolsTest, ThermTab_LabelFollowsTheFahrenheitSetting)
{
    ConnectVQ3690(3.4);
    CDlgVQBusThermTab tab;
    ASSERT_TRUE(tab.Create(CDlgVQBusThermTab::IDD, m_main.get()));
    for (const DWORD fahrenheit : {1u, 0u}) {
        m_app->m_settings.Fahrenheit = fahrenheit;
        // The label changes only when this is called, so it has to follow each change of the
        // setting.
        tab.RefreshLabel();
        EXPECT_EQ(platform::test::Text(&tab, CDlgVQBusThermTab::IDC_UNITS_LABEL),
                  CString(fahrenheit ? L"Deg Fahrenheit" : L"Deg Celsius"));
    }
    tab.ShowWindow(SW_SHOW);
    tab.SetFocus();
    // By default a dialog takes Escape as Cancel and Return as OK, and either would hide it. A tab
    // has to stay in place through both keys.
    platform::test::PressKey(VK_ESCAPE, &tab);
    platform::test::PressKey(VK_RETURN, &tab);
    EXPECT_TRUE(tab.GetSafeHwnd() && tab.IsWindowVisible());
    tab.DestroyWindow();
}

TEST_F(BusToolsTest, TiltTab_ShowAndSaveCases)
{
    using Tab = CDlgVQBusTiltTab;
    struct Case {
        const char* name;
        bool eng, units;
        int typeRow;
        const wchar_t* factor;
        bool saved;
        int enableUnits, family, output;
    };
    // Here the two boxes are independent: ticking engineering units does not tick units, unlike in
    // the Cal dialog. With only units off, family and output are still stored and just the flag
    // stays 0. With engineering units off, the output falls from 3 to 0. The refused factor leaves
    // the seeded 0, Distance and 3.
    const Case cases[] = {
        {"units on", true, true, Tab::TYPE_ROW_INCLINE, L"2", true, 1, UNITS_INCLINE, 1},
        {"units off: from the box", true, false, Tab::TYPE_ROW_INCLINE, L"2", true, 0, UNITS_INCLINE, 1},
        {"engineering units off", false, true, Tab::TYPE_ROW_INCLINE, L"2", true, 0, UNITS_DISTANCE, 0},
        {"factor out of range", true, true, Tab::TYPE_ROW_INCLINE, L"-2e7", false, 0, UNITS_DISTANCE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectVQ3690(3.4);
        CSensorRecord& b = Entry(1); // axis B of the tilt node
        b.m_Calibration.EnableEng = 0;
        b.m_Calibration.EnableUnits = 0;
        b.m_Calibration.UnitsType = UNITS_DISTANCE;
        b.m_Calibration.UnitsOutput = 3;
        Tab tab;
        // No page hands the tab its logger here, so it is set before the window is created and
        // before ShowEntry needs the entry.
        tab.m_pLogger = &L();
        ASSERT_TRUE(tab.Create(Tab::IDD, m_main.get()));
        tab.ShowEntry(1);
        EXPECT_EQ(platform::test::Text(&tab, Tab::IDC_KIND), CString(L"IPI B"));
        EXPECT_EQ(platform::test::Text(&tab, Tab::IDC_OUTPUT), CString(L"in"));
        if (c.eng)
            platform::test::Click(&tab, Tab::IDC_ENG);
        if (c.units)
            platform::test::Click(&tab, Tab::IDC_UNITS);
        platform::test::Pick(&tab, Tab::IDC_TYPE, c.typeRow);
        // Row 1 is meant within the family just picked, so the type has to come first.
        platform::test::Pick(&tab, Tab::IDC_OUTPUT, 1);
        platform::test::Type(&tab, Tab::IDC_CAL_FACTOR, c.factor);
        m_notices.clear();
        if (!c.saved)
            CatchNotice();
        EXPECT_EQ(tab.SaveEntry(1), c.saved ? TRUE : FALSE);
        const CCalibrationRecord& cal = b.m_Calibration;
        EXPECT_EQ(cal.EnableUnits, c.enableUnits);
        EXPECT_EQ(cal.UnitsType, c.family);
        EXPECT_EQ(cal.UnitsOutput, c.output);
        // Each successful save must leave input unit 2, also with engineering units off. For a
        // refused save the line demands nothing.
        EXPECT_EQ(cal.UnitsInput, c.saved ? 2 : cal.UnitsInput);
        if (!c.saved) {
            EXPECT_EQ(m_notices, (std::vector<CString>{L"Calibration Factor BM out of range."}));
        }
        // The tab is a child of the main dialog and points to its logger, so it goes first.
        tab.DestroyWindow();
        DestroyMain();
    }
}

// ---- Pictures ----------------------------------------------------------------------------------------------------

// A layout built on the Modbus page, an Update that failed and one that went through, and the calibration dialog.
TEST_F(BusToolsTest, Pictures_LayoutUpdatesAndCalibration_BothScreens)
{
    OnBothScreens([&](bool small) {
        const std::string screen = small ? "240x320" : "480x640";
        ConnectVQ3690(3.5);
        // The monitor refers to the simulator, and connecting again replaces that simulator. It is
        // therefore released before each new connection and made again afterwards.
        auto monitor = std::make_unique<sim::SimMonitor>(*m_sim);
        PickBusTab();
        // A click toggles the box, so it is clicked only when ticked.
        if (Checked(Page::IDC_INCR_SERIAL)) {
            ASSERT_TRUE(Click(Page::IDC_INCR_SERIAL));
        }
        L().m_CurrentRecord.m_CustomUnits.m_Label = L"mV";
        ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_PRESSURE));
        ASSERT_TRUE(Click(Page::IDC_UNI_TMP));
        ASSERT_TRUE(Menu(Page::IDC_ADD, Page::ID_ADD_MODBUS));
        ASSERT_TRUE(Click(Page::IDC_BI_TMP));
        ASSERT_TRUE(Click(Page::IDC_BI_TMP));
        Picture(m_main.get(), ("bus_layout_" + screen).c_str());
        // The updates on the logger's own layout (Update needs the list as read).
        monitor.reset();
        DestroyMain();
        ConnectVQ3690(3.5);
        monitor = std::make_unique<sim::SimMonitor>(*m_sim);
        PickBusTab();
        // The serial field's background reports the outcome of an update: this green for success,
        // another colour for failure. The control is looked up on each call because the wait polls
        // it.
        auto colour = [&] { return dynamic_cast<CColorEdit*>(P()->GetDlgItem(Page::IDC_SERIAL))->GetBkColor(); };
        const COLORREF white = RGB(255, 255, 255);
        ASSERT_TRUE(PickNode(0));
        P()->SetDlgItemText(Page::IDC_SERIAL, L"2001");
        ASSERT_TRUE(Click(Page::IDC_UPDATE));
        ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return colour() == RGB(180, 255, 180); }));
        Picture(m_main.get(), ("bus_update_done_" + screen).c_str());
        // Green can show before the worker has finished, and its mailbox takes one request at a
        // time.
        ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
        // The calibration dialog on the first channel of the Modbus node.
        L().m_CurrentRecord.m_CustomUnits.m_Label = L"mV";
        ASSERT_TRUE(PickNode(3));
        ASSERT_TRUE(platform::test::ClickListItem(P(), Page::IDC_MODBUS_LIST, 1));
        const int channel = L().m_BusNodeIndex[3] + 1;
        Entry(channel).SensorLabel = L"Inflow m3/h";
        Entry(channel).m_Calibration.EnableEng = 1;
        Entry(channel).m_Calibration.EnableUnits = 1;
        Entry(channel).m_Calibration.LinearCal = 0.0125f;
        Entry(channel).m_Calibration.LinearZero = -4.0f;
        Entry(channel).m_Calibration.UnitsType = UNITS_PRESSURE;
        Entry(channel).m_Calibration.UnitsInput = 1;
        Entry(channel).m_Calibration.UnitsOutput = 3;
        Entry(channel).m_Calibration.UnitsOffset = 1.25f;
        platform::test::OnNextModal([&](CWnd* dlg) {
            Picture(dlg, ("bus_modbus_cal_" + screen).c_str());
            platform::test::Click(dlg, IDCANCEL);
        });
        ASSERT_TRUE(Click(Page::IDC_CAL));
        // Last, an update the logger rejects.
        ASSERT_TRUE(PickNode(0));
        ASSERT_TRUE(platform::test::Run(kLongWait, [&] { return Idle(); }));
        // Injected only now, with the logger idle, so that the successful update above still had
        // its IPIA command answered.
        m_sim->InjectFault("IPIA", sim::SimFault::Reject(), -1);
        P()->SetDlgItemText(Page::IDC_SERIAL, L"2002");
        ASSERT_TRUE(Click(Page::IDC_UPDATE));
        // The colour alone would not do, since the green of a success is not white either.
        ASSERT_TRUE(
            platform::test::Run(kLongWait, [&] { return colour() != white && Text(Page::IDC_SERIAL) == L"Failed"; }));
        Picture(m_main.get(), ("bus_update_failed_" + screen).c_str());
        m_sim->ClearFaults();
        monitor.reset();
    });
}

} // namespace
