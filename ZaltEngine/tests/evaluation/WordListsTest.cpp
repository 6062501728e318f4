// Whole dictionaries in every place of a line where a word can take a role. A word takes a role
// only where it is written as that role writes it and stands where that role reads: every word of
// a real word list, as written, capitalised and in capitals, is put in each place, and changes no
// value there but for the words of that place's one reviewed list (reading::takesRoleAt(), each
// word under its role and reason in Reading/WordRoles.cpp). Each other word that changes a value is
// printed with the places it changed. The places, in each language with its own words of prose
// and its own decimal mark (here in English, with 12.5):
// - where a label stands: "<word> 12.5", alone and in a block after "$10" whose sum must be $22.50
//   or nothing; "12.5 size <word>" (12.5, or 12.5 in the unit a word of two letters or more
//   names, "5 apples kg"); "2 with <word> 85" (nothing: the operator word stands beside a word);
//   "2 + <word> 85" (87 or nothing); "<word>&<word> 12.5" and "<word> & <word> 12.5" (12.5 or
//   nothing: words joined by "&" are a name);
// - right after the amount, with prose after it: "Lunch 12.5 <word> downtown";
// - after a preposition: "12.5 for <word>", "Paid 12.5 at <word>" (the language's own words);
// - after a conversion word, which is English in every language: "Paid 12.5 to <word>",
//   "12.5 in <word>";
// - before a bracket: "<word> (12.5)", "Item <word> (12.5)";
// - after an arithmetic word after a value: "12.5 minus <word>" gives nothing.
// Each of these shows 12.5 or nothing (but the last, nothing) unless the word is on the list.
//
// The places a label stands read every form. The others read every form that some extractor
// types where it stands beside a number or after a conversion word (a probe line, "12.5 <word>
// 12.5 in <word>", finds them: about one form in a hundred), and one in every kSampledPlainForms of the forms
// no extractor types: a word of plain text takes no role by itself, and the rules that read plain words
// around a value are checked on that sample and in the catalogue (LineReadingTest.cpp). So the test stays a
// few minutes of processor time for some four million forms.
//
// The word lists are those of the Debian packages build.sh installs, each read in a locale of its
// language. Each language is a test of its own, so that the test runner spreads them over the
// cores, and each reads its words on as many threads, each with a calculator of its own.
#include "Calculator/Calculator.h"
#include "Reading/WordRoles.h"

#include <QFile>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <span>
#include <thread>
#include <vector>

#include "../dates/DatesFixture.h"

using namespace zalt;
using reading::WordPlace;

namespace {

// The words of prose a language puts around an amount.
struct Prose {
    const char *lunch;    // a label before an amount
    const char *downtown; // a word after one
    const char *forWord;  // a preposition that opens a phrase after an amount
    const char *paid;     // a label before an amount paid to someone
    const char *to;       // a preposition that names who is paid, or where
    const char *item;     // a label before a bracket
};

struct WordList {
    const char *name;
    const char *path;
    QLocale::Language language;
    QLocale::Territory territory;
    Prose prose;
};

const WordList kWordLists[] = {
    {"English",
     "/usr/share/dict/american-english",
     QLocale::English,
     QLocale::UnitedStates,
     // "to" is a conversion word in every language: "Paid 12.5 to <word>" is read as one.
     {"Lunch", "downtown", "for", "Paid", "at", "Item"}},
    {"German",
     "/usr/share/dict/ngerman",
     QLocale::German,
     QLocale::Germany,
     {"Mittagessen", "Innenstadt", "f\u00FCr", "Bezahlt", "an", "Posten"}},
    {"French",
     "/usr/share/dict/french",
     QLocale::French,
     QLocale::France,
     {"D\u00E9jeuner", "centre", "pour", "Pay\u00E9", "\u00E0", "Article"}},
    {"Spanish",
     "/usr/share/dict/spanish",
     QLocale::Spanish,
     QLocale::Spain,
     {"Almuerzo", "centro", "para", "Pagado", "a", "Art\u00EDculo"}},
};

// One in this many forms that no extractor types is read in the places beyond a label's.
constexpr size_t kSampledPlainForms = 64;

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

// Every word as written, capitalised and in capitals, each form once.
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
    for (const QString &word : words) {
        add(word);
        add(word.front().toUpper() + word.sliced(1));
        add(word.toUpper());
    }
    return forms;
}

// The forms joined in pairs ("first-second", "third-fourth"), each form once, by `mark`.
QStringList pairsOf(const QStringList &forms, QStringView mark)
{
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < forms.size(); i += 2)
        pairs.append(forms.at(i) + mark.toString() + forms.at(i + 1));
    return pairs;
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

// A form, the place it stood in, what that place showed, and the list that may excuse it.
struct Reading {
    Reading(QString form, QString place, QString shown, std::optional<WordPlace> list, QString word = {})
        : form(std::move(form)), place(std::move(place)), shown(std::move(shown)), list(list),
          word(std::move(word))
    {
    }
    QString form;
    QString place;
    QString shown;
    std::optional<WordPlace> list;
    // The word the list is asked about, where it is not the form (a pair's second word).
    QString word;
};

