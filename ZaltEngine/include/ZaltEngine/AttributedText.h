#pragma once

#include "ZaltEngine/TextRange.h"

#include <QCborMap>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zalt {

// One typed piece of a line: a text with an optional type name (absent = plain text).
class AttributedTextElement {
public:
    static inline const QString typeKey = QStringLiteral("type");
    static inline const QString textKey = QStringLiteral("text");

    AttributedTextElement(QString text, std::optional<QString> type);

    const QString &text() const { return m_text; }
    const std::optional<QString> &type() const { return *m_type; }

    // Types must both be absent or equal; texts equal under canonical equivalence.
    bool isEqual(const AttributedTextElement &other) const;
    bool operator==(const AttributedTextElement &other) const { return isEqual(other); }

    // Writes "type" (only when present) and "text".
    QCborMap encode() const;
    // Fails when "text" is missing or not a string; a "type" of another kind reads as absent.
    static std::optional<AttributedTextElement> decode(const QCborValue &archive);

private:
    QString m_text;
    // A handful of type names serve every piece a process makes: each is held once, for the
    // process's life, and a piece points at it (a kept line holds a dozen pieces).
    const std::optional<QString> *m_type;
};

// A line of the document, or a piece of one, as consecutive typed pieces. The pieces of a
// line cover it exactly: compoundString() is the line's text. Immutable once handed on;
// copies share their pieces. Safe to read from any thread.
class AttributedText {
public:
    // The ten piece types.
    static inline const QString variableAttributeName = QStringLiteral("var");
    static inline const QString parenthesisAttributeName = QStringLiteral("prnth");
    static inline const QString numberAttributeName = QStringLiteral("num");
    static inline const QString commentAttributeName = QStringLiteral("cmnt");
    static inline const QString unitAttributeName = QStringLiteral("unit");
    static inline const QString headerAttributeName = QStringLiteral("hdr");
    static inline const QString labelAttributeName = QStringLiteral("lbl");
    static inline const QString functionAttributeName = QStringLiteral("fn");
    static inline const QString operatorAttributeName = QStringLiteral("oprtr");
    static inline const QString operatorSymbolAttributeName = QStringLiteral("oprtrsmb");
    static inline const QString elementsKey = QStringLiteral("elements");

    AttributedText() = default; // no pieces
    // Exactly one piece, also for an empty text.
    AttributedText(const QString &text, std::optional<QString> type);

    int elementsCount() const { return static_cast<int>(m_elements.size()); }
    bool isEmpty() const { return m_elements.isEmpty(); }
    bool hasAttributeOf(const QString &type) const;
    QSet<QString> usedAttributes() const;
    // 0 <= index < elementsCount() (the caller's duty).
    const AttributedTextElement &elementAt(int index) const { return m_elements.at(index); }
    const QList<AttributedTextElement> &elements() const { return m_elements; }

    // Calls `callback` once per piece, in order, with its text, type and UTF-16 range in
    // the compound string; the ranges tile the compound string (empty pieces give length 0).
    void enumerate(const std::function<void(const QString &text, const std::optional<QString> &type,
                                            TextRange range)> &callback) const;
    QString compoundString() const;

    bool isEqual(const AttributedText &other) const;
    bool operator==(const AttributedText &other) const { return isEqual(other); }
    QString description() const;

    // Writes the pieces as one array under "elements".
    QCborMap encode() const;
    // Fails when "elements" is missing or not an array of pieces.
    static std::optional<AttributedText> decode(const QCborValue &archive);

    // Appends the pieces of `other` (used while a joined text is still private to its builder).
    void append(const AttributedText &other) { m_elements.append(other.m_elements); }
    void append(const AttributedTextElement &element) { m_elements.append(element); }
    // Room for `count` pieces in all, so that a builder appending them allocates once.
    void reserve(qsizetype count) { m_elements.reserve(count); }
    // Gives back the room reserved beyond the pieces (for a text kept long).
    void squeeze() { m_elements.squeeze(); }

private:
    QList<AttributedTextElement> m_elements;
};

// The kind the joining operations build; in every comparison it is an AttributedText.
using MutableAttributedText = AttributedText;

// The pieces of every text in order, nothing inserted between them.
template <typename Range> AttributedText compoundAttributedText(const Range &texts)
{
    // Room for all pieces first: appending a list grows the joined one only by what is appended,
    // so a document of many lines would be copied over once per line.
    qsizetype count = 0;
    for (const AttributedText &text : texts)
        count += text.elementsCount();
    AttributedText joined;
    joined.reserve(count);
    for (const AttributedText &text : texts)
        joined.append(text);
    return joined;
}

} // namespace zalt
