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
#include "tests/persist/PersistTestSupport.h"
#include "persist/AppSettings.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"

namespace download_test {

// Sensor records of a test. Add puts a record into a CLogger's list, which owns it (the logger frees it); AddOwned
// puts it into a list of the test's own and this set frees it.
class SensorSet {
public:
    CSensorRecord& Add(CSensorRecordList& list, int kind, const wchar_t* label)
    {
        CSensorRecord* s = new CSensorRecord();
        Fill(*s, kind, label);
        list.Add(s);
        return *s;
    }
    CSensorRecord& AddOwned(CSensorRecordList& list, int kind, const wchar_t* label)
    {
        m_Records.push_back(std::make_unique<CSensorRecord>());
        CSensorRecord& s = *m_Records.back();
        Fill(s, kind, label);
        list.Add(&s);
        return s;
    }

private:
    static void Fill(CSensorRecord& s, int kind, const wchar_t* label)
    {
        s.SensorType = kind;
        s.SensorLabel = label;
    }
    std::vector<std::unique_ptr<CSensorRecord>> m_Records;
};

// Empties one of a CLogger's lists between cases, freeing its records (the logger owns them).
inline void FreeSensors(CSensorRecordList& list)
{
    for (int i = 0; i < list.GetSize(); ++i)
        delete list.GetAt(i);
    list.RemoveAll();
}

// An empty device root per test (the persistence tests' fixture), the clock fast, the application settings that
// the data files read registered.
class TempRootTest : public persist_test::TempRootTest {
protected:
    void SetUp() override
    {
        persist_test::TempRootTest::SetUp();
        persist::SetActiveSettings(&m_settings);
    }
    void TearDown() override
    {
        persist::SetActiveSettings(nullptr);
        persist_test::TempRootTest::TearDown();
    }

    static std::string ReadBytes(const CString& handheld) { return persist_test::TempRootTest::ReadBytes(handheld); }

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

    CAppSettings m_settings;
};

} // namespace download_test
