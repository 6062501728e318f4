#pragma once

namespace zaltapp {

class ImageButton;
class MainWindow;

// Receives the clicks of the main window's buttons and of its total line, and hears when the window
// was closed. In the application it is the main window controller. Not owned by the window: it must
// outlive the window or be cleared first. Called on the main thread, synchronously from the click.
class MainWindowDelegate {
public:
    virtual ~MainWindowDelegate() = default;

    virtual void windowAddButtonClicked(MainWindow *window) = 0;
    // `sender` is the list button, from which a list may pop up.
    virtual void windowListButtonClicked(MainWindow *window, ImageButton *sender) = 0;
    virtual void windowSettingsButtonClicked(MainWindow *window) = 0;
    // `sender` is the export button (not the window), from which the export menu pops up.
    virtual void windowExportButtonClicked(ImageButton *sender) = 0;
    // The window has been closed (it is only hidden: showing it again brings back the same window).
    virtual void windowDidClosed(MainWindow *window) = 0;
    // The grand-total line was clicked.
    virtual void windowGrandTotalClicked(MainWindow *window) = 0;
};

} // namespace zaltapp
