#pragma once

#include <QCborMap>
#include <QString>

#include <optional>

namespace zalt {

// The display strings of a line's result: `regular` beside the line, `short` a second,
// shorter form. Both absent when no formatter could show the value.
class FormattedValue {
public:
    static inline const QString regularKey = QStringLiteral("regular");
    static inline const QString shortKey = QStringLiteral("short");

    FormattedValue() = default;
    explicit FormattedValue(std::optional<QString> regular) : m_regular(std::move(regular)) {}
    FormattedValue(std::optional<QString> regular, std::optional<QString> shortForm)
        : m_regular(std::move(regular)), m_short(std::move(shortForm))
    {
    }

    const std::optional<QString> &regular() const { return m_regular; }
    const std::optional<QString> &shortForm() const { return m_short; }

    bool isEqual(const FormattedValue &other) const;
    bool operator==(const FormattedValue &other) const { return isEqual(other); }

    // Writes each present form; absent forms write nothing.
    QCborMap encode() const;
    // Never fails: a form that is missing or not a string reads as absent.
    static FormattedValue decode(const QCborValue &archive);

private:
    std::optional<QString> m_regular;
    std::optional<QString> m_short;
};

} // namespace zalt
