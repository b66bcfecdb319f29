// rur.sync: the journal upload program. The application object creates the upload window at
// start, runs the message loop until the window closes, and deletes the window at the end,
// which runs its exit steps. Exit code 0, or -1 (255 here) when the window cannot be made.
#include "upload/sync_form.h"

#include "platform/forms/wapplication.h"

#include <memory>

namespace {

Sync* mainForm = nullptr;
bool silentExit = false;  // the start-up checks ended the program without a window

Sync* CreateMainForm(const std::vector<std::string>& arguments)
{
    auto form = std::make_unique<Sync>(arguments);
    if (form->ExitsAtOnce()) {
        silentExit = true;
        return nullptr;
    }
    if (!form->Create())
        return nullptr;
    return form.release();
}

void DeleteMainForm()
{
    delete mainForm;
    mainForm = nullptr;
}

class ApplicationClass : public WExeApplication {
public:
    ApplicationClass()
    {
        // Handlers run newest first: the start result is reset before the window is made.
        AddEventHandler(WEvent::AppStart, this, &ApplicationClass::StartMainForm);
        AddEventHandler(WEvent::AppStart, this, &ApplicationClass::ResetStartResult);
        AddEventHandler(WEvent::AppRun, this, &ApplicationClass::Run);
        AddEventHandler(WEvent::AppEnd, this, &ApplicationClass::EndMainForm);
    }

private:
    bool ResetStartResult(WObject*, WEventData* data)
    {
        auto* start = static_cast<WApplicationEventData*>(data);
        start->exitCode = 0;
        start->abort = false;
        return false;
    }

    bool StartMainForm(WObject*, WEventData* data)
    {
        auto* start = static_cast<WApplicationEventData*>(data);
        const std::vector<std::string>& all = GetArguments();
        mainForm = CreateMainForm(std::vector<std::string>(all.size() > 1 ? all.begin() + 1 : all.end(), all.end()));
        if (!mainForm) {
            start->exitCode = silentExit ? 0 : -1;
            start->abort = true;
        }
        return true;
    }

    bool Run(WObject*, WEventData* data)
    {
        static_cast<WApplicationEventData*>(data)->exitCode = RunMessageLoop();
        return true;
    }

    bool EndMainForm(WObject*, WEventData*)
    {
        DeleteMainForm();
        return true;
    }
};

ApplicationClass theApplication;

}  // namespace

int main(int argc, char** argv)
{
    return theApplication.Execute(argc, argv);
}
