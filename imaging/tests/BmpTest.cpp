// BMP files: fixtures of other programs, round trips, polarity, resolution
// and malformed files.
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

HeapImg LoadSingle(const std::string& path, WORD* compression = nullptr) {
  // Wraps the raw pointer the loader returns, so a failed load shows as a null `p`; callers assert
  // on that before they touch the image.
  return HeapImg(LoadBmpSingleImage(path.c_str(), compression));
}

// Reads a little-endian 32-bit header field at any byte offset, aligned or not. The top byte is
// cast to unsigned before its shift because 128 or more shifted left by 24 doesn't fit a signed
// int. The vector must hold at least at + 4 bytes.
uint32_t LE32(const std::vector<BYTE>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
// Overwrites four existing bytes, low byte first, and never grows the vector; a negative number is
// passed as its two's complement.
void PutLE32(std::vector<BYTE>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (BYTE)(v >> (8 * i));
}

}  // namespace

// Both files hold the picture of text.pbm, so a palette read with the wrong polarity would show as
// inverted pixels against the reference.
TEST(Bmp, BilevelFilesOfOtherProgramsLoadWithBlackAsOne) {
  OwnedImg reference;
  ReadNetpbm(DataPath("text.pbm"), reference.get());
  for (const char* name : {"text-netpbm.bmp", "text-im.bmp"}) {
    WORD compression = 0;
    HeapImg img = LoadSingle(DataPath(name), &compression);
    ASSERT_NE(img.p, nullptr) << name;
    EXPECT_EQ(compression, BMP_UNCOMPRESSED);
    EXPECT_EQ(GetType(img.get()), IMG_BINARY);
    EXPECT_TRUE(SamePixels(img.get(), reference.get())) << name;
  }
}

// Width 13 leaves every depth but 32 bits with rows that need padding to four bytes: 13 pixels of
// 24 bits take 39 bytes, stored as 40.
TEST(Bmp, RoundTripOfEveryDepth) {
  TempDir dir;
  for (int type : {IMG_BINARY, IMG_GRAY, IMG_COLOR24, IMG_GRAY4, IMG_COLOR32, IMG_GRAY16}) {
    SCOPED_TRACE(type);
    IMGSTRUCT img{};
    MakeImg(&img, type, 13, 5);
    // 37 is odd, so the bytes run through all 256 values before they repeat, and a shifted or
    // swapped row can't pass as equal.
    for (DWORD i = 0; i < GetImgBitmapSize(&img); ++i) img.bits[i] = (BYTE)(i * 37 + 11);
    SetXres(&img, 300);
    // Differs from the x resolution so that exchanged axes are noticed.
    SetYres(&img, 150);
    OwnedSet set(AllocSetofimgstruct());
    ASSERT_EQ(AddImage(set.get(), &img), 0);
    std::string path = dir.File("round.bmp");
    ASSERT_EQ(SaveBmpImage(path.c_str(), set.get()), 0);
    HeapImg back = LoadSingle(path);
    ASSERT_NE(back.p, nullptr);
    EXPECT_EQ(GetType(back.get()), type);
    // Compared with the set's copy of the record, since AddImage has passed the pixels to the set.
    EXPECT_TRUE(SamePixels(back.get(), set[0]));
    EXPECT_EQ(GetXres(back.get()), 300);
    EXPECT_EQ(GetYres(back.get()), 150);
  }
}

// Pins the bytes on disk. A row of 100 bits needs 13 bytes, padded to 16, so ten rows take 160;
// with the 14-byte file header, the 40-byte info header and two 4-byte palette entries (62 in all)
// the file has 222 bytes.
TEST(Bmp, SavedBilevelFileLayout) {
  TempDir dir;
  IMGSTRUCT img{};
  MakeImg(&img, IMG_BINARY, 100, 10);
  SetXres(&img, 300);
  SetYres(&img, 300);
  OwnedSet set(AllocSetofimgstruct());
  ASSERT_EQ(AddImage(set.get(), &img), 0);
  std::string path = dir.File("layout.bmp");
  ASSERT_EQ(SaveMultipleImg(path.c_str(), set.get(), BMP_UNCOMPRESSED), 0);
  std::vector<BYTE> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 222u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(LE32(b, 2), 222u);
  EXPECT_EQ(LE32(b, 10), 62u);
  // The horizontal resolution in pixels per metre, counted as 39 inches to the metre: 300 * 39 =
  // 11700.
  EXPECT_EQ(LE32(b, 38), 11700u);
  EXPECT_EQ(b[54], 255);  // palette entry 0 white
  EXPECT_EQ(b[58], 0);    // entry 1 black
}

