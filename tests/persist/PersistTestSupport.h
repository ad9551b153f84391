#pragma once
// Shared by the persistence tests: a temporary device root, a fast clock, raw file access by handheld path, the
// replacement of one key's line in a file text, and the logger stand-in of FakeLogger.h.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/DeviceTypes.h"
#include "model/LoggerMemberRecords.h"
#include "model/LoggerRecord.h"
#include "model/SensorRecord.h"
#include "persist/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "tests/persist/FakeLogger.h"

namespace persist_test {

// Every test gets an empty device root; every INI close (1000 ms) costs a millisecond.
class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() /
                 ("persist_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        platform::SetDeviceRootForTest(m_root.string());
        platform::ReloadRegistryForTest();
        platform::SetClockScale(1000.0);
        CreateDirectory(L"\\My Documents\\Morvane", nullptr);
    }
    void TearDown() override
    {
        platform::ReloadRegistryForTest();
        platform::SetDeviceRootForTest(std::string());
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    // The bytes of a file named by its handheld path.
    static std::string ReadBytes(const wchar_t* handheld)
    {
        std::ifstream in(platform::ToLinuxPath(handheld), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const wchar_t* handheld, const std::string& bytes)
    {
        std::ofstream out(platform::ToLinuxPath(handheld), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static bool Exists(const wchar_t* handheld) { return std::filesystem::exists(platform::ToLinuxPath(handheld)); }

    std::filesystem::path m_root;
};

// Replaces the value of the key's line in the file text, or removes the line when value is null.
inline std::string WithKey(std::string text, const std::string& key, const char* value)
{
    const std::string needle = "\r\n" + key + "=";
    size_t at = text.find(needle);
    if (at == std::string::npos)
        return text;
    size_t end = text.find("\r\n", at + needle.size());
    if (value)
        text.replace(at + needle.size(), end - at - needle.size(), value);
    else
        text.erase(at, end - at);
    return text;
}

} // namespace persist_test
