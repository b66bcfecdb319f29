// The stored form of embedded attachments: round trips byte for byte through the hexadecimal
// zlib text, the text read by another zlib implementation, damaged data, and restored files that
// stay inside their folder and never get an execute bit.
#include "history/core/attachment_codec.h"
#include "history/core/attachment_files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// Exercises the attachment codec and the file name helpers, mostly against real files in a
// temporary folder. A codec test turns bytes into hexadecimal text, restores them from it and
// compares the content, the folder's listing or the permission bits. One test hands the text to
// Python's zlib, started as a child process with this process's environment, so the format is not
// judged by the codec's own reader alone. The AttachmentFiles tests work on names and paths and
// create no files.
extern char** environ;

namespace {

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so the caller's comparison reports
    // it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next line reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string randomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes on every run, which keeps a failure repeatable; such
    // bytes hardly compress.
    std::mt19937 random(4711);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, and the callers compare with sorted lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a program without a shell; its exit code, or -1 when it could not run.
int runProgram(std::vector<std::string> arguments)
{
    // The pointers refer to the by-value `arguments`, which must stay unchanged until the child is
    // started. posix_spawnp finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit code and counts as -1 too.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class AttachmentCodecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // files_ has no trailing slash, so the tests put "/" in front of a file name.
        files_ = dir_.path() + "program/Files";
        std::filesystem::create_directories(files_);
    }
    testsupport::TempDir dir_;
    std::string files_;
};

}  // namespace

