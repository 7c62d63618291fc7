// Cursors: the table of cursors made, theme cursors, cursors read from
// cursor files (good and damaged files, the masks' rows and the hot spot),
// destroying and freeing; the files the build writes, checked against an
// independent reader (icotool) where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "framework/windows/CCursor.h"
#include "framework/windows/CNamedPixMapCursor.h"
#include "framework/windows/CResMgr.h"
#include "framework/windows/CThemeCursor.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/graphics/Image.h"
#include "platform/system/HelperProgram.h"
#include "platform/windows/Cursor.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A cursor file of the layout the reader takes: 70 bytes of head, then the
// data (the colour rows, then the transparency rows, bottom row first).
std::string CursorFile(int width, int height, int hotX, int hotY, const std::string& data) {
  // The 70 bytes are the parts of a one-image, two-colour cursor file: 6 of file header, 16 of
  // directory entry, 40 of bitmap header and 8 of palette. Only the fields set below are filled;
  // byte 2 marks the file as a cursor and byte 4 gives one image.
  std::string b(70, '\0');
  b[2] = 2;
  b[4] = 1;
  // Width and height take one byte each, so 255 is the largest size a test can claim.
  b[6] = char(width);
  b[7] = char(height);
  // The hot spot is stored as two 16-bit numbers, low byte first: 17 becomes 17, 0 and 300 would
  // become 44, 1.
  b[10] = char(hotX & 0xFF);
  b[11] = char(hotX >> 8);
  b[12] = char(hotY & 0xFF);
  b[13] = char(hotY >> 8);
  return b + data;
}

std::string Write(const TempFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder / name;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its path is returned. Binary mode keeps bytes that look like line ends unchanged, and a file
  // of the same name is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class CursorTest : public ::testing::Test {
 protected:
  // The cursor table and the pixmap cursors' data are static and outlive a test, so they are
  // released here to let the next test start afresh.
  void TearDown() override {
    CCursor::FreeCursors();
    CNamedPixMapCursor::CleanUp();
  }
};

}  // namespace

TEST_F(CursorTest, ThemeCursorsAreMadeOnceAndShowTheirThemeCursor) {
  HCURSOR ibeam = LoadCursorA(nullptr, MAKEINTRESOURCE(32513));
  ASSERT_NE(nullptr, ibeam);
  EXPECT_EQ(ibeam, LoadCursorA(nullptr, MAKEINTRESOURCE(32513)));
  // The handle is the address of a CCursor in disguise; the dynamic cast then shows which kind of
  // cursor was made for the identifier.
  auto* theme = dynamic_cast<CThemeCursor*>(reinterpret_cast<CCursor*>(ibeam));
  ASSERT_NE(nullptr, theme);
  EXPECT_EQ(4u, theme->m_themeCursor);
  // SetCursor returns the cursor shown before, and none has been set at this point.
  EXPECT_EQ(nullptr, SetCursor(ibeam));
  EXPECT_EQ("theme:4", plat::CurrentCursorDescription());
  // Pairs a system cursor identifier with the theme cursor expected for it. Two identifiers, 32512
  // and 32651, share theme cursor 0.
  struct Case {
    int id;
    uint32_t theme;
  } cases[] = {{32512, 0}, {32514, 14}, {32515, 5}, {32644, 17}, {32645, 21}, {32648, 18}, {32649, 10}, {32651, 0}};
  for (const Case& c : cases) {
    auto* cursor = dynamic_cast<CThemeCursor*>(reinterpret_cast<CCursor*>(LoadCursorA(nullptr, MAKEINTRESOURCE(c.id))));
    ASSERT_NE(nullptr, cursor) << c.id;
    EXPECT_EQ(c.theme, cursor->m_themeCursor) << c.id;
  }
  // No theme cursor and no file row: nothing, and nothing enters the table.
  EXPECT_EQ(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCE(32517)));
  EXPECT_EQ(nullptr, CCursor::LoadCursorA(32517));
  EXPECT_EQ(nullptr, CThemeCursor::LoadCursorA(32642)) << "the diagonal resize has a file instead";
}

