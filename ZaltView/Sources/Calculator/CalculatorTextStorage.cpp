#include "ZaltView/CalculatorTextStorage.h"

#include "ZaltView/CalculatorLayoutManager.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zaltview {

CalculatorTextStorage::CalculatorTextStorage(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_font(document->defaultFont())
{
    m_palette.append(QColor(Qt::black));
    m_paletteIndex.insert(quint64(m_palette.first().rgba64()), 0);
    m_colors.resize(length(), 0);
    // A document reports changes of its contents only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &CalculatorTextStorage::contentsChanged);
}

CalculatorTextStorage::~CalculatorTextStorage() = default;

void CalculatorTextStorage::setLayoutManager(CalculatorLayoutManager *layoutManager)
{
    m_layoutManager = layoutManager;
}

const QString &CalculatorTextStorage::string() const
{
    if (!m_stringValid) {
        // toPlainText() would turn no-break spaces into spaces; the raw text keeps every character
        // and marks paragraph ends with U+2029.
        m_string = m_document ? m_document->toRawText() : QString();
        m_string.replace(QChar::ParagraphSeparator, u'\n');
        m_stringValid = true;
    }
    return m_string;
}

qsizetype CalculatorTextStorage::length() const
{
    return m_document ? std::max(m_document->characterCount() - 1, 0) : 0;
}

quint16 CalculatorTextStorage::colorIndex(const QColor &color)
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

QColor CalculatorTextStorage::foregroundColor(qsizetype index) const
{
    return m_palette.at(m_colors.at(index));
}

void CalculatorTextStorage::setDefaultForegroundColor(const QColor &color)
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

void CalculatorTextStorage::setForegroundColor(const QColor &color, zalt::TextRange range)
{
    const qsizetype from = std::clamp<qsizetype>(range.location, 0, m_colors.size());
    const qsizetype to = std::clamp<qsizetype>(range.end(), from, m_colors.size());
    if (from == to)
        return;
    const quint16 index = colorIndex(color);
    // Only the span whose colour really changes is written and laid out again: a colouring pass
    // paints the whole document with mostly the same colours.
    const quint16 *colors = m_colors.constData();
    qsizetype first = from;
    while (first < to && colors[first] == index)
        ++first;
    if (first == to)
        return;
    qsizetype last = to;
    while (colors[last - 1] == index)
        --last;
    beginEditing();
    std::fill(m_colors.begin() + first, m_colors.begin() + last, index);
    attributesTouched(first, last);
    endEditing();
}

void CalculatorTextStorage::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    beginEditing();
    m_font = font;
    m_document->setDefaultFont(font);
    m_needsFullLayout = true;
    endEditing();
}

void CalculatorTextStorage::setParagraphStyle(const ParagraphStyle &style)
{
    if (style == m_paragraphStyle)
        return;
    beginEditing();
    m_paragraphStyle = style;
    m_needsFullLayout = true;
    endEditing();
}

void CalculatorTextStorage::attributesTouched(qsizetype from, qsizetype to)
{
    m_touched.append({from, to - from});
}

void CalculatorTextStorage::beginEditing()
{
    ++m_editingDepth;
}

void CalculatorTextStorage::endEditing()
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
        // The paragraphs whose colours changed, each range once.
        std::sort(touched.begin(), touched.end(),
                  [](const zalt::TextRange &a, const zalt::TextRange &b) { return a.location < b.location; });
        int laidOutTo = -1;
        for (const zalt::TextRange &range : std::as_const(touched)) {
            const int first = m_document->findBlock(int(range.location)).blockNumber();
            const int last = m_document->findBlock(int(range.end() - 1)).blockNumber();
            if (last <= laidOutTo)
                continue;
            m_layoutManager->invalidateBlocks(std::max(first, laidOutTo + 1), last);
            laidOutTo = last;
        }
    }
    m_layoutManager->ensureLayout();
}

void CalculatorTextStorage::contentsChanged(int position, int charsRemoved, int charsAdded)
{
    const qsizetype oldLength = m_colors.size();
    const qsizetype newLength = length();
    // The document counts its hidden final paragraph mark in some reports; trust the lengths.
    const qsizetype at = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype removed = std::clamp<qsizetype>(charsRemoved, 0, oldLength - at);
    const qsizetype added = newLength - (oldLength - removed);
    if (added < 0 || added > std::max(charsAdded, 0) + 1 || at > newLength) {
        // Not a change this bookkeeping can follow: start over with the default colour.
        m_colors.fill(0, newLength);
        m_editedRange = {0, newLength};
        m_replacedLength = oldLength;
        m_replacedWholeLines = false;
        m_stringValid = false;
    } else {
        // New characters take the colour of the one before them, as typed text does; new lines come
        // in plain, as they stand until they are formatted (which for a long text happens as they
        // come into view).
        const bool newLines = added > 0 && m_document &&
                              m_document->findBlock(int(at)).blockNumber() !=
                                  m_document->findBlock(int(at + added)).blockNumber();
        const quint16 typing = at > 0 && !newLines ? m_colors.at(at - 1) : 0;
        m_colors.remove(at, removed);
        m_colors.insert(at, added, typing);
        m_editedRange = {at, added};
        m_replacedLength = removed;
        m_replacedWholeLines = false;
        // The cached text follows the edit instead of being read anew: a keystroke in a long text
        // costs a copy of the changed characters, not of the document.
        if (m_stringValid && m_document && m_string.size() == oldLength) {
            QTextCursor cursor(m_document);
            cursor.setPosition(int(at));
            cursor.setPosition(int(at + added), QTextCursor::KeepAnchor);
            QString inserted = cursor.selectedText();
            inserted.replace(QChar::ParagraphSeparator, u'\n');
            if (inserted.size() == added) {
                const auto endsLine = [](QStringView text) { return text.isEmpty() || text.back() == u'\n'; };
                m_replacedWholeLines = (added > 0 || removed > 0) &&
                                       (at == 0 || m_string.at(at - 1) == u'\n') &&
                                       endsLine(QStringView(m_string).mid(at, removed)) && endsLine(inserted);
                replaceInString(at, removed, inserted);
            } else {
                m_stringValid = false;
            }
        } else {
            m_stringValid = false;
        }
    }
    // The changed paragraphs must be marked before anyone lays out on the back of this change.
    if (m_layoutManager)
        m_layoutManager->textChanged(m_editedRange);
    emit willProcessEditing(m_editedRange);
}

void CalculatorTextStorage::replaceInString(qsizetype at, qsizetype removed, QStringView inserted)
{
    if (m_string.isDetached()) {
        m_string.replace(at, removed, inserted.constData(), inserted.size());
        return;
    }
    // A calculation still holds the text. The edited text is written into the buffer of an earlier
    // text that nobody holds any more, so that a keystroke does not take (and fill) fresh memory
    // the size of the whole text.
    if (!m_spareString.isDetached())
        m_spareString = QString();
    m_spareString.resize(0);
    m_spareString.reserve(m_string.size() - removed + inserted.size());
    m_spareString.append(QStringView(m_string).first(at));
    m_spareString.append(inserted);
    m_spareString.append(QStringView(m_string).sliced(at + removed));
    std::swap(m_string, m_spareString);
}

} // namespace zaltview
