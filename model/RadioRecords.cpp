/*
 * Fills in the text defaults of radio and remote-node records and decides which members survive an
 * assignment. Assigning over a record in use replaces its settings, while what belongs to the
 * target itself, such as its status block, stays put.
 */
#include "model/RadioRecords.h"

CRadioNetworkRecord::CRadioNetworkRecord()
{
    m_strDeviceCode = _T(" ");
    xBeeBaseSerialNumHigh = _T("00000000");
    xBeeBaseSerialNumLow = _T("00000000");
    xBeeVQLinkLogAddrHigh = _T("00000000");
    xBeeVQLinkLogAddrLow = _T("00000000");
    m_strEncryptionKey = _T("0000000000000000");
}

CRadioNetworkRecord::CRadioNetworkRecord(const CRadioNetworkRecord& src) : CRadioNetworkRecord()
{
    *this = src;
}

CRadioNetworkRecord& CRadioNetworkRecord::operator=(const CRadioNetworkRecord& src)
{
    if (this == &src) {
        return *this;
    }
    const BYTE region = m_byRadioOption;
    const int operation = RadioOperationCode;
    // Copies the whole settings block, region and operation code included, so both are saved
    // before it and put back after. A member added to that block is copied without a change here.
    CRadioSettingsFields::operator=(src);
    m_byRadioOption = region;
    RadioOperationCode = operation;
    return *this;
}

CRemoteNodeRecord::CRemoteNodeRecord()
{
    RemoteSerialNumHigh = _T("00000000");
    RemoteSerialNumLow = _T("00000000");
}

// Copies member by member, so a new member is left out until it is added here.
CRemoteNodeRecord& CRemoteNodeRecord::operator=(const CRemoteNodeRecord& src)
{
    if (this == &src) {
        return *this;
    }
    LoggerID = src.LoggerID;
    RemoteSerialNumHigh = src.RemoteSerialNumHigh;
    RemoteSerialNumLow = src.RemoteSerialNumLow;
    SerialNum = src.SerialNum;
    DownloadTime = src.DownloadTime;
    Label = src.Label;
    m_strExtra = src.m_strExtra;
    m_nRssi = src.m_nRssi;
    ConSuccess = src.ConSuccess;
    m_bMerged = src.m_bMerged;
    m_nFoundState = src.m_nFoundState;
    NetID = src.NetID;
    AutoDownload = src.AutoDownload;
    return *this;
}
