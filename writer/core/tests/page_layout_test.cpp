// The printed pages of rur.writer read back with pdftotext -bbox: a phone number or e-mail
// address stands on one line, the page margins, the heading row on every page of a long list,
// and the window-envelope address of every letter at one place on the letter's first page.
// The pages are rendered to PNG into the pictures' folder for a look.
#include "base/testsupport/temp_dir.h"
#include "platform/win/process.h"
#include "tests/support/screenshot_folder.h"
#include "writer/core/cell_text.h"
#include "writer/core/column_widths.h"
#include "writer/core/tests/gui_application.h"
#include "writer/core/writer_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace {

// pdftotext gives positions in points and the expectations are in millimetres: 25 mm are about
// 70.9 points.
constexpr double kPointsPerMm = 72 / 25.4;

// A word as pdftotext cuts it, at blanks, with its box in points. y grows downwards, so yMin is
// the top edge and a smaller yMin stands higher on the page.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

// One page in the order pdftotext reports it; the words keep the tool's order too, which the tests
// use when they take the first match.
struct Page {
    double width = 0, height = 0;
    std::vector<Word> words;

    // The words with this text.
    std::vector<const Word*> find(const std::string& text) const
    {
        // The text must match the whole word, so a broken address is not found by either of its
        // halves. The pointers lead into `words` and hold only as long as the page lives
        // unchanged.
        std::vector<const Word*> found;
        for (const Word& word : words)
            if (word.text == text)
                found.push_back(&word);
        return found;
    }
};

std::string unescaped(std::string text)
{
    // The ampersand is replaced last: text that reads "&lt;" on the page arrives as "&amp;lt;" and
    // must end as "&lt;", not as a bracket. Searching on from at + 1 keeps a replaced ampersand
    // from being read as the start of another entity.
    for (const auto& [entity, character] :
         std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, entity.size(), character);
    return text;
}

// The pages of the PDF with their words and boxes (points from the top left corner).
std::vector<Page> readPages(const std::string& pdf)
{
    // The "-" as output name sends the result to standard output, from where it is parsed without
    // a file in between.
    const win::RunResult run = win::runAndCollectOutput("/usr/bin/pdftotext", {"-bbox", pdf, "-"}, 60000);
    // A failure is recorded but does not stop the test here; the callers check the number of pages
    // before they index into them.
    EXPECT_TRUE(run.finished && run.exitCode == 0) << "pdftotext (poppler-utils) failed: " << run.error;
    std::vector<Page> pages;
    const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        // A page line opens a new entry and the words after it belong to that entry. A page
        // without words keeps its place, so index p is always page p + 1.
        if (std::regex_search(line, match, page))
            pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
        else if (std::regex_search(line, match, word) && !pages.empty())
            pages.back().words.push_back({std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                                          std::stod(match[4]), unescaped(match[5])});
    }
    return pages;
}

// The columns of pixels of the PDF's page (counted from 1) at 100 dpi that hold a dark line of
// at least 10 mm: the table's vertical frame lines, as the text of a row never runs that long.
int framedColumns(const std::string& pdf, int page, const std::string& picturePrefix)
{
    // With -singlefile the tool adds only the extension to the prefix, so the page number is put
    // into the name here and the file read below is known exactly.
    const std::string prefix = picturePrefix + std::to_string(page);
    const win::RunResult render = win::runAndCollectOutput(
        "/usr/bin/pdftoppm",
        {"-gray", "-r", "100", "-f", std::to_string(page), "-l", std::to_string(page), "-singlefile", pdf, prefix},
        60000);
    EXPECT_TRUE(render.finished && render.exitCode == 0) << render.error;
    std::istringstream image(testsupport::readFile(prefix + ".pgm"));
    std::string magic;
    int width = 0, height = 0, depth = 0;
    // The image starts with four text fields and a single blank character, then the raw pixels
    // follow, one byte each. get() takes that blank away; left in place, it would shift the
    // picture by one pixel.
    image >> magic >> width >> height >> depth;
    image.get();
    std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), '\xff');
    image.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    // A picture of another kind or with fewer pixels than its header promises counts as having no
    // lines, which fails the caller's expectation.
    if (magic != "P5" || !image)
        return 0;
    // 10 mm at 100 dpi are 39.37 pixels, cut to 39.
    const int least = static_cast<int>(10 / 25.4 * 100);
    int framed = 0;
    for (int x = 0; x < width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < height; ++y) {
            // Without the cast, light pixels would be negative where char is signed and would pass
            // for dark ones.
            const auto value = static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
            // One light pixel ends a run, so the letters of a column, with gaps between the lines
            // of text, do not add up to a frame line.
            run = value < 200 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // Pixel columns are counted, not lines: a line two pixels wide counts twice, so callers
        // can only ask for at least so many.
        framed += longest >= least ? 1 : 0;
    }
    return framed;
}

