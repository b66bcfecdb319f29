// The memory a form takes for its data, whatever the data's shape: every allocation of this test
// program is counted (its usable size), and loading a form over a data file, then testing its
// required fields on every record, may hold at most a small multiple of the file's size at any
// moment. Many empty values or many short lines took some 30 bytes of every byte of the file.
#include "printforms/core/form_template.h"

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> heldBytes{0};
std::atomic<long long> peakBytes{0};

void counted(void* block)
{
    const long long now = heldBytes += static_cast<long long>(malloc_usable_size(block));
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

}  // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    counted(block);
    return block;
}

// The replaced operator new takes its blocks from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    if (!block)
        return;
    heldBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using formcore::FormFolders;
using formcore::FormLog;
using formcore::FormTemplate;
using testsupport::writeFile;

constexpr std::size_t kDataBytes = 1024 * 1024;

// A parcel label's controls over seven columns, three of them required.
std::string parcelTemplate()
{
    std::string text = "[GUI]\r\nFormName=Paket\r\nBackground=form.bmp\r\n";
    const char* const controls[][3] = {
        {"Firma", "text", "[Company]"},           {"Empfaenger", "text", "[First_Name] [Name]"},
        {"Strasse", "text", "[Street]"},          {"Ort", "text", "[ZIP] [City]"},
        {"Land", "text", "[CountryCode]"},        {"Nachnahme", "check", "[Company]"},
    };
    int n = 0;
    for (const auto& control : controls) {
        text += "[Control" + std::to_string(n) + "]\r\nName=" + control[0] + "\r\nKind=" + control[1] +
                "\r\nTop=1\r\nLeft=1\r\nWidth=100\r\nHeight=20\r\nContent=" + control[2] + "\r\n";
        if (n >= 1 && n <= 3)
            text += "InputNeeded=1\r\n";
        ++n;
    }
    return text + "[FormField0]\r\nKind=text\r\nLeft=10\r\nTop=10\r\nContent=<Empfaenger>\r\n";
}

// The header and then `line` again and again up to about kDataBytes.
std::string repeated(const std::string& header, const std::string& line)
{
    std::string text = header;
    text.reserve(kDataBytes + line.size());
    while (text.size() < kDataBytes)
        text += line;
    return text;
}

TEST(FormMemory, TheDataTakeASmallMultipleOfTheFileWhateverTheirShape)
{
    testsupport::TempDir dir;
    setenv("RUR_REGISTRY_DIR", dir.sub("registry").c_str(), 1);
    setenv("RUR_PROGRAM_DIR", dir.sub("program").c_str(), 1);  // the machine hive
    const FormFolders folders = FormFolders::FromProgramFolder(dir.sub("program"));
    writeFile(folders.images + "form.bmp", "BM");
    writeFile(folders.templates + "paket.ini", parcelTemplate());
    const FormLog log(folders.logs);
    const formcore::PictureProbe probe = [](const std::string&) { return formcore::PictureSize{600, 400}; };

    const char separator = formcore::FormCsv::LocaleSeparator();
    const auto row = [separator](std::initializer_list<std::string> values) {
        std::string line;
        for (const std::string& value : values)
            line += (line.empty() ? "" : std::string(1, separator)) + value;
        return line + "\r\n";
    };
    const std::string header = row({"Company", "First_Name", "Name", "Street", "ZIP", "City", "CountryCode"});
    std::string longValue = "\"" + std::string(kDataBytes / 2, 'x') + std::string(1, separator) + "\r\n" +
                            std::string(kDataBytes / 2, 'y') + "\"";
    const struct {
        const char* shape;
        std::string data;
        bool filled;  // every record has its required values
    } cases[] = {
        {"empty values", repeated(header, row({"", "", "", "", "", "", ""})), false},
        {"empty lines of one column", repeated("Company\n", "\n"), false},
        {"short values", repeated(header, row({"a", "b", "c", "d", "e", "f", "g"})), true},
        {"one long value", header + row({longValue, "Eva", "Abel", "Weg 1", "53111", "Bonn", "D"}), true},
        {"address rows",
         repeated(header, row({"\"Ingenieurbüro Dr. Klein & Partner GmbH\"", "\"Hans-Peter\"", "\"Schneider-Wagenknecht\"",
                               "\"Am Alten Stadtpark 117\"", "\"53111\"", "\"Bonn\"", "\"D\""})),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::string path = folders.data + "d.csv";
        writeFile(path, c.data);
        const long long before = heldBytes.load();
        peakBytes = before;
        int records = 0;
        {
            FormTemplate form(log, folders);
            form.dataPath = path;
            ASSERT_TRUE(form.LoadFromFile(folders.templates + "paket.ini", probe));
            records = form.recordCount();
            // Every record's required values are made, as before a print of all records.
            EXPECT_EQ(form.CheckControlContent(0, records - 1).empty(), c.filled);
        }
        const long long peak = peakBytes.load() - before;
        EXPECT_GT(records, 0);
        EXPECT_LE(peak, static_cast<long long>(c.data.size() * 5 / 2 + 512 * 1024))
            << records << " records of " << c.data.size() << " bytes held " << peak << " bytes at most";
    }
    win::regCloseStores();
}

}  // namespace
