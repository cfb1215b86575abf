// The recording receiver, a gpstmc.dll for tests only: it answers the nine
// receiver calls with scripted results and journals every call.
//
// Journal: one line per call, "<microseconds> <function> <arg> ...", the time
// from the performance counter (comparable across processes), pointers in hex.
// It is kept in memory and, when RECORDING_RECEIVER_JOURNAL names a file, appended
// there too, so that a test can read what another process did.
//
// Script: named numbers and texts. Set them in-process with the functions
// below, or in a file named by RECORDING_RECEIVER_SCRIPT ("Key=value" lines, texts
// in UTF-8), which is read again at every call, so a test can change the
// answers while another process runs. The file wins over in-process values.
//
// Numbers (0 unless scripted): InitResult, UninitResult, ControlTunerResult,
// SetParamResult, TunerFrequency (written only when scripted), RdsHealth,
// StationResult, StationValue (written only when scripted), RadiotextResult,
// TimeResult, TimeYear, TimeMonth, TimeDay, TimeHour, TimeMinute, TimeOffset
// (the record is written only when TimeResult is scripted), TextUnterminated
// (nonzero: the texts fill the whole 256-unit buffer with no terminator).
// Texts (written into the caller's buffer only when scripted, whatever the
// result): StationName, Radiotext.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void __stdcall RecordingReceiver_Reset(void);
void __stdcall RecordingReceiver_SetNumber(const char *key, int32_t value);
void __stdcall RecordingReceiver_SetText(const char *key, const wchar_t *text);
// Copies the journal, zero-terminated, as far as it fits; returns its length.
int32_t __stdcall RecordingReceiver_Journal(char *buffer, int32_t size);

#ifdef __cplusplus
}
#endif