// Whether the words stand in this order on one line of the page, each close after the other.
bool onOneLine(const Page& page, const std::vector<std::string>& words)
{
    // The first word may stand on the page many times, as "+49" does in a phone list, so each
    // occurrence is tried as the start of the chain.
    for (const Word* first : page.find(words.front())) {
        const Word* previous = first;
        bool all = true;
        for (std::size_t i = 1; i < words.size() && all; ++i) {
            all = false;
            // The next word must have its top within half a point of the previous one and begin
            // less than 10 points to the right of its end. This refuses a number continued on the
            // next line as well as one pieced together from distant columns.
            for (const Word* next : page.find(words[i]))
                if (std::abs(next->yMin - previous->yMin) < 0.5 && next->xMin > previous->xMax &&
                    next->xMin - previous->xMax < 10) {
                    previous = next;
                    all = true;
                    break;
                }
        }
        if (all)
            return true;
    }
    return false;
}

// "de" or "en" for a template of the german or english folder.
std::string languageOf(const std::string& templateName)
{
    return templateName.starts_with("german") ? "de" : "en";
}

// Prints templates through the whole writer and leaves the PDF in a temporary folder. A test calls
// print or printWith, reads the result back with readPages and compares positions; picture only
// renders pages for people to look at.
class PageLayout : public ::testing::Test {
protected:
    // The application must exist before the first report is laid out, as Qt needs it for fonts; it
    // is made once and shared by all tests of the suite.
    static void SetUpTestSuite() { writertest::EnsureGuiApplication(); }

    // Runs the writer on a shipped template; the report's path.
    std::string print(const std::string& templateName, const std::string& data)
    {
        return printWith(templatePath(templateName), data);
    }

    // Runs the writer on the template file; the report's path.
    std::string printWith(const std::string& templateFile, const std::string& data)
    {
        // The data file is overwritten by each call, while the reports are numbered, so a test can
        // print several times and still read the earlier PDFs.
        testsupport::writeFile(dir_.file("PrintData.CSV"), data);
        const std::string report = dir_.file(std::to_string(++reports_) + ".pdf");
        // The map plays the part of the hand-over: the writer finds the target and source paths in
        // it and can write values back. An unknown name reads as an empty string. Both functions
        // refer to this local map, so they are good only until printWith returns.
        std::map<std::string, std::string> values{{"crptTargetFileName", report},
                                                  {"crptSourceFileName", dir_.file("PrintData.CSV")}};
        writer::HandOverAccess handOver;
        handOver.read = [&](const std::string& name) { return values[name]; };
        handOver.write = [&](const std::string& name, const std::string& value) { values[name] = value; };
        std::string reason;
        // A failed run is recorded with its reason and the path is returned all the same; the test
        // then fails again when it looks for the pages.
        EXPECT_EQ(writer::RunWriter({"/n", "/t" + dir_.file("rur.rorov.Normal.dot"), templateFile}, handOver, reason), 0)
            << reason;
        return report;
    }

    static std::string templatePath(const std::string& name)
    {
        // The path is joined without a slash of its own, so RUR_SOURCE_DIR has to end in one.
        return std::string(RUR_SOURCE_DIR) + "writer/templates/" + name + ".htm";
    }

