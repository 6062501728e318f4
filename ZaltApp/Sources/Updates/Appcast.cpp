/*
 * Reads an appcast XML feed into update items, then picks the newest item whose version is past
 * the running one. Each item element starts a fresh item. Its enclosure attributes and its title,
 * link and version child elements fill it in, and the item is kept at its end tag only when it has
 * a version and a download address. Versions are compared token by token, with digit runs compared
 * as numbers and letter runs compared as text, case-insensitively.
 */
#include "Appcast.h"

#include "WebAddresses.h"

#include <QXmlStreamReader>

namespace zaltapp {

namespace {

// Runs of digits and runs of letters; everything else only separates.
QStringList versionTokens(const QString &version)
{
    QStringList tokens;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty())
            tokens.append(current);
        current.clear();
    };
    // Example: "3.2b1" gives "3", "2", "b", "1", and "1.0-rc.2" gives "1", "0", "rc", "2".
    for (const QChar c : version) {
        if (c.isDigit()) {
            if (!current.isEmpty() && !current.back().isDigit())
                flush();
            current.append(c);
        } else if (c.isLetter()) {
            if (!current.isEmpty() && current.back().isDigit())
                flush();
            current.append(c);
        } else {
            flush();
        }
    }
    flush();
    return tokens;
}

bool isNumber(const QString &token)
{
    return !token.isEmpty() && token.front().isDigit();
}

// Numbers of any length: without leading zeros, the longer is the larger.
int compareNumbers(QString left, QString right)
{
    // Leading zeros are stripped down to one character, so "007" becomes "7" and "0" stays "0".
    while (left.size() > 1 && left.front() == u'0')
        left.remove(0, 1);
    while (right.size() > 1 && right.front() == u'0')
        right.remove(0, 1);
    // Example: "7" against "10" gives sizes 1 and 2, so "7" is smaller without looking at the
    // digits.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

} // namespace

QString AppcastItem::displayVersionString() const
{
    return shortVersionString.isEmpty() ? version : shortVersionString;
}

QUrl AppcastItem::downloadPage() const
{
    return infoUrl.isEmpty() ? downloadUrl : infoUrl;
}

QList<AppcastItem> Appcast::parse(const QByteArray &document)
{
    QList<AppcastItem> items;
    QXmlStreamReader xml(document);
    std::optional<AppcastItem> item;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"item") {
                item = AppcastItem{};
            } else if (item && name == u"enclosure") {
                // Attribute versions fill only empty fields, while the version child elements
                // assign unconditionally, so an element's version wins whichever comes first.
                const QXmlStreamAttributes attributes = xml.attributes();
                for (const QXmlStreamAttribute &attribute : attributes) {
                    const QStringView key = attribute.name();
                    const QString value = attribute.value().toString().trimmed();
                    if (key == u"url")
                        item->downloadUrl = WebAddresses::webAddress(value);
                    else if (key == u"length")
                        item->length = value.toLongLong();
                    else if (key == u"edSignature")
                        item->edSignature = value;
                    else if (key == u"version" && item->version.isEmpty())
                        item->version = value;
                    else if (key == u"shortVersionString" && item->shortVersionString.isEmpty())
                        item->shortVersionString = value;
                }
                // A missing, unparsable (toLongLong gives 0) or non-positive length becomes -1.
                if (item->length <= 0)
                    item->length = -1;
            } else if (item && (name == u"title" || name == u"link" || name == u"version" ||
                                name == u"shortVersionString")) {
                const QString key = name.toString();
                // Child elements inside are skipped, and only their surrounding text is kept.
                const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                if (key == u"title")
                    item->title = text;
                else if (key == u"link")
                    item->infoUrl = WebAddresses::webAddress(text);
                else if (key == u"version")
                    item->version = text;
                else
                    item->shortVersionString = text;
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"item" && item) {
            // An item without a version or a download address is dropped, and the next item starts
            // fresh.
            if (!item->version.isEmpty() && !item->downloadUrl.isEmpty())
                items.append(*item);
            item.reset();
        }
    }
    // Any XML error discards every item, even those parsed before the error.
    if (xml.hasError())
        return {};
    return items;
}

std::optional<AppcastItem> Appcast::newestUpdate(const QList<AppcastItem> &items,
                                                 const QString &currentVersion)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem &item : items) {
        // Equal versions do not count as updates.
        if (compareVersions(item.version, currentVersion) <= 0)
            continue;
        // Among equal newest versions the first item in feed order is kept.
        if (!newest || compareVersions(item.version, newest->version) > 0)
            newest = item;
    }
    return newest;
}

int Appcast::compareVersions(const QString &left, const QString &right)
{
    const QStringList a = versionTokens(left);
    const QStringList b = versionTokens(right);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const bool numberA = isNumber(a[i]);
        const bool numberB = isNumber(b[i]);
        int order = 0;
        // A number beats letters at the same position, and two letter runs are compared ignoring
        // case.
        if (numberA && numberB)
            order = compareNumbers(a[i], b[i]);
        else if (numberA != numberB)
            order = numberA ? 1 : -1; // "1.0.1" is past "1.0b"
        else
            order = a[i].compare(b[i], Qt::CaseInsensitive);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // A further number is a later release ("3.2.1" after "3.2"); further letters mark a
    // pre-release ("3.2b1" before "3.2").
    const bool longerIsA = a.size() > b.size();
    // Example: "3.2b1" against "3.2" gives tokens [3,2,b,1] and [3,2], which match for two tokens.
    // The extra "b" is letters, so longerOrder is -1, and "3.2b1" comes before "3.2".
    const QString &extra = longerIsA ? a[common] : b[common];
    const int longerOrder = isNumber(extra) ? 1 : -1;
    return longerIsA ? longerOrder : -longerOrder;
}

} // namespace zaltapp
