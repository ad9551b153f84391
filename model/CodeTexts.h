#pragma once
// Texts of the numeric codes the program shows and files (device types, error bits, configuration corruption codes,
// radio modules, durations, large numbers) and the parser of a remote radio node's identification reply.
// Lookups never fail: a code outside a table gets the table's fallback text. Stateless: any thread may call them.

#include "platform/String.h"
#include "platform/WinTypes.h"

class CRemoteNodeRecord;

class CCodeTexts {
public:
    /// Model name of a LoggerDeviceType ("VQ3520" ...); "Unknown" outside 0-27.
    static CString DeviceTypeName(int type);
    /// Device type that a node reply's hardware code (two hexadecimal digits) stands for; 0 for any other code.
    static int DeviceTypeFromHardwareCode(int code);

    /// The text of error code `code` when bit number `code` of the 32-bit error word is set, else empty. A 32-bit
    /// word has no bit 32 or above (nor a negative bit), so such codes give an empty text, never a shifted word.
    static CString LoggerErrorText(DWORD errorWord, int code);
    /// The table text of an error code (0-58), "Unknown Error" for any other code, whatever word holds it.
    static CString LoggerErrorName(int code);
    /// Text of a sensor configuration corruption code; "Unknown config error" outside the table.
    static CString ConfigErrorText(int code);

    /// Long name of a radio module code; "Unknown Module" outside the table.
    static CString RadioModuleName(int code);
    /// Long (shortName FALSE) or short name of the module code's low 8 bits and its list index into index; for an
    /// unknown code the code in decimal and index 0.
    static CString RadioModuleNameIndex(int code, int& index, BOOL shortName);

    /// The largest unit (days 3, hours 2, minutes 1, seconds 0) that divides seconds exactly, the number of those
    /// units ("%d") and the unit word (" days ", " hours ", " minutes ", " seconds ").
    static void DurationText(int seconds, int& unitIndex, CString& number, CString& word);
    /// Decimal text with thousands separators: 1234567 gives "1,234,567", -1234 gives "-1,234".
    static CString ThousandsText(int n);
    /// Duration of count repeats of an interval (0:0:0 is one day) as "%D days %H hrs %M min %S sec" and the shortest
    /// forms, and the amount accumulated at rate per day over it ("%.3f" with "micrometers" below 0.001, else
    /// "milimeters"). An interval with hours above 24, minutes or seconds above 59, or a negative part gives amount
    /// "Error" and unit " " and leaves duration unchanged; a non-finite amount gives "Error" and " " too.
    static void DurationAmountText(signed char hours, signed char minutes, signed char seconds, DWORD count, float rate,
                                   CString& duration, CString& amount, CString& amountUnit);

    /// Parses a node's identification reply ("...,HH?SSSSS~HHHHHHHH|LLLLLLLL$NNNNNN^xxxxx[label]{") into node.
    /// Returns 1 when everything up to the "[" field was complete (then ConSuccess and m_bMerged are set to 0),
    /// else 0; fields stored before a failure stay in the record. An override of 0 or more replaces the serial
    /// number when the reply carries "{".
    static int ParseNodeIdent(CRemoteNodeRecord& node, CString reply, int serialOverride);
};
