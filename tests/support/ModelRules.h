#pragma once
// What the tests that hold every logger model's answers share: the number of device types and a model's name for
// the trace of a failing row.

#include <string>

#include "model/CodeTexts.h"
#include "model/DeviceTypes.h"

namespace test_support {

constexpr int kDeviceTypes = kDeviceTypeCount;

inline std::string NameOf(int type)
{
    return CCodeTexts::DeviceTypeName(type).ToUtf8();
}

} // namespace test_support
