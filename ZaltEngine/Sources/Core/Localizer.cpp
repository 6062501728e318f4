#include "Core/Localizer.h"

#include "Core/EngineLog.h"
#include "Core/StringsTable.h"
#include "ZaltEngine/StringUtilities.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <mutex>

namespace zalt {

// One localisation folder; its tables are read on first use and kept.
class StringTableFolder {
public:
    StringTableFolder(QString path, QString language)
        : m_path(std::move(path)), m_language(std::move(language))
    {
    }

    const QString &language() const { return m_language; }

    // The text under `key` in `table`; empty optional when the table or the key is missing.
    std::optional<QString> text(const QString &table, const QString &key) const
    {
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_tables.constFind(table);
            if (found != m_tables.cend())
                return found.value() ? found.value()->value(key) : std::nullopt;
        }
        std::optional<StringsTable> parsed = read(table);
        std::lock_guard lock(m_mutex);
        const auto stored = store(table, std::move(parsed));
        return stored.value() ? stored.value()->value(key) : std::nullopt;
    }

private:
    // Tables are parsed outside the lock, so that readers of other tables never wait for one;
    // when two threads read the same table at once, the first stored stays. Under the lock.
    QHash<QString, std::optional<StringsTable>>::const_iterator
    store(const QString &table, std::optional<StringsTable> parsed) const
    {
        auto found = m_tables.constFind(table);
        if (found == m_tables.cend())
            found = m_tables.insert(table, std::move(parsed));
        return found;
    }

    std::optional<StringsTable> read(const QString &table) const
    {
        const QString path = QDir(m_path).filePath(table + QStringLiteral(".strings"));
        if (!QFile::exists(path))
            return std::nullopt;
        QString error;
        std::optional<StringsTable> parsed = StringsTable::load(path, &error);
        if (!parsed)
            qCWarning(lcZaltEngine).noquote() << "String table" << path << "could not be read:" << error;
        return parsed;
    }

    const QString m_path;
    const QString m_language;
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::optional<StringsTable>> m_tables;
};

QStringList splitVariants(const QString &text)
{
    // Each part is copied once, trimmed.
    QStringList parts;
    for (qsizetype start = 0;;) {
        const qsizetype comma = text.indexOf(u',', start);
        const qsizetype end = comma < 0 ? text.size() : comma;
        parts.append(trim(QStringView(text).sliced(start, end - start)));
        if (comma < 0)
            return parts;
        start = comma + 1;
    }
}

namespace {
const QString kBaseFolder = QStringLiteral("Base");

QString normalizedTag(QString tag)
{
    return tag.replace(u'_', u'-').toLower();
}
} // namespace

std::optional<QString> Localizer::bestLanguage(const QStringList &available,
                                               const QStringList &preferredLanguages)
{
    QHash<QString, QString> byTag;
    for (const QString &language : available)
        byTag.insert(normalizedTag(language), language);
    for (const QString &preferred : preferredLanguages) {
        QString tag = normalizedTag(preferred);
        while (!tag.isEmpty()) {
            if (const auto found = byTag.constFind(tag); found != byTag.cend())
                return found.value();
            if (tag == u"en")
                return std::nullopt; // English is the base localisation
            const qsizetype dash = tag.lastIndexOf(u'-');
            tag = dash > 0 ? tag.first(dash) : QString();
        }
    }
    return std::nullopt;
}

Localizer::Localizer(const std::optional<QString> &language) : Localizer(resourceRoot(), language)
{
}

Localizer Localizer::withRoot(const QString &root, const std::optional<QString> &language)
{
    return Localizer(root, language);
}

Localizer::Localizer(const QString &root, const std::optional<QString> &language)
{
    const QDir rootDir(root);
    m_base = std::make_shared<StringTableFolder>(rootDir.filePath(kBaseFolder), kBaseFolder);
    if (!rootDir.exists(kBaseFolder))
        qCWarning(lcZaltEngine).noquote() << "Base string tables missing under" << root;

    std::optional<QString> chosen;
    if (language && *language == kBaseFolder) {
        // the base tables alone
    } else if (language) {
        if (rootDir.exists(*language))
            chosen = language;
        else
            qCWarning(lcZaltEngine).noquote() << "No string tables for language" << *language << "under"
                                              << root << "- using the base tables only";
    } else {
        QStringList shipped = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        shipped.removeAll(kBaseFolder);
        chosen = bestLanguage(shipped, QLocale::system().uiLanguages());
    }
    if (chosen)
        m_translation = std::make_shared<StringTableFolder>(rootDir.filePath(*chosen), *chosen);
}

std::optional<QString> Localizer::translationLanguage() const
{
    if (!m_translation)
        return std::nullopt;
    return m_translation->language();
}

QStringList Localizer::variants(const QString &key, const QString &table, bool withBase,
                                bool lowercased) const
{
    const QString tableName = table.isEmpty() ? defaultTable() : table;
    QStringList result;

    QString translated = noTranslationPlaceholder();
    if (m_translation)
        translated = m_translation->text(tableName, key).value_or(noTranslationPlaceholder());
    if (translated != noTranslationPlaceholder()) {
        if (lowercased)
            translated = translated.toLower();
        if (!translated.isEmpty())
            result = splitVariants(translated);
    }
    if (!withBase && !result.isEmpty())
        return result;

    QString base = m_base->text(tableName, key).value_or(key);
    if (lowercased)
        base = base.toLower();
    for (const QString &part : splitVariants(base)) {
        const bool present = std::any_of(result.cbegin(), result.cend(), [&](const QString &existing) {
            return canonicallyEqual(existing, part);
        });
        if (!present)
            result.append(part);
    }
    return result;
}

std::optional<QString> Localizer::translatedString(const QString &key, const QString &table) const
{
    const QString tableName = table.isEmpty() ? defaultTable() : table;
    return (m_translation ? m_translation : m_base)->text(tableName, key);
}

std::optional<QString> Localizer::baseString(const QString &key, const QString &table) const
{
    return m_base->text(table.isEmpty() ? defaultTable() : table, key);
}

QString Localizer::string(const QString &key, const QString &table) const
{
    if (std::optional<QString> text = translatedString(key, table))
        return *text;
    // A translation that lacks the key falls back to the base text of the same table before
    // the default table, so that a partial translation never shows a bare key.
    if (std::optional<QString> text = baseString(key, table))
        return *text;
    return m_base->text(defaultTable(), key).value_or(key);
}

} // namespace zalt
