#pragma once

// The sanitizer build is there for memory and undefined behaviour, and runs
// some five times slower. The long seeded fights whose pooled figures are
// tuning goals play a smaller pool there: the normal build holds the goals
// over the whole pool, the sanitizer build runs the same code on fewer
// matches.
#ifdef QUORVEX_TESTS_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
