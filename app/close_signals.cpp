// Close signals go to the main window once its message loop runs.
#include "app/close_signals.h"

#include "app/contact.h"

void DeliverCloseSignalsToMainWindow()
{
    DeliverCloseSignals([] {
        Contact* mainForm = GetMainForm();
        return mainForm && mainForm->PostClose();
    });
}
