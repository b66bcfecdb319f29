// The form printer's load of its data, for data files of several shapes at the largest size it
// reads (32 MiB): the time to read the data and build the parcel label's form over them, the
// time of the required-field test over every record (as before a print of all), and the peak
// resident memory of a process that does both, beside the file's size. Each case runs in a
// process of its own, so its peak is its own.
//
//   build/test-bin/rur_form_bench [--mib=32] [--only=WORD]
#include "base/testsupport/temp_dir.h"
#include "bench/bench_timing.h"
#include "printforms/core/form_template.h"
#include "platform/win/registry.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One case of the table: data returns a whole file as text, close to the wanted number of bytes
// but not above it. A shape whose columns need no separator may ignore that argument.
struct Shape {
    const char* name;
    std::function<std::string(std::size_t bytes, char separator)> data;
};

std::string line(std::initializer_list<std::string> values, char separator)
{
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : std::string(1, separator)) + value;
    return text + "\r\n";
}

// The template's Content entries name these seven columns in square brackets, so a renamed column
// has to change in both places.
std::string header(char separator)
{
    return line({"Company", "First_Name", "Name", "Street", "ZIP", "City", "CountryCode"}, separator);
}

// Appends whole rows only, so the text stops less than one row short of the limit. The row must
// not be empty, or the loop would never end.
std::string repeated(std::string text, const std::string& row, std::size_t bytes)
{
    text.reserve(bytes);
    while (text.size() + row.size() <= bytes)
        text += row;
    return text;
}

const Shape kShapes[] = {
    {"empty values",
     [](std::size_t bytes, char s) { return repeated(header(s), line({"", "", "", "", "", "", ""}, s), bytes); }},
    {"empty lines of one column", [](std::size_t bytes, char) { return repeated("Company\n", "\n", bytes); }},
    {"short values",
     [](std::size_t bytes, char s) { return repeated(header(s), line({"a", "b", "c", "d", "e", "f", "g"}, s), bytes); }},
    {"one long value",
     [](std::size_t bytes, char s) {
         // The 200 bytes leave room for the header (53) and the rest of the row (32 with quotes
         // and line end), so the file ends 115 bytes below the limit. A limit under 200 would wrap
         // around, as the size is unsigned.
         return header(s) + line({"\"" + std::string(bytes - 200, 'x') + "\"", "Eva", "Abel", "Weg 1", "53111", "Bonn", "D"}, s);
     }},
    {"address rows (124 bytes)",
     [](std::size_t bytes, char s) {
         // At 32 MiB, 33,554,432 less the 53 of the header holds 270,599 rows of 124 bytes.
         return repeated(header(s),
                         line({"\"Ingenieurbuero Dr. Klein & Partner GmbH\"", "\"Hans-Peter\"", "\"Schneider-Wagenknecht\"",
                               "\"Am Alten Stadtpark 117\"", "\"53111\"", "\"Bonn\"", "\"D\""},
                              s),
                         bytes);
     }},
};

// Three of the seven controls carry InputNeeded=1 and take their text from data columns; they give
// the required-field test its work.
const char* const kTemplate =
    "[GUI]\r\nFormName=Paket\r\nBackground=form.bmp\r\n"
    "[Control0]\r\nName=Absender\r\nKind=TEXT\r\nLeft=1\r\nTop=1\r\nWidth=100\r\nHeight=20\r\nSaveAsDefault=1\r\n"
    "[Control1]\r\nName=Firma\r\nKind=TEXT\r\nLeft=1\r\nTop=30\r\nWidth=100\r\nHeight=20\r\nContent=[Company]\r\n"
    "[Control2]\r\nName=Empfaenger\r\nKind=TEXT\r\nLeft=1\r\nTop=60\r\nWidth=100\r\nHeight=20\r\n"
    "Content=[First_Name] [Name]\r\nInputNeeded=1\r\n"
    "[Control3]\r\nName=Strasse\r\nKind=TEXT\r\nLeft=1\r\nTop=90\r\nWidth=100\r\nHeight=20\r\nContent=[Street]\r\n"
    "InputNeeded=1\r\n"
    "[Control4]\r\nName=Ort\r\nKind=TEXT\r\nLeft=1\r\nTop=120\r\nWidth=100\r\nHeight=20\r\nContent=[ZIP] [City]\r\n"
    "InputNeeded=1\r\n"
    "[Control5]\r\nName=Land\r\nKind=TEXT\r\nLeft=1\r\nTop=150\r\nWidth=100\r\nHeight=20\r\nContent=[CountryCode]\r\n"
    "[Control6]\r\nName=Nachnahme\r\nKind=CHECK\r\nLeft=1\r\nTop=180\r\nWidth=20\r\nHeight=20\r\n"
    "[FormField0]\r\nKind=text\r\nLeft=10\r\nTop=10\r\nContent=<Empfaenger>\r\n";

