// The terminal window through a small opener of the test, as a technician uses it: typed commands and command files
// sent through the worker to the simulated logger, the replies listed and logged, Stop, and the files' failures.

#include "ToolDialogsTestSupport.h"

#include <cerrno>

#include "controls/FileBrowseDlg.h"
#include "ui/tools/DlgHyperTerm.h"

using namespace tools_test;
using platform::test::Click;
using platform::test::Type;

namespace {

using Term = CDlgHyperTerm;

TEST(TerminalNames, LogNameFromTheCommandFilesOwnName)
{
    const struct {
        const wchar_t* file;
        const wchar_t* log;
    } cases[] = {
        {L"\\My Documents\\Morvane\\set.lcf", L"\\My Documents\\Morvane\\set.log"},
        {L"\\My Documents\\Morvane\\run", L"\\My Documents\\Morvane\\run.log"},
        {L"\\Data.old\\cmds", L"\\Data.old\\cmds.log"},
        {L"\\Data.old\\cmds.v2.lcf", L"\\Data.old\\cmds.v2.log"},
        {L"\\x\\.lcf", L"\\x\\.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Term::OutputFileName(c.file), CString(c.log)) << CString(c.file).ToUtf8();
}

TEST(TerminalNames, CommandsLoseLineBreaksAndControlCharacters)
{
    EXPECT_EQ(Term::CleanCommand(L"sn\r\nRL 0"), CString(L"snRL 0"));
    EXPECT_EQ(Term::CleanCommand(L"re\t10\x1b\x7f"), CString(L"re10"));
    EXPECT_TRUE(Term::IsCommandFileHeader(L"QOR Command File"));
    EXPECT_FALSE(Term::IsCommandFileHeader(L"QOR Command File "));
    EXPECT_FALSE(Term::IsCommandFileHeader(L" QOR Command File"));
}

class TerminalTest : public ConnectedToolDialogTest {
protected:
    // Runs the window modally; `script` works it as a user does, then Exit closes it.
    void RunTerminal(const std::function<void(Term*)>& script)
    {
        Term dlg;
        dlg.m_pLogger = &L();
        dlg.m_pRecord = &L().m_CurrentRecord;
        dlg.m_bTypedCommands = 1;
        platform::test::OnNextModal([&](CWnd* pDlg) {
            script(dynamic_cast<Term*>(pDlg));
            Click(pDlg, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    std::vector<CString> Replies(Term* t)
    {
        std::vector<CString> out;
        for (int i = 0; i < t->m_listReplies.GetCount(); ++i) {
            CString line;
            t->m_listReplies.GetText(i, line);
            out.push_back(line);
        }
        return out;
    }
    bool Enabled(Term* t, int id) { return platform::test::Control(t, id)->IsWindowEnabled(); }
    bool TermIdle(Term* t) { return Enabled(t, Term::IDC_SEND) && !Enabled(t, Term::IDC_STOP); }
    // Browse, picking `name` in the folder's list.
    void Browse(Term* t, const wchar_t* name, bool notice = false)
    {
        platform::test::OnNextModal([name](CWnd* pDlg) {
            auto* b = dynamic_cast<CFileBrowseDlg*>(pDlg);
            // The heading names the folder whose files are listed and loaded.
            CString folder = b->m_strFolder;
            folder.TrimRight(L'\\');
            EXPECT_EQ(platform::test::Text(pDlg, CFileBrowseDlg::IDC_PROMPT),
                      L"Select file from list\n(  " + folder + L"  )");
            EXPECT_EQ(folder, CString(L"\\My Documents\\Morvane"));
            const int i = b->m_listFiles.FindStringExact(-1, name);
            EXPECT_GE(i, 0);
            b->m_listFiles.SetCurSel(i);
            Click(pDlg, IDOK);
        });
        if (notice)
            CatchNotice(); // the notice follows the picker
        ASSERT_TRUE(Click(t, Term::IDC_BROWSE));
    }
    bool SimGot(const std::string& command)
    {
        for (const std::string& c : Sim().Commands())
            if (c == command)
                return true;
        return false;
    }
};

TEST_F(TerminalTest, TypedLowerCaseCommandReachesTheLoggerUpperCased_ReplyListed)
{
    Connect();
    Sim().SetSerialNumber("26114");
    RunTerminal([&](Term* t) {
        Sim().ClearCommands();
        ASSERT_TRUE(Type(t, Term::IDC_COMMAND, L"sn"));
        ASSERT_TRUE(Click(t, Term::IDC_SEND));
        EXPECT_FALSE(Enabled(t, Term::IDC_SEND));
        EXPECT_FALSE(Enabled(t, Term::IDC_BROWSE));
        EXPECT_TRUE(Enabled(t, Term::IDC_STOP));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return TermIdle(t); }));
        EXPECT_TRUE(SimGot("SN"));
        EXPECT_FALSE(SimGot("sn"));
        bool serial = false;
        for (const CString& line : Replies(t))
            serial = serial || line.Find(L"26114") >= 0;
        EXPECT_TRUE(serial);
        EXPECT_TRUE(Enabled(t, Term::IDC_BROWSE));
        EXPECT_FALSE(platform::test::Control(t, Term::IDC_PROGRESS)->IsWindowVisible());
        ASSERT_TRUE(Click(t, Term::IDC_CLEAR));
        EXPECT_TRUE(Replies(t).empty());
    });
    EXPECT_TRUE(Idle());
}

// A typed character without an 8-bit form (U+220D, whose low byte is a CR) goes out as "?": the logger gets one
// command, never the part before it as a command of its own.
TEST_F(TerminalTest, TypedCharacterAboveEightBits_ReachesTheLoggerAsQuestionMark_OneCommand)
{
    Connect();
    RunTerminal([&](Term* t) {
        Sim().ClearCommands();
        ASSERT_TRUE(Type(t, Term::IDC_COMMAND, L"s\x220Dn"));
        ASSERT_TRUE(Click(t, Term::IDC_SEND));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return TermIdle(t); }));
        EXPECT_TRUE(SimGot("S?N"));
        EXPECT_FALSE(SimGot("S"));
        EXPECT_FALSE(SimGot("N"));
    });
    EXPECT_TRUE(Idle());
}

// The header line, "SN", "ERR", an empty line and a command after it: the logger gets "SN" and "ERR" only, and the
// log holds exactly the listed reply lines, each after CR LF. A log left by an earlier run survives Browse and is
// replaced by the run.
TEST_F(TerminalTest, CommandFileRun_SendsUpToTheEmptyLine_LogHoldsTheReplyLines)
{
    Connect();
    const wchar_t kFile[] = L"\\My Documents\\Morvane\\set.lcf";
    const wchar_t kLog[] = L"\\My Documents\\Morvane\\set.log";
    ASSERT_TRUE(WriteBytes(kFile, "QOR Command File\r\nSN\r\nERR\r\n\r\nF\r\n"));
    ASSERT_TRUE(WriteBytes(kLog, "earlier run"));
    RunTerminal([&](Term* t) {
        Browse(t, L"set");
        EXPECT_EQ(platform::test::Text(t, Term::IDC_FILE), CString(kFile));
        EXPECT_EQ(t->m_strOutputFile, CString(kLog));
        EXPECT_EQ(ReadBytes(kLog), "earlier run") << "choosing a file keeps the earlier log";
        ASSERT_TRUE(Enabled(t, Term::IDC_FILE_SEND));
        Sim().ClearCommands();
        ASSERT_TRUE(Click(t, Term::IDC_FILE_SEND));
        EXPECT_FALSE(Enabled(t, Term::IDC_FILE_SEND));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return Enabled(t, Term::IDC_FILE_SEND) && TermIdle(t); }));
        EXPECT_TRUE(SimGot("SN"));
        EXPECT_TRUE(SimGot("ERR"));
        EXPECT_FALSE(SimGot("F")) << "the run ends at the empty line";
        std::string expected;
        for (const CString& line : Replies(t))
            expected += "\r\n" + line.ToUtf8();
        EXPECT_GE(Replies(t).size(), 2u);
        EXPECT_EQ(ReadBytes(kLog), expected);
    });
    EXPECT_TRUE(m_notices.empty());
}

