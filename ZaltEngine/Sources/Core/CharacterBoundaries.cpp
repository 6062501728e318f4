/*
 * Supplies the ICU side of CharacterBoundaries. Each thread keeps a free list of character break
 * iterators. iterator() takes one only on the first query that needs ICU and points it at the
 * text; the destructor then hands it back through returnIterator. When ICU cannot open an
 * iterator, next() and isComplexBoundary fall back to keeping surrogate pairs together.
 */
#include "Core/CharacterBoundaries.h"

#include "Core/EngineLog.h"

#include <unicode/ubrk.h>

#include <vector>

namespace zalt {

namespace {

// Opening a break iterator loads its rules; a handful per thread are kept for reuse.
struct CharacterIteratorPool {
    std::vector<UBreakIterator *> free;
    ~CharacterIteratorPool()
    {
        for (UBreakIterator *iterator : free)
            ubrk_close(iterator);
    }
};

// Each thread has its own pool, so no locking is needed; the pool's destructor closes the kept
// iterators when the thread ends.
thread_local CharacterIteratorPool t_pool;

UBreakIterator *acquireIterator()
{
    if (!t_pool.free.empty()) {
        UBreakIterator *iterator = t_pool.free.back();
        t_pool.free.pop_back();
        return iterator;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The empty locale picks the default rules; on failure the caller gets null and uses the
    // fallback.
    UBreakIterator *iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
        qCCritical(lcZaltEngine) << "ICU character break iterator unavailable:" << u_errorName(status);
        return nullptr;
    }
    return iterator;
}

} // namespace

void CharacterBoundaries::returnIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    // The iterator is detached from m_text before pooling, since that text need only outlive this
    // object.
    ubrk_setText(m_iterator, u"", 0, &status);
    t_pool.free.push_back(m_iterator);
}

UBreakIterator *CharacterBoundaries::iterator()
{
    if (!m_iterator) {
        m_iterator = acquireIterator();
        if (m_iterator) {
            UErrorCode status = U_ZERO_ERROR;
            // The text is set once, on acquisition; later queries on this object reuse it.
            ubrk_setText(m_iterator, m_text.utf16(), static_cast<int32_t>(m_text.size()), &status);
        }
    }
    return m_iterator;
}

bool CharacterBoundaries::isComplexBoundary(qsizetype position)
{
    UBreakIterator *it = iterator();
    // Reached from isBoundary only with 0 < position < length, so both indexes are inside the
    // text.
    if (!it) { // without ICU, at least never split a surrogate pair
        return !(QChar::isHighSurrogate(m_text.utf16()[position - 1]) &&
                 QChar::isLowSurrogate(m_text.utf16()[position]));
    }
    return ubrk_isBoundary(it, static_cast<int32_t>(position)) != 0;
}

qsizetype CharacterBoundaries::next(qsizetype position)
{
    const qsizetype length = m_text.size();
    // At the last unit or beyond, the character ends at the text's end: for length 5, next(4) is
    // 5.
    if (position + 1 >= length)
        return length;
    const char16_t unit = m_text.utf16()[position];
    const char16_t following = m_text.utf16()[position + 1];
    // CR LF counts as one character: in "\r\n", next(0) is 2.
    if (isSimpleCodeUnit(unit) && isSimpleCodeUnit(following))
        return (unit == u'\r' && following == u'\n') ? position + 2 : position + 1;
    UBreakIterator *it = iterator();
    if (!it)
        return (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(following)) ? position + 2
                                                                                  : position + 1;
    const int32_t end = ubrk_following(it, static_cast<int32_t>(position));
    // UBRK_DONE means there is no later boundary, so the end of the text is used.
    return end == UBRK_DONE ? length : end;
}

} // namespace zalt
