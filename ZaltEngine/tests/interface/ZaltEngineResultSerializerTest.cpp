// The result archive: a calculated document written and read back, and every kind of file that
// reads back as nothing.
#include "ZaltEngine/ZaltEngineResultSerializer.h"

#include "ZaltEngine/Context.h"
#include "support/TempFolder.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>

#include <gtest/gtest.h>

using namespace zalt;

namespace {

// Builds three lines, each covering one case the archive must carry. The first is a four-element
// text with number and unit attributes and both result forms. The second is a comment line with an
// empty FormattedValue. The third is non-ASCII text with no short form. The context gets a value
// and a dependency, so the round trip can show that neither is kept.
ZaltEngine::Result threeLines()
{
    ZaltEngine::Result result;
    AttributedText first(QStringLiteral("5"), AttributedText::numberAttributeName);
    first.append(AttributedTextElement(QStringLiteral(" "), std::nullopt));
    first.append(AttributedTextElement(QStringLiteral("kg"), AttributedText::unitAttributeName));
    first.append(AttributedTextElement(QStringLiteral("\n"), std::nullopt));
    result.lines.append({first, FormattedValue(QStringLiteral("5 kg"), QStringLiteral("5 kg"))});
    // A line without a result, and one whose text is not ASCII.
    result.lines.append({AttributedText(QStringLiteral("// note\n"), AttributedText::commentAttributeName),
                         FormattedValue()});
    result.lines.append({AttributedText(QStringLiteral("π × 2"), std::nullopt),
                         FormattedValue(QStringLiteral("6.28"), std::nullopt)});
    result.context = std::make_shared<Context>();
    result.context->setValue(QStringLiteral("var_x"), Value::fromInteger(3));
    result.context->addDependencyOn(QStringLiteral("precision"), IsEquatable(2));
    return result;
}

// The archive of `result` as a CBOR map, changed by `edit`, written to `path`.
void writeEdited(const ZaltEngine::Result &result, const QString &path,
                 const std::function<void(QCborMap &)> &edit)
{
    // encode() gives the map as a CBOR structure. edit alters it before it is written as CBOR
    // bytes, so each case differs from a valid archive in one respect.
    QCborMap map = ZaltEngineResultSerializerResult(result).encode();
    edit(map);
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper, so the caller goes on to
    // deserialize whatever is at the path.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QCborValue(map).toCbor());
}

} // namespace

TEST(ZaltEngineResultSerializerTest, RoundTripKeepsTextsAndResultsNotTheContext)
{
    zalttest::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("result.archive"));
    const ZaltEngineResultSerializer serializer;
    const ZaltEngine::Result written = threeLines();
    ASSERT_TRUE(serializer.serialize(written, path));

    // The lines must come back in order and equal to what was written, attributes and result forms
    // included.
    const std::optional<ZaltEngine::Result> read = serializer.deserialize(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->lines.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->lines.at(i).attributedText, written.lines.at(i).attributedText);
        EXPECT_EQ(read->lines.at(i).formattedResult, written.lines.at(i).formattedResult);
    }
    // The comment line had no regular form and the π line no short form; both stay absent after
    // reading.
    EXPECT_FALSE(read->lines.at(1).formattedResult.regular());
    EXPECT_FALSE(read->lines.at(2).formattedResult.shortForm());
    // The read result still gets a context, but an empty one: neither the variable nor the
    // dependency comes back.
    ASSERT_TRUE(read->context);
    EXPECT_TRUE(read->context->data().isEmpty());
    EXPECT_TRUE(read->context->dependencies().isEmpty());

    // Writing again replaces the file.
    ZaltEngine::Result shorter = written;
    // Writing a two-line copy to the same path and then reading back two lines shows that the file
    // is replaced, not appended to.
    shorter.lines.removeLast();
    ASSERT_TRUE(serializer.serialize(shorter, path));
    EXPECT_EQ(serializer.deserialize(path)->lines.size(), 2);
}

TEST(ZaltEngineResultSerializerTest, TheArchiveKeepsItsKeys)
{
    // The root map names its class and holds two parallel arrays: AttributedText maps under
    // attributes, and result maps with regular and short keys under format.
    const QCborMap map = ZaltEngineResultSerializerResult(threeLines()).encode();
    EXPECT_EQ(map.value(QStringLiteral("$class")).toString(),
              QStringLiteral("ZaltEngineResultSerializerResult"));
    ASSERT_TRUE(map.value(QStringLiteral("attributes")).isArray());
    ASSERT_TRUE(map.value(QStringLiteral("format")).isArray());
    const QCborMap firstText = map.value(QStringLiteral("attributes")).toArray().at(0).toMap();
    EXPECT_EQ(firstText.value(QStringLiteral("$class")).toString(), QStringLiteral("AttributedText"));
    EXPECT_TRUE(firstText.value(QStringLiteral("elements")).isArray());
    const QCborMap firstFormat = map.value(QStringLiteral("format")).toArray().at(0).toMap();
    EXPECT_EQ(firstFormat.value(QStringLiteral("regular")).toString(), QStringLiteral("5 kg"));
    EXPECT_EQ(firstFormat.value(QStringLiteral("short")).toString(), QStringLiteral("5 kg"));
}

