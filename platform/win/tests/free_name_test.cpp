// Numbered names taken at the moment a file is made: a file there is never written over, the
// next free number is taken instead, and writers that all want one name at once each get a name
// of their own.
#include "base/testsupport/temp_dir.h"
#include "platform/win/files.h"
#include "platform/win/free_name.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

TEST(FreeName, TheNumberBeforeTheExtensionCountsOn)
{
    struct Case {
        const char* path;
        const char* then;
    };
    // Only digits directly before the extension count: in "Report2024-09.pdf" the 09 becomes 10
    // and 2024 stays. Digits and dots in a folder name play no part, and the leading dot of
    // ".hidden" starts no extension, so the 1 goes to the end.
    const Case cases[] = {
        {"/f/WordReport7.pdf", "/f/WordReport8.pdf"},
        {"/f/WordReport.pdf", "/f/WordReport1.pdf"},
        {"/f/Report2024-09.pdf", "/f/Report2024-10.pdf"},
        {"/f/9.d/list", "/f/9.d/list1"},
        {"/f/list12", "/f/list13"},
        {"/f/.hidden", "/f/.hidden1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::splitNumberedName(c.path).next().text(), c.then) << c.path;
}

// A finished temporary file of the writer.
std::string finished(const testsupport::TempDir& dir, const std::string& content)
{
    // The temporary file is made in the same folder as the names it is later published under,
    // whichever name a case asks for.
    const std::string temporary = win::createTemporaryFileBeside(dir.file("WordReport1.pdf"));
    testsupport::writeFile(temporary, content);
    return temporary;
}

TEST(FreeName, AFileThereIsNeverWrittenOverTheNextFreeNumberIsTaken)
{
    struct Case {
        const char* name;
        std::vector<std::string> there;
        const char* wanted;
        const char* got;
    };
    // The search only goes upwards from the wanted number: with 1 and 3 there and 3 wanted, the
    // result is 4, not the free 2. A name without a number goes on with 1.
    const std::vector<Case> cases = {
        {"free", {}, "WordReport1.pdf", "WordReport1.pdf"},
        {"taken", {"WordReport1.pdf"}, "WordReport1.pdf", "WordReport2.pdf"},
        {"taken thrice", {"WordReport1.pdf", "WordReport2.pdf", "WordReport3.pdf"}, "WordReport1.pdf",
         "WordReport4.pdf"},
        {"a gap stays a gap below", {"WordReport1.pdf", "WordReport3.pdf"}, "WordReport3.pdf", "WordReport4.pdf"},
        {"no number", {"export.csv"}, "export.csv", "export1.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that files of an earlier case take no names in this one.
        testsupport::TempDir dir;
        // The content carries the file's own name, so the check after publishing notices a file
        // that was overwritten or swapped.
        for (const std::string& name : c.there)
            testsupport::writeFile(dir.file(name), "another's " + name);
        const std::string temporary = finished(dir, "mine");
        int error = 0;
        EXPECT_EQ(win::publishUnderFreeName(temporary, dir.file(c.wanted), &error), dir.file(c.got)) << error;
        EXPECT_EQ(testsupport::readFile(dir.file(c.got)), "mine");
        for (const std::string& name : c.there)
            EXPECT_EQ(testsupport::readFile(dir.file(name)), "another's " + name);
        EXPECT_FALSE(win::pathExists(temporary));
        // The files that were there plus the published one, and nothing else: "taken thrice" ends
        // with 3 + 1 = 4.
        EXPECT_EQ(testsupport::namesIn(dir.path()).size(), c.there.size() + 1);
    }
}

TEST(FreeName, WritersWantingOneNameAtOnceEachGetANameOfTheirOwn)
{
    testsupport::TempDir dir;
    constexpr int kWriters = 8;
    constexpr int kFilesEach = 25;
    // Sized before the threads start, so each writer appends only to its own inner vector and no
    // lock is needed.
    std::vector<std::vector<std::string>> got(kWriters);
    std::vector<std::thread> writers;
    // The writer's number is captured by value because the loop goes on changing w; the rest is
    // captured by reference and outlives the threads, which are joined below.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int f = 0; f < kFilesEach; ++f) {
                // The content names writer and file, such as "3/17", so a file that another writer
                // replaced is recognised later.
                const std::string temporary = finished(dir, std::to_string(w) + "/" + std::to_string(f));
                got[w].push_back(win::publishUnderFreeName(temporary, dir.file("WordReport1.pdf")));
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    std::set<std::string> names;
    for (int w = 0; w < kWriters; ++w)
        for (int f = 0; f < kFilesEach; ++f) {
            // An empty name means that publishing failed, and there would be no file to read.
            ASSERT_FALSE(got[w][f].empty());
            names.insert(got[w][f]);
            EXPECT_EQ(testsupport::readFile(got[w][f]), std::to_string(w) + "/" + std::to_string(f));
        }
    // The set drops duplicates, so 8 * 25 = 200 entries mean that no name was given out twice.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kWriters * kFilesEach));
    EXPECT_EQ(testsupport::namesIn(dir.path()).size(), names.size()) << "no temporary file is left";
}

}  // namespace
