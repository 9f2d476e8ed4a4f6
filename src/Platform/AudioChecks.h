#pragma once
#include "Platform/Audio.h"

// The rules every audio device applies to what it is asked, so the null
// device refuses exactly what the OpenAL device refuses.
namespace plat {

// Bytes of one sample frame (all channels), 0 for a format no device plays.
uint32_t PcmFrameBytes(const PcmFormat& format);
AudioResult CheckVoiceDesc(const VoiceDesc& desc);
AudioResult CheckVolume(int32_t hundredthsOfDb);
AudioResult CheckFrequency(const VoiceDesc& desc, uint32_t hz);
AudioResult CheckListenerFactor(float factor);
// The linear gain of a volume in hundredths of a decibel.
float GainOfVolume(int32_t hundredthsOfDb);

}  // namespace plat
