// Scale words ("5 million") and the named constants.
#include "Functions/ScalesAndConstants.h"

#include "Core/Localizer.h"
#include "Functions/ScaleManager.h"
#include "ZaltEngine/Context.h"

#include <QLocale>
#include <QSet>

namespace zalt {

namespace {

const QString kScalesTable = QStringLiteral("Scales");

// The phrases under `key`, lower-cased so that they are found in any capitalisation; none when
// the table has no such key.
QStringList scaleVariants(const Localizer &strings, const QString &key)
{
    return strings.baseString(key, kScalesTable) ? strings.variants(key, kScalesTable, true, true)
                                                 : QStringList();
}

// The words of the scale `id` that the language `language` ("de") reads: its own, then every
// locale's that it does not give to another scale (`ownWords`: French "billion" is a thousand
// times the English one).
QStringList scaleWords(const Localizer &strings, const QString &id, const QString &language,
                       const QSet<QString> &ownWords)
{
    const auto variants = [&strings](const QString &key) { return scaleVariants(strings, key); };
    QStringList words = variants(id + u'_' + language + QStringLiteral(".variants"));
    const QSet<QString> own(words.cbegin(), words.cend());
    for (const QString &word : variants(id + QStringLiteral(".variants"))) {
        if (!words.contains(word) && (own.contains(word) || !ownWords.contains(word)))
            words.append(word);
    }
    return words;
}

} // namespace

void registerScales(ScaleManager &scales, const Localizer &strings, const QLocale &locale)
{
    constexpr Scale::Placement after = Scale::Placement::AfterNumber;
    constexpr Scale::Placement before = Scale::Placement::BeforeNumber;
    const struct {
        const char *id;
        qint64 ratio;
        qint64 multiple;
        Scale::Placement placement;
    } rows[] = {
        {"million", 6, 1, after},
        {"thousand", 3, 1, after},
        {"billion", 9, 1, after},
        {"hundred", 2, 1, after},
        {"trillion", 12, 1, after},
        {"quadrillion", 15, 1, after},
        {"quintillion", 18, 1, after},
        {"dozen", 0, 12, after},
        // In English: a lakh is 100,000, a crore 10,000,000.
        {"lakh", 5, 1, after},
        {"crore", 7, 1, after},
        // Before their number: "double 50", "twice 30", "triple 5", "quadruple 5"; "half 50" is
        // 5 × 10^-1 of it, "quarter 20" 25 × 10^-2.
        {"double", 0, 2, before},
        {"triple", 0, 3, before},
        {"quadruple", 0, 4, before},
        {"half", -1, 5, before},
        {"quarter", -2, 25, before},
    };
    const QString language = QLocale::languageToCode(locale.language());
    // The words the language lists for any scale.
    QSet<QString> ownWords;
    for (const auto &row : rows) {
        for (const QString &word : scaleVariants(strings, QString::fromLatin1(row.id) + u'_' + language +
                                                              QStringLiteral(".variants")))
            ownWords.insert(word);
    }
    for (const auto &row : rows) {
        const QString id = QString::fromLatin1(row.id);
        const QStringList words = scaleWords(strings, id, language, ownWords);
        if (!words.isEmpty())
            scales.add(Scale(id, row.ratio, words, row.multiple, row.placement));
    }
}

namespace {

const QString kPi = QStringLiteral("pi");
const QString kPiSign = QStringLiteral("\u03C0");
const QString kE = QStringLiteral("e");
const QString kR = QStringLiteral("r");

} // namespace

bool isConstantName(QStringView word)
{
    for (const QString *name : {&kPi, &kPiSign, &kE, &kR}) {
        if (word.compare(*name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void registerConstants(Context &global)
{
    const Value pi = Value::fromDouble(3.141592653589793);
    global.setVariable(pi, kPi);
    global.setVariable(pi, kPiSign);
    // Longer than the decimal type holds: it keeps the leading digits.
    global.setVariable(
        Value::fromDecimal(Decimal::fromString(
            u"2.718281828459045235360287471352662497757247093699959574966967627724076630353547594571382"
            u"1785251664274")),
        kE);
    global.setVariable(Value::fromDecimal(Decimal::fromString(u"8.3144598")), kR);
}

} // namespace zalt
