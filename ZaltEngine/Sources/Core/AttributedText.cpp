/*
 * Implements attributed text as one reference-counted block: a header holding the text, a count
 * and a capacity, followed directly by an array of pieces. Each piece is a start and length into
 * that text plus a pointer to a held type string. Types are interned, so pieces compare them by
 * address first. Copies share the block, and changes go through makeRoom(), which copies the block
 * when it is shared or too small. Appending points new pieces into characters already held where
 * it can, and copies characters only when they lie elsewhere. Elements and texts are encoded to
 * and decoded from CBOR maps.
 */
#include "ZaltEngine/AttributedText.h"

#include "ZaltEngine/Element.h"
#include "ZaltEngine/IsEquatable.h"

#include <QCborArray>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zalt {

namespace {
const QString kClassKey = QStringLiteral("$class");
const QString kElementClass = QStringLiteral("AttributedTextElement");
const QString kTextClass = QStringLiteral("AttributedText");
} // namespace

namespace {

// The piece types of the engine's own pieces, each held once for the process's life.
const std::array<std::optional<QString>, 10> &knownTypes()
{
    // Built once, on first call, by a function-local static.
    static const std::array<std::optional<QString>, 10> known = {
        AttributedText::variableAttributeName, AttributedText::parenthesisAttributeName,
        AttributedText::numberAttributeName,   AttributedText::commentAttributeName,
        AttributedText::unitAttributeName,     AttributedText::headerAttributeName,
        AttributedText::labelAttributeName,    AttributedText::functionAttributeName,
        AttributedText::operatorAttributeName, AttributedText::operatorSymbolAttributeName};
    return known;
}

// The held type of every piece without a type, so a piece's type pointer is never null.
const std::optional<QString> noType;

// The one copy of `type` every piece of that type points at.
const std::optional<QString> *heldType(const QString &type)
{
    // The engine's own names, found without a lock, nearly always by their characters' address.
    const std::array<std::optional<QString>, 10> &known = knownTypes();
    // A type passed as one of these very constants shares their characters, so it matches by
    // address without comparing characters.
    for (const std::optional<QString> &name : known) {
        if (name->constData() == type.constData() && name->size() == type.size())
            return &name;
    }
    for (const std::optional<QString> &name : known) {
        if (*name == type)
            return &name;
    }
    // Others (read from a stored document, made by an extension) are few; never given back.
    static std::mutex mutex;
    // Each type lives behind a unique_ptr, so the pointers handed out stay put when the map
    // rehashes.
    static std::unordered_map<QString, std::unique_ptr<const std::optional<QString>>> others;
    // Only the map needs the lock: the known names are never written after they are built.
    const std::lock_guard lock(mutex);
    std::unique_ptr<const std::optional<QString>> &held = others[type];
    // The first time a type is seen, its copy is made; later calls return that same pointer.
    if (!held)
        held = std::make_unique<const std::optional<QString>>(type);
    return held.get();
}

const std::optional<QString> *heldType(const std::optional<QString> &type)
{
    // A missing type maps to &noType.
    return type ? heldType(*type) : &noType;
}

} // namespace

AttributedTextElement::AttributedTextElement(QString text, std::optional<QString> type)
    : m_held(std::move(text)), m_text(m_held), m_type(heldType(type))
{
}

bool AttributedTextElement::isEqual(const AttributedTextElement &other) const
{
    // The same pointer means the same type; when the pointers differ, the type values are
    // compared.
    if (m_type != other.m_type && *m_type != *other.m_type)
        return false;
    return canonicallyEqual(m_text, other.m_text);
}

QCborMap AttributedTextElement::encode() const
{
    QCborMap map;
    map.insert(kClassKey, kElementClass);
    // The type key is written only for a typed piece. decode() reads a missing or non-string type
    // as none.
    if (const std::optional<QString> &type = *m_type)
        map.insert(typeKey, *type);
    map.insert(textKey, m_text.toString());
    return map;
}

std::optional<AttributedTextElement> AttributedTextElement::decode(const QCborValue &archive)
{
    // Any malformed part (not a map, a wrong class, a text that is not a string) makes decoding
    // fail with nullopt.
    if (!archive.isMap())
        return std::nullopt;
    const QCborMap map = archive.toMap();
    if (map.value(kClassKey).toString() != kElementClass)
        return std::nullopt;
    const QCborValue text = map.value(textKey);
    if (!text.isString())
        return std::nullopt;
    const QCborValue type = map.value(typeKey);
    return AttributedTextElement(text.toString(),
                                 type.isString() ? std::optional<QString>(type.toString()) : std::nullopt);
}

