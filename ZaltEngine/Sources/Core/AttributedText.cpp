#include "ZaltEngine/AttributedText.h"

#include "ZaltEngine/Element.h"
#include "ZaltEngine/IsEquatable.h"

#include <QCborArray>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace zalt {

namespace {
const QString kClassKey = QStringLiteral("$class");
const QString kElementClass = QStringLiteral("AttributedTextElement");
const QString kTextClass = QStringLiteral("AttributedText");
} // namespace

namespace {

// The one copy of `type` every piece of that type points at.
const std::optional<QString> *heldType(const std::optional<QString> &type)
{
    static const std::optional<QString> none;
    if (!type)
        return &none;
    // The ten names of the engine's own pieces, found without a lock.
    static const std::array<std::optional<QString>, 10> known = {
        AttributedText::variableAttributeName, AttributedText::parenthesisAttributeName,
        AttributedText::numberAttributeName,   AttributedText::commentAttributeName,
        AttributedText::unitAttributeName,     AttributedText::headerAttributeName,
        AttributedText::labelAttributeName,    AttributedText::functionAttributeName,
        AttributedText::operatorAttributeName, AttributedText::operatorSymbolAttributeName};
    for (const std::optional<QString> &name : known) {
        if (name->constData() == type->constData() && name->size() == type->size())
            return &name;
    }
    for (const std::optional<QString> &name : known) {
        if (*name == *type)
            return &name;
    }
    // Others (read from a stored document, made by an extension) are few; never given back.
    static std::mutex mutex;
    static std::unordered_map<QString, std::unique_ptr<const std::optional<QString>>> others;
    const std::lock_guard lock(mutex);
    std::unique_ptr<const std::optional<QString>> &held = others[*type];
    if (!held)
        held = std::make_unique<const std::optional<QString>>(*type);
    return held.get();
}

} // namespace

AttributedTextElement::AttributedTextElement(QString text, std::optional<QString> type)
    : m_text(std::move(text)), m_type(heldType(type))
{
}

bool AttributedTextElement::isEqual(const AttributedTextElement &other) const
{
    if (m_type != other.m_type && *m_type != *other.m_type)
        return false;
    return canonicallyEqual(m_text, other.m_text);
}

QCborMap AttributedTextElement::encode() const
{
    QCborMap map;
    map.insert(kClassKey, kElementClass);
    if (const std::optional<QString> &type = *m_type)
        map.insert(typeKey, *type);
    map.insert(textKey, m_text);
    return map;
}

std::optional<AttributedTextElement> AttributedTextElement::decode(const QCborValue &archive)
{
    if (!archive.isMap())
        return std::nullopt;
    const QCborMap map = archive.toMap();
    if (map.value(kClassKey).toString() != kElementClass)
        return std::nullopt;
    const QCborValue text = map.value(textKey);
    if (!text.isString())
        return std::nullopt;
    const QCborValue type = map.value(typeKey);
    return AttributedTextElement(text.toString(),
                                 type.isString() ? std::optional<QString>(type.toString()) : std::nullopt);
}

AttributedText::AttributedText(const QString &text, std::optional<QString> type)
{
    // Every extracted piece is made here: a block of exactly one element, not the growth path's.
    m_elements.reserve(1);
    m_elements.emplaceBack(text, std::move(type));
}

bool AttributedText::hasAttributeOf(const QString &type) const
{
    for (const AttributedTextElement &element : m_elements) {
        if (element.type() && *element.type() == type)
            return true;
    }
    return false;
}

QSet<QString> AttributedText::usedAttributes() const
{
    QSet<QString> used;
    for (const AttributedTextElement &element : m_elements) {
        if (element.type())
            used.insert(*element.type());
    }
    return used;
}

void AttributedText::enumerate(
    const std::function<void(const QString &, const std::optional<QString> &, TextRange)> &callback) const
{
    qint64 offset = 0;
    for (const AttributedTextElement &element : m_elements) {
        const qint64 length = element.text().size();
        callback(element.text(), element.type(), TextRange{offset, length});
        offset += length;
    }
}

QString AttributedText::compoundString() const
{
    if (m_elements.size() == 1)
        return m_elements.front().text();
    qsizetype total = 0;
    for (const AttributedTextElement &element : m_elements)
        total += element.text().size();
    QString joined;
    joined.reserve(total);
    for (const AttributedTextElement &element : m_elements)
        joined += element.text();
    return joined;
}

bool AttributedText::isEqual(const AttributedText &other) const
{
    if (m_elements.size() != other.m_elements.size())
        return false;
    for (qsizetype i = 0; i < m_elements.size(); ++i) {
        if (!m_elements.at(i).isEqual(other.m_elements.at(i)))
            return false;
    }
    return true;
}

QString AttributedText::description() const
{
    if (m_elements.isEmpty())
        return QStringLiteral("AttributedText: {}");
    QString text = QStringLiteral("AttributedText: {\n");
    for (const AttributedTextElement &element : m_elements) {
        const QString typePart =
            element.type() ? QLatin1Char('"') + *element.type() + QLatin1Char('"') : QStringLiteral("nil");
        text += indented(QStringLiteral("[\"") + element.text() + QStringLiteral("\": ") + typePart +
                         QStringLiteral("]\n"));
    }
    return text + QLatin1Char('}');
}

QCborMap AttributedText::encode() const
{
    QCborArray elements;
    for (const AttributedTextElement &element : m_elements)
        elements.append(element.encode());
    QCborMap map;
    map.insert(kClassKey, kTextClass);
    map.insert(elementsKey, elements);
    return map;
}

std::optional<AttributedText> AttributedText::decode(const QCborValue &archive)
{
    if (!archive.isMap())
        return std::nullopt;
    const QCborValue elements = archive.toMap().value(elementsKey);
    if (!elements.isArray())
        return std::nullopt;
    AttributedText text;
    for (const QCborValue &item : elements.toArray()) {
        std::optional<AttributedTextElement> element = AttributedTextElement::decode(item);
        if (!element)
            return std::nullopt;
        text.m_elements.append(*element);
    }
    return text;
}

} // namespace zalt
