// The built program itself, headless, against the simulated logger on a pseudo-terminal: it starts, connects on its
// own (the stored device is the cable) and ends on SIGTERM as if the user had left through the Exit tab.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "tests/sim/SimLogger.h"

namespace {

std::string MakeRoot()
{
    char tmpl[] = "/tmp/morvane-program-XXXXXX";
    const char* p = mkdtemp(tmpl);
    return p ? p : "";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeRoot();
        ASSERT_FALSE(m_root.empty());
        // The logger that ./scripts/start.sh starts: a valid settings image, so the settings read succeeds.
        ASSERT_TRUE(m_sim.LoadFixture(MORVANE_DEMO_FIXTURE)) << m_sim.LastError();
        ASSERT_TRUE(m_sim.Start()) << m_sim.LastError();
        // The stored device is the cable (COM1): the worker connects by itself at start-up.
        std::ofstream reg(m_root + "/registry.txt");
        reg << "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane]\n"
               "DeviceID=dword:00000008\n";
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_sim.Stop();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // extra: further NAME=value entries of the program's environment.
    void StartProgram(const std::vector<std::string>& extra = {})
    {
        const std::string log = m_root + "/program.log";
        // The environment is built before the fork: the child of a process with threads (the simulator's) may only
        // call what allocates nothing until it runs the program, or it can wait for a lock another thread held.
        std::vector<std::string> env = {"MORVANE_ROOT=" + m_root, "MORVANE_COM1=" + m_sim.SlavePath(),
                                        "QT_QPA_PLATFORM=offscreen"};
        env.insert(env.end(), extra.begin(), extra.end());
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool replaced = false;
            for (const std::string& mine : env)
                replaced = replaced || mine.compare(0, name.size() + 1, name + "=") == 0;
            if (!replaced)
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char program[] = MORVANE_PROGRAM;
        char* argv[] = {program, nullptr};
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            execve(program, argv, envp.data());
            _exit(127);
        }
        // Start-up has passed its checks (and takes termination signals) once it made the data folders.
        std::error_code ec;
        for (int i = 0; i < 1200 && !std::filesystem::exists(m_root + "/My Documents/Morvane/cacheFiles", ec); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Waits (generously) for the program to end; its exit status, -1 when it did not end.
    int WaitExit()
    {
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string m_root;
    sim::SimLogger m_sim{"VQ3520B"};
    pid_t m_pid = -1;
};

TEST_F(ProgramTest, SigTerm_EndsThroughTheExitSequence_ExitCodeZero)
{
    StartProgram();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 0) << ReadAll(m_root + "/program.log");
    // The Exit tab's sequence saved the settings.
    EXPECT_NE(ReadAll(m_root + "/registry.txt").find("COMPort="), std::string::npos);
}

// SIGTERM while a message box is up (a hub chosen where no USB adapter is plugged in: the start-up says so in a box)
// ends the program at once, through the Exit sequence that saves the settings, without waiting for the box.
TEST_F(ProgramTest, SigTermWhileABoxIsUp_EndsAtOnceAndSavesTheSettings)
{
    {
        std::ofstream reg(m_root + "/registry.txt");
        reg << "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane]\n"
               "DeviceID=dword:00000014\n";
    }
    std::filesystem::create_directories(m_root + "/sys/class/tty"); // no USB serial adapter
    StartProgram({"MORVANE_SYSFS_ROOT=" + m_root + "/sys"});
    // The box is up once the program has told the sysfs tree it found no adapter: give it the time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 0) << ReadAll(m_root + "/program.log");
    EXPECT_NE(ReadAll(m_root + "/registry.txt").find("COMPort="), std::string::npos);
}

// The program connects by itself, identifies the logger, reads its settings and writes its settings-cache file.
TEST_F(ProgramTest, ConnectsToTheSimulator_WritesTheCacheFile_EndsOnSigTerm)
{
    StartProgram();
    // The connection sequence: identification, the settings image read, the logger put back to sleep; then the cache
    // file. Real time on a busy machine: up to three minutes.
    bool identified = false, read = false, ended = false, cached = false;
    for (int i = 0; i < 3600 && !(identified && read && ended && cached); ++i) {
        for (const std::string& c : m_sim.Commands()) {
            identified = identified || c == "# 20";
            read = read || (identified && c == "REB 0010-0400");
            ended = ended || (read && c == "# 0");
        }
        std::error_code ec;
        const std::string cacheDir = m_root + "/My Documents/Morvane/cacheFiles";
        cached = std::filesystem::exists(cacheDir, ec) && !std::filesystem::is_empty(cacheDir, ec);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(identified);
    EXPECT_TRUE(read);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(cached);
    ASSERT_EQ(kill(m_pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_NE(ReadAll(m_root + "/registry.txt").find("DeviceID=dword:0000000f"), std::string::npos);
}

} // namespace
