// What a document file must hold to be read: UTF-8 text without NUL characters. Everything else is
// refused whole, never read with replacement characters.
#include "Platform/DocumentText.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

namespace {

// Each row feeds one byte array to platform::documentText and checks both the returned text and
// what it writes through the reason pointer.
TEST(DocumentText, UTF8TextIsReadAndAnythingElseRefusedWithItsReason)
{
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QString> text; // none: refused
        // Rows that are read leave this at its empty default; it is only compared when text is
        // none.
        const char *reason = "";
    } rows[] = {
        {"empty", QByteArray(), QString()},
        {"plain", "12 * 3\n", QStringLiteral("12 * 3\n")},
        {"multi-byte", "5 \xe2\x82\xac \xc3\x97 2 \xf0\x9f\x8d\x8e", QStringLiteral("5 € × 2 🍎")},
        {"byte-order mark dropped",
         "\xef\xbb\xbf"
         "1 + 1",
         QStringLiteral("1 + 1")},
        {"only the first mark is no text", "\xef\xbb\xbf\xef\xbb\xbf", QString(QChar::ByteOrderMark)},
        {"Latin-1", "caf\xe9 5", std::nullopt, "not UTF-8 text"},
        {"sequence cut off at the end", "5 \xe2\x82", std::nullopt, "not UTF-8 text"},
        {"overlong form", "\xc0\xaf", std::nullopt, "not UTF-8 text"},
        {"encoded surrogate", "\xed\xa0\x80", std::nullopt, "not UTF-8 text"},
        {"UTF-16",
         QByteArray("\xff\xfe"
                    "1\0+\0"
                    "1\0",
                    8),
         std::nullopt, "not UTF-8 text"},
        {"NUL bytes", QByteArray("1 + 1\0\0\0", 8), std::nullopt, "binary data, not text"},
    };
    for (const auto &row : rows) {
        // All rows run inside one test, so this names the row a failing expectation came from.
        SCOPED_TRACE(row.name);
        // The reason is seeded with a marker so the check below can tell that a successful read
        // leaves it alone, while a refusal overwrites it.
        QString reason = QStringLiteral("untouched");
        EXPECT_EQ(platform::documentText(row.bytes, &reason), row.text);
        EXPECT_EQ(reason, row.text ? QStringLiteral("untouched") : QString::fromLatin1(row.reason));
    }
}

} // namespace
