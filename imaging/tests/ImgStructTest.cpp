// Image records, image sets, packed DIBs and the library's error reporting.
#include <cmath>

#include "framework/foundation/Win32Memory.h"
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

// Checks the image library through its own calls, moving from single records to sets, then to
// packed DIBs, then to the error and warning handlers. Records mostly live in OwnedImg, whose
// destructor frees the pixel block, and sets in OwnedSet; a bare IMGSTRUCT appears where a set is
// to take over its block, so it isn't freed again. Typical tests fill a tiny grey or 1-bit image
// with known values, make one change and read the pixels back with Px. The handler tests alter
// settings shared by the whole process and put them back before they end.
TEST(ImgStruct, RowSizeAndPaletteOfEveryType) {
  // Rows are padded to a multiple of 4 bytes: 33 one-bit pixels need 5 bytes and take 8, and 3
  // pixels of 24 bits need 9 and take 12. The 24- and 32-bit types carry no palette, hence 0
  // entries.
  struct Case {
    int type, width, bitCount, rowSize, entries;
  } cases[] = {
      {IMG_BINARY, 1, 1, 4, 2},  {IMG_BINARY, 33, 1, 8, 2},   {IMG_GRAY, 5, 8, 8, 256},
      {IMG_COLOR24, 3, 24, 12, 0}, {IMG_PALETTE, 4, 8, 4, 256}, {IMG_GRAY4, 9, 4, 8, 16},
      {IMG_COLOR32, 3, 32, 12, 0}, {IMG_GRAY16, 3, 16, 8, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    OwnedImg img;
    // AllocImgstruct takes the height before the width, so this is 7 rows of c.width columns.
    ASSERT_EQ(AllocImgstruct(img.get(), 7, c.width, c.type), 0);
    EXPECT_EQ(GetBitCount(img.get()), c.bitCount);
    EXPECT_EQ(GetRowSize(img.get()), (DWORD)c.rowSize);
    EXPECT_EQ(img.img.bitmapInfo->bmiHeader.biClrUsed, (DWORD)c.entries);
    // The pixels follow the 40-byte header and 4 bytes per palette entry in the same block; an
    // 8-bit image has them at 40 + 1024 = 1064.
    EXPECT_EQ(img.img.bits, (BYTE*)img.img.bitmapInfo + 40 + 4 * c.entries);
    // Rows are stored bottom up, so the top one is the last of the 7 and starts 6 row sizes after
    // bits.
    EXPECT_EQ(img.img.topLine, img.img.bits + 6 * c.rowSize);
    EXPECT_EQ(GetImgBitmapSize(img.get()), (DWORD)(7 * c.rowSize));
    // A type-3 image is created with the grey ramp and so reports type 1.
    EXPECT_EQ(GetType(img.get()), c.type == IMG_PALETTE ? IMG_GRAY : c.type);
  }
}

TEST(ImgStruct, NewImageHeaderPaletteAndResolution) {
  OwnedImg img;
  ASSERT_EQ(AllocImgstruct(img.get(), 100, 50, IMG_BINARY), 0);
  // A reference into the live header, so the SetXres calls below show through it without fetching
  // it again.
  const BITMAPINFOHEADER& h = img.img.bitmapInfo->bmiHeader;
  EXPECT_EQ(h.biWidth, 50);
  EXPECT_EQ(h.biHeight, 100);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biXPelsPerMeter, 7800);
  // GetXres works with 39 dots per metre for one dot per inch: 7800 / 39 = 200. In the other
  // direction SetXres(300) stores 300 * 39 = 11700.
  EXPECT_EQ(GetXres(img.get()), 200);
  RGBQUAD* pal = GetImgPalette(img.get());
  // A new type-0 image has white as entry 0 and black as entry 1, so a set bit is ink.
  EXPECT_EQ(GetRed(pal, 0), 255);
  EXPECT_EQ(GetBlue(pal, 0), 255);
  EXPECT_EQ(GetGreen(pal, 1), 0);
  // 50 one-bit pixels take 7 bytes, padded to 8. Going down one line means going back 8 bytes in
  // memory, which is why the line offset is negative.
  EXPECT_EQ(GetLine(img.get(), 3), img.img.topLine - 3 * 8);
  EXPECT_EQ(GetLineOffset(img.get()), -8);
  EXPECT_EQ(img.img.userWord, 0u);
  EXPECT_EQ(img.img.angle, 0.0);

  SetXres(img.get(), 300);
  EXPECT_EQ(h.biXPelsPerMeter, 11700);
  EXPECT_EQ(GetXres(img.get()), 300);
  // With 100 dots per inch down the page, 300 across doesn't count as a low-resolution fax, while
  // 200 across does.
  SetYres(img.get(), 100);
  EXPECT_EQ(LowResFax(img.get()), 0);
  SetXres(img.get(), 200);
  EXPECT_EQ(LowResFax(img.get()), 1);
}

