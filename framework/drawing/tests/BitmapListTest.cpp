// The bitmap table: its rows, the identifiers without rows, and names
// matched with their case.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/tests/TempFolder.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"

namespace {
namespace ORKENNA_TEST_FILE {

// The row count and the lowest and highest identifiers fix the table's extent; the sampled rows
// then show whether names have slipped against their identifiers inside a range.
TEST(BitmapList, RowsFollowTheStateOrderOfTheirRange) {
  EXPECT_EQ(1158u, CBitmapList::Get().size());
  EXPECT_EQ(132, CBitmapList::Get().begin()->first);
  EXPECT_EQ(64223, CBitmapList::Get().rbegin()->first);
  struct Case {
    UINT id;
    const char* name;
  } cases[] = {
      {132, "MOUSE.PNG"},           {151, "PBComUpD.png"},         {156, "PBComDnG.png"},
      {500, "Console_down.png"},     {502, "Console_grey.png"},
      {503, "Console_over.png"},    {504, "Copy_down.png"},        {667, "Stop_over.png"},
      {846, "pp_mainview_over.png"}, {869, "Nav_ScoreStructure_over.png"}, {868, "Nav_ScoreStructure_gray.png"},
      {40900, "NewPage_up.png"},    {40901, "NewPage_over.png"},   {40902, "NewPage_down.png"},
      {40919, "Long_grey.png"},     {41040, "nuta13_up.png"},      {41044, "nuta12_up.png"},
      {41696, "t13_over.png"},      {41697, "Task_BrowseScore_up.png"}, {41714, "Task_OpenRecent_over.png"},
      {41718, "Task_Recog_up.png"}, {41743, "n25_over.png"},       {64223, "Setup_over.png"},
  };
  for (const Case& c : cases) {
    const char* name = CBitmapList::Get().Lookup(c.id);
    ASSERT_NE(nullptr, name) << c.id;
    EXPECT_STREQ(c.name, name) << c.id;
    // This compares pointers, not characters: a repeated lookup has to return the very same
    // string.
    EXPECT_EQ(name, CBitmapList::Get().Lookup(c.id)) << "the same text every time";
  }
  // These lie just below the first row (131), in gaps such as 845 and 847 on either side of 846,
  // just above the last row (64224), and at the largest UINT. Each is asked for twice, so a miss
  // that quietly added a row would show up in the second lookup.
  for (UINT id : {131u, 836u, 845u, 847u, 865u, 878u, 906u, 41715u, 41717u, 64224u, 0xFFFFFFFFu}) {
    EXPECT_EQ(nullptr, CBitmapList::Get().Lookup(id)) << id;
    EXPECT_EQ(nullptr, CBitmapList::Get().Lookup(id)) << id;
  }
}

TEST(BitmapList, NamesAreMatchedWithTheirCase) {
  TempFolder app;
  std::filesystem::create_directories(app / "Resources");
  unsigned char px[] = {0, 0, 255, 255};
  ASSERT_TRUE(plat::WritePng(app / "Resources/mouse.png", px, 1, 1, 4));
  // Kept as a copy and put back at the end, because the folder set below would otherwise stay in
  // force for later tests.
  std::string previous = plat::BundleFolder();
  plat::SetApplicationFolder(app.path().c_str());
  CBitmap lower, upper;
  // The row for 132 says MOUSE.PNG and the folder holds only mouse.png, so the load has to fail
  // until the exact name is written.
  EXPECT_FALSE(lower.LoadBitmap(132));
  ASSERT_TRUE(plat::WritePng(app / "Resources/MOUSE.PNG", px, 1, 1, 4));
  EXPECT_TRUE(upper.LoadBitmap(132));
  EXPECT_FALSE(CBitmap().LoadBitmap(836));  // no row: no picture
  plat::SetApplicationFolder(previous.c_str());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
