// Messages of the start-up that appear before the UI texts are loaded, built into the program
// (English, the refusals also in German), all shown under the caption "rur.rorov".
#pragma once

namespace startup {

inline constexpr const char* kCaption = "rur.rorov";

inline constexpr const char* kSyncRunningText =
    "rur.rorov cannot start while synchronization is still running!\r\n\n"
    "rur.rorov kann nicht gestartet werden w\u00e4hrend die Synchronisation noch l\u00e4uft!";

inline constexpr const char* kPalmSyncRunningText =
    "rur.rorov cannot start while Palm HotSync is  running!\r\n\n"
    "rur.rorov kann nicht gestartet werden w\u00e4hrend die Palm HotSync Synchronisation "
    "l\u00e4uft!";

inline constexpr const char* kAlreadyRunningText =
    "rur.rorov cannot be started more than once at the same time!\r\n\n"
    "rur.rorov l\u00e4uft bereits. Auf einem Computer kann rur.rorov nicht mehr als einmal "
    "gleichzeitig gestartet werden.";

// Lines of the splash window during the constructor's checks.
inline constexpr const char* kSplashStarting = "rur.rorov is starting";
inline constexpr const char* kSplashCheckingFiles = "checking files needed by rur.rorov";
inline constexpr const char* kSplashCheckingOptionalFiles = "checking optional files";
inline constexpr const char* kSplashCheckingDataSources = "checking ODBC data sources";
// Lines of the window's creation, of the synchronisation at start and of the pages' creation.
inline constexpr const char* kSplashCheckingRegistry = "Checking windows registry security settings";
inline constexpr const char* kSplashSyncDownloading = "Synchronization: downloading server db";
inline constexpr const char* kSplashSyncUploading = "Synchronization: uploading data";
inline constexpr const char* kSplashSyncServerGone =
    "Synchronization: server DB not available after every retry, working with the local database";
inline constexpr const char* kSplashSyncSkipped = "Synchronization: download skipped, working with the local database";
inline constexpr const char* kSplashSyncOpenElsewhere =
    "Synchronization: the database is open in another program, working with the local database";
inline constexpr const char* kSplashSearchPage = "Creating search page";
inline constexpr const char* kSplashAddressPage = "Creating address page";
inline constexpr const char* kSplashPersonPage = "Creating person page";
inline constexpr const char* kSplashReportPage = "Creating report page";
inline constexpr const char* kSplashEmailPage = "Creating email page";

// Every fixed line the start writes into the splash window, as the debug log keeps it
// (base/startup/splash_lines.h shows each in the program's language).
inline constexpr const char* kSplashLines[] = {
    kSplashStarting,         kSplashCheckingFiles,   kSplashCheckingOptionalFiles, kSplashCheckingDataSources,
    kSplashCheckingRegistry, kSplashSyncDownloading, kSplashSyncUploading,         kSplashSyncServerGone,
    kSplashSyncSkipped,      kSplashSyncOpenElsewhere, kSplashSearchPage,          kSplashAddressPage,
    kSplashPersonPage,       kSplashReportPage,      kSplashEmailPage,
};

}  // namespace startup
