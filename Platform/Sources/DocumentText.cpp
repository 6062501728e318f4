#include "Platform/DocumentText.h"

#include <QStringDecoder>

namespace platform {

std::optional<QString> documentText(QByteArrayView bytes, QString *reason)
{
    const auto refuse = [reason](const char *why) -> std::optional<QString> {
        if (reason)
            *reason = QString::fromLatin1(why);
        return std::nullopt;
    };
    // Stateless, so that a sequence cut off at the end counts as an error too; a leading
    // byte-order mark is skipped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refuse("not UTF-8 text");
    if (text.contains(QChar::Null))
        return refuse("binary data, not text");
    return text;
}

} // namespace platform
