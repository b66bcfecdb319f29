// A file attached on the history page by its button and the file dialog, in real windows on an X
// server: a file whose name the open could not restore (a line break, a tab in it) is refused at
// once with one box, counted as a real window, and nothing is stored; a name the open restores
// (a backslash in it) is attached as it is. The database is read back once the program has
// ended. The box is pictured in German and English. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wcontrol.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::ShownBoxes;
using testsupport::kXvfbBoundMs;

namespace {

struct NameCase {
    const char* name;
    std::string file;
    bool attached;
};

TEST_F(JournalRefusalXvfbTest, AFileWhoseNameCannotBeRestoredIsRefusedWhenItIsAttached)
{
    const NameCase cases[] = {
        {"line break", "Zeile\nzwei.txt", false},
        {"tab", "Tab\tname.txt", false},
        {"carriage return at the end", "Notiz.txt\r", false},
        {"backslash", "back\\slash.txt", true},
    };
    for (const auto& [language, suffix] : {std::pair{MenuCommand::German, "de"}, {MenuCommand::English, "en"}}) {
        for (const NameCase& c : cases) {
            SCOPED_TRACE(std::string(suffix) + ", " + c.name);
            ASSERT_NO_FATAL_FAILURE(begin(PAGE_REPORT, "update report set filename = null, attachment = null"));
            ASSERT_TRUE(choose(language));
            const std::string path = dir_.path() + c.file;
            testsupport::writeFile(path, "Inhalt");
            WControl* attach = control(PAGE_REPORT, "btn_report_file_attach");
            ASSERT_NE(attach, nullptr);
            ShownBoxes boxes;
            if (std::string(c.name) == "line break")
                boxes.PictureNext(std::string("history_attach_badname_") + suffix);
            TestDriver::Reset();
            TestDriver::QueueFileDialogAnswer({{path}});
            click(attach);
            ASSERT_TRUE(QTest::qWaitFor([&] { return TestDriver::GetFileDialogs().size() == 1; }, kXvfbBoundMs));
            if (!c.attached) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Shown().empty(); }, kXvfbBoundMs));
            }
            ProcessPendingEvents();
            TestDriver::Reset();
            if (c.attached) {
                EXPECT_TRUE(boxes.Shown().empty()) << listed(boxes.Shown());
            } else {
                ASSERT_EQ(boxes.Shown().size(), 1u) << "one box:\n" << listed(boxes.Shown());
                EXPECT_EQ(boxes.Shown()[0].text, GetUiText("report_file_badname_attach"));
            }
            contact_.reset();
            EXPECT_EQ(value("select count(*) from report where filename is not null or attachment is not null"),
                      c.attached ? "1" : "0");
            if (c.attached) {
                EXPECT_EQ(value("select filename from report where filename is not null"), c.file);
            }
        }
    }
}

}  // namespace
