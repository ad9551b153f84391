// The encryption dialogs against the simulated logger through the worker: encryption on and off, the data key and
// the key of zeros, the module key and the device code; the key checks; the guard without a ready logger; a written
// key found nowhere but in the command that carries it.

#include "RadioTestSupport.h"

#include <filesystem>
#include <fstream>

#include "ui/radio/DlgXbeeEncryption.h"

using namespace radio_test;

namespace {

// Checks that the encryption dialogs send the right command to the simulated radio and keep no
// copy of a typed key. SetUp() connects the logger to a simulator with a fixed device code and
// marks the access code as accepted, so the dialogs open without a prompt. RunData() and
// RunModule() hand a dialog the logger and the working record and run a script in it. An accepted
// click posts a request to the worker, and Done() waits for its outcome before the script goes on.
// The guard tests at the end use the plain dialog fixture instead.
class RadioEncryptionTest : public ConnectedRadioTest {
protected:
    void SetUp() override
    {
        ConnectedRadioTest::SetUp();
        sim::SimRadioNetwork answers;
        // The simulator's answer to the request for the device code. The module dialog test
        // expects only the part after the last comma, without the closing carriage return.
        answers.keyCode = ",1,A1B2C3D4E5F60718\r";
        ConnectWithRadio(answers);
        L().m_bAccessCodeAccepted = 1;
    }
    // Builds a new dialog for each call but passes the shared m_working, so a test can look at
    // what the dialog left in the record after it has closed.
    int RunData(const std::function<void(CDlgXbeeEncryption*)>& script)
    {
        CDlgXbeeEncryption dlg;
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &m_working;
        return RunModal<CDlgXbeeEncryption>(dlg, script);
    }
    int RunModule(const std::function<void(CDlgXbeeModuleEncryption*)>& script)
    {
        CDlgXbeeModuleEncryption dlg;
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &m_working;
        return RunModal<CDlgXbeeModuleEncryption>(dlg, script);
    }
    // True means finished, not successful: "Updating error" ends the wait too, so a test that
    // cares about the outcome compares the status text as well. WaitIdle() comes after the text so
    // that the next click does not meet a busy worker. The module dialog has to pass its own
    // status id.
    bool Done(CWnd* d, int status = CDlgXbeeEncryption::IDC_STATUS)
    {
        return RunUntilText(d, status, {L"Update successful", L"Updating error"}) && WaitIdle();
    }
    /// Every text a user was shown: message boxes, notices and the dialog's status line texts seen.
    std::vector<CString> Shown()
    {
        std::vector<CString> out = BoxTexts();
        out.insert(out.end(), m_notices.begin(), m_notices.end());
        out.insert(out.end(), m_statusSeen.begin(), m_statusSeen.end());
        return out;
    }
    // Filled by the scripts themselves: the status line can be read only while the dialog is open,
    // so a script stores its text before it clicks Cancel.
    std::vector<CString> m_statusSeen;
};

TEST_F(RadioEncryptionTest, DataKey_PaddedToSixteen_SentOnce_NotKept)
{
    // Eleven zeros in front of the five typed digits make the sixteen that the command carries.
    const std::string key = "00000000000ABCDE";
    RunData([&](CDlgXbeeEncryption* d) {
        ASSERT_TRUE(Type(d, CDlgXbeeEncryption::IDC_KEY, L"ABCDE"));
        ASSERT_TRUE(Click(d, CDlgXbeeEncryption::IDC_UPDATE));
        EXPECT_EQ(Text(d, CDlgXbeeEncryption::IDC_KEY), CString(L"")) << "the key box is emptied after the post";
        ASSERT_TRUE(Done(d));
        m_statusSeen.push_back(Text(d, CDlgXbeeEncryption::IDC_STATUS));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(m_statusSeen.back(), CString(L"Update successful"));
    // The digits may turn up in one command only. A repeated command fails the count, and the
    // digits inside any other command fail the comparison.
    int sent = 0;
    for (const std::string& c : Sim().Commands())
        if (c.find("ABCDE") != std::string::npos) {
            EXPECT_EQ(c, "AT KY " + key);
            ++sent;
        }
    EXPECT_EQ(sent, 1);
    EXPECT_TRUE(Work().m_strEncryptionKey.IsEmpty()) << "the working record keeps no key";
    for (const CString& t : Shown())
        EXPECT_EQ(t.Find(L"ABCDE"), -1) << t.ToUtf8();
    // Nothing the program wrote to its folders holds the key.
    for (const auto& f : std::filesystem::recursive_directory_iterator(m_root)) {
        if (!f.is_regular_file())
            continue;
        // Binary mode, so the search runs over the bytes as they lie on the disk, without line-end
        // translation.
        std::ifstream in(f.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("ABCDE"), std::string::npos) << f.path();
    }
}

TEST_F(RadioEncryptionTest, KeyChecks_NothingReachesTheRadio)
{
    // One rule for each row: a space inside, a trailing space that is refused and not trimmed, 17
    // characters, letters beyond F, and an empty box, which gets the same message as wrong digits.
    struct Case {
        const wchar_t* key;
        const wchar_t* message;
    } cases[] = {
        {L"12 34", L"No spaces allowed in encryption key."},
        {L"1234 ", L"No spaces allowed in encryption key."},
        {L"0123456789ABCDEF0", L"Maximum 16 characters in encryption key."},
        {L"XYZ", L"The encryption key takes 1 to 16 hexadecimal digits (0-9, A-F)."},
        {L"", L"The encryption key takes 1 to 16 hexadecimal digits (0-9, A-F)."},
    };
    RunData([&](CDlgXbeeEncryption* d) {
        for (const Case& c : cases) {
            // Emptied for each row, so that a count of one below means one box for this key.
            platform::test::ClearMessageBoxes();
            Type(d, CDlgXbeeEncryption::IDC_KEY, c.key);
            Click(d, CDlgXbeeEncryption::IDC_UPDATE);
            const auto boxes = platform::test::MessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << CString(c.key).ToUtf8();
            EXPECT_EQ(boxes[0].text, CString(c.message));
        }
        // A key of exactly sixteen digits goes through.
        Type(d, CDlgXbeeEncryption::IDC_KEY, L"0123456789ABCDEF");
        Click(d, CDlgXbeeEncryption::IDC_UPDATE);
        ASSERT_TRUE(Done(d));
        Click(d, IDCANCEL);
    });
    // The refused keys were typed in the same dialog, so each key command found must be the one
    // valid key. The loop would also pass with no key command at all, which is why SimSaw() is
    // asked afterwards.
    for (const std::string& c : Sim().Commands()) {
        if (c.rfind("AT KY", 0) == 0) {
            EXPECT_EQ(c, "AT KY 0123456789ABCDEF");
        }
    }
    EXPECT_TRUE(SimSaw("AT KY 0123456789ABCDEF"));

    // The module key: letters and digits.
    RunModule([&](CDlgXbeeModuleEncryption* d) {
        // The third key is 17 letters and digits, so only its length can be the reason for the
        // refusal. Its G is no obstacle: the module key takes letters beyond F, as Key12 in the
        // module dialog test shows.
        for (const wchar_t* bad : {L"AB-CD", L"AB CD", L"0123456789ABCDEFG"}) {
            platform::test::ClearMessageBoxes();
            Type(d, CDlgXbeeModuleEncryption::IDC_KEY, bad);
            Click(d, CDlgXbeeModuleEncryption::IDC_WRITE_KEY);
            EXPECT_EQ(platform::test::MessageBoxes().size(), 1u);
        }
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(SimSaw("XKEY 1"));
}

TEST_F(RadioEncryptionTest, WriteZerosKey_AsksFirst)
{
    RunData([&](CDlgXbeeEncryption* d) {
        // The answer is queued ahead because the box is raised and answered before Click()
        // returns.
        platform::test::AnswerNextMessageBox(IDNO);
        Click(d, CDlgXbeeEncryption::IDC_WRITE_ZERO);
        ASSERT_EQ(platform::test::MessageBoxes().size(), 1u);
        EXPECT_EQ(platform::test::MessageBoxes()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
        // Gives a posted command time to reach the simulator; checked at once, the missing command
        // would prove nothing.
        platform::test::Run(5000);
        EXPECT_FALSE(SimSaw("AT KY"));

        platform::test::AnswerNextMessageBox(IDYES);
        Click(d, CDlgXbeeEncryption::IDC_WRITE_ZERO);
        ASSERT_TRUE(Done(d));
        EXPECT_TRUE(SimSaw("AT KY 0000000000000000"));
        Click(d, IDCANCEL);
    });
}

TEST_F(RadioEncryptionTest, EncryptionOnOff_ToggleAndUnknownWritesOn)
{
    // The button writes the opposite of a known state and "on" for an unknown one: from 7 it sends
    // AT EE 1, and from the 1 that follows it sends AT EE 0.
    Cur().xBeeEncryptionEnabled = 7; // neither on nor off
    RunData([&](CDlgXbeeEncryption* d) {
        EXPECT_EQ(Text(d, CDlgXbeeEncryption::IDC_STATE), CString(L"Unknown"));
        Click(d, CDlgXbeeEncryption::IDC_ENABLE);
        ASSERT_TRUE(Done(d));
        EXPECT_TRUE(SimSaw("AT EE 1"));
        EXPECT_EQ(Text(d, CDlgXbeeEncryption::IDC_STATE), CString(L"Enabled"));
        EXPECT_EQ(Text(d, CDlgXbeeEncryption::IDC_ENABLE), CString(L"Disable Encr"));
        // Emptied so that the check after the second click sees the commands of that click only.
        Sim().ClearCommands();
        Click(d, CDlgXbeeEncryption::IDC_ENABLE);
        ASSERT_TRUE(Done(d));
        EXPECT_TRUE(SimSaw("AT EE 0"));
        EXPECT_EQ(Text(d, CDlgXbeeEncryption::IDC_STATE), CString(L"Disabled"));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(Cur().xBeeEncryptionEnabled, 0);
}

TEST_F(RadioEncryptionTest, ModuleDialog_CodeShownKeyWrittenAsTyped)
{
    RunModule([&](CDlgXbeeModuleEncryption* d) {
        Click(d, CDlgXbeeModuleEncryption::IDC_GET_CODE);
        ASSERT_TRUE(RunUntilText(d, CDlgXbeeModuleEncryption::IDC_STATUS, {L"Retrieved", L"Read failed"}));
        // The status text alone is not enough here: the key write below posts another request,
        // which needs an idle worker.
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Text(d, CDlgXbeeModuleEncryption::IDC_STATUS), CString(L"Retrieved"));
        EXPECT_EQ(Text(d, CDlgXbeeModuleEncryption::IDC_CODE), CString(L"A1B2C3D4E5F60718"));
        EXPECT_TRUE(Cur().m_strModuleKey.IsEmpty()) << "the record keeps no copy of the code";
        // Five characters in mixed case: the command carries them unchanged, while the data key is
        // filled up with zeros to sixteen.
        Type(d, CDlgXbeeModuleEncryption::IDC_KEY, L"Key12");
        Click(d, CDlgXbeeModuleEncryption::IDC_WRITE_KEY);
        EXPECT_EQ(Text(d, CDlgXbeeModuleEncryption::IDC_KEY), CString(L""));
        ASSERT_TRUE(Done(d, CDlgXbeeModuleEncryption::IDC_STATUS));
        EXPECT_EQ(Text(d, CDlgXbeeModuleEncryption::IDC_STATUS), CString(L"Update successful"));
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(SimSaw("XKEY 1 Key12"));
    EXPECT_TRUE(Work().m_strModuleKey.IsEmpty());
}

// Without a worker: the access code and the guard of a logger that is not ready.
class RadioEncryptionGuardTest : public RadioDialogTest {};

TEST_F(RadioEncryptionGuardTest, OpensAfterTheAccessCodeOnly_NoReadyLoggerRefusesItsButtons)
{
    // Declared ahead of the dialogs because they hold a pointer to it.
    CLoggerRecord working = L().m_CurrentRecord;
    auto run = [&](const std::function<void(CDlgXbeeModuleEncryption*)>& script) {
        CDlgXbeeModuleEncryption dlg;
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &working;
        return RunModal<CDlgXbeeModuleEncryption>(dlg, script);
    };
    L().m_bAccessCodeAccepted = 0;
    m_app->m_settings.UiAccessCode = L"RIGHT";
    // With nullptr the prompt is cancelled. The answer is set before DoModal() because the prompt
    // comes up while the dialog opens.
    AnswerAccessCode(nullptr);
    {
        CDlgXbeeModuleEncryption dlg;
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &working;
        // Called directly and not through run(), because the dialog ends before a script could
        // work in it.
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(platform::test::PendingModalScripts(), 0u) << "the prompt was shown and answered";
        EXPECT_FALSE(::IsWindow(dlg.GetSafeHwnd())) << "a cancelled prompt closes the dialog at once";
    }

    L().m_CurrentRecord.m_bLoggerReady = 0;
    // With both flags down, the status line and the notices speak of a missing device. The next
    // test takes away only m_bLoggerReady and gets the busy notice instead.
    L().m_Serial.m_bConnected = 0;
    AnswerAccessCode(L"RIGHT");
    run([&](CDlgXbeeModuleEncryption* d) {
        EXPECT_EQ(Text(d, CDlgXbeeModuleEncryption::IDC_STATUS), CString(L"No device connected."));
        // Each catcher is set for one notice, so the two refused clicks need one each; together
        // they give the two entries compared below.
        CatchNotice();
        Click(d, CDlgXbeeModuleEncryption::IDC_GET_CODE);
        CatchNotice();
        // Key12 passes the key check, so the refusal can come only from the guard.
        Type(d, CDlgXbeeModuleEncryption::IDC_KEY, L"Key12");
        Click(d, CDlgXbeeModuleEncryption::IDC_WRITE_KEY);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{kNotConnectedNotice, kNotConnectedNotice}));
    EXPECT_TRUE(L().m_bAccessCodeAccepted.load());
    EXPECT_FALSE(L().IsRequestPending()) << "nothing was posted";
}

TEST_F(RadioEncryptionGuardTest, ConnectedButBusy_WriteZerosKeyAsksNothing)
{
    CLoggerRecord working = L().m_CurrentRecord;
    L().m_bAccessCodeAccepted = 1;
    CDlgXbeeEncryption dlg;
    dlg.m_pLogger = &L();
    dlg.m_pRecord = &working;
    L().m_CurrentRecord.m_bLoggerReady = 0;
    RunModal<CDlgXbeeEncryption>(dlg, [&](CDlgXbeeEncryption* d) {
        // Emptied so that the list can hold nothing but a question raised by the click below.
        platform::test::ClearMessageBoxes();
        CatchNotice();
        Click(d, CDlgXbeeEncryption::IDC_WRITE_ZERO);
        EXPECT_TRUE(platform::test::MessageBoxes().empty()) << "no question without a ready logger";
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{kBusyNotice}));
    EXPECT_FALSE(L().IsRequestPending());
}

} // namespace