TEST_F(CursorTest, TheBottomEdgeOfAWindowShowsTheVerticalResizeCursor) {
  CWnd window;
  EXPECT_TRUE(window.OnSetCursor(&window, UINT(HTBOTTOM), 0));
  EXPECT_EQ("theme:21", plat::CurrentCursorDescription());
  // FALSE leaves the cursor over the client area to be chosen elsewhere.
  EXPECT_FALSE(window.OnSetCursor(&window, UINT(HTCLIENT), 0));
}

TEST_F(CursorTest, TheReaderTakesWholeFilesAndRefusesShortOrLyingOnes) {
  TempFolder folder;
  // Two one-bit planes of 32 rows at 4 bytes a row are 2 * 128 = 256 bytes, and with the head of
  // 70 the file has 326. A claim of 32 x 33 needs 2 * 132 = 264 bytes, 8 more than there are.
  const std::string masks(256, '\x55');
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"32 x 32, 326 bytes", CursorFile(32, 32, 0, 0, masks), true},
      {"324 bytes", CursorFile(32, 32, 0, 0, masks).substr(0, 324), false},
      {"325 bytes", CursorFile(32, 32, 0, 0, masks).substr(0, 325), false},
      {"327 bytes", CursorFile(32, 32, 0, 0, masks) + "x", false},
      {"head only", CursorFile(32, 32, 0, 0, "").substr(0, 66), false},
      {"claims 64 x 64 in 326 bytes", CursorFile(64, 64, 0, 0, masks), false},
      {"claims 255 x 255 in 326 bytes", CursorFile(255, 255, 0, 0, masks), false},
      {"claims 32 x 33: the mask would end past the data", CursorFile(32, 33, 0, 0, masks), false},
      {"15 x 64: the mask starts at 120 and needs 64 more", CursorFile(15, 64, 0, 0, std::string(128, '\0')), false},
      {"16 x 16 with room to spare", CursorFile(16, 16, 0, 0, masks), true},
  };
  for (const Case& c : cases) {
    const std::string path = Write(folder, "c.cur", c.bytes);
    CNamedPixMapCursor::WinCursor record;
    // Starts as null so that the check below can tell whether the reader supplied a buffer: it
    // must do so for an accepted file and must leave null for a refused one. The buffer then
    // belongs to the caller, and delete[] on null does nothing.
    record.bits = nullptr;
    EXPECT_EQ(c.accepted, CNamedPixMapCursor::LoadWinCursor(path.c_str(), record)) << c.what;
    EXPECT_EQ(c.accepted, record.bits != nullptr) << c.what;
    delete[] record.bits;
  }
  CNamedPixMapCursor::WinCursor record;
  EXPECT_FALSE(CNamedPixMapCursor::LoadWinCursor((folder / "missing.cur").c_str(), record));
  // A width of 0 is refused. The record's address serves merely as a pointer that is not null, so
  // that the size is what fails here; the next line has a good size and no bits.
  EXPECT_EQ(nullptr, CNamedPixMapCursor::GetPixMap(0, 32, reinterpret_cast<unsigned char*>(&record)));
  EXPECT_EQ(nullptr, CNamedPixMapCursor::GetPixMap(32, 32, nullptr));
}

