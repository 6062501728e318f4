#pragma once

#include "ZaltEngine/TextRange.h"

#include <QAtomicInt>
#include <QCborMap>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace zalt {

// One typed piece of a line: a text with an optional type name (absent = plain text). Read from
// an AttributedText, a piece looks at that text's characters and is valid while it lives; made
// on its own, a piece holds its text.
class AttributedTextElement {
public:
    static inline const QString typeKey = QStringLiteral("type");
    static inline const QString textKey = QStringLiteral("text");

    AttributedTextElement(QString text, std::optional<QString> type);

    QStringView text() const { return m_text; }
    const std::optional<QString> &type() const { return *m_type; }

    // Types must both be absent or equal; texts equal under canonical equivalence.
    bool isEqual(const AttributedTextElement &other) const;
    bool operator==(const AttributedTextElement &other) const { return isEqual(other); }

    // Writes "type" (only when present) and "text".
    QCborMap encode() const;
    // Fails when "text" is missing or not a string; a "type" of another kind reads as absent.
    static std::optional<AttributedTextElement> decode(const QCborValue &archive);

private:
    friend class AttributedText;
    AttributedTextElement(QStringView text, const std::optional<QString> *type) : m_text(text), m_type(type)
    {
    }

    // The text of a piece made on its own (copies share its characters, so m_text stays valid).
    QString m_held;
    QStringView m_text;
    // A handful of type names serve every piece a process makes: each is held once, for the
    // process's life, and a piece points at it.
    const std::optional<QString> *m_type;
};

// A line of the document, or a piece of one, as consecutive typed pieces. The pieces of a
// line cover it exactly: compoundString() is the line's text. Immutable once handed on;
// copies share their pieces. Safe to read from any thread.
//
// The pieces are stretches of one string of characters, which the text shares with whoever
// else holds it: the pieces of a calculated line read the line itself (as does the result
// cache's key), so that a kept line holds no copy of its characters. Pieces made of texts of
// their own are joined into one string when put together.
class AttributedText {
    struct Piece;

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

    // The pieces in order, each read as an AttributedTextElement; valid while the text lives.
    class Elements {
    public:
        class const_iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = AttributedTextElement;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = AttributedTextElement;

            const_iterator(const QChar *chars, const Piece *piece) : m_chars(chars), m_piece(piece) {}
            AttributedTextElement operator*() const;
            const_iterator &operator++()
            {
                ++m_piece;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++m_piece;
                return before;
            }
            bool operator==(const const_iterator &other) const { return m_piece == other.m_piece; }

        private:
            const QChar *m_chars;
            const Piece *m_piece;
        };

        Elements(const QChar *chars, const Piece *pieces, qsizetype count)
            : m_chars(chars), m_pieces(pieces), m_count(count)
        {
        }
        qsizetype size() const { return m_count; }
        bool isEmpty() const { return m_count == 0; }
        // 0 <= index < size() (the caller's duty).
        AttributedTextElement at(qsizetype index) const { return *const_iterator(m_chars, m_pieces + index); }
        const_iterator begin() const { return const_iterator(m_chars, m_pieces); }
        const_iterator end() const { return const_iterator(m_chars, m_pieces + m_count); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }

