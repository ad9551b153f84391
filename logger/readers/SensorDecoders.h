#pragma once
// The decoders of the sensor records of the sensor-configuration pages: one common procedure driven by a field table
// per decoder (offset, width, field, limit and replacement, in decode order), plus the few rules that no table can
// say (which kinds a decoder takes, how the kind byte is corrected, when the reading is in engineering units).
//
// Each decoder takes the record's bytes and how many of them lie inside the page, creates one sensor or node object,
// replaces every value outside its limit (a record is never refused for a bad value; NaN and infinities count as out
// of range), and appends it and a working copy to the context's lists, or counts the record as a null configuration,
// or drops it. Result: 1 when the record was handled, 0 when memory ran out, a count went below 0 or no node was made.
// Pure apart from the lists and counts of the context; worker thread.

#include <cstddef>

#include "logger/readers/ReaderContext.h"
#include "model/SensorRecord.h"
#include "platform/WinTypes.h"

namespace readers {

/// The kind byte's offset in every sensor record.
constexpr int kKindByteOffset = 61;

int DecodeVWSensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeVQ3930Sensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeVQ3460Sensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeTiltSensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeZELKSensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int Decode420Sensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeTiltNode(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeTiltNodeVQ3810(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeThermarrayNode(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodePressureNode(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeCustomNode(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeModBusNode(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeStrainSensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);
int DecodeAcousticSensor(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);

/// The single-channel logger's calibration block (48 bytes from EEPROM 432): the calibration of a VW record at the
/// same offsets without PolyD, with the same limits, into s; EngUnitsOutput follows EnableEng.
void DecodeCalibrationBlock(const CReaderContext& ctx, const BYTE* pBlock, size_t nLength, CSensorRecord& s);

/// A record decoder's signature (the sensor page reader's dispatch table holds them).
using RecordDecoder = int (*)(const CReaderContext& ctx, const BYTE* pRecord, size_t nLength);

} // namespace readers