    // The first pages as PNG in the pictures' folder.
    static void picture(const std::string& pdf, const std::string& name, int pages)
    {
        // The name is only a prefix here: without -singlefile the tool adds the page number to it,
        // so several pages do not overwrite each other.
        const win::RunResult render = win::runAndCollectOutput(
            "/usr/bin/pdftoppm",
            {"-png", "-r", "60", "-f", "1", "-l", std::to_string(pages), pdf, testsupport::screenshotFolder() + name},
            60000);
        EXPECT_TRUE(render.finished && render.exitCode == 0) << render.error;
    }

    testsupport::TempDir dir_;
    int reports_ = 0;
};

// The side margins are 15 to 20 mm: the table's text starts within them and the page number
// ends at the right one.
void expectMargins(const Page& page, std::size_t pageIndex)
{
    SCOPED_TRACE("page " + std::to_string(pageIndex + 1));
    ASSERT_FALSE(page.words.empty());
    // Starting from the opposite edges, the loop narrows down to the outermost word edges, so a
    // single word in the margin is enough to fail the page.
    double left = page.width, right = 0;
    for (const Word& word : page.words) {
        left = std::min(left, word.xMin);
        right = std::max(right, word.xMax);
    }
    // Each side has an outer and an inner limit. On A4, 595 points wide, the leftmost word must
    // start between about 42.5 and 59.5 points and the rightmost end between about 535.8 and
    // 552.8. The inner limits catch a table that has become too narrow or has moved.
    EXPECT_GE(left, 15 * kPointsPerMm);
    EXPECT_LE(left, 21 * kPointsPerMm);
    EXPECT_LE(right, page.width - 15 * kPointsPerMm);
    EXPECT_GE(right, page.width - 21 * kPointsPerMm);
}

// The heading row opens every page: each of its words (none broken) in the row just above
// the first value of the page.
void expectHeading(const Page& page, std::size_t pageIndex, const std::vector<std::string>& heading,
                   const std::string& valueWord)
{
    SCOPED_TRACE("page " + std::to_string(pageIndex + 1));
    const auto values = page.find(valueWord);
    ASSERT_FALSE(values.empty());
    // The value word must occur in every record, so that its topmost occurrence marks the first
    // row on whichever page is checked.
    double firstValue = page.height;
    for (const Word* value : values)
        firstValue = std::min(firstValue, value->yMin);
    for (const std::string& word : heading) {
        bool inHeading = false;
        // The word must begin above the first value but no more than 40 points above it. The same
        // word further down in the table, or in a title far above, does not count.
        for (const Word* found : page.find(word))
            inHeading = inHeading || (found->yMin < firstValue && found->yMin > firstValue - 40);
        EXPECT_TRUE(inHeading) << word << " is not in the row above the values";
    }
}

TEST_F(PageLayout, AnInternetListKeepsEveryAddressOnOneLineWithItsHeadingOnEveryPage)
{
    // Long addresses beside long company names: the old columns broke them ("juergen@groessl / .de").
    std::string data = "Company;Web;Name;First_Name;EMail\r\n";
    constexpr int kRecords = 150;
    for (int i = 0; i < kRecords; ++i)
        data += "\"Grössl Elektrotechnik und Anlagenbau Gesellschaft " + std::to_string(i) +
                "\";\"www.groessl-elektrotechnik-" + std::to_string(i) + ".de\";\"Grössl\";\"Jürgen\";\"juergen.groessl" +
                std::to_string(i) + "@groessl-elektrotechnik.de\"\r\n";
    // The headings are listed word by word as pdftotext splits them, so "First name" takes two
    // entries.
    for (const auto& [name, heading] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"english/InternetList", {"Company", "Web", "Name", "First", "name", "E-mail"}},
             {"german/InternetListe", {"Firma", "Internet", "Name", "Vorname", "E-Mail"}}}) {
        SCOPED_TRACE(name);
        const std::string pdf = print(name, data);
        const auto pages = readPages(pdf);
        // Fewer than three pages would leave little to show about the heading being repeated, so
        // the test stops instead of passing on a short list.
        ASSERT_GE(pages.size(), 3u) << "a list long enough for several pages";
        std::map<std::string, int> seen;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            expectMargins(pages[p], p);
            expectHeading(pages[p], p, heading, "Jürgen");
            for (const Word& word : pages[p].words)
                ++seen[word.text];
        }
        for (int i = 0; i < kRecords; ++i) {
            // Exactly one: a broken address would be counted 0 times, since only its parts are
            // words, and a record printed twice would give 2.
            EXPECT_EQ(seen["juergen.groessl" + std::to_string(i) + "@groessl-elektrotechnik.de"], 1) << i;
            EXPECT_EQ(seen["www.groessl-elektrotechnik-" + std::to_string(i) + ".de"], 1) << i;
        }
        picture(pdf, "print_internetlist_" + languageOf(name), 2);
    }
}

