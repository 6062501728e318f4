#pragma once

#include "PreferencesPane.h"

#include "Platform/DelegatePointer.h"
#include "ZaltView/CalculatorView.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zaltapp {

class ShortcutRecorder;

// Told of every change the person makes in the General pane. Main thread.
class GeneralPreferencesViewControllerDelegate {
public:
    virtual ~GeneralPreferencesViewControllerDelegate() = default;
    // A recording ended: the new combination, or none when it was cleared.
    virtual void generalPreferencesShortcutChanged(const std::optional<QVariantMap> &shortcut) = 0;
    virtual void generalPreferencesMenuBarModeChanged(bool on) = 0;
    virtual void generalPreferencesAutostartChanged(bool on) = 0;
    virtual void generalPreferencesDarkThemeChanged(bool on) = 0;
    virtual void generalPreferencesAlwaysOnTopChanged(bool on) = 0;
    virtual void generalPreferencesSendFeedback() = 0;
    virtual void generalPreferencesFontSizeChanged(zaltview::CalculatorView::FontSize size) = 0;
    virtual void generalPreferencesAlfredIntegrationChanged(bool on) = 0;
    // The number of decimal places was changed (0 ..= maximumPrecision).
    virtual void generalPreferencesPrecisionChanged(int precision) = 0;
    // "Check for updates automatically" was clicked.
    virtual void generalPreferencesAutomaticUpdateChecksChanged(bool on) = 0;
    // Another documents folder was chosen: an absolute path, or empty for the default folder.
    virtual void generalPreferencesDocumentsFolderChanged(const QString &folder) = 0;
};

// The General pane: the person's settings. It shows the controls and reports every change to its
// delegate, which stores the setting and applies it; the owner fills the controls from the
// settings once, when the pane is built.
//
// Main thread only. The delegate is held weakly: a QObject delegate is forgotten when it is
// destroyed.
class GeneralPreferencesViewController final : public QWidget, public PreferencesPane {
    Q_OBJECT

public:
    static constexpr int maximumPrecision = 20;

    explicit GeneralPreferencesViewController(QWidget *parent = nullptr);
    ~GeneralPreferencesViewController() override;

    GeneralPreferencesViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(GeneralPreferencesViewControllerDelegate *delegate);

    // The controls, owned by the pane.
    ShortcutRecorder *shortcut() const { return m_shortcut; }
    QCheckBox *menubarModeCheckbox() const { return m_menubarModeCheckbox; }
    QCheckBox *autostartCheckbox() const { return m_autostartCheckbox; }
    // Reports a value the person sets (a finished edit or a step); see showPrecision().
    QSpinBox *precisionTextField() const { return m_precisionTextField; }
    QCheckBox *darkThemeCheckbox() const { return m_darkThemeCheckbox; }
    QCheckBox *alwaysOnTopCheckbox() const { return m_alwaysOnTopCheckbox; }
    // Items 0 to 3: auto, small, medium, large.
    QComboBox *fontSizePopUp() const { return m_fontSizePopUp; }
    QCheckBox *alfredIntegrationCheckbox() const { return m_alfredIntegrationCheckbox; }
    // Whether the update feed is read at start and daily.
    QCheckBox *automaticUpdateChecksCheckbox() const { return m_automaticUpdateChecksCheckbox; }
    // Sends feedback.
    QPushButton *actionButton() const { return m_actionButton; }
    // The documents folder in use, for reading; "Choose…" opens the folder panel, "Use Default" goes
    // back to the default folder (disabled while it is in use).
    QLineEdit *documentsFolderField() const { return m_documentsFolderField; }
    QPushButton *documentsFolderButton() const { return m_documentsFolderButton; }
    QPushButton *defaultDocumentsFolderButton() const { return m_defaultDocumentsFolderButton; }
    // Built on the first read (the first "Choose…"): a file panel takes long to build.
    QFileDialog *documentsFolderPanel();

    // Shows `precision` in the precision field without reporting it (the owner fills the pane).
    void showPrecision(int precision);
    // Shows the documents folder without reporting it: `chosen` (empty: none) or else `defaultFolder`.
    void showDocumentsFolder(const QString &chosen, const QString &defaultFolder);

    // The font size of a pop-up index; any index outside 0 ..= 3 (an empty selection too) is auto.
    static zaltview::CalculatorView::FontSize fontSizeForIndex(int index);

    // PreferencesPane: "General".
    QString paneIdentifier() const override;
    QString paneTitle() const override;
    QIcon paneIcon() const override;
    QWidget *paneView() override { return this; }

private:
    void shortcutRecordingEnded();
    void menubarModeCheckboxClicked(bool on);
    void autostartCheckboxClicked(bool on);
    void darkThemeCheckboxClicked(bool on);
    void alwaysOnTopCheckboxChanged(bool on);
    void alfredIntegrationChanged(bool on);
    void sendFeedback();
    void fontSizePopUpChanged(int index);
    void precisionChanged(int precision);
    void automaticUpdateChecksClicked(bool on);
    void chooseDocumentsFolder();
    void documentsFolderChosen(int result);
    void useDefaultDocumentsFolder();
    void reportDocumentsFolder(const QString &chosen);

    platform::DelegatePointer<GeneralPreferencesViewControllerDelegate> m_delegate;
    ShortcutRecorder *m_shortcut = nullptr;
    QCheckBox *m_menubarModeCheckbox = nullptr;
    QCheckBox *m_autostartCheckbox = nullptr;
    QSpinBox *m_precisionTextField = nullptr;
    QCheckBox *m_darkThemeCheckbox = nullptr;
    QCheckBox *m_alwaysOnTopCheckbox = nullptr;
    QComboBox *m_fontSizePopUp = nullptr;
    QCheckBox *m_alfredIntegrationCheckbox = nullptr;
    QCheckBox *m_automaticUpdateChecksCheckbox = nullptr;
    QPushButton *m_actionButton = nullptr;
    QLineEdit *m_documentsFolderField = nullptr;
    QPushButton *m_documentsFolderButton = nullptr;
    QPushButton *m_defaultDocumentsFolderButton = nullptr;
    QFileDialog *m_documentsFolderPanel = nullptr;
    QString m_chosenDocumentsFolder;
    QString m_defaultDocumentsFolder;
};

} // namespace zaltapp
