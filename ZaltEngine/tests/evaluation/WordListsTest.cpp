// Whole dictionaries where a label stands. A word takes a role only where it is written as that
// role writes it and stands where that role reads: every word of a real word list, as written,
// capitalised, in capitals and joined by a hyphen to another word, is put where a label's words
// stand, and changes no value there, but for the words that take a role before a number by the
// rules (reading::takesRoleBeforeANumber(), the one reviewed list). Each word outside that list
// that changes a value is printed. The places, with the number written as the locale writes it:
// - "<word> 12.5" shows 12.5 or nothing, and in a block after "$10" the block's sum is $22.50 or
//   nothing;
// - "12.5 size <word>" shows 12.5 or nothing, or 12.5 in the unit the word names where it has
//   two letters or more ("5 apples kg");
// - "2 with <word> 85" shows nothing: the operator word stands beside a word;
// - "2 + <word> 85" shows 87 or nothing: the word is the label of 85.
//
// The word lists are those of the Debian packages build.sh installs, each read in a locale of its
// language. Each language is a test of its own, so that the test runner spreads them over the
// cores, and each reads its words on as many threads, each with a calculator of its own.
#include "Calculator/Calculator.h"
#include "Reading/ReadingRules.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <ostream>
#include <span>
#include <thread>
#include <vector>

#include "../dates/DatesFixture.h"

using namespace zalt;

namespace {

struct WordList {
    const char *name;
    const char *path;
    QLocale::Language language;
    QLocale::Territory territory;
};

const WordList kWordLists[] = {
    {"English", "/usr/share/dict/american-english", QLocale::English, QLocale::UnitedStates},
    {"German", "/usr/share/dict/ngerman", QLocale::German, QLocale::Germany},
    {"French", "/usr/share/dict/french", QLocale::French, QLocale::France},
    {"Spanish", "/usr/share/dict/spanish", QLocale::Spanish, QLocale::Spain},
};

// Named by its language in the test's name.
void PrintTo(const WordList &list, std::ostream *out)
{
    *out << list.name;
}

QStringList wordsOf(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty())
            words.append(word);
    }
    return words;
}

// Every word as written, capitalised, in capitals and joined by a hyphen to another, each form
// once: the words are joined in pairs ("first-second", "third-fourth"), each word once.
QStringList formsOf(const QStringList &words)
{
    QStringList forms;
    QSet<QString> seen;
    const auto add = [&](const QString &form) {
        if (!seen.contains(form)) {
            seen.insert(form);
            forms.append(form);
        }
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        add(word);
        add(word.front().toUpper() + word.sliced(1));
        add(word.toUpper());
        if (i % 2 == 0)
            add(word + u'-' + words.at((i + 1) % words.size()));
    }
    return forms;
}

bool isNumber(const Value &value, const Decimal &number)
{
    const Decimal *decimal = value.decimal();
    return decimal && *decimal == number && !value.hasAttribute(keys::date);
}

bool isPlainNumber(const Value &value, const Decimal &number)
{
    return isNumber(value, number) && !value.unit();
}

QString shown(const Calculator::Result &result)
{
    return result.formattedValue.regular().value_or(QString());
}

// A form, the place it stood in, and what that place showed.
struct Reading {
    QString form;
    QString place;
    QString shown;
};

class Reader {
public:
    explicit Reader(const QLocale &locale) : m_number(locale.toString(12.5))
    {
        ZaltEngineOptions options;
        options.clock = zalt::testing::saturdayMorningInBerlin();
        options.locale = locale;
        m_calculator = std::make_shared<Calculator>(options);
        m_calculator->initialize();
    }
    ~Reader() { m_calculator->stop(); }