// A log that refuses its bytes (a full card): the run still ends, and the user is told which file holds no log.
TEST_F(TerminalTest, CommandFileRun_LogThatRefusesBytes_IsReported)
{
    Connect();
    const wchar_t kFile[] = L"\\My Documents\\Morvane\\full.lcf";
    ASSERT_TRUE(WriteBytes(kFile, "QOR Command File\r\nSN\r\n"));
    struct RefusedLog {
        RefusedLog() { platform::SetFileWriteFaultForTest(L"full.log", 0, ENOSPC); }
        ~RefusedLog() { platform::SetFileWriteFaultForTest(L"", 0, 0); }
    } refused;
    RunTerminal([&](Term* t) {
        Browse(t, L"full");
        CatchNotice();
        ASSERT_TRUE(Click(t, Term::IDC_FILE_SEND));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return Enabled(t, Term::IDC_FILE_SEND) && TermIdle(t); }));
        EXPECT_TRUE(SimGot("SN"));
        EXPECT_GE(Replies(t).size(), 1u) << "the replies are still listed";
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Cannot write output file.\n\\My Documents\\Morvane\\full.log"}));
}

TEST_F(TerminalTest, StopDuringARun_EndsTheWholeRunAndClosesTheLog)
{
    Connect();
    const wchar_t kFile[] = L"\\My Documents\\Morvane\\three.lcf";
    ASSERT_TRUE(WriteBytes(kFile, "QOR Command File\r\nSN\r\nF\r\nSN\r\n"));
    RunTerminal([&](Term* t) {
        Browse(t, L"three");
        Sim().ClearCommands();
        ASSERT_TRUE(Click(t, Term::IDC_FILE_SEND));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return SimGot("SN"); }));
        ASSERT_TRUE(Click(t, Term::IDC_STOP));
        ASSERT_TRUE(platform::test::Run(600000, [&] { return TermIdle(t) && Enabled(t, Term::IDC_FILE_SEND); }));
        platform::test::Run(20000);
        EXPECT_FALSE(SimGot("F")) << "Stop ends the run, not only the current line";
        std::string expected;
        for (const CString& line : Replies(t))
            expected += "\r\n" + line.ToUtf8();
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(ReadBytes(L"\\My Documents\\Morvane\\three.log"), expected) << "flushed and closed";
    });
}

