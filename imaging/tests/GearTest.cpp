// The page-image object: loading every shared TIFF, polarity, round trips
// through rotation, cropping and saving, appending to multi-page files, the
// handle operations and their error codes.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "imaging/CGear.h"
#include "imaging/CScriptedGearDialogs.h"
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

// Pixel of a 1-bit image held by a page-image object: 1 paper, 0 ink.
int GearPx(const CGear& g, int x, int y) { return Px(g.m_pImage, x, y); }

// Counts directories with libtiff itself, so the page counts in these tests do not depend on the
// code under test. Returns -1 if the file can't be opened.
int TiffPages(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return -1;
  int n = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return n;
}

// Installs scripted dialogs for the scope of a test.
struct ScriptedDialogs : CScriptedGearDialogs {
  // The dialogs are registered for as long as this object lives. The destructor sets the
  // registration to null, so no later test reaches a dead object.
  ScriptedDialogs() { SetGearDialogs(this); }
  ~ScriptedDialogs() override { SetGearDialogs(nullptr); }
};

}  // namespace

TEST(Gear, EverySharedTiffIsLoadedOrRefusedCleanly) {
  DIR* d = opendir((std::string(ORKENNA_SHARED_TESTDATA) + "/tiff").c_str());
  ASSERT_NE(d, nullptr);
  int files = 0, loaded = 0;
  while (dirent* e = readdir(d)) {
    // Skips the "." and ".." entries along with hidden files.
    if (e->d_name[0] == '.') continue;
    std::string path = SharedTiffPath(e->d_name);
    ++files;
    CGear gear;
    // The odd start value shows that a failing NumberOfPages writes 0 rather than leaving the
    // variable alone.
    unsigned pages = 99;
    int n = CGear::NumberOfPages(path.c_str(), &pages);
    EXPECT_TRUE(n == 0 || n == -1 || n == -2040) << path << " " << n;
    if (n != 0) {
      EXPECT_EQ(pages, 0u) << path;
    }
    int r = gear.LoadImage(path.c_str(), 1, 0);
    // A file may be refused, but only with one of these codes, and m_nError must repeat the
    // returned value.
    EXPECT_TRUE(r == 0 || r == -1 || r == -2010) << path << " " << r;
    EXPECT_EQ(gear.m_nError, r);
    if (r == 0) {
      ++loaded;
      ASSERT_NE(gear.m_pImage, nullptr) << path;
      EXPECT_EQ(GetBitCount(gear.m_pImage), 1) << path;
      EXPECT_GE(ComputeBackgroundPercent(gear.m_pImage), 0.5) << path;  // paper is bit 1
      EXPECT_GE(pages, 1u) << path;
    } else {
      // After a refused load the object holds no image, so callers can test the pointer.
      EXPECT_EQ(gear.m_pImage, nullptr) << path;
    }
  }
  closedir(d);
  // These floors make the test fail if the directory is nearly empty or if almost every file is
  // refused, when the loop alone would pass.
  EXPECT_GT(files, 20);
  EXPECT_GT(loaded, 5);
}

