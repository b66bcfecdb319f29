// The build's database tool: makes the address, message and post-code databases of the program
// directory from their sources. Run by the build, not shipped.
//
//   rur_mkdb address  --schema FILE --seed FILE --admin-password-file FILE --out FILE
//   rur_mkdb messages --out FILE SOURCE...
//   rur_mkdb zipcity  --out FILE SOURCE
//
// Faults in a source are printed as "file:line: text", one per line; the exit code is then 1
// and no output file is touched.
#include "data/tools/db_build.h"
#include "data/tools/message_source.h"
#include "data/tools/zipcity_source.h"
#include "platform/secret/password_hash.h"

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns a command word, options and file names into one of three database builds. main checks the
// command line, then the chosen build function reads its sources, collects their faults and writes
// the database only when there are none. The exit code is handed straight back through main: 0 for
// success, 1 for a faulty source or a failed build, and 2 for a wrong call, so a build script can
// tell the last two apart.
constexpr int kUsageError = 2;

struct Arguments {
    std::map<std::string, std::string> options;  // "--name" -> value
    std::vector<std::string> files;
};

bool parseArguments(int argc, char** argv, Arguments& args) {
    // Words 0 and 1 are the program and the command. An option takes the next word whatever it
    // looks like, so "--out a.db b.txt" gives one option and one file; a repeated option keeps the
    // last value.
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return false;
            args.options[word] = argv[++i];
        } else {
            args.files.push_back(word);
        }
    }
    return true;
}

int usage() {
    std::cerr << "usage:\n"
                 "  rur_mkdb address  --schema FILE --seed FILE --admin-password-file FILE --out FILE\n"
                 "  rur_mkdb messages --out FILE SOURCE...\n"
                 "  rur_mkdb zipcity  --out FILE SOURCE\n";
    return kUsageError;
}

int report(const dbsource::SourceErrors& errors) {
    for (const auto& e : errors) std::cerr << e.toString() << '\n';
    return errors.empty() ? 0 : 1;
}

int fail(const std::string& error) {
    std::cerr << "rur_mkdb: " << error << '\n';
    return 1;
}

// The pointer leads into args and must not outlive it; null means the option was not given.
const std::string* option(const Arguments& args, const char* name) {
    const auto it = args.options.find(name);
    return it == args.options.end() ? nullptr : &it->second;
}

int buildAddress(const Arguments& args) {
    const auto* schema = option(args, "--schema");
    const auto* seed = option(args, "--seed");
    const auto* passwordFile = option(args, "--admin-password-file");
    const auto* out = option(args, "--out");
    if (!schema || !seed || !passwordFile || !out || !args.files.empty()) return usage();
    dbsource::SourceErrors errors;
    std::string schemaSql, seedSql, password;
    // The return values are not needed here: a failed read adds to errors, so one run names all
    // the files that cannot be read.
    dbsource::readTextFile(*schema, schemaSql, errors);
    dbsource::readTextFile(*seed, seedSql, errors);
    dbsource::readTextFile(*passwordFile, password, errors);
    if (!errors.empty()) return report(errors);
    const std::string hash = secret::HashPassword(password);
    // An empty hash is taken as a failure and ends the build before the database is written.
    if (hash.empty()) return fail("cannot hash the administrator password");
    std::string error;
    if (!dbsource::buildAddressDatabase(*out, schemaSql, seedSql, hash, error)) return fail(error);
    return 0;
}

int buildMessages(const Arguments& args) {
    const auto* out = option(args, "--out");
    if (!out || args.files.empty()) return usage();
    dbsource::SourceErrors errors;
    const auto texts = dbsource::readMessageSources(args.files, errors);
    if (!errors.empty()) return report(errors);
    std::string error;
    if (!dbsource::buildMessageDatabase(*out, texts, error)) return fail(error);
    return 0;
}

int buildZipcity(const Arguments& args) {
    const auto* out = option(args, "--out");
    if (!out || args.files.size() != 1) return usage();
    dbsource::SourceErrors errors;
    std::string content;
    // A failed read has left an error in the list, so report returns 1 here, not 0.
    if (!dbsource::readTextFile(args.files.front(), content, errors)) return report(errors);
    const auto rows = dbsource::parsePostCodes(content, args.files.front(), errors);
    if (!errors.empty()) return report(errors);
    std::string error;
    if (!dbsource::buildZipcityDatabase(*out, rows, error)) return fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come first, as argv[1] is read below.
    if (argc < 2) return usage();
    Arguments args;
    if (!parseArguments(argc, argv, args)) return usage();
    const std::string command = argv[1];
    if (command == "address") return buildAddress(args);
    if (command == "messages") return buildMessages(args);
    if (command == "zipcity") return buildZipcity(args);
    return usage();
}
