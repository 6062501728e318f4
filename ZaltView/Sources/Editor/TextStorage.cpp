// The editor's text in a gap buffer, with its display attributes and how the lines followed each edit.
#include "ZaltView/TextStorage.h"

#include "Editor/GapBuffer.h"
#include "Utilities/ZaltViewLog.h"
#include "ZaltView/ParagraphLayout.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zaltview {

TextStorage::TextStorage(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_characters(std::make_unique<GapBuffer<QChar>>()),
      m_colors(std::make_unique<GapBuffer<quint16>>()), m_font(document->defaultFont())
{
    m_palette.append(QColor(Qt::black));
    m_paletteIndex.insert(quint64(m_palette.first().rgba64()), 0);
    m_colors->assign(length(), 0);
    readCharacters();
    noteEditsClosed();
    // A document reports changes of its contents only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &TextStorage::contentsChanged);
    // Sent at the end of every edit block, whether or not it reported a change.
    connect(document, &QTextDocument::contentsChanged, this, &TextStorage::editBlockEnded);
}

TextStorage::~TextStorage() = default;

void TextStorage::setLayoutManager(ParagraphLayout *layoutManager)
{
    m_layoutManager = layoutManager;
}

const QString &TextStorage::string() const
{
    if (!m_stringValid) {
        // Of the text's size: a text of millions of characters grown by resizing would take a
        // quarter more.
        m_string = QString(m_characters->size(), Qt::Uninitialized);
        m_characters->copyTo(m_string.data());
        m_stringValid = true;
    }
    return m_string;
}

void TextStorage::adoptString(const QString &text) const
{
    if (m_stringValid || !m_characters->equals(text.constData(), text.size()))
        return;
    m_string = text;
    m_stringValid = true;
}

QString TextStorage::characters(zalt::TextRange range) const
{
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, m_characters->size());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, m_characters->size());
    QString characters(to - from, Qt::Uninitialized);
    copyCharacters(range, characters.data());
    return characters;
}

qsizetype TextStorage::copyCharacters(zalt::TextRange range, QChar *out) const
{
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, m_characters->size());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, m_characters->size());
    m_characters->copyTo(from, to, out);
    return to - from;
}

void TextStorage::readCharacters()
{
    // toPlainText() would turn no-break spaces into spaces; the raw text keeps every character
    // and marks paragraph ends with U+2029.
    QString text = m_document ? m_document->toRawText() : QString();
    text.replace(QChar::ParagraphSeparator, u'\n');
    m_characters->replace(0, m_characters->size(), text.size(), [&](qsizetype i) { return text.at(i); });
    m_lineBreaks = text.count(u'\n');
}

template <typename Make>
void TextStorage::replaceCharacters(qsizetype at, qsizetype removed, qsizetype count, Make make)
{
    for (qsizetype i = at; i < at + removed; ++i)
        m_lineBreaks -= m_characters->at(i) == u'\n';
    m_characters->replace(at, removed, count, [&](qsizetype i) {
        const QChar c = make(i);
        m_lineBreaks += c == u'\n';
        return c;
    });
}

bool TextStorage::editMayBeOpen() const
{
    // The document raises its revision as an edit block begins, and reports the edit as it ends.
    return m_document && m_document->revision() != m_closedRevision;
}

void TextStorage::noteEditsClosed()
{
    if (m_document)
        m_closedRevision = m_document->revision();
}

void TextStorage::reserve(qsizetype length)
{
    // And room for the gap of the first edits: the first key typed into a long text then moves
    // the text within its buffers rather than into new ones.
    const qsizetype room = length + length / 8 + 64;
    m_characters->reserve(room);
    m_colors->reserve(room);
}

qsizetype TextStorage::length() const
{
    return m_document ? std::max(m_document->characterCount() - 1, 0) : 0;
}

quint16 TextStorage::colorIndex(const QColor &color)
{
    const quint64 key = quint64(color.rgba64());
    const auto found = m_paletteIndex.constFind(key);
    if (found != m_paletteIndex.cend())
        return *found;
    if (m_palette.size() >= 0xFFFF)
        return 0;
    const auto index = static_cast<quint16>(m_palette.size());
    m_palette.append(color);
    m_paletteIndex.insert(key, index);
    return index;
}