AttributedTextElement AttributedText::Elements::const_iterator::operator*() const
{
    // The element is built each time it is read, from the piece's stretch of the block's
    // characters and the piece's type.
    return AttributedTextElement(QStringView(m_chars + m_piece->start, m_piece->length), m_piece->type);
}

namespace {
// A block of pieces at least this large when joined texts grow one piece at a time.
constexpr qsizetype kLeastGrowth = 8;
} // namespace

void AttributedText::release(Data *d)
{
    // The last reference destroys Data by hand and frees the raw memory, matching the placement
    // new in allocate(). Null is accepted.
    if (d && !d->ref.deref()) {
        d->~Data();
        ::operator delete(d);
    }
}

AttributedText::Data *AttributedText::allocate(qsizetype capacity)
{
    // Pieces start right after Data, so Data's size must keep them aligned.
    static_assert(sizeof(Data) % alignof(Piece) == 0);
    // Example: a capacity of 8 allocates sizeof(Data) plus eight pieces in one block.
    const size_t size = sizeof(Data) + static_cast<size_t>(capacity) * sizeof(Piece);
    Data *d = new (::operator new(size)) Data;
    d->ref.storeRelaxed(1);
    d->capacity = static_cast<qint32>(capacity);
    return d;
}

void AttributedText::makeRoom(qsizetype capacity)
{
    // A block is reused only when this text is its sole owner and it is big enough. A shared block
    // is always copied, so other owners see no change.
    if (m_d && m_d->ref.loadRelaxed() == 1 && m_d->capacity >= capacity)
        return;
    const qsizetype count = this->count();
    // The capacity is never below the count, so no piece is lost: makeRoom(1) on 3 pieces still
    // gives room for 3.
    Data *d = allocate(std::max(capacity, count));
    d->count = static_cast<qint32>(count);
    if (m_d) {
        // The text is moved out only when this is the sole owner, since the old block is released
        // right after.
        d->text = m_d->ref.loadRelaxed() == 1 ? std::move(m_d->text) : m_d->text;
        std::copy(m_d->pieces(), m_d->pieces() + count, d->pieces());
    }
    release(m_d);
    m_d = d;
}

AttributedText::AttributedText(const QString &text, std::optional<QString> type)
{
    makeRoom(1);
    m_d->text = text;
    *m_d->pieces() = Piece{0, static_cast<qint32>(text.size()), heldType(type)};
    m_d->count = 1;
}

AttributedText::AttributedText(const QString &text, TextRange range, const std::optional<QString> &type)
    : m_d(single(text, range, heldType(type)))
{
}

AttributedText::AttributedText(const QString &text, TextRange range, const QString &type)
    : m_d(single(text, range, heldType(type)))
{
}

AttributedText::AttributedText(const QString &text, TextRange range) : m_d(single(text, range, &noType))
{
}

AttributedText::Data *AttributedText::single(const QString &text, TextRange range,
                                             const std::optional<QString> *type)
{
    // The range must lie within the text.
    Q_ASSERT(range.location >= 0 && range.end() <= text.size());
    // A line's every piece is one of these: the block is made with its text and piece at once.
    Data *d = new (::operator new(sizeof(Data) + sizeof(Piece))) Data{QAtomicInt(1), 1, 1, text};
    *d->pieces() = Piece{static_cast<qint32>(range.location), static_cast<qint32>(range.length), type};
    return d;
}

bool AttributedText::hasAttributeOf(const QString &type) const
{
    // Every piece is scanned until one has the type.
    for (const AttributedTextElement &element : elements()) {
        if (element.type() && *element.type() == type)
            return true;
    }
    return false;
}

QSet<QString> AttributedText::usedAttributes() const
{
    QSet<QString> used;
    for (const AttributedTextElement &element : elements()) {
        if (element.type())
            used.insert(*element.type());
    }
    return used;
}

bool AttributedText::sharesPiecesWith(const AttributedText &other) const
{
    // This compares the identity of the blocks: equal texts in different blocks give false.
    return m_d == other.m_d;
}

void AttributedText::enumerate(
    const std::function<void(QStringView, const std::optional<QString> &, TextRange)> &callback) const
{
    // The ranges count characters of the joined text, not positions in the block's text. Example:
    // pieces "ab" and "c" give {0, 2} and {2, 1}.
    qint64 offset = 0;
    for (const AttributedTextElement &element : elements()) {
        const qint64 length = element.text().size();
        callback(element.text(), element.type(), TextRange{offset, length});
        offset += length;
    }
}

