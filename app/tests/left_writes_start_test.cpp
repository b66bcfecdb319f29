// The start of the main program takes away what whole-file writers killed while they wrote left
// in the program folder and its folders, and leaves the files of writers still writing (another
// program of the installation), which then put them in place. The writers are child processes,
// killed at a point they signal through a pipe.
#include "app/tests/contact_fixture.h"
#include "platform/win/files.h"
#include "tests/support/child_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ChildWriter;

// A writer of a file of the program folder; killed before the start or still writing after it.
struct LeftWrite {
    const char* file;
    bool killed;
};

const LeftWrite kWrites[] = {
    {"PrintData.CSV", true},
    {"Database/RenameFields.INI", true},
    {"Database/Kontakte.ini", false},
    {"PrintData2.CSV", false},
};

class LeftWritesStartTest : public testsupport::ContactTest {
protected:
    // The writers are at work before the main window is made.
    void layOutProgramFolder() override
    {
        for (const LeftWrite& write : kWrites) {
            writers_.push_back(std::make_unique<ChildWriter>(program_ + write.file));
            ASSERT_TRUE(writers_.back()->writing()) << write.file;
            ASSERT_EQ(temporariesOf(write.file).size(), 1u) << write.file;
            if (write.killed)
                writers_.back()->kill();
        }
    }

    // The held temporary files made for the file of the program folder.
    std::vector<std::string> temporariesOf(const std::string& file) const
    {
        const std::filesystem::path path(program_ + file);
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("." + path.filename().string() + ".", 0) == 0 && win::isHeldTemporaryFile(name))
                found.push_back(name);
        }
        return found;
    }

    std::vector<std::unique_ptr<ChildWriter>> writers_;
};

TEST_F(LeftWritesStartTest, TheStartTakesAwayTheFilesOfKilledWritersOnly)
{
    for (std::size_t i = 0; i < std::size(kWrites); ++i) {
        SCOPED_TRACE(kWrites[i].file);
        EXPECT_EQ(temporariesOf(kWrites[i].file).size(), kWrites[i].killed ? 0u : 1u);
        if (!kWrites[i].killed) {
            EXPECT_TRUE(writers_[i]->commit()) << "the writer still writing lost its file";
        }
    }
}

}  // namespace