    private:
        const QChar *m_chars;
        const Piece *m_pieces;
        qsizetype m_count;
    };

    AttributedText() = default; // no pieces
    // Exactly one piece, also for an empty text.
    AttributedText(const QString &text, std::optional<QString> type);
    // Exactly one piece: the stretch `range` of `text`, whose characters the piece shares.
    AttributedText(const QString &text, TextRange range, const std::optional<QString> &type);
    // The same with a type (what the extractors make, without an optional to build).
    AttributedText(const QString &text, TextRange range, const QString &type);
    // The same without a type: plain text.
    AttributedText(const QString &text, TextRange range);
    AttributedText(const AttributedText &other) : m_d(other.m_d)
    {
        if (m_d)
            m_d->ref.ref();
    }
    AttributedText(AttributedText &&other) noexcept : m_d(std::exchange(other.m_d, nullptr)) {}
    AttributedText &operator=(const AttributedText &other)
    {
        AttributedText copy(other);
        std::swap(m_d, copy.m_d);
        return *this;
    }
    AttributedText &operator=(AttributedText &&other) noexcept
    {
        std::swap(m_d, other.m_d);
        return *this;
    }
    ~AttributedText() { release(m_d); }

    int elementsCount() const { return static_cast<int>(count()); }
    bool isEmpty() const { return count() == 0; }
    bool hasAttributeOf(const QString &type) const;
    QSet<QString> usedAttributes() const;
    // 0 <= index < elementsCount() (the caller's duty).
    AttributedTextElement elementAt(int index) const { return elements().at(index); }
    Elements elements() const { return Elements(chars(), pieces(), count()); }
    // Whether `other` is a copy of this text (so has the same pieces), found without reading them.
    bool sharesPiecesWith(const AttributedText &other) const;

    // Calls `callback` once per piece, in order, with its text, type and UTF-16 range in
    // the compound string; the ranges tile the compound string (empty pieces give length 0).
    void enumerate(const std::function<void(QStringView text, const std::optional<QString> &type,
                                            TextRange range)> &callback) const;
    // The pieces' texts joined; no copy when they are all of the string they are stretches of.
    QString compoundString() const;

    // When the pieces spell the stretch of `text` that starts at `position`, they read their
    // characters from `text` from then on (so that a line's pieces share the line).
    void shareCharacters(const QString &text, qsizetype position = 0);

    bool isEqual(const AttributedText &other) const;
    bool operator==(const AttributedText &other) const { return isEqual(other); }
    QString description() const;

    // Writes the pieces as one array under "elements".
    QCborMap encode() const;
    // Fails when "elements" is missing or not an array of pieces.
    static std::optional<AttributedText> decode(const QCborValue &archive);

    // Appends the pieces of `other` (used while a joined text is still private to its builder).
    void append(const AttributedText &other);
    void append(const AttributedTextElement &element);
    // Room for `count` pieces in all, so that a builder appending them allocates once.
    void reserve(qsizetype count);
    // Gives back the room reserved beyond the pieces (for a text kept long).
    void squeeze();

private:
    // A stretch of the text's characters and its type (never null: plain pieces point at an
    // absent type).
    struct Piece {
        qint32 start = 0;
        qint32 length = 0;
        const std::optional<QString> *type = nullptr;
    };
    // The characters and the pieces, in one block shared by copies (a handle keeps the text as
    // small as a string wherever it is held, such as a context value).
    struct Data {
        QAtomicInt ref;
        qint32 count = 0;
        qint32 capacity = 0;
        QString text;
        Piece *pieces() { return reinterpret_cast<Piece *>(this + 1); }
        const Piece *pieces() const { return reinterpret_cast<const Piece *>(this + 1); }
    };

    qsizetype count() const { return m_d ? m_d->count : 0; }
    const Piece *pieces() const { return m_d ? m_d->pieces() : nullptr; }
    const QChar *chars() const { return m_d ? m_d->text.constData() : nullptr; }
    // A block with room for `capacity` pieces, holding none.
    static Data *allocate(qsizetype capacity);
    // A block of its own holding the one piece `range` of `text`, typed `type` (held).
    static Data *single(const QString &text, TextRange range, const std::optional<QString> *type);
    static void release(Data *d);
    // A block of its own with room for `capacity` pieces at least.
    void makeRoom(qsizetype capacity);
    void makeRoomForOneMore();
    void addPiece(const Piece &piece);
    // Appends a piece of `chars`, which need not be characters of the text.
    void appendCharacters(QStringView chars, const std::optional<QString> *type);
    // Gives the text a string of its own that holds just its pieces' characters, with room for
    // `extra` more (the block must be its own).
    void ownCharacters(qsizetype extra);

    Data *m_d = nullptr;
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
