/*
 * Builds the General pane's controls and hands each change the person makes to the delegate
 * through its own private slot, which does nothing while no delegate is set. The owner fills the
 * pane through showPrecision() and showDocumentsFolder(). These change the controls without
 * reaching the delegate, so filling the pane never comes back as a change. The documents folder
 * goes through a folder panel that is built on first use: chooseDocumentsFolder() opens it,
 * documentsFolderChosen() takes its result, and reportDocumentsFolder() updates the field and then
 * tells the delegate. m_chosenDocumentsFolder and m_defaultDocumentsFolder are the state that both
 * buttons read.
 */
#include "GeneralPreferencesViewController.h"

#include "ShortcutRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zaltapp {

GeneralPreferencesViewController::GeneralPreferencesViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GeneralPreferences"));
    m_shortcut = new ShortcutRecorder(this);
    m_menubarModeCheckbox = new QCheckBox(tr("Show in the system tray instead of the taskbar"), this);
    m_autostartCheckbox = new QCheckBox(tr("Start at login"), this);
    m_precisionTextField = new QSpinBox(this);
    // The upper bound is maximumPrecision (20), the range the delegate's precision callback is
    // promised, and the spin box holds any typed value to it.
    m_precisionTextField->setRange(0, maximumPrecision);
    m_precisionTextField->setKeyboardTracking(false);
    m_darkThemeCheckbox = new QCheckBox(tr("Dark theme"), this);
    m_alwaysOnTopCheckbox = new QCheckBox(tr("Always on top"), this);
    m_fontSizePopUp = new QComboBox(this);
    // The item order is the raw font-size value that fontSizeForIndex() maps, so reordering these
    // items changes which size gets reported.
    m_fontSizePopUp->addItems({tr("Auto", "Font size"), tr("Small", "Font size"), tr("Medium", "Font size"),
                               tr("Large", "Font size")});
    m_alfredIntegrationCheckbox = new QCheckBox(tr("Launcher integration (local HTTP on port 15055)"), this);
    m_automaticUpdateChecksCheckbox = new QCheckBox(tr("Check for updates automatically"), this);
    m_actionButton = new QPushButton(tr("Send Feedback…"), this);
    m_documentsFolderField = new QLineEdit(this);
    // Read-only: the folder changes only through the two buttons, so the field shows only what
    // showDocumentsFolder() put there.
    m_documentsFolderField->setReadOnly(true);
    m_documentsFolderButton = new QPushButton(tr("Choose…", "Documents folder"), this);
    m_defaultDocumentsFolderButton = new QPushButton(tr("Use Default", "Documents folder"), this);

    auto *form = new QFormLayout;
    form->addRow(tr("Global shortcut:"), m_shortcut);
    form->addRow(QString(), m_menubarModeCheckbox);
    form->addRow(QString(), m_autostartCheckbox);
    form->addRow(tr("Decimal places:"), m_precisionTextField);
    form->addRow(tr("Font size:"), m_fontSizePopUp);
    form->addRow(QString(), m_darkThemeCheckbox);
    form->addRow(QString(), m_alwaysOnTopCheckbox);
    form->addRow(QString(), m_alfredIntegrationCheckbox);
    form->addRow(QString(), m_automaticUpdateChecksCheckbox);
    auto *documentsFolder = new QHBoxLayout;
    documentsFolder->addWidget(m_documentsFolderField, 1);
    documentsFolder->addWidget(m_documentsFolderButton);
    documentsFolder->addWidget(m_defaultDocumentsFolderButton);
    form->addRow(tr("Documents folder:"), documentsFolder);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(m_actionButton, 0, Qt::AlignRight);

    // The shortcut is reported once, when a recording ends with a combination or a clear, not on
    // each key press.
    connect(m_shortcut, &ShortcutRecorder::recordingEnded, this,
            &GeneralPreferencesViewController::shortcutRecordingEnded);
    // Checkboxes report on clicked rather than toggled because clicked comes only from the person:
    // the owner's setChecked() while filling the pane reaches no delegate.
    connect(m_menubarModeCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::menubarModeCheckboxClicked);
    connect(m_autostartCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::autostartCheckboxClicked);
    connect(m_darkThemeCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::darkThemeCheckboxClicked);
    connect(m_alwaysOnTopCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::alwaysOnTopCheckboxChanged);
    connect(m_alfredIntegrationCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::alfredIntegrationChanged);
    connect(m_automaticUpdateChecksCheckbox, &QCheckBox::clicked, this,
            &GeneralPreferencesViewController::automaticUpdateChecksClicked);
    connect(m_actionButton, &QPushButton::clicked, this, &GeneralPreferencesViewController::sendFeedback);
    // activated fires only on the person's choice, not on setCurrentIndex(), so setting the pop-up
    // from the settings is not reported.
    connect(m_fontSizePopUp, &QComboBox::activated, this,
            &GeneralPreferencesViewController::fontSizePopUpChanged);
    // Without keyboard tracking a typed value counts once the edit is finished.
    connect(m_precisionTextField, &QSpinBox::valueChanged, this,
            &GeneralPreferencesViewController::precisionChanged);
    connect(m_documentsFolderButton, &QPushButton::clicked, this,
            &GeneralPreferencesViewController::chooseDocumentsFolder);
    connect(m_defaultDocumentsFolderButton, &QPushButton::clicked, this,
            &GeneralPreferencesViewController::useDefaultDocumentsFolder);
}