class Reader {
public:
    Reader(const QLocale &locale, const Prose &prose) : m_number(locale.toString(12.5)), m_prose(prose)
    {
        ZaltEngineOptions options;
        options.clock = zalt::testing::saturdayMorningInBerlin();
        options.locale = locale;
        m_calculator = std::make_shared<Calculator>(options);
        m_calculator->initialize();
    }
    ~Reader() { m_calculator->stop(); }

    // The readings of `forms` where a label stands that change a value.
    std::vector<Reading> labelChanges(std::span<const QString> forms)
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
                        found.push_back(
                            {form, QStringLiteral("word 12.5"), shown(result), WordPlace::BeforeANumber});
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
                    found.push_back({words[i], QStringLiteral("$10, word 12.5, sum"), shown(sum),
                                     WordPlace::BeforeANumber});
            }
        }
        for (const QString &form : forms) {
            // After a number and a word, only a unit of two letters or more is the number's.
            const Calculator::Result size = calculate(m_number + QStringLiteral(" size ") + form);
            if (!shown(size).isEmpty() && !isPlainNumber(size.value, m_twelveAndAHalf) &&
                !(form.size() >= 2 && isNumber(size.value, m_twelveAndAHalf) && size.value.unit()))
                found.push_back(
                    {form, QStringLiteral("12.5 size word"), shown(size), WordPlace::BeforeANumber});
            const Calculator::Result with =
                calculate(QStringLiteral("2 with ") + form + QStringLiteral(" 85"));
            if (!shown(with).isEmpty())
                found.push_back(
                    {form, QStringLiteral("2 with word 85"), shown(with), WordPlace::BeforeANumber});
            const Calculator::Result plus = calculate(QStringLiteral("2 + ") + form + QStringLiteral(" 85"));
            if (!shown(plus).isEmpty() && !isPlainNumber(plus.value, m_eightySeven))
                found.push_back({form, QStringLiteral("2 + word 85"), shown(plus), WordPlace::BeforeANumber});
        }
        return found;
    }

    // Whether some extractor types `form` where it stands between two numbers or after a
    // conversion word: "12.5 <form> 12.5 in <form>".
    bool typed(const QString &form)
    {
        std::lock_guard lock(m_calculator->engineLock());
        const qsizetype first = m_number.size() + 1;
        const qsizetype second = first + form.size() + 1 + m_number.size() + 4;
        const Calculator::Result probe =
            calculate(m_number + u' ' + form + u' ' + m_number + QStringLiteral(" in ") + form);
        qsizetype at = 0;
        for (const AttributedTextElement &piece : probe.formattedString.elements()) {
            const qsizetype end = at + piece.text().size();
            const auto overlaps = [&](qsizetype from) { return end > from && at < from + form.size(); };
            if (piece.type() && (overlaps(first) || overlaps(second)))
                return true;
            at = end;
        }
        return false;
    }

    // The readings of `forms` in the places beyond a label's that change a value.
    std::vector<Reading> placeChanges(std::span<const QString> forms)
    {
        std::vector<Reading> found;
        std::lock_guard lock(m_calculator->engineLock());
        const QString number = m_number;
        const auto text = [](const char *words) { return QString::fromUtf8(words); };
        const struct {
            QString before;
            QString after;
            std::optional<WordPlace> list;
            bool nothingOnly;
        } places[] = {
            {text(m_prose.lunch) + u' ' + number + u' ', u' ' + text(m_prose.downtown),
             WordPlace::AfterANumber, false},
            {number + u' ' + text(m_prose.forWord) + u' ', {}, WordPlace::AfterAPreposition, false},
            {text(m_prose.paid) + u' ' + number + u' ' + text(m_prose.to) + u' ',
             {},
             WordPlace::AfterAPreposition,
             false},
            {QStringLiteral("Paid ") + number + QStringLiteral(" to "),
             {},
             WordPlace::AfterAConversionWord,
             false},
            {number + QStringLiteral(" in "), {}, WordPlace::AfterAConversionWord, false},
            {{}, QStringLiteral(" (") + number + u')', WordPlace::BeforeABracket, false},
            {text(m_prose.item) + u' ', QStringLiteral(" (") + number + u')', WordPlace::BeforeABracket,
             false},
            {number + QStringLiteral(" minus "), {}, WordPlace::AfterAnArithmeticWord, true},
        };
        for (const QString &form : forms) {
            for (const auto &place : places) {
                const Calculator::Result result = calculate(place.before + form + place.after);
                const bool unchanged = shown(result).isEmpty() ||
                                       (!place.nothingOnly && isPlainNumber(result.value, m_twelveAndAHalf));
                if (!unchanged)
                    found.push_back({form, place.before + QStringLiteral("word") + place.after, shown(result),
                                     place.list});
            }
        }
        return found;
    }

    // The readings of the pairs joined by "&" that change a value: "<first>&<second> 12.5".
    std::vector<Reading> ampersandChanges(std::span<const QString> pairs, QStringView mark)
    {
        std::vector<Reading> found;
        std::lock_guard lock(m_calculator->engineLock());
        for (const QString &pair : pairs) {
            const Calculator::Result result = calculate(pair + u' ' + m_number);
            if (!shown(result).isEmpty() && !isPlainNumber(result.value, m_twelveAndAHalf))
                found.push_back({pair, QStringLiteral("word") + mark.toString() + QStringLiteral("word 12.5"),
                                 shown(result), WordPlace::BeforeANumber,
                                 pair.sliced(pair.lastIndexOf(mark) + mark.size())});
        }
        return found;
    }