    // The readings of `forms` that change a value.
    std::vector<Reading> changes(std::span<const QString> forms)
    {
        std::vector<Reading> found;
        std::lock_guard lock(m_calculator->engineLock());
        // "<word> 12.5" in blocks that begin with "$10" and end with their sum; a block whose sum
        // is not $10 and 12.5 for each word is read again a word a block, to tell which word.
        constexpr size_t wordsPerBlock = 25;
        constexpr size_t blocksPerDocument = 40;
        constexpr size_t wordsPerDocument = wordsPerBlock * blocksPerDocument;
        std::vector<std::span<const QString>> blocksToRead;
        for (size_t from = 0; from < forms.size(); from += wordsPerDocument) {
            const std::span<const QString> some =
                forms.subspan(from, std::min(wordsPerDocument, forms.size() - from));
            const Calculator::MultilineResult document = readBlocks(some, wordsPerBlock);
            qsizetype line = 0;
            for (size_t block = 0; block < some.size(); block += wordsPerBlock) {
                const std::span<const QString> words =
                    some.subspan(block, std::min(wordsPerBlock, some.size() - block));
                ++line; // "$10"
                for (const QString &form : words) {
                    const Calculator::Result &result = document.lines.at(line++);
                    if (!shown(result).isEmpty() && !isPlainNumber(result.value, m_twelveAndAHalf))
                        found.push_back({form, QStringLiteral("word 12.5"), shown(result)});
                }
                if (!isSumOf(document.lines.at(line++), words.size()))
                    blocksToRead.push_back(words);
                ++line; // the empty line
            }
        }
        for (const std::span<const QString> &words : blocksToRead) {
            const Calculator::MultilineResult document = readBlocks(words, 1);
            for (size_t i = 0; i < words.size(); ++i) {
                const Calculator::Result &sum = document.lines.at(static_cast<qsizetype>(4 * i + 2));
                if (!shown(sum).isEmpty() && !isSumOf(sum, 1))
                    found.push_back({words[i], QStringLiteral("$10, word 12.5, sum"), shown(sum)});
            }
        }
        for (const QString &form : forms) {
            // After a number and a word, only a unit of two letters or more is the number's.
            const Calculator::Result size =
                m_calculator->calculateAlone(m_number + QStringLiteral(" size ") + form + u'\n');
            if (!shown(size).isEmpty() && !isPlainNumber(size.value, m_twelveAndAHalf) &&
                !(form.size() >= 2 && isNumber(size.value, m_twelveAndAHalf) && size.value.unit()))
                found.push_back({form, QStringLiteral("12.5 size word"), shown(size)});
            const Calculator::Result with =
                m_calculator->calculateAlone(QStringLiteral("2 with ") + form + QStringLiteral(" 85\n"));
            if (!shown(with).isEmpty())
                found.push_back({form, QStringLiteral("2 with word 85"), shown(with)});
            const Calculator::Result plus =
                m_calculator->calculateAlone(QStringLiteral("2 + ") + form + QStringLiteral(" 85\n"));
            if (!shown(plus).isEmpty() && !isPlainNumber(plus.value, m_eightySeven))
                found.push_back({form, QStringLiteral("2 + word 85"), shown(plus)});
        }
        return found;
    }

private:
    // A document of blocks of `wordsPerBlock` forms each: "$10", "<form> 12.5" for each, "sum",
    // and an empty line.
    Calculator::MultilineResult readBlocks(std::span<const QString> forms, size_t wordsPerBlock)
    {
        QString text;
        for (size_t i = 0; i < forms.size(); ++i) {
            if (i % wordsPerBlock == 0)
                text += QStringLiteral("$10\n");
            text += forms[i] + u' ' + m_number + u'\n';
            if (i % wordsPerBlock == wordsPerBlock - 1 || i + 1 == forms.size())
                text += QStringLiteral("sum\n\n");
        }
        return m_calculator->calculate(text, std::make_shared<Context>());
    }
    // Whether `sum` is $10 and 12.5 for each of `words` lines.
    bool isSumOf(const Calculator::Result &sum, size_t words) const
    {
        const Decimal expected =
            Decimal::add(Decimal(std::int64_t{10}),
                         Decimal::multiply(m_twelveAndAHalf, Decimal(static_cast<std::int64_t>(words))));
        const QString *unit = sum.value.unit();
        return isNumber(sum.value, expected) && unit && *unit == u"USD";
    }

    const QString m_number;
    const Decimal m_twelveAndAHalf = Decimal::fromString(u"12.5");
    const Decimal m_eightySeven = Decimal(std::int64_t{87});
    std::shared_ptr<Calculator> m_calculator;
};

} // namespace

class WordListsInLabels : public ::testing::TestWithParam<WordList> {};

TEST_P(WordListsInLabels, ChangeNoValueButTheWordsThatTakeARoleBeforeANumber)
{
    const WordList &list = GetParam();
    const QStringList words = wordsOf(list.path);
    ASSERT_FALSE(words.isEmpty()) << list.path << " is missing: build.sh installs it";
    const QStringList forms = formsOf(words);

    const QLocale locale(list.language, list.territory);
    QLocale::setDefault(locale);
    // The forms in as many slices as there are cores, each read by a calculator of its own.
    const size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const size_t slice = (static_cast<size_t>(forms.size()) + threads - 1) / threads;
    std::vector<std::vector<Reading>> found(threads);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < threads; ++t) {
        const size_t from = std::min(t * slice, static_cast<size_t>(forms.size()));
        const size_t count = std::min(slice, static_cast<size_t>(forms.size()) - from);
        readers.emplace_back([&, t, from, count] {
            Reader reader(locale);
            found[t] = reader.changes(std::span<const QString>(forms.cbegin() + from, count));
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    QLocale::setDefault(QLocale::c());

    std::map<QString, QStringList> outside;
    for (const std::vector<Reading> &readings : found) {
        for (const Reading &reading : readings) {
            if (!reading::takesRoleBeforeANumber(reading.form))
                outside[reading.form].append(reading.place + QStringLiteral(": ") + reading.shown);
        }
    }
    for (const auto &[form, places] : outside)
        ADD_FAILURE() << form.toStdString()
                      << " changes a value: " << places.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(, WordListsInLabels, ::testing::ValuesIn(kWordLists),
                         [](const ::testing::TestParamInfo<WordList> &info) { return info.param.name; });