TEST_F(AttachmentCodecTest, FilesComeBackByteForByte)
{
    // A single byte, a mebibyte that hardly compresses, and a text whose CR LF and multi-byte
    // characters would reveal a text-mode or character conversion.
    const std::pair<const char*, std::string> cases[] = {
        {"one.bin", std::string(1, '\x7F')},
        {"random.bin", randomBytes(1024 * 1024)},
        {"Notiz.txt", "Rückruf bei Frau O'Neil\r\nAngebot über 1.200 EUR\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const std::string source = dir_.path() + name;
        writeFile(source, bytes);
        const historycore::CompressedFile compressed = historycore::CompressFileToHex(source);
        ASSERT_EQ(compressed.outcome, historycore::CompressedFile::Ok);
        EXPECT_EQ(compressed.size, bytes.size());
        EXPECT_EQ(compressed.hex.substr(0, 4), "78DA");  // zlib stream, level 9
        EXPECT_EQ(compressed.hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Compressing a file and compressing the same bytes in memory must agree digit for digit;
        // the tests below rely on this when they use CompressBytesToHex alone.
        EXPECT_EQ(compressed.hex, historycore::CompressBytesToHex(bytes));

        const historycore::RestoredFile restored = historycore::InflateHexToFolder(compressed.hex, files_, name);
        ASSERT_EQ(restored.outcome, historycore::RestoredFile::Ok);
        EXPECT_EQ(restored.size, bytes.size());
        EXPECT_EQ(readFile(files_ + "/" + name), bytes);
    }
    // Only the restored files are left: no temporary file stays behind.
    EXPECT_EQ(folderEntries(files_), (std::vector<std::string>{"Notiz.txt", "one.bin", "random.bin"}));
}

TEST_F(AttachmentCodecTest, KnownStoredTextAndLowerCaseDigitsInflate)
{
    std::string bytes;
    // The stored text is a constant, so a change made to writer and reader alike, which a round
    // trip would not notice, fails here.
    ASSERT_TRUE(historycore::InflateHexToString("78DAF348CCC9C957084FCD29E10200175F03B7", bytes));
    EXPECT_EQ(bytes, "Hallo Welt\n");
    // `bytes` still holds the first result: the call must replace it, as appending would give the
    // greeting twice.
    ASSERT_TRUE(historycore::InflateHexToString("78daf348ccc9c957084fcd29e10200175f03b7", bytes));
    EXPECT_EQ(bytes, "Hallo Welt\n");
}

TEST_F(AttachmentCodecTest, AnotherZlibReadsTheStoredText)
{
    // The random part hardly compresses and the long run of one letter compresses very well, so
    // the stream holds both kinds of data.
    const std::string bytes = randomBytes(70000) + std::string(50000, 'a');
    const std::string hexFile = dir_.path() + "stored.hex";
    const std::string expected = dir_.path() + "expected.bin";
    writeFile(hexFile, historycore::CompressBytesToHex(bytes));
    writeFile(expected, bytes);
    // The paths travel as separate arguments, so they need no quoting. Exit code 3 means that the
    // bytes differ, while an exception in the script, such as a zlib error, ends Python with 1.
    const int exitCode = runProgram(
        {"python3", "-c",
         "import sys, zlib\n"
         "data = zlib.decompress(bytes.fromhex(open(sys.argv[1]).read()))\n"
         "sys.exit(0 if data == open(sys.argv[2], 'rb').read() else 3)\n",
         hexFile, expected});
    if (exitCode == -1)
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(exitCode, 0);
}

TEST_F(AttachmentCodecTest, DamagedDataLeavesNoFileAndKeepsAnOlderOne)
{
    const std::string good = historycore::CompressBytesToHex(randomBytes(300000));
    std::string flipped = good;
    // Each digit from 40 to 239 really changes, since an F becomes 0 and anything else becomes F.
    // That alters bytes 20 to 119 of the stream and leaves the header 78DA intact, so the damage
    // has to be noticed while inflating.
    for (std::size_t i = 40; i < 240; ++i)
        flipped[i] = flipped[i] == 'F' ? '0' : 'F';
    // Altered content, a stream that ends early, valid digits without a zlib stream, and
    // characters that are no hexadecimal digits.
    const std::pair<const char*, std::string> cases[] = {
        {"flipped", flipped},
        {"truncated", good.substr(0, good.size() / 2)},
        {"not zlib", "4E4F54205A4C4942"},
        {"odd junk", "78DAzz!"},
    };
    // The older file bears the target's name, so a restore that opened the target before checking
    // the data would destroy it. As each case must leave it untouched, one write serves the whole
    // loop.
    writeFile(files_ + "/Offer.doc", "older file");
    for (const auto& [what, hex] : cases) {
        SCOPED_TRACE(what);
        const historycore::RestoredFile restored = historycore::InflateHexToFolder(hex, files_, "Offer.doc");
        EXPECT_EQ(restored.outcome, historycore::RestoredFile::Damaged);
        EXPECT_EQ(readFile(files_ + "/Offer.doc"), "older file");
        // The listing also rules out a partly written temporary file under another name.
        EXPECT_EQ(folderEntries(files_), (std::vector<std::string>{"Offer.doc"}));
    }
}

TEST_F(AttachmentCodecTest, RestoredFilesStayInTheirFolderAndAreNeverExecutable)
{
    const std::string hex = historycore::CompressBytesToHex("#!/bin/sh\necho hello\n");
    // A link of the target's name that points outside is replaced, never written through.
    const std::string outside = dir_.path() + "outside.txt";
    writeFile(outside, "keep me");
    std::filesystem::create_symlink(outside, files_ + "/run.sh");
    ASSERT_EQ(historycore::InflateHexToFolder(hex, files_, "run.sh").outcome, historycore::RestoredFile::Ok);
    // Writing through the link would have put the script text into outside.txt.
    EXPECT_EQ(readFile(outside), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(files_ + "/run.sh"));

    // An executable file of that name is replaced by a file without execute bits.
    writeFile(files_ + "/tool", "old");
    ::chmod((files_ + "/tool").c_str(), 0755);
    ASSERT_EQ(historycore::InflateHexToFolder(hex, files_, "tool").outcome, historycore::RestoredFile::Ok);
    for (const char* name : {"run.sh", "tool"}) {
        struct stat info {};
        ASSERT_EQ(::stat((files_ + "/" + name).c_str(), &info), 0);
        // The mask 0111 covers the execute bits of owner, group and others.
        EXPECT_EQ(info.st_mode & 0111, 0u) << name;
    }
    // Both files hold the same script text and lack execute bits, so the differing answers come
    // from the name: one ends in .sh, the other has no extension.
    EXPECT_TRUE(historycore::IsRunnableFile(files_ + "/run.sh"));
    EXPECT_FALSE(historycore::IsRunnableFile(files_ + "/tool"));
}

TEST_F(AttachmentCodecTest, RestoredFilesAndTheirFolderAreClosedToOtherUsers)
{
    const mode_t oldUmask = ::umask(022);  // the usual default, under which they came out readable by all
    // A failed stat gives 07777, which matches none of the expected modes, so a missing file fails
    // the comparison.
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777u;
    };
    const std::string hex = historycore::CompressBytesToHex("Angebot");
    // A folder an older version left open to everyone is closed when it is made sure of.
    ::chmod(files_.c_str(), 0755);
    ASSERT_TRUE(historycore::EnsureFolder(files_));
    EXPECT_EQ(modeOf(files_), 0700u);
    ASSERT_EQ(historycore::InflateHexToFolder(hex, files_, "Offer.doc").outcome, historycore::RestoredFile::Ok);
    EXPECT_EQ(modeOf(files_ + "/Offer.doc"), 0600u);
    // In the folder of an installation shared by its group, the group reads them too.
    ::chmod(files_.c_str(), 02770);
    ASSERT_EQ(historycore::InflateHexToFolder(hex, files_, "Shared.doc").outcome, historycore::RestoredFile::Ok);
    // Under the umask 022 a file created with 0660 would come out as 0640, so the expected 0660
    // shows that the folder's mode decides here and not the umask.
    EXPECT_EQ(modeOf(files_ + "/Shared.doc"), 0660u);
    ::umask(oldUmask);
}

TEST(AttachmentFiles, StoredNamesBecomeSafeBaseNamesOrAreRefused)
{
    // The right-to-left override U+202E makes the third name display like "Fotoexe.png", which
    // hides its real extension; the mark is dropped, and a name made only of such marks is
    // refused. Length counts after the conversion to UTF-8: 254 letters and the byte E4 are 255
    // bytes as stored but 256 converted.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Offer.doc", "Offer.doc"},
        {"  Angebot März.pdf ", "Angebot März.pdf"},
        {"Foto\u202Egnp.exe", "Fotognp.exe"},
        {"\u2066\u200F", std::nullopt},
        {"..hidden", "..hidden"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"../../x", std::nullopt},
        {"a/b", std::nullopt},
        {"back\\slash.txt", "back\\slash.txt"},  // a backslash is a character of a name here
        {"/etc/passwd", std::nullopt},
        {std::string("x\ny"), std::nullopt},
        {std::string("tab\tname"), std::nullopt},
        {std::string("del\x7F"), std::nullopt},
        {std::string("M\xE4rz \xC3\xBC.doc"), "M\xC3\xA4rz \xC3\xBC.doc"},  // a code-page byte in UTF-8
        {std::string(254, 'n') + "\xE4", std::nullopt},                       // 256 bytes as UTF-8
        {std::string(256, 'n'), std::nullopt},
    };
    for (const auto& [stored, safe] : cases)
        EXPECT_EQ(historycore::SafeBaseName(stored), safe) << stored;
}

