#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zalt {

class StringTableFolder;

// Cuts a variants text at every "," and trims each part of white space and line ends. Empty
// parts stay: "a,,b" gives a, "", b; the empty text gives one empty part.
QStringList splitVariants(const QString &text);

// Phrase lists from the engine's string tables.
//
// Tables are ".strings" files (see StringsTable) in folders under a root: "Base" holds the
// base (English) tables, and a folder per language (named like "de" or "pt-BR") holds its
// translations. The engine's own tables are resources of the library, under resourceRoot().
//
// variants() returns the translated variants of a key first, duplicates included, followed
// by the base variants not already present; see variants(). A key found in neither table
// gives the key itself as its one variant.
//
// Tables are read on first use and kept. Thread-safe; copies share their tables.
class Localizer {
public:
    // What a translation look-up gives when the key is missing.
    static QString noTranslationPlaceholder() { return QStringLiteral("__NO_TRANSLATION__"); }
    // The engine's string tables in the Qt resource system.
    static QString resourceRoot() { return QStringLiteral(":/zalt/strings"); }
    // The table used when none is named.
    static QString defaultTable() { return QStringLiteral("Localizable"); }

    // Over the engine's tables. Without a language, the translation is the shipped language
    // that best fits the user's preferred UI languages (none when English comes first or
    // nothing fits); with a language, that language's folder (none, with a warning, when it is
    // not shipped); with "Base", the base tables alone.
    explicit Localizer(const std::optional<QString> &language = std::nullopt);
    // Over the tables under `root` (a folder with "Base" and language folders); the translation
    // is chosen as above, from `root`'s language folders.
    static Localizer withRoot(const QString &root, const std::optional<QString> &language = std::nullopt);

    // The language folder of the translated tables; empty when only Base is used.
    std::optional<QString> translationLanguage() const;

    // The variants listed under `key` in `table` (defaultTable() when empty):
    // 1. the translated text, unless missing; lower-cased on request; split unless empty;
    // 2. when `withBase` is false and step 1 gave something, that is all;
    // 3. then the base text (the key itself when the base table lacks it), lower-cased on
    //    request, split, each part appended unless an equal string is already present.
    QStringList variants(const QString &key, const QString &table = QString(), bool withBase = true,
                         bool lowercased = false) const;

    // One localised text (a unit format, a symbol, a prefix name): the translation's text of
    // `key` in `table`; else the base text of `key` in `table`; else the base text in the
    // default table; else the key itself. Never empty-handed.
    QString string(const QString &key, const QString &table) const;
    // The current translation's own text of `key` in `table`; empty when it has none. When the
    // engine runs in its base language, the base tables are the current translation.
    std::optional<QString> translatedString(const QString &key, const QString &table) const;
    // The base text of `key` in `table`; empty when the table or the key is missing.
    std::optional<QString> baseString(const QString &key, const QString &table) const;

    // The shipped language that fits `preferredLanguages` best (each a BCP 47 tag like
    // "fr-CA" or a locale name like "fr_CA"): for each preferred language in turn, its longest
    // prefix (by subtags) among `available`; none once English is reached, which Base serves.
    static std::optional<QString> bestLanguage(const QStringList &available,
                                               const QStringList &preferredLanguages);

private:
    Localizer(const QString &root, const std::optional<QString> &language);

    std::shared_ptr<const StringTableFolder> m_translation; // null when Base only
    std::shared_ptr<const StringTableFolder> m_base;
};

} // namespace zalt