TEST_F(PageLayout, APhoneListKeepsEveryNumberOnOneLineWithItsHeadingOnEveryPage)
{
    std::string data = "Company;Name;First_Name;Phone;Phone2;Mobile;Fax\r\n";
    constexpr int kRecords = 150;
    for (int i = 0; i < kRecords; ++i) {
        // Starting at 1000 keeps four digits for every record, so all numbers are equally long and
        // distinct: record 7 has "121007-0" as its phone and "131007-12" as its second phone.
        const std::string n = std::to_string(1000 + i);
        data += "\"Company " + std::to_string(i) + " of Müller & Söhne Heizung und Sanitär\";\"Schneider-Wagenknecht\";"
                "\"Maximilian\";\"+49 (0)30 12" + n + "-0\";\"+49 (0)30 13" + n + "-12\";\"+49 (0)171 14" + n +
                "\";\"+49 (0)30 15" + n + "-99\"\r\n";
    }
    for (const auto& [name, heading] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"english/PhoneList", {"Company", "Name", "First", "name", "Phone", "Phone", "2", "Mobile", "Fax"}},
             {"german/Telefonliste", {"Firma", "Name", "Vorname", "Telefon", "Telefon", "2", "Mobil", "Fax"}}}) {
        SCOPED_TRACE(name);
        const std::string pdf = print(name, data);
        const auto pages = readPages(pdf);
        ASSERT_GE(pages.size(), 3u);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            expectMargins(pages[p], p);
            expectHeading(pages[p], p, heading, "Maximilian");
            // Every cell is framed, on the last page too: a line on each side of the 7 columns.
            EXPECT_GE(framedColumns(pdf, static_cast<int>(p) + 1, dir_.file("frames")), 8) << "page " << p + 1;
        }
        for (int i = 0; i < kRecords; ++i) {
            const std::string n = std::to_string(1000 + i);
            // A number is printed with blanks and so arrives as several words. The last one
            // belongs to a single number, as the digits 12, 13, 14 and 15 tell the four columns
            // apart.
            for (const std::vector<std::string>& number :
                 std::vector<std::vector<std::string>>{{"+49", "(0)30", "12" + n + "-0"},
                                                       {"+49", "(0)30", "13" + n + "-12"},
                                                       {"+49", "(0)171", "14" + n},
                                                       {"+49", "(0)30", "15" + n + "-99"}}) {
                bool found = false;
                // The list breaks its pages where it likes, so the number may stand on any page.
                for (const Page& page : pages)
                    found = found || onOneLine(page, number);
                EXPECT_TRUE(found) << number.back() << " is not on one line";
            }
        }
        // No word of the heading is broken.
        for (const std::string& word : heading)
            EXPECT_FALSE(pages.front().find(word).empty()) << word;
        picture(pdf, "print_phonelist_long_" + languageOf(name), 2);
    }
}

