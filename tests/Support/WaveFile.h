#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The samples of a 16-bit PCM wave file such as OpenAL Soft's file output
// writes, one vector per channel; of a file still being written, the samples
// written so far.
inline std::vector<std::vector<int16_t>> ReadWaveChannels(const std::string& bytes, int channels) {
    std::vector<std::vector<int16_t>> take(channels);
    size_t offset = 12;
    while (offset + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, bytes.data() + offset + 4, 4);
        if (bytes.compare(offset, 4, "data") == 0) {
            // A file still being written has no data size yet.
            const size_t end = size == 0 ? bytes.size() : std::min(bytes.size(), offset + 8 + size);
            const size_t frame = 2 * channels;
            for (size_t at = offset + 8; at + frame <= end; at += frame) {
                for (int c = 0; c < channels; ++c) {
                    int16_t sample = 0;
                    std::memcpy(&sample, bytes.data() + at + 2 * c, 2);
                    take[c].push_back(sample);
                }
            }
            break;
        }
        offset += 8 + size + (size & 1);
    }
    return take;
}
