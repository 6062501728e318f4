/*
 * Parses ".strings" text of `key = value;` entries into a StringsTable. A private Reader walks a
 * string view with one position. It skips space, byte-order marks and comments before every token,
 * and records only the first error with its line number. Once an error is set, every Reader step
 * fails. parse() then stops and returns no table, so a partly read table is never returned. load()
 * decodes a file as UTF-8 or UTF-16 before calling parse(). Lookups and duplicate detection use
 * the canonical form of keys.
 */
#include "Core/StringsTable.h"

#include "ZaltEngine/StringUtilities.h"

#include <QFile>
#include <QStringDecoder>

namespace zalt {

namespace {

class Reader {
public:
    explicit Reader(QStringView text) : m_text(text) {}

    bool atEnd()
    {
        skipSpaceAndComments();
        // An error makes this false, so the parse loop goes on to token(), which fails and ends
        // the loop.
        return m_position >= m_text.size() && m_error.isEmpty();
    }
    const QString &error() const { return m_error; }

    // A quoted string or a bare word.
    std::optional<QString> token()
    {
        skipSpaceAndComments();
        if (!m_error.isEmpty())
            return std::nullopt;
        if (m_position < m_text.size() && m_text[m_position] == u'"')
            return quoted();
        const qsizetype start = m_position;
        while (m_position < m_text.size() && isBareWordUnit(m_text[m_position]))
            ++m_position;
        // Neither a quote nor a bare-word unit is here, for example at a stray "=" or ";".
        if (m_position == start)
            return fail(QStringLiteral("expected a quoted string"));
        return m_text.sliced(start, m_position - start).toString();
    }

    bool expect(char16_t symbol)
    {
        skipSpaceAndComments();
        if (!m_error.isEmpty())
            return false;
        if (m_position < m_text.size() && m_text[m_position] == symbol) {
            ++m_position;
            return true;
        }
        fail(QStringLiteral("expected \"%1\"").arg(QChar(symbol)));
        return false;
    }

private:
    static bool isBareWordUnit(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'-' || c == u':' || c == u'/' ||
               c == u'$';
    }

    std::nullopt_t fail(const QString &message)
    {
        // Only the first message is kept. Its line number counts the LFs before the position,
        // starting at 1.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(lineAt(m_position)).arg(message);
        return std::nullopt;
    }

    qsizetype lineAt(qsizetype position) const
    {
        return m_text.first(qMin(position, m_text.size())).count(u'\n') + 1;
    }

    void skipSpaceAndComments()
    {
        while (m_position < m_text.size() && m_error.isEmpty()) {
            const QChar c = m_text[m_position];
            // U+FEFF is skipped wherever it appears, so a byte-order mark left at the start of the
            // decoded text does not stop parsing.
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++m_position;
            } else if (c == u'/' && m_position + 1 < m_text.size() && m_text[m_position + 1] == u'/') {
                // A line comment stops before its LF, and the next pass skips that LF as space.
                while (m_position < m_text.size() && m_text[m_position] != u'\n')
                    ++m_position;
            } else if (c == u'/' && m_position + 1 < m_text.size() && m_text[m_position + 1] == u'*') {
                const qsizetype end = m_text.indexOf(u"*/", m_position + 2);
                if (end < 0) {
                    fail(QStringLiteral("unterminated comment"));
                    return;
                }
                m_position = end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<QString> quoted()
    {
        // On any failure the position returns to the opening quote, so the error names the line
        // where the string starts.
        const qsizetype start = m_position++;
        // Taken whole up to the first escape or the closing quote: most texts have no escape.
        qsizetype plain = m_position;
        while (plain < m_text.size() && m_text[plain] != u'"' && m_text[plain] != u'\\')
            ++plain;
        QString result = m_text.sliced(m_position, plain - m_position).toString();
        m_position = plain;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position++];
            if (c == u'"')
                return result;
            if (c != u'\\') {
                result.append(c);
                continue;
            }
            // A backslash as the last unit ends the loop, which reports the string as
            // unterminated.
            if (m_position >= m_text.size())
                break;
            const QChar escaped = m_text[m_position++];
            switch (escaped.unicode()) {
            case u'n':
                result.append(u'\n');
                break;
            case u't':
                result.append(u'\t');
                break;
            case u'r':
                result.append(u'\r');
                break;
            case u'"':
            case u'\\':
            case u'\'':
                result.append(escaped);
                break;
            case u'u':
            case u'U': {
                bool ok = false;
                // Exactly four hex digits follow, and they give one UTF-16 code unit. A character
                // outside the BMP needs two escapes, one per surrogate. "\U" reads the same four
                // digits.
                const uint code =
                    m_position + 4 <= m_text.size() ? m_text.sliced(m_position, 4).toUInt(&ok, 16) : 0;
                if (!ok) {
                    m_position = start;
                    return fail(QStringLiteral("bad \\u escape"));
                }
                result.append(QChar(static_cast<char16_t>(code)));
                m_position += 4;
                break;
            }
            default:
                m_position = start;
                return fail(QStringLiteral("unknown escape \\%1").arg(escaped));
            }
        }
        m_position = start;
        return fail(QStringLiteral("unterminated string"));
    }

    QStringView m_text;
    qsizetype m_position = 0;
    QString m_error;
};

} // namespace

std::optional<StringsTable> StringsTable::parse(QStringView text, QString *error)
{
    StringsTable table;
    Reader reader(text);
    while (!reader.atEnd()) {
        std::optional<QString> key = reader.token();
        if (!key || !reader.expect(u'='))
            break;
        std::optional<QString> value = reader.token();
        if (!value || !reader.expect(u';'))
            break;
        const QString canonicalKey = canonicalForm(*key);
        // The first spelling of a key is listed in keys(). Each later entry with a canonically
        // equal key is listed in duplicateKeys() as written, and its value overwrites the earlier
        // one.
        if (table.m_values.contains(canonicalKey))
            table.m_duplicateKeys.append(*key);
        else
            table.m_keys.append(*key);
        table.m_values.insert(canonicalKey, *value);
    }
    // A parse error discards the whole table, even the entries already read. Empty text gives an
    // empty table.
    if (!reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return table;
}

std::optional<StringsTable> StringsTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    // Only a UTF-16 byte-order mark selects the UTF-16 decoder. Every other file is decoded as
    // UTF-8, and invalid input fails the load.
    const bool utf16 = data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF");
    QStringDecoder decoder(utf16 ? QStringDecoder::Utf16 : QStringDecoder::Utf8);
    const QString text = decoder(data);
    if (decoder.hasError()) {
        if (error)
            *error = utf16 ? QStringLiteral("not valid UTF-16") : QStringLiteral("not valid UTF-8");
        return std::nullopt;
    }
    return parse(text, error);
}

std::optional<QString> StringsTable::value(const QString &key) const
{
    // The key is looked up in canonical form, matching how parse() stored it.
    const auto found = m_values.constFind(canonicalForm(key));
    if (found == m_values.cend())
        return std::nullopt;
    return found.value();
}

} // namespace zalt
