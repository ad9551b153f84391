// Remote loggers behind the radio hub: the destination of the hub's module, the wake handshake and its poll packet,
// the "C" probes and the signal strength of the remote node.

#include <cctype>
#include <cstring>
#include <cwctype>

#include "logger/Logger.h"
#include "logger/RadioReplies.h"
#include "platform/Clock.h"

namespace radio {

namespace {

// Talks to the radio module and the remote node through the serial object of the CLogger it is
// given, waiting for answers in short timed windows. SetRadioDestination sets the address the
// module sends to, while ProbeWake, SendPollPacket and ProbeConnect each send something and then
// wait in Listen. Listen passes upper-cased chunks to a small scan function whose first nonzero
// result becomes the answer; 0 means silence or a stop. The stop flag m_bStop of the serial object
// ends the listening and is checked before each module command sent through Ok.
constexpr int kAddressDigits = 8;
constexpr DWORD kProbeWindowMs = 20;
constexpr DWORD kPollWindowMs = 2000;
constexpr int kReplyChars = 6;
constexpr int kRemoteReplyMs = 1200;

// Reads what arrives within ms, handing each chunk (upper-cased) to scan until it returns nonzero.
template <typename Scan> int Listen(CLogger& logger, DWORD ms, Scan scan)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // present count of 0x10 give 32 ms.
    while (GetTickCount() - start < ms && !logger.m_Serial.m_bStop) {
        char chunk[256];
        const int n = logger.m_Serial.ReadSerialData(chunk, 0);
        if (n <= 0) {
            Sleep(1);
            continue;
        }
        // The length is given explicitly, so zero bytes in the received data do not cut the chunk
        // short.
        std::string text(chunk, static_cast<size_t>(n));
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (const int r = scan(text))
            return r;
    }
    return 0;
}

// Up to six characters from position i on, stopping before CR or LF.
CString ReplyFrom(const std::string& chunk, size_t i)
{
    CString out;
    // Only this chunk is looked at, so the text is shorter than six characters when the chunk or
    // the line ends earlier.
    for (size_t k = i; k < chunk.size() && k < i + kReplyChars && chunk[k] != '\r' && chunk[k] != '\n'; ++k)
        out += static_cast<wchar_t>(static_cast<unsigned char>(chunk[k]));
    return out;
}

// The value of the leading hexadecimal digits of text, at most maxDigits of them; digits gets their count.
DWORD HexPrefix(const CString& text, int maxDigits, int& digits)
{
    DWORD v = 0;
    digits = 0;
    // The scan ends at the first character that is no hexadecimal digit: "2F" CR gives 47 with
    // digits 2. A count of 0 lets the caller tell "no number" from the number 0. Up to eight
    // digits fit the 32-bit result.
    for (int i = 0; i < text.GetLength() && digits < maxDigits && std::iswxdigit(text[i]); ++i, ++digits) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(text[i]));
        v = v * 16 + static_cast<DWORD>(c <= L'9' ? c - L'0' : c - L'A' + 10);
    }
    return v;
}

DWORD HexValue(const CString& text)
{
    int digits = 0;
    return HexPrefix(text, kAddressDigits, digits);
}

// The command is noted in m_strCmd even when a stop keeps it from being sent. The reply text is
// discarded; only success counts.
bool Ok(CLogger& logger, const CString& command, int addCR)
{
    CString reply;
    logger.m_strCmd = command;
    return !logger.m_Serial.m_bStop && logger.m_Serial.CmdSendRemoteXbee(command, &reply, addCR) != 0;
}

} // namespace

bool IsRadioAddressHalf(const CString& half)
{
    // The exact length comes first, so the loop's indexes are valid. "0013A200" passes, while
    // "13A200" is refused although its value is the same.
    if (half.GetLength() != kAddressDigits)
        return false;
    for (int i = 0; i < kAddressDigits; ++i)
        if (!((half[i] >= L'0' && half[i] <= L'9') || (half[i] >= L'A' && half[i] <= L'F') ||
              (half[i] >= L'a' && half[i] <= L'f')))
            return false;
    return true;
}

int SetRadioDestination(CLogger& logger, const CString& high, const CString& low)
{
    // Whatever remote.ini or a radio reply held, only a plain address reaches the module's command line.
    if (!IsRadioAddressHalf(high) || !IsRadioAddressHalf(low))
        return 0;
    logger.PauseUnlessStopped(100);
    // "+++" switches the module to command mode. It goes out without CR and with a pause on both
    // sides, because the module recognises it only when it stands alone.
    if (!Ok(logger, CString(L"+++"), 0))
        return 0;
    logger.PauseUnlessStopped(100);
    // The order matters: both address halves are set before ATWR stores them and ATAC applies
    // them, and ATCN comes last because it leaves command mode. The first command that fails ends
    // the sequence with 0.
    for (const CString& c :
         {CString(L"ATDH ") + high, CString(L"ATDL ") + low, CString(L"ATWR"), CString(L"ATAC"), CString(L"ATCN")})
        if (!Ok(logger, c, 1))
            return 0;
    return 1;
}