TEST_F(PageLayout, EveryLetterHasItsAddressInTheWindowOfAFormBEnvelope)
{
    // The three addresses differ in length so that a shift would show: five lines without a second
    // company, seven with a blank line before the city, and six. The line breaks lie inside the
    // quoted Recipient value and do not end the record.
    const std::string data =
        "Company;Company2;First_Name;Name;Salutation;Street;ZIP;City;Country;Printed;Recipient\r\n"
        "\"Müller & Söhne\";\"\";\"Jürgen\";\"Müller\";\"Sehr geehrter Herr Müller\";\"Hauptstraße 1\";\"10115\";"
        "\"Berlin\";\"Deutschland\";\"15.12.2026\";"
        "\"Müller & Söhne\r\nHerr Jürgen Müller\r\nHauptstraße 1\r\n10115 Berlin\r\nDeutschland\"\r\n"
        "\"Beta Ltd\";\"Sales\";\"Anne\";\"Brown\";\"Dear Ms Brown\";\"1 High Street\";\"SW1A 1AA\";\"London\";"
        "\"United Kingdom\";\"15.12.2026\";"
        "\"Beta Ltd\r\nSales\r\nMs Anne Brown\r\n1 High Street\r\n\r\nLondon, SW1A 1AA\r\nUnited Kingdom\"\r\n"
        "\"Gamma GmbH\";\"Vertrieb Süd\";\"Olga\";\"Gans\";\"Sehr geehrte Frau Gans\";\"Getreidegasse 9\";\"5020\";"
        "\"Salzburg\";\"Österreich\";\"15.12.2026\";"
        "\"Gamma GmbH\r\nVertrieb Süd\r\nFrau Olga Gans\r\nGetreidegasse 9\r\n5020 Salzburg\r\nÖsterreich\"\r\n";
    // The first word of each company line, in the order of the records, which is also the order of
    // the pages.
    const std::vector<std::string> companies = {"Müller", "Beta", "Gamma"};
    for (const std::string name : {"german/Adresse", "english/Address"}) {
        SCOPED_TRACE(name);
        const std::string pdf = print(name, data);
        const auto pages = readPages(pdf);
        ASSERT_EQ(pages.size(), companies.size()) << "one page per letter";
        // Set by the first letter and compared with the later ones; declared inside the loop, so
        // each template is measured against itself.
        std::optional<double> top;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE("letter " + std::to_string(p + 1));
            const Page& page = pages[p];
            // The address: its first line is the company, at the same place in every letter.
            const auto company = page.find(companies[p]);
            ASSERT_FALSE(company.empty());
            // The first match is taken because the name can come again: "Müller" also stands in
            // the line of the person, below the company.
            const Word& first = *company.front();
            if (!top)
                top = first.yMin;
            EXPECT_NEAR(first.yMin, *top, 0.1);
            // The company line has to begin between about 175.7 and 187.1 points from the top, so
            // all letters sitting equally wrong would fail as well.
            EXPECT_GE(first.yMin, 62 * kPointsPerMm);
            EXPECT_LE(first.yMin, 66 * kPointsPerMm);
            EXPECT_NEAR(first.xMin, 25 * kPointsPerMm, 1 * kPointsPerMm);
            // Every line of the address within the field: 45 to 90 mm from the top, 20 to 105 mm
            // from the left; the return line above it and inside the field.
            const std::string lastLine = p == 0 ? "Deutschland" : p == 1 ? "Kingdom" : "Österreich";
            ASSERT_FALSE(page.find(lastLine).empty());
            // The last line is the country, so its lower edge is that of the whole address; the
            // seven-line address comes closest to the limit.
            EXPECT_LE(page.find(lastLine).front()->yMax, 90 * kPointsPerMm);
            for (const Word& word : page.words)
                if (word.yMin >= 45 * kPointsPerMm && word.yMax <= 90 * kPointsPerMm) {
                    // Applies to whatever lies wholly inside the height of the field, the return
                    // line included, and not just to the words of the address.
                    EXPECT_GE(word.xMin, 20 * kPointsPerMm) << word.text;
                    EXPECT_LE(word.xMax, 105 * kPointsPerMm) << word.text;
                }
            const auto sender = page.find(name.starts_with("german") ? "Musterstraße" : "Sample");
            ASSERT_FALSE(sender.empty());
            EXPECT_GE(sender.front()->yMin, 45 * kPointsPerMm);
            // The return line must end before the address begins, so the two cannot overlap.
            EXPECT_LT(sender.front()->yMax, first.yMin);
            // Date and subject below the field; nothing else above the address.
            const auto date = page.find("15.12.2026");
            ASSERT_FALSE(date.empty());
            EXPECT_GT(date.front()->yMin, 90 * kPointsPerMm);
            // With this limit nothing is printed above the field, so the return line is the only
            // text that can stand over the address.
            for (const Word& word : page.words)
                EXPECT_GE(word.yMin, 45 * kPointsPerMm) << word.text;
            // An empty second company line leaves no gap in the address.
            const auto street = page.find(p == 0 ? "Hauptstraße" : p == 1 ? "High" : "Getreidegasse");
            ASSERT_FALSE(street.empty());
            // Counted in heights of the first line's box: in the first letter the street is two
            // lines below the company, in the others three, as they have a second company. Half a
            // line is left for spacing; a blank line in between would exceed the limit.
            EXPECT_LT(street.front()->yMin - first.yMin, (p == 0 ? 2.5 : 3.5) * (first.yMax - first.yMin));
        }
        picture(pdf, "print_letter_" + languageOf(name), 3);
    }
}

