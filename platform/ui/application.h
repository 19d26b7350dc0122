#pragma once

#include <functional>

namespace ui {

// Shows the busy cursor while it lives; guards nest. Does nothing without a GUI application.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool active_ = false;
};

// Sets the mouse cursor back to the default (every busy cursor shown so far is taken away).
void DefaultCursor();

// Lets the application handle its pending events (repaints, input) during a long operation.
void ProcessMessages();
// Whether the event being handled came through ProcessMessages: a long operation is under way below it.
bool ProcessingMessages();

// Closes the modal windows that are open (message boxes, dialogs run with exec), innermost first, as the
// user closing them would: each gives the answer a close gives. For a program that has been asked to end.
void CloseModalWindows();

// Loads Qt's own Portuguese (Brazil) texts for the platform's dialogs (file, print and print preview dialogs,
// standard buttons, the window menu of an MDI child) from Qt's translations folder, once per application, and
// gives Qt's calendars and dialogs the platform's locale (InstallPlatformLocale): their month and day names,
// dates and units are Portuguese too. False when the texts are not installed: those dialogs then speak English.
bool LoadPlatformTranslations();

// Installs, once per application, the guard that keeps the mouse wheel from changing values as a form is
// scrolled: over a combo box, a spin box (Qt's numeric and date edits) or a slider without the focus, the wheel
// passes on to the page under it; with the focus, it changes the value as before. The wheel no longer gives
// such a control the focus.
void InstallWheelGuard();

// Runs an event handler as the application's default error handler would: an error is shown in an error
// dialog, a silent abort is dropped, and neither travels on. False when the handler failed.
bool ShowErrors(const std::function<void()>& handler);

} // namespace ui