// Paths split at '/' only; a stored name is a Windows path only where it begins like one.
TEST(AttachmentFiles, PathsSplitAtTheSlashAndStoredWindowsPathsGiveTheirName)
{
    // A path with its expected parts. The folder keeps its final slash, so folder and name joined
    // give the path again; the extension includes its dot.
    struct Split {
        const char* path;
        const char* name;
        const char* folder;
        const char* extension;
    };
    const Split splits[] = {
        {"/home/a/back\\slash.txt", "back\\slash.txt", "/home/a/", ".txt"},
        {"/home/a\\b/c", "c", "/home/a\\b/", ""},
        {"/home/a/x.y\\z", "x.y\\z", "/home/a/", ".y\\z"},
        {"name\\only", "name\\only", "", ""},
    };
    for (const Split& c : splits) {
        EXPECT_EQ(historycore::PathFileName(c.path), c.name) << c.path;
        EXPECT_EQ(historycore::PathFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(historycore::PathExtension(c.path), c.extension) << c.path;
    }
    // A path counts as a Windows path when it begins with a letter, a colon and a slash of either
    // kind, or with two backslashes; then both slashes separate. "C:x.doc" lacks the slash and
    // "1:" is no drive letter, so both stay whole. "C:\temp\" leaves an empty name, which is
    // refused.
    const std::pair<const char*, std::optional<std::string>> stored[] = {
        {"back\\slash.txt", "back\\slash.txt"},
        {"dir\\name.txt", "dir\\name.txt"},
        {"Offer.doc", "Offer.doc"},
        {"C:\\temp\\x.doc", "x.doc"},
        {"d:/Daten/Brief.doc", "Brief.doc"},
        {"e:\\Daten/Unter\\Brief.doc", "Brief.doc"},
        {"\\\\server\\share\\Liste.xls", "Liste.xls"},
        {"C:\\temp\\", std::nullopt},
        {"C:x.doc", "C:x.doc"},
        {"1:\\x.doc", "1:\\x.doc"},
    };
    // The order matters: SafeBaseName refuses names with a "/", so "d:/Daten/Brief.doc" must first
    // be cut down by StoredFileName.
    for (const auto& [text, name] : stored)
        EXPECT_EQ(historycore::SafeBaseName(historycore::StoredFileName(text)), name) << text;
}

TEST(AttachmentFiles, PathPartsAndTypePictures)
{
    EXPECT_EQ(historycore::PathFileName("/home/a/Offer.doc"), "Offer.doc");
    EXPECT_EQ(historycore::PathFolder("/home/a/Offer.doc"), "/home/a/");
    // The dot belongs to the folder, so the file has no extension.
    EXPECT_EQ(historycore::PathExtension("/home/a.b/Offer"), "");
    EXPECT_EQ(historycore::PathExtension("Offer.Doc"), ".Doc");
    const std::pair<const char*, const char*> pictures[] = {
        {"a.doc", "report_filetype_doc"}, {"B.XLS", "report_filetype_xls"}, {"c.txt", "report_filetype_txt"},
        {"d.Jpg", "report_filetype_image"}, {"e.pdf", "report_filetype_other"}, {"f", "report_filetype_other"}};
    // "B.XLS" and "d.Jpg" show that letter case does not count, although PathExtension returns the
    // case unchanged.
    for (const auto& [name, picture] : pictures)
        EXPECT_EQ(historycore::FileTypePicture(name), picture) << name;
    // These paths are not created by the test; the extension alone has to give the answer.
    EXPECT_TRUE(historycore::IsRunnableFile("/nowhere/start.desktop"));
    EXPECT_TRUE(historycore::IsRunnableFile("/nowhere/setup.EXE"));
    EXPECT_FALSE(historycore::IsRunnableFile("/nowhere/letter.odt"));
}
