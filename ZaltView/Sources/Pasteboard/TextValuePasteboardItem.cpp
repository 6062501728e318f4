/*
 * Puts one value on the clipboard in two forms: its parsable text under the program's own format,
 * and its readable text as plain text. `pastedText` prefers the program's format when both are
 * present.
 */
#include "ZaltView/TextValuePasteboardItem.h"

#include "ZaltView/PasteboardFormats.h"

#include <QGuiApplication>

namespace zaltview {

namespace {
const QString plainTextType = QStringLiteral("text/plain");
}

QStringList TextValuePasteboardItem::writableTypes()
{
    return {unitValuePasteboardType, plainTextType};
}

std::optional<QString> TextValuePasteboardItem::pasteboardPropertyList(const QString &type) const
{
    if (type == unitValuePasteboardType)
        return m_parsableTextValue;
    if (type == plainTextType)
        return m_niceTextValue;
    return std::nullopt;
}

std::unique_ptr<QMimeData> TextValuePasteboardItem::mimeData() const
{
    auto data = std::make_unique<QMimeData>();
    for (const QString &type : writableTypes()) {
        const std::optional<QString> value = pasteboardPropertyList(type);
        if (!value)
            continue;
        // Plain text goes through `setText`, the standard text format, and other types go through
        // their own format as UTF-8.
        if (type == plainTextType)
            data->setText(*value);
        else
            data->setData(type, value->toUtf8());
    }
    return data;
}

void TextValuePasteboardItem::writeToPasteboard(QClipboard *clipboard) const
{
    if (!clipboard)
        clipboard = QGuiApplication::clipboard();
    // `QClipboard` takes ownership of the released mime data.
    clipboard->setMimeData(mimeData().release());
}

} // namespace zaltview
