// What the print operations tell the user and the log through: UI texts by tag, a message box
// over the main window with its caption, and the debug log. The main window fills it; tests
// record what was said.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace printcore {

struct PrintUi {
    std::function<std::string(const std::string& tag)> text;
    std::function<void(const std::string& text)> message;
    std::function<void(std::string_view text, int level)> log;

    std::string Text(const std::string& tag) const { return text ? text(tag) : tag; }
    void Message(const std::string& body) const
    {
        if (message)
            message(body);
    }
    void Log(std::string_view line, int level) const
    {
        if (log)
            log(line, level);
    }
};

inline constexpr int kLogError = 1;
inline constexpr int kLogWarning = 2;
inline constexpr int kLogImportant = 3;
inline constexpr int kLogTrace = 4;

}  // namespace printcore