// Bad files: the header with a trailing space, a missing file at Send; and the guard without a ready logger.
TEST_F(TerminalTest, InvalidHeaderAndNotConnected_AreRefusedWithTheirNotices)
{
    Connect();
    ASSERT_TRUE(WriteBytes(L"\\My Documents\\Morvane\\bad.lcf", "QOR Command File \r\nSN\r\n"));
    ASSERT_TRUE(WriteBytes(L"\\My Documents\\Morvane\\good.lcf", "QOR Command File\r\nSN\r\n"));
    RunTerminal([&](Term* t) {
        Browse(t, L"bad", true);
        EXPECT_FALSE(Enabled(t, Term::IDC_FILE_SEND));
        EXPECT_EQ(platform::test::Text(t, Term::IDC_FILE), CString());
        Browse(t, L"good");
        ASSERT_TRUE(Enabled(t, Term::IDC_FILE_SEND));
        DeleteFile(L"\\My Documents\\Morvane\\good.lcf");
        CatchNotice();
        ASSERT_TRUE(Click(t, Term::IDC_FILE_SEND));
        EXPECT_FALSE(Enabled(t, Term::IDC_FILE_SEND));
        L().m_CurrentRecord.m_bLoggerReady = 0;
        L().m_Serial.m_bConnected = 0;
        CatchNotice();
        ASSERT_TRUE(Click(t, Term::IDC_SEND));
        EXPECT_TRUE(TermIdle(t));
    });
    EXPECT_EQ(m_notices, (std::vector<CString>{L"Invalid file.", L"Cannot open file.", L"Logger is not connected"}));
}

} // namespace

namespace {

// The window after a command file's run and a typed command, on both screens (tests/ui/Terminal_*.png).
TEST_F(TerminalTest, Pictures_BothScreens)
{
    ASSERT_TRUE(WriteBytes(L"\\My Documents\\Morvane\\setup.lcf", "QOR Command File\r\nSN\r\nF\r\n"));
    OnBothScreens([&](bool small) {
        Connect();
        RunTerminal([&](Term* t) {
            Browse(t, L"setup");
            ASSERT_TRUE(Click(t, Term::IDC_FILE_SEND));
            ASSERT_TRUE(platform::test::Run(600000, [&] { return Enabled(t, Term::IDC_FILE_SEND) && TermIdle(t); }));
            ASSERT_TRUE(Type(t, Term::IDC_COMMAND, L"re 10"));
            ASSERT_TRUE(Click(t, Term::IDC_SEND));
            platform::test::Run(2500);
            Picture(t, small ? "Terminal_240x320" : "Terminal_480x640");
            ASSERT_TRUE(platform::test::Run(600000, [&] { return TermIdle(t); }));
        });
    });
}

} // namespace
