#pragma once
// Shared by the download tests: a temporary device root for the data files, sensor records the test owns, and the
// bytes of a file by its handheld path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "logger/Logger.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"

namespace download_test {

// Sensor records of a test, put into a CLogger list (whose lists as read do not own their records).
class SensorSet {
public:
    CSensorRecord& Add(CSensorRecordList& list, int kind, const wchar_t* label)
    {
        m_Records.push_back(std::make_unique<CSensorRecord>());
        CSensorRecord& s = *m_Records.back();
        s.SensorType = kind;
        s.SensorLabel = label;
        list.Add(&s);
        return s;
    }

private:
    std::vector<std::unique_ptr<CSensorRecord>> m_Records;
};

// An empty device root per test, the data folder created, the clock fast.
class TempRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = fs::temp_directory_path() /
                 ("download_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        platform::SetDeviceRootForTest(m_root.string());
        platform::ReloadRegistryForTest();
        CreateDirectory(L"\\My Documents\\Morvane", nullptr);
        persist::SetActiveSettings(&m_settings);
    }
    void TearDown() override
    {
        persist::SetActiveSettings(nullptr);
        platform::ReloadRegistryForTest();
        platform::SetDeviceRootForTest(std::string());
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    static std::string ReadBytes(const CString& handheld)
    {
        std::ifstream in(platform::ToLinuxPath(handheld), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The lines of a file's bytes, split at CR LF (the last line without one is kept when not empty).
    static std::vector<std::string> Lines(const std::string& bytes)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
            lines.push_back(bytes.substr(start, pos - start));
        }
        if (start < bytes.size()) {
            lines.push_back(bytes.substr(start));
        }
        return lines;
    }

    std::filesystem::path m_root;
    CAppSettings m_settings;
};

} // namespace download_test
