// The dialler's settings and the start of the dialler program.
#include "tools/settings/core/telephony.h"

#include "base/rights/user_rights.h"
#include "platform/win/files.h"
#include "platform/win/process.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace toolsettings {

namespace {

// Stores the dialler's program and parameters and starts that program with a phone number.
// MakePhoneCall reads the settings, reduces the number to dialable characters, resolves the
// program path and passes on an argument list. Parameters are split into arguments before the
// number is inserted, so blanks in the number cannot split an argument. SaveDialSettings needs the
// administrator right, and an empty application there means that no dialler is configured. The
// remaining functions test entered text and paths.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    // The regular-file test is needed because a folder usually passes the X_OK check as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

win::RegistryKey productKey(const ContactServices& services)
{
    return win::RegistryKey(services.GetRegistryRoot(), services.GetProductKey());
}

}  // namespace

DialSettings ReadDialSettings(const ContactServices& services)
{
    const win::RegistryKey key = productKey(services);
    DialSettings settings;
    settings.application = key.text(kDialApplicationValue).value_or("");
    settings.parameters = key.text(kDialParametersValue).value_or("");
    return settings;
}

bool IsDiallerConfigured(const ContactServices& services)
{
    return !ReadDialSettings(services).application.empty();
}

// Puts quotes around the first placeholder. A text that already holds a quoted one comes back
// unchanged, so saving the same parameters again adds no second pair.
std::string QuotePlaceholder(const std::string& parameters)
{
    const std::string quoted = "\"" + std::string(kPlaceholder) + "\"";
    const std::size_t at = parameters.find(kPlaceholder);
    if (at == std::string::npos || parameters.find(quoted) != std::string::npos)
        return parameters;
    std::string result = parameters;
    result.replace(at, kPlaceholder.size(), quoted);
    return result;
}

DialSave SaveDialSettings(ContactServices& services, const std::string& application, const std::string& parameters)
{
    if (!services.CheckUserRight(apprights::RIGHT_ADMIN)) {
        services.WriteDebugLog("Contact::TAPISettings - need administrator priviledges", 2);
        return DialSave::NeedAdministrator;
    }
    const win::RegistryKey key = productKey(services);
    // The product key is not created here; if it does not exist, the save fails.
    if (!services.IsRegistryWritable() || !key.exists()) {
        services.WriteDebugLog("Contact::TAPISettings - failed to open registry key", 1);
        return DialSave::WriteFailed;
    }
    // An empty application switches the dialler off, and its parameters are removed with it,
    // whatever was passed in.
    if (application.empty()) {
        key.deleteValue(kDialApplicationValue);
        key.deleteValue(kDialParametersValue);
        services.WriteDebugLog("Contact::TAPISettings - External Tool disabled", 4);
        return DialSave::Removed;
    }
    const std::string stored = QuotePlaceholder(parameters);
    if (key.setText(kDialApplicationValue, application) != win::RegStatus::Ok ||
        key.setText(kDialParametersValue, stored) != win::RegStatus::Ok) {
        services.WriteDebugLog("Contact::TAPISettings - failed to open registry key", 1);
        return DialSave::WriteFailed;
    }
    services.WriteDebugLog("Contact::TAPISettings - App: " + application + ", Par = " + stored, 4);
    return DialSave::Saved;
}

