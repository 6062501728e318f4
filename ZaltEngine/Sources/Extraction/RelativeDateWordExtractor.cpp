/*
 * Finds relative-date phrases ("3 days ago", "from today") in a line and proposes each as a
 * function piece whose detail is its word's key. The constructor reads each word's variants from
 * the "Dates" table once, filling the phrase-to-key map before the phrase list is built from the
 * same call; propose looks each match back up in that map.
 */
#include "Extraction/RelativeDateWordExtractor.h"

#include "Core/Localizer.h"
#include "Extraction/StringExtractor.h"

namespace zalt {

namespace {

QStringList relativePhrases(const Localizer &localizer, QHash<QString, QString> &kindOfPhrase)
{
    QStringList phrases;
    for (const RelativeDateWord &word : kRelativeDateWords) {
        const QString id = QString::fromLatin1(word.key);
        for (const QString &phrase :
             localizer.variants(id + QStringLiteral(".variants"), QStringLiteral("Dates"), true, false)) {
            phrases.append(phrase);
            // A phrase shared by two words keeps the later word's key, since QHash::insert
            // replaces.
            kindOfPhrase.insert(phrase.toLower().simplified(), id);
        }
    }
    return phrases;
}

const KeyedPiece relativePiece{AttributedText::functionAttributeName, keys::relativeDate};

} // namespace

RelativeDateWordExtractor::RelativeDateWordExtractor(const Localizer &localizer,
                                                     StringExtractor &stringExtractor)
    : m_stringExtractor(stringExtractor), m_kindOfPhrase(),
      m_phrases(relativePhrases(localizer, m_kindOfPhrase))
{
}

void RelativeDateWordExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // Matches are gathered apart because they carry no key; each is proposed again with its key as
    // detail.
    QList<Extraction> found;
    m_phrases.extractions(m_stringExtractor, string, 0, 0, relativePiece, found);
    for (const Extraction &phrase : std::as_const(found)) {
        const TextRange range = phrase.range();
        const QString kind =
            m_kindOfPhrase.value(string.mid(range.location, range.length).toLower().simplified());
        // A match whose lower-cased, single-spaced text is in no word's variants gives no
        // proposal.
        if (!kind.isEmpty())
            proposals.emplaceBack(range, 0, 0, string, relativePiece, kind);
    }
}

} // namespace zalt
