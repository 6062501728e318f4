/*
 * Builds the Extensions preferences pane: an explanatory label, a button that opens the extensions
 * folder and a read-only log view that grows at its end. The pane's identifier, title and icon are
 * fixed values for the preferences window. The button goes through openFolder, which by default
 * opens the folder as a local file URL with the desktop's handler. It acts only once a location is
 * held in m_extensionsUrl.
 */
#include "ExtensionPreferencesViewController.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace zaltapp {

ExtensionPreferencesViewController::ExtensionPreferencesViewController(const QString &extensionsDocumentation,
                                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ExtensionPreferences"));
    m_infoTextField = new QLabel(this);
    m_infoTextField->setWordWrap(true);
    m_infoTextField->setTextFormat(Qt::PlainText);
    m_openFolderButton = new QPushButton(this);
    m_textView = new QPlainTextEdit(this);
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_infoTextField);
    layout->addWidget(m_openFolderButton, 0, Qt::AlignLeft);
    layout->addWidget(m_textView, 1);

    const QString text = tr("You can use JavaScript extensions to add custom constants, units or functions. "
                            "<a href=\"%1\">Check out docs</a> for more info.",
                            "Extensions preferences tab welcome text")
                             .arg(extensionsDocumentation);
    // The plain-text label shows only what explanation() keeps of the translated text.
    m_infoTextField->setText(explanation(text));
    m_openFolderButton->setText(tr("Open extensions folder", "Button for extensions folder"));

    openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    connect(m_openFolderButton, &QPushButton::clicked, this,
            &ExtensionPreferencesViewController::openExtensionsFolderPressed);
}

ExtensionPreferencesViewController::~ExtensionPreferencesViewController() = default;

QString ExtensionPreferencesViewController::explanation(const QString &text)
{
    // Splits at full stops, drops empty pieces and keeps the first piece with a stop added. "A.
    // B." gives "A.", "..A" gives "A.", and a text made only of stops gives an empty string.
    const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    return pieces.first() + u'.';
}

void ExtensionPreferencesViewController::appendLog(const QString &message)
{
    // No line break is added, so each message must carry its own.
    QTextCursor cursor(m_textView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(message);
    // Scrolls to the bottom after every append, so the latest message stays in view.
    m_textView->verticalScrollBar()->setValue(m_textView->verticalScrollBar()->maximum());
}

void ExtensionPreferencesViewController::openExtensionsFolderPressed()
{
    // Does nothing until an extensions location has been set, or while openFolder is empty.
    if (m_extensionsUrl && openFolder)
        openFolder(*m_extensionsUrl);
}

QString ExtensionPreferencesViewController::paneIdentifier() const
{
    return QStringLiteral("Extensions");
}

QString ExtensionPreferencesViewController::paneTitle() const
{
    return tr("Extensions", "Extensions Preferences Title");
}

QIcon ExtensionPreferencesViewController::paneIcon() const
{
    return QIcon(QStringLiteral(":/images/Puzzle.svg"));
}

} // namespace zaltapp
