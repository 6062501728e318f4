#include "DocumentReport.h"

#include "Calculator.h"
#include "CryptoRatesLoader.h"
#include "CurrencyRatesLoader.h"

#include <QFile>

#include <mutex>

namespace zalt {

namespace {

QByteArray jsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (u < 0x20 || u == 0x85 || u == 0x2028 || u == 0x2029)
                out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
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
        out += "{\"line\": " + QByteArray::number(number);
        out += ", \"text\": " + jsonString(withoutTerminator(line.formattedString.compoundString()));
        out += ", \"result\": " + jsonString(line.formattedValue.regular().value_or(QString()));
        out += ", \"short\": " + jsonString(line.formattedValue.shortForm().value_or(QString()));
        out += ", \"pieces\": [";
        bool first = true;
        for (const AttributedTextElement &piece : line.formattedString.elements()) {
            out += first ? "[" : ", [";
            first = false;
            out += jsonString(piece.text()) + ", " +
                   (piece.type() ? jsonString(*piece.type()) : QByteArray("null"));
            out += "]";
        }
        out += "]}\n";
    }
    const std::optional<FormattedValue> total = result.context->grandTotalFormatted();
    out += "{\"total\": " + jsonString(total ? total->regular().value_or(QString()) : QString()) + "}\n";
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
