// The application object, the quit message and the GUI application every form needs.
#include "platform/forms/wapplication.h"

#include "platform/forms/wkeyboard.h"
#include "platform/forms/wlanguageid.h"
#include "platform/forms/wmousehold.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/system_language.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <cstdlib>
#include <optional>
#include <cstring>

namespace {

WExeApplication* theApplication = nullptr;

const QEvent::Type quitEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct QuitEvent : QEvent {
    explicit QuitEvent(int code) : QEvent(quitEventType), exitCode(code) {}
    int exitCode;
};

// GUI thread only: whether RunMessageLoop runs, and a quit that arrived while it did not.
bool messageLoopRuns = false;
std::optional<int> pendingQuit;

// Receives quit messages on the GUI thread, whichever thread posted them. Only the message loop
// is ended (with every modal loop inside it); a quit handled while no message loop runs (events
// processed by hand, a dialog of the start) waits for the next loop. Ending Qt's loops then
// would leave the thread quitting, so every later modal dialog would end unshown.
class QuitReceiver : public QObject {
public:
    void customEvent(QEvent* event) override {
        if (event->type() != quitEventType) return;
        const int exitCode = static_cast<QuitEvent*>(event)->exitCode;
        if (messageLoopRuns)
            QCoreApplication::exit(exitCode);
        else
            pendingQuit = exitCode;
    }
};

QPointer<QuitReceiver> quitReceiver;

// The translation of Qt's own texts that is installed (none while they show in English), and
// the language they show in (0 before the first choice).
QPointer<QTranslator> toolkitTranslator;
int toolkitLanguage = 0;

constexpr int kGerman = 7;
constexpr int kEnglish = 9;

}  // namespace

void EnsureGuiApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "rur";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives for the rest of the process
    }
    wkeys::KeepAltLettersFromTyping();
    WatchMouseButtons();
    if (toolkitLanguage == 0) SetToolkitLanguage(WLanguageID::SystemDefault().GetPrimaryLanguage());
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);  // only the quit message ends the loop
    if (!quitReceiver) {
        quitReceiver = new QuitReceiver;
        quitReceiver->moveToThread(QCoreApplication::instance()->thread());
        quitReceiver->setParent(QCoreApplication::instance());
    }
}

bool SetToolkitLanguage(int primaryLanguage) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const int language = primaryLanguage == kGerman ? kGerman : kEnglish;
    if (language == toolkitLanguage) return language == kEnglish || !toolkitTranslator.isNull();
    toolkitLanguage = language;
    if (toolkitTranslator) {
        QCoreApplication::removeTranslator(toolkitTranslator);
        delete toolkitTranslator;
    }
    // Qt's texts are written in English: English needs no translation.
    bool loaded = language == kEnglish;
    if (!loaded) {
        auto* translator = new QTranslator(app);
        loaded = translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (loaded) {
            QCoreApplication::installTranslator(translator);
            toolkitTranslator = translator;
        } else {
            delete translator;
        }
    }
    // Qt's dates, numbers and calendars: German as written in Germany; English with the day
    // before the month, as the program writes its dates.
    QLocale::setDefault(language == kGerman ? QLocale(QLocale::German, QLocale::Germany)
                                            : QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Every window learns of the change, also when no translation was installed or removed:
    // Qt's dialogs that are open retranslate themselves, masked boxes take the new separator,
    // here and now.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(app, &change);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return loaded;
}

int ToolkitLanguage() { return toolkitLanguage != 0 ? toolkitLanguage : win::systemPrimaryLanguage(); }

void PostQuitMessage(int exitCode) {
    if (!QCoreApplication::instance() || !quitReceiver) return;
    QCoreApplication::postEvent(quitReceiver, new QuitEvent(exitCode));
}

bool IsGuiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool InNestedEventLoop() {
    return QThread::currentThread()->loopLevel() > (messageLoopRuns ? 1 : 0);
}

void ProcessPendingEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProcessWindowEvents(bool userInput) {
    QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void PostToGuiThread(std::function<void()> work) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool IsUnattended() {
    const char* value = std::getenv("RUR_UNATTENDED");
    if (value && std::strcmp(value, "1") == 0) return true;
    // "0" says somebody (or a test acting as one) answers, also without a screen.
    if (value && std::strcmp(value, "0") == 0) return false;
    // A platform without a screen has nobody to answer either.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0)) return true;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && (QGuiApplication::platformName() == QLatin1String("offscreen") ||
                   QGuiApplication::platformName() == QLatin1String("minimal"));
}

WExeApplication::WExeApplication() {
    if (!theApplication) theApplication = this;
}

WExeApplication::~WExeApplication() {
    if (theApplication == this) theApplication = nullptr;
}

WExeApplication* WExeApplication::GetApplication() { return theApplication; }

int WExeApplication::Execute(int argc, char** argv) {
    arguments_.assign(argv, argv + argc);
    EnsureGuiApplication();
    WApplicationEventData data;
    FireEvent(WEvent::AppStart, &data);
    if (!data.abort) FireEvent(WEvent::AppRun, &data);
    FireEvent(WEvent::AppEnd, &data);
    return data.exitCode;
}

int WExeApplication::RunMessageLoop() {
    EnsureGuiApplication();
    if (pendingQuit) {
        const int exitCode = *pendingQuit;
        pendingQuit.reset();
        return exitCode;
    }
    messageLoopRuns = true;
    const int exitCode = QCoreApplication::exec();
    messageLoopRuns = false;
    return exitCode;
}
