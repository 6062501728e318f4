#pragma once

#include <QLocale>
#include <QString>

namespace zaltextension {

// The widget's user-visible strings, from its own string table "ZaltExtension" (a resource of
// the widget program): the English text is the key, and each entry holds its translations by
// language. `comment` says where the string is shown, for translators. The text for the first of
// `locale`'s UI languages that the entry translates; the key itself when none does, or when the
// table or the entry is missing. Any thread.
QString localizedString(const QString &key, const char *comment, const QLocale &locale = QLocale());

} // namespace zaltextension
