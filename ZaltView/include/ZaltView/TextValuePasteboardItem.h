#pragma once

#include <QClipboard>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zaltview {

// One calculated value for the clipboard, twice: as plain text for other programs (`niceTextValue`,
// the value as displayed) and under `unitValuePasteboardType` for the calculator itself
// (`parsableTextValue`, the value as the calculator reads it back), which pastes that flavour
// unchanged. Main thread only (the clipboard is).
class TextValuePasteboardItem {
public:
    TextValuePasteboardItem() = default;

    void setNiceTextValue(std::optional<QString> value) { m_niceTextValue = std::move(value); }
    void setParsableTextValue(std::optional<QString> value) { m_parsableTextValue = std::move(value); }

    // The types the item offers, in order: `unitValuePasteboardType`, then "text/plain".
    static QStringList writableTypes();
    // The text for one of the writable types; empty for any other type or when that field is absent.
    std::optional<QString> pasteboardPropertyList(const QString &type) const;
    // A new QMimeData holding each flavour that has data, in the order of `writableTypes()`. A flavour
    // whose field is absent is left out, so that a paste falls back to the other one.
    std::unique_ptr<QMimeData> mimeData() const;
    // Replaces the contents of `clipboard` (the application's clipboard when none is given) with
    // this item.
    void writeToPasteboard(QClipboard *clipboard = nullptr) const;

private:
    std::optional<QString> m_niceTextValue;
    std::optional<QString> m_parsableTextValue;
};

} // namespace zaltview
