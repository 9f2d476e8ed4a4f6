#include "Application/TestHooks.h"

#include <cerrno>
#include <cstdlib>

#include "Core/Random.h"
#include "Platform/Clock.h"

std::optional<uint32_t> ReadHookNumber(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t SeedStartupRandom() {
    if (const auto seed = ReadHookNumber("QUORVEX_SEED")) {
        g_RandomTable.Fill(*seed);
        SeedRandom(*seed);
        return *seed;
    }
    const uint32_t seed = plat::TimeMs();
    SeedRandom(seed);
    return seed;
}