TEST_F(PageLayout, ALetterOverTwoPagesStillStartsTheNextLetterWithItsAddressInTheWindow)
{
    // A template of the office's own with a long text: its second page has no address field.
    std::string text;
    // Ninety short lines do not fit on one page and make each of the two long letters take two.
    for (int i = 0; i < 90; ++i)
        text += "Line " + std::to_string(i) + " of the letter.\r\n";
    const std::string data = "Company;City;Text\r\n\"Alpha\";\"Köln\";\"" + text + "\"\r\n\"Beta\";\"Graz\";\"" + text +
                             "\"\r\n\"Gamma\";\"Wien\";\"short\"\r\n";
    testsupport::writeFile(dir_.file("Long.htm"),
                           "<html><body><p class=\"sender\">Our Office, 1 Road</p>"
                           "<div class=\"recipient\"><p>{{Company}}</p><p>{{City}}</p></div><p>{{Text}}</p></body></html>");
    const auto pages = readPages(printWith(dir_.file("Long.htm"), data));
    // Two long letters of two pages each and a short one of one page.
    ASSERT_EQ(pages.size(), 5u);
    const std::vector<std::string> starts = {"Alpha", "", "Beta", "", "Gamma"};
    std::optional<double> top;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        // On a page where no letter starts, the body text must go on without a new return line;
        // such pages leave `top` alone.
        if (starts[p].empty()) {
            EXPECT_TRUE(pages[p].find("Our").empty()) << "no return line on a following page";
            EXPECT_FALSE(pages[p].find("Line").empty());
            continue;
        }
        const auto company = pages[p].find(starts[p]);
        // The company must stand on the page exactly once, so the position measured below is
        // surely that of the address.
        ASSERT_EQ(company.size(), 1u);
        if (!top)
            top = company.front()->yMin;
        // The letter after a two-page one must begin at the same height as the first, which would
        // fail if text left over from the letter before pushed it down.
        EXPECT_NEAR(company.front()->yMin, *top, 0.1);
        EXPECT_NEAR(company.front()->xMin, 25 * kPointsPerMm, 1 * kPointsPerMm);
        EXPECT_LT(pages[p].find("Our").front()->yMax, company.front()->yMin);
    }
}

