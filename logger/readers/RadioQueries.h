#pragma once
// The questions the settings readers put to a logger's radio module through the logger: command mode ("AT 1",
// "AT 0"), presence ("XBEE 2"), encryption ("AT EE"), power level ("AT PL"), retries ("AT RR") and the module's own
// identification ("XINIT -2"). Each is one exchange over the CSerial, blocking, worker thread; results as the
// connected-logger object's methods of the same names give them. A reply is taken up to its first CR or LF (at most
// 100 characters) and split at commas; a field counts only when a comma follows it.

#include "comm/Serial.h"
#include "platform/String.h"

namespace readers {

int SetRadioCommandMode(CSerial& serial, int on);        ///< 1 answered; 0 (after 100 ms) not
int ReadRadioPresent(CSerial& serial);                   ///< 1 a module answers, 2 none, 0 no reply or no comma
int ReadRadioEncryption(CSerial& serial, int field);     ///< field 3 (kind 1) or 1 (kind 2): 1 on, 0 off, 2 unknown
int ReadRadioPowerLevel(CSerial& serial, int field);     ///< field 3 (kind 1) or 1 (kind 2): 0-4, -1 unknown
int ReadRadioRetries(CSerial& serial);                   ///< 0-9, -1 unknown
int ReadRadioModuleInfo(CSerial& serial, CString& text); ///< module number with its text, or -1

/// Field index (counted from 0) of the answers of module kind 1 and of kind 2.
constexpr int kRadioFieldKind1 = 3;
constexpr int kRadioFieldKind2 = 1;

} // namespace readers