TEST(ImgStruct, UnknownTypesAndImpossibleSizesAreRefused) {
  IMGSTRUCT img{};
  EXPECT_EQ(AllocImgstruct(&img, 10, 10, 5), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(AllocImgstruct(&img, 10, 10, 8), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(img.bitmapInfo, nullptr);
  // Larger than the header's 32-bit image size: refused without allocating.
  EXPECT_EQ(AllocImgstruct(&img, 70000, 70000, IMG_COLOR32), IMG_ERR_MEMORY);
  // No rows at all gives the same code as a size too large, not the code for an unknown type.
  EXPECT_EQ(AllocImgstruct(&img, 0, 10, IMG_BINARY), IMG_ERR_MEMORY);
  EXPECT_EQ(img.bitmapInfo, nullptr);
  EXPECT_EQ(GetType(&img), IMG_ERR_UNSUPPORTED);
  // No allocation succeeded, so bitmapInfo is still null; freeing such a record has to be
  // harmless.
  FreeImgstruct(&img);
}

TEST(ImgStruct, GreyPaletteDecidesBetweenTypesOneAndThree) {
  OwnedImg img;
  MakeImg(img.get(), IMG_GRAY, 4, 4);
  EXPECT_EQ(GetType(img.get()), IMG_GRAY);
  // Both types have 8 bits, so only the palette tells them apart. Entry 77 now has green 78 beside
  // red and blue 77, and this single step off the ramp is enough for type 3.
  SetGreen(GetImgPalette(img.get()), 77, 78);
  EXPECT_EQ(GetType(img.get()), IMG_PALETTE);
}

TEST(ImgStruct, CopyIsDeepAndRoundsTheResolution) {
  OwnedImg src;
  MakeImg(src.get(), IMG_GRAY, 5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) SetPx(src.get(), x, y, x * 10 + y);
  // The copy passes resolutions through whole dots per inch at 39 per metre: 11811 / 39 gives 302,
  // stored as 302 * 39 = 11778, and 7874 / 39 gives 201, stored as 7839.
  SetXres_DPM(src.get(), 11811);
  SetYres_DPM(src.get(), 7874);
  src.img.userWord = 42;
  src.img.originX = 1.5;
  src.img.originY = -2;
  src.img.angle = 0.25;
  SetImgColor(GetImgPalette(src.get()), 3, 9, 8, 7);  // a palette image now

  OwnedImg dst;
  ASSERT_EQ(CopyImgstruct(dst.get(), src.get()), 0);
  EXPECT_NE(dst.img.bits, src.img.bits);
  EXPECT_TRUE(SamePixels(dst.get(), src.get()));
  EXPECT_EQ(dst.img.bitmapInfo->bmiHeader.biXPelsPerMeter, 11778);
  EXPECT_EQ(dst.img.bitmapInfo->bmiHeader.biYPelsPerMeter, 7839);
  EXPECT_EQ(GetType(dst.get()), IMG_PALETTE);
  BYTE r, g, b;
  GetImgColor(GetImgPalette(dst.get()), 3, &r, &g, &b);
  EXPECT_EQ(r, 9);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(dst.img.userWord, 42u);
  EXPECT_EQ(dst.img.originY, -2);
  EXPECT_EQ(dst.img.angle, 0.25);
}

TEST(ImgStruct, ReAllocKeepsTheTopRows) {
  OwnedImg img;
  MakeImg(img.get(), IMG_GRAY, 3, 5);
  for (int y = 0; y < 5; ++y) SetPx(img.get(), 0, y, 100 + y);
  // Asking for the height the image already has must succeed and lose nothing.
  ASSERT_EQ(ReAllocImgstruct(img.get(), 5), 0);
  // With rows stored bottom up, the top rows lie at the end of the block. Shrinking must therefore
  // move them, as cutting the tail off would drop rows 0 and 1 instead of 3 and 4.
  ASSERT_EQ(ReAllocImgstruct(img.get(), 3), 0);
  ASSERT_EQ(GetHeight(img.get()), 3);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Px(img.get(), 0, y), 100 + y);
  ASSERT_EQ(ReAllocImgstruct(img.get(), 8), 0);
  ASSERT_EQ(GetHeight(img.get()), 8);
  EXPECT_EQ(img.img.bitmapInfo->bmiHeader.biSizeImage, 8 * GetRowSize(img.get()));
  // Only the three rows that existed before are checked; the content of the five added below them
  // is left open.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Px(img.get(), 0, y), 100 + y);
}

TEST(ImgStruct, InvertBilevelGreyAndOthers) {
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 13, 2);
  SetPx(bw.get(), 12, 1, 1);
  ASSERT_EQ(Invert(bw.get()), 0);
  EXPECT_EQ(Px(bw.get(), 12, 1), 0);
  EXPECT_EQ(Px(bw.get(), 0, 0), 1);
  // 13 pixels use 2 of the row's 4 bytes, so byte 3 is pure padding.
  EXPECT_EQ(GetLine(bw.get(), 0)[3], 0xFF);  // the padding bytes too

  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 3, 1, 40);
  ASSERT_EQ(Invert(grey.get()), 0);
  EXPECT_EQ(Px(grey.get(), 2, 0), 215);

  OwnedImg colour;
  MakeImg(colour.get(), IMG_COLOR24, 2, 1, 7);
  WarningLog log;
  EXPECT_EQ(Invert(colour.get()), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(log.Has("Invert: Image type not handled"));
  // InvertImg answers 0 for the 24-bit image that Invert refuses, and leaves its bytes as they
  // were.
  EXPECT_EQ(InvertImg(colour.get()), 0);
  EXPECT_EQ(GetLine(colour.get(), 0)[0], 7);
}