// Every shipped template printed from a record set that fills all its fields, its pages
// rendered for a look: each page carries text.
TEST_F(PageLayout, EveryShippedTemplatePrintsInBothLanguages)
{
    // One record with a value for the fields of all templates. A field that names no column here
    // makes the merge refuse the template, so a new field in a template needs an entry. The values
    // include an ampersand, angle brackets, line breaks and empty text, but no double quote, which
    // the file format cannot hold.
    const std::vector<std::pair<std::string, std::string>> columns = {
        {"Company", "Müller & Söhne GmbH"}, {"Company2", "Vertrieb"}, {"Firma", "Müller & Söhne GmbH"},
        {"Salutation", "Herr"}, {"Title", "Dr."}, {"First_Name", "Jürgen"}, {"Name", "Müller"},
        {"Function", "Einkauf"}, {"Street", "Hauptstraße 1"}, {"ZIP", "10115"}, {"City", "Berlin"},
        {"Country", "Deutschland"}, {"Postbox", "12 34"}, {"ZIP_Postbox", "10001"}, {"Phone", "+49 (0)30 123456-0"},
        {"Phone2", "030 123456-12"}, {"Mobile", "0171 1234567"}, {"Fax", "030 123456-99"},
        {"EMail", "juergen.mueller@mueller-soehne.de"}, {"Web", "www.mueller-soehne.de"}, {"Birthdate", "03.04.1961"},
        {"Info", "Kunde seit 1998"}, {"Created", "14.12.2026 10:15"}, {"Day", "14.12.2026"}, {"Time", "10:15"},
        {"Type", "Telefonat"}, {"Staff", "Berger"}, {"Text", "Angebot besprochen, Rückruf erbeten."},
        {"Attachment", "Angebot.pdf"}, {"Next_Date", "21.12.2026"}, {"Next_Action", "Angebot nachfassen"},
        {"Due", "21.12.2026"}, {"Task", "Angebot nachfassen"}, {"Importance", "hoch"}, {"Responsible_User", "Berger"},
        {"Responsible_Group", "Vertrieb"}, {"Done", ""}, {"Printed", "15.12.2026"}, {"Date", "14.12.2026 09:30"},
        {"FROM", "info@mueller-soehne.de"}, {"TO", "berger@example.org"}, {"CC", ""}, {"Subject", "Ihr Angebot"},
        {"Sender", "Jürgen Müller <info@mueller-soehne.de>"}, {"Attachments", "Angebot.pdf"},
        {"Recipient", "Müller & Söhne\r\nHerr Jürgen Müller\r\nHauptstraße 1\r\n10115 Berlin"}};
    // The lists and letters get enough records for a second page; a sheet of one person,
    // history entry or mail is printed for one.
    const auto dataOf = [&](int records) {
        // Builds the print data in the form the reader expects: bare column names in the header,
        // quoted values in the records, CR LF after each line. All records are equal.
        std::string data;
        for (const auto& [column, value] : columns)
            data += (data.empty() ? "" : ";") + column;
        data += "\r\n";
        for (int record = 0; record < records; ++record) {
            std::string line;
            for (const auto& [column, value] : columns)
                line += (line.empty() ? "\"" : ";\"") + value + "\"";
            // `line` is never empty once a value has been added, since even an empty value brings
            // its quotes; the separators therefore stay right.
            data += line + "\r\n";
        }
        return data;
    };
    const std::vector<std::string> sheets = {"~Person", "~Kontaktbericht", "~EMail"};
    for (const std::string language : {"german", "english"})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(RUR_SOURCE_DIR) + "writer/templates/" + language)) {
            // Whatever else lies in the folder is skipped; a new template is tested as soon as its
            // file is there.
            if (entry.path().extension() != ".htm")
                continue;
            const std::string name = language + "/" + entry.path().stem().string();
            SCOPED_TRACE(name);
            // The file name must match an entry in full, without folder and extension; a template
            // not listed as a sheet is printed with 40 records.
            const bool sheet = std::count(sheets.begin(), sheets.end(), entry.path().stem().string()) > 0;
            const std::string pdf = print(name, dataOf(sheet ? 1 : 40));
            const auto pages = readPages(pdf);
            // This ends the whole test, so the templates that come later in the folder are not
            // printed after such a failure.
            ASSERT_FALSE(pages.empty());
            for (const Page& page : pages)
                EXPECT_FALSE(page.words.empty());
            std::string stem = entry.path().stem().string();
            // The tilde is replaced only in the name of the picture: "~Person" of the german
            // folder is saved under "print_all_de__Person".
            std::replace(stem.begin(), stem.end(), '~', '_');
            picture(pdf, "print_all_" + languageOf(name) + "_" + stem, 1);
        }
}

