// The telephone dialler: its two settings in the product key, the rule by which they are
// stored, and how a number becomes the argument list of the dialler program. The program is
// started with an argument list, never through a shell: the parameter text is split once at
// blanks outside double quotes, and the number (kept to the characters of a phone number) takes
// the place of its placeholder inside exactly one argument.
#pragma once

#include "base/core/contact_services.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolsettings {

inline constexpr const char* kDialApplicationValue = "ExtTools_TAPI_Application";
inline constexpr const char* kDialParametersValue = "ExtTools_TAPI_Parameters";
inline constexpr std::string_view kPlaceholder = "%field%";

struct DialSettings {
    std::string application;  // empty: no dialler configured
    std::string parameters;
};

// The two values of the product key; empty texts where a value or the key is missing.
DialSettings ReadDialSettings(const ContactServices& services);
// Whether a dialler is configured (the application value is not empty).
bool IsDiallerConfigured(const ContactServices& services);

// The parameters as stored: the first "%field%" enclosed in double quotes unless the text holds
// the placeholder in double quotes already.
std::string QuotePlaceholder(const std::string& parameters);

enum class DialSave { Saved, Removed, NeedAdministrator, WriteFailed };
// Stores the settings (the parameters through QuotePlaceholder); an empty application deletes
// both values. Needs the administrator right and a writable product key; logs what it did.
DialSave SaveDialSettings(ContactServices& services, const std::string& application, const std::string& parameters);

// The parameter text split at blanks (space, tab) outside double quotes; the quotes are removed.
std::vector<std::string> SplitParameters(std::string_view parameters);
// The number with only 0-9 + * # ( ) / . - and the space kept, blanks trimmed at both ends.
std::string DialableNumber(std::string_view number);
// The arguments for a number: the split parameters with the first "%field%" replaced by the
// number inside its one argument; the parameters unchanged when they hold no placeholder.
std::vector<std::string> DialArguments(std::string_view parameters, std::string_view number);
// The parameter text as one line with the first "%field%" replaced by the dialable number, as
// the start of the dialler is logged.
std::string DialParameters(std::string_view parameters, std::string_view number);

// The stored program as one path: enclosing double quotes removed; a name without "/" is looked
// up in the folders of PATH. Empty when nothing is stored.
std::string DiallerProgramPath(std::string_view application);

struct DialResult {
    bool started = false;
    // Set when the program could not be started: the system's reason, and whether the program
    // file exists at all.
    std::optional<std::string> failure;
    bool programExists = false;
    std::string program;
};

// Dials the number: reads the settings, builds the arguments and starts the dialler detached.
// Nothing is started for a number without any dialable character or while no dialler is set.
DialResult MakePhoneCall(ContactServices& services, std::string_view number);

// Checks of the settings dialog: whether the program names an existing file, whether the
// parameters hold the placeholder in any letter case, and whether a text holds an odd number
// of double quotes.
bool DiallerProgramExists(std::string_view application);
bool HasPlaceholderAnyCase(std::string_view parameters);
bool HasOddQuotes(std::string_view text);

}  // namespace toolsettings
