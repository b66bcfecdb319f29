// rur.writer printing the phone list of 1,000, 3,000 and 10,000 records (reading the print
// data, merging and writing the PDF, as the program does), beside its floor: Qt's PDF of the
// same rows as plain text (a QTextDocument of one line per record printed to a QPdfWriter).
// The two run in pairs, their order turned every run; the table gives the medians.
//
//   build/test-bin/rur_writer_bench [--runs=N] [--sizes=1000,3000,10000] [--keep=FOLDER] [--keep-memory=no]
//   build/test-bin/rur_writer_bench --memory [--runs=N] [--sizes=100000,1000000]
//
// --memory runs each case as a process of its own and gives its time and peak resident memory:
// rur.writer's run as the program does it, beside a plain Qt program that writes the same rows
// as plain text to a PDF page by page (one QTextDocument of a page's lines drawn per page).
//
// --keep leaves each size's report and the floor's PDF in the folder for a look. The process
// keeps freed memory as rur.writer does (both cases profit); --keep-memory=no leaves the
// allocator as it comes.
#include "base/testsupport/temp_dir.h"
#include "platform/win/files.h"
#include "writer/core/writer_run.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <fstream>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Times writer::RunWriter against a plain Qt PDF of the same generated rows, in one of two ways.
// By default both cases run inside this process, on data prepared once per size, and medians are
// printed. With --memory the program starts itself again through runChild, once per case and run,
// and main sees from --child which case to do; only a process of its own gives each case a peak
// memory of its own. Parent and child share nothing but the arguments, the environment declared
// here and the files in a temporary folder.
extern char** environ;

namespace {

const char* const kCompanies[] = {"Müller & Söhne GmbH", "Schmidt Bau", "Größl Elektrotechnik und Anlagenbau KG",
                                  "Beta Ltd", "Autohaus am Stadtpark", "Bäckerei Weber", "Ingenieurbüro Dr. Klein",
                                  "Hotel zur Post"};
const char* const kNames[] = {"Müller", "Schmidt", "Schneider-Wagenknecht", "Fischer", "Weber", "Meyer", "Wagner",
                              "Becker"};
const char* const kFirstNames[] = {"Jürgen", "Anne", "Hans-Peter", "Olga", "Maximilian", "Eva", "Karl", "Sabine"};

// The print data of the phone list as the export writes it.
std::string phoneListData(int records)
{
    std::string text = "Company;Name;First_Name;Phone;Phone2;Mobile;Fax\r\n";
    for (int i = 0; i < records; ++i) {
        // The steps used are odd, so eight records in a row pick all eight entries of a list, and
        // i / 8 shifts the pairing from block to block. Record 9 takes company (27 + 1) % 8 = 4,
        // name (45 + 1) % 8 = 6 and first name (63 + 1) % 8 = 0: "Autohaus am Stadtpark 9",
        // Wagner, Jürgen.
        const auto pick = [&](const char* const* list, int step) { return std::string(list[(i * step + i / 8) % 8]); };
        // The remainder stays below 900000, so the number always has six digits: record 9 gives
        // 100333.
        const std::string number = std::to_string(100000 + i * 37 % 900000);
        // Phone2 is filled in every third record and Mobile in every second; otherwise they are
        // empty quoted values, so each row keeps its seven fields. Record 0 has both, record 1
        // neither, record 2 only Mobile.
        text += "\"" + pick(kCompanies, 3) + " " + std::to_string(i) + "\";\"" + pick(kNames, 5) + "\";\"" +
                pick(kFirstNames, 7) + "\";\"+49 (0)30 " + number + "-0\";\"" +
                (i % 3 == 0 ? "030 " + number + "-12" : std::string()) + "\";\"" +
                (i % 2 == 0 ? "0171 " + number : std::string()) + "\";\"030 " + number + "-99\"\r\n";
    }
    return text;
}

// The same rows as plain text: the values of a record on one line.
std::string plainRows(const std::string& data)
{
    // This works character by character and knows no quoting rules, which is enough because no
    // generated value holds a semicolon or a quote. The line feeds stay and separate the records;
    // the header stays as the first line.
    std::string text;
    for (const char c : data)
        if (c == '"')
            continue;
        else if (c == ';')
            text += "  ";
        else if (c != '\r')
            text += c;
    return text;
}

// Wall time from the steady clock, which does not jump when the system time is set.
double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two: 10, 20, 30, 40 gives 25. The list must not be empty; the callers see to that by
// doing at least one run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first match wins, and the equals sign is part of the comparison, so "keep" does not match
// --keep-memory=no. The 3 covers the two dashes and the equals sign. An option given as "--runs="
// yields an empty string, not the fallback.
std::string option(int argc, char** argv, const std::string& name, const std::string& fallback)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--" + name + "=", 0) == 0)
            return arg.substr(name.size() + 3);
    }
    return fallback;
}

