/*
 * Checks the defaults of the radio network and remote node records, and which members of the
 * network record an assignment copies. Settings follow the source, while the state of the last
 * radio query and operation stays with the target.
 */
#include <gtest/gtest.h>

#include "model/RadioRecords.h"

TEST(RadioNetworkRecord, Construction_GivesTheDefaults)
{
    const CRadioNetworkRecord r;
    EXPECT_EQ(r.NetworkID, 32767);
    // The cast compares bit patterns: a signed 32-bit member holding these bits would be negative
    // and fail a plain comparison with the unsigned constant.
    EXPECT_EQ(static_cast<DWORD>(r.HP900MaskLow), 0xFFF7FFFFu);
    EXPECT_EQ(r.HP900MaskHigh, -1);
    EXPECT_EQ(r.HP900FreqHigh, -1);
    EXPECT_EQ(r.HP900FreqLow, -1);
    EXPECT_EQ(r.XBP24Freq, 12);
    EXPECT_EQ(r.ModuleType, 1);
    EXPECT_EQ(r.m_byFoundModuleType, 1);
    EXPECT_EQ(r.Mask868, 0x3FFFFFFF);
    EXPECT_EQ(r.MinChannels868, 2);
    EXPECT_EQ(r.HP900MinChannels, 25);
    EXPECT_EQ(r.RetryNum, 2);
    EXPECT_EQ(r.PowerLevel, 4);
    EXPECT_EQ(r.MultiTransmit, 3);
    EXPECT_EQ(r.DelaySlot, 5);
    EXPECT_EQ(r.NetHops, 7);
    EXPECT_EQ(r.CharTimeOut, 5);
    EXPECT_EQ(r.APIMode, 1);
    EXPECT_EQ(r.TXOptions, 0x28);
    EXPECT_EQ(r.xBeeRetryRetry, -1);
    EXPECT_EQ(r.xBeeValidEncryptionKeyDetected, 0xFF);
    EXPECT_EQ(r.xBeeModuleDetected, 2);
    EXPECT_EQ(r.m_byRadioOption, 0xFF);
    EXPECT_EQ(r.RadioOperationCode, 1);
    // The default is one space, not an empty text, so IsEmpty cannot tell whether a code has been
    // read.
    EXPECT_EQ(r.m_strDeviceCode, L" ");
    EXPECT_EQ(r.m_strEncryptionKey, L"0000000000000000");
    EXPECT_EQ(r.xBeeBaseSerialNumLow, L"00000000");
    EXPECT_EQ(r.xBeeVQLinkLogAddrHigh, L"00000000");
}

// The source gets a non-default value in every member checked, so a default found in dst means
// kept and a source value means copied.
TEST(RadioNetworkRecord, Assignment_KeepsStatusBlockRegionAndOperationCode)
{
    CRadioNetworkRecord src;
    src.m_nQueryResult = 1;
    src.m_nQueryState = 1;
    src.m_nOperationCount = 5;
    src.m_nOperationResult = 2;
    src.m_nCodeReadStatus = 1;
    src.m_strDeviceCode = L"ABC";
    src.m_byRadioOption = 2;
    src.RadioOperationCode = 9;
    src.xBeeTxSlot = 4;
    src.xBeeSyncBaseSerialNumLow[3] = 0xAB;
    src.xBeeBaseSerialNumHigh = L"0013A200";
    src.m_strEncryptionKey = L"1234567890ABCDEF";
    src.xBeeAutoUpdateBaseAddr = 1;
    src.xBeeRFfreq = 868.0f;

    // A fresh target, so the kept members must show construction defaults: a space for the device
    // code, 0xFF for the radio option and 1 for the operation code.
    CRadioNetworkRecord dst;
    dst = src;
    EXPECT_EQ(dst.m_nQueryResult, 0);
    EXPECT_EQ(dst.m_nQueryState, 0);
    EXPECT_EQ(dst.m_nOperationCount, 0);
    EXPECT_EQ(dst.m_nOperationResult, 0);
    EXPECT_EQ(dst.m_nCodeReadStatus, 0);
    EXPECT_EQ(dst.m_strDeviceCode, L" ");
    EXPECT_EQ(dst.m_byRadioOption, 0xFF);
    EXPECT_EQ(dst.RadioOperationCode, 1);
    EXPECT_EQ(dst.xBeeTxSlot, 4);
    EXPECT_EQ(dst.xBeeSyncBaseSerialNumLow[3], 0xAB);
    EXPECT_EQ(dst.xBeeBaseSerialNumHigh, L"0013A200");
    EXPECT_EQ(dst.m_strEncryptionKey, L"1234567890ABCDEF");
    EXPECT_EQ(dst.xBeeAutoUpdateBaseAddr, 1);
    EXPECT_FLOAT_EQ(dst.xBeeRFfreq, 868.0f);
}

// An unset address half is the text "00000000" while an unset SerialNum is empty, so the two need
// different tests for "not set". The unset NetID is -1, unlike the 32767 of the network record.
TEST(RemoteNodeRecord, Construction_GivesTheDefaults)
{
    const CRemoteNodeRecord r;
    EXPECT_EQ(r.LoggerID, 0);
    EXPECT_EQ(r.RemoteSerialNumHigh, L"00000000");
    EXPECT_EQ(r.RemoteSerialNumLow, L"00000000");
    EXPECT_TRUE(r.SerialNum.IsEmpty());
    EXPECT_EQ(r.NetID, -1);
    EXPECT_EQ(r.ConSuccess, 0);
    EXPECT_EQ(r.AutoDownload, 0);
}