TEST(CellText, PhoneNumbersAndAddressesAreKeptWhole)
{
    // The cases that must not be kept whole mark the limits: a hyphen in a name, a number of two
    // digits and an at sign standing between blanks are not enough.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"+49 (0)30 123456-78", true}, {"030 / 12 34 56", true},        {"juergen@groessl.de", true},
        {"www.groessl.de", true},      {"https://example.org/a-b", true}, {"Müller & Söhne", false},
        {"Schneider-Wagenknecht", false}, {"12", false},                 {"mail me @ home", false},
        {"", false}};
    for (const auto& [text, whole] : cases)
        EXPECT_EQ(writer::KeepsWhole(QString::fromUtf8(text)), whole) << text;
}

TEST(CellText, MarkupBecomesLinesWithTheirFormats)
{
    // Four lines come from three breaks, as two breaks in a row leave an empty line between them.
    // Runs of blanks shrink to one and those at the ends of a line go.
    const auto lines = writer::ParseCellText("<b>Alpha &amp; Co</b><br>  Anne   Brown <br><br>x&#252;&nbsp;y");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Alpha & Co"));
    ASSERT_EQ(lines[0].runs.size(), 1u);
    EXPECT_TRUE(lines[0].runs[0].bold);
    EXPECT_EQ(lines[1].text, QStringLiteral("Anne Brown"));
    EXPECT_FALSE(lines[1].runs[0].bold);
    EXPECT_TRUE(lines[2].text.isEmpty());
    // The no-break space must survive as itself and not be turned into an ordinary blank, at which
    // the line could be broken.
    EXPECT_EQ(lines[3].text, QString::fromUtf8("xü\u00A0y"));
    // Cells are handed on with their inner markup untouched, so the break stays in the html for
    // ParseCellText to turn into lines; the attribute of the cell tag is not part of it.
    const auto rows = writer::SplitRows("<tr><th>A</th><td class=\"x\">b<br>c</td></tr><tr><td>d</td></tr>");
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_TRUE(rows[0][0].heading);
    EXPECT_EQ(rows[0][1].html, "b<br>c");
    EXPECT_EQ(rows[1][0].html, "d");
}

TEST(ColumnWidths, ColumnsAreSizedToTheirContent)
{
    using writer::ColumnNeed;
    // The three numbers of a column are, as the cases use them, its least width, the width it
    // would like, and a fixed share in percent, with 0 for none.
    struct Case {
        const char* name;
        std::vector<ColumnNeed> columns;
        double width;
        std::vector<double> expected;
    };
    // In "room" the wishes 20 and 60 grow to fill 160 in the ratio 1 to 3. In "crowded" the least
    // widths take 80 of 100, and the remaining 20 go to the first column, the only one wanting
    // more than its least. In "percent" 25 percent of 200 are 50, leaving 150.
    const std::vector<Case> cases = {
        // Room for all: the widths in proportion, filling the table.
        {"room", {{10, 20, 0}, {30, 60, 0}}, 160, {40, 120}},
        // Too little: each its least, the rest to the columns that wrap.
        {"crowded", {{10, 90, 0}, {50, 50, 0}, {20, 20, 0}}, 100, {30, 50, 20}},
        // A width the template fixed in percent stays, the others share the rest.
        {"percent", {{5, 10, 25}, {10, 90, 0}}, 200, {50, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto widths = writer::ColumnWidths(c.columns, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (std::size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 1e-9) << i;
    }
    // The second column takes its 50 percent of 100, which is more than its least width of 5, and
    // the first adds its least width of 10.
    EXPECT_DOUBLE_EQ(writer::LeastTableWidth({{10, 90, 0}, {5, 5, 50}}, 100), 60);
}

}  // namespace