// The floor of --memory: the rows of the print data as plain text lines, a page's lines laid out
// by one QTextDocument and drawn, page after page, the page's number at its foot.
void plainPdfPageByPage(const std::string& dataPath, const std::string& pdfPath)
{
    QPdfWriter pdf(QString::fromStdString(pdfPath));
    // The page layout has to be set before the painter starts and before the height is asked for,
    // as both depend on it.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    QFont font(QStringLiteral("sans-serif"));
    font.setPointSizeF(8);
    // Ties the font to the PDF's resolution, so that the line height measured next fits what is
    // drawn.
    font = QFont(font, &pdf);
    // Rounded down and one line less, which leaves some room at the foot of the text area.
    const int linesPerPage = static_cast<int>(pdf.height() / QFontMetricsF(font, &pdf).lineSpacing()) - 1;
    std::ifstream data(dataPath, std::ios::binary);
    std::string line;
    std::getline(data, line);  // the header
    int page = 0;
    const auto drawPage = [&](const QString& text) {
        // The painter has already opened the first page, so newPage is needed only from the second
        // on: three pages make two calls. After the increment, page is the number printed at the
        // foot.
        if (page++ > 0)
            pdf.newPage();
        // A new document for each page keeps only one page's layout in memory, however many rows
        // there are.
        QTextDocument document;
        // Set before the text, so the lines are laid out in the PDF's resolution and not the
        // screen's.
        document.documentLayout()->setPaintDevice(&pdf);
        document.setDocumentMargin(0);
        document.setDefaultFont(font);
        document.setTextWidth(pdf.width());
        document.setPlainText(text);
        document.drawContents(&painter, QRectF(0, 0, pdf.width(), pdf.height()));
        painter.setFont(font);
        // The baseline lies 100 device units below the text area, in the bottom margin, clear of
        // the rows.
        painter.drawText(QPointF(pdf.width() - 200, pdf.height() + 100), QString::number(page));
    };
    QString text;
    int lines = 0;
    while (std::getline(data, line)) {
        std::string plain;
        for (const char c : line)
            if (c == ';')
                plain += "  ";
            else if (c != '"' && c != '\r')
                plain += c;
        text += QString::fromStdString(plain) + u'\n';
        if (++lines == linesPerPage) {
            drawPage(text);
            text.clear();
            lines = 0;
        }
    }
    // Draws the last, partly filled page. When the rows fill their pages exactly nothing is left
    // over, and no blank page is added.
    if (lines > 0)
        drawPage(text);
}

struct ProcessRun {
    double ms = 0;
    // In kilobytes, the unit in which Linux reports ru_maxrss.
    long peakKb = 0;
};