// Crosses the pipe as raw bytes, so it must stay free of pointers, strings and other owning
// members.
struct Figures {
    double loadMs = 0;
    double checkMs = 0;
    int records = 0;
};

// Loads the form over the data and tests its required fields; run in the child process.
Figures loadForm(const formcore::FormFolders& folders, const std::string& dataPath)
{
    const formcore::FormLog log(folders.logs);
    // Answers one fixed size without opening the file, which is why main can write a background of
    // just two bytes.
    const formcore::PictureProbe probe = [](const std::string&) { return formcore::PictureSize{600, 400}; };
    formcore::FormTemplate form(log, folders);
    // Must be set before the load, which is timed together with reading this file.
    form.dataPath = dataPath;
    Figures figures;
    figures.loadMs = benchtiming::Milliseconds([&] { form.LoadFromFile(folders.templates + "paket.ini", probe); });
    figures.records = form.recordCount();
    // Both bounds are record indices and inclusive: 270,599 records are tested as 0 to 270,598.
    figures.checkMs = benchtiming::Milliseconds([&] { form.CheckControlContent(0, form.recordCount() - 1); });
    return figures;
}

}  // namespace

// Each shape is written to disk, measured in a forked child and reported by the parent, which gets
// the figures through a pipe and the peak memory from the child's exit. A failed case only marks
// its row; the exit code stays 0.
int main(int argc, char** argv)
{
    std::size_t mib = 32;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--mib=", 0) == 0)
            mib = std::stoul(arg.substr(6));
        else if (arg.rfind("--only=", 0) == 0)
            only = arg.substr(7);
    }
    testsupport::TempDir dir;
    setenv("RUR_REGISTRY_DIR", dir.sub("registry").c_str(), 1);
    const formcore::FormFolders folders = formcore::FormFolders::FromProgramFolder(dir.sub("program"));
    testsupport::writeFile(folders.images + "form.bmp", "BM");
    testsupport::writeFile(folders.templates + "paket.ini", kTemplate);
    const char separator = formcore::FormCsv::LocaleSeparator();

    std::printf("| data | shape | records | load ms | required-field test ms | peak MB | peak / file |\n");
    std::printf("|---:|---|---:|---:|---:|---:|---:|\n");
    for (const Shape& shape : kShapes) {
        // Matches any part of the name: --only=empty runs both the empty values and the empty
        // lines.
        if (!only.empty() && std::string(shape.name).find(only) == std::string::npos)
            continue;
        const std::string path = folders.data + "d.csv";
        std::size_t dataSize = 0;
        {
            // Written and dropped before the fork: the child's peak holds none of it.
            const std::string data = shape.data(mib * 1024 * 1024, separator);
            testsupport::writeFile(path, data);
            dataSize = data.size();
        }
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            const Figures figures = loadForm(folders, path);
            // The child leaves through _exit, which neither runs destructors nor flushes stdio, so
            // the parent keeps its temporary folder and table text still buffered at the fork is
            // not printed twice.
            const bool sent = ::write(pipeEnds[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
            win::regCloseStores();
            ::_exit(sent ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        Figures figures;
        // With the parent's own write end closed, a child that dies early gives end of file here
        // instead of a read that waits forever.
        const bool got = ::read(pipeEnds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        ::close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        // A failed fork ends here too, since nothing was left to write to the pipe.
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("| %zu MiB | %s | (failed) |\n", mib, shape.name);
            continue;
        }
        // Linux gives ru_maxrss in KiB: 98,304 becomes 96, which beside a file of 32 MiB is a
        // ratio of 3.0.
        const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
        std::printf("| %zu MiB | %s | %d | %.0f | %.0f | %.0f | %.1f |\n", mib, shape.name, figures.records, figures.loadMs,
                    figures.checkMs, peakMb, peakMb * 1024 * 1024 / static_cast<double>(dataSize));
        // Shows the row at once and leaves nothing buffered for the next child to inherit.
        std::fflush(stdout);
    }
    // Runs while the temporary folder still exists, as dir is destroyed only on return.
    win::regCloseStores();
    return 0;
}
