#pragma once

#include "ZaltEngine/ZaltEngine.h"

#include <QCborValue>
#include <QList>
#include <QString>

#include <optional>

namespace zalt {

// The archived form of a calculated document: each line's typed text and displayed result, in
// line order (the context is not kept).
//
// Encoded as a CBOR map marked with "$class" = "ZaltEngineResultSerializerResult", holding the
// array of AttributedText encodings under "attributes" and the array of FormattedValue
// encodings under "format" (each item marked with its own "$class").
class ZaltEngineResultSerializerResult {
public:
    static inline const QString className = QStringLiteral("ZaltEngineResultSerializerResult");
    static inline const QString attributedTextKey = QStringLiteral("attributes");
    static inline const QString formattedResultKey = QStringLiteral("format");

    explicit ZaltEngineResultSerializerResult(const ZaltEngine::Result &result);
    ZaltEngineResultSerializerResult(QList<AttributedText> attributedText,
                                     QList<FormattedValue> formattedResult);

    const QList<AttributedText> &attributedText() const { return m_attributedText; }
    const QList<FormattedValue> &formattedResult() const { return m_formattedResult; }

    QCborMap encode() const;
    // Empty unless `archive` is a map of this class whose "attributes" is an array of typed texts
    // and whose "format" is an array of displayed results.
    static std::optional<ZaltEngineResultSerializerResult> decode(const QCborValue &archive);

    // The lines pairing the two arrays entry by entry, with a new empty context; empty when the
    // arrays differ in length or have no entries.
    std::optional<ZaltEngine::Result> result() const;

private:
    QList<AttributedText> m_attributedText;
    QList<FormattedValue> m_formattedResult;
};

// Writes calculated documents to files and reads them back. Any thread; no shared state.
class ZaltEngineResultSerializer {
public:
    // Replaces the file at `path` with the archive of `result` (atomically: the old file stays
    // whole when writing fails). False, with a warning on the engine log, when it could not be
    // written.
    bool serialize(const ZaltEngine::Result &result, const QString &path) const;
    // The result archived in the file at `path`; empty when the file is missing, unreadable, not
    // such an archive, or holds no lines or arrays of different lengths.
    std::optional<ZaltEngine::Result> deserialize(const QString &path) const;
};

} // namespace zalt
