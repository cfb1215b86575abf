// The twelve exports of VelmaroFM.dll the console calls, declared as the
// console uses them and bound by name when the program is loaded (the import
// library is made from Lib_Velmaro_FM.def). Booleans are read from the low
// 8 bits of the 32-bit results, 16-bit values still take a 32-bit slot.
#pragma once

#include <stdint.h>

extern "C" {
bool __stdcall HWInit();
bool __stdcall HWDeInit();

uint16_t __stdcall GetVolume();
void __stdcall SetVolume(uint16_t level, uint16_t levelAgain);
void __stdcall VolumeUpDown(int32_t step);
void __stdcall SetMute(bool muted);

void __stdcall TuneFreq(uint32_t kilohertz);
void __stdcall TuneFreqMuted(uint32_t kilohertz);
int32_t __stdcall ScanStation(int32_t upward, int32_t wholeMegahertz);

// Buffers of 512 bytes: 256 UTF-16 code units.
bool __stdcall GetRdsText(wchar_t *text);
bool __stdcall GetRdsStation(int32_t *value, wchar_t *name);

const char *__stdcall GetModuleComment();
}
