// rur.filesec's run and its printed rights tables.
#include "filesec/rights_report.h"

#include "filesec/access_bits.h"
#include "filesec/access_probe.h"
#include "platform/win/format_message.h"
#include "platform/win/syserror.h"

#include <climits>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace filesec {

namespace {

// A remark set in a row is printed in place of yes or no, so it wins over whatever bit the row
// carries for that side.
constexpr const char* kFilesOnly = "for files only";
constexpr const char* kFoldersOnly = "for directories only";
constexpr const char* kPipesOnly = "for named pipes only";

// Levels passed as the second argument of the LogFunction; main hands them on to
// consolelog::LogMessage unchanged.
constexpr int kError = 1;
constexpr int kWarning = 2;
constexpr int kTrace = 4;

// Fills up to 40 columns so that the values line up: "right to append data" has 20 characters and
// gets 20 spaces. A text of 40 or more characters is returned unchanged, never cut.
std::string padded(const std::string& text)
{
    std::string out = text;
    if (out.size() < 40)
        out.append(40 - out.size(), ' ');
    return out;
}

// Eight digits with leading zeros, so the width is the same for every mask: kReadBits prints as
// 0x00120089 and no rights as 0x00000000.
std::string hex(std::uint32_t mask)
{
    return win::formatMessage("0x%1!08x!", {static_cast<unsigned>(mask)});
}

// Code 0 means that a lookup failed without an error number, as userName does for a user id that
// has no passwd entry. It gets a fixed text, since there is no system error to describe.
std::string errorText(int code)
{
    return code == 0 ? std::string("failed to retrieve windows error message") : win::GetSystemErrorText(code);
}

// Looks up the effective user, the same identity probeAccess checks with. On failure `name` is
// left untouched and `error` holds the number returned by getpwuid_r, which is 0 when the user
// simply has no entry.
bool userName(std::string& name, int& error)
{
    // sysconf gives -1 when the system states no size, hence the fallback of 16384 bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || !found || !found->pw_name)
        return false;
    // The strings of the entry live in `buffer`, so the name has to be copied out before the
    // function returns.
    name = found->pw_name;
    return true;
}

}  // namespace