GeneralPreferencesViewController::~GeneralPreferencesViewController() = default;

zaltview::CalculatorView::FontSize GeneralPreferencesViewController::fontSizeForIndex(int index)
{
    // Auto whenever fontSizeFromRawValue() gives no size for the index.
    return zaltview::CalculatorView::fontSizeFromRawValue(index).value_or(
        zaltview::CalculatorView::FontSize::Auto);
}

QString GeneralPreferencesViewController::paneIdentifier() const
{
    return QStringLiteral("General");
}

QString GeneralPreferencesViewController::paneTitle() const
{
    return tr("General", "General Preferences Title");
}

QIcon GeneralPreferencesViewController::paneIcon() const
{
    // The second theme name is the fallback when the theme has no icon under the first; with
    // neither, the icon is null.
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            QIcon::fromTheme(QStringLiteral("preferences-desktop")));
}

void GeneralPreferencesViewController::shortcutRecordingEnded()
{
    // The delegate gets the recorder's whole value, which is std::nullopt after the person cleared
    // it with Backspace or Delete.
    if (m_delegate)
        m_delegate->generalPreferencesShortcutChanged(m_shortcut->objectValue());
}

void GeneralPreferencesViewController::menubarModeCheckboxClicked(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesMenuBarModeChanged(on);
}

void GeneralPreferencesViewController::autostartCheckboxClicked(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesAutostartChanged(on);
}

void GeneralPreferencesViewController::darkThemeCheckboxClicked(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesDarkThemeChanged(on);
}

void GeneralPreferencesViewController::alwaysOnTopCheckboxChanged(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesAlwaysOnTopChanged(on);
}

void GeneralPreferencesViewController::alfredIntegrationChanged(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesAlfredIntegrationChanged(on);
}

void GeneralPreferencesViewController::sendFeedback()
{
    if (m_delegate)
        m_delegate->generalPreferencesSendFeedback();
}

void GeneralPreferencesViewController::fontSizePopUpChanged(int index)
{
    if (m_delegate)
        m_delegate->generalPreferencesFontSizeChanged(fontSizeForIndex(index));
}

void GeneralPreferencesViewController::showPrecision(int precision)
{
    // Blocking the spin box's signals keeps valueChanged from reaching precisionChanged(), so
    // showing a stored value is not reported back as a change; the value is still held to 0..20.
    const QSignalBlocker quiet(m_precisionTextField);
    m_precisionTextField->setValue(precision);
}

void GeneralPreferencesViewController::precisionChanged(int precision)
{
    if (m_delegate)
        m_delegate->generalPreferencesPrecisionChanged(precision);
}

