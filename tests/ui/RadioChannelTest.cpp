// The channel dialogs as a user works them: the grids of check cells built from the offered and enabled masks, taps,
// Default, Clear All, the minimum count, read-only mode, the access code before OK, and the 2.4 GHz channel list.

#include "RadioTestSupport.h"

#include "ui/radio/DlgFrequencies.h"

using namespace radio_test;

namespace {

// Drives the two channel grids and the 2.4 GHz list through scripted modal runs and compares what
// they hand back with the masks or channel number put in. A test fills the dialog's public fields
// first, taps and clicks inside the RunModal callback, and reads the fields and the modal result
// after it returns. The helpers turn a channel number into a cell by the dialog's own column
// count, so they serve both grid dialogs. Tests that open a dialog for another purpose than the
// access code set m_bAccessCodeAccepted first, because otherwise OK would raise a prompt that no
// script answers.
class RadioChannelTest : public RadioDialogTest {
protected:
    // The other helpers use the result unchecked, so they need an open grid dialog; the 2.4 GHz
    // dialog has a combo box instead.
    static CGridCtrl* Grid(CWnd* dlg)
    {
        return dynamic_cast<CGridCtrl*>(dlg->GetDlgItem(CChannelGridDialog::IDC_GRID));
    }
    // Gives null for a cell that is no check cell, which is how the tests tell an offered channel
    // from a plain label. Channels run row by row: the label of channel 63 is read at row 15,
    // column 3, so there are four columns and channel 40 sits at row 10, column 0.
    static CGridCellCheck* Check(CWnd* dlg, int channel)
    {
        return dynamic_cast<CGridCellCheck*>(
            Grid(dlg)->GetCell(channel / CChannelGridDialog::kColumns, channel % CChannelGridDialog::kColumns));
    }
    // Returns void because ASSERT_TRUE needs it; a failed assertion ends only this helper, and the
    // calling script goes on.
    static void TapChannel(CWnd* dlg, int channel)
    {
        CRect r;
        ASSERT_TRUE(
            Grid(dlg)->GetCellRect(channel / CChannelGridDialog::kColumns, channel % CChannelGridDialog::kColumns, &r));
        // Taps near the left end of the cell, 4 in from the edge and halfway down: a cell with top
        // 100 and height 20 is hit at y = 110.
        ASSERT_TRUE(platform::test::Tap(Grid(dlg), r.left + 4, r.top + r.Height() / 2));
    }
    // Skips channels for which Check() gives null, so the bound may exceed what the dialog has:
    // the read-only test passes 64 for the 868 grid of 30 channels as well.
    static int Ticked(CWnd* dlg, int channels)
    {
        int n = 0;
        for (int c = 0; c < channels; ++c)
            if (Check(dlg, c) && Check(dlg, c)->GetCheck())
                ++n;
        return n;
    }
};

TEST_F(RadioChannelTest, Labels_902Point4InStepsOf0Point4_And868Table)
{
    // The labels of this band are plain arithmetic: 902.4 + 19 x 0.4 = 910.0 and 902.4 + 63 x 0.4
    // = 927.6.
    EXPECT_EQ(CDlgFrequencies::FrequencyLabel(0), CString(L"902.4"));
    EXPECT_EQ(CDlgFrequencies::FrequencyLabel(19), CString(L"910.0"));
    EXPECT_EQ(CDlgFrequencies::FrequencyLabel(63), CString(L"927.6"));
    // No single step fits these labels: channels 0 to 27 span 5.70 MHz in 27 steps, while the two
    // steps from 27 to 29 add 1.00 MHz.
    EXPECT_EQ(CDlgFreq868::FrequencyLabel(0), CString(L"863.15"));
    EXPECT_EQ(CDlgFreq868::FrequencyLabel(27), CString(L"868.85"));
    EXPECT_EQ(CDlgFreq868::FrequencyLabel(29), CString(L"869.85"));
}

TEST_F(RadioChannelTest, Hopper_OnlyOfferedChannelsAreCheckCells_TapsDecideTheMasks)
{
    L().m_bAccessCodeAccepted = 1;
    CDlgFrequencies dlg;
    dlg.m_pLogger = &L();
    dlg.m_dwAvailHigh = 0; // channels 0-31 only
    dlg.m_dwAvailLow = 0xFFFFFFFF;
    // Every upper channel is set although none is offered, so the four ticks counted in the script
    // can come from the low word only, and the high word has to come back as 0.
    dlg.m_dwMaskHigh = 0xFFFFFFFF;
    dlg.m_dwMaskLow = 0x0000000F;
    // The taps leave channels 1, 2, 3 and 31 on, exactly the minimum of four, so OK passes without
    // a message.
    dlg.m_byMinChannels = 4;
    const int result = RunModal<CDlgFrequencies>(dlg, [&](CDlgFrequencies* d) {
        EXPECT_EQ(Ticked(d, 64), 4);
        for (int c = 32; c < 64; ++c)
            EXPECT_EQ(Check(d, c), nullptr) << "channel " << c << " not offered";
        // A channel that is not offered still shows its frequency as text: row 15, column 3 is 15
        // x 4 + 3 = 63.
        EXPECT_EQ(Grid(d)->GetItemText(15, 3), CString(L"927.6"));
        TapChannel(d, 0);  // off
        TapChannel(d, 31); // on
        TapChannel(d, 40); // a label: nothing
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // 0x0000000F loses bit 0 and gains bit 31: 0x0000000E + 0x80000000 = 0x8000000E.
    EXPECT_EQ(dlg.m_dwMaskLow, 0x8000000Eu);
    EXPECT_EQ(dlg.m_dwMaskHigh, 0u) << "OK never sets a channel the module does not offer";
    EXPECT_TRUE(platform::test::MessageBoxes().empty());
}

TEST_F(RadioChannelTest, Hopper_DefaultClearAllAndTheMinimum)
{
    L().m_bAccessCodeAccepted = 1;
    // The Default row expects 0xFFF7FFFF in the low word: bit 19 is clear, the channel labelled
    // 910.0, so 63 of the 64 offered channels are on and the minimum of 25 is met.
    struct Case {
        const char* name;
        int button; ///< 0: none
        BYTE min;
        int result;
        DWORD high, low;
        // Null where OK is to close the dialog; a text stands for a refusal and also makes the
        // script cancel.
        const wchar_t* message;
    } cases[] = {
        {"Default", CChannelGridDialog::IDC_DEFAULT, 25, IDOK, 0xFFFFFFFF, 0xFFF7FFFF, nullptr},
        {"ClearAllNoMinimum", CChannelGridDialog::IDC_CLEAR_ALL, 0, IDOK, 0, 0, nullptr},
        {"ClearAllBelowMinimum", CChannelGridDialog::IDC_CLEAR_ALL, 25, IDCANCEL, 0, 0,
         L"Minimum 25 channels required.\nNeed 25 more enabled channels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::test::ClearMessageBoxes();
        CDlgFrequencies dlg;
        dlg.m_pLogger = &L();
        dlg.m_dwAvailHigh = dlg.m_dwAvailLow = 0xFFFFFFFF;
        // The start masks differ from every expected result, so a button that did nothing would
        // fail its row. In the last row it would show in the message too, as 23 missing channels
        // instead of 25.
        dlg.m_dwMaskHigh = 0x1;
        dlg.m_dwMaskLow = 0x2;
        dlg.m_byMinChannels = c.min;
        const int result = RunModal<CDlgFrequencies>(dlg, [&](CDlgFrequencies* d) {
            Click(d, c.button);
            Click(d, IDOK);
            // A refused OK does not end the dialog, so the script closes it with Cancel, which
            // gives the IDCANCEL of that row.
            if (c.message) {
                ASSERT_NE(platform::test::ActiveModal(), nullptr) << "the dialog stays open";
                Click(d, IDCANCEL);
            }
        });
        EXPECT_EQ(result, c.result);
        // Only accepted rows compare the masks; the zeros in the cancelled row are never read.
        if (c.result == IDOK) {
            EXPECT_EQ(dlg.m_dwMaskHigh, c.high);
            EXPECT_EQ(dlg.m_dwMaskLow, c.low);
        }
        const auto boxes = platform::test::MessageBoxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, CString(c.message));
            EXPECT_TRUE(boxes[0].type & MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(RadioChannelTest, Hopper_24Of25Channels_NamesTheOneMissing)
{
    L().m_bAccessCodeAccepted = 1;
    CDlgFrequencies dlg;
    dlg.m_pLogger = &L();
    dlg.m_dwAvailHigh = dlg.m_dwAvailLow = 0xFFFFFFFF;
    dlg.m_dwMaskLow = 0x00FFFFFF; // 24 channels
    dlg.m_byMinChannels = 25;
    RunModal<CDlgFrequencies>(dlg, [&](CDlgFrequencies* d) {
        // The first OK finds 24 of the required 25 and the dialog stays open. The tap adds the
        // 25th, so the second OK closes it without another box.
        Click(d, IDOK);
        TapChannel(d, 40);
        Click(d, IDOK);
    });
    const auto boxes = platform::test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CString(L"Minimum 25 channels required.\nNeed 1 more enabled channels."));
    // Channel 40 is bit 40 - 32 = 8 of the high word, hence 0x100.
    EXPECT_EQ(dlg.m_dwMaskHigh, 0x100u);
}

TEST_F(RadioChannelTest, ReadOnly_ChecksShownNothingChangeable_OnlyCancelCloses)
{
    L().m_bAccessCodeAccepted = 1;
    CDlgFrequencies dlg;
    dlg.m_pLogger = &L();
    dlg.m_bReadOnly = 1;
    dlg.m_dwAvailHigh = dlg.m_dwAvailLow = 0xFFFFFFFF;
    dlg.m_dwMaskLow = 0x5;
    CDlgFreq868 dlg868;
    dlg868.m_pLogger = &L();
    dlg868.m_bReadOnly = 1;
    dlg868.m_dwMask = 0x7;
    // Takes a plain CWnd so that one script serves both dialog classes, which share the control
    // ids of CChannelGridDialog.
    auto script = [&](CWnd* d, int ticked) {
        EXPECT_EQ(Ticked(d, 64), ticked);
        for (int id : {int(CChannelGridDialog::IDC_GRID), int(CChannelGridDialog::IDC_DEFAULT),
                       int(CChannelGridDialog::IDC_CLEAR_ALL), int(IDOK)})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // The disabled OK must not react: had it closed the dialog, the Cancel after it would have
        // nothing to press.
        EXPECT_FALSE(Click(d, IDOK));
        EXPECT_TRUE(Click(d, IDCANCEL));
    };
    // 0x5 is channels 0 and 2, hence two ticks; 0x7 is channels 0 to 2, hence three.
    EXPECT_EQ(RunModal<CDlgFrequencies>(dlg, [&](CDlgFrequencies* d) { script(d, 2); }), IDCANCEL);
    EXPECT_EQ(RunModal<CDlgFreq868>(dlg868, [&](CDlgFreq868* d) { script(d, 3); }), IDCANCEL);
    EXPECT_EQ(dlg.m_dwMaskLow, 0x5u);
}

TEST_F(RadioChannelTest, Band868_WorksLikeItsTwin)
{
    L().m_bAccessCodeAccepted = 1;
    struct Case {
        int button;
        int tap; ///< -1: none
        int result;
        DWORD mask;
    } cases[] = {
        {0, 0, IDOK, 0x00000F0E},                                      // one channel off
        {CChannelGridDialog::IDC_DEFAULT, -1, IDOK, 0x3FFFFFFF},       // all 30 channels
        {CChannelGridDialog::IDC_CLEAR_ALL, 29, IDCANCEL, 0x00000F0F}, // one channel is below the minimum of 2
    };
    for (const Case& c : cases) {
        platform::test::ClearMessageBoxes();
        // m_byMinChannels is left alone here, yet the last row is refused for having fewer than
        // two channels: this minimum comes with the dialog, not from the caller.
        CDlgFreq868 dlg;
        dlg.m_pLogger = &L();
        dlg.m_dwMask = 0x00000F0F;
        const int result = RunModal<CDlgFreq868>(dlg, [&](CDlgFreq868* d) {
            // 0x00000F0F is bits 0 to 3 and 8 to 11, eight channels.
            EXPECT_EQ(Ticked(d, 30), 8);
            // 30 channels in rows of four make seven full rows and one with two channels.
            EXPECT_EQ(Grid(d)->GetRowCount(), 8);
            Click(d, c.button);
            if (c.tap >= 0)
                TapChannel(d, c.tap);
            Click(d, IDOK);
            if (c.result == IDCANCEL)
                Click(d, IDCANCEL);
        });
        EXPECT_EQ(result, c.result);
        if (c.result == IDOK)
            EXPECT_EQ(dlg.m_dwMask, c.mask);
        else
            EXPECT_EQ(platform::test::MessageBoxes().at(0).text,
                      CString(L"Minimum 2 channels required.\nNeed 1 more enabled channels."));
    }
}

TEST_F(RadioChannelTest, AccessCode_SkippedWhenAcceptedOrCalibrating_RefusedEndsWithCancel)
{
    struct Case {
        const char* name;
        int accepted, calibration;
        const wchar_t* code; ///< the answer at the prompt; nullptr: cancelled
        bool prompted;
        int result;
    } cases[] = {
        {"Accepted", 1, 0, nullptr, false, IDOK},     {"Calibration", 0, 1, nullptr, false, IDOK},
        {"RightCode", 0, 0, L"RIGHT", true, IDOK},    {"WrongCode", 0, 0, L"wrong", true, IDCANCEL},
        {"Cancelled", 0, 0, nullptr, true, IDCANCEL},
    };
    m_app->m_settings.UiAccessCode = L"RIGHT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each row because an accepted code is remembered in the logger: after RightCode,
        // the WrongCode row would otherwise see no prompt.
        L().m_bAccessCodeAccepted = c.accepted;
        L().m_CurrentRecord.m_HasCalibrationIni = c.calibration;
        m_notices.clear();
        CDlgFreqXBP24 dlg;
        dlg.m_pLogger = &L();
        // Every row picks entry 0, which is channel 12, over a stored 15. The field then tells
        // whether OK went through: 12 after IDOK, still 15 after IDCANCEL.
        dlg.m_byChannel = 15;
        bool prompted = false;
        const int result = RunModal<CDlgFreqXBP24>(dlg, [&](CDlgFreqXBP24* d) {
            platform::test::Pick(d, CDlgFreqXBP24::IDC_CHANNEL, 0);
            // Has to be in place before OK, which raises the prompt. Rows without a prompt set no
            // script, so prompted stays false for them.
            if (c.prompted)
                platform::test::OnNextModal([&](CWnd* p) {
                    prompted = true;
                    if (c.code) {
                        Type(p, CDlgPsw::IDC_CODE, c.code);
                        // The wrong code raises a notice of its own, so its catcher must be ready
                        // before the prompt's OK is clicked.
                        if (CString(c.code) != L"RIGHT")
                            CatchNotice();
                        Click(p, IDOK);
                    } else {
                        Click(p, IDCANCEL);
                    }
                });
            Click(d, IDOK);
        });
        EXPECT_EQ(prompted, c.prompted);
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u) << "no prompt left unanswered, none expected and missing";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dlg.m_byChannel, c.result == IDOK ? 12 : 15);
        if (c.code && CString(c.code) == L"wrong") {
            EXPECT_EQ(m_notices, (std::vector<CString>{L"Invalid password"}));
        }
        if (CString(c.name) == L"RightCode") {
            EXPECT_TRUE(L().m_bAccessCodeAccepted.load()) << "the accepted code opens later prompts";
        }
    }
}

TEST_F(RadioChannelTest, XBP24_ElevenChannels_NoSelectionKeepsTheChannel)
{
    L().m_bAccessCodeAccepted = 1;
    // List entry n is channel 12 + n at 2410 + 5n MHz, so channel 22 is entry 10 at 2460 MHz. The
    // stored 30 and 11 lie outside the list and select nothing: OK then leaves 30 as it is, while
    // picking entry 3 replaces 11 by 12 + 3 = 15.
    struct Case {
        BYTE stored;
        int pick; ///< -1: none
        int selected;
        BYTE result;
    } cases[] = {{12, -1, 0, 12}, {22, -1, 10, 22}, {30, -1, -1, 30}, {11, 3, -1, 15}};
    for (const Case& c : cases) {
        CDlgFreqXBP24 dlg;
        dlg.m_pLogger = &L();
        dlg.m_byChannel = c.stored;
        EXPECT_EQ(RunModal<CDlgFreqXBP24>(dlg,
                                          [&](CDlgFreqXBP24* d) {
                                              EXPECT_EQ(d->m_comboChannel.GetCount(), 11);
                                              CString first, last;
                                              d->m_comboChannel.GetLBText(0, first);
                                              d->m_comboChannel.GetLBText(10, last);
                                              EXPECT_EQ(first, CString(L"2410 MHz"));
                                              EXPECT_EQ(last, CString(L"2460 MHz"));
                                              EXPECT_EQ(d->m_comboChannel.GetCurSel(), c.selected);
                                              if (c.pick >= 0)
                                                  platform::test::Pick(d, CDlgFreqXBP24::IDC_CHANNEL, c.pick);
                                              Click(d, IDOK);
                                          }),
                  IDOK);
        EXPECT_EQ(dlg.m_byChannel, c.result) << int(c.stored);
    }
}

TEST_F(RadioChannelTest, Pictures_BothScreens)
{
    L().m_bAccessCodeAccepted = 1;
    OnBothScreens([&](bool small) {
        Prepare();
        L().m_bAccessCodeAccepted = 1;
        // The same script runs once for each screen, so the suffix keeps the second run from
        // reusing the picture names of the first.
        const std::string suffix = small ? "_240x320" : "_480x640";
        CDlgFrequencies f;
        f.m_pLogger = &L();
        f.m_dwAvailHigh = f.m_dwAvailLow = 0xFFFFFFFF;
        f.m_dwMaskHigh = 0xFFFFFFFF;
        // The masks that Default gives, with channel 19 off, so the picture shows a cleared cell
        // among the ticked ones.
        f.m_dwMaskLow = 0xFFF7FFFF;
        RunModal<CDlgFrequencies>(f, [&](CDlgFrequencies* d) {
            Picture(d, ("RadioFreq900" + suffix).c_str());
            Click(d, IDCANCEL);
        });
        CDlgFreq868 e;
        e.m_pLogger = &L();
        RunModal<CDlgFreq868>(e, [&](CDlgFreq868* d) {
            Picture(d, ("RadioFreq868" + suffix).c_str());
            Click(d, IDCANCEL);
        });
        CDlgFreqXBP24 x;
        x.m_pLogger = &L();
        RunModal<CDlgFreqXBP24>(x, [&](CDlgFreqXBP24* d) {
            Picture(d, ("RadioFreqXBP24" + suffix).c_str());
            Click(d, IDCANCEL);
        });
    });
}

} // namespace