private:
    Calculator::Result calculate(const QString &line) { return m_calculator->calculateAlone(line + u'\n'); }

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
    const Prose m_prose;
    const Decimal m_twelveAndAHalf = Decimal::fromString(u"12.5");
    const Decimal m_eightySeven = Decimal(std::int64_t{87});
    std::shared_ptr<Calculator> m_calculator;
};

// Runs `read` on `items` in as many slices as there are cores, each with a reader of its own.
template <typename Read>
std::vector<Reading> readInSlices(const QStringList &items, const WordList &list, const Read &read)
{
    const QLocale locale(list.language, list.territory);
    const size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const size_t slice = (static_cast<size_t>(items.size()) + threads - 1) / threads;
    std::vector<std::vector<Reading>> found(threads);
    std::vector<std::thread> readers;
    for (size_t t = 0; t < threads; ++t) {
        const size_t from = std::min(t * slice, static_cast<size_t>(items.size()));
        const size_t count = std::min(slice, static_cast<size_t>(items.size()) - from);
        readers.emplace_back([&, t, from, count] {
            Reader reader(locale, list.prose);
            found[t] = read(reader, std::span<const QString>(items.cbegin() + from, count));
        });
    }
    for (std::thread &reader : readers)
        reader.join();
    std::vector<Reading> all;
    for (std::vector<Reading> &readings : found)
        all.insert(all.end(), readings.begin(), readings.end());
    return all;
}

} // namespace

class WordListsInPlaces : public ::testing::TestWithParam<WordList> {};

TEST_P(WordListsInPlaces, ChangeNoValueButTheWordsOfEachPlacesList)
{
    const WordList &list = GetParam();
    const QStringList words = wordsOf(list.path);
    ASSERT_FALSE(words.isEmpty()) << list.path << " is missing: build.sh installs it";
    const QStringList forms = formsOf(words);
    // The forms where a label stands, and the words joined by a hyphen to the next.
    QStringList labelForms = forms;
    labelForms += pairsOf(words, u"-");

    QLocale::setDefault(QLocale(list.language, list.territory));
    std::vector<Reading> found =
        readInSlices(labelForms, list,
                     [](Reader &reader, std::span<const QString> some) { return reader.labelChanges(some); });
    // The forms some extractor types, and a sample of the others.
    const std::vector<Reading> typedForms =
        readInSlices(forms, list, [](Reader &reader, std::span<const QString> some) {
            std::vector<Reading> kept;
            size_t plain = 0;
            for (const QString &form : some) {
                if (reader.typed(form) || plain++ % kSampledPlainForms == 0)
                    kept.emplace_back(form, QString(), QString(), std::nullopt);
            }
            return kept;
        });
    QStringList placeForms;
    for (const Reading &kept : typedForms)
        placeForms.append(kept.form);
    std::vector<Reading> inPlaces =
        readInSlices(placeForms, list,
                     [](Reader &reader, std::span<const QString> some) { return reader.placeChanges(some); });
    found.insert(found.end(), inPlaces.begin(), inPlaces.end());
    // Each typed form joined by "&" to the one after it among them, with and without spaces.
    for (const QStringView mark : {QStringView(u"&"), QStringView(u" & ")}) {
        const std::vector<Reading> joined = readInSlices(
            pairsOf(placeForms, mark), list, [mark](Reader &reader, std::span<const QString> some) {
                return reader.ampersandChanges(some, mark);
            });
        found.insert(found.end(), joined.begin(), joined.end());
    }
    QLocale::setDefault(QLocale::c());

    std::map<QString, QStringList> outside;
    for (const Reading &reading : found) {
        const QString &word = reading.word.isEmpty() ? reading.form : reading.word;
        if (!reading.list || !reading::takesRoleAt(*reading.list, word, list.language))
            outside[reading.form].append(reading.place + QStringLiteral(": ") + reading.shown);
    }
    for (const auto &[form, places] : outside)
        ADD_FAILURE() << form.toStdString()
                      << " changes a value: " << places.join(QStringLiteral("; ")).toStdString();
    // The forms read beyond a label's places, for the record of what the sample covers.
    std::cout << list.name << ": " << forms.size() << " forms where a label stands, " << placeForms.size()
              << " in every other place\n";
}

INSTANTIATE_TEST_SUITE_P(, WordListsInPlaces, ::testing::ValuesIn(kWordLists),
                         [](const ::testing::TestParamInfo<WordList> &info) { return info.param.name; });
