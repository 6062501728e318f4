// The look of the calculator's text: font, paragraph style, and the colours of its typed pieces.
#pragma once

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/TextStorage.h"

#include <QFont>

#include <optional>

namespace zaltview {

// Gives the calculator's text its look; it changes attributes only, never characters.
//
// Base formatting gives a range the formatter's font and paragraph style (both apply to the whole
// text in this storage) and the theme's text colour. Colouring takes the engine's typed text of one
// paragraph, base-formats the paragraph and, where the pieces spell its characters, paints each
// typed piece in its theme colour. The text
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
    void applyBaseAttributes(TextStorage &storage, zalt::TextRange range) const;
    // Formats one paragraph, `paragraph` (its range in the storage, without its line end), from
    // `pieces`, its typed text (with or without its line end): base formatting, then each typed
    // piece in its theme colour. Where the pieces do not spell the paragraph's characters, only
    // the base formatting is applied and false returned.
    bool formatParagraph(TextStorage &storage, const zalt::AttributedText &pieces,
                         zalt::TextRange paragraph) const;

private:
    void rebuildParagraphStyle();

    QFont m_font;
    qreal m_paragraphSpacing = 15;
    qreal m_lineSpacing = 15;
    std::optional<CalculatorTheme> m_theme;
    std::optional<ParagraphStyle> m_paragraphStyle;
};

} // namespace zaltview
