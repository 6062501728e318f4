#include "Interface/DocumentReport.h"

#include "Calculator/Calculator.h"
#include "Currency/CryptoRatesLoader.h"
#include "Currency/CurrencyRatesLoader.h"
#include "Reading/Refusal.h"
#include "ZaltEngine/StringUtilities.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace zalt {

namespace {

// The report written straight into one buffer, handed on each time it fills: it is a first
// pass's last step, and a string or an allocation for each piece would cost more than the step
// itself, and a buffer for the whole report more memory than the rest of the pass.
class ReportWriter {
public:
    explicit ReportWriter(const ReportSink &sink) : m_sink(sink) { grow(kChunk); }

    template <qsizetype N> void raw(const char (&text)[N])
    {
        std::memcpy(room(N - 1), text, N - 1);
        m_size += N - 1;
    }

    void number(int value)
    {
        constexpr qsizetype kMost = 12;
        char *at = room(kMost);
        m_size = std::to_chars(at, at + kMost, value).ptr - m_out.constData();
    }

    // `text` as a JSON string: the escapes below, everything else as UTF-8 (a lone surrogate as
    // "?", as QString::toUtf8 writes it).
    void string(QStringView text)
    {
        raw("\"");
        stringBody(text);
        raw("\"");
    }

    // The pieces' texts as one JSON string, without the terminators that end the last of them.
    template <typename Pieces> void joinedString(const Pieces &pieces)
    {
        // Pieces that follow each other in one text (as a line's do) are written as one stretch.
        if (const std::optional<QStringView> whole = contiguous(pieces)) {
            QStringView text = *whole;
            while (!text.isEmpty() && isLineEnd(text.back().unicode()))
                text.chop(1);
            string(text);
            return;
        }
        qsizetype keep = 0;
        for (const auto &piece : pieces)
            keep += piece.text().size();
        for (qsizetype i = pieces.size(); i-- > 0;) {
            const QStringView text = pieces.at(i).text();
            qsizetype end = text.size();
            while (end > 0 && isLineEnd(text[end - 1].unicode()))
                --end;
            keep -= text.size() - end;
            if (end > 0)
                break;
        }
        raw("\"");
        for (const auto &piece : pieces) {
            if (keep <= 0)
                break;
            const QStringView text = piece.text().first(qMin(keep, piece.text().size()));
            stringBody(text);
            keep -= text.size();
        }
        raw("\"");
    }

    // Hands on what is still in the buffer.
    void flush()
    {
        if (m_size > 0)
            m_sink(QByteArrayView(m_data, m_size));
        m_size = 0;
    }

private:
    // The pieces' texts as one view when each starts where the one before ends, and no two split
    // a surrogate pair (a piece's lone half is written as "?").
    template <typename Pieces> static std::optional<QStringView> contiguous(const Pieces &pieces)
    {
        const QChar *start = nullptr;
        const QChar *end = nullptr;
        bool first = true;
        for (const auto &piece : pieces) {
            const QStringView text = piece.text();
            if (first) {
                start = end = text.data();
                first = false;
            } else if (text.data() != end || (end != start && !text.isEmpty() && end[-1].isHighSurrogate() &&
                                              text.front().isLowSurrogate())) {
                return std::nullopt;
            }
            end += text.size();
        }
        return QStringView(start, end - start);
    }

    // Copies the leading characters of [in, end) that JSON takes as they are (printable ASCII
    // but '"' and '\\'), one byte each; returns where that stops.
    static const char16_t *copyPlain(const char16_t *in, const char16_t *const end, char *&out)
    {
        for (; in < end; ++in) {
            const char16_t u = *in;
            if (u < 0x20 || u >= 0x80 || u == u'"' || u == u'\\')
                break;
            *out++ = static_cast<char>(u);
        }
        return in;
    }

    static constexpr qsizetype kChunk = 16 * 1024;

    // Where `most` more bytes can be written.
    char *room(qsizetype most)
    {
        if (m_size + most > m_out.size()) {
            flush();
            if (most > m_out.size())
                grow(most);
        }
        return m_data + m_size;
    }
    void grow(qsizetype size)
    {
        m_out.resize(size);
        m_data = m_out.data();
    }

