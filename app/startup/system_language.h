// The system's default language id, from the locale settings of the environment: a "de..."
// locale is German (0x0407), anything else English (0x0409).
#pragma once

#include <cstdint>

namespace startup {

inline constexpr std::uint16_t kLanguageGerman = 0x0407;
inline constexpr std::uint16_t kLanguageEnglish = 0x0409;

// Reads LC_ALL, then LC_MESSAGES, then LANG: the first that is set and not empty decides.
std::uint16_t systemDefaultLanguageId();

}  // namespace startup
