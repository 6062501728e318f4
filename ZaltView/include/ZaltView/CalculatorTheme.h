#pragma once

#include <QColor>
#include <QString>

namespace zaltview {

// The colour set of the calculator view: its plain text, each kind of typed piece that syntax
// colouring knows, the caret and selection, the separator between text and results, and the results
// column in its normal, hovered and clicked states. A small value; an invalid QColor means the colour
// is absent (every colour is absent in a default-constructed theme, every colour is present in the
// four ready-made ones).
//
// Pieces of the types "prnth" and "oprtrsmb" have no colour of their own and show in `textColor`;
// `variableAssignmentColor` and `operationColor` are carried along but no view colours anything with
// them.
struct CalculatorTheme {
    QColor textColor;
    QColor headerColor;             // "hdr" pieces
    QColor labelColor;              // "lbl" pieces
    QColor numberColor;             // "num" pieces
    QColor unitColor;               // "unit" pieces
    QColor commentColor;            // "cmnt" pieces
    QColor variableColor;           // "var" pieces
    QColor variableAssignmentColor; // unused by the views
    QColor operationColor;          // unused by the views
    QColor operationSymbolColor;    // "oprtr" pieces
    QColor functionColor;           // "fn" pieces
    QColor separatorColor;          // the separator line; the widget's ruled lines
    QColor selectionBackgroundColor;
    QColor insertionPointColor;
    QColor resultColor;
    QColor resultOverColor;              // result text under the pointer
    QColor resultOverBackgroundColor;    // result background under the pointer
    QColor resultClickedBackgroundColor; // result background while pressed

    // The light theme.
    static CalculatorTheme defaultTheme();
    // The dark theme.
    static CalculatorTheme nightTheme();
    // The widget's theme: the application palette's window text as text and every piece colour,
    // its highlight as selection (brought toward its window colour where the text would not read on
    // it at 4.5:1), a faint grey separator, clear result backgrounds. Reads the palette of the
    // running QGuiApplication.
    static CalculatorTheme extensionTheme();
    // Everything black, backgrounds included: for printing.
    static CalculatorTheme printTheme();

    // The colour of the typed pieces of `type` (the engine's piece types, "num", "unit", ...); an
    // invalid colour for a type without a colour of its own (such pieces show in `textColor`).
    QColor pieceColor(const QString &type) const;

    bool operator==(const CalculatorTheme &) const = default;
};

} // namespace zaltview
