// The calculator's rows, one per paragraph: typed pieces, colours and results, kept in step with edits.
#include "Calculator/ParagraphRows.h"

#include "Calculator/ReplaceItems.h"
#include "Calculator/TextFormatter.h"
#include "ZaltView/ParagraphLayout.h"
#include "ZaltView/TextStorage.h"
#include "ZaltView/TextView.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace zaltview {

ParagraphRows::ParagraphRows(TextView *textView, ResultViewController *resultViewController,
                             const TextFormatter *textFormatter)
    : m_textView(textView), m_resultViewController(resultViewController), m_textFormatter(textFormatter)
{
    // Starts the watcher of the lines reached since results last came in.
    resultsCameIn();
}

void ParagraphRows::reserve(int count)
{
    m_pieces.reserve(count);
    m_coloredBlocks.reserve(size_t(std::max(count, 0)));
    m_resultViewController->reserveRows(count);
}

void ParagraphRows::textChanged()
{
    // The lines the change reached, as the engine counts them too: the rows of lines it left alone
    // keep their pieces and results, wherever they moved.
    const QTextDocument *document = m_textView->document();
    const TextStorage *storage = m_textView->textStorage();
    const zalt::LineChange &change = storage->lastLineChange();
    const int count = document->blockCount();
    const int first = int(change.first);
    // The rows are the document's blocks, which count an empty last one after a final line break
    // (or in the empty text) too: it goes with the lines the change reached when none follow them.
    const int emptyLast = count - paragraphCount();
    const bool reachedEnd = change.first + change.inserted == paragraphCount();
    const int inserted = int(change.inserted) + (reachedEnd ? emptyLast : 0);
    // The pieces and colour flags are brought to the old row count, so the replacement below works
    // on one entry per old row.
    if (m_pieces.size() != m_blockCount) {
        m_pieces.resize(m_blockCount);
        m_coloredBlocks.resize(size_t(m_blockCount), false);
    }
    // Rows removed are those inserted less the growth in blocks: 5 blocks becoming 6 with 2
    // inserted removes 1. It is capped at the rows from `first` to the old end.
    const int removed = std::clamp(inserted - (count - m_blockCount), 0, m_blockCount - first);
    const int kept = int(rowsKeepingResults(removed, inserted, storage->lastChangeReplacedWholeLines()));
    // The rows that rowsKeepingResults() gives keep their results; the result views are replaced
    // only past them, while pieces and colour flags are replaced for all, as none and uncoloured,
    // to wait for new typed pieces.
    m_resultViewController->replaceRows(first + kept, removed - kept, inserted - kept);
    replaceItems(m_pieces, first, removed, inserted, std::nullopt);
    replaceItems(m_coloredBlocks, first, removed, inserted, false);
    // Lines watched at or below the change may have changed.
    std::erase_if(m_watchedLines, [](const std::weak_ptr<WatchedLines> &lines) { return lines.expired(); });
    for (const std::weak_ptr<WatchedLines> &weak : m_watchedLines) {
        if (const std::shared_ptr<WatchedLines> lines = weak.lock())
            lines->firstReached = std::min(lines->firstReached, first);
    }
    m_blockCount = count;
    m_resultViewController->setResultViewCount(paragraphCount());
}

std::shared_ptr<const ParagraphRows::WatchedLines> ParagraphRows::watchLines(int first, int last,
                                                                             const QString &text)
{
    // Only a weak reference is kept here: the lines are followed while the caller holds the
    // returned pointer.
    const auto lines = std::make_shared<WatchedLines>(WatchedLines{first, last, text});
    m_watchedLines.push_back(lines);
    return lines;
}

void ParagraphRows::resultsCameIn()
{
    constexpr int none = std::numeric_limits<int>::max();
    // While no change has reached the current watcher (its firstReached still `none`), it stays;
    // else a fresh one spanning every line takes its place here.
    if (m_sinceResultsIn && m_sinceResultsIn->firstReached == none)
        return;
    m_sinceResultsIn = std::make_shared<WatchedLines>(WatchedLines{0, none, {}});
    m_watchedLines.push_back(m_sinceResultsIn);
}

