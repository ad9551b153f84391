/*
 * Exercises the Win32-style registry functions together with the text file that stores them, each
 * test working in a temporary directory of its own. The usual path is to set values through a key
 * handle, close or flush it so that the store is written, then drop the copy in memory so that the
 * next registry call has to read the file again. Some tests write the store by hand or look at its
 * raw text, to fix the format and the handling of damage. Failed saves and damaged stores also
 * leave a notice, which is cleared when it is taken. A derived fixture adds a made-up sysfs tree,
 * from which the keys under Drivers are built.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;

namespace {

// Relative to HKEY_LOCAL_MACHINE. Creating it also creates the keys above it, which is how
// "Software" comes to exist in a new store.
const wchar_t kSettingsKey[] = L"Software\\QOR Instruments\\Morvane";

// Gives each test an empty device root and an empty registry. The registry state belongs to the
// whole process, so SetUp and TearDown both reset it; otherwise keys or notices of one test would
// show up in the next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/morvane-reg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        platform::SetDeviceRootForTest(m_root);
        // The reload only drops what is in memory; the file is read at the next registry call. It
        // comes after the root is set, so that this read goes to the new directory.
        platform::ReloadRegistryForTest();
        // Throws away a notice left by earlier work, because some tests expect the notice to be
        // empty.
        platform::TakeRegistryNotice();
    }
    void TearDown() override
    {
        // The registry forgets its contents before the roots change and the directory goes.
        platform::ReloadRegistryForTest();
        // Only the derived fixture sets this root, but resetting it here spares that fixture a
        // TearDown of its own.
        platform::SetSysfsRootForTest("");
        platform::SetDeviceRootForTest("");
        fs::remove_all(m_root);
    }
    // The raw bytes of the store file. A file that does not exist gives an empty string, since the
    // stream then has nothing to read.
    std::string Store()
    {
        std::ifstream in(platform::RegistryStorePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Opens the settings key, creating it if needed. The caller owns the handle and has to close
    // it, which is also what gets pending changes written. The check is an EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value; on failure the result is normally
    // null.
    HKEY Settings(REGSAM access = KEY_READ | KEY_WRITE, DWORD* disposition = nullptr)
    {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, access, nullptr, &h, disposition),
                  ERROR_SUCCESS);
        return h;
    }
    static void SetDword(HKEY h, const wchar_t* name, DWORD v)
    {
        EXPECT_EQ(RegSetValueEx(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), ERROR_SUCCESS);
    }
    // The size passed is in bytes and counts the terminator, so an empty text is stored as one
    // wchar_t and not as zero bytes.
    static void SetText(HKEY h, const wchar_t* name, const std::wstring& s)
    {
        EXPECT_EQ(RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(s.c_str()),
                                static_cast<DWORD>((s.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    // A text value read as the settings do it: the size first, then the text.
    static std::wstring Text(HKEY h, const wchar_t* name)
    {
        DWORD type = 0, size = 0;
        // An absent value and a value of another type both give the marker "<missing>", so a
        // comparison in a test fails with a readable text.
        if (RegQueryValueEx(h, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
            return L"<missing>";
        // One zeroed element more than the value needs, so the buffer ends in a terminator
        // whatever was stored. A text of 21 characters is stored as 22 elements and gets a buffer
        // of 23.
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, 0);
        EXPECT_EQ(RegQueryValueEx(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size), ERROR_SUCCESS);
        return buf.data();
    }
    // Lists the direct subkeys by asking for index 0, 1, 2 and so on until a call fails. Any error
    // ends the list, so a bad handle looks the same as a key without subkeys.
    static std::vector<std::wstring> SubkeyNames(HKEY h)
    {
        std::vector<std::wstring> names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // The length is both input and output: room in the buffer on the way in, length of the
            // name on the way out. Without the reset, a short name would leave too little room for
            // a longer one after it.
            DWORD len = 256;
            if (RegEnumKeyEx(h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // The reported length leaves out the terminator, unlike the sizes of text values.
            EXPECT_EQ(len, wcslen(name));
            names.push_back(name);
        }
        return names;
    }

    std::string m_root;
};

TEST_F(RegistryTest, Values_RoundTripThroughTheStore)
{
    // Mixes the store's separators, a line end, a control character and characters outside ASCII.
    // The "%{41}" already looks like an escape and has to come back as those five characters, not
    // as "A".
    const std::wstring tricky = L"a=b\r\n[x]%{41};\u00e9\u20ac\U0001F600\x01 end";
    std::vector<BYTE> binary(256);
    for (int i = 0; i < 256; ++i)
        binary[i] = static_cast<BYTE>(i);
    DWORD disposition = 0;
    HKEY h = Settings(KEY_ALL_ACCESS, &disposition);
    // A new key here also shows that the fixture really started from an empty store.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetDword(h, L"DeviceID", 6);
    // The largest DWORD, which would come back wrong if the number passed through a signed 32-bit
    // type on its way to or from the text.
    SetDword(h, L"COMBaud", 0xFFFFFFFFu);
    SetText(h, L"DataFileFolder", L"\\My Documents\\Morvane");
    SetText(h, L"Password", L"");
    SetText(h, L"Odd=Name;[]", tricky);
    ASSERT_EQ(RegSetValueEx(h, L"Blob", 0, REG_BINARY, binary.data(), 256), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);

    platform::ReloadRegistryForTest(); // as after a restart: everything comes from the file
    h = Settings(KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD v = 0, type = 0, size = 4;
    // Asked for in lower case although it was stored as "DeviceID": names are matched without
    // regard to case.
    ASSERT_EQ(RegQueryValueEx(h, L"deviceid", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(v, 6u);
    // The query has written to size, so it is set again to the room available before the next
    // call.
    size = 4;
    RegQueryValueEx(h, L"COMBaud", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(Text(h, L"DataFileFolder"), L"\\My Documents\\Morvane");
    EXPECT_EQ(Text(h, L"Password"), L"");
    EXPECT_EQ(Text(h, L"Odd=Name;[]"), tricky);
    // Larger than the 256 bytes stored, so that the resize below depends on the size the query
    // reports.
    std::vector<BYTE> back(300);
    size = 300;
    ASSERT_EQ(RegQueryValueEx(h, L"Blob", nullptr, &type, back.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    back.resize(size);
    EXPECT_EQ(back, binary);

    // Enumerations list what was created, in order.
    std::vector<std::wstring> names;
    wchar_t name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = 64;
        if (RegEnumValue(h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.push_back(name);
    }
    // The names keep the case they were created with, even after a lookup in another case, and the
    // order survives the reload.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"DeviceID", L"COMBaud", L"DataFileFolder", L"Password", L"Odd=Name;[]",
                                                L"Blob"}));
    // "SOFTWARE" opens the key created as "Software", so key names ignore case as well.
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(software), std::vector<std::wstring>{L"QOR Instruments"});
    RegCloseKey(software);
    RegCloseKey(h);
}

// Every character a key name, a value name or a text may hold comes back after a save and a reload: the store's own
// separators ('\\' between key names, '=', '[', ']', ';', '%'), line ends, control and non-ASCII characters.
TEST_F(RegistryTest, AnyKeyAndValueText_RoundTripsThroughTheStore)
{
    const std::wstring texts[] = {
        L"plain",    L"back\\slash\\", L"\\leading",          L"=[];%{5c}%",
        L"%{41}",    L"line\r\nend\n", L"\x01\x1f\x7f tab\t", L"\u00e9\u20ac\U0001F600",
        L" spaces ",
    };
    HKEY base = Settings(KEY_ALL_ACCESS);
    for (const std::wstring& t : texts) {
        // The value differs from its name and ends in a backslash, so a mix-up of the two or a
        // lost last character shows.
        SetText(base, t.c_str(), t + L"|value\\");
        // Key names are split at backslashes by the functions; every other character is the name's own.
        std::wstring keyName;
        // Leaves out the backslashes, so L"back\\slash\\" gives the key name "backslash". With
        // them, the create call would make nested keys and the list of direct subkeys would not
        // match.
        for (wchar_t c : t)
            if (c != L'\\')
                keyName.push_back(c);
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyEx(base, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The same text as name and as value, this time inside a subkey whose own name needs
        // escaping too.
        SetText(k, t.c_str(), t);
        RegCloseKey(k);
    }
    RegCloseKey(base);

    platform::ReloadRegistryForTest();
    // A store that could not be parsed would leave a notice here and an empty registry, so this
    // check tells the two kinds of failure apart.
    EXPECT_EQ(platform::TakeRegistryNotice(), L"") << "the store was read back whole";
    base = Settings(KEY_READ);
    std::vector<std::wstring> expectedKeys;
    for (const std::wstring& t : texts) {
        SCOPED_TRACE(platform::WideToUtf8(t));
        EXPECT_EQ(Text(base, t.c_str()), t + L"|value\\");
        std::wstring keyName;
        for (wchar_t c : t)
            if (c != L'\\')
                keyName.push_back(c);
        expectedKeys.push_back(keyName);
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyEx(base, keyName.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
        EXPECT_EQ(Text(k, t.c_str()), t);
        RegCloseKey(k);
    }
    // The subkeys come back in the order in which they were created, not sorted.
    EXPECT_EQ(SubkeyNames(base), expectedKeys);
    RegCloseKey(base);
}

// A key whose name holds a backslash (the functions cannot make one, but a store can hold one, escaped) stays one key
// through the next save and reload: it neither splits into nested keys nor makes the store unreadable.
TEST_F(RegistryTest, KeyNameWithABackslash_StaysOneKeyAcrossSaves)
{
    // Must come before the file is written: the registry reads the store at its next call, which
    // then finds the text below.
    platform::ReloadRegistryForTest();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Settings reads the file.
    std::ofstream(platform::RegistryStorePath(), std::ios::binary)
        << "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane\\a%{5c}b]\nName=sz:x\n";
    // The first round reads the text written by hand; the second reads what the save of the first
    // round produced.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HKEY h = Settings();
        EXPECT_EQ(SubkeyNames(h), std::vector<std::wstring>{L"a\\b"});
        SetDword(h, L"Round", static_cast<DWORD>(round)); // a change, so that closing saves the store
        EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
        platform::ReloadRegistryForTest();
        EXPECT_EQ(platform::TakeRegistryNotice(), L"");
    }
    // After two saves the backslash inside the name is still written as "%{5c}", and the value
    // still belongs to that key.
    EXPECT_NE(Store().find("Morvane\\a%{5c}b]\nName=sz:x\n"), std::string::npos) << Store();
}

TEST_F(RegistryTest, Queries_ResultsAsTheSystemGivesThem)
{
    HKEY h = Settings();
    SetText(h, L"Folder", L"\\My Documents\\Morvane");
    // The text has 21 characters; the terminator makes 22. Sizes are in bytes, hence the factor.
    const DWORD needed = 22 * sizeof(wchar_t);
    DWORD size = 0, type = 0;
    // With no buffer the query succeeds and only reports the size, which is what the Text helper
    // relies on.
    EXPECT_EQ(RegQueryValueEx(h, L"Folder", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    BYTE small[8] = {0x55};
    size = sizeof small;
    // A buffer that is too small gives an error and the size needed, and nothing is copied, not
    // even the part that would fit.
    EXPECT_EQ(RegQueryValueEx(h, L"Folder", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(small[0], 0x55); // untouched
    EXPECT_EQ(RegQueryValueEx(h, L"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(h, L"Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(h, L"FOLDER"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(h, L"Folder", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    wchar_t name[4];
    DWORD len = 4;
    SetText(h, L"LongName", L"x");
    // "LongName" needs nine elements with its terminator and the buffer has four. It is at index 0
    // because "Folder" was deleted above.
    EXPECT_EQ(RegEnumValue(h, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    len = 4;
    // Index 1 is just past the only value. The end of a list has its own error code, different
    // from that of a short buffer.
    EXPECT_EQ(RegEnumValue(h, 1, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumKeyEx(h, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Starts as something other than null, so the check below proves that a failed open clears the
    // handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Software\\Nobody", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // A handle is dead after its first close, both for a second close and for a query.
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueEx(h, L"LongName", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);

    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    DWORD one = 1;
    // The access asked for when the key was opened decides: this handle was opened for reading, so
    // the write is refused although the key can be changed through another handle.
    EXPECT_EQ(RegSetValueEx(readOnly, L"X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
}

TEST_F(RegistryTest, Store_WrittenAtCloseOwnerOnlyWithoutLeftovers)
{
    HKEY h = Settings();
    SetDword(h, L"DeviceID", 6);
    EXPECT_FALSE(fs::exists(platform::RegistryStorePath())); // batched until the key is closed
    ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);

    struct stat st;
    ASSERT_EQ(stat(platform::RegistryStorePath().c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string text = Store();
    EXPECT_EQ(text.rfind("MORVANE-REGISTRY 1\n", 0), 0u);
    // Fixes the format on disk: the full key path in brackets, then its values, with a DWORD as
    // eight hexadecimal digits.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\QOR Instruments\\Morvane]\nDeviceID=dword:00000006\n"),
              std::string::npos);
    // A save goes through a temporary file beside the store, whose name starts with
    // "registry.txt."; none may remain after a successful save.
    for (const auto& e : fs::directory_iterator(m_root))
        EXPECT_EQ(e.path().filename().string().find("registry.txt."), std::string::npos) << e.path();
}

TEST_F(RegistryTest, FailedSave_KeepsTheOldStoreWholeAndSaysSo)
{
    HKEY h = Settings();
    // Forty texts of 41 characters are 1640 characters before names and headers, well above the
    // limit of 500 bytes set below.
    for (int i = 0; i < 40; ++i)
        SetText(h, (L"Value" + std::to_wstring(i)).c_str(), L"a long enough text to pass the size limit");
    // A flush writes the store while the handle stays open, so the same handle can make the change
    // that fails.
    ASSERT_EQ(RegFlushKey(h), ERROR_SUCCESS);
    const std::string before = Store();
    ASSERT_GT(before.size(), 1000u);

    // A full medium while saving: the file size limit stops the write of the temporary file.
    void (*old)(int) = signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above because its default action would end the test program. When it is
    // ignored, a write beyond the limit fails with an error that the save can handle.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again.
    small.rlim_cur = 500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SetDword(h, L"DeviceID", 7);
    // The result is kept and checked only after the limit is restored, since the limit holds for
    // every file this process writes, test output included.
    LONG result = RegFlushKey(h);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old);

    EXPECT_EQ(result, ERROR_DISK_FULL);
    // The failed write hit the temporary file, so the store still has its earlier contents byte
    // for byte.
    EXPECT_EQ(Store(), before);
    for (const auto& e : fs::directory_iterator(m_root))
        EXPECT_EQ(e.path().filename().string().find("registry.txt."), std::string::npos) << e.path();
    EXPECT_NE(platform::TakeRegistryNotice().Find(L"could not be saved"), -1);
    // The change is still pending and is written by the next save that can.
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_NE(Store().find("DeviceID=dword:00000007"), std::string::npos);
}

TEST_F(RegistryTest, DamagedStore_KeptAsideDefaultsAndNotice)
{
    // Each text breaks one rule of the format. Several have a valid key line before the bad one,
    // to show that one bad line makes the whole file count as damaged.
    const char* damaged[] = {
        "garbage\n",
        "MORVANE-REGISTRY 1\nDeviceID=dword:00000006\n",                            // value outside a key
        "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\nDeviceID=dword:123\n", // short number
        "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\nName=sz:bad%{zz}\n",   // bad escape
        "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\nno separator\n",
        "MORVANE-REGISTRY 1\n[HKEY_NOWHERE\\Software]\n",
        "MORVANE-REGISTRY 1\n[HKEY_LOCAL_MACHINE\\Software]\nBlob=hex(3):0g\n",
    };
    for (const char* contents : damaged) {
        platform::ReloadRegistryForTest();
        // Frees the plain ".damaged" name for this round; with the previous file still there, the
        // copy would get a numbered name. Removing a file that does not exist is no error.
        fs::remove(platform::RegistryStorePath() + ".damaged");
        std::ofstream(platform::RegistryStorePath(), std::ios::binary) << contents;

        HKEY h = nullptr;
        // Also holds for the texts with a correct Software line: nothing read before the damage is
        // kept.
        EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND) << contents;
        std::ifstream aside(platform::RegistryStorePath() + ".damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), contents);
        EXPECT_FALSE(fs::exists(platform::RegistryStorePath()));
        CString notice = platform::TakeRegistryNotice();
        EXPECT_NE(notice.Find(L".damaged"), -1) << contents;
        // Taking the notice clears it, so it is reported once.
        EXPECT_TRUE(platform::TakeRegistryNotice().IsEmpty());
    }
    // A second damaged store does not overwrite the first one kept aside.
    platform::ReloadRegistryForTest();
    // The last round of the loop left its ".damaged" file in place, which is what forces a second
    // name here.
    std::ofstream(platform::RegistryStorePath(), std::ios::binary) << "again";
    HKEY h = Settings();
    EXPECT_TRUE(fs::exists(platform::RegistryStorePath() + ".damaged2"));
    SetDword(h, L"DeviceID", 6);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // The registry stays usable after damage: the next save writes a new, well-formed store.
    EXPECT_EQ(Store().rfind("MORVANE-REGISTRY 1\n", 0), 0u);
}

// Adds a small imitation of sysfs with links like the real ones, so that the list of active
// drivers can be tested without any device plugged in.
class DriversActiveTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        m_sys = m_root + "/sys";
        fs::create_directories(m_sys + "/bus/usb-serial/drivers/ftdi_sio");
        fs::create_directories(m_sys + "/bus/usb-serial/drivers/pl2303");
        // Added out of order on purpose. Sorted as text, ttyUSB10 would come before ttyUSB9; the
        // test expects the order of the numbers.
        AddTty("ttyUSB10", "ftdi_sio");
        AddTty("ttyUSB9", "ftdi_sio");
        AddTty("ttyUSB1", "pl2303");
        AddTty("ttyUSB0", "ftdi_sio");
        AddTty("ttyUSB2", nullptr); // no driver bound
        AddTty("ttyS0", "serial8250");
        platform::SetSysfsRootForTest(m_sys);
    }
    // Builds the links for one device, so that class/tty/ttyUSB0/device/driver leads to
    // bus/usb-serial/drivers/ftdi_sio. The last part of that path is the driver's name. A null
    // driver leaves the link out.
    void AddTty(const std::string& name, const char* driver)
    {
        std::string device = m_sys + "/devices/usb1/" + name;
        fs::create_directories(device);
        fs::create_directories(m_sys + "/class/tty");
        fs::create_directory_symlink(device, m_sys + "/class/tty/" + name);
        if (driver)
            fs::create_directory_symlink(m_sys + "/bus/usb-serial/drivers/" + driver, device + "/driver");
        // The device directory links to itself, so one directory serves both as the tty entry and
        // as the device behind it.
        fs::create_directory_symlink(device, device + "/device");
    }
    std::string m_sys;
};

// The USB port discovery's walk: each active driver's Name, its Key, and the Prefix under that key.
TEST_F(DriversActiveTest, DriversActive_ListsTtyUsbDevicesWithTheirComNames)
{
    HKEY active = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Drivers\\Active", 0, 0, &active), ERROR_SUCCESS);
    std::vector<std::wstring> subkeys = SubkeyNames(active);
    // ttyUSB2 is left out because it has no driver, and ttyS0 because it is not a USB port.
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"ttyUSB0", L"ttyUSB1", L"ttyUSB9", L"ttyUSB10"}));

    // The COM number is the ttyUSB number plus 5, so ttyUSB9 is COM14. The key ends in FTDI_DEVICE
    // for ftdi_sio, but in the driver's own name for pl2303.
    struct Expected {
        const wchar_t* name;
        const wchar_t* key;
    } expected[] = {
        {L"COM5:", L"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE"},
        {L"COM6:", L"Drivers\\USB\\ClientDrivers\\pl2303"},
        {L"COM14:", L"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE"},
        {L"COM15:", L"Drivers\\USB\\ClientDrivers\\FTDI_DEVICE"},
    };
    // The comparison of the names above does not stop the test, so the loop is bounded by both
    // lists.
    for (size_t i = 0; i < subkeys.size() && i < 4; ++i) {
        HKEY instance = nullptr;
        ASSERT_EQ(RegOpenKeyEx(active, subkeys[i].c_str(), 0, 0, &instance), ERROR_SUCCESS);
        BYTE area[256];
        DWORD size = sizeof area;
        ASSERT_EQ(RegQueryValueEx(instance, L"Name", nullptr, nullptr, area, &size), ERROR_SUCCESS);
        EXPECT_STREQ(reinterpret_cast<wchar_t*>(area), expected[i].name);
        EXPECT_EQ(Text(instance, L"Key"), expected[i].key);
        HKEY driver = nullptr;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, expected[i].key, 0, 0, &driver), ERROR_SUCCESS);
        EXPECT_EQ(Text(driver, L"Prefix"), L"COM");
        RegCloseKey(driver);
        DWORD one = 1;
        EXPECT_EQ(RegSetValueEx(instance, L"Name", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
                  ERROR_ACCESS_DENIED);
        RegCloseKey(instance);
    }
    RegCloseKey(active);

    // The built keys sit beside the stored ones and never reach the store.
    HKEY h = Settings();
    SetDword(h, L"DeviceID", 6);
    RegCloseKey(h);
    // A predefined root can be listed without being opened. The stored key comes first, then the
    // built one.
    EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE), (std::vector<std::wstring>{L"Software", L"Drivers"}));
    EXPECT_EQ(Store().find("Drivers"), std::string::npos);

    // Unplugged: the list is empty, the key is still there.
    fs::remove_all(m_sys + "/class/tty");
    // The key is opened again after the change in the tree, and the empty list shows that the
    // entries found earlier were not kept.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, L"Drivers\\Active", 0, 0, &active), ERROR_SUCCESS);
    EXPECT_TRUE(SubkeyNames(active).empty());
    RegCloseKey(active);
}

} // namespace
