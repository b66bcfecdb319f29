// WLanguageID: a 16-bit Windows language id, the primary language in its low 10 bits and the
// sub-language above. The system's id comes from the locale environment
// (win::systemPrimaryLanguage): German ("de...") is 7, everything else English, 9; the
// sub-language is 1.
#pragma once

#include <cstdint>

class WLanguageID {
public:
    WLanguageID() : id_(SystemDefault().id_) {}
    explicit WLanguageID(std::uint16_t id) : id_(id) {}
    static WLanguageID FromPrimary(int primary, int sub = 1) {
        return WLanguageID(static_cast<std::uint16_t>((sub << 10) | (primary & 0x3FF)));
    }
    static WLanguageID SystemDefault();

    std::uint16_t GetId() const { return id_; }
    int GetPrimaryLanguage() const { return id_ & 0x3FF; }
    int GetSubLanguage() const { return id_ >> 10; }
    bool operator==(const WLanguageID&) const = default;

private:
    std::uint16_t id_;
};

// The primary language id of a locale text such as "de_DE.UTF-8" (7) or "en_GB" (9).
int PrimaryLanguageOfLocale(const char* locale);

namespace win {
class RegistryKey;
}

// The language the program is set to: the value `Language` of its product key (the primary
// language in the low 10 bits), or the system's when the key holds none.
WLanguageID ProgramLanguage(const win::RegistryKey& productKey);
