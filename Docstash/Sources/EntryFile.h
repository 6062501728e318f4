#pragma once

#include <QString>
#include <optional>

namespace docstash::entryfile {

// The lock file that writers of a storage folder take around each replace or removal.
inline constexpr char kLockFileName[] = ".docstash.lock";

// Reads the whole file as UTF-8 (a leading byte-order mark is dropped). Empty when the file cannot be
// read or is not valid UTF-8. Needs no lock: files are only ever replaced whole, by renaming.
std::optional<QString> readText(const QString &path);

// Replaces the file's content with `text` as UTF-8, atomically: the text goes into a temporary file
// beside it, which is flushed to disk and then renamed over the file. Takes the folder's lock without
// waiting. On failure the old file is untouched and `error` says why.
bool writeText(const QString &folder, const QString &path, const QString &text, QString *error);

// Removes the file under the folder's lock. A file that does not exist counts as removed.
bool removeFile(const QString &folder, const QString &path, QString *error);

} // namespace docstash::entryfile