// The order here is the printed order, and the blank lines in rightsTable hang on the names of
// certain rows. A side whose bit is 0 needs a remark, because a test against 0 would always come
// out as yes. For a folder some rows share a bit, such as FILE_ADD_FILE and FILE_WRITE_DATA (both
// 0x2), and so show the same value.
const std::vector<RightsRow>& rightsRows()
{
    static const std::vector<RightsRow> rows = {
        {"FILE_ADD_FILE", "right to create file(1)", "right to create file(1)", FILE_ADD_FILE, 0, nullptr, kFoldersOnly},
        {"FILE_ADD_SUBDIRECTORY", "right to create subdirectory(1)", "right to create subdirectory(1)",
         FILE_ADD_SUBDIRECTORY, 0, nullptr, kFoldersOnly},
        {"FILE_ALL_ACCESS", "all possible access", "all possible access", 0, FILE_ALL_ACCESS, kFilesOnly, nullptr},
        {"FILE_APPEND_DATA", "right to create subdirectory(2)", "right to append data", FILE_APPEND_DATA,
         FILE_APPEND_DATA, nullptr, nullptr},
        {"FILE_CREATE_PIPE_INSTANCE", "right to create a pipe", "right to create a pipe", 0, 0, kPipesOnly, kPipesOnly},
        {"FILE_DELETE_CHILD", "right to delete files and subdirectories", "right to delete files and subdirectories",
         FILE_DELETE_CHILD, 0, nullptr, kFoldersOnly},
        {"FILE_EXECUTE", "right to execute a file", "right to execute a file", 0, FILE_EXECUTE, kFilesOnly, nullptr},
        {"FILE_LIST_DIRECTORY", "right to list contents of diretory", "right to list contents of diretory",
         FILE_LIST_DIRECTORY, 0, nullptr, kFoldersOnly},
        {"FILE_READ_ATTRIBUTES", "right to read file attributes", "right to read file attributes", 0,
         FILE_READ_ATTRIBUTES, kFilesOnly, nullptr},
        {"FILE_READ_DATA", "right to directory data", "right to read file data", FILE_READ_DATA, FILE_READ_DATA,
         nullptr, nullptr},
        {"FILE_READ_EA", "right to read extended file attributes", "right to read extended file attributes", 0,
         FILE_READ_EA, kFilesOnly, nullptr},
        {"FILE_TRAVERSE", "right to traverse directory", "right to traverse directory", FILE_TRAVERSE, 0, nullptr,
         kFoldersOnly},
        {"FILE_WRITE_ATTRIBUTES", "right to write file attributes", "right to write file attributes", 0,
         FILE_WRITE_ATTRIBUTES, kFilesOnly, nullptr},
        {"FILE_WRITE_DATA\t", "right to create file(2)", "right to write file data", FILE_WRITE_DATA, FILE_WRITE_DATA,
         nullptr, nullptr},
        {"FILE_WRITE_EA", "right to write extended file attributes", "right to write extended file attributes", 0,
         FILE_WRITE_EA, kFilesOnly, nullptr},
        {"STANDARD_RIGHTS_READ", "right to read security descriptor", "right to read security descriptor",
         READ_CONTROL, READ_CONTROL, nullptr, nullptr},
        {"STANDARD_RIGHTS_WRITE", "right to write security descriptor", "right to write security descriptor",
         READ_CONTROL, READ_CONTROL, nullptr, nullptr},
        {"SYNCHRONIZE", "right to wait for file handle", "right to wait for file handle", 0, SYNCHRONIZE, kFilesOnly,
         nullptr},
        {"MAXIMUM_ALLOWED", "maximum allowed: all access rights", "maximum allowed: all access rights",
         MAXIMUM_ALLOWED, MAXIMUM_ALLOWED, nullptr, nullptr},
        {"GENERIC_ALL", "generic: all access rights", "generic: all access rights", GENERIC_ALL, GENERIC_ALL, nullptr,
         nullptr},
        {"GENERIC_EXECUTE", "generic: execute", "generic: execute", GENERIC_EXECUTE, GENERIC_EXECUTE, nullptr, nullptr},
        {"GENERIC_READ", "generic: read", "generic: read", GENERIC_READ, GENERIC_READ, nullptr, nullptr},
        {"GENERIC_WRITE", "generic: write", "generic: write", GENERIC_WRITE, GENERIC_WRITE, nullptr, nullptr},
    };
    return rows;
}

// `folder` picks one side of each row: its description, bit and remark. It should match what the
// mask was probed for, as the same bit means different things on the two sides: 0x4 is creating a
// subdirectory in a folder but appending data to a file.
std::string rightsTable(std::uint32_t mask, bool folder, const LogFunction& log)
{
    const std::string function = folder ? "DisplayDirAccessMask - " : "DisplayFileAccessMask - ";
    std::string out = (folder ? "Directory access privileges: " : "File access privileges: ") + hex(mask) + "\n";
    for (const RightsRow& row : rightsRows()) {
        const char* remark = folder ? row.folderRemark : row.fileRemark;
        const std::uint32_t bit = folder ? row.folderBit : row.fileBit;
        // Comparing with `bit` rather than with 0 matters for values of several bits: a mask of
        // 0x00120089 shares bits with FILE_ALL_ACCESS (0x001F01FF) but does not hold all of them,
        // so the row says no.
        const std::string value = remark ? remark : ((mask & bit) == bit ? "yes" : "no");
        const std::string description = padded(folder ? row.folderDescription : row.fileDescription) + " - ";
        out += description + value + "\n";
        log(function + value + " - " + row.constant + " - " + description, kTrace);
        const std::string constant = row.constant;
        // Blank lines set off the groups of the table. GENERIC_WRITE is the last row, so only the
        // folder's table ends with one; after the file's table the mask line follows directly.
        if (constant == "SYNCHRONIZE" || constant == "MAXIMUM_ALLOWED" || (folder && constant == "GENERIC_WRITE"))
            out += "\n";
    }
    return out;
}

