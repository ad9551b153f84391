/*
 * Exercises CLogger without a device or a running worker: the presets of its current record, the
 * posting of requests, the lookups that depend on the current record, and the array of reading
 * texts. Requests go through a single slot, so a post is accepted only while the worker flag is
 * set and nothing is pending. Unit names and custom calibration read the label and factor from
 * m_CurrentRecord, so a test sets those before it asks.
 */
#include <gtest/gtest.h>

#include "logger/Logger.h"

// The constructor overrides some record defaults in m_CurrentRecord but not in m_DesiredRecord, so
// the two differ from the start: RateZELK is 1 in the first and 10 in the second.
TEST(Logger, Construction_PresetsTheCurrentRecord)
{
    const CLogger logger;
    const CLoggerRecord& r = logger.m_CurrentRecord;
    EXPECT_EQ(r.BoardRev, 1);
    EXPECT_FLOAT_EQ(r.SysCal420mAmult, 1.0f);
    EXPECT_EQ(r.SGtype, 4);
    EXPECT_EQ(r.SGgain, 1);
    EXPECT_EQ(r.KAVEX_capable, 255);
    EXPECT_EQ(r.m_Aux25, 1u);
    EXPECT_FLOAT_EQ(r.m_CustomUnits.m_Factor, 1.0f);
    EXPECT_FLOAT_EQ(r.m_ZelkSettings.RateZELK, 1.0f);
    EXPECT_FLOAT_EQ(r.m_ZelkSettings.AlarmLimitIncZELK, 0.0f);
    EXPECT_EQ(r.m_ZelkSettings.GraphSpanTimeZELK, 0);
    EXPECT_EQ(r.SensorMode, 1);
    EXPECT_EQ(r.m_UseCacheOverRadio, 1);
    EXPECT_EQ(r.m_UseCacheForVQ3690, 0);
    EXPECT_EQ(r.m_CacheResult, CACHE_NOT_CONSULTED);
    EXPECT_EQ(r.ThermistorReadingDelay, 75);
    // The desired record gets no presets.
    EXPECT_EQ(logger.m_DesiredRecord.m_CacheResult, 0);
    EXPECT_FLOAT_EQ(logger.m_DesiredRecord.m_ZelkSettings.RateZELK, 10.0f);

    EXPECT_EQ(logger.m_SensorDetect.GetSize(), SENSOR_DETECT_CHANNELS);
    EXPECT_EQ(logger.GetReadingTextCount(), READING_TEXT_COUNT);
    EXPECT_EQ(logger.m_ReadIntervals[15].IntervalStructIter, 0u);
}

// A refused post returns 0 and leaves the pending flag at 0, so nothing is left over for a worker
// that starts later.
TEST(Logger, PostRequest_RefusedBeforeTheWorkerRunsAndWhilePending)
{
    CLogger logger;
    EXPECT_EQ(logger.PostRequest(REQUEST_COLLECT_DATA), 0);
    EXPECT_EQ(logger.m_Request.m_bRequestPending.load(), 0);
    // Set by hand with no thread behind it, so nobody takes the request and it stays pending for
    // the next check.
    logger.m_bWorkerRunning = 1;
    EXPECT_EQ(logger.PostRequest(REQUEST_COLLECT_DATA), 1);
    EXPECT_EQ(logger.PostRequest(REQUEST_CONNECT), 0);
    // Still the code of the first post; the refused REQUEST_CONNECT must not overwrite it.
    EXPECT_EQ(logger.m_Request.m_nRequestCode.load(), 4u);
    EXPECT_EQ(logger.m_Request.m_bRequestPending.load(), 1);
}

// Record, mask and request code belong together. A refused post must change none of them, or the
// worker would send one record under the mask of another.
TEST(Logger, PostCustomRequest_KeepsThePendingRecordAndMask)
{
    CLogger logger;
    CLoggerRecord first, second;
    first.SerialNumber = L"first";
    second.SerialNumber = L"second";
    EXPECT_EQ(logger.PostCustomRequest(&first, UPLOAD_RADIO), 0);
    EXPECT_EQ(logger.GetUploadRecord(), nullptr);
    logger.m_bWorkerRunning = 1;
    EXPECT_EQ(logger.PostCustomRequest(&first, UPLOAD_RADIO), 1);
    EXPECT_EQ(logger.m_Request.m_nRequestCode.load(), 0x400u);
    EXPECT_EQ(logger.PostCustomRequest(&second, UPLOAD_CUSTOM_UNITS), 0);
    // The worker gets its own copy of the first record (the page's may go away at once).
    ASSERT_NE(logger.GetUploadRecord(), nullptr);
    EXPECT_NE(logger.GetUploadRecord(), &first);
    EXPECT_EQ(logger.GetUploadRecord()->SerialNumber, L"first");
    EXPECT_EQ(logger.GetUploadMask(), 0x40u);
}

// The label "unsup" is a special case: UnitName and QuantityName replace it with "Label", while
// SensorUnitNames passes it on unchanged. With an ordinary label, UnitName returns that label,
// here even for unit index 3.
TEST(Logger, UnitLookups_UseTheCurrentCustomLabel)
{
    CLogger logger;
    logger.m_CurrentRecord.m_CustomUnits.m_Label = L"unsup";
    EXPECT_EQ(logger.UnitName(6, 0), L"Label");
    EXPECT_EQ(logger.QuantityName(6), L"Label");
    CCalibrationRecord cal;
    cal.UnitsType = 6;
    CString q, in, out;
    logger.SensorUnitNames(cal, q, in, out);
    EXPECT_EQ(q, L"Custom");
    EXPECT_EQ(in, L"unsup");
    EXPECT_EQ(out, L"unsup");
    logger.m_CurrentRecord.m_CustomUnits.m_Label = L"kg";
    EXPECT_EQ(logger.UnitName(6, 3), L"kg");
}

// The factor is not part of the calibration record but comes from the current record: 2.0 times
// LinearCal 1.0 with zero 0.0 gives 2.0, and the factor 4.0 makes it 8.0.
TEST(Logger, CustomCalibration_TakesTheCurrentFactor)
{
    CLogger logger;
    logger.m_CurrentRecord.m_CustomUnits.m_Factor = 4.0f;
    CCalibrationRecord cal;
    cal.EnableEng = 1;
    cal.LinearCal = 1.0f;
    cal.LinearZero = 0.0f;
    cal.EnableUnits = 1;
    cal.UnitsType = 6;
    EXPECT_DOUBLE_EQ(logger.CalibrateLinear(cal, 2.0), 8.0);
}

// Reading outside the array gives an empty text and does not enlarge it: after the read at 500 the
// count still ends at 172, just enough for the write at index 171. A write at -1 is ignored.
TEST(Logger, ReadingTexts_OutsideTheArray)
{
    CLogger logger;
    EXPECT_EQ(logger.GetReadingText(-1), L"");
    EXPECT_EQ(logger.GetReadingText(500), L"");
    logger.SetReadingText(-1, L"x");
    logger.SetAllReadingTexts(L"--");
    EXPECT_EQ(logger.GetReadingText(169), L"--");
    logger.SetReadingText(171, L"12.5");
    EXPECT_EQ(logger.GetReadingTextCount(), 172);
    EXPECT_EQ(logger.GetReadingText(171), L"12.5");
}

TEST(Logger, ParseNodeIdent_NullNodeIsRefused)
{
    const CLogger logger;
    // The null node alone must be enough for the result 0, whatever the text says.
    EXPECT_EQ(logger.ParseNodeIdent(nullptr, L"x,55?00010~AAAAAAAA|BBBBBBBB$000009^12345[L]", -1), 0);
}