TEST(ImgStruct, RGBToBGRSwapsEveryPixel) {
  OwnedImg img;
  MakeImg(img.get(), IMG_COLOR24, 2, 2);
  BYTE* p = GetLine(img.get(), 1);
  // Bytes 3 to 5 are the second pixel of the row; its outer two bytes trade places and the middle
  // one stays.
  p[3] = 1;
  p[5] = 3;
  RGBToBGR(img.get());
  EXPECT_EQ(p[3], 3);
  EXPECT_EQ(p[5], 1);
}

// --- Sets

namespace {

// The set takes over the pixel block in AddImage, so the local record is dropped without being
// freed.
void AddGrey(SETOFIMGSTRUCT* set, BYTE level) {
  IMGSTRUCT img{};
  ASSERT_EQ(AllocImgstruct(&img, 2, 2, IMG_GRAY), 0);
  std::memset(img.bits, level, GetImgBitmapSize(&img));
  ASSERT_EQ(AddImage(set, &img), 0);
}

// One pixel identifies an image here, because AddGrey gives all its pixels the same level.
int Level(SETOFIMGSTRUCT* set, int i) { return Px(GetImage(set, i), 0, 0); }

}  // namespace

TEST(ImageSet, GrowsBy128Slots) {
  OwnedSet set(AllocSetofimgstruct());
  EXPECT_EQ(set.p->capacity, 0u);
  AddGrey(set.get(), 1);
  EXPECT_EQ(set.p->capacity, 128u);
  for (int i = 1; i < 128; ++i) AddGrey(set.get(), 1);
  EXPECT_EQ(set.p->capacity, 128u);
  // The 129th image is the first that doesn't fit, and one more step of 128 slots is added.
  AddGrey(set.get(), 1);
  EXPECT_EQ(set.p->capacity, 256u);
  EXPECT_EQ(GetNbImages(set.get()), 129);
}