TEST_F(CursorTest, MasksComeBottomUpAndTheHotSpotIsVerticalThenHorizontal) {
  // The file's last colour row is white (1) and its last mask row opaque
  // (0): the cursor's top row. Everything else is transparent.
  std::string colour(128, '\0'), mask(128, '\xFF');
  // At 4 bytes a row, bytes 124 to 127 are file row 31, the last one, which is the top row of the
  // picture because the rows are stored bottom up.
  for (int i = 124; i < 128; ++i) colour[size_t(i)] = '\xFF', mask[size_t(i)] = '\0';
  // Row 1 from the top (file row 30): black and opaque.
  for (int i = 120; i < 124; ++i) mask[size_t(i)] = '\0';
  TempFolder folder;
  const std::string path = Write(folder, "c.cur", CursorFile(32, 32, 3, 17, colour + mask));
  CNamedPixMapCursor::WinCursor record;
  ASSERT_TRUE(CNamedPixMapCursor::LoadWinCursor(path.c_str(), record));
  EXPECT_EQ(3, record.hotSpotX);
  EXPECT_EQ(17, record.hotSpotY);
  PixMapHandle image = CNamedPixMapCursor::GetPixMap(record.width, record.height, record.bits);
  PixMapHandle maskMap = CNamedPixMapCursor::GetMaskPixMap(record);
  // The maps are read after this, so they must hold pixels of their own. Freeing before the
  // assertions also keeps a failed one from leaking the buffer.
  delete[] record.bits;
  ASSERT_NE(nullptr, image);
  ASSERT_NE(nullptr, maskMap);
  // 32 one-bit pixels take 4 bytes, and 32 such rows make the 128 below. Bytes 0, 4 and 8 are
  // therefore the starts of the first three rows.
  EXPECT_EQ(4, image->rowBytes);
  EXPECT_EQ(128, image->packSize);
  EXPECT_EQ(0x00, image->baseAddr[0]) << "white, inverted";
  EXPECT_EQ(0xFF, image->baseAddr[4]) << "black, inverted";
  // The file marks opaque with 0 and the map with 1, so the mask is inverted as well as turned
  // over: row 0 becomes 0xFF and the transparent row 2 becomes 0.
  EXPECT_EQ(0xFF, maskMap->baseAddr[0]) << "opaque, inverted";
  EXPECT_EQ(0x00, maskMap->baseAddr[8]);
  plat::CursorPoint hot;
  hot.v = 17;
  hot.h = 3;
  ASSERT_EQ(plat::kNoErr, plat::RegisterNamedPixMapCursor(*image, *maskMap, hot, "probe"));
  // The pixels are asked for by name after both maps are gone, so registration must have kept its
  // own copy.
  CNamedPixMapCursor::FreePixMap(image);
  CNamedPixMapCursor::FreePixMap(maskMap);
  int w = 0, h = 0;
  std::basic_string<uint8_t> rgba;
  ASSERT_TRUE(plat::NamedPixMapCursorPixels("probe", &w, &h, &hot, &rgba));
  EXPECT_EQ(17, hot.v);
  EXPECT_EQ(3, hot.h);
  EXPECT_EQ((std::basic_string<uint8_t>{255, 255, 255, 255}), rgba.substr(0, 4)) << "top row: opaque white";
  // Four bytes a pixel make w * 4 bytes a row, so row 1 starts there; the third row's check adds 3
  // to reach the alpha byte.
  EXPECT_EQ((std::basic_string<uint8_t>{0, 0, 0, 255}), rgba.substr(size_t(w) * 4, 4)) << "second row: black";
  EXPECT_EQ(0, rgba[size_t(w) * 2 * 4 + 3]) << "third row: transparent";
  // This cursor was registered with the platform directly and not loaded through the cursor table,
  // so the test removes it itself.
  plat::UnregisterNamedPixMapCursor("probe");
}

