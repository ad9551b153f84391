#pragma once
// The firmware comparisons: which command set, record layout or status read a logger's firmware takes. Pure
// functions; any thread.

/// Firmware versions travel as single-precision floats ("3.03" read from a logger is 3.0299999714f) and thresholds are
/// doubles; the version is widened to double before the comparison, so a logger that reports 3.03 is below 3.03 (and
/// one that reports 3.09 is not above 3.09). Loggers configured before hold their bytes in the layout this gives.
/// A rule that compares in single precision narrows its threshold first: FirmwareBelow(f, static_cast<float>(t)).
inline bool FirmwareBelow(float fFirmware, double dThreshold)
{
    return static_cast<double>(fFirmware) < dThreshold;
}
inline bool FirmwareAbove(float fFirmware, double dThreshold)
{
    return static_cast<double>(fFirmware) > dThreshold;
}

/// Firmware above this answers the combined status ("LS"); 3.09 itself is read field by field from RAM.
constexpr double kCombinedStatusFirmware = 3.09;