// Quotes group blanks into an argument and are dropped themselves; there is no escape for a
// literal quote. The text -n "030 12" "" gives three arguments: -n, 030 12 and an empty one.
std::vector<std::string> SplitParameters(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;  // a quoted empty text is an argument too
    bool quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArgument = true;
        } else if (isBlank(c) && !quoted) {
            if (inArgument)
                arguments.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next
            // argument is collected.
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no blank after it to end it. One whose quote was never closed is also
    // added here.
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

// Drops characters outside the digits and the listed signs, then trims: "+49 30 1234 ext" is
// reduced to "+49 30 1234 " and returned without the last blank.
std::string DialableNumber(std::string_view number)
{
    std::string kept;
    for (char c : number)
        if ((c >= '0' && c <= '9') || std::string_view("+*#()/.- ").find(c) != std::string_view::npos)
            kept += c;
    return trimBlanks(kept);
}

std::vector<std::string> DialArguments(std::string_view parameters, std::string_view number)
{
    std::vector<std::string> arguments = SplitParameters(parameters);
    const std::string dialable = DialableNumber(number);
    // The number replaces the first placeholder found and the loop ends; later ones stay as they
    // are.
    for (std::string& argument : arguments) {
        const std::size_t at = argument.find(kPlaceholder);
        if (at != std::string::npos) {
            argument.replace(at, kPlaceholder.size(), dialable);
            break;
        }
    }
    return arguments;
}

// Gives the parameters as one line for the log in MakePhoneCall; the program itself receives the
// list from DialArguments.
std::string DialParameters(std::string_view parameters, std::string_view number)
{
    std::string text(parameters);
    if (const std::size_t at = text.find(kPlaceholder); at != std::string::npos)
        text.replace(at, kPlaceholder.size(), DialableNumber(number));
    return text;
}

std::string DiallerProgramPath(std::string_view application)
{
    std::string path = trimBlanks(application);
    // The length test keeps a lone quote character from being taken as both the opening and the
    // closing one.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    // A name with a slash is already a path and is returned without a search or a check that it
    // exists.
    if (path.empty() || path.find('/') != std::string::npos)
        return path;
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath ? searchPath : "";
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string folder(folders.substr(0, colon));
        // After the last folder there is no colon, and the view becomes empty, which ends the
        // loop.
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        // Empty and relative PATH entries are skipped, so the result does not depend on the
        // current folder.
        if (folder.empty() || folder.front() != '/')
            continue;
        if (const std::string candidate = folder + "/" + path; isExecutableFile(candidate))
            return candidate;
    }
    // Nothing was found, so the bare name is returned. DiallerProgramExists turns it down because
    // it does not begin with a slash.
    return path;
}

DialResult MakePhoneCall(ContactServices& services, std::string_view number)
{
    DialResult result;
    const DialSettings settings = ReadDialSettings(services);
    if (settings.application.empty()) {
        services.WriteDebugLog("Contact::MakePhoneCall - TAPI not configured(2)", 1);
        return result;
    }
    // Tests the reduced number, not the input: "n/a" still leaves "/", whereas "none" leaves
    // nothing and ends the call here.
    if (DialableNumber(number).empty()) {
        services.WriteDebugLog("Contact::MakePhoneCall - no number to dial", 3);
        return result;
    }
    // A missing placeholder is logged but does not stop the start; the program then runs without
    // the number.
    if (settings.parameters.find(kPlaceholder) == std::string::npos)
        services.WriteDebugLog("Contact::MakePhoneCall - %field% missing in parameter settings", 2);
    result.program = DiallerProgramPath(settings.application);
    services.WriteDebugLog("Contact::StartChildProcess - starting application '" + result.program +
                               "' with parameters '" + DialParameters(settings.parameters, number) + "'",
                           4);
    std::string error;
    // A nonzero return means that the program was started; with 0, error supplies the message for
    // the log and the result.
    if (win::startDetached(result.program, DialArguments(settings.parameters, number), {}, &error) != 0) {
        result.started = true;
        return result;
    }
    services.WriteDebugLog("Contact::StartChildProcess - CreateProcess failed, message from system: " + error, 1);
    result.failure = error;
    // Set only after a failed start, so that the caller can tell a missing program from one that
    // exists but did not start.
    result.programExists = !result.program.empty() && win::pathExists(result.program);
    return result;
}

bool DiallerProgramExists(std::string_view application)
{
    const std::string path = DiallerProgramPath(application);
    // A relative path such as "bin/dial" is refused even if the file exists, since the path must
    // begin with a slash.
    return !path.empty() && path.front() == '/' && win::pathExists(path) && !win::isDirectory(path);
}

bool HasPlaceholderAnyCase(std::string_view parameters)
{
    // Lowers the ASCII letters of the parameters, not of the placeholder, so this works as long as
    // kPlaceholder has no capitals. The other functions search for its exact spelling.
    std::string lower(parameters);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower.find(kPlaceholder) != std::string::npos;
}

bool HasOddQuotes(std::string_view text)
{
    // An odd count means that SplitParameters would reach the end inside a quoted part: -d "a has
    // one quote and gives true.
    return std::count(text.begin(), text.end(), '"') % 2 == 1;
}

}  // namespace toolsettings