TEST(Gear, LoadingErrors) {
  CGear gear;
  // Page numbers start at 1 and this file has two pages, so both 3 and 0 are out of range and give
  // -2006.
  EXPECT_EQ(gear.LoadImage(DataPath("multi-g4.tif").c_str(), 3, 0), -2006);
  EXPECT_EQ(gear.m_pImage, nullptr);
  EXPECT_EQ(gear.LoadImage(DataPath("multi-g4.tif").c_str(), 0, 0), -2006);
  // A file that exists but is no image gives -2010, while a missing file or a null path gives -1.
  EXPECT_EQ(gear.LoadImage(DataPath("README.md").c_str(), 1, 0), -2010);
  EXPECT_EQ(gear.m_nError, -2010);
  EXPECT_EQ(gear.LoadImage(DataPath("no-such-file.tif").c_str(), 1, 0), -1);
  EXPECT_EQ(gear.LoadImage(nullptr, 1, 0), -1);
  EXPECT_EQ(gear.LoadImage("/no/such.tif"), -1);

  // Starts at 7 so that the 0 after the refused file must have been written by the call.
  unsigned count = 7;
  EXPECT_EQ(CGear::NumberOfPages(DataPath("ramp-rle.bmp").c_str(), &count), -2040);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(CGear::NumberOfPages(DataPath("mixed.tif").c_str(), &count), 0);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(CGear::NumberOfPages(DataPath("text-im.bmp").c_str(), &count), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(CGear::NumberOfPages(DataPath("mixed.tif").c_str(), nullptr), -1);

  IMGSTRUCT** handle = nullptr;
  EXPECT_EQ(CGear::ImageLoad(DataPath("multi-g4.tif").c_str(), 2, &handle), 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetWidth(*handle), 71);
  // ImageDelete also sets the caller's pointer to null, which guards against using the handle
  // again.
  EXPECT_EQ(CGear::ImageDelete(handle), 0);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(CGear::ImageLoad(DataPath("multi-g4.tif").c_str(), 5, &handle), -2006);
  // ImageDelete refuses a handle without an image and does not release it, so the test deletes the
  // handle itself. If the pointer is null, delete does nothing.
  EXPECT_EQ(CGear::ImageDelete(handle), -1);  // an empty handle
  delete handle;
  EXPECT_EQ(CGear::ImageLoad("x", 1, nullptr), -1);
}

TEST(Gear, LoadedPagesHavePaperAsBitOne) {
  CGear gear;
  ASSERT_EQ(gear.LoadImage(DataPath("text-g4.tif").c_str(), 1, 0), 0);
  OwnedImg ref;
  // The PBM reference has the opposite polarity, hence the 1 - Px in the comparison below.
  ReadNetpbm(DataPath("text.pbm"), ref.get());  // 1 = black
  ASSERT_EQ(GetWidth(gear.m_pImage), GetWidth(ref.get()));
  for (int y = 0; y < GetHeight(ref.get()); ++y)
    for (int x = 0; x < GetWidth(ref.get()); ++x)
      ASSERT_EQ(GearPx(gear, x, y), 1 - Px(ref.get(), x, y)) << x << "," << y;
  // A fresh load shows the page at full size, so image and device rectangles are the same.
  EXPECT_EQ(gear.m_rcImage, CRect(0, 0, 71, 29));
  EXPECT_EQ(gear.m_rcDevice, CRect(0, 0, 71, 29));
  ASSERT_NE(gear.m_pDisplayImage, nullptr);
}

TEST(Gear, CorrectImageInvertsOnlyBelowHalf) {
  // 16 x 2: 32 counted bits. 16 ones stay; 15 ones are inverted.
  for (int ones : {16, 15}) {
    // The height comes first: this is 2 rows of 16 pixels. The loop below fills them in reading
    // order.
    IMGSTRUCT* img = NewImgBW(2, 16);
    for (int i = 0; i < ones; ++i) SetPx(img, i % 16, i / 16, 1);
    // The handle is the address of the local pointer, so img still names the current image even if
    // the call replaces it.
    IMGSTRUCT** h = &img;
    CGear::CorrectImage(h, nullptr);
    // This pixel is set in both cases. With 16 of 32 ones, exactly half, it stays 1; with 15 the
    // image is inverted and it becomes 0.
    EXPECT_EQ(Px(img, 0, 0), ones == 16 ? 1 : 0) << ones;
    RGBQUAD* pal = GetImgPalette(img);
    // The palette is the same in both cases, inverted or not, and is the reverse of the one
    // CreateEmpty gives.
    EXPECT_EQ(pal[0].rgbRed, 255);
    EXPECT_EQ(pal[1].rgbRed, 0);
    FreeImg(img);
  }
}

TEST(Gear, AskedThresholdComesFromTheDialogs) {
  ScriptedDialogs dialogs;
  CGear gear;
  dialogs.m_nThreshold = 0;  // nothing is darker than 0: a blank page
  // The last argument, 1, makes the load ask the dialogs for a threshold. The counter proves that
  // it was asked once.
  ASSERT_EQ(gear.LoadImage(DataPath("page-gray.tif").c_str(), 1, 1), 0);
  EXPECT_EQ(dialogs.m_nThresholdAsked, 1);
  EXPECT_TRUE(CGear::ImageIsBlank(gear.m_hImage));
  // Loading again into the same object replaces the blank page, so its pixels must now come from
  // the default threshold.
  ASSERT_EQ(gear.LoadImage(DataPath("page-gray.tif").c_str(), 1, 0), 0);
  EXPECT_EQ(dialogs.m_nThresholdAsked, 1);  // not asked without the flag
  EXPECT_FALSE(CGear::ImageIsBlank(gear.m_hImage));
}

// A page rotated by quarter turns, cropped and saved reads back as it was in
// memory, for a G4 page and a grey page.
TEST(Gear, RoundTripThroughRotationCropAndSave) {
  TempDir dir;
  for (const char* name : {"page-g4.tif", "page-gray.tif"}) {
    CGear gear;
    ASSERT_EQ(gear.LoadImage(DataPath(name).c_str(), 1, 0), 0) << name;
    int w = GetWidth(gear.m_pImage), h = GetHeight(gear.m_pImage);
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 100);
    // Holds the page as loaded, the reference for the rotations and the crop below.
    OwnedImg before;
    ASSERT_EQ(CopyImgstruct(before.get(), gear.m_pImage), 0);

    // Quarter 1 turns clockwise: (x, y) goes to (h - 1 - y, x).
    ASSERT_EQ(gear.RotateMultiple90(1), 0);
    ASSERT_EQ(GetWidth(gear.m_pImage), h);
    ASSERT_EQ(GetHeight(gear.m_pImage), w);
    EXPECT_EQ(gear.m_rcImage, CRect(0, 0, h, w));
    // With h = 100 the pixel (5, 7) must land on (100 - 1 - 7, 5) = (92, 5). The steps 7 and 5
    // sample the page instead of checking every pixel.
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 5)
        ASSERT_EQ(GearPx(gear, h - 1 - y, x), Px(before.get(), x, y)) << name << " " << x << "," << y;
    ASSERT_EQ(gear.RotateMultiple90(2), 0);
    // 1 + 2 + 1 makes four quarter turns, so each pixel must be back in its place.
    ASSERT_EQ(gear.RotateMultiple90(1), 0);  // a full turn
    EXPECT_TRUE(SamePixels(gear.m_pImage, before.get())) << name;
    // A count of 4 is refused rather than taken as a full turn, and the page must stay as it was.
    EXPECT_EQ(gear.RotateMultiple90(4), -1);
    EXPECT_TRUE(SamePixels(gear.m_pImage, before.get()));

    // Right and bottom are exclusive: 210 - 10 = 200 columns and 90 - 20 = 70 rows remain.
    AT_RECT crop{10, 20, 210, 90};
    ASSERT_EQ(CGear::Crop(gear.m_hImage, &crop), 0);
    // Crop is static and gets the handle alone, so it has no access to the object's rectangles.
    // CorrectSizes is called on the object afterwards.
    gear.CorrectSizes();
    ASSERT_EQ(GetWidth(gear.m_pImage), 200);
    ASSERT_EQ(GetHeight(gear.m_pImage), 70);
    // The crop's top left corner, (10, 20) in the old page, becomes the new origin.
    EXPECT_EQ(GearPx(gear, 0, 0), Px(before.get(), 10, 20));

    std::string out = dir.File(std::string("out-") + name);
    ASSERT_EQ(gear.SaveImage(out.c_str(), 4, 0), 0);
    CGear back;
    ASSERT_EQ(back.LoadImage(out.c_str(), 1, 0), 0);
    EXPECT_TRUE(SamePixels(back.m_pImage, gear.m_pImage)) << name;
    // Written over the same path with the append flag off, so page 1 of the file is the new one.
    ASSERT_EQ(gear.SaveImage(out.c_str(), 40, 0), 0);  // uncompressed
    ASSERT_EQ(back.LoadImage(out.c_str(), 1, 0), 0);
    EXPECT_TRUE(SamePixels(back.m_pImage, gear.m_pImage)) << name;
  }
}