qsizetype TextStorage::coloredLength() const
{
    return m_colors->size();
}

QColor TextStorage::foregroundColor(qsizetype index) const
{
    Q_ASSERT_X(index >= 0 && index < m_colors->size(), "TextStorage::foregroundColor", "index out of range");
    return m_palette.at(m_colors->at(index));
}

quint16 TextStorage::foregroundColorIndex(qsizetype index) const
{
    Q_ASSERT_X(index >= 0 && index < m_colors->size(), "TextStorage::foregroundColorIndex",
               "index out of range");
    return m_colors->at(index);
}

void TextStorage::setDefaultForegroundColor(const QColor &color)
{
    if (color == m_palette.first())
        return;
    // Entry 0 changes its colour; characters that still carry it change with it.
    m_paletteIndex.remove(quint64(m_palette.first().rgba64()));
    m_palette[0] = color;
    m_paletteIndex.insert(quint64(color.rgba64()), 0);
    beginEditing();
    m_needsFullLayout = true;
    endEditing();
}

void TextStorage::setForegroundColor(const QColor &color, zalt::TextRange range)
{
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, m_colors->size());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, m_colors->size());
    if (from == to)
        return;
    const quint16 index = colorIndex(color);
    // Only the span whose colour really changes is written and laid out again: a colouring pass
    // paints the whole document with mostly the same colours.
    qsizetype first = from;
    while (first < to && m_colors->at(first) == index)
        ++first;
    if (first == to)
        return;
    qsizetype last = to;
    while (m_colors->at(last - 1) == index)
        --last;
    beginEditing();
    m_colors->fill(first, last, index);
    attributesTouched(first, last);
    endEditing();
}

void TextStorage::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    beginEditing();
    m_font = font;
    m_document->setDefaultFont(font);
    m_needsFullLayout = true;
    endEditing();
}

void TextStorage::setParagraphStyle(const ParagraphStyle &style)
{
    if (style == m_paragraphStyle)
        return;
    beginEditing();
    m_paragraphStyle = style;
    m_needsFullLayout = true;
    endEditing();
}

void TextStorage::attributesTouched(qsizetype from, qsizetype to)
{
    m_touched.append({from, to - from});
}

void TextStorage::beginEditing()
{
    ++m_editingDepth;
}

void TextStorage::endEditing()
{
    if (m_editingDepth == 0 || --m_editingDepth > 0)
        return;
    const bool full = std::exchange(m_needsFullLayout, false);
    QList<zalt::TextRange> touched = std::exchange(m_touched, {});
    if (!m_layoutManager)
        return;
    if (full) {
        m_layoutManager->invalidateAll();
    } else {
        // What changed colour is laid out again.
        for (const zalt::TextRange &range : std::as_const(touched))
            m_layoutManager->invalidateRange(range);
    }
    m_layoutManager->ensureLayout();
}

