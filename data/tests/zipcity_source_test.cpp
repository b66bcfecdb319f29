// Tests of the post-code source reader.
#include "data/tools/zipcity_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The input mixes what the reader has to cope with: comments before and between rows, a blank
// line, both CRLF and LF endings, and a last row with no newline. Two rows share the code 6900 in
// different states, and both are kept.
TEST(PostCodeSource, ReadsRowsAfterTheHeader) {
    dbsource::SourceErrors errors;
    const auto rows = dbsource::parsePostCodes(
        "# comment\n\nort;plz;staat\r\nBregenz;6900;A\r\n# more\nLugano;6900;CH\nSt. Pölten;3100;A", "orte.txt",
        errors);
    ASSERT_TRUE(errors.empty()) << errors.front().toString();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ort, "Bregenz");
    EXPECT_EQ(rows[1].staat, "CH");
    EXPECT_EQ(rows[2].ort, "St. Pölten");
    EXPECT_EQ(rows[2].plz, "3100");
}

TEST(PostCodeSource, RefusesFaultsNamingTheirLine) {
    struct Case {
        const char* name;
        std::string source;
        // Line expected in the first error, counted from 1; 0 is expected where the fault belongs
        // to no single line, as with a missing header or invalid UTF-8.
        int line;
    };
    const std::vector<Case> cases = {
        {"wrong header", "plz;ort;staat\nBregenz;6900;A\n", 1},
        {"no header at all", "# only a comment\n", 0},
        {"too few fields", "ort;plz;staat\nBregenz;6900\n", 2},
        {"too many fields", "ort;plz;staat\nBregenz;6900;A;x\n", 2},
        {"empty field", "ort;plz;staat\n;6900;A\n", 2},
        {"blank around a field", "ort;plz;staat\nBregenz; 6900;A\n", 2},
        {"row twice", "ort;plz;staat\nBregenz;6900;A\nLugano;6900;CH\nBregenz;6900;A\n", 4},
        {"invalid UTF-8", "ort;plz;staat\nK\xF6ln;50667;D\n", 0},
    };
    for (const auto& c : cases) {
        dbsource::SourceErrors errors;
        dbsource::parsePostCodes(c.source, "orte.txt", errors);
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors.front().line, c.line) << c.name << ": " << errors.front().toString();
        EXPECT_EQ(errors.front().file, "orte.txt") << c.name;
    }
}

}  // namespace