TEST(Gear, CropClampsToTheImage) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(40, 30, 1), 0);
  // Every edge lies outside the 40 x 30 image and is pulled back to it, so nothing is cut off.
  AT_RECT big{-5, -5, 100, 100};
  ASSERT_EQ(CGear::Crop(gear.m_hImage, &big), 0);
  EXPECT_EQ(GetWidth(gear.m_pImage), 40);
  EXPECT_EQ(GetHeight(gear.m_pImage), 30);
  // Unlike the large rectangle, this one shares no pixel with the image, and clamping would leave
  // nothing.
  AT_RECT outside{50, 50, 60, 60};
  EXPECT_EQ(CGear::Crop(gear.m_hImage, &outside), -1);
  EXPECT_EQ(CGear::Crop(gear.m_hImage, nullptr), -1);
}

TEST(Gear, AppendKeepsTheEarlierPages) {
  TempDir dir;
  std::string multi = dir.File("multi.tif");
  // The test appends to a private copy, because the shared file must keep its two pages for the
  // other tests.
  WriteBytes(multi, ReadBytes(DataPath("multi-g4.tif")));
  ASSERT_EQ(TiffPages(multi), 2);
  // Read before the append, so the two old pages can be compared with what the rewritten file
  // holds.
  OwnedSet original(LoadMultipleImg(multi.c_str(), 0));
  ASSERT_NE(original.get(), nullptr);

  CGear gear;
  ASSERT_EQ(gear.LoadImage(DataPath("page-g4.tif").c_str(), 1, 0), 0);
  // The last argument, 1, asks for an append; with 0 the round trip test writes a new file.
  ASSERT_EQ(gear.SaveImage(multi.c_str(), 4, 1), 0);
  ASSERT_EQ(TiffPages(multi), 3);
  OwnedSet after(LoadMultipleImg(multi.c_str(), 0));
  ASSERT_EQ(GetNbImages(after.get()), 3);
  EXPECT_TRUE(SamePixels(after[0], original[0]));
  EXPECT_TRUE(SamePixels(after[1], original[1]));
  CGear third;
  ASSERT_EQ(third.LoadImage(multi.c_str(), 3, 0), 0);
  EXPECT_TRUE(SamePixels(third.m_pImage, gear.m_pImage));
  // Saving must not leave the object's own image in another depth or polarity.
  EXPECT_EQ(GetBitCount(gear.m_pImage), 1);  // the object keeps its image
  EXPECT_GE(ComputeBackgroundPercent(gear.m_pImage), 0.5);

  // Appending to a file that does not exist writes a one-page file.
  std::string fresh = dir.File("fresh.tif");
  ASSERT_EQ(gear.SaveImage(fresh.c_str(), 4, 1), 0);
  EXPECT_EQ(TiffPages(fresh), 1);
}

