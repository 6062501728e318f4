#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zaltapp {

// One release offered by the update feed.
struct AppcastItem {
    // The build version the feed compares with the running build ("120", "3.2.1").
    QString version;
    // The version shown to people ("3.2"); empty when the feed gives none.
    QString shortVersionString;
    QString title;
    // The update package: a single executable file (the program as an AppImage).
    QUrl downloadUrl;
    // The release page people download from by hand; empty when the feed gives none.
    QUrl infoUrl;
    // The package's size in bytes; -1 when not given.
    qint64 length = -1;
    // The Ed25519 signature of the whole package, base64; empty when not given.
    QString edSignature;

    // The short version when given, else the build version.
    QString displayVersionString() const;
    // The release page, else the package itself: where a person downloads the update by hand.
    QUrl downloadPage() const;
};

// The update feed: an RSS 2.0 document whose items each describe a release:
//
//   <rss version="2.0" xmlns:zalt="https://zalt.app/xml-namespaces/update">
//     <channel><item>
//       <title>Zalt 3.2</title>
//       <link>https://zalt.app/update-3.2</link>
//       <zalt:version>120</zalt:version>
//       <zalt:shortVersionString>3.2</zalt:shortVersionString>
//       <enclosure url="https://zalt.app/files/Zalt-3.2.AppImage" length="61234567"
//                  type="application/octet-stream" zalt:edSignature="base64..."/>
//     </item></channel>
//   </rss>
//
// "version" and "shortVersionString" may also stand as attributes of the enclosure. Elements and
// attributes are matched by local name, so any namespace prefix serves. Only http and https
// addresses are kept; an item without a version or a package address is skipped.
class Appcast final {
public:
    // The feed's usable items in document order; empty for a malformed document.
    static QList<AppcastItem> parse(const QByteArray &document);

    // The item with the highest version that is newer than `currentVersion`; empty when none is.
    static std::optional<AppcastItem> newestUpdate(const QList<AppcastItem> &items,
                                                   const QString &currentVersion);

    // Compares two version texts part by part ("3.10" > "3.9" > "3.2.1" > "3.2"): runs of digits
    // compare as numbers, other runs as text; a missing part counts as less. Negative, 0 or
    // positive like strcmp.
    static int compareVersions(const QString &left, const QString &right);
};

} // namespace zaltapp
