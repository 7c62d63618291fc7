// The strings-file reader and the bundle's "Strings" table.
#include "platform/text/StringTable.h"

#include <gtest/gtest.h>

#include "platform/files/Bundle.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(StringTable, ParsesEntriesEscapesAndComments) {
  plat::StringTable table;
  EXPECT_TRUE(table.Parse(
      "\xEF\xBB\xBF/* heading */\n"
      "\"1\" = \"plain\";\n"
      "// a line comment\n"
      "\"2\"=\"say \\\"hi\\\"\\nbye\" ;\n"
      "  \"3\" = \"back\\\\slash\\ttab\";\n"
      "\"4\" = \"\";\n"
      "\"1\" = \"later wins\";\n"));
  // Five entries are read but key "1" occurs twice, and the repeat replaces the first value
  // instead of adding an entry, hence 4. Find answers a pointer, null for an absent key, so a
  // wrong count stops the test before the dereferences below.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(*table.Find("1"), "later wins");
  EXPECT_EQ(*table.Find("2"), "say \"hi\"\nbye");
  EXPECT_EQ(*table.Find("3"), "back\\slash\ttab");
  EXPECT_EQ(*table.Find("4"), "");
  EXPECT_EQ(table.Find("5"), nullptr);
}

TEST(StringTable, SkipsMalformedLinesAndKeepsTheRest) {
  plat::StringTable table;
  // False means that something was malformed, not that the table is empty: entry 3 is still
  // stored.
  EXPECT_FALSE(table.Parse(
      "\"1\" = \"unterminated;\n"
      "\"2\" \"no equals\";\n"
      "garbage\n"
      "\"3\" = \"good\";\n"));
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(*table.Find("3"), "good");
}

TEST(StringTable, ReadsTextsThatAreNotUtf8InTheApplicationEncoding) {
  plat::StringTable table;
  // 0x8E is e-acute in the application's 8-bit encoding and malformed UTF-8.
  table.Parse("\"7\" = \"caf\x8E\";\n\"8\" = \"caf\xC3\xA9\";\n");
  // Both entries come from one Parse call, so the fallback cannot apply to the whole input: read
  // as 8-bit text, the bytes C3 A9 of entry 8 would become two characters.
  EXPECT_EQ(*table.Find("7"), "caf\xC3\xA9");
  EXPECT_EQ(*table.Find("8"), "caf\xC3\xA9");
}

TEST(StringTable, BundleTableComesFromTheResourcesFolder) {
  EXPECT_EQ(plat::CopyLocalizedString("24604", "Strings"), "OK");
  EXPECT_EQ(plat::CopyLocalizedString("24603", "Strings"), "Cancel");
  // A key the table lacks answers itself.
  EXPECT_EQ(plat::CopyLocalizedString("31005", "Strings"), "31005");
  // So does every key of a table that does not exist.
  EXPECT_EQ(plat::CopyLocalizedString("24604", "NoSuchTable"), "24604");
}

TEST(Bundle, FoldersFollowTheApplicationFolder) {
  std::string app = plat::BundleFolder();
  // With an empty folder the prefix check below would pass for any absolute path.
  ASSERT_FALSE(app.empty());
  EXPECT_EQ(plat::BundleResourcesFolder(), app + "/Resources");
  EXPECT_EQ(plat::ExecutableFolder(), app);
  std::string exe = plat::ApplicationPath();
  // Including the slash rules out a sibling folder: "/a/bin2/x" does not match "/a/bin".
  EXPECT_EQ(exe.substr(0, app.size() + 1), app + "/");
  // No further slash: the executable sits directly in the folder.
  EXPECT_EQ(exe.find('/', app.size() + 1), std::string::npos);
  EXPECT_EQ(plat::ApplicationParentFolder(), app.substr(0, app.rfind('/')));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