TEST(ImageSet, InsertDeleteSwapReplace) {
  OwnedSet set(CreateMultipleImg());
  AddGrey(set.get(), 10);
  AddGrey(set.get(), 30);
  IMGSTRUCT img{};
  ASSERT_EQ(AllocImgstruct(&img, 2, 2, IMG_GRAY), 0);
  std::memset(img.bits, 20, GetImgBitmapSize(&img));
  ASSERT_EQ(InsertImage(set.get(), 1, &img), 0);
  EXPECT_EQ(Level(set.get(), 0), 10);
  EXPECT_EQ(Level(set.get(), 1), 20);
  EXPECT_EQ(Level(set.get(), 2), 30);
  // The levels go from 10, 20, 30 to 30, 20, 10; deleting the middle one then leaves 30, 10.
  SwapImages(set.get(), 0, 2);
  EXPECT_EQ(Level(set.get(), 0), 30);
  DelImage(set.get(), 1);
  ASSERT_EQ(GetNbImages(set.get()), 2);
  EXPECT_EQ(Level(set.get(), 1), 10);
  // ReplaceImage stores this very record rather than a copy, as the pointer comparison below
  // shows. It must come from the heap and belongs to the set afterwards.
  IMGSTRUCT* replacement = CreateImg();
  ASSERT_EQ(AllocImgstruct(replacement, 1, 1, IMG_GRAY), 0);
  GetLine(replacement, 0)[0] = 99;
  ASSERT_EQ(ReplaceImage(set.get(), 0, replacement), 0);
  EXPECT_EQ(GetImage(set.get(), 0), replacement);
  EXPECT_EQ(Level(set.get(), 0), 99);
}

TEST(ImageSet, MovedImageOutlivesItsSource) {
  OwnedSet dst(AllocSetofimgstruct());
  SETOFIMGSTRUCT* src = AllocSetofimgstruct();
  AddGrey(src, 5);
  AddGrey(src, 6);
  AddGrey(dst.get(), 1);
  // Takes image 1 of src (level 6) to the front of dst. The remaining image (level 5) is then
  // appended, giving 6, 1, 5.
  ASSERT_EQ(MoveImageAt(dst.get(), 0, src, 1), 0);
  ASSERT_EQ(MoveImage(dst.get(), src, 0), 0);
  EXPECT_EQ(GetNbImages(src), 0);
  // Freed before the moved images are read, so a block still owned by src would show up as damage
  // below.
  FreeSetofimgstruct(src);
  ASSERT_EQ(GetNbImages(dst.get()), 3);
  EXPECT_EQ(Level(dst.get(), 0), 6);
  EXPECT_EQ(Level(dst.get(), 1), 1);
  EXPECT_EQ(Level(dst.get(), 2), 5);
}