std::string BuildPollPacket(const CString& hubHigh, const CString& hubLow, const CString& nodeHigh,
                            const CString& nodeLow)
{
    std::string packet = "**\x10";
    unsigned sum = 0;
    for (const CString* half : {&hubHigh, &hubLow, &nodeHigh, &nodeLow}) {
        const DWORD v = HexValue(*half);
        // The highest byte goes first: "0013A200" becomes 00 13 A2 00 and adds 0xB5 to the sum.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const unsigned char b = static_cast<unsigned char>(v >> shift);
            packet += static_cast<char>(b);
            sum += b;
        }
    }
    // The check byte is the low byte of the sum over the 16 address bytes; the three leading bytes
    // are not part of it. A sum of 0x1B5 is sent as 0xB5.
    packet += static_cast<char>(sum & 0xFF);
    return packet;
}

int ProbeWake(CLogger& logger, CString& reply)
{
    logger.m_Serial.SendCmdStrFast(CString(L"X"), 0, 0);
    logger.PauseUnlessStopped(10);
    // Whichever of "X" and "A" comes first in a chunk decides. reply is written only for "A";
    // after "X" or silence it keeps its old content.
    const int r = Listen(logger, kProbeWindowMs, [&](const std::string& chunk) {
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (chunk[i] == 'X')
                return static_cast<int>('X');
            if (chunk[i] == 'A') {
                reply = ReplyFrom(chunk, i);
                return static_cast<int>('A');
            }
        }
        return 0;
    });
    if (r == 'X') {
        // The rest of the input is dropped before "XXX" goes out, so that it is not taken for the
        // answer to a later command.
        logger.m_Serial.ClearRxBuffer();
        logger.PauseUnlessStopped(50);
        logger.m_Serial.SendCmdStrFast(CString(L"XXX"), 0, 0);
    }
    return r;
}

int ScanPollChunk(const std::string& chunk, bool& starOpen, CString& reply)
{
    for (size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        // "R" or "A" ends the scan at once, even when a star is open, and reply takes the text
        // from that letter on.
        if (c == 'R' || c == 'A') {
            reply = ReplyFrom(chunk, i);
            return c;
        }
        if (c != '*')
            continue;
        if (!starOpen) {
            starOpen = true;
        } else {
            starOpen = false;
            // The test for i > 0 keeps the look back inside this chunk. "**" gives '*', while in
            // "*1*" the second star only closes the pair and the scan goes on.
            if (i > 0 && chunk[i - 1] == '*')
                return '*';
        }
    }
    return 0;
}

int SendPollPacket(CLogger& logger, const CRemoteNodeRecord* node, CString& reply)
{
    logger.m_strCmd = L"**";
    const CRadioNetworkRecord& hub = logger.m_CurrentRecord.m_Radio;
    // Without a node nothing is sent, and the result is the same 0 as for silence.
    if (node == nullptr)
        return 0;
    const std::string packet = BuildPollPacket(hub.xBeeBaseSerialNumHigh, hub.xBeeBaseSerialNumLow,
                                               node->RemoteSerialNumHigh, node->RemoteSerialNumLow);
    logger.PauseUnlessStopped(200);
    // The address bytes may be zero, so the packet goes out with its size and not as
    // zero-terminated text.
    logger.m_Serial.TransmitStr(packet.data(), static_cast<int>(packet.size()));
    logger.PauseUnlessStopped(200);
    // Kept outside the scan function so that an open star carries over from one chunk to the next.
    bool starOpen = false;
    return Listen(logger, kPollWindowMs,
                  [&](const std::string& chunk) { return ScanPollChunk(chunk, starOpen, reply); });
}

int ProbeConnect(CLogger& logger)
{
    // Any received byte counts as an answer below, so old input has to go before "C" is sent.
    logger.m_Serial.ClearRxBuffer();
    logger.PauseUnlessStopped(100);
    logger.m_Serial.SendCmdStr(CString(L"C"), 0, 0);
    return Listen(logger, kProbeWindowMs, [](const std::string& chunk) { return chunk.empty() ? 0 : 1; });
}

int ReadRemoteSignalStrength(CLogger& logger, int& rssi)
{
    logger.PauseUnlessStopped(100);
    if (logger.m_Serial.m_bStop || !logger.m_Serial.CmdSendRemoteXbee(CString(L"+++"), &logger.m_strReply, 0))
        return 0;
    logger.PauseUnlessStopped(100);
    CString reply;
    if (!logger.m_Serial.CmdSendNoEcho(CString(L"AT DB"), &reply, kRemoteReplyMs))
        return 0;
    int digits = 0;
    const int v = static_cast<int>(HexPrefix(reply, 2, digits));
    if (digits == 0)
        return 0;
    // The module gives the strength as a positive hexadecimal number without its minus sign: "2F"
    // becomes -47. rssi is set before "AT CN" is sent, so it can hold the new value even when the
    // result is 0.
    rssi = -v;
    CString end;
    return logger.m_Serial.CmdSendNoEcho(CString(L"AT CN"), &end, kRemoteReplyMs) ? 1 : 0;
}

void CleanNodeTexts(CRemoteNodeRecord& node)
{
    for (CString* text : {&node.Label, &node.SerialNum, &node.m_strExtra, &node.RemoteSerialNumHigh,
                          &node.RemoteSerialNumLow, &node.DownloadTime}) {
        CString clean;
        // Control characters such as CR, LF and tab are dropped, and so is 0x7F; blanks and
        // characters above 0x7F stay.
        for (int i = 0; i < text->GetLength(); ++i)
            if ((*text)[i] >= 0x20 && (*text)[i] != 0x7F)
                clean += (*text)[i];
        *text = clean;
    }
}

} // namespace radio
