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
    // Formats one paragraph, `paragraph` (its range in the storage, without its line end), from
    // `pieces`, its typed text (with or without its line end): base formatting, then each typed
    // piece in its theme colour. Where the pieces do not spell the paragraph's characters, only
    // the base formatting is applied and false returned.
    bool formatParagraph(CalculatorTextStorage &storage, const zalt::AttributedText &pieces,
                         zalt::TextRange paragraph) const;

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
