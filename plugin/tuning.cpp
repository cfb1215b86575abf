// Tuning and seek. The plug-in speaks kHz, the receiver units of 100 kHz;
// the band limits are the receiver's business.
#include "velmaro_fm.h"

#include <windows.h>

namespace {
const uint32_t KilohertzPerChannel = 100;
const DWORD SeekWaitMs = 400;
}

void VELMARO_API TuneFreq(uint32_t kilohertz)
{
    GpsTmc_ControlTuner(gpstmc::TuneCommand, static_cast<int32_t>(kilohertz / KilohertzPerChannel));
}

// Same as TuneFreq: the receiver tunes silently enough by itself.
void VELMARO_API TuneFreqMuted(uint32_t kilohertz) { TuneFreq(kilohertz); }

int32_t VELMARO_API ScanStation(int32_t upward, int32_t)
{
    GpsTmc_ControlTuner(upward != 0 ? gpstmc::SeekUpCommand : gpstmc::SeekDownCommand, 0);
    // A fixed wait: whatever the receiver has reached by then is the answer.
    Sleep(SeekWaitMs);
    int32_t channel = 0;
    GpsTmc_GetTunerFrequency(&channel);
    return static_cast<int32_t>(static_cast<uint32_t>(channel) * KilohertzPerChannel);
}
