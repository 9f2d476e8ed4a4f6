#pragma once
#include <cstdint>

// A linear volume (0 silent, 1 full) as hundredths of a decibel for the
// audio service: -2000 x log10(1 / v), truncated toward zero. Anything at or
// below the audible floor, 0 and anything that is not a number give -10000;
// values above 1 give 0. The sound effects multiply by the master volume
// first; the music uses the curve as it is.
int32_t VolumeCurve(float fVolume);
