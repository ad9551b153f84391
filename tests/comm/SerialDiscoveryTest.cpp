// USB serial port discovery through the registry's active-driver keys, built by the platform from a fake sysfs tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <cstdlib>

#include "comm/Serial.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UsbDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/comm-sysfs-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_root = pattern;
        fs::create_directories(m_root + "/sys/class/tty");
        fs::create_directories(m_root + "/device");
        platform::SetDeviceRootForTest(m_root + "/device");
        platform::SetSysfsRootForTest(m_root + "/sys");
    }

    void TearDown() override
    {
        platform::SetSysfsRootForTest("");
        platform::SetDeviceRootForTest("");
        fs::remove_all(m_root);
    }

    // A ttyUSB<n> device bound to a driver, as Linux shows it: class/tty/ttyUSBn/device/driver -> .../<driver>.
    void AddTty(int n, const std::string& driver)
    {
        const std::string dev = m_root + "/sys/class/tty/ttyUSB" + std::to_string(n) + "/device";
        fs::create_directories(dev);
        fs::create_directories(m_root + "/sys/bus/usb-serial/drivers/" + driver);
        fs::create_symlink(m_root + "/sys/bus/usb-serial/drivers/" + driver, dev + "/driver");
    }

    std::string m_root;
    CSerial serial;
};

} // namespace

TEST_F(UsbDiscoveryTest, TwoFtdiDevices_FirstInListWins)
{
    AddTty(1, "ftdi_sio"); // COM6
    AddTty(4, "ftdi_sio"); // COM9
    EXPECT_EQ(6, serial.EnumCOMPortsMobile());
    EXPECT_EQ(1, serial.EnumCOMPortsMobile2());
}

// A fake sysfs tree can present another character device (here a pseudo-terminal) as the FTDI adapter: its "dev"
// attribute gives the device number, and the COM port mapped to a node of that number is the adapter's port. Without
// the number, a COM number mapped elsewhere leaves the default table, so no port is found.
TEST_F(UsbDiscoveryTest, MappedPortWithTheAdaptersDeviceNumber_IsTheAdaptersPort)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    const std::string pty = ptsname(master);
    struct stat st;
    ASSERT_EQ(0, stat(pty.c_str(), &st));
    AddTty(0, "ftdi_sio"); // COM5 by the default table
    platform::SetComPortPathForTest(5, pty);
    EXPECT_EQ(-1, serial.EnumCOMPortsMobile());
    std::ofstream(m_root + "/sys/class/tty/ttyUSB0/dev") << major(st.st_rdev) << ":" << minor(st.st_rdev) << "\n";
    EXPECT_EQ(5, serial.EnumCOMPortsMobile());
    std::ofstream(m_root + "/sys/class/tty/ttyUSB0/dev") << major(st.st_rdev) << ":" << minor(st.st_rdev) + 1 << "\n";
    EXPECT_EQ(-1, serial.EnumCOMPortsMobile());
    platform::SetComPortPathForTest(5, "");
    close(master);
}

TEST_F(UsbDiscoveryTest, OtherDriverSkipped_EvenWhenListedFirst)
{
    AddTty(0, "pl2303");   // COM5, not the FTDI driver
    AddTty(3, "ftdi_sio"); // COM8
    EXPECT_EQ(8, serial.EnumCOMPortsMobile());
}

TEST_F(UsbDiscoveryTest, TwoDigitPortNumber)
{
    AddTty(10, "ftdi_sio"); // COM15
    EXPECT_EQ(15, serial.EnumCOMPortsMobile());
}

TEST_F(UsbDiscoveryTest, NoFtdiDevice_MinusOneAndZero)
{
    AddTty(2, "cp210x");
    EXPECT_EQ(-1, serial.EnumCOMPortsMobile());
    EXPECT_EQ(0, serial.EnumCOMPortsMobile2());
    fs::remove_all(m_root + "/sys");
    EXPECT_EQ(-1, serial.EnumCOMPortsMobile());
}

TEST_F(UsbDiscoveryTest, CheckDeviceType_LongFtdiDriverPath_StillMatches)
{
    // A driver path of 100 characters fits the 256-byte value area of the handheld's 2-byte characters.
    const std::wstring path = L"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE" + std::wstring(100 - 37, L'X');
    HKEY instance = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Comm\\TestInstance", 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &instance, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(instance, L"Key", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                            static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))));
    EXPECT_EQ(1, serial.CheckDeviceType(instance));
    RegCloseKey(instance);
}

TEST(UsbDiscovery, CheckNameIndex_TableOfNames)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* prefix;
        int expected;
    };
    const Case cases[] = {
        {L"COM5:", L"COM", 5},  {L"COM12:", L"COM", 12}, {L"COM123456:", L"COM", 123}, {L"USB3:", L"COM", -1},
        {L"COM3:", L"USB", -1}, {L"COM:", L"COM", -1},   {L"CO", L"COM", -1},          {L"COM0:", L"COM", 0},
    };
    CSerial s;
    for (const Case& c : cases) {
        std::wstring name = c.name, prefix = c.prefix;
        EXPECT_EQ(c.expected, s.CheckNameIndex(name.data(), prefix.data())) << std::string(name.begin(), name.end());
    }
}
