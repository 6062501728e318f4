#include "DocumentReport.h"

#include "Calculator.h"
#include "CryptoRatesLoader.h"
#include "CurrencyRatesLoader.h"

#include <QFile>

#include <cstdio>
#include <mutex>

namespace zalt {

namespace {

// Appends `text` as a JSON string: the escapes below, everything else as UTF-8. Written straight
// into the report: a string and two arrays for each piece cost a first pass more than its last
// steps.
void appendJsonString(QByteArray &out, QStringView text)
{
    out += '"';
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length;) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80 && u != 0x85 && u != 0x2028 && u != 0x2029) {
            // A run of other characters, converted at once: surrogate pairs stay whole.
            qsizetype end = i + 1;
            while (end < length) {
                const char16_t next = text[end].unicode();
                if (next < 0x80 || next == 0x85 || next == 0x2028 || next == 0x2029)
                    break;
                ++end;
            }
            out += text.sliced(i, end - i).toUtf8();
            i = end;
            continue;
        }
        switch (u) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u >= 0x80) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(u));
                out += escape;
            } else {
                out += static_cast<char>(u);
            }
        }
        ++i;
    }
    out += '"';
}

QString withoutTerminator(QString line)
{
    while (!line.isEmpty()) {
        const char16_t last = line.back().unicode();
        if (last != u'\n' && last != u'\r' && last != 0x85 && last != 0x2028 && last != 0x2029)
            break;
        line.chop(1);
    }
    return line;
}

} // namespace

QByteArray documentReport(Calculator &calculator, const QString &text, int precision)
{
    auto context = std::make_shared<Context>();
    if (precision >= 0)
        context->setPrecision(precision);
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator.engineLock());
        result = calculator.calculate(text, context);
    }

    QByteArray out;
    int number = 0;
    for (const CalculatorResult &line : result.lines) {
        ++number;
        out += "{\"line\": ";
        out += QByteArray::number(number);
        out += ", \"text\": ";
        appendJsonString(out, withoutTerminator(line.formattedString.compoundString()));
        out += ", \"result\": ";
        appendJsonString(out, line.formattedValue.regular().value_or(QString()));
        out += ", \"short\": ";
        appendJsonString(out, line.formattedValue.shortForm().value_or(QString()));
        out += ", \"pieces\": [";
        bool first = true;
        for (const AttributedTextElement &piece : line.formattedString.elements()) {
            out += first ? "[" : ", [";
            first = false;
            appendJsonString(out, piece.text());
            out += ", ";
            if (piece.type())
                appendJsonString(out, *piece.type());
            else
                out += "null";
            out += "]";
        }
        out += "]}\n";
    }
    const std::optional<FormattedValue> total = result.context->grandTotalFormatted();
    out += "{\"total\": ";
    appendJsonString(out, total ? total->regular().value_or(QString()) : QString());
    out += "}\n";
    return out;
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
