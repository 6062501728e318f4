/*
 * Saves an engine result to a file as CBOR and reads it back. ZaltEngineResultSerializerResult is
 * the go-between: it splits the result's lines into two parallel lists, one of attributed texts
 * and one of formatted values, and encodes them as a map marked with its class name. serialize()
 * writes that map inside the CBOR signature tag. deserialize() parses the file, strips the tag if
 * present, decodes the map and rebuilds the lines by pairing the two lists index by index. Any
 * malformed part of the file gives no result.
 */
#include "ZaltEngine/ZaltEngineResultSerializer.h"

#include "Core/EngineLog.h"
#include "ZaltEngine/Context.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QSaveFile>

namespace zalt {

namespace {

// decode() compares this marker with the expected class name, so a map with a different or missing
// marker is rejected.
const QString kClassKey = QStringLiteral("$class");
const QString kFormattedValueClass = QStringLiteral("FormattedValue");

// Larger files are no archive of ours (a document of a hundred thousand long lines stays far
// below); reading them whole would only cost memory.
constexpr qint64 kMaximumArchiveSize = 256 * 1024 * 1024;

} // namespace

// Both lists keep the order of the lines, so index i in each belongs to line i; result() relies on
// that.
ZaltEngineResultSerializerResult::ZaltEngineResultSerializerResult(const ZaltEngine::Result &result)
{
    m_attributedText.reserve(result.lines.size());
    m_formattedResult.reserve(result.lines.size());
    for (const ZaltEngine::Result::Line &line : result.lines) {
        m_attributedText.append(line.attributedText);
        m_formattedResult.append(line.formattedResult);
    }
}

ZaltEngineResultSerializerResult::ZaltEngineResultSerializerResult(QList<AttributedText> attributedText,
                                                                   QList<FormattedValue> formattedResult)
    : m_attributedText(std::move(attributedText)), m_formattedResult(std::move(formattedResult))
{
}

QCborMap ZaltEngineResultSerializerResult::encode() const
{
    QCborArray texts;
    for (const AttributedText &text : m_attributedText)
        texts.append(text.encode());
    QCborArray formats;
    for (const FormattedValue &format : m_formattedResult)
        formats.append(format.encode());
    QCborMap map;
    map.insert(kClassKey, className);
    map.insert(attributedTextKey, texts);
    map.insert(formattedResultKey, formats);
    return map;
}

std::optional<ZaltEngineResultSerializerResult>
ZaltEngineResultSerializerResult::decode(const QCborValue &archive)
{
    if (!archive.isMap())
        return std::nullopt;
    const QCborMap map = archive.toMap();
    // toString() of a missing key is empty, so a map without the marker fails here.
    if (map.value(kClassKey).toString() != className)
        return std::nullopt;
    const QCborValue texts = map.value(attributedTextKey);
    if (!texts.isArray())
        return std::nullopt;
    QList<AttributedText> attributedText;
    // A single text that does not decode rejects the whole archive rather than skipping that item.
    for (const QCborValue &item : texts.toArray()) {
        std::optional<AttributedText> text = AttributedText::decode(item);
        if (!text)
            return std::nullopt;
        attributedText.append(std::move(*text));
    }
    const QCborValue formats = map.value(formattedResultKey);
    if (!formats.isArray())
        return std::nullopt;
    QList<FormattedValue> formattedResult;
    for (const QCborValue &item : formats.toArray()) {
        // FormattedValue::decode reads anything; only items marked as displayed results count.
        if (!item.isMap() || item.toMap().value(kClassKey).toString() != kFormattedValueClass)
            return std::nullopt;
        formattedResult.append(FormattedValue::decode(item));
    }
    return ZaltEngineResultSerializerResult(std::move(attributedText), std::move(formattedResult));
}

std::optional<ZaltEngine::Result> ZaltEngineResultSerializerResult::result() const
{
    // For example, 3 texts and 2 values give no result, and so does an archive with no lines at
    // all.
    if (m_attributedText.size() != m_formattedResult.size() || m_attributedText.isEmpty())
        return std::nullopt;
    ZaltEngine::Result result;
    result.lines.reserve(m_attributedText.size());
    for (qsizetype i = 0; i < m_attributedText.size(); ++i)
        result.lines.append({m_attributedText.at(i), m_formattedResult.at(i)});
    // The archive holds no context, so a restored result always carries a new, empty one.
    result.context = std::make_shared<Context>();
    return result;
}

bool ZaltEngineResultSerializer::serialize(const ZaltEngine::Result &result, const QString &path) const
{
    // Tagged as CBOR, so that the file says what it is.
    const QByteArray bytes =
        QCborValue(QCborKnownTags::Signature, ZaltEngineResultSerializerResult(result).encode()).toCbor();
    // QSaveFile replaces the file only on commit(), so a failed write leaves any existing file at
    // `path` intact.
    QSaveFile file(path);
    // A short write counts as a failure, just like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcZaltEngine, "Could not write the result archive %s: %s", qUtf8Printable(path),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

std::optional<ZaltEngine::Result> ZaltEngineResultSerializer::deserialize(const QString &path) const
{
    QFile file(path);
    // A file larger than the limit is refused before it is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumArchiveSize)
        return std::nullopt;
    QCborParserError error;
    QCborValue archive = QCborValue::fromCbor(file.readAll(), &error);
    if (error.error != QCborError::NoError)
        return std::nullopt;
    // The tag is optional on reading, so an untagged map is accepted too.
    if (archive.isTag() && archive.tag() == QCborTag(QCborKnownTags::Signature))
        archive = archive.taggedValue();
    const std::optional<ZaltEngineResultSerializerResult> root =
        ZaltEngineResultSerializerResult::decode(archive);
    return root ? root->result() : std::nullopt;
}

} // namespace zalt
