#include "Places/GeoNamesService.h"

#include "Core/EngineLog.h"
#include "Platform/HttpClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QUrlQuery>
#include <QtEndian>

namespace zalt {

namespace {

const QString kUnknownSerialNumber = QStringLiteral("UNKNOWN_MAC_ID");

void logFailure(const QString &description)
{
    qCWarning(lcZaltEngine, "Request failed with error: %s", qUtf8Printable(description));
}

// The JSON object of a reply's body, or empty after logging why there is none. The service
// reports its own errors (unknown account, exhausted credits) as a "status" object with a
// "message"; "no result found" is an answer, not an error, and its object is returned.
std::optional<QJsonObject> replyObject(const platform::HttpClient::Reply &reply)
{
    if (!reply.body) {
        logFailure(reply.error);
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*reply.body, &error);
    if (error.error != QJsonParseError::NoError) {
        logFailure(QStringLiteral("the reply is no JSON: ") + error.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        logFailure(QStringLiteral("the reply is no JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (status.isObject()) {
        const QString message = status.toObject()
                                    .value(QStringLiteral("message"))
                                    .toString(QStringLiteral("status without message"));
        if (status.toObject().value(QStringLiteral("value")).toInt() == GeoNamesService::kNoResultStatus) {
            qCInfo(lcZaltEngine, "GeoNames answered: %s", qUtf8Printable(message));
            return object;
        }
        logFailure(message);
        return std::nullopt;
    }
    return object;
}

bool isNoResult(const QJsonObject &object)
{
    return object.value(QStringLiteral("status")).isObject();
}

} // namespace

GeoNamesSettings GeoNamesSettings::read(const QSettings &settings)
{
    GeoNamesSettings read;
    const QString base = settings.value(baseUrlKey).toString().trimmed();
    if (settingTurnsOff(base))
        read.turnedOff = true;
    else if (!base.isEmpty())
        read.baseUrl = QUrl(base, QUrl::StrictMode);
    bool accountsTurnedOff = false;
    for (const QString &name : settings.value(usernamesKey).toStringList()) {
        if (settingTurnsOff(name))
            accountsTurnedOff = true;
        else if (!name.trimmed().isEmpty())
            read.usernames.append(name.trimmed());
    }
    if (accountsTurnedOff && read.usernames.isEmpty())
        read.turnedOff = true;
    return read;
}

QString hardwareSerialNumber(const QString &machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return kUnknownSerialNumber;
    const QByteArray machineId = file.read(256).trimmed();
    if (machineId.isEmpty())
        return kUnknownSerialNumber;
    // Keyed by the identifier, as systemd advises for identifiers derived from it.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(QByteArrayLiteral("com.velmor.Zalt"),
                                                                machineId, QCryptographicHash::Sha256)
                                   .toHex());
}

std::optional<QString> chooseUsername(const QStringList &usernames, const QString &serialNumber)
{
    if (usernames.isEmpty())
        return std::nullopt;
    // qHash is seeded per process; the choice must survive restarts.
    const QByteArray digest = QCryptographicHash::hash(serialNumber.toUtf8(), QCryptographicHash::Sha1);
    const quint64 hash = qFromBigEndian<quint64>(digest.constData());
    return usernames.at(static_cast<qsizetype>(hash % static_cast<quint64>(usernames.size())));
}

GeoNamesService::GeoNamesService(GeoNamesSettings settings, std::shared_ptr<platform::HttpClient> httpClient,
                                 const std::optional<QString> &serialNumber)
    : m_baseUrl(std::move(settings.baseUrl)), m_turnedOff(settings.turnedOff),
      m_username(
          settings.usernames.isEmpty() || settings.turnedOff
              ? std::nullopt
              : chooseUsername(settings.usernames, serialNumber ? *serialNumber : hardwareSerialNumber())),
      m_httpClient(std::move(httpClient))
{
}

GeoNamesService::~GeoNamesService()
{
    // The client outlives the service: replies still under way complete without it.
    m_replies->serviceAlive = false;
}

bool GeoNamesService::isAvailable() const
{
    return unavailableReason().isEmpty();
}

QString GeoNamesService::unavailableReason() const
{
    if (m_turnedOff)
        return QStringLiteral("they are turned off in the settings (\"%1\" or \"%2\" is none)")
            .arg(GeoNamesSettings::usernamesKey, GeoNamesSettings::baseUrlKey);
    const QString scheme = m_baseUrl.scheme();
    if (!m_baseUrl.isValid() || m_baseUrl.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return QStringLiteral("the setting \"%1\" holds no http or https address")
            .arg(GeoNamesSettings::baseUrlKey);
    if (!m_username)
        return QStringLiteral("the setting \"%1\" names no account").arg(GeoNamesSettings::usernamesKey);
    if (!m_httpClient)
        return QStringLiteral("the program gave the engine no HTTP client");
    return {};
}

QUrl GeoNamesService::endpoint(const QString &path,
                               const QList<std::pair<QString, QString>> &parameters) const
{
    QUrl url = m_baseUrl;
    QString basePath = url.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + path);
    // QUrlQuery takes values as partly encoded: it would keep "+" (which servers read as a
    // space) and "%41" as they are. Encoding each value fully first leaves it nothing to guess.
    QUrlQuery query;
    for (const auto &[key, value] : parameters)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    url.setFragment({});
    return url;
}

QUrl GeoNamesService::searchUrl(const QString &query) const
{
    return endpoint(QStringLiteral("/searchJSON"),
                    {{QStringLiteral("q"), query},
                     {QStringLiteral("maxRows"), QStringLiteral("1")},
                     {QStringLiteral("username"), m_username.value_or(QString())}});
}

QUrl GeoNamesService::timezoneUrl(const QString &lat, const QString &lng) const
{
    return endpoint(QStringLiteral("/timezoneJSON"),
                    {{QStringLiteral("lat"), lat},
                     {QStringLiteral("lng"), lng},
                     {QStringLiteral("username"), m_username.value_or(QString())}});
}

void GeoNamesService::get(const QUrl &url,
                          std::function<void(const std::optional<QJsonObject> &object)> handle)
{
    ++m_replies->underWay;
    // The completion may end the service's life, so the handler holds nothing of it but the
    // shared count.
    m_httpClient->get(
        url, kMaxReplyBytes,
        [replies = m_replies, handle = std::move(handle)](const platform::HttpClient::Reply &reply) {
            if (replies->serviceAlive)
                handle(replyObject(reply));
            --replies->underWay;
            if (replies->handled)
                replies->handled();
        });
}

void GeoNamesService::search(const QString &query, SearchCompletion completion)
{
    get(searchUrl(query), [completion = std::move(completion)](const std::optional<QJsonObject> &object) {
        if (!object) {
            completion(std::nullopt, std::nullopt, Outcome::Failed);
            return;
        }
        const QJsonValue places = object->value(QStringLiteral("geonames"));
        if (isNoResult(*object) || (places.isArray() && places.toArray().isEmpty())) {
            completion(std::nullopt, std::nullopt, Outcome::Answered);
            return;
        }
        const QJsonObject first = places.toArray().at(0).toObject();
        const QJsonValue lat = first.value(QStringLiteral("lat"));
        const QJsonValue lng = first.value(QStringLiteral("lng"));
        if (lat.isString() && lng.isString()) {
            completion(lat.toString(), lng.toString(), Outcome::Answered);
            return;
        }
        logFailure(QStringLiteral("the reply holds no place with coordinates"));
        completion(std::nullopt, std::nullopt, Outcome::Failed);
    });
}

void GeoNamesService::timezone(const QString &lat, const QString &lng, TimezoneCompletion completion)
{
    get(timezoneUrl(lat, lng),
        [completion = std::move(completion)](const std::optional<QJsonObject> &object) {
            if (!object) {
                completion(std::nullopt, Outcome::Failed);
                return;
            }
            if (isNoResult(*object)) {
                completion(std::nullopt, Outcome::Answered);
                return;
            }
            const QJsonValue identifier = object->value(QStringLiteral("timezoneId"));
            if (identifier.isString()) {
                completion(identifier.toString(), Outcome::Answered);
                return;
            }
            logFailure(QStringLiteral("the reply names no time zone"));
            completion(std::nullopt, Outcome::Failed);
        });
}

} // namespace zalt
