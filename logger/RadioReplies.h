#pragma once
// The radio exchanges of the worker: the logger's radio parameter reports ("AT 2", "AT 2 1"), the radio network
// commands' replies (ping lines, "XSYNC 2", "XKEY 0", "XKEY") and the hub's own radio module in AT command mode.
//
// Reply fields: field 0 is the echo (or, in a report line, the text before its first comma); field n is the text
// between the n-th and the (n+1)-th comma and counts only when that comma is there. Numbers are read from their
// leading digits (none reads as 0). Everything here runs on the worker thread; every pause ends early once the stop
// flag is set.

#include <string>

#include "platform/String.h"

class CLogger;

namespace radio {

/// Results of the report line parsers.
constexpr int kLineBad = 0;
constexpr int kLineComplete = 1;
constexpr int kLineMore = 2;

/// Field n of a comma-separated line; false unless the comma after it is there.
bool Field(const std::string& line, int n, std::string& out);
/// Leading decimal digits (none: 0).
int LeadingNumber(const std::string& text);

/// One line of the report of "AT 2" (the text between "*" and CR). network: the radio network report (up to 50
/// entries, m_xbeeAnswers left alone) rather than the logger radio report (up to 25, one answer line per entry).
/// Stores the values into the current record's radio settings; sends the closing commands after the last entry.
int ParseReportLine(CLogger& logger, const std::string& line, bool network);
/// One line of the report of "AT 2 1"; after the last acknowledgement the defaults are committed on the logger.
int ParseDefaultsLine(CLogger& logger, const std::string& line);

/// A ping line (the text between "*" and CR): 1 parsed (and "P" sent with a 1000 ms pause when the last number is
/// below 10), 0 too few fields (what was read stays stored).
int ParsePingLine(CLogger& logger, const std::string& line);
/// The reply of "XSYNC 2", "XKEY 0" and "XKEY": 1 parsed, 0 not ("?", missing fields).
int ParseSyncReply(CLogger& logger, const std::string& reply);
int ParseKeyCodeReply(CLogger& logger, const std::string& reply);
int ParseKeyStatusReply(CLogger& logger, const std::string& reply);

/// The reply with everything but letters and digits removed.
CString KeepLettersAndDigits(const CString& reply);
/// The hub's module in AT command mode: reads its parameters into the current record (correcting RR and D5 unless
/// skipCorrections), 1 every step answered, 0 not. List: one answer line per query of the module family's list.
int ReadHubRadioParameters(CLogger& logger, bool skipCorrections);
int ListHubRadioParameters(CLogger& logger);

} // namespace radio

class CRemoteNodeRecord;

namespace radio {

/// True for a radio address half the hub's module may be sent: exactly eight hexadecimal digits, nothing else.
bool IsRadioAddressHalf(const CString& half);
/// Points the hub's module at high:low ("+++", "ATDH", "ATDL", "ATWR", "ATAC", "ATCN", each acknowledged with "OK").
/// 0 at the first step that fails; 0 before anything is sent when either half is not eight hexadecimal digits.
int SetRadioDestination(CLogger& logger, const CString& high, const CString& low);
/// The 20 bytes of the poll packet (without its CR): "**", 0x10, hub serial high and low, node address high and low
/// (each most significant byte first), the sum of the 16 address bytes.
std::string BuildPollPacket(const CString& hubHigh, const CString& hubLow, const CString& nodeHigh,
                            const CString& nodeLow);
/// One wake probe: 'X' busy (then "XXX" sent), 'A' acknowledged (reply: up to six characters from the 'A'), 0 none.
int ProbeWake(CLogger& logger, CString& reply);
/// One poll packet for node (the worker's copy; 0 without one): 'R', 'A' (reply as for the wake probe), '*' (a pair of
/// adjacent stars), 0.
int SendPollPacket(CLogger& logger, const CRemoteNodeRecord* node, CString& reply);
/// Scans one chunk of a poll reply; starOpen/afterStar carry the open star pair across chunks. 'R', 'A', '*' or 0.
int ScanPollChunk(const std::string& chunk, bool& starOpen, CString& reply);
/// One "C" probe: 1 when anything answered within 20 ms, 0 on silence.
int ProbeConnect(CLogger& logger);
/// "AT DB" of the hub's module: rssi := minus the value; 1 ok, 0 not.
int ReadRemoteSignalStrength(CLogger& logger, int& rssi);
/// Removes control characters (below 0x20 and 0x7F) from the texts a radio reply filled into node.
void CleanNodeTexts(CRemoteNodeRecord& node);

} // namespace radio