void ParagraphRows::restyle(zalt::TextRange editedRange)
{
    m_textFormatter->applyBaseAttributes(*m_textView->textStorage(), editedRange);
    const QTextDocument *document = m_textView->document();
    const int first = document->findBlock(int(editedRange.location)).blockNumber();
    const QTextBlock last = document->findBlock(int(editedRange.end()));
    // An end past the last block finds none, and the last block is taken; the range is also capped
    // at the last colour flag, so every block it spans is coloured again.
    const int end = std::min<int>(last.isValid() ? last.blockNumber() : document->blockCount() - 1,
                                  int(m_coloredBlocks.size()) - 1);
    if (first >= 0 && first <= end)
        std::fill(m_coloredBlocks.begin() + first, m_coloredBlocks.begin() + end + 1, false);
}

int ParagraphRows::paragraphCount() const
{
    // The document's blocks are the paragraphs, plus an empty last one after a final line break
    // (an empty text is one empty block).
    const QTextBlock last = m_textView->document()->lastBlock();
    // The last block holding only its end-of-block character is the empty one: "a\n" counts 1
    // paragraph, "a" 1, and the empty text 0.
    return last.length() <= 1 ? last.blockNumber() : last.blockNumber() + 1;
}

int ParagraphRows::paragraphIndexAt(qsizetype position) const
{
    const qsizetype length = m_textView->textStorage()->length();
    // Position 0 or before is paragraph 0, even in the empty text; any other position there has
    // none.
    if (position <= 0)
        return 0;
    if (length == 0)
        return -1;
    const int paragraphs = paragraphCount();
    const QTextBlock block = m_textView->document()->findBlock(int(std::min(position, length)));
    // A position in the empty last block, or past the end, goes to the last paragraph: 2 in "a\n"
    // gives 0.
    return std::min(block.isValid() ? block.blockNumber() : paragraphs - 1, paragraphs - 1);
}

zalt::TextRange ParagraphRows::blockRange(int first, int last) const
{
    const QTextDocument *document = m_textView->document();
    const QTextBlock from = document->findBlockByNumber(first);
    const QTextBlock to = document->findBlockByNumber(last);
    if (!from.isValid() || !to.isValid())
        return {0, 0};
    // From the start of `first` to the end of `last`, without its block separator: blocks 0 and 1
    // of "ab\ncd" give {0, 5}.
    return {from.position(), to.position() + to.length() - 1 - from.position()};
}

// ---- Results and typed pieces ------------------------------------------------------------------------

void ParagraphRows::show(const QList<ParagraphResult> &paragraphs)
{
    for (const ParagraphResult &shown : paragraphs) {
        // Results for rows the view does not have are skipped.
        if (shown.paragraph < 0 || shown.paragraph >= m_pieces.size())
            continue;
        m_pieces[shown.paragraph] = shown.typedText;
        // New pieces make the paragraph colourable again.
        m_coloredBlocks[size_t(shown.paragraph)] = false;
        m_resultViewController->setResult({shown.result, shown.shortResult}, shown.paragraph);
    }
    colorVisibleParagraphs();
}

void ParagraphRows::setResults(int first, const QList<RowResult> &results)
{
    const int end = std::min<int>(int(results.size()), m_resultViewController->resultViewCount());
    // `results` is indexed by row: entries before `first` are skipped, not shifted down.
    for (int i = std::max(first, 0); i < end; ++i)
        m_resultViewController->setResult(results.at(i), i);
}

void ParagraphRows::setResults(const QStringList &results)
{
    const int count = std::min<int>(int(results.size()), m_resultViewController->resultViewCount());
    for (int i = 0; i < count; ++i)
        m_resultViewController->setResult(results.at(i), i);
}

void ParagraphRows::setResult(const QString &result, int paragraph)
{
    m_resultViewController->setResult(result, paragraph);
}

