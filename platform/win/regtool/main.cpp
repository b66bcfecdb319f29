// rur.reg: dumps, reads, sets and deletes registry keys and values from the command line, for
// support and for tests. Exit codes: 0 done, 1 no such key or value, 2 bad usage, 3 the store
// could not be read or written.
#include "platform/win/registry.h"
#include "platform/win/registry_format.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Runs one registry command per start and turns its outcome into an exit code. main picks the
// command by the first argument and hands over the rest; each command checks its arguments before
// it touches the registry, then maps the result to a code. Data goes to standard output and
// problems to standard error. Failure texts come from regLastError, which describes only the last
// registry call, so it has to be read before another one is made.
enum Exit { kDone = 0, kMissing = 1, kUsage = 2, kStoreFailed = 3 };

constexpr const char* kUsageText =
    "usage: rur.reg dump [ROOT\\KEY]\n"
    "       rur.reg get ROOT\\KEY NAME\n"
    "       rur.reg set ROOT\\KEY NAME sz|dword|binary DATA\n"
    "       rur.reg delete ROOT\\KEY [NAME]\n"
    "ROOT is HKLM (HKEY_LOCAL_MACHINE) or HKCU (HKEY_CURRENT_USER).\n";

int usage(const std::string& problem)
{
    std::cerr << "rur.reg: " << problem << '\n' << kUsageText;
    return kUsage;
}

int storeFailed()
{
    std::cerr << "rur.reg: " << win::regLastError() << '\n';
    return kStoreFailed;
}

int missing(const std::string& what)
{
    std::cerr << "rur.reg: " << what << '\n';
    return kMissing;
}

// The root's path is empty, so its children get their bare name without a leading '\'.
std::string childPath(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + '\\' + name;
}

// The key path as stored, whatever case the user typed; empty levels are dropped.
std::string storedSpelling(win::Hive hive, const std::string& path)
{
    std::string stored;
    std::size_t start = 0;
    while (start <= path.size()) {
        // At the last level find returns npos, which min turns into the end of the path; start
        // then becomes size + 1 and ends the loop. For software\rur the levels are 0 to 8 and 9 to
        // 12, and start ends at 13.
        const std::size_t cut = std::min(path.find('\\', start), path.size());
        const std::string name = path.substr(start, cut - start);
        start = cut + 1;
        if (name.empty())
            continue;
        // Stays as typed when no stored subkey folds to the same form.
        std::string match = name;
        for (const std::string& sub : win::regSubKeys(hive, stored)) {
            if (win::regFoldName(sub) == win::regFoldName(name))
                match = sub;
        }
        stored = childPath(stored, match);
    }
    return stored;
}

// Prints the key, its values and then its subkeys, depth first; false when the store failed.
bool dumpTree(win::Hive hive, const std::string& path)
{
    const std::vector<std::string> names = win::regValueNames(hive, path);
    // An empty list can mean a key without values or a failed read. Only the error text tells them
    // apart, and the next registry call would replace it.
    if (!win::regLastError().empty())
        return false;
    std::cout << win::formatRegKeyLine(hive, path) << '\n';
    for (const std::string& name : names) {
        win::RegValue value;
        const win::RegStatus status = win::regQueryValue(hive, path, name, value);
        if (status == win::RegStatus::NotFound)
            continue;  // deleted by another program meanwhile
        if (status != win::RegStatus::Ok)
            return false;
        std::cout << win::formatRegValueLine(hive, path, name, value) << '\n';
    }
    const std::vector<std::string> subKeys = win::regSubKeys(hive, path);
    if (!win::regLastError().empty())
        return false;
    for (const std::string& sub : subKeys) {
        // A failure at any depth ends the whole dump. Lines already printed stay in the output,
        // and regLastError still holds the reason when storeFailed prints it.
        if (!dumpTree(hive, childPath(path, sub)))
            return false;
    }
    return true;
}

int dump(const std::vector<std::string>& args)
{
    if (args.size() > 1)
        return usage("dump takes at most one key");
    if (args.empty()) {
        for (win::Hive hive : {win::Hive::LocalMachine, win::Hive::CurrentUser}) {
            if (!dumpTree(hive, ""))
                return storeFailed();
        }
        return kDone;
    }
    const auto path = win::parseRegPath(args[0]);
    if (!path)
        return usage("unknown root in " + args[0]);
    // A key that cannot be looked up comes back as missing, with the reason in the error text.
    if (!win::regKeyExists(path->hive, path->key))
        return win::regLastError().empty() ? missing("no such key: " + args[0]) : storeFailed();
    return dumpTree(path->hive, storedSpelling(path->hive, path->key)) ? kDone : storeFailed();
}

int get(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return usage("get takes a key and a value name");
    const auto path = win::parseRegPath(args[0]);
    if (!path)
        return usage("unknown root in " + args[0]);
    win::RegValue value;
    const win::RegStatus status = win::regQueryValue(path->hive, path->key, args[1], value);
    if (status == win::RegStatus::NotFound)
        return missing(win::regLastError());
    if (status != win::RegStatus::Ok)
        return storeFailed();
    const std::string data = win::formatRegData(value);
    // The data goes out without type or quotes, and by length, so a zero byte inside a text does
    // not cut it short.
    std::cout.write(data.data(), static_cast<std::streamsize>(data.size())) << '\n';
    return kDone;
}

int set(const std::vector<std::string>& args)
{
    if (args.size() != 4)
        return usage("set takes a key, a value name, a type and the data");
    const auto path = win::parseRegPath(args[0]);
    if (!path)
        return usage("unknown root in " + args[0]);
    const auto type = win::parseRegTypeName(args[2]);
    if (!type)
        return usage("unknown type " + args[2]);
    std::string error;
    // Type and data are both checked before the write, so bad input leaves the store untouched:
    // dword 0x10 sets the number 16, dword 4294967296 ends with exit code 2.
    const auto value = win::parseRegData(*type, args[3], error);
    if (!value)
        return usage(error);
    return win::regSetValue(path->hive, path->key, args[1], *value) == win::RegStatus::Ok ? kDone : storeFailed();
}

int remove(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        return usage("delete takes a key and an optional value name");
    const auto path = win::parseRegPath(args[0]);
    if (!path)
        return usage("unknown root in " + args[0]);
    win::RegStatus status;
    // The count decides, not the content: an empty second argument still names a value and does
    // not turn the command into deleting the key.
    if (args.size() == 2) {
        status = win::regDeleteValue(path->hive, path->key, args[1]);
    } else {
        if (path->key.find_first_not_of('\\') == std::string::npos)
            return usage("the root of a hive cannot be deleted");
        status = win::regDeleteKey(path->hive, path->key);
    }
    if (status == win::RegStatus::NotFound)
        return missing(win::regLastError());
    return status == win::RegStatus::Ok ? kDone : storeFailed();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage("no command");
    const std::string command = argv[1];
    // The argc test above keeps argv + 2 within the array; for a command without arguments the
    // range is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsageText;
        return kDone;
    }
    if (command == "dump")
        return dump(args);
    if (command == "get")
        return get(args);
    if (command == "set")
        return set(args);
    if (command == "delete")
        return remove(args);
    return usage("unknown command " + command);
}
