/*
 * Runs the settings object against the registry: start-up values, loading, filling of empty
 * folders, saving and the active-settings pointer. The fixture's helpers go to the registry
 * directly, one to plant raw values before a load and one to count what lies under the key. The
 * object is used in the order SetStartupValues, Load, FillEmptyFolders, since a load can bring in
 * an empty folder name. Saving is checked by count and by a second object that loads after a
 * registry reload.
 */
#include "persist/AppSettings.h"

#include "PersistTestSupport.h"

using persist_test::TempRootTest;

namespace {

class AppSettingsTest : public TempRootTest {
protected:
    // The values stored under the settings key, by enumeration.
    static int CountValues()
    {
        HKEY h = nullptr;
        // An absent key gives -1, so it can't be mistaken for a key without values.
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, persist::kSettingsSubKey, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return -1;
        int n = 0;
        for (;;) {
            wchar_t name[256];
            DWORD cch = 256;
            // n is both the index asked for and the count so far; the first index that fails ends
            // the loop.
            if (RegEnumValue(h, static_cast<DWORD>(n), name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            ++n;
        }
        RegCloseKey(h);
        return n;
    }
    // Creates the key if needed, so a value can be planted before the first Load. cb counts bytes,
    // including a text's terminator.
    static void Put(const wchar_t* name, DWORD type, const void* data, DWORD cb)
    {
        HKEY h = nullptr;
        DWORD disp = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, persist::kSettingsSubKey, 0, nullptr, 0, 0, nullptr, &h, &disp),
                  ERROR_SUCCESS);
        RegSetValueEx(h, name, 0, type, static_cast<const BYTE*>(data), cb);
        RegCloseKey(h);
    }
};

} // namespace

TEST_F(AppSettingsTest, FirstStart_DefaultsAndStartupValues_ThenExitWritesAll42)
{
    CAppSettings s;
    s.SetStartupValues();
    EXPECT_EQ(s.Load(), ERROR_SUCCESS);
    s.FillEmptyFolders();
    EXPECT_EQ(CountValues(), 0); // the key was created empty
    EXPECT_EQ(s.DeviceID, 6u);
    EXPECT_EQ(s.COMBaud, 115200u);
    EXPECT_EQ(s.DataFileFolder, L"\\My Documents\\Morvane");
    EXPECT_EQ(s.cfgFileFolder, L"\\My Documents\\Morvane\\CfgFiles");
    EXPECT_EQ(s.cacheFileFolder, L"\\My Documents\\Morvane\\cacheFiles");
    EXPECT_EQ(s.backupFileFolder, L"\\ZidevOD File Store\\Morvane");
    EXPECT_EQ(s.CompressData, 1u);
    EXPECT_EQ(s.AutoBackup, 1u);
    EXPECT_EQ(s.CharDelayGeneral, 5u);
    EXPECT_EQ(s.CharDelayRemote, 15u);
    EXPECT_EQ(s.CharDelaySkinny, 25u);
    EXPECT_EQ(s.CharDelaySkinnyRemote, 35u);
    EXPECT_EQ(s.CmdTimeoutGeneral, 1200u);
    EXPECT_EQ(s.CmdTimeoutSkinny, 1200u);
    EXPECT_EQ(s.BitReadDelay, 30u);

    s.Fahrenheit = 1;
    s.Password = L"p";
    EXPECT_EQ(s.Save(), ERROR_SUCCESS);
    EXPECT_EQ(CountValues(), 42);

    platform::ReloadRegistryForTest(); // a restart
    CAppSettings t;
    t.SetStartupValues();
    ASSERT_EQ(t.Load(), ERROR_SUCCESS);
    EXPECT_EQ(t.Fahrenheit, 1u);
    EXPECT_EQ(t.Password, L"p");
    // This comes from the registry: the filled-in folder was saved, and t never calls
    // FillEmptyFolders.
    EXPECT_EQ(t.DataFileFolder, L"\\My Documents\\Morvane");
}

TEST_F(AppSettingsTest, Load_EmptyFolderFilledWrongTypeIgnoredExtraValueKept)
{
    const wchar_t empty[] = L"";
    Put(L"DataFileFolder", REG_SZ, empty, sizeof(wchar_t));
    const wchar_t text[] = L"9";
    Put(L"COMPort", REG_SZ, text, sizeof(text)); // not a DWORD: ignored
    const DWORD extra = 5;
    Put(L"SomethingElse", REG_DWORD, &extra, sizeof(extra));
    const DWORD baud = 921600;
    Put(L"COMBaud", REG_DWORD, &baud, sizeof(baud));

    CAppSettings s;
    s.SetStartupValues();
    ASSERT_EQ(s.Load(), ERROR_SUCCESS);
    EXPECT_TRUE(s.DataFileFolder.IsEmpty());
    s.FillEmptyFolders();
    EXPECT_EQ(s.DataFileFolder, L"\\My Documents\\Morvane");
    // The 3 was in place before Load, and a value of the wrong type leaves it there without
    // failing the load.
    EXPECT_EQ(s.COMPort, 3u);
    EXPECT_EQ(s.COMBaud, 921600u);
    ASSERT_EQ(s.Save(), ERROR_SUCCESS);
    // These are the 42 values that Save writes plus the planted extra one; the other three planted
    // names are among the 42.
    EXPECT_EQ(CountValues(), 43); // the extra value is neither read nor removed
}

TEST_F(AppSettingsTest, DataFileFolder_FromActiveSettingsOrDefault)
{
    EXPECT_EQ(persist::DataFileFolder(), L"\\My Documents\\Morvane");
    {
        CAppSettings s;
        s.DataFileFolder = L"\\Storage Card\\Morvane";
        persist::SetActiveSettings(&s);
        EXPECT_EQ(persist::DataFileFolder(), L"\\Storage Card\\Morvane");
    }
    EXPECT_EQ(persist::GetActiveSettings(), nullptr); // a destroyed settings object detaches itself
}