void ParagraphRows::setResult(const RowResult &result, int paragraph)
{
    m_resultViewController->setResult(result, paragraph);
}

const QList<RowResult> &ParagraphRows::results() const
{
    return m_resultViewController->rowResults();
}

QString ParagraphRows::resultAt(qsizetype position) const
{
    const int index = paragraphIndexAt(position);
    if (index < 0 || index >= m_resultViewController->resultViewCount())
        return {};
    // The empty string where there is no row or no result.
    return m_resultViewController->result(index).value_or(QString());
}

std::optional<QString> ParagraphRows::result(int paragraph) const
{
    return m_resultViewController->result(paragraph);
}

void ParagraphRows::setPieces(int first, const Pieces &pieces)
{
    // `pieces` starts at row `first`; those past the last row are dropped.
    const qsizetype end = std::min(m_pieces.size(), first + pieces.size());
    for (qsizetype n = first; n < end; ++n) {
        m_pieces[n] = pieces.at(n - first);
        m_coloredBlocks[size_t(n)] = false;
    }
    colorVisibleParagraphs();
}

std::optional<ParagraphRows::Pieces>
ParagraphRows::piecesByParagraph(const zalt::AttributedText &attributedText, qsizetype length)
{
    Pieces paragraphs(1, zalt::AttributedText());
    qsizetype total = 0;
    attributedText.enumerate([&](QStringView text, const std::optional<QString> &type, zalt::TextRange) {
        total += text.size();
        while (!text.isEmpty()) {
            const qsizetype lineEnd = text.indexOf(u'\n');
            const qsizetype taken = lineEnd < 0 ? text.size() : lineEnd + 1;
            // A line break stays at the end of its paragraph's last piece and starts a new, empty
            // paragraph: "1+1\n2" gives ["1+1\n"] and ["2"], and a final break leaves an empty
            // one.
            paragraphs.last()->append(zalt::AttributedTextElement(text.first(taken).toString(), type));
            if (lineEnd >= 0)
                paragraphs.append(zalt::AttributedText());
            text = text.sliced(taken);
        }
    });
    // Text of another length than `length` is not of this text: none.
    if (total != length)
        return std::nullopt;
    return paragraphs;
}

// ---- Colouring ---------------------------------------------------------------------------------------

void ParagraphRows::colorVisibleParagraphs()
{
    const ParagraphLayout *layout = m_textView->paragraphLayout();
    colorParagraphs(layout->firstVisibleBlock(), layout->lastVisibleBlock());
}

void ParagraphRows::recolor()
{
    // Every flag is cleared, so the visible paragraphs are formatted again now.
    std::fill(m_coloredBlocks.begin(), m_coloredBlocks.end(), false);
    colorVisibleParagraphs();
}

void ParagraphRows::colorParagraphs(int first, int last)
{
    // Not entered again while colouring runs, nor while held.
    if (m_coloringHeld || m_syntaxHighlightEditingMode)
        return;
    const int end = std::min<int>(last, int(m_coloredBlocks.size()) - 1);
    if (first > end)
        return;
    TextStorage *storage = m_textView->textStorage();
    m_syntaxHighlightEditingMode = true;
    // All the paragraphs are formatted in one editing pass of the storage.
    storage->beginEditing();
    QTextBlock block = m_textView->document()->findBlockByNumber(std::max(first, 0));
    for (int n = std::max(first, 0); n <= end && block.isValid(); ++n, block = block.next()) {
        // A paragraph edited since waits for its typed pieces.
        if (m_coloredBlocks[size_t(n)] || !m_pieces.at(n))
            continue;
        m_coloredBlocks[size_t(n)] = true;
        // Each paragraph is formatted over its text without its block separator, then marked so it
        // is not formatted again until edited or recoloured.
        m_textFormatter->formatParagraph(*storage, *m_pieces.at(n), {block.position(), block.length() - 1});
    }
    storage->endEditing();
    m_syntaxHighlightEditingMode = false;
}

} // namespace zaltview