void TextStorage::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    // The document reports an edit once it has ended.
    noteEditsClosed();
    const qsizetype oldLength = m_colors->size();
    const qsizetype newLength = length();
    // The document counts its hidden final paragraph mark in some reports; trust the lengths.
    const qsizetype at = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype removed = std::clamp<qsizetype>(charsRemoved, 0, oldLength - at);
    const qsizetype added = newLength - (oldLength - removed);
    m_replacedWholeLines = false;
    if (added < 0 || added > std::max(charsAdded, 0) + 1 || at > newLength) {
        // Not a change this bookkeeping can follow: start over with the default colour.
        readAll(oldLength);
        return;
    }
    // The kept characters follow the edit: a keystroke costs a copy of the changed characters,
    // not of the document.
    QString inserted;
    if (m_document) {
        QTextCursor cursor(m_document);
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + added), QTextCursor::KeepAnchor);
        inserted = cursor.selectedText();
        inserted.replace(QChar::ParagraphSeparator, u'\n');
    }
    if (inserted.size() != added || m_characters->size() != oldLength) {
        readAll(oldLength);
        return;
    }
    m_string = QString();
    m_stringValid = false;
    // New characters take the colour of the one before them, as typed text does; new lines come
    // in plain, as they stand until they are formatted (which for a long text happens as they
    // come into view).
    const bool newLines =
        added > 0 && m_document &&
        m_document->findBlock(int(at)).blockNumber() != m_document->findBlock(int(at + added)).blockNumber();
    const quint16 typing = at > 0 && !newLines ? m_colors->at(at - 1) : 0;
    m_colors->replace(at, removed, added, [typing](qsizetype) { return typing; });
    m_editedRange = {at, added};
    m_replacedLength = removed;
    // The line ends at the change's edges, read while the text before it is still at hand.
    const auto beforeAt = [this, oldLength](qsizetype i) -> std::optional<char16_t> {
        if (i < 0 || i >= oldLength)
            return std::nullopt;
        return m_characters->at(i).unicode();
    };
    const auto afterAt = [&](qsizetype i) -> std::optional<char16_t> {
        if (i < 0 || i >= newLength)
            return std::nullopt;
        if (i < at || i >= at + added)
            return beforeAt(i < at ? i : i - added + removed);
        return inserted.at(i - at).unicode();
    };
    const zalt::ChangeEdges edges = zalt::changeEdges(beforeAt, afterAt, at, at + removed, at + added);
    m_replacedWholeLines = replacesWholeLines(beforeAt, at, removed, inserted);
    const qsizetype linesBefore = paragraphs();
    const qsizetype breaksBefore = m_lineBreaks;
    replaceCharacters(at, removed, added, [&](qsizetype i) { return inserted.at(i); });
    const zalt::CountedLines counted{newLength, paragraphs(), at + added, [this](qsizetype position) {
                                         return qsizetype(m_document->findBlock(int(position)).blockNumber());
                                     }};
    m_lineChange = zalt::alignLines(at, edges, counted).change(linesBefore, paragraphs());
    // The editor's blocks from the one the edit starts in to the one it ends in, before and after.
    const qsizetype breaksInserted = inserted.count(u'\n');
    const qsizetype breaksRemoved = breaksBefore + breaksInserted - m_lineBreaks;
    m_blockChange = {qsizetype(m_document->findBlock(int(at)).blockNumber()), breaksRemoved + 1,
                     breaksInserted + 1};
    processEditing();
}

qsizetype TextStorage::paragraphs() const
{
    // The text's blocks, but for an empty last one after a final line break (the empty text is one).
    const qsizetype size = m_characters->size();
    return size == 0 ? 0 : m_lineBreaks + (m_characters->at(size - 1) == u'\n' ? 0 : 1);
}

void TextStorage::readAll(qsizetype oldLength)
{
    m_string = QString();
    m_stringValid = false;
    m_replacedWholeLines = false;
    m_colors->assign(length(), 0);
    const qsizetype linesBefore = paragraphs();
    const qsizetype blocksBefore = m_lineBreaks + 1;
    readCharacters();
    m_lineChange = {0, linesBefore, paragraphs()};
    m_blockChange = {0, blocksBefore, m_lineBreaks + 1};
    m_editedRange = {0, length()};
    m_replacedLength = oldLength;
    processEditing();
}

void TextStorage::processEditing()
{
    // The changed paragraphs must be marked before anyone lays out on the back of this change.
    if (m_layoutManager)
        m_layoutManager->textChanged(m_editedRange);
    emit willProcessEditing(m_editedRange);
}

void TextStorage::editBlockEnded()
{
    noteEditsClosed();
    if (!m_document ||
        (m_characters->size() == length() && m_lineBreaks + 1 == qsizetype(m_document->blockCount())))
        return;
    // The document changed without a report of it: what it shows is the text, and everything that
    // follows the storage (the results, the engine's text) must hear of all of it.
    qCWarning(lcZaltView).nospace() << "The text changed without a report of it (" << m_characters->size()
                                    << " characters and " << m_lineBreaks + 1 << " lines kept, " << length()
                                    << " and " << m_document->blockCount()
                                    << " in the editor); the whole text is read again";
    readAll(m_characters->size());
}

} // namespace zaltview
