// Contact: the main window and the service object of the whole main program. Its constructor
// decides whether the program may start at all, starts the debug log, checks the installation,
// writes the ODBC entries and checks the address database file; every form reaches its
// services (debug log, idle watchdog, popup list, clipboard, splash lines) through GetMainForm.
#pragma once

#include "app/contact_base.h"
#include "app/core/idle_watchdog.h"
#include "app/core/popup_list.h"
#include "app/debuglog/debug_log.h"
#include "platform/forms/wlanguageid.h"
#include "platform/win/named_event.h"
#include "platform/win/registry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// User event the idle watchdog posts to the main window to have it restart for synchronisation.
inline constexpr int UE_IDLE_RESTART = 109;

class EmailDownload;
class HDropTarget;
class WabSync;

class Contact : public __Contact_Base {
public:
    // Returns only when the program may start; a refusal or a fatal error of the checks ends
    // the process with exit code 0.
    Contact();
    ~Contact() override;

    // Buffers one line of the debug log; callable from any thread. Levels: 0 fatal, 1 error,
    // 2 warning, 3 important, 4 trace.
    void WriteDebugLog(std::string_view text, int level);
    // Lines above this level are dropped; -1 once logging is disabled.
    int GetLogThreshold() const;

    // Starts the idle watchdog at the first write of a run with synchronisation (and without
    // "/NOSYNC"); signals it at every later call. Safe from any thread.
    void StartIdleWatchdog();
    // Signals activity to the idle watchdog when it exists.
    void ResetIdleTimer();
    // leaving false: a modal box or dialog opens; true: it closed. Always true.
    bool ModalBusy(bool leaving);
    int GetModalCount() const { return modalCounter_.load(); }
    void RegisterPopup(WForm* form);
    void UnregisterPopup(WForm* form);
    const std::vector<WForm*>& GetPopups() const { return popups_.Forms(); }

    // Puts the text on the clipboard; logs and returns false when that fails.
    bool SetClipboardText(const std::string& text);
    bool AddSplashMessage(const std::string& text);
    bool IsMainThread() const;

    const std::string& GetProgramDirectory() const { return programDirectory_; }
    win::Hive GetRegistryRoot() const { return registryRoot_; }
    const std::string& GetProductKey() const { return productKey_; }
    const std::string& GetSettingsKey() const { return settingsKey_; }
    bool IsOdbcConfigurationDisabled() const { return odbcConfigurationDisabled_; }
    bool IsNoSync() const { return noSync_; }
    bool IsNoUpload() const { return noUpload_; }
    WLanguageID GetLanguage() const { return language_; }

protected:
    // State of the main window, with the start values the constructor gives it.
    int helpCookie_ = 0;
    bool resetGridSettings_ = false;
    int minimumWidth_ = 532;
    int minimumHeight_ = 352;
    bool firstShow_ = false;
    std::atomic<bool> syncEnabled_{false};
    std::atomic<bool> closing_{false};
    bool restartRequested_ = false;
    bool noUpload_ = false;
    bool noSync_ = false;
    std::atomic<int> journalCounter_{0};
    std::array<std::string, 100> formPrinterTemplates_;
    WabSync* wabSync_ = nullptr;
    EmailDownload* emailDownload_ = nullptr;
    HDropTarget* dropTarget_ = nullptr;
    WLanguageID language_ = WLanguageID::SystemDefault();
    int addressId_ = 0;
    int personId_ = 0;
    int groupId_ = 0;
    int ownerUserId_ = 0;
    win::Hive registryRoot_ = win::Hive::LocalMachine;
    std::string productKey_ = "Software\\RUR\\rur.rorov";
    std::string settingsKey_ = productKey_;
    int fontSize_ = 8;
    bool zipcityAvailable_ = false;
    int syncClientId_ = 0;
    std::string programDirectory_;
    std::string journalDirectory_;
    std::string filesDirectory_;
    bool odbcConfigurationDisabled_ = false;
    int databaseVersion_ = 0;
    int birthdayListResult_ = 0;

private:
    // The steps of the constructor, in their order.
    void refuseWhileRunning(const char* eventName, const char* text);
    void claimSingleInstance();
    void startDebugLog();
    void readOdbcConfiguration();
    void checkRequiredFiles();
    void createWorkingDirectories();
    void checkOptionalFiles();
    void writeOdbcEntries();
    void readSwitches();
    void checkAddressDataSource();

    // Ends a refused start at once, without the run-time clean-up.
    [[noreturn]] void refuseStart();
    // Ends a start that failed its checks through the run-time exit, once the log is written.
    [[noreturn]] void endStart();

    win::NamedEvent singleInstance_;
    debuglog::DebugLog debugLog_;
    std::atomic<int> modalCounter_{0};
    IdleWatchdog idleWatchdog_;
    PopupList popups_;
    std::thread::id mainThreadId_;
};

// The one main window; null before its constructor ran and after it was deleted.
Contact* GetMainForm();