TEST(Gear, FailedAppendLeavesTheOldFileIntact) {
  TempDir dir;
  std::string multi = dir.File("multi.tif");
  WriteBytes(multi, ReadBytes(DataPath("multi-g4.tif")));
  // The whole file is kept as bytes, since equal pixels alone would not prove that the file was
  // left untouched.
  std::vector<BYTE> old = ReadBytes(multi);
  CGear gear;
  ASSERT_EQ(gear.LoadImage(DataPath("page-g4.tif").c_str(), 1, 0), 0);
  // The library refuses the compression code: nothing may be reported saved.
  EXPECT_EQ(gear.SaveImage(multi.c_str(), 12345, 1), -1);
  EXPECT_EQ(gear.m_nError, -1);
  EXPECT_EQ(ReadBytes(multi), old);
  DIR* d = opendir(dir.path.c_str());
  int entries = 0;
  while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
  closedir(d);
  EXPECT_EQ(entries, 1);  // no temporary file left behind
  EXPECT_EQ(gear.SaveImage(nullptr, 4, 1), -1);

  // The disk fills up while the new file is written: the write fails, the
  // failure is reported and the old file is still whole.
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered. It can be raised again up to the unchanged hard limit without
  // special rights.
  small.rlim_cur = 700;
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
  // signal ignored the write returns an error instead, and SaveImage can report it.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is stored and checked later, because limit and handler hold for the whole process
  // and should be restored before anything else writes a file.
  int r = gear.SaveImage(multi.c_str(), 4, 1);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ReadBytes(multi), old);
  EXPECT_EQ(TiffPages(multi), 2);
}