TEST(ZaltEngineResultSerializerTest, FilesThatReadBackAsNothing)
{
    zalttest::TempFolder folder;
    const ZaltEngineResultSerializer serializer;
    const ZaltEngine::Result result = threeLines();

    // No lines: written, but nothing to read back.
    ZaltEngine::Result empty;
    empty.context = std::make_shared<Context>();
    // A result with no lines is written successfully and the file exists, yet deserialize returns
    // nothing for it further down.
    ASSERT_TRUE(serializer.serialize(empty, folder.filePath(QStringLiteral("empty"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("empty"))));

    // Each edit breaks one part of a valid archive: the texts and results must match in count, the
    // root must name ZaltEngineResultSerializerResult, both arrays must be present, and every
    // element must decode.
    const struct {
        const char *name;
        std::function<void(QCborMap &)> edit;
    } edits[] = {
        {"one result fewer than texts",
         [](QCborMap &map) {
             QCborArray format = map.value(QStringLiteral("format")).toArray();
             format.removeLast();
             map.insert(QStringLiteral("format"), format);
         }},
        {"root of another class",
         [](QCborMap &map) { map.insert(QStringLiteral("$class"), QStringLiteral("SomethingElse")); }},
        {"no class", [](QCborMap &map) { map.remove(QStringLiteral("$class")); }},
        {"no format", [](QCborMap &map) { map.remove(QStringLiteral("format")); }},
        {"attributes not an array",
         [](QCborMap &map) { map.insert(QStringLiteral("attributes"), QStringLiteral("text")); }},
        {"a text that is no typed text",
         [](QCborMap &map) {
             QCborArray texts = map.value(QStringLiteral("attributes")).toArray();
             // The integer 42 replaces the first text's AttributedText map.
             texts[0] = QCborValue(42);
             map.insert(QStringLiteral("attributes"), texts);
         }},
        {"a result that is no displayed result",
         [](QCborMap &map) {
             QCborArray format = map.value(QStringLiteral("format")).toArray();
             // The second result becomes a bare map holding only a regular key, and it must not
             // decode as a result.
             format[1] = QCborMap{{QStringLiteral("regular"), QStringLiteral("x")}};
             map.insert(QStringLiteral("format"), format);
         }},
    };
    for (const auto &row : edits) {
        SCOPED_TRACE(row.name);
        // Each case is written to its own file, named after its row.
        const QString path = folder.filePath(QString::fromLatin1(row.name));
        writeEdited(result, path, row.edit);
        EXPECT_FALSE(serializer.deserialize(path));
    }

    // Plain text and the first 20 bytes of a valid archive are both written as files that must not
    // read back.
    ASSERT_TRUE(folder.write(QStringLiteral("text"), QByteArray("5 kg in g\n")));
    ASSERT_TRUE(
        folder.write(QStringLiteral("truncated"),
                     QCborValue(ZaltEngineResultSerializerResult(result).encode()).toCbor().left(20)));
    // missing is never written, so it covers a path with no file; empty is the no-lines archive
    // from above.
    for (const char *name : {"empty", "missing", "text", "truncated"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(serializer.deserialize(folder.filePath(QString::fromLatin1(name))));
    }
    // The folder itself is a directory, not a file, and reads back as nothing.
    EXPECT_FALSE(serializer.deserialize(folder.path()));
}

TEST(ZaltEngineResultSerializerTest, WritingThatFailsSaysSo)
{
    zalttest::TempFolder folder;
    const ZaltEngineResultSerializer serializer;
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(
        serializer.serialize(threeLines(), folder.filePath(QStringLiteral("no/such/folder/result"))));
    // An existing archive stays whole when it cannot be replaced.
    const QString path = folder.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(serializer.serialize(threeLines(), path));
    // Writing onto the directory's path fails, and the earlier archive still reads back with all
    // three lines.
    EXPECT_FALSE(serializer.serialize(threeLines(), folder.path()));
    EXPECT_EQ(serializer.deserialize(path)->lines.size(), 3);
}