QString AttributedText::compoundString() const
{
    const qsizetype n = count();
    if (n == 0)
        return QString();
    const Piece *piece = pieces();
    const QString &text = m_d->text;
    // Consecutive stretches (the pieces of a line) are one stretch of the characters.
    qsizetype end = piece[0].start;
    qsizetype i = 0;
    // Example: pieces at 4 with length 3 and at 7 with length 2 end at 9, so the result is mid(4,
    // 5). If the stretch covers the whole text, the text itself is returned.
    while (i < n && piece[i].start == end)
        end += piece[i++].length;
    if (i == n) {
        if (piece[0].start == 0 && end == text.size())
            return text;
        return text.mid(piece[0].start, end - piece[0].start);
    }
    qsizetype total = 0;
    // Otherwise the lengths are summed, so the joined string is allocated once.
    for (i = 0; i < n; ++i)
        total += piece[i].length;
    QString joined;
    joined.reserve(total);
    for (i = 0; i < n; ++i)
        joined += QStringView(text.constData() + piece[i].start, piece[i].length);
    return joined;
}

void AttributedText::shareCharacters(const QString &text, qsizetype position)
{
    const qsizetype n = count();
    // Nothing changes when there are no pieces or when they already read `text`'s characters.
    if (n == 0 || m_d->text.constData() == text.constData())
        return;
    const Piece *piece = pieces();
    qsizetype end = piece[0].start;
    for (qsizetype i = 0; i < n; ++i) {
        // Only pieces forming one contiguous stretch are moved onto `text`; otherwise nothing
        // changes.
        if (piece[i].start != end)
            return;
        end += piece[i].length;
    }
    const qsizetype length = end - piece[0].start;
    // The characters at `position` must equal the stretch; otherwise nothing changes.
    if (position < 0 || position + length > text.size() ||
        QStringView(m_d->text).mid(piece[0].start, length) != QStringView(text).mid(position, length))
        return;
    // The block must be sole-owned before its pieces are changed in place.
    makeRoom(n);
    // Example: pieces at 2 and 5 with position 10 give a shift of 8, moving them to 10 and 13.
    const qint32 shift = static_cast<qint32>(position - piece[0].start);
    if (shift != 0) {
        for (Piece *p = m_d->pieces(); p != m_d->pieces() + n; ++p)
            p->start += shift;
    }
    m_d->text = text;
}

bool AttributedText::isEqual(const AttributedText &other) const
{
    // Pieces are compared one by one, so boundaries matter: "ab" followed by "c" differs from a
    // single "abc" of the same type.
    const qsizetype n = count();
    if (n != other.count())
        return false;
    const Elements mine = elements();
    const Elements theirs = other.elements();
    for (qsizetype i = 0; i < n; ++i) {
        if (!mine.at(i).isEqual(theirs.at(i)))
            return false;
    }
    return true;
}

QString AttributedText::description() const
{
    if (isEmpty())
        return QStringLiteral("AttributedText: {}");
    QString text = QStringLiteral("AttributedText: {\n");
    for (const AttributedTextElement &element : elements()) {
        const QString typePart =
            element.type() ? QLatin1Char('"') + *element.type() + QLatin1Char('"') : QStringLiteral("nil");
        text += indented(QStringLiteral("[\"") + element.text().toString() + QStringLiteral("\": ") +
                         typePart + QStringLiteral("]\n"));
    }
    return text + QLatin1Char('}');
}

QCborMap AttributedText::encode() const
{
    QCborArray array;
    for (const AttributedTextElement &element : elements())
        array.append(element.encode());
    QCborMap map;
    map.insert(kClassKey, kTextClass);
    map.insert(elementsKey, array);
    return map;
}

std::optional<AttributedText> AttributedText::decode(const QCborValue &archive)
{
    if (!archive.isMap())
        return std::nullopt;
    // If any item fails to decode, the whole text fails.
    const QCborValue array = archive.toMap().value(elementsKey);
    if (!array.isArray())
        return std::nullopt;
    AttributedText text;
    const QCborArray items = array.toArray();
    text.reserve(items.size());
    for (const QCborValue &item : items) {
        std::optional<AttributedTextElement> element = AttributedTextElement::decode(item);
        if (!element)
            return std::nullopt;
        text.append(*element);
    }
    return text;
}

// Grows a full block geometrically, so a text built one piece at a time stays linear.
void AttributedText::makeRoomForOneMore()
{
    const qsizetype n = count();
    // Example: a full block of 8 grows to 16, and an empty or null block gets 8. Otherwise n + 1
    // is asked for, which is a no-op for a sole owner with room.
    makeRoom(!m_d || n == m_d->capacity ? std::max(2 * n, kLeastGrowth) : n + 1);
}