TEST(Gear, CreateCopyAndMerge) {
  CGear page;
  // Only the bit count differs from the next call: 8 bits are refused, 1 bit is accepted.
  EXPECT_EQ(page.CreateEmpty(20, 10, 8), -1);
  ASSERT_EQ(page.CreateEmpty(20, 10, 1), 0);
  EXPECT_TRUE(CGear::ImageIsBlank(page.m_hImage));
  EXPECT_EQ(GearPx(page, 3, 3), 1);
  EXPECT_EQ(GetImgPalette(page.m_pImage)[0].rgbRed, 0);
  EXPECT_EQ(GetImgPalette(page.m_pImage)[1].rgbRed, 255);

  CGear stamp;
  ASSERT_EQ(stamp.CreateEmpty(4, 2, 1), 0);
  SetPx(stamp.m_pImage, 0, 0, 0);  // one ink pixel, the rest paper
  CGear copy;
  ASSERT_EQ(copy.Copy(page), 0);
  // The block has the stamp's size and position, so every stamp pixel falls on ink and the two
  // merge modes give different results.
  EraseRectWith(copy.m_pImage, 5, 5, 4, 2, 0);  // an inked block under the stamp

  ASSERT_EQ(copy.MergeImage(stamp, POINT{5, 5}, 1), 0);  // ink only
  EXPECT_EQ(GearPx(copy, 5, 5), 0);
  EXPECT_EQ(GearPx(copy, 6, 5), 0);  // paper of the stamp leaves the ink
  // In this mode the stamp's paper is copied too, so (6, 5) turns from ink to paper while the
  // stamp's one ink pixel stays.
  ASSERT_EQ(copy.MergeImage(stamp, POINT{5, 5}, 10), 0);  // every pixel
  EXPECT_EQ(GearPx(copy, 6, 5), 1);
  EXPECT_EQ(GearPx(copy, 5, 5), 0);
  CGear empty;
  EXPECT_EQ(copy.MergeImage(empty, POINT{0, 0}, 10), -1);

  IMGSTRUCT** made = nullptr;
  // Height comes before width here, the other way round from CreateEmpty.
  ASSERT_EQ(CGear::ImageCreateDIB(3, 9, 1, nullptr, &made), 0);  // 3 rows of 9
  EXPECT_EQ(GetHeight(*made), 3);
  EXPECT_EQ(GetWidth(*made), 9);
  EXPECT_EQ(Px(*made, 0, 0), 1);  // a blank page
  IMGSTRUCT** fromDib = nullptr;
  // With a DIB pointer the zero sizes and depth do not matter; the width of 20 comes from the DIB.
  ASSERT_EQ(CGear::ImageCreateDIB(0, 0, 0, page.GetDIBPtr(), &fromDib), 0);
  EXPECT_EQ(GetWidth(*fromDib), 20);
  EXPECT_EQ(CGear::ImageDelete(made), 0);
  EXPECT_EQ(CGear::ImageDelete(fromDib), 0);
}

TEST(Gear, RasterRowsAreCheckedAndComplemented) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(20, 4, 1), 0);
  // Twenty 1-bit pixels fill two and a half bytes, and DIB rows are padded to four, so the buffer
  // covers a full row.
  unsigned char row[4] = {0xFF, 0x0F, 0xFF, 0xFF};
  ASSERT_EQ(CGear::DIBRasterSet(gear.m_hImage, 1, row), 0);
  // The call changes its input: passing the same buffer a second time would write the opposite
  // pixels.
  EXPECT_EQ(row[1], 0xF0);  // complemented in the caller's buffer
  EXPECT_EQ(GetLine(gear.m_pImage, 1)[1], 0xF0);
  unsigned char span[1] = {0x00};
  // Column 16 starts at byte 2 of the row, and the 8 pixels fill exactly that byte. The 0x00 is
  // complemented to 0xFF.
  ASSERT_EQ(CGear::DIBRasterSet(gear.m_hImage, 16, 3, 8, span), 0);
  EXPECT_EQ(GetLine(gear.m_pImage, 3)[2], 0xFF);

  // Outside the image, or no image: refused, nothing written.
  EXPECT_EQ(CGear::DIBRasterSet(gear.m_hImage, 4, row), -1);
  EXPECT_EQ(CGear::DIBRasterSet(gear.m_hImage, -1, row), -1);
  // The span would begin at column 24, beyond the width of 20, although row 0 exists.
  EXPECT_EQ(CGear::DIBRasterSet(gear.m_hImage, 24, 0, 16, span), -1);
  EXPECT_EQ(CGear::DIBRasterSet(gear.m_hImage, 0, 9, 8, span), -1);
  EXPECT_EQ(CGear::DIBRasterSet(nullptr, 0, row), -1);
  CGear none;
  EXPECT_EQ(CGear::DIBRasterSet(none.m_hImage, 0, row), -1);
}