void GeneralPreferencesViewController::automaticUpdateChecksClicked(bool on)
{
    if (m_delegate)
        m_delegate->generalPreferencesAutomaticUpdateChecksChanged(on);
}

void GeneralPreferencesViewController::showDocumentsFolder(const QString &chosen,
                                                           const QString &defaultFolder)
{
    m_chosenDocumentsFolder = chosen;
    m_defaultDocumentsFolder = defaultFolder;
    // An empty chosen folder means the default is in use. For example, chosen empty and default
    // /home/u/Documents shows /home/u/Documents with the platform's separators.
    const QString shown = chosen.isEmpty() ? defaultFolder : chosen;
    m_documentsFolderField->setText(QDir::toNativeSeparators(shown));
    // Moves the view to the start so a long path shows its beginning; the tooltip carries the
    // whole path.
    m_documentsFolderField->setCursorPosition(0);
    m_documentsFolderField->setToolTip(QDir::toNativeSeparators(shown));
    // Use Default is enabled only while a folder other than the default is chosen.
    m_defaultDocumentsFolderButton->setEnabled(!chosen.isEmpty());
}

QFileDialog *GeneralPreferencesViewController::documentsFolderPanel()
{
    // Built once and reused, and finished is connected only here, so documentsFolderChosen() runs
    // once each time the panel closes.
    if (!m_documentsFolderPanel) {
        m_documentsFolderPanel = new QFileDialog(this, tr("Documents Folder"));
        m_documentsFolderPanel->setFileMode(QFileDialog::Directory);
        m_documentsFolderPanel->setOption(QFileDialog::ShowDirsOnly);
        m_documentsFolderPanel->setAcceptMode(QFileDialog::AcceptOpen);
        connect(m_documentsFolderPanel, &QDialog::finished, this,
                &GeneralPreferencesViewController::documentsFolderChosen);
    }
    return m_documentsFolderPanel;
}

void GeneralPreferencesViewController::chooseDocumentsFolder()
{
    QFileDialog *panel = documentsFolderPanel();
    // A click while the panel is up neither reopens it nor moves it back to the stored folder.
    if (panel->isVisible())
        return;
    panel->setDirectory(m_chosenDocumentsFolder.isEmpty() ? m_defaultDocumentsFolder
                                                          : m_chosenDocumentsFolder);
    // open() returns at once; the result arrives later through finished.
    panel->open();
}

void GeneralPreferencesViewController::documentsFolderChosen(int result)
{
    const QStringList chosen = m_documentsFolderPanel->selectedFiles();
    // A cancel, or an accept that selects no path, changes nothing.
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.constFirst().isEmpty())
        return;
    // Cleaning makes equal folders compare equal: /home/u/Docs/ and /home/u/x/../Docs both become
    // /home/u/Docs.
    const QString folder = QDir::cleanPath(QDir(chosen.constFirst()).absolutePath());
    // Choosing the default folder itself is going back to the default.
    const bool isDefault = !m_defaultDocumentsFolder.isEmpty() &&
                           folder == QDir::cleanPath(QDir(m_defaultDocumentsFolder).absolutePath());
    reportDocumentsFolder(isDefault ? QString() : folder);
}

void GeneralPreferencesViewController::useDefaultDocumentsFolder()
{
    reportDocumentsFolder(QString());
}

void GeneralPreferencesViewController::reportDocumentsFolder(const QString &chosen)
{
    // Reporting the folder already in use does nothing, so choosing the current folder again, or
    // going back to the default while it is in use, sends no change.
    if (chosen == m_chosenDocumentsFolder)
        return;
    // The field is updated before the delegate hears of the change, and the known default folder
    // is kept.
    showDocumentsFolder(chosen, m_defaultDocumentsFolder);
    if (m_delegate)
        m_delegate->generalPreferencesDocumentsFolderChanged(chosen);
}

void GeneralPreferencesViewController::setDelegate(GeneralPreferencesViewControllerDelegate *delegate)
{
    // Can be set at any time; until then every change the person makes is dropped.
    m_delegate = delegate;
}

} // namespace zaltapp
