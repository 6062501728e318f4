#include "WidgetStrings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace zaltextension {

namespace {

const QJsonObject &stringTable()
{
    // Read once; a missing or malformed table leaves every string in English.
    static const QJsonObject table = [] {
        QFile file(QStringLiteral(":/ZaltExtension/strings/ZaltExtension.json"));
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject();
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return table;
}

} // namespace

QString localizedString(const QString &key, const char *, const QLocale &locale)
{
    const QJsonObject entry = stringTable().value(key).toObject();
    if (entry.isEmpty())
        return key;
    for (const QString &language : locale.uiLanguages()) {
        // "de-CH" first as written, then its language alone.
        for (const QString &name : {language, language.section(u'-', 0, 0)}) {
            const QJsonValue text = entry.value(name);
            if (name != QLatin1String("comment") && text.isString() && !text.toString().isEmpty())
                return text.toString();
        }
    }
    return key;
}

} // namespace zaltextension
