/*
 * Judges audio requests by their values alone, without a device, so a caller can refuse one before
 * changing state. CheckVoiceDesc builds on PcmFrameBytes, whose zero marks a format outside mono
 * or stereo at 8 or 16 bits.
 */
#include "Platform/AudioChecks.h"

#include <cmath>

namespace plat {

uint32_t PcmFrameBytes(const PcmFormat& format) {
    if ((format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
        return 0;
    }
    // Stereo at 16 bits gives 2 * (16 / 8) = 4 bytes.
    return format.channels * (format.bitsPerSample / 8u);
}

AudioResult CheckVoiceDesc(const VoiceDesc& desc) {
    if (PcmFrameBytes(desc.format) == 0 || desc.format.samplesPerSecond == 0) {
        return AudioResult::BadFormat;
    }
    // Only a single channel can be placed at a point in space.
    if (desc.is3D && desc.format.channels != 1) {
        return AudioResult::BadFormat;
    }
    return AudioResult::Ok;
}

AudioResult CheckVolume(int32_t hundredthsOfDb) {
    return (hundredthsOfDb < kVolumeSilent || hundredthsOfDb > kVolumeFull) ? AudioResult::InvalidParam
                                                                             : AudioResult::Ok;
}

AudioResult CheckFrequency(const VoiceDesc& desc, uint32_t hz) {
    if (!desc.frequencyControl) {
        return AudioResult::Unsupported;
    }
    return (hz < kFrequencyMin || hz > kFrequencyMax) ? AudioResult::InvalidParam : AudioResult::Ok;
}

AudioResult CheckListenerFactor(float factor) {
    // A NaN fails both comparisons, so it is refused too.
    return (factor >= 0.0f && factor <= kListenerFactorMax) ? AudioResult::Ok : AudioResult::InvalidParam;
}

float GainOfVolume(int32_t hundredthsOfDb) {
    // The bottom of the range is true silence, not a tiny leftover gain.
    if (hundredthsOfDb <= kVolumeSilent) {
        return 0.0f;
    }
    // For example, -602 gives 10^(-0.301), about half amplitude.
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

}  // namespace plat
