// The fixture of the form printer's window tests: a program folder of the test's own with the
// shipped templates and pictures and a three-record data file, its own registry and runtime
// folders, the GUI offscreen and every box and dialog answered by the test; plus the words of a
// printed PDF with their places, read back with poppler's pdftotext.
#pragma once

#include "base/testsupport/temp_dir.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"
#include "printforms/core/form_csv.h"
#include "printforms/core/form_registry.h"
#include "printforms/form_main_window.h"
#include "printforms/form_view.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace formtest {

// The three records every test prints, with the columns the main program writes (the name as a
// letter names the person, the country of an address abroad); written with the list separator
// the reader expects.
inline const char* const kThreeRecords =
    "Company;First_Name;Name;Addressee;Street;ZIP;City;CountryCode;ForeignCountry\r\n"
    "\"Alpha GmbH\";\"Anna\";\"Adler\";\"Anna Adler\";\"Amselweg 1\";\"10115\";\"Berlin\";\"D\";\"\"\r\n"
    "\"Beta AG\";\"Bernd\";\"Bauer\";\"Bernd Bauer\";\"Birkenallee 22\";\"6020\";\"Innsbruck\";\"A\";"
    "\"Oesterreich\"\r\n"
    "\"Gamma KG\";\"Clara\";\"Cramer\";\"Clara Cramer\";\"Castellweg 3\";\"8001\";\"Zuerich\";\"CH\";\"Schweiz\"\r\n";

inline std::string withListSeparator(std::string text)
{
    std::replace(text.begin(), text.end(), ';', formcore::FormCsv::LocaleSeparator());
    return text;
}

// Copies the shipped templates and pictures into a program folder.
inline void installShippedFiles(const std::string& programFolder)
{
    namespace fs = std::filesystem;
    for (const char* folder : {"templates", "images"})
        fs::copy(std::string(RUR_SOURCE_DIR) + "printforms/" + folder, programFolder + folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(programFolder + "data");
}

struct PdfWord {
    std::string text;
    double x = 0;  // points from the page's left edge
    double y = 0;  // points from the page's top edge
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
    const PdfWord* find(const std::string& text) const
    {
        for (const PdfWord& word : words)
            if (word.text == text)
                return &word;
        return nullptr;
    }
};

// The pages of a PDF with their words, by `pdftotext -bbox`.
inline std::vector<PdfPage> readPdf(const std::string& pdf)
{
    const std::string html = pdf + ".html";
    std::vector<std::string> args = {"pdftotext", "-bbox", pdf, html};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    std::vector<PdfPage> pages;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0)
        return pages;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string text = testsupport::readFile(html);
    static const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex word(
        R"re(<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="[0-9.-]+" yMax="[0-9.-]+">([^<]*)</word>)re");
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, match, page))
            pages.push_back({std::stod(match[1]), std::stod(match[2]), {}});
        else if (!pages.empty() && std::regex_search(line, match, word))
            pages.back().words.push_back({match[3], std::stod(match[1]), std::stod(match[2])});
    }
    return pages;
}

// Device pixels of the PDF printer to points.
inline double toPoints(int pixels, int dpi) { return pixels * 72.0 / dpi; }

class FormWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        testsupport::useSystemFolders(dir_);
        program_ = dir_.path() + "program/";
        installShippedFiles(program_);
        folders_ = formcore::FormFolders::FromProgramFolder(program_);
        testsupport::writeFile(folders_.data + "three.csv", withListSeparator(kThreeRecords));
        EnsureGuiApplication();
        TestDriver::Reset();
    }
    void TearDown() override
    {
        window_.reset();
        TestDriver::Reset();
        win::regCloseStores();
    }

    // The main window over the data file and template (bare names or paths, as on the command line).
    formprint::FormMainWindow& open(const std::vector<std::string>& arguments,
                                    formprint::FormPrinters printers = formprint::FormPrinters({}, ""))
    {
        window_.reset();
        formprint::FormMainHooks hooks;
        hooks.askPrinter = [this](QPrinter& printer) {
            ++printerQuestions_;
            if (!confirmPrint_)
                return false;
            window_->printers().Select(printer, window_->printers().pdfIndex());
            if (!pdfAnswer_)
                printer.setOutputFileName(QString::fromStdString(pdf_));
            return true;
        };
        hooks.askPdfFile = [this](const std::string& proposal) {
            pdfProposals_.push_back(proposal);
            return pdfAnswer_.value_or("");
        };
        window_ = std::make_unique<formprint::FormMainWindow>(log_, folders_, std::move(printers),
                                                              formcore::ResolveCommandLine(arguments, folders_),
                                                              std::move(hooks));
        return *window_;
    }

    bool logged(const std::string& text) const
    {
        return testsupport::readFile(log_.filePath()).find(text) != std::string::npos;
    }
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }

    testsupport::TempDir dir_;
    std::string program_;
    formcore::FormFolders folders_;
    formcore::FormLog log_{dir_.path() + "program/logs"};
    formcore::FormRegistry registry_{log_};
    std::unique_ptr<formprint::FormMainWindow> window_;
    std::string pdf_ = dir_.path() + "out.pdf";
    bool confirmPrint_ = true;
    // Set: the print dialog names no file, and the PDF printer's question gets this answer.
    std::optional<std::string> pdfAnswer_;
    std::vector<std::string> pdfProposals_;
    int printerQuestions_ = 0;
};

}  // namespace formtest