TEST(ImageSet, LinksShareAndCopiesDoNot) {
  OwnedSet set(AllocSetofimgstruct());
  AddGrey(set.get(), 7);
  AddGrey(set.get(), 8);
  SETOFIMGSTRUCT* links = AllocSetofimgstruct();
  // The link to image 1 goes in first and the link to image 0 is then put before it, so both sets
  // end up in the same order.
  ASSERT_EQ(CopyImageTo(links, set.get(), 1), 0);
  ASSERT_EQ(CopyImageAt(links, 0, set.get(), 0), 0);
  EXPECT_EQ(GetImage(links, 0)->bits, GetImage(set.get(), 0)->bits);
  FreeSetofimgstructLinks(links);  // the pixel blocks stay with the set

  OwnedSet copy(CopySetofimgstruct(set.get()));
  ASSERT_NE(copy.p, nullptr);
  // A copied set gets room for its 2 images plus 128 free slots.
  EXPECT_EQ(copy.p->capacity, 130u);
  EXPECT_NE(GetImage(copy.get(), 1)->bits, GetImage(set.get(), 1)->bits);
  EXPECT_EQ(Level(copy.get(), 1), 8);
  EXPECT_EQ(Level(set.get(), 0), 7);
}

// --- Packed DIBs

namespace {

// A packed 1-bit DIB of 8 x 2 pixels with the given palette, its top row
// 0xF0 and bottom row 0x0F.
HLOCAL MakeDib1(BYTE entry0, BYTE entry1, LONG pelsPerMetre, SIZE_T cut = 0) {
  // A 40-byte header, two palette entries of 4 bytes and two rows of 4 bytes: 56 bytes in all.
  SIZE_T size = 40 + 8 + 8;
  HLOCAL h = LocalAlloc(LHND, size - cut);
  BYTE* p = (BYTE*)LocalLock(h);
  BITMAPINFOHEADER hdr{};
  hdr.biSize = 40;
  hdr.biWidth = 8;
  hdr.biHeight = 2;
  hdr.biPlanes = 1;
  hdr.biBitCount = 1;
  hdr.biXPelsPerMeter = hdr.biYPelsPerMeter = pelsPerMetre;
  std::memcpy(p, &hdr, 40);
  std::memset(p + 40, entry0, 3);
  std::memset(p + 44, entry1, 3);
  // With 4 bytes cut off, the second row would be written past the end of the block, so both rows
  // are left out.
  if (!cut) {
    p[48] = 0x0F;  // bottom row first
    p[52] = 0xF0;
  }
  LocalUnlock(h);
  return h;
}

}  // namespace

TEST(Dib, BilevelPolarityFollowsThePalette) {
  struct Case {
    BYTE entry0, entry1;
    int topLeft;
  } cases[] = {{0, 255, 0}, {255, 0, 1}};  // black, white is inverted; white, black kept
  for (const Case& c : cases) {
    HLOCAL h = MakeDib1(c.entry0, c.entry1, 11811);
    OwnedImg img;
    ASSERT_EQ(DIBToIMGSTRUCT(h, img.get()), 0);
    EXPECT_EQ(GetType(img.get()), IMG_BINARY);
    EXPECT_EQ(Px(img.get(), 0, 0), c.topLeft);
    // The set bits are the left half of the top row and the right half of the bottom row. Checking
    // one in each row proves the row order as well as the polarity.
    EXPECT_EQ(Px(img.get(), 7, 1), c.topLeft);
    EXPECT_EQ(GetXres(img.get()), 300);  // 11811 / 39.37 rounded
    LocalFree(h);
  }
}

TEST(Dib, BadDibsAreRefused) {
  // Leaves 52 bytes where the header calls for 56.
  HLOCAL truncated = MakeDib1(255, 0, 7874, 4);
  EXPECT_EQ(DIBToIMG(truncated), nullptr);
  LocalFree(truncated);
  HLOCAL deep = MakeDib1(255, 0, 7874);
  ((BITMAPINFOHEADER*)LocalLock(deep))->biBitCount = 16;
  EXPECT_EQ(DIBToIMG(deep), nullptr);
  ((BITMAPINFOHEADER*)LocalLock(deep))->biBitCount = 1;
  OwnedSet set(AllocSetofimgstruct());
  // The handle refused at 16 bits is accepted once the depth is 1 again, so the refusal neither
  // freed nor altered it. AddDIB leaves it to the caller too, who frees it below.
  EXPECT_EQ(AddDIB(set.get(), deep), 0);
  EXPECT_EQ(GetNbImages(set.get()), 1);
  LocalFree(deep);
  EXPECT_EQ(AddDIB(set.get(), nullptr), IMG_ERR_MEMORY);
}

