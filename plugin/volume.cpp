// Volume, mute and the fixed tone answers. StoredVolume is the only record of
// the level; muting sends level 0 and leaves StoredVolume alone.
#include "velmaro_fm.h"

#include "module_state.h"

namespace {
const uint16_t LowestLevel = 1;
const uint16_t HighestLevel = 15;
const uint16_t Silence = 0;

bool IsAcceptedLevel(uint16_t level) { return level >= LowestLevel && level <= HighestLevel; }

void SendLevel(uint16_t level) { GpsTmc_SetParam(gpstmc::VolumeParam, level); }
}

uint32_t VELMARO_API GetVolume(void) { return StoredVolume; }

void VELMARO_API SetVolume(uint32_t level, uint32_t)
{
    const uint16_t requested = static_cast<uint16_t>(level);
    if (!IsAcceptedLevel(requested))
        return;
    StoredVolume = requested;
    SendLevel(StoredVolume);
}

// The result is not bounded: callers keep level plus step within 1..15.
void VELMARO_API VolumeUpDown(int32_t step)
{
    if (!IsAcceptedLevel(StoredVolume))
        return;
    StoredVolume = static_cast<uint16_t>(StoredVolume + step);
    SendLevel(StoredVolume);
}

void VELMARO_API SetMute(uint32_t muted) { SendLevel((muted & 0xFF) != 0 ? Silence : StoredVolume); }

uint32_t VELMARO_API GetBass(void) { return 0x0000FFFF; }
uint32_t VELMARO_API GetTreble(void) { return 0x0000FFFE; }
void VELMARO_API SetBass(uint32_t) {}
void VELMARO_API SetTreble(uint32_t) {}
void VELMARO_API SetStereo(uint32_t) {}
int32_t VELMARO_API IsStereo(void) { return 1; }
