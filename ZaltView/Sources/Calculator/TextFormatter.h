#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/CalculatorTextStorage.h"
#include "ZaltView/CalculatorTheme.h"

#include <QFont>
#include <QList>

#include <optional>

namespace zaltview {

// Gives the calculator's text its look; it changes attributes only, never characters.
//
// Base formatting gives a range the formatter's font and paragraph style (both apply to the whole
// text in this storage) and the theme's text colour. Colouring takes the engine's typed text of the
// whole document, checks that it matches the stored text, base-formats the paragraphs around the
// edited range and then paints every typed piece of the document in its theme colour. The text
// storage holds no kerning or background attributes (only plain text enters the calculator), so
// there is nothing of either to remove. Main thread only.
class TextFormatter {
public:
    TextFormatter();

    // Setting the font or a spacing rebuilds the paragraph style from both spacings; until the first
    // of these setters runs there is no paragraph style.
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    qreal paragraphSpacing() const { return m_paragraphSpacing; }
    void setParagraphSpacing(qreal spacing);
    qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    const std::optional<CalculatorTheme> &theme() const { return m_theme; }
    void setTheme(std::optional<CalculatorTheme> theme) { m_theme = std::move(theme); }
    const std::optional<ParagraphStyle> &paragraphStyle() const { return m_paragraphStyle; }

    // Font, paragraph style and the theme's text colour over `range`. Without a paragraph style or a
    // theme text colour, that attribute is left as it is.
    void applyBaseAttributes(CalculatorTextStorage &storage, zalt::TextRange range) const;
    // Colours `storage` from `attributedText`, the typed pieces of the whole document, after an edit of
    // `range`. Does nothing on an empty storage. When the lengths differ, logs "Error: storage length
    // is differ from logic format length" and changes nothing; when only the characters differ, logs
    // "Warning: storage string is differ from logic format string" and colours by position. The
    // caller brackets the call with the storage's beginEditing() and endEditing().
    void applyFormat(CalculatorTextStorage &storage, const zalt::AttributedText &attributedText,
                     zalt::TextRange range) const;
    // The same with the painting of typed pieces limited to those that overlap the paragraphs
    // around `range` or one of `colourRanges` (the part of a long document on screen); the checks
    // and messages are those of the whole-document form. The caller brackets the call as above.
    void applyFormat(CalculatorTextStorage &storage, const zalt::AttributedText &attributedText,
                     zalt::TextRange range, const QList<zalt::TextRange> &colourRanges) const;
    // Paints the typed pieces that overlap `range` in their theme colours, without base formatting
    // and without a message; false (and nothing painted) when `attributedText` does not have the
    // storage's length.
    bool colourRange(CalculatorTextStorage &storage, const zalt::AttributedText &attributedText,
                     zalt::TextRange range) const;

private:
    // Where each typed piece of a text starts, and the length of all of them, for the text given
    // last (kept, so that its pieces stay where they are).
    struct PieceIndex {
        std::optional<zalt::AttributedText> text;
        QList<qsizetype> starts;
        qsizetype length = 0;
    };

    void rebuildParagraphStyle();
    QColor colorForType(const QString &type) const;
    const PieceIndex &indexFor(const zalt::AttributedText &attributedText) const;
    // True when the pieces overlapping `range` read as the stored characters there.
    bool piecesMatch(const QString &string, const PieceIndex &index, zalt::TextRange range) const;
    void paintPieces(CalculatorTextStorage &storage, const PieceIndex &index, zalt::TextRange range) const;

    QFont m_font;
    qreal m_paragraphSpacing = 15;
    qreal m_lineSpacing = 15;
    std::optional<CalculatorTheme> m_theme;
    std::optional<ParagraphStyle> m_paragraphStyle;
    mutable PieceIndex m_index;
};

} // namespace zaltview