TEST(Dib, DibToImgTakesTheResolutionRawAndInvertsDarkFirstPalettes) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD pal[256];
  } dib{};
  dib.h.biSize = 40;
  dib.h.biWidth = 4;
  dib.h.biHeight = 1;
  dib.h.biBitCount = 8;
  dib.h.biXPelsPerMeter = 11811;
  for (int i = 0; i < 256; ++i) dib.pal[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  BYTE bits[4] = {0, 10, 200, 255};
  HeapImg img(DibToImg((BITMAPINFO*)&dib, dib.pal, bits));
  ASSERT_NE(img.p, nullptr);
  EXPECT_EQ(img->bitmapInfo->bmiHeader.biXPelsPerMeter, 11811);
  // The raw value is kept, and 11811 / 39 is cut to 302. DIBToIMGSTRUCT converts by 39.37 instead
  // and reports 300 for the same DIB.
  EXPECT_EQ(GetXres(img.get()), 302);
  EXPECT_EQ(Px(img.get(), 1, 0), 245);  // entry 0 darker: inverted
  HeapImg plain(DibToImg((BITMAPINFO*)&dib, nullptr, bits));
  EXPECT_EQ(Px(plain.get(), 1, 0), 10);
  dib.h.biBitCount = 2;
  EXPECT_EQ(DibToImg((BITMAPINFO*)&dib, nullptr, bits), nullptr);

  dib.h.biBitCount = 8;
  IMGSTRUCT* view = DIBToIMG_NoOwner((BITMAPINFO*)&dib);
  ASSERT_NE(view, nullptr);
  // The view points straight after the header and 256 entries. No pixels exist there in this
  // struct, so only the address may be compared, not read.
  EXPECT_EQ(view->bits, (BYTE*)&dib + 40 + 1024);
  EXPECT_EQ(GetWidth(view), 4);
  // The DIB is on the stack, so the record has to be freed by the call that leaves the block
  // alone.
  FreeImg_NoOwner(view);
}

// --- Errors and warnings

namespace {
// A handler is a plain function pointer and can't capture a local, so the module name is passed
// out through this variable.
std::string s_lastModule;
void RecordingErrorHandler(const char* module, const char*, va_list) { s_lastModule = module ? module : ""; }
}  // namespace

TEST(ImgErrors, DefaultErrorHandlerReportsAndReturns) {
  // Out of memory in the set operations reaches the default handler: it must
  // write its message and come back, so that the caller gets its -1.
  testing::internal::CaptureStderr();
  Error("AddImage", "Out of memory");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "AddImage: Out of memory.\n");

  IMGERRORHANDLER previous = SetErrorHandler(RecordingErrorHandler);
  EXPECT_EQ(previous, DefaultErrorHandler);
  Error("PutInShell", "Out of memory");
  EXPECT_EQ(s_lastModule, "PutInShell");
  // OCRSetErrorHandler works on the same handler as SetErrorHandler: it returns the recording one
  // and puts the default back for later tests.
  EXPECT_EQ(OCRSetErrorHandler(previous), RecordingErrorHandler);
}

TEST(ImgErrors, WarningsHonourTheVerboseLevel) {
  WarningLog log(1);
  // A warning gets through only when its level is no higher than the verbose level, so level 2 is
  // dropped at 1.
  Warning("M", 2, "notice %d", 1);
  EXPECT_TRUE(WarningLog::Lines().empty());
  Warning("M", 1, "refusal %d", 2);
  EXPECT_TRUE(log.Has("M: refusal 2"));
  VerboseMode(3);
  Warning("M", 3, "trace");
  EXPECT_TRUE(log.Has("M: trace"));
}