// Runs in a fixed order and stops at the first step that fails: argument, user, host, folder,
// file. Text for the user goes to `out`, while the log gets its own wording with a level.
int RunFileSec(const std::vector<std::string>& args, std::ostream& out, const LogFunction& log)
{
    out << "rur.filesec\n" << "utility that checks file and directory access privileges\n\n";
    if (args.empty() || args[0].empty()) {
        out << "Error: File name missing.\n"
            << "Usage: \n"
            << "rur.filesec <file_name with complete path>\n"
            << "Example:\n"
            << "rur.filesec \"/srv/directory name/rur.rorov/Sync/qortarvo_database.db\"\n"
            << "use \"\" around file names that contain <SPACE>\n";
        log("_tmain - Parameter Dateiname fehlt", kError);
        return kExitBadArgument;
    }
    const std::string& path = args[0];
    // Refused rather than cut: a cut path would name another file.
    if (path.size() >= PATH_MAX) {
        out << "Error: File name too long, at most " << PATH_MAX - 1 << " characters.\n";
        log(win::formatMessage("_tmain - file name too long: %1!d! characters", {static_cast<int>(path.size())}),
            kError);
        return kExitBadArgument;
    }
    log("_tmain - file name: " + path, kTrace);

    const std::string directory = parentOf(path);
    // parentOf is empty only for a path without a slash, logged as (1), such as "x.db". A relative
    // path like "a/x.db" does have a folder but fails the second test and is logged as (2). For
    // "/x.db" the folder is "/", which passes.
    if (directory.empty() || path.front() != '/') {
        out << "Error: Directory name missing\n";
        log(std::string("GetDirName - file path missing, need absolute path and file name ") +
                (directory.empty() ? "(1)" : "(2)"),
            kWarning);
        return kExitBadArgument;
    }
    log("GetDirName - directory: " + directory, kTrace);

    std::string name;
    int error = 0;
    if (!userName(name, error)) {
        const std::string text = errorText(error);
        out << "failed to retrieve name of user, message from system:\n" << text << "\n";
        log("GetUserInfo - GetUserName failed, message from system: " + text, kError);
        return kExitNotProbed;
    }
    out << "user name: " << name << "\n";
    log("GetUserInfo - user name = " + name, kTrace);
    char host[HOST_NAME_MAX + 1] = "";
    if (::gethostname(host, sizeof host) != 0) {
        const std::string text = win::lastSystemErrorText();
        out << "failed to retrieve user security information, message from system:\n" << text << "\n";
        log("GetUserInfo - LookupAccountName failed, message from system: " + text, kError);
        return kExitNotProbed;
    }
    // gethostname need not terminate a name it had to cut, so the last byte is set before the
    // buffer is read as a string.
    host[HOST_NAME_MAX] = '\0';
    out << "computer or domain name: " << host << "\n";
    log(std::string("GetUserInfo - computer or domain name = ") + host, kTrace);

    // One heading, probe and table; none when the rights could not be found out.
    auto section = [&](const char* heading, const std::string& target, bool folder) -> std::optional<std::uint32_t> {
        out << heading;
        const AccessProbe result = probeAccess(target);
        if (!result.probed) {
            const std::string text = errorText(result.error);
            out << "Failed to retrieve security information, message from system:\n" << text << "\n";
            log("GetAccessMask - GetNamedSecurityInfo failed, message from system: " + text + " (" + target + ")",
                kWarning);
            return std::nullopt;
        }
        out << rightsTable(result.mask, folder, log);
        return result.mask;
    };

    // The folder comes first because its result decides whether the file is probed at all. A
    // missing folder ends the run here with kExitNotProbed.
    const auto folderMask = section("\nRetrieving directory security information\n", directory, true);
    if (!folderMask)
        return kExitNotProbed;
    if (*folderMask == 0) {
        // Nothing of the folder is granted, so nothing in it can be reached: no rights.
        out << "No rights on the directory, so none on the file.\n" << hex(0) << "\n";
        // This still counts as a result: the last line is 0x00000000 and the exit code is
        // kExitMask, just as for a file that was probed and grants nothing.
        log("RetrieveDirAccessMask - no rights on the directory, the file is not probed", kWarning);
        return kExitMask;
    }
    const auto fileMask = section("\nRetrieving file security information\n", path, false);
    if (!fileMask)
        return kExitNotProbed;
    // Must stay the last thing written to `out`, because callers take the mask from the final
    // line.
    out << hex(*fileMask) << "\n";
    log("_tmain - access mask = " + hex(*fileMask), kTrace);
    return kExitMask;
}

}  // namespace filesec
