#pragma once

#include "PreferencesPane.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zaltapp {

// The Extensions pane: what extensions are, a button that opens the extensions folder in the file
// manager, and the log of the extension scripts' evaluation, which the application appends to as
// the engine reports it. The log holds everything of the run; it is never cleared.
//
// Main thread only: the application moves log text that arrives on other threads to the main
// thread first.
class ExtensionPreferencesViewController final : public QWidget, public PreferencesPane {
    Q_OBJECT

public:
    // `extensionsDocumentation` is the address the explanation's link would name.
    explicit ExtensionPreferencesViewController(const QString &extensionsDocumentation = QString(),
                                                QWidget *parent = nullptr);
    ~ExtensionPreferencesViewController() override;

    // The extensions folder (a local path); none disables nothing but makes the button do nothing.
    const std::optional<QString> &extensionsUrl() const { return m_extensionsUrl; }
    void setExtensionsUrl(std::optional<QString> folder) { m_extensionsUrl = std::move(folder); }

    QPlainTextEdit *textView() const { return m_textView; }
    QLabel *infoTextField() const { return m_infoTextField; }
    QPushButton *openFolderButton() const { return m_openFolderButton; }

    // Adds `message` at the end of the log as it comes (no separator) and scrolls to the end.
    void appendLog(const QString &message);
    // Opens the extensions folder in the file manager; nothing without a folder.
    void openExtensionsFolderPressed();

    // The explanation: `text` (the localised sentence with its link, already formatted) up to and
    // including its first full stop; the whole text and a full stop when it has none; empty for an
    // empty text.
    static QString explanation(const QString &text);

    // Opens a folder; the desktop's file manager unless replaced (tests).
    std::function<void(const QString &folder)> openFolder;

    // PreferencesPane: "Extensions".
    QString paneIdentifier() const override;
    QString paneTitle() const override;
    QIcon paneIcon() const override;
    QWidget *paneView() override { return this; }

private:
    std::optional<QString> m_extensionsUrl;
    QPlainTextEdit *m_textView = nullptr;
    QLabel *m_infoTextField = nullptr;
    QPushButton *m_openFolderButton = nullptr;
};

} // namespace zaltapp
