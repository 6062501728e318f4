// The update feed: items, the newest newer release, version order.
#include "Appcast.h"

#include <gtest/gtest.h>

using zaltapp::Appcast;
using zaltapp::AppcastItem;

namespace {

// Four items. The first has its versions as child elements. The second has them as enclosure
// attributes, an http package address and no link. The third has no version, and in the fourth
// neither the link nor the package is a web address. Only the first two are usable.
const QByteArray feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:zalt="https://zalt.app/xml-namespaces/update">
  <channel>
    <title>Zalt</title>
    <item>
      <title>Zalt 3.2</title>
      <link>https://zalt.app/update-3.2</link>
      <zalt:version>120</zalt:version>
      <zalt:shortVersionString>3.2</zalt:shortVersionString>
      <enclosure url="https://zalt.app/files/Zalt-3.2.AppImage" length="1234"
                 type="application/octet-stream" zalt:edSignature="c2lnbmF0dXJl"/>
    </item>
    <item>
      <title>Zalt 3.1 (versions on the enclosure)</title>
      <enclosure url="http://zalt.app/files/Zalt-3.1.AppImage" zalt:version="110"
                 zalt:shortVersionString="3.1"/>
    </item>
    <item>
      <title>no version</title>
      <enclosure url="https://zalt.app/files/x"/>
    </item>
    <item>
      <title>not a web address</title>
      <zalt:version>999</zalt:version>
      <link>javascript:alert(1)</link>
      <enclosure url="file:///etc/passwd"/>
    </item>
  </channel>
</rss>)";

TEST(AppcastTest, ReadsUsableItemsOnly)
{
    const QList<AppcastItem> items = Appcast::parse(feed);
    // The item without a version and the one without web addresses are both dropped.
    ASSERT_EQ(items.size(), 2);

    EXPECT_EQ(items[0].title, "Zalt 3.2");
    EXPECT_EQ(items[0].version, "120");
    EXPECT_EQ(items[0].shortVersionString, "3.2");
    // When a short version string is present, that string is what gets shown.
    EXPECT_EQ(items[0].displayVersionString(), "3.2");
    EXPECT_EQ(items[0].downloadUrl, QUrl("https://zalt.app/files/Zalt-3.2.AppImage"));
    EXPECT_EQ(items[0].infoUrl, QUrl("https://zalt.app/update-3.2"));
    EXPECT_EQ(items[0].downloadPage(), QUrl("https://zalt.app/update-3.2"));
    EXPECT_EQ(items[0].length, 1234);
    EXPECT_EQ(items[0].edSignature, "c2lnbmF0dXJl");

    EXPECT_EQ(items[1].version, "110");
    EXPECT_EQ(items[1].shortVersionString, "3.1");
    // An enclosure without a length attribute gives -1.
    EXPECT_EQ(items[1].length, -1);
    EXPECT_TRUE(items[1].edSignature.isEmpty());
    // Without a release page, the package is where a person downloads it.
    EXPECT_EQ(items[1].downloadPage(), QUrl("http://zalt.app/files/Zalt-3.1.AppImage"));
}

TEST(AppcastTest, MalformedFeedsGiveNoItems)
{
    // Empty input, XML cut off inside an item, and JSON all give an empty list rather than partial
    // items.
    EXPECT_TRUE(Appcast::parse("").isEmpty());
    EXPECT_TRUE(Appcast::parse("<rss><channel><item><title>x</title>").isEmpty());
    EXPECT_TRUE(Appcast::parse("{\"json\": true}").isEmpty());
}

TEST(AppcastTest, NewestUpdateIsTheHighestNewerVersion)
{
    const QList<AppcastItem> items = Appcast::parse(feed);
    ASSERT_TRUE(Appcast::newestUpdate(items, "100").has_value());
    EXPECT_EQ(Appcast::newestUpdate(items, "100")->version, "120");
    EXPECT_EQ(Appcast::newestUpdate(items, "115")->version, "120");
    // Only a strictly newer version counts, so a version equal to the running one gives nothing.
    EXPECT_FALSE(Appcast::newestUpdate(items, "120").has_value());
    EXPECT_FALSE(Appcast::newestUpdate(items, "121").has_value());
    EXPECT_FALSE(Appcast::newestUpdate({}, "1").has_value());
}

TEST(AppcastTest, VersionsCompareByParts)
{
    struct Row {
        const char *left;
        const char *right;
        int order;
    };
    // The order is left against right: 1 later, -1 earlier, 0 equal. The rows show that parts
    // compare as numbers (3.10 after 3.9, 3.02 equal to 3.2), that letters ignore case, that parts
    // beyond 64 bits still compare, and that the empty string comes before 1.
    const Row rows[] = {
        {"3.2", "3.2", 0},     {"3.10", "3.9", 1},
        {"3.2.1", "3.2", 1},   {"3.2", "3.2.1", -1},
        {"120", "99", 1},      {"3.02", "3.2", 0},
        {"3.2b1", "3.2", -1}, // a pre-release comes before its release
        {"3.2.1", "3.2b1", 1}, {"3.2b2", "3.2b1", 1},
        {"3.2B1", "3.2b1", 0}, {"123456789012345678901", "123456789012345678900", 1}, // beyond 64 bits
        {"", "1", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.left) + " vs " + row.right);
        EXPECT_EQ(Appcast::compareVersions(row.left, row.right), row.order);
        // Each row runs both ways, so swapping the sides must flip the sign.
        EXPECT_EQ(Appcast::compareVersions(row.right, row.left), -row.order);
    }
}

} // namespace
