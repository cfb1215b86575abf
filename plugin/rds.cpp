// Signal and RDS: straight to the receiver; the caller owns every buffer.
#include "velmaro_fm.h"

uint32_t VELMARO_API GetSignal(void) { return static_cast<uint16_t>(GpsTmc_GetRdsHealth()); }

int32_t VELMARO_API GetRdsStation(int32_t *value, wchar_t *name) { return GpsTmc_GetRdsStation(value, name); }

int32_t VELMARO_API GetRdsText(wchar_t *text) { return GpsTmc_GetRadiotext(text); }

int32_t VELMARO_API GetRdsTime(GpsTmcRdsTime *record) { return GpsTmc_GetRdsTime(record); }