TEST_F(CursorTest, CursorFilesOfTheResourcesServeTheirIdentifiers) {
  // The build writes a cursor file for every stem of the table.
  ASSERT_STREQ("SizeAll", CNamedPixMapCursor::GetCursorFileName(32646));
  EXPECT_STREQ("1NN000_ins", CNamedPixMapCursor::GetCursorFileName(16400));
  EXPECT_STREQ("1NN000_del", CNamedPixMapCursor::GetCursorFileName(16912));
  EXPECT_STREQ("id_ins1__ins", CNamedPixMapCursor::GetCursorFileName(16558));
  EXPECT_STREQ("1Dfp_del", CNamedPixMapCursor::GetCursorFileName(17070));
  EXPECT_STREQ("1ecirc_j_ins", CNamedPixMapCursor::GetCursorFileName(20020));
  EXPECT_EQ(422u, CNamedPixMapCursor::sm_filenames->size());
  // The lookups above have already built the name table; building it again is refused and leaves
  // the 422 entries as they are.
  EXPECT_FALSE(CNamedPixMapCursor::CreateFileNames()) << "made once";
  EXPECT_EQ(422u, CNamedPixMapCursor::sm_filenames->size());

  HCURSOR sizeAll = LoadCursorA(nullptr, MAKEINTRESOURCE(32646));
  ASSERT_NE(nullptr, sizeAll);
  auto* named = dynamic_cast<CNamedPixMapCursor*>(reinterpret_cast<CCursor*>(sizeAll));
  ASSERT_NE(nullptr, named);
  // The platform knows the cursor by "cursor" and its identifier, not by the stem of its file.
  EXPECT_STREQ("cursor32646", named->m_name);
  EXPECT_TRUE(plat::IsNamedPixMapCursorRegistered("cursor32646"));
  SetCursor(sizeAll);
  EXPECT_EQ("named:cursor32646", plat::CurrentCursorDescription());

  // Destroying: a stranger is refused and kept; a table cursor goes, and
  // the next load makes a new one.
  CThemeCursor stranger(0);
  // The cast to CCursor comes first because a handle stands for the address of the base object,
  // which reinterpret_cast would not work out from the derived one.
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(static_cast<CCursor*>(&stranger))));
  EXPECT_TRUE(DestroyCursor(sizeAll));
  EXPECT_FALSE(plat::IsNamedPixMapCursorRegistered("cursor32646"));
  // The class's own function looks in the table and makes nothing, so null proves that the entry
  // is gone. The global function on the next line makes the cursor again.
  EXPECT_EQ(nullptr, CCursor::LoadCursorA(32646));
  EXPECT_NE(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCE(32646)));

  // Freeing shows the arrow; the next request starts a new table.
  CCursor::FreeCursors();
  EXPECT_EQ(nullptr, CCursor::sm_cursors);
  EXPECT_EQ("theme:0", plat::CurrentCursorDescription());
  EXPECT_FALSE(plat::IsNamedPixMapCursorRegistered("cursor32646"));
  EXPECT_EQ(nullptr, CCursor::LoadCursorA(32646));
  // The lookup found nothing, yet it created the new, empty table.
  EXPECT_NE(nullptr, CCursor::sm_cursors);

  // Every stem has its file.
  char path[261];
  for (const auto& [id, stem] : *CNamedPixMapCursor::sm_filenames)
    EXPECT_TRUE(CResMgr::GetResourceFilePath(stem, "cur", path, int(sizeof(path)))) << stem;
  EXPECT_FALSE(CResMgr::GetResourceFilePath("SizeAll", "cur", path, 5)) << "the path does not fit";
  EXPECT_FALSE(CResMgr::GetResourceFilePath(nullptr, "cur", path, 261));
}

TEST_F(CursorTest, AnotherReaderSeesTheSamePictureInAWrittenCursorFile) {
  // Asking for the version is a cheap way to learn whether the program can be run.
  if (plat::RunHelperProgram({"icotool", "--version"}) != 0) GTEST_SKIP() << "icotool is not installed";
  char path[261];
  ASSERT_TRUE(CResMgr::GetResourceFilePath("1NN000_del", "cur", path, int(sizeof(path))));
  TempFolder folder;
  const std::string png = folder / "cursor.png";
  ASSERT_EQ(0, plat::RunHelperProgram({"icotool", "-x", "-o", png, path}));
  plat::Image* picture = plat::Image::CreateFromPngFile(png, false);
  ASSERT_NE(nullptr, picture);
  ASSERT_EQ(32, picture->width());
  ASSERT_EQ(32, picture->height());
  std::vector<uint8_t> theirs(32 * 32 * 4);
  picture->copyPixels(theirs.data(), 32 * 4);
  picture->release();
  // Loading registers the pixels under the name used below; 16912 is the identifier that belongs
  // to the stem 1NN000_del.
  ASSERT_NE(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCE(16912)));
  int w = 0, h = 0;
  std::basic_string<uint8_t> ours;
  ASSERT_TRUE(plat::NamedPixMapCursorPixels("cursor16912", &w, &h, nullptr, &ours));
  int opaque = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    EXPECT_EQ(ours[i + 3] != 0, theirs[i + 3] != 0) << "pixel " << i / 4;
    // Colour is compared for opaque pixels alone, since a transparent pixel's colour is not seen.
    // The pictures are black and white, so one channel against the middle value 127 decides.
    if (ours[i + 3]) {
      ++opaque;
      EXPECT_EQ(ours[i] > 127, theirs[i] > 127) << "pixel " << i / 4;
    }
  }
  // Two wholly transparent pictures would pass the loop above, so a minimum of visible pixels is
  // required.
  EXPECT_GT(opaque, 50);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
