#pragma once

#include <QList>
#include <QString>

namespace zaltapp {

// One step of a typing demo.
struct DemoStep {
    enum class Kind {
        // Insert `text` (one user-perceived character) in place of the selection.
        insert,
        // Delete the selection or the character before the caret.
        deleteBackward,
        // Wait `seconds`.
        pause,
        // Empty the calculator.
        clear,
        // Put the caret at `location` (UTF-16), selecting nothing.
        select,
    };
    Kind kind = Kind::pause;
    QString text;
    double seconds = 0;
    qint64 location = 0;

    bool operator==(const DemoStep &) const = default;
};

// The steps of a typing demo, written the way a person types: each character is one keystroke
// followed by the demo's delay.
class DemoScript final {
public:
    DemoScript &pause(double seconds);
    // One insert per user-perceived character (a letter with its combining marks is one
    // keystroke), each followed by a pause of `delay`.
    DemoScript &type(const QString &text, double delay);
    // A line break: one keystroke without delay.
    DemoScript &newline();
    // `count` times: delete backwards, then a pause of `delay`. Nothing for count <= 0.
    DemoScript &deleteBackward(int count, double delay);
    DemoScript &clear();
    DemoScript &select(qint64 location);

    const QList<DemoStep> &steps() const { return m_steps; }
    // The seconds all pauses take together.
    double duration() const;

private:
    QList<DemoStep> m_steps;
};

} // namespace zaltapp
