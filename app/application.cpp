// The application object's event handlers and splash operations.
#include "app/application.h"

#include "app/close_signals.h"
#include "app/contact.h"
#include "app/splash.h"
#include "base/rights/login_service.h"
#include "base/startup/splash_lines.h"
#include "platform/forms/wlanguageid.h"
#include "platform/forms/wtoolkitlanguage.h"
#include "platform/win/registry.h"

#include <new>

ApplicationClass::ApplicationClass(MainFormFactory createMainForm)
    : createMainForm_(createMainForm ? std::move(createMainForm) : MainFormFactory(&CreateMainForm))
{
    // Handlers run newest first: the signals are watched before the splash, and the splash comes
    // before the main window.
    AddEventHandler(WEvent::AppStart, this, &ApplicationClass::StartMainForm);
    AddEventHandler(WEvent::AppStart, this, &ApplicationClass::StartSplash);
    AddEventHandler(WEvent::AppStart, this, &ApplicationClass::StartListeningForCloseSignals);
    AddEventHandler(WEvent::AppRun, this, &ApplicationClass::RunMessageLoop);
    AddEventHandler(WEvent::AppEnd, this, &ApplicationClass::EndMainForm);
}

// Runs at the run-time exit, when the window system's own data may already be gone: a splash
// window still up then (after a failed start) is left to the end of the process.
ApplicationClass::~ApplicationClass() = default;

ApplicationClass* ApplicationClass::Get()
{
    return dynamic_cast<ApplicationClass*>(WExeApplication::GetApplication());
}

bool ApplicationClass::StartListeningForCloseSignals(WObject*, WEventData*)
{
    // A signal during the start must not wait for the login or a message box to be answered.
    ListenForCloseSignals();
    return false;
}

bool ApplicationClass::StartSplash(WObject*, WEventData* data)
{
    auto* event = static_cast<WApplicationEventData*>(data);
    event->abort = false;
    event->exitCode = 0;
    // The splash speaks the program's language from its first line on, the one stored for the
    // program (else the system's), not only from the moment the main window reads it.
    SetToolkitLanguage(
        ProgramLanguage(win::RegistryKey(win::Hive::LocalMachine, apprights::kProductKeyPath)).GetPrimaryLanguage());
    splash_ = new Splash;
    splash_->Create(nullptr);
    splash_->Shown();
    return false;
}

bool ApplicationClass::StartMainForm(WObject*, WEventData* data)
{
    mainWindow_ = createMainForm_();
    if (!mainWindow_) {
        auto* event = static_cast<WApplicationEventData*>(data);
        event->abort = true;
        event->exitCode = -1;
    }
    return true;
}

bool ApplicationClass::RunMessageLoop(WObject*, WEventData* data)
{
    DeliverCloseSignalsToMainWindow();
    static_cast<WApplicationEventData*>(data)->exitCode = WExeApplication::RunMessageLoop();
    return true;
}

bool ApplicationClass::EndMainForm(WObject*, WEventData*)
{
    DeleteMainForm();
    // Normally closed at the main window's first show; never outlives the program's end.
    CloseSplash();
    return true;
}

void ApplicationClass::DeleteMainForm()
{
    delete mainWindow_;
    mainWindow_ = nullptr;
}

bool ApplicationClass::AddSplashMessage(const std::string& text)
{
    return splash_ ? splash_->AddMessage(startup::SplashLine(text, ToolkitLanguage())) : true;
}

void ApplicationClass::SetSplashCaption(const std::string& text)
{
    if (splash_)
        splash_->SetCaption(text);
}

void ApplicationClass::HideSplash()
{
    if (splash_)
        splash_->Hide();
}

void ApplicationClass::ShowSplash()
{
    if (!splash_)
        return;
    splash_->Show();
    splash_->Shown();
}

bool ApplicationClass::CloseSplash()
{
    if (splash_) {
        splash_->Destroy();
        delete splash_;
        splash_ = nullptr;
    }
    return true;
}

WForm* CreateMainForm()
{
    Contact* form = new (std::nothrow) Contact;
    if (!form)
        return nullptr;
    if (!form->Create()) {
        delete form;
        return nullptr;
    }
    return form;
}