TEST(Gear, DimensionsPaletteAndResolution) {
  CGear gear;
  SIZE size{};
  // ImageDimensions returns 1 for success and 0 for failure, unlike the calls that return 0 or -1.
  // The error code is in m_nError.
  EXPECT_EQ(gear.ImageDimensions(&size), 0);
  EXPECT_EQ(gear.m_nError, -1);
  ASSERT_EQ(gear.CreateEmpty(33, 17, 1), 0);
  EXPECT_EQ(gear.ImageDimensions(&size), 1);
  EXPECT_EQ(size.cx, 33);
  EXPECT_EQ(size.cy, 17);
  // RGB packs red into the low byte, while RGBQUAD stores blue first, so the parts are checked one
  // by one.
  EXPECT_EQ(gear.PaletteEntrySet(1, RGB(10, 20, 30)), 0);
  RGBQUAD e = GetImgPalette(gear.m_pImage)[1];
  EXPECT_EQ(e.rgbRed, 10);
  EXPECT_EQ(e.rgbGreen, 20);
  EXPECT_EQ(e.rgbBlue, 30);
  EXPECT_EQ(gear.PaletteEntrySet(2, 0), -1);  // a 1-bit image has two entries

  // The horizontal resolution is the fraction 600 / 2 and reads back reduced to 300 / 1.
  ASSERT_EQ(CGear::ImageResolutionSet(gear.m_hImage, 600, 2, 300, 1, 3), 0);
  unsigned xn, xd, yn, yd;
  int unit;
  ASSERT_EQ(CGear::ImageResolutionGet(gear.m_hImage, &xn, &xd, &yn, &yd, &unit), 0);
  EXPECT_EQ(xn, 300u);
  EXPECT_EQ(yn, 300u);
  EXPECT_EQ(xd, 1u);
  EXPECT_EQ(unit, 3);
  EXPECT_EQ(CGear::ImageResolutionSet(gear.m_hImage, 11811, 1, 11811, 1, 2), 0);
  // With unit 2 the value goes into the header's pixels per metre field unchanged.
  EXPECT_EQ(gear.m_pImage->bitmapInfo->bmiHeader.biXPelsPerMeter, 11811);
  // A zero denominator is refused, as the fraction could not be worked out.
  EXPECT_EQ(CGear::ImageResolutionSet(gear.m_hImage, 300, 0, 300, 1, 3), -1);
  // 300 / 0.0254 is about 11811.02. On the way back 11811 * 0.0254 is about 299.9994, which has to
  // be rounded, as cutting it would give 299.
  EXPECT_EQ(CGear::ConvertDPItoPPM(300), 11811);
  EXPECT_EQ(CGear::ConvertPPMtoDPI(11811), 300);
  EXPECT_EQ(gear.ConvertDIBToRuns(), 1);
}

TEST(Gear, ImageInfoFillsTheDialogFields) {
  ScriptedDialogs dialogs;
  CGear gear;
  // Here 0 means that nothing was shown, and the dialog counter must not move.
  EXPECT_EQ(gear.ImageInfo("/scans/page.tif", 3), 0);  // no image
  EXPECT_EQ(dialogs.m_nInfoShown, 0);
  ASSERT_EQ(gear.CreateEmpty(8, 8, 1), 0);
  EXPECT_EQ(gear.ImageInfo("/scans/set/page.one.tif", 3), 1);
  EXPECT_EQ(dialogs.m_pLastGear, &gear);
  EXPECT_STREQ(dialogs.m_lastInfo.folder, "/scans/set");
  // The name is split at its last dot, so "page.one" keeps the first one, and the extension is
  // turned into capitals.
  EXPECT_STREQ(dialogs.m_lastInfo.name, "page.one");
  EXPECT_STREQ(dialogs.m_lastInfo.extension, "TIF");
  EXPECT_EQ(dialogs.m_lastInfo.value, 3);
  // Without a folder in the path, both folder and name become "Untitled".
  EXPECT_EQ(gear.ImageInfo("page.tif", 0), 1);
  EXPECT_STREQ(dialogs.m_lastInfo.folder, "Untitled");
  EXPECT_STREQ(dialogs.m_lastInfo.name, "Untitled");
}

TEST(Gear, AnyAngleRotationByShearsKeepsTheSize) {
  CGear gear;
  ASSERT_EQ(gear.LoadImage(DataPath("page-g4.tif").c_str(), 1, 0), 0);
  // With 0 the page is rotated inside its own frame, so the width stays 300 and parts turned out
  // of the frame are lost.
  ASSERT_EQ(gear.RotateAnyAngle(10, 0), 0);
  EXPECT_EQ(GetWidth(gear.m_pImage), 300);
  EXPECT_EQ(GearPx(gear, 0, 0), 1);  // the corner came in as paper
  // This turns the already rotated page by another 10, and the frame grows to hold the turned
  // corners.
  ASSERT_EQ(gear.RotateAnyAngle(10, 1), 0);  // through the library: grows
  EXPECT_GT(GetWidth(gear.m_pImage), 300);
  // The area added around the page must be paper as well, or the share of ones could fall below
  // half.
  EXPECT_GE(ComputeBackgroundPercent(gear.m_pImage), 0.5);
}
