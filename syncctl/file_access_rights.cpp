// The rights table of a file from the probe's access mask.
#include "syncctl/file_access_rights.h"

#include "base/core/contact_services.h"
#include "base/ui/ui_text.h"
#include "filesec/access_bits.h"
#include "platform/win/format_message.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/syserror.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>

namespace {

// Runs a separate probe program on a file and turns the access mask it prints into a table of
// named rights, each marked as granted or not. GetAccessRights gets the mask from GetAccessMask,
// which checks that the file exists, starts the probe and has maskOfLastLine parse its output;
// then it lists the rows for a file or a folder, followed by the common ones. A failed probe is
// logged and gives mask 0, so the table still comes complete, with nothing granted. Nothing is
// cached: each call asks the system again.
struct NamedBit {
    // Also the second half of the text tag "har_" plus name, so a changed name needs a changed tag
    // in the message sources.
    const char* name;
    std::uint32_t bit;
};

// Windows gives the low bits different meanings for files and folders: FILE_READ_DATA and
// FILE_LIST_DIRECTORY are both bit 1. Hence two tables, of which one call uses only one.
constexpr NamedBit kFileRows[] = {
    {"FILE_READ_DATA", filesec::FILE_READ_DATA}, {"FILE_WRITE_DATA", filesec::FILE_WRITE_DATA},
    {"FILE_APPEND_DATA", filesec::FILE_APPEND_DATA}, {"FILE_READ_EA", filesec::FILE_READ_EA},
    {"FILE_WRITE_EA", filesec::FILE_WRITE_EA}, {"FILE_EXECUTE", filesec::FILE_EXECUTE},
};
constexpr NamedBit kFolderRows[] = {
    {"FILE_LIST_DIRECTORY", filesec::FILE_LIST_DIRECTORY}, {"FILE_ADD_FILE", filesec::FILE_ADD_FILE},
    {"FILE_ADD_SUBDIRECTORY", filesec::FILE_ADD_SUBDIRECTORY}, {"FILE_READ_EA", filesec::FILE_READ_EA},
    {"FILE_WRITE_EA", filesec::FILE_WRITE_EA}, {"FILE_TRAVERSE", filesec::FILE_TRAVERSE},
    {"FILE_DELETE_CHILD", filesec::FILE_DELETE_CHILD},
};
// Each row is tested by its own bit. GENERIC_ALL, for instance, shows as granted only if that bit
// is in the mask, not because the single rights are all there.
constexpr NamedBit kCommonRows[] = {
    {"FILE_READ_ATTRIBUTES", filesec::FILE_READ_ATTRIBUTES}, {"FILE_WRITE_ATTRIBUTES", filesec::FILE_WRITE_ATTRIBUTES},
    {"SYNCHRONIZE", filesec::SYNCHRONIZE}, {"DELETE", filesec::DELETE}, {"READ_CONTROL", filesec::READ_CONTROL},
    {"WRITE_DAC", filesec::WRITE_DAC}, {"WRITE_OWNER", filesec::WRITE_OWNER},
    {"ACCESS_SYSTEM_SECURITY", filesec::ACCESS_SYSTEM_SECURITY}, {"MAXIMUM_ALLOWED", filesec::MAXIMUM_ALLOWED},
    {"GENERIC_READ", filesec::GENERIC_READ}, {"GENERIC_WRITE", filesec::GENERIC_WRITE},
    {"GENERIC_EXECUTE", filesec::GENERIC_EXECUTE}, {"GENERIC_ALL", filesec::GENERIC_ALL},
};

constexpr const char* kMissingName = "HFileAccesRights::DirFileExists - file name missing";

// The mask on the probe's last line, written "0x" and eight hexadecimal digits.
std::optional<std::uint32_t> maskOfLastLine(std::string output)
{
    // Without this, a final line break would make the last line an empty one.
    // "note\n0x001200A9\r\n" is cut to "note\n0x001200A9", and the part after the remaining break
    // is the mask, 1179817.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    const auto newline = output.rfind('\n');
    const std::string line = newline == std::string::npos ? output : output.substr(newline + 1);
    // Exactly eight digits after "0x" fit into 32 bits, so the conversion below cannot overflow.
    if (line.size() != 10 || !line.starts_with("0x"))
        return std::nullopt;
    std::uint32_t mask = 0;
    const auto [end, error] = std::from_chars(line.data() + 2, line.data() + line.size(), mask, 16);
    // The conversion stops at the first character that is no hexadecimal digit and still reports
    // success; comparing the end rejects "0x0012zz89" instead of taking it as 0x0012.
    if (error != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return mask;
}

}  // namespace

// The main window is not owned and may be null: log lines are then dropped and the program
// directory comes from the platform layer.
HFileAccessRights::HFileAccessRights(ContactServices* mainWindow, std::string fileName)
    : main_window(mainWindow), file_name(std::move(fileName))
{
}

HFileAccessRights::~HFileAccessRights() = default;

void HFileAccessRights::log(const std::string& text, int level) const
{
    if (main_window)
        main_window->WriteDebugLog(text, level);
}

std::string HFileAccessRights::programDirectory() const
{
    return main_window ? main_window->GetProgramDirectory() : win::programDirectory();
}

// True for folders too, since stat succeeds for them as well. Links are followed, so a link whose
// target is gone counts as missing, and so does a path that stat cannot reach for another reason.
bool HFileAccessRights::DirFileExists() const
{
    if (file_name.empty()) {
        log(kMissingName, 2);
        return false;
    }
    struct stat info {};
    return ::stat(file_name.c_str(), &info) == 0;
}

std::uint32_t HFileAccessRights::GetAccessMask() const
{
    // An empty name leaves two log lines, one from DirFileExists and this one.
    if (!DirFileExists()) {
        log("HAccessRights::GetAccessRights - file \"" + file_name + "\" does not exist", 2);
        return 0;
    }
    const std::string directory = programDirectory();
    // The name is appended directly, so the program directory has to end in a slash. A
    // probe_program that is set is used as it stands.
    const std::string program = probe_program.empty() ? directory + "rur.filesec" : probe_program;
    // Only for the log. The run gets the file name as an argument of its own, so the quotes here
    // play no part in starting the probe.
    const std::string commandLine = "\"" + program + "\" \"" + file_name + "\"";
    win::StartOptions options;
    options.workingDirectory = directory;
    options.captureOutput = true;
    const win::RunResult result = win::runAndCollectOutput(program, {file_name}, timeout_ms, options);
    if (!result.started) {
        log("HFileAccessRights::GetAccessMask - failed to start rur.filesec, cmdline = " + commandLine +
                " message from system: " + result.error,
            1);
        return 0;
    }
    if (!result.finished) {
        log("HFileAccessRights::GetAccessMask - rur.filesec failed to terminate, process killed", 1);
        return 0;
    }
    // Output counts only with exit code 0. The optional keeps a printed mask of 0x00000000, a
    // valid answer, apart from output that could not be read, though the caller gets 0 for both.
    const auto mask = result.exitCode == 0 ? maskOfLastLine(result.output) : std::nullopt;
    if (!mask) {
        log(win::formatMessage("HFileAccessRights::GetAccessMask - rur.filesec could not probe the file, exit code "
                               "%1!d!, cmdline = %2",
                               {result.exitCode, commandLine}),
            1);
        return 0;
    }
    log(win::formatMessage("HFileAccessRights::GetAccessMask - access mask = %1!08X! for file %2",
                           {static_cast<unsigned>(*mask), file_name}),
        4);
    return *mask;
}

bool HFileAccessRights::GetIsDirectory() const
{
    if (file_name.empty()) {
        log(kMissingName, 2);
        return false;
    }
    struct stat info {};
    if (::stat(file_name.c_str(), &info) != 0) {
        // A path that does not exist, or that runs through something that is no folder, is an
        // ordinary "no"; other failures are logged.
        if (errno != ENOENT && errno != ENOTDIR)
            log("HFileAccessRights::GetIsDirectory - failed, message from system: " + win::lastSystemErrorText(), 1);
        return false;
    }
    return S_ISDIR(info.st_mode);
}

std::vector<tagHAccessRight> HFileAccessRights::GetAccessRights() const
{
    // For a missing file the mask is 0 and directory is false, so the result is the file table
    // with no right granted.
    const std::uint32_t mask = GetAccessMask();
    const bool directory = GetIsDirectory();
    std::vector<tagHAccessRight> rights;
    // Enough for both cases without growing: 6 file or 7 folder rows plus 13 common ones make 19
    // or 20.
    rights.reserve(32);
    auto add = [&](const NamedBit& row) {
        tagHAccessRight right;
        right.bit = row.bit;
        right.name = row.name;
        right.text = GetUiText(std::string("har_") + row.name);
        right.is_directory = directory ? 1 : 0;
        right.is_file = directory ? 0 : 1;
        // With mask 0x001200A9, FILE_READ_DATA (1) is granted and FILE_WRITE_DATA (2) is not, as
        // the last byte A9 is 10101001 in binary.
        right.granted = (mask & row.bit) != 0 ? 1 : 0;
        rights.push_back(std::move(right));
    };
    if (directory) {
        for (const NamedBit& row : kFolderRows)
            add(row);
    } else {
        for (const NamedBit& row : kFileRows)
            add(row);
    }
    for (const NamedBit& row : kCommonRows)
        add(row);
    return rights;
}
