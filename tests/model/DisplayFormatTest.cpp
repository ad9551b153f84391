// The display-format byte by firmware: the version is a single-precision float widened to double before it meets
// the threshold, so a logger that reports 3.03 keeps the older packing, on the write and on the read.

#include <gtest/gtest.h>

#include "model/DisplayFormat.h"

TEST(FirmwareCompare, WidenedToDouble_Table)
{
    struct Case {
        float firmware;
        double threshold;
        bool below, above;
    } cases[] = {
        {3.03f, 3.03, true, false}, // 3.0299999714f
        {3.04f, 3.03, false, true},
        {3.02f, 3.03, true, false},
        {3.09f, 3.09, true, false},
        {3.1f, 3.09, false, true},
        {3.5f, 3.5, false, false},
        {0.0f, 1.06, true, false},
        // A rule held in single precision narrows its threshold: 3.26 is then not below 3.26.
        {3.26f, static_cast<float>(3.26), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirmwareBelow(c.firmware, c.threshold), c.below) << c.firmware << " " << c.threshold;
        EXPECT_EQ(FirmwareAbove(c.firmware, c.threshold), c.above) << c.firmware << " " << c.threshold;
    }
}

TEST(DisplayFormat, PackAndUnpackByFirmware_Table)
{
    struct Case {
        float firmware;
        int digits, mode;
        BYTE byte;
    } cases[] = {
        {3.03f, 2, 1, 0x22}, {3.03f, 3, 2, 67},  {3.02f, 3, 2, 67}, {3.04f, 2, 1, 0x42},
        {3.04f, 3, 2, 131},  {3.5f, 3, 3, 0xC3}, {0.0f, 7, 3, 103},
    };
    for (const Case& c : cases) {
        CSensorRecord s;
        s.m_LoggerDisplayDigits = c.digits;
        s.m_LoggerDisplayMode = c.mode;
        EXPECT_EQ(DisplayFormatForFirmware(c.firmware, s), c.byte) << c.firmware << " " << c.digits << "/" << c.mode;
        CSensorRecord back;
        UnpackDisplayFormatForFirmware(c.firmware, c.byte, back);
        EXPECT_EQ(back.m_LoggerDisplayDigits, c.digits) << c.firmware << " " << int(c.byte);
        EXPECT_EQ(back.m_LoggerDisplayMode, c.mode) << c.firmware << " " << int(c.byte);
    }
}
