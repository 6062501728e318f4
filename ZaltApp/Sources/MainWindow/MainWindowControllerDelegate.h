#pragma once

namespace zaltapp {

class ImageButton;

// What the main window controller passes on: the clicks that concern documents and preferences, and
// changes of the window's visibility. In the application it is the application controller. Not owned
// by the controller: it must outlive it or be cleared first. Called on the main thread.
class MainWindowControllerDelegate {
public:
    virtual ~MainWindowControllerDelegate() = default;

    virtual void mainWindowControllerSettingsClicked() = 0;
    virtual void mainWindowControllerAddClicked() = 0;
    // `listButton` is the window's list button, next to which a list may pop up.
    virtual void mainWindowControllerListClicked(ImageButton *listButton) = 0;
    // The window became visible on screen or stopped being visible (hidden, minimised, unexposed).
    virtual void mainWindowControllerOcclusionChanged() = 0;
    // The person closed the window (its close button, Ctrl+W, the window manager).
    virtual void mainWindowControllerWindowClosed() = 0;
    // A file's text is about to replace the calculator's: the current document must be kept and the
    // file's text go into a new one.
    virtual void mainWindowControllerWillReplaceText() = 0;
};

} // namespace zaltapp
