#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zalt {

// One string table: the keys and texts of a ".strings" file.
//
// File format (UTF-8, or UTF-16 with a byte-order mark): entries `"key" = "value";`, where a
// key or value is a double-quoted string with the escapes \" \\ \n \t \r \uXXXX, or a bare
// word of letters, digits and "_.-:/$"; `//` comments run to the end of the line and `/* */`
// comments may span lines. A key given twice keeps its last text (and is reported by
// duplicateKeys()). Keys compare under canonical equivalence.
class StringsTable {
public:
    // Empty optional, with a message naming the line in `error`, when the text is malformed.
    static std::optional<StringsTable> parse(QStringView text, QString *error = nullptr);
    // Reads a file (also from the Qt resource system); empty optional when it cannot be read
    // or parsed.
    static std::optional<StringsTable> load(const QString &path, QString *error = nullptr);

    std::optional<QString> value(const QString &key) const;
    // Keys in file order, each once.
    const QStringList &keys() const { return m_keys; }
    const QStringList &duplicateKeys() const { return m_duplicateKeys; }

private:
    QHash<QString, QString> m_values;
    QStringList m_keys;
    QStringList m_duplicateKeys;
};

} // namespace zalt