// 11811 is 300 dpi converted with the exact inch. Divided by 39 it reads as 302, and writing 302
// back would give 11778, so the header must carry the stored number through a load and save
// unchanged.
TEST(Bmp, ForeignResolutionIsKeptRaw) {
  HeapImg img = LoadSingle(DataPath("text-300dpi.bmp"));
  ASSERT_NE(img.p, nullptr);
  EXPECT_EQ(img->bitmapInfo->bmiHeader.biXPelsPerMeter, 11811);
  EXPECT_EQ(GetXres(img.get()), 302);
  TempDir dir;
  OwnedSet set(AllocSetofimgstruct());
  ASSERT_EQ(AddImage(set.get(), img.get()), 0);
  img.p->bitmapInfo = nullptr;  // the set owns the pixels now
  std::string path = dir.File("again.bmp");
  ASSERT_EQ(SaveBmpImage(path.c_str(), set.get()), 0);
  EXPECT_EQ(LE32(ReadBytes(path), 38), 11811u);
}

TEST(Bmp, GreyPolarityFollowsThePaletteRamp) {
  TempDir dir;
  IMGSTRUCT img{};
  MakeImg(&img, IMG_GRAY, 4, 1);
  // Levels 0, 60, 120 and 180: uneven about the middle, so an inversion can't go unseen.
  for (int x = 0; x < 4; ++x) SetPx(&img, x, 0, x * 60);
  OwnedSet set(AllocSetofimgstruct());
  ASSERT_EQ(AddImage(set.get(), &img), 0);
  std::string path = dir.File("grey.bmp");
  ASSERT_EQ(SaveBmpImage(path.c_str(), set.get()), 0);
  HeapImg same = LoadSingle(path);
  ASSERT_NE(same.p, nullptr);
  EXPECT_TRUE(SamePixels(same.get(), set[0]));

  // The ramp reversed (entry 0 white): the levels come back inverted.
  std::vector<BYTE> b = ReadBytes(path);
  // Sets blue, green and red of each 4-byte entry and leaves its fourth byte alone. Pixel value 60
  // now stands for level 195.
  for (int i = 0; i < 256; ++i) std::memset(&b[54 + 4 * i], 255 - i, 3);
  WriteBytes(path, b);
  HeapImg inverted = LoadSingle(path);
  ASSERT_NE(inverted.p, nullptr);
  EXPECT_EQ(Px(inverted.get(), 1, 0), 255 - 60);

  // A ramp written by another program must come back with levels that never fall from left to
  // right.
  HeapImg foreign = LoadSingle(DataPath("ramp-im.bmp"));
  ASSERT_NE(foreign.p, nullptr);
  EXPECT_EQ(GetType(foreign.get()), IMG_GRAY);
  EXPECT_EQ(GetWidth(foreign.get()), 40);
  for (int x = 1; x < 40; ++x) EXPECT_LE(Px(foreign.get(), x - 1, 0), Px(foreign.get(), x, 0));
}

TEST(Bmp, BilevelPaletteWhiteBlackIsKept) {
  std::vector<BYTE> b = ReadBytes(DataPath("text-im.bmp"));
  // Swap the palette to white, black and invert the rows: the same picture.
  std::memset(&b[54], 255, 3);
  // Entry 1 starts four bytes after entry 0, and the pixels follow at 62. Swapping the palette
  // without inverting them would give a negative.
  std::memset(&b[58], 0, 3);
  for (size_t i = 62; i < b.size(); ++i) b[i] = (BYTE)~b[i];
  TempDir dir;
  std::string path = dir.File("swapped.bmp");
  WriteBytes(path, b);
  OwnedImg reference;
  ReadNetpbm(DataPath("text.pbm"), reference.get());
  HeapImg img = LoadSingle(path);
  ASSERT_NE(img.p, nullptr);
  EXPECT_TRUE(SamePixels(img.get(), reference.get()));
}

TEST(Bmp, ColourFileMatchesTheTiffItWasMadeFrom) {
  HeapImg bmp = LoadSingle(DataPath("rgb24.bmp"));
  ASSERT_NE(bmp.p, nullptr);
  ASSERT_EQ(GetType(bmp.get()), IMG_COLOR24);
  OwnedImg tif;
  ASSERT_EQ(LoadTIFF(DataPath("rgb.tif").c_str(), tif.get()), 0);
  RGBToBGR(tif.get());  // TIFF samples are red, green, blue
  EXPECT_TRUE(SamePixels(bmp.get(), tif.get()));
}

TEST(Bmp, CompressedFilesAreRefusedWith1025) {
  WORD compression = 0;
  HeapImg img = LoadSingle(DataPath("ramp-rle.bmp"), &compression);
  EXPECT_EQ(img.p, nullptr);
  EXPECT_EQ(compression, BMP_COMPRESSED);
  // Cleared so that the second loader has to set the code itself.
  compression = 0;
  OwnedSet set(LoadMultipleImgComp(DataPath("ramp-rle.bmp").c_str(), &compression));
  EXPECT_EQ(set.p, nullptr);
  EXPECT_EQ(compression, BMP_COMPRESSED);
}

