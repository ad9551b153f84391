// Memory download and memory dumps in the worker: pointers, CSV header and channel table, page blocks, alarm log,
// closing the files; the single-channel and page dumps; the page-count read.
//
// Not built yet: each step closes the progress window and reports the result its operation gives when the memory
// cannot be read, and goes back to idle (or reconnects where its operation does). No file is written.

#include "logger/CommWorker.h"

namespace {

constexpr WPARAM kStatusResult = 30;
constexpr WPARAM kStatusCloseProgress = 33;
constexpr LPARAM kResultPointersNotRead = 7;
constexpr LPARAM kResultDownloadError = 8;
constexpr LPARAM kResultDumpAddresses = 17;
constexpr LPARAM kResultDumpClockRam = 18;
constexpr LPARAM kResultDumpEeprom = 19;
constexpr LPARAM kResultDumpRam = 21;
constexpr LPARAM kResultDumpSettings = 22;
constexpr LPARAM kResultDumpFileWrite = 23;

} // namespace

void CCommWorker::DownloadStart()
{
    Post(kStatusCloseProgress, 0);
    Post(kStatusResult, kResultPointersNotRead);
    m_nNextState = STATE_IDLE;
}

void CCommWorker::ReadNextBlock()
{
    Post(kStatusCloseProgress, 0);
    Post(kStatusResult, kResultDownloadError);
    m_nNextState = STATE_IDLE;
}

void CCommWorker::DownloadAlarmLog()
{
    Post(kStatusCloseProgress, 0);
    Post(kStatusResult, kResultDownloadError);
    m_nNextState = STATE_IDLE;
}

void CCommWorker::DownloadClose()
{
    m_nNextState = STATE_IDLE;
}

void CCommWorker::DumpStep(int state)
{
    LPARAM result = kResultDumpFileWrite;
    int next = STATE_IDLE;
    switch (state) {
    case STATE_DUMP_SINGLE:
        result = kResultDumpAddresses;
        next = STATE_RESET;
        break;
    case STATE_DUMP_CLOCK_RAM:
        result = kResultDumpClockRam;
        next = STATE_RESET;
        break;
    case STATE_DUMP_EEPROM:
        result = kResultDumpEeprom;
        next = STATE_RESET;
        break;
    case STATE_DUMP_CPU_RAM:
        result = kResultDumpRam;
        next = STATE_RESET;
        break;
    case STATE_PAGE_DUMP_RAM_HEAD:
        result = kResultDumpAddresses;
        break;
    case STATE_PAGE_DUMP_EEPROM:
    case STATE_PAGE_DUMP_INFO:
        result = kResultDumpSettings;
        break;
    case STATE_PAGE_DUMP_PADDING:
    case STATE_PAGE_DUMP_FLASH:
        next = STATE_READ_SETTINGS;
        break;
    default:
        break;
    }
    Post(kStatusCloseProgress, 0);
    Post(kStatusResult, result);
    m_nNextState = next;
}

int CCommWorker::CreateDumpFile()
{
    return 0;
}

void CCommWorker::PageCountStep()
{
    m_nNextState = STATE_IDLE;
}