void AttributedText::addPiece(const Piece &piece)
{
    makeRoomForOneMore();
    // After makeRoomForOneMore(), the block is sole-owned and has room at `count`.
    m_d->pieces()[m_d->count] = piece;
    ++m_d->count;
}

void AttributedText::append(const AttributedText &other)
{
    const qsizetype n = other.count();
    if (n == 0)
        return;
    // Appending the text to itself goes through a copy. The copy holds the block, so makeRoom()
    // copies it and `other`'s pieces stay readable.
    if (&other == this) {
        const AttributedText copy(other);
        append(copy);
        return;
    }
    if (isEmpty()) {
        if (!m_d) {
            *this = other;
            return;
        }
        // No piece reads the characters held so far (the block was reserved).
        makeRoom(n);
        // A reserved but empty block takes `other`'s text, so the pieces below can point into it.
        m_d->text = other.m_d->text;
    }
    const Piece *piece = other.pieces();
    const QString &theirs = other.m_d->text;
    // Both texts read the same characters, so the pieces are copied as they are, with no
    // characters copied.
    if (m_d->text.constData() == theirs.constData() && m_d->text.size() == theirs.size()) {
        makeRoom(count() + n);
        std::copy(piece, piece + n, m_d->pieces() + m_d->count);
        m_d->count += static_cast<qint32>(n);
        return;
    }
    // Otherwise each piece's characters are appended through appendCharacters().
    for (qsizetype i = 0; i < n; ++i)
        appendCharacters(QStringView(theirs.constData() + piece[i].start, piece[i].length), piece[i].type);
}

void AttributedText::append(const AttributedTextElement &element)
{
    // The element's text views its own held string whole, so that string becomes the block's text
    // without copying characters.
    if (isEmpty() && !element.m_held.isNull() && element.m_text.constData() == element.m_held.constData() &&
        element.m_text.size() == element.m_held.size()) {
        // No piece reads the characters held so far: the element's own text serves.
        makeRoom(1);
        m_d->text = element.m_held;
        addPiece(Piece{0, static_cast<qint32>(element.m_held.size()), element.m_type});
        return;
    }
    appendCharacters(element.text(), element.m_type);
}

void AttributedText::appendCharacters(QStringView chars, const std::optional<QString> *type)
{
    if (m_d) {
        // std::less_equal gives a total order even for unrelated pointers, where the built-in <=
        // does not.
        const std::less_equal<const QChar *> notAfter;
        const QChar *begin = m_d->text.constData();
        // Characters already inside the held text need only a piece pointing at them.
        if (notAfter(begin, chars.data()) &&
            notAfter(chars.data() + chars.size(), begin + m_d->text.size())) {
            addPiece(
                Piece{static_cast<qint32>(chars.data() - begin), static_cast<qint32>(chars.size()), type});
            return;
        }
    }
    const qsizetype n = count();
    makeRoomForOneMore();
    // For the first piece, the old text is dropped, since no piece reads it.
    if (n == 0)
        m_d->text.clear();
    else if (!m_d->text.isDetached())
        ownCharacters(chars.size());
    const qsizetype start = m_d->text.size();
    m_d->text.append(chars);
    // The new characters sit at the end of the text, and piece n points at them.
    m_d->pieces()[n] = Piece{static_cast<qint32>(start), static_cast<qint32>(chars.size()), type};
    ++m_d->count;
}

void AttributedText::ownCharacters(qsizetype extra)
{
    const qsizetype n = count();
    Piece *piece = m_d->pieces();
    qsizetype total = 0;
    for (qsizetype i = 0; i < n; ++i)
        total += piece[i].length;
    QString own;
    // Example: 10 characters with 3 extra reserve 20, leaving room for further appends.
    own.reserve(std::max<qsizetype>(total + extra, 2 * total));
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype start = own.size();
        own += QStringView(m_d->text.constData() + piece[i].start, piece[i].length);
        // Each piece is renumbered to its place in the compacted text.
        piece[i].start = static_cast<qint32>(start);
    }
    m_d->text = std::move(own);
}

void AttributedText::reserve(qsizetype count)
{
    // reserve() only grows the block; a count of zero or less does nothing.
    if (count > 0 && (!m_d || m_d->capacity < count))
        makeRoom(count);
}

void AttributedText::squeeze()
{
    // Squeezing a block shared with another copies it: only one with room to spare.
    if (m_d && m_d->capacity > m_d->count) {
        // The pieces go into a block of exactly their count. The text string itself is shared, not
        // copied.
        Data *d = allocate(m_d->count);
        d->count = m_d->count;
        d->text = m_d->text;
        std::copy(m_d->pieces(), m_d->pieces() + m_d->count, d->pieces());
        release(m_d);
        m_d = d;
    }
}

} // namespace zalt
