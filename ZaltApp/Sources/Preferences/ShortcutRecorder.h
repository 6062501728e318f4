#pragma once

#include <QLineEdit>
#include <QVariantMap>

#include <optional>

namespace zaltapp {

// Records the global hot key's combination: click it, press the keys. A combination needs at
// least one of Shift, Control, Alt and Meta; other modifiers (the keypad flag) take no part, and a
// key pressed without any of them is refused. Escape cancels the recording, Backspace or Delete
// without modifiers clears the combination.
//
// The value is a dictionary {"key": Qt::Key, "modifiers": Qt::KeyboardModifiers as an integer},
// stored and handed to the hot-key registry unchanged. Main thread only.
class ShortcutRecorder final : public QLineEdit {
    Q_OBJECT

public:
    static inline const QString keyField = QStringLiteral("key");
    static inline const QString modifiersField = QStringLiteral("modifiers");
    static constexpr Qt::KeyboardModifiers allowedModifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    explicit ShortcutRecorder(QWidget *parent = nullptr);

    // The recorded combination; empty when there is none.
    const std::optional<QVariantMap> &objectValue() const { return m_value; }
    // Shows `value` (none clears); a dictionary that is no combination counts as none.
    void setObjectValue(const std::optional<QVariantMap> &value);

    // The combination of a dictionary; empty when it holds none with an allowed modifier.
    static std::optional<QKeyCombination> combination(const QVariantMap &value);
    static QVariantMap value(QKeyCombination combination);

    bool isRecording() const { return m_recording; }

signals:
    // A recording ended with a new value (a combination, or none after clearing).
    void recordingEnded();

protected:
    // While recording, every key comes here, even one the window uses (Escape closes it).
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showValue();
    void setRecording(bool recording);

    std::optional<QVariantMap> m_value;
    bool m_recording = false;
};

} // namespace zaltapp
