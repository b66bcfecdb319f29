// What the search page asks of the main window beyond ContactServices: the commands its
// buttons and menus start, page selection, the splash lines and the progress window of a
// grant. The main window fills in what it offers; a button or menu command whose entry is
// missing leaves one log line and does nothing else.
#pragma once

#include "base/core/progress_window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The progress window a long walk over the result shows.
using SearchProgress = ProgressWindow;

struct SearchPageHooks {
    // Asks the main window to select a tab page (posted, so it happens after the handler).
    std::function<void(int pageIndex)> selectPage;
    std::function<void()> extendedSearch;
    std::function<void()> birthdayList;
    std::function<void()> followUpList;
    std::function<void()> newAddress;
    std::function<void()> refreshCountryCodes;
    std::function<void()> help;
    // Opens the editor of the lookup list with that query id.
    std::function<void(int queryId)> editList;
    // A line of the start-up splash window.
    std::function<void(const std::string& text)> splashMessage;
    // A progress window for granting the whole result; null: the grant runs without one.
    std::function<std::unique_ptr<SearchProgress>()> startProgress;
    // After a serial-letter export: asks for the history entry of the exported persons. True
    // records it with the text and type (0: none) filled in.
    std::function<bool(std::int64_t persons, std::string& text, std::int64_t& typeId)> askExportHistory;
};
