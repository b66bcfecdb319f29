// The shared UI layer: the one UI-text lookup of all modules, the message box and the file
// dialog that keep the main window's modal counter without knowing the main window, and the
// check that every tag the program's code looks up literally is defined in the UI-text sources.
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/modal_host.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The main window as far as the boxes see it: its modal counter and no window of its own.
class ModalRecorder : public ModalHost {
public:
    // The argument of each ModalBusy call in order: false for an opening, true for a closing. A
    // balanced run has as many of one as of the other.
    std::vector<bool> modalCalls;

    bool ModalBusy(bool leaving) override
    {
        modalCalls.push_back(leaving);
        return true;
    }
    WForm* GetMainWindow() override { return nullptr; }
};

class UiLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("RUR_UNATTENDED", "1", 1);
        EnsureGuiApplication();
        TestDriver::Reset();
        SetModalHost(&host_);
    }
    void TearDown() override
    {
        // The installed host is a plain global pointer to host_, so it is cleared before the
        // fixture and its member are destroyed.
        SetModalHost(nullptr);
        // The lookup is global too; resetting it here keeps one test's texts out of the next, even
        // when an assertion ended the test early.
        SetUiTextLookup({});
        TestDriver::Reset();
    }
    ModalRecorder host_;
};

TEST_F(UiLayerTest, OneLookupServesEveryThreadAndFallsBackToTheMissingTag)
{
    EXPECT_EQ(GetUiText("contact_caption"), "???: contact_caption");
    SetUiTextLookup([](const std::string& tag) { return "text of " + tag; });
    std::string fromThread;
    // The lookup was installed on the test's thread and is called on another. The join comes
    // before fromThread is read, so the two threads never touch the string at once.
    std::thread([&] { fromThread = GetUiText("address_caption"); }).join();
    EXPECT_EQ(fromThread, "text of address_caption");
    SetUiTextLookup({});
    EXPECT_EQ(GetUiText("address_caption"), "???: address_caption");
}

TEST_F(UiLayerTest, MessageBoxesAndFileDialogsHoldTheModalCounterOfTheHost)
{
    // The answer is queued first because Ask returns only once the box has been answered.
    TestDriver::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(HMessageBox::Ask(nullptr, MB_YESNO, "caption", "question"), IDNO);
    EXPECT_EQ(host_.modalCalls, (std::vector<bool>{false, true}));

    host_.modalCalls.clear();
    EXPECT_TRUE(HMessageBox::Message(nullptr, "caption", "plain"));
    // The operation and the box each count once, and both are undone.
    EXPECT_EQ(host_.modalCalls, (std::vector<bool>{false, false, true, true}));

    host_.modalCalls.clear();
    // A null text makes Ask return before its ModalScope exists, hence Cancel and no counter call
    // at all.
    EXPECT_EQ(HMessageBox::Ask(nullptr, MB_YESNO, "caption", nullptr), IDCANCEL);
    EXPECT_TRUE(host_.modalCalls.empty());

    // Two boxes, not three: the refused question left no record.
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "question");
    EXPECT_EQ(boxes[1].text, "plain");

    host_.modalCalls.clear();
    // An empty answer stands for a dialog closed without a choice, so OpenFile is false, yet the
    // counter is still put back.
    TestDriver::QueueFileDialogAnswer({});
    HFileDialog dialog;
    EXPECT_FALSE(dialog.OpenFile());
    EXPECT_EQ(host_.modalCalls, (std::vector<bool>{false, true}));

    // Without a host a box is shown all the same.
    SetModalHost(nullptr);
    host_.modalCalls.clear();
    EXPECT_TRUE(HMessageBox::Message(nullptr, "caption", "no host"));
    EXPECT_TRUE(host_.modalCalls.empty());
    EXPECT_EQ(TestDriver::GetMessageBoxes().size(), 3u);
}

std::string readFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(UiTextTags, EveryLiteralLookupOfTheProgramIsDefined)
{
    const std::filesystem::path root(RUR_SOURCE_DIR);
    std::set<std::string> defined;
    // With multiline, ^ matches at the start of every line, so a line beginning "[file_replace]"
    // yields the tag file_replace from group 1.
    const std::regex definition(R"(^\[([A-Za-z0-9_.\-]+)\])", std::regex::multiline);
    for (const auto& entry : std::filesystem::directory_iterator(root / "data/messages")) {
        const std::string text = readFile(entry.path());
        // The iterator points into text, which therefore has to be a named variable that outlives
        // the loop.
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            defined.insert((*it)[1]);
    }
    ASSERT_FALSE(defined.empty());

    // Matches a literal argument only: GetUiText("wizard_back") gives wizard_back, while
    // GetUiText(tag) is passed over. The raw string needs its own delimiter because the pattern
    // contains a parenthesis followed by a quote.
    const std::regex lookup(R"re(GetUiText\("([A-Za-z0-9_.\-]+)"\))re");
    std::set<std::string> missing;
    int lookups = 0;
    // A further folder of program code joins the check only when it is named here.
    for (const char* folder : {"app", "search", "records", "history", "email", "tools"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string path = entry.path().string();
            const std::string extension = entry.path().extension().string();
            // Tests are left out, since they may look up tags that are undefined on purpose.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                path.find("/tests/") != std::string::npos)
                continue;
            const std::string text = readFile(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) {
                ++lookups;
                if (!defined.contains((*it)[1]))
                    missing.insert(entry.path().filename().string() + ": " + std::string((*it)[1]));
            }
        }
    }
    // Guards against an empty pass: if the pattern matched nothing, missing would be empty as
    // well.
    EXPECT_GT(lookups, 0);
    // The lambda is called only when the expectation fails, and then lists one "file: tag" per
    // line.
    EXPECT_TRUE(missing.empty()) << [&] {
        std::string list;
        for (const std::string& m : missing)
            list += m + "\n";
        return list;
    }();
}

}  // namespace