// Runs this program with the arguments as a process of its own: its time and peak memory.
ProcessRun runChild(std::vector<std::string> args)
{
    // By convention the first argument is the program itself. It must be inserted before the
    // pointers are taken below, since they point into these strings.
    args.insert(args.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ProcessRun run;
    rusage usage{};
    run.ms = milliseconds([&] {
        pid_t child = 0;
        int status = 0;
        // The order matters: the exit status is valid only after the wait, and the exit code only
        // after a normal exit. wait4 reports the usage of this one child, so earlier children do
        // not blur the peak. The time includes the start and end of the process, and a failed
        // child ends the benchmark instead of entering the medians.
        if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0 ||
            ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the run of %s failed\n", args[1].c_str());
            std::exit(1);
        }
    });
    run.peakKb = usage.ru_maxrss;
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which reads it. The 0 keeps a platform the caller
    // has already set, and children inherit the value.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (option(argc, argv, "keep-memory", "yes") == "yes")
        writer::KeepFreedMemory();
    QGuiApplication application(argc, argv);
    const std::string child = option(argc, argv, "child", "");
    const std::string data = option(argc, argv, "data", "");
    const std::string pdf = option(argc, argv, "pdf", "");
    // The child cases come before any measuring, so a child does its one job and returns; its exit
    // code tells runChild whether it worked.
    if (child == "writer") {
        std::map<std::string, std::string> values{{"crptTargetFileName", pdf}, {"crptSourceFileName", data},
                                                  {"crptRecordCount", option(argc, argv, "rows", "0")}};
        writer::HandOverAccess handOver;
        // A name that is not in the map reads as an empty string. What the writer stores goes into
        // the same map and can be read back.
        handOver.read = [&](const std::string& name) { return values[name]; };
        handOver.write = [&](const std::string& name, const std::string& value) { values[name] = value; };
        std::string reason;
        const std::string templatePath = std::string(RUR_SOURCE_DIR) + "writer/templates/german/Telefonliste.htm";
        if (writer::RunWriter({"/n", "/tx", templatePath}, handOver, reason) != 0) {
            std::fprintf(stderr, "rur.writer failed: %s\n", reason.c_str());
            return 1;
        }
        return 0;
    }
    if (child == "floor") {
        plainPdfPageByPage(data, pdf);
        return 0;
    }
    // Comparing with a std::string makes this a comparison of contents rather than of pointers.
    if (std::find(argv + 1, argv + argc, std::string("--memory")) != argv + argc) {
        // Text that is not a number counts as 0 and so becomes one run, which keeps the medians
        // from getting an empty list.
        const int runs = std::max(1, std::atoi(option(argc, argv, "runs", "1").c_str()));
        std::printf("| rows | rur.writer s | peak MB | floor s | floor peak MB | time ratio | memory ratio |\n");
        std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
        // Takes one size off the front per turn: "100000,1000000" gives 100000 and leaves
        // "1000000", whose missing comma then empties the list and ends the loop.
        for (std::string list = option(argc, argv, "sizes", "100000,1000000"); !list.empty();) {
            const std::size_t comma = list.find(',');
            const int rows = std::atoi(list.substr(0, comma).c_str());
            list = comma == std::string::npos ? "" : list.substr(comma + 1);
            testsupport::TempDir dir;
            {
                // The block closes the stream, so all the data is in the file before a child opens
                // it.
                std::ofstream out(dir.file("PrintData.CSV"), std::ios::binary);
                // Written in pieces of at most 10000 records, so the parent never holds the whole
                // data: 25000 rows make pieces of 10000, 10000 and 5000. Only the first keeps its
                // header line, and the record numbers start at 0 again in each.
                for (int at = 0; at < rows; at += 10000) {
                    std::string piece = phoneListData(std::min(10000, rows - at));
                    out << (at == 0 ? piece : piece.substr(piece.find("\r\n") + 2));
                }
            }
            const std::vector<std::string> common = {"--data=" + dir.file("PrintData.CSV"), "--rows=" + std::to_string(rows)};
            std::vector<double> writerMs, floorMs, writerKb, floorKb;
            for (int run = 0; run < runs; ++run) {
                // Runs one case and appends its time and peak to that case's lists. The PDF is
                // named after the case, so the two do not overwrite each other.
                const auto one = [&](const char* which, std::vector<double>& ms, std::vector<double>& kb) {
                    std::vector<std::string> args = common;
                    args.push_back(std::string("--child=") + which);
                    args.push_back("--pdf=" + dir.file(std::string(which) + ".pdf"));
                    const ProcessRun result = runChild(args);
                    ms.push_back(result.ms);
                    kb.push_back(static_cast<double>(result.peakKb));
                };
                if (run % 2 == 0) {
                    one("writer", writerMs, writerKb);
                    one("floor", floorMs, floorKb);
                } else {
                    one("floor", floorMs, floorKb);
                    one("writer", writerMs, writerKb);
                }
            }
            // Time and memory get separate medians, which may come from different runs.
            const double ms = median(writerMs), floorTime = median(floorMs);
            const double kb = median(writerKb), floorPeak = median(floorKb);
            std::printf("| %d | %.1f | %.0f | %.1f | %.0f | %.2f | %.2f |\n", rows, ms / 1000, kb / 1024, floorTime / 1000,
                        floorPeak / 1024, ms / floorTime, kb / floorPeak);
            // Shows the finished line while the next size is still running, even when the output
            // goes to a pipe.
            std::fflush(stdout);
        }
        return 0;
    }
    const int runs = std::max(1, std::atoi(option(argc, argv, "runs", "5").c_str()));
    const std::string keep = option(argc, argv, "keep", "");
    std::vector<int> sizes;
    for (std::string list = option(argc, argv, "sizes", "1000,3000,10000"); !list.empty();) {
        const std::size_t comma = list.find(',');
        sizes.push_back(std::atoi(list.substr(0, comma).c_str()));
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    const std::string templatePath = std::string(RUR_SOURCE_DIR) + "writer/templates/german/Telefonliste.htm";

    std::printf("| records | rur.writer ms | floor ms | ratio | ms per 1,000 records | goal |\n");
    std::printf("|---:|---:|---:|---:|---:|---|\n");
    for (const int records : sizes) {
        testsupport::TempDir dir;
        const std::string data = phoneListData(records);
        testsupport::writeFile(dir.file("PrintData.CSV"), data);
        // Converted outside the timed part: the floor starts from text in memory, while the
        // writer's time includes reading its file.
        const QString plain = QString::fromStdString(plainRows(data));
        // The map lives for all runs of a size, so what one run writes into it is there for the
        // next.
        std::map<std::string, std::string> values{{"crptTargetFileName", dir.file("Telefonliste.pdf")},
                                                  {"crptSourceFileName", dir.file("PrintData.CSV")}};
        writer::HandOverAccess handOver;
        handOver.read = [&](const std::string& name) { return values[name]; };
        handOver.write = [&](const std::string& name, const std::string& value) { values[name] = value; };
        const auto writerRun = [&] {
            std::string reason;
            if (writer::RunWriter({"/n", "/tx", templatePath}, handOver, reason) != 0) {
                std::fprintf(stderr, "rur.writer failed: %s\n", reason.c_str());
                std::exit(1);
            }
        };
        // Document and PDF writer are made and destroyed within the timed call, so each run pays
        // for the layout and for finishing the file.
        const auto floorRun = [&] {
            QTextDocument document;
            document.setPlainText(plain);
            QPdfWriter pdf(QString::fromStdString(dir.file("plain.pdf")));
            document.print(&pdf);
        };
        std::vector<double> writerMs, floorMs;
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                writerMs.push_back(milliseconds(writerRun));
                floorMs.push_back(milliseconds(floorRun));
            } else {
                floorMs.push_back(milliseconds(floorRun));
                writerMs.push_back(milliseconds(writerRun));
            }
        }
        const double mine = median(writerMs), floor = median(floorMs);
        // The goal is judged on the unrounded medians, and exactly twice the floor still meets it:
        // 501 ms against 250 ms prints a ratio of 2.00 and yet counts as over.
        std::printf("| %d | %.0f | %.0f | %.2f | %.0f | %s |\n", records, mine, floor, mine / floor,
                    mine / records * 1000, mine <= 2 * floor ? "within 2.0: met" : "within 2.0: OVER");
        std::fflush(stdout);
        // The copies are made here because the folder belongs to this size's turn of the loop.
        if (!keep.empty()) {
            win::writeFileAtomically(keep + "/Telefonliste-" + std::to_string(records) + ".pdf",
                                     *win::readWholeFile(dir.file("Telefonliste.pdf")));
            win::writeFileAtomically(keep + "/floor-" + std::to_string(records) + ".pdf",
                                     *win::readWholeFile(dir.file("plain.pdf")));
        }
    }
    return 0;
}
