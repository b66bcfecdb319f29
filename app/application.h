// ApplicationClass: the program's one application object. Its start event listens for the close
// signals, shows the splash window and then creates the main window Contact; its run event runs
// the message loop; its end event deletes the main window. It also carries the splash operations that the
// start-up steps and the login call while the splash window is up.
#pragma once

#include "platform/forms/wapplication.h"

#include <functional>
#include <string>

class Contact;
class Splash;
class WForm;

class ApplicationClass : public WExeApplication {
public:
    // Makes the main window; null when it cannot be created.
    using MainFormFactory = std::function<WForm*()>;

    explicit ApplicationClass(MainFormFactory createMainForm = nullptr);
    ~ApplicationClass() override;

    // The program's application object, or null when the application is of another kind.
    static ApplicationClass* Get();

    // True also when there is no splash window; false only when the line could not be added.
    bool AddSplashMessage(const std::string& text);
    void SetSplashCaption(const std::string& text);
    void HideSplash();
    void ShowSplash();
    // Destroys the splash window; true, also when there is none.
    bool CloseSplash();
    Splash* GetSplash() const { return splash_; }

    WForm* GetMainWindow() const { return mainWindow_; }

private:
    bool StartMainForm(WObject* source, WEventData* data);
    bool StartListeningForCloseSignals(WObject* source, WEventData* data);
    bool StartSplash(WObject* source, WEventData* data);
    bool RunMessageLoop(WObject* source, WEventData* data);
    bool EndMainForm(WObject* source, WEventData* data);
    void DeleteMainForm();

    MainFormFactory createMainForm_;
    Splash* splash_ = nullptr;
    WForm* mainWindow_ = nullptr;
};

// Constructs and creates the main window Contact; null when its window cannot be created.
// The constructor itself ends the process on its refusals and fatal errors.
WForm* CreateMainForm();
