// The progress window of the search page's walks over its result (handing every found address
// to another user, the exports) and of the CSV import: a ProgressCancelForm over the main
// window, with its Cancel button.
#pragma once

#include "search/search_page_hooks.h"
#include "tools/csvimport/import_dialog_hooks.h"

#include <memory>

class Contact;

// Starts the window for the main window; it opens at once and closes with Finish.
std::unique_ptr<SearchProgress> StartSearchProgress(Contact& mainWindow);
std::unique_ptr<ImportProgress> StartImportProgress(Contact& mainWindow);
