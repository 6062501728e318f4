#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace platform {

// The one rule of what a document file holds: UTF-8 text, without NUL characters (a file that
// holds them is binary data, whatever else it holds). A leading byte-order mark is no part of the
// text. Anything else is no document: a file written in another encoding (Latin-1, UTF-16) or
// damaged is not read with replacement characters, which a save would then write over its bytes.
//
// The text of `bytes`; empty when they are no document, and then `reason` (when given) says why in
// a few words ("not UTF-8 text").
std::optional<QString> documentText(QByteArrayView bytes, QString *reason = nullptr);

} // namespace platform