    void stringBody(QStringView text)
    {
        // At most six bytes for each UTF-16 unit ("\u001f").
        char *out = room(6 * text.size());
        const char16_t *in = text.utf16();
        const char16_t *const end = in + text.size();
        while (in < end) {
            in = copyPlain(in, end, out);
            if (in == end)
                break;
            const char16_t u = *in++;
            if (u >= 0x20 && u < 0x80) {
                if (u == u'"' || u == u'\\')
                    *out++ = '\\';
                *out++ = static_cast<char>(u);
            } else if (u < 0x20 || u == 0x85 || u == 0x2028 || u == 0x2029) {
                *out++ = '\\';
                switch (u) {
                case u'\n':
                    *out++ = 'n';
                    break;
                case u'\r':
                    *out++ = 'r';
                    break;
                case u'\t':
                    *out++ = 't';
                    break;
                default:
                    static constexpr char kHex[] = "0123456789abcdef";
                    *out++ = 'u';
                    for (int shift = 12; shift >= 0; shift -= 4)
                        *out++ = kHex[(u >> shift) & 0xf];
                }
            } else if (u < 0x800) {
                *out++ = static_cast<char>(0xc0 | (u >> 6));
                *out++ = static_cast<char>(0x80 | (u & 0x3f));
            } else if (QChar::isHighSurrogate(u) && in < end && QChar::isLowSurrogate(*in)) {
                const char32_t code = QChar::surrogateToUcs4(u, *in++);
                *out++ = static_cast<char>(0xf0 | (code >> 18));
                *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
                *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
                *out++ = static_cast<char>(0x80 | (code & 0x3f));
            } else if (QChar::isSurrogate(u)) {
                *out++ = '?';
            } else {
                *out++ = static_cast<char>(0xe0 | (u >> 12));
                *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
                *out++ = static_cast<char>(0x80 | (u & 0x3f));
            }
        }
        m_size = out - m_data;
    }

    const ReportSink &m_sink;
    QByteArray m_out;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};

// Line `number` of the report, of `line`.
void writeLine(ReportWriter &out, const CalculatorResult &line, int number)
{
    out.raw("{\"line\": ");
    out.number(number);
    out.raw(", \"text\": ");
    out.joinedString(line.formattedString.elements());
    const std::optional<QString> &regular = line.formattedValue.regular();
    const std::optional<QString> &shortForm = line.formattedValue.shortForm();
    out.raw(", \"result\": ");
    out.string(regular ? QStringView(*regular) : QStringView());
    out.raw(", \"short\": ");
    out.string(shortForm ? QStringView(*shortForm) : QStringView());
    // Why a line shows nothing: the refusal's reason, never beside a result.
    if (!regular) {
        if (const std::optional<QStringView> why = refusalReason(line.value)) {
            out.raw(", \"why\": ");
            out.string(*why);
        }
    }
    out.raw(", \"pieces\": [");
    bool first = true;
    for (const AttributedTextElement &piece : line.formattedString.elements()) {
        if (first)
            out.raw("[");
        else
            out.raw(", [");
        first = false;
        out.string(piece.text());
        if (piece.type()) {
            out.raw(", ");
            out.string(*piece.type());
            out.raw("]");
        } else {
            out.raw(", null]");
        }
    }
    out.raw("]}\n");
}

} // namespace

void documentReport(Calculator &calculator, const QString &text, int precision, const ReportSink &sink)
{
    auto context = std::make_shared<Context>();
    if (precision >= 0)
        context->setPrecision(precision);
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator.engineLock());
        result = calculator.calculate(text, context);
    }

    ReportWriter out(sink);
    for (qsizetype i = 0; i < result.lines.size(); ++i)
        writeLine(out, result.lines.at(i), static_cast<int>(i + 1));
    const std::optional<FormattedValue> total = result.context->grandTotalFormatted();
    out.raw("{\"total\": ");
    out.string(total && total->regular() ? *total->regular() : QString());
    // Why there is no total: the line whose amount is of another kind ("line 5 (mile) does not
    // add to plain numbers").
    if (!(total && total->regular())) {
        const IsEquatable grandTotal = result.context->value(Context::grandTotalKey);
        const Value *refusal = grandTotal.value();
        if (const std::optional<QStringView> why = refusal ? refusalReason(*refusal) : std::nullopt) {
            out.raw(", \"why\": ");
            out.string(*why);
        }
    }
    out.raw("}\n");
    out.flush();
}

bool installRatesFile(Calculator &calculator, const QString &path, bool crypto, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    const std::optional<CurrencyRates> rates =
        crypto ? CryptoRatesLoader::parse(data) : CurrencyRatesLoader::parse(data);
    if (!rates) {
        if (error)
            *error = crypto ? QStringLiteral("not a crypto-currency rates file")
                            : QStringLiteral("not a rates file");
        return false;
    }
    if (crypto)
        calculator.installCryptoRates(*rates);
    else
        calculator.installCurrencyRates(*rates);
    return true;
}

} // namespace zalt
