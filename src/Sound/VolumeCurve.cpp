#include "Sound/VolumeCurve.h"

#include <cmath>

#include "Platform/Audio.h"

int32_t VolumeCurve(float fVolume) {
    if (!(fVolume > 0.0f)) {
        return plat::kVolumeSilent;
    }
    if (fVolume >= 1.0f) {
        return plat::kVolumeFull;
    }
    // The reciprocal in single precision, as the volumes are floats: 0.1
    // then gives exactly -2000 rather than -1999.
    const float fInverse = 1.0f / fVolume;
    const double hundredths = -2000.0 * std::log10(static_cast<double>(fInverse));
    if (hundredths <= plat::kVolumeSilent) {
        return plat::kVolumeSilent;
    }
    return static_cast<int32_t>(hundredths);
}