TEST(Bmp, BilevelLoading) {
  WORD compression = 0;
  OwnedSet grey(LoadBmpImageBW(DataPath("ramp-im.bmp").c_str(), &compression));
  ASSERT_NE(grey.p, nullptr);
  EXPECT_EQ(GetType(grey[0]), IMG_BINARY);
  // The ramp's dark left end becomes 1, black in a bilevel image, and its light right end 0.
  EXPECT_EQ(Px(grey[0], 0, 0), 1);
  EXPECT_EQ(Px(grey[0], 39, 0), 0);
  OwnedSet colour(LoadBmpImageBW(DataPath("rgb24.bmp").c_str(), &compression));
  EXPECT_EQ(colour.p, nullptr);
}

// Each case damages one aspect of a good file: 71 bits fill 9 bytes, padded to 12, so 29 rows take
// 348 bytes after the 62 of headers and palette, 410 in all. A height of 30 would need 422. Where
// the data is cut by a byte or removed, the size field is corrected too, so the missing pixels
// alone must cause the refusal.
TEST(Bmp, MalformedFilesFailCleanly) {
  const std::vector<BYTE> good = ReadBytes(DataPath("text-im.bmp"));  // 71 x 29, 1 bit, offset 62
  ASSERT_EQ(good.size(), 410u);
  struct Case {
    const char* what;
    void (*mutate)(std::vector<BYTE>&);
  } cases[] = {
      {"pixel data short by one byte", [](std::vector<BYTE>& b) { b.pop_back(); PutLE32(b, 2, (uint32_t)b.size()); }},
      {"no pixel data", [](std::vector<BYTE>& b) { b.resize(62); PutLE32(b, 2, 62); }},
      {"shorter than the headers", [](std::vector<BYTE>& b) { b.resize(53); }},
      {"pixel offset inside the header", [](std::vector<BYTE>& b) { PutLE32(b, 10, 20); }},
      {"pixel offset past the end", [](std::vector<BYTE>& b) { PutLE32(b, 10, 5000); }},
      {"file size field too large", [](std::vector<BYTE>& b) { PutLE32(b, 2, 411); }},
      {"header size 12", [](std::vector<BYTE>& b) { PutLE32(b, 14, 12); }},
      {"header size huge", [](std::vector<BYTE>& b) { PutLE32(b, 14, 0xFFFFFFF0u); }},
      {"width 0", [](std::vector<BYTE>& b) { PutLE32(b, 18, 0); }},
      {"negative width", [](std::vector<BYTE>& b) { PutLE32(b, 18, (uint32_t)-71); }},
      {"height 0", [](std::vector<BYTE>& b) { PutLE32(b, 22, 0); }},
      {"negative height", [](std::vector<BYTE>& b) { PutLE32(b, 22, (uint32_t)-29); }},
      {"height past the data", [](std::vector<BYTE>& b) { PutLE32(b, 22, 30); }},
      {"huge dimensions", [](std::vector<BYTE>& b) { PutLE32(b, 18, 0x7FFFFFFF); PutLE32(b, 22, 0x7FFFFFFF); }},
      {"bit count 7", [](std::vector<BYTE>& b) { b[28] = 7; }},
      {"bit count 32 over 1-bit data", [](std::vector<BYTE>& b) { b[28] = 32; }},
      {"not BM", [](std::vector<BYTE>& b) { b[1] = 'A'; }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<BYTE> b = good;
    c.mutate(b);
    std::string path = dir.File("bad.bmp");
    WriteBytes(path, b);
    WORD compression = 0;
    HeapImg img = LoadSingle(path, &compression);
    EXPECT_EQ(img.p, nullptr) << c.what;
    // Separates a damaged file from a compressed one, which reports BMP_COMPRESSED.
    EXPECT_EQ(compression, BMP_UNCOMPRESSED) << c.what;
    OwnedSet set(LoadMultipleImgComp(path.c_str(), &compression));  // then not a TIFF either
    EXPECT_EQ(set.p, nullptr) << c.what;
  }
}

TEST(Bmp, FailedSavesReturnMinusTwo) {
  TempDir dir;
  OwnedSet empty(AllocSetofimgstruct());
  EXPECT_EQ(SaveBmpImage(dir.File("empty.bmp").c_str(), empty.get()), IMG_ERR_BMPWRITE);
  IMGSTRUCT img{};
  MakeImg(&img, IMG_BINARY, 8, 8);
  OwnedSet set(AllocSetofimgstruct());
  ASSERT_EQ(AddImage(set.get(), &img), 0);
  EXPECT_EQ(SaveBmpImage((dir.path + "/no/such/folder/x.bmp").c_str(), set.get()), IMG_ERR_BMPWRITE);
  EXPECT_EQ(SaveBmpImage(nullptr, set.get()), IMG_ERR_BMPWRITE);
  // Here opening succeeds and only writing fails, possibly as late as the flush on closing; the
  // check is skipped where the device is absent.
  if (access("/dev/full", W_OK) == 0) {  // every write fails: the disk is full
    EXPECT_EQ(SaveBmpImage("/dev/full", set.get()), IMG_ERR_BMPWRITE);
  }
}
