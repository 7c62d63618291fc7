// Page images of a part: finding a moved image beside its score, loading any
// depth at 1 bit with the ink kept as ink, the page count, the display copy
// at its physical size or fitted into the page, and the slot bookkeeping.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/drawing/CBitmap.h"
#include "imaging/CBmpMgr.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"
#include "platform/graphics/Image.h"
#include "score-model/structure/CAssociatedImage.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A folder of its own under the test's temporary folder, removed with what
// it holds.
struct Folder {
  std::string path;
  Folder() {
    std::string pattern = ::testing::TempDir() + "orkenna-pages-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    path = mkdtemp(buf.data()) != nullptr ? std::string(buf.data()) : std::string();
  }
  ~Folder() {
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::remove(it->c_str());
    ::rmdir(path.c_str());
  }
  std::string File(const std::string& name) {
    made.push_back(path + "/" + name);
    return made.back();
  }
  std::string Sub(const std::string& name) {
    std::string sub = File(name);
    ::mkdir(sub.c_str(), 0700);
    return sub;
  }
  CString Slash() const { return CString((path + "/").c_str()); }
  std::vector<std::string> made;
};

// A page of w x h pixels at dpi with an ink square over its second quarter
// in both directions; ink is black, or the grey level given, on white.
IMGSTRUCT* InkedPage(int type, int w, int h, int dpi, BYTE inkLevel = 0) {
  IMGSTRUCT* img = CreateImg();
  AllocImgstruct(img, h, w, type);
  int bytesPerPixel = type == IMG_COLOR24 ? 3 : 1;
  for (int y = 0; y < h; ++y) {
    BYTE* row = GetLine(img, y);
    for (int x = 0; x < w; ++x) {
      bool ink = x >= w / 4 && x < w / 2 && y >= h / 4 && y < h / 2;
      if (type == IMG_BINARY) {
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = ink ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      } else {
        for (int k = 0; k < bytesPerPixel; ++k) row[x * bytesPerPixel + k] = ink ? inkLevel : 255;
      }
    }
  }
  SetXres(img, dpi);
  SetYres(img, dpi);
  return img;
}

// Writes the pages as one file: a TIFF, or a BMP for a ".bmp" name.
void WritePages(const std::string& path, const std::vector<IMGSTRUCT*>& pages) {
  SETOFIMGSTRUCT* set = AllocSetofimgstruct();
  for (IMGSTRUCT* page : pages) {
    AddImage(set, page);
    std::free(page);  // the set holds a shell sharing the pixels
  }
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0)
    ASSERT_EQ(0, SaveBmpImage(path.c_str(), set));
  else
    ASSERT_EQ(0, SaveMultipleImg(path.c_str(), set, 1));
  FreeMultipleImg(set);
}

// Whether the loaded 1-bit rows have ink at (x, y), y from the top.
bool InkAt(const CAssociatedImagePage& page, int x, int y) {
  size_t rowSize = ((static_cast<size_t>(page.GetWidth()) + 31) / 32) * 4;
  size_t row = static_cast<size_t>(page.GetHeight() - 1 - y) * rowSize;
  return (page.GetPixels()[row + x / 8] & (0x80 >> (x % 8))) != 0;
}

struct DepthCase {
  const char* name;
  int type;
  const char* file;
  BYTE inkLevel;
  bool inkKept;  // the square is still ink at 1 bit
};

class PageImageDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(PageImageDepth, LoadsAtOneBit) {
  Folder folder;
  std::string path = folder.File(GetParam().file);
  WritePages(path, {InkedPage(GetParam().type, 64, 40, 300, GetParam().inkLevel)});
  CAssociatedImagePage page(path, 0);
  ASSERT_TRUE(page.Load(CString(), CString()));
  EXPECT_TRUE(page.IsLoaded());
  EXPECT_EQ(1, page.GetPageCount());
  EXPECT_EQ(64, page.GetWidth());
  EXPECT_EQ(40, page.GetHeight());
  // The image library keeps 39 pixels per metre for each dot per inch.
  EXPECT_DOUBLE_EQ(300 * 39 * 0.0254, page.GetResolution());
  EXPECT_EQ(static_cast<size_t>(8 * 40), page.GetPixels().size());
  // The same page in every depth: ink inside the square, paper around it.
  EXPECT_EQ(GetParam().inkKept, InkAt(page, 20, 12));
  EXPECT_FALSE(InkAt(page, 2, 2));
  EXPECT_FALSE(InkAt(page, 50, 30));
}

INSTANTIATE_TEST_SUITE_P(Depths, PageImageDepth,
                         testing::Values(DepthCase{"Bilevel", IMG_BINARY, "page.tif", 0, true},
                                         DepthCase{"Grey", IMG_GRAY, "page.tif", 0, true},
                                         DepthCase{"Colour", IMG_COLOR24, "page.bmp", 0, true},
                                         // Grey pages are cut at their own optimal level, colour
                                         // pages at the middle level: light ink survives only in
                                         // grey.
                                         DepthCase{"LightGrey", IMG_GRAY, "page.tif", 170, true},
                                         DepthCase{"LightColour", IMG_COLOR24, "page.bmp", 170, false}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST(PageImages, PagesTheLibraryCannotReduceOrPlaceAreHandledSoundly) {
  Folder folder;
  // A 16-level grey page is not loaded: its rows are never taken for 1-bit
  // ones.
  IMGSTRUCT* coarse = CreateImg();
  ASSERT_EQ(0, AllocImgstruct(coarse, 40, 64, IMG_GRAY4));
  std::string path = folder.File("levels.bmp");
  WritePages(path, {coarse});
  CAssociatedImagePage page(path, 0);
  EXPECT_FALSE(page.Load(CString(), CString()));
  EXPECT_FALSE(page.IsLoaded());
  EXPECT_EQ(1, page.GetPageCount());

  // A page without a resolution is fitted into its page like a coarse scan
  // (the fit does not divide by the resolution).
  std::string bare = folder.File("bare.bmp");
  WritePages(bare, {InkedPage(IMG_BINARY, 72, 36, 0)});
  CAssociatedImage images;
  ASSERT_TRUE(images.SetAssociation(0, bare, 0, CString(), CString()));
  EXPECT_EQ(0.0, images.GetPage(0)->GetResolution());
  CString error;
  CBitmap* bitmap = images.CreateZoomed(0, 10.0, 2 * 9144, 2 * 9144, error);
  ASSERT_NE(nullptr, bitmap);
  BITMAP info{};
  bitmap->GetBitmap(&info);
  EXPECT_EQ(1829, info.bmWidth);
  EXPECT_EQ(914, info.bmHeight);
  delete bitmap;
}

TEST(PageImages, MovedImagesAreFoundBesideTheScore) {
  Folder folder;
  // The score and its image were moved together: the stored path is gone,
  // the same file name lies in the score's folder.
  std::string beside = folder.File("scan.tif");
  WritePages(beside, {InkedPage(IMG_BINARY, 32, 32, 300)});
  CString score = CString((folder.path + "/Song.qvf").c_str());
  CAssociatedImagePage moved("/no/such/folder/scan.tif", 0);
  ASSERT_TRUE(moved.Load(folder.Slash(), score));
  EXPECT_EQ(beside, moved.GetPath());

  // Missing under both names: the first image file with the score's stem
  // (up to the first dot), the extension compared in any case.
  Folder renamed;
  WritePages(renamed.File("Other.tif"), {InkedPage(IMG_BINARY, 32, 32, 300)});
  WritePages(renamed.File("Song.txt"), {InkedPage(IMG_BINARY, 32, 32, 300)});
  std::string stemmed = renamed.File("Song.v2.TIFF");
  WritePages(stemmed, {InkedPage(IMG_BINARY, 32, 32, 300)});
  CAssociatedImagePage found("/no/such/folder/scan.tif", 0);
  ASSERT_TRUE(found.Load(renamed.Slash(), CString((renamed.path + "/Song.qvf").c_str())));
  EXPECT_EQ(stemmed, found.GetPath());

  // Without a folder only the stored path is tried.
  CAssociatedImagePage lost("/no/such/folder/scan.tif", 0);
  EXPECT_FALSE(lost.Load(CString(), score));
  EXPECT_FALSE(lost.IsLoaded());
  EXPECT_EQ("/no/such/folder/scan.tif", lost.GetPath());
  EXPECT_EQ(-1, lost.GetPageCount());
}

TEST(PageImages, APageBeyondTheFileIsNotLoadedButCounted) {
  Folder folder;
  std::string path = folder.File("two.tif");
  WritePages(path, {InkedPage(IMG_BINARY, 16, 16, 300), InkedPage(IMG_BINARY, 24, 16, 300)});
  CAssociatedImagePage second(path, 1);
  ASSERT_TRUE(second.Load(CString(), CString()));
  EXPECT_EQ(24, second.GetWidth());
  CAssociatedImagePage third(path, 2);
  EXPECT_FALSE(third.Load(CString(), CString()));
  EXPECT_EQ(2, third.GetPageCount());

  // A pipe or a folder named as the image is not opened: a pipe would wait
  // for a writer for ever.
  std::string pipe = folder.File("scan.fifo");
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  CAssociatedImagePage piped(pipe, 0);
  EXPECT_FALSE(piped.Load(CString(), CString()));
  EXPECT_EQ(-1, piped.GetPageCount());
  CAssociatedImagePage folderPage(folder.path, 0);
  EXPECT_FALSE(folderPage.Load(CString(), CString()));

  // A file that is not an image opens but does not load.
  std::string text = folder.File("notes.tif");
  FILE* file = std::fopen(text.c_str(), "wb");
  std::fputs("not an image", file);
  std::fclose(file);
  CAssociatedImagePage broken(text, 0);
  EXPECT_FALSE(broken.Load(CString(), CString()));
}

TEST(PageImages, DisplayCopyAtPhysicalSizeOrFittedIntoThePage) {
  Folder folder;
  std::string fine = folder.File("fine.tif");
  std::string coarse = folder.File("coarse.tif");
  WritePages(fine, {InkedPage(IMG_BINARY, 300, 150, 300)});
  WritePages(coarse, {InkedPage(IMG_BINARY, 72, 36, 72)});
  CAssociatedImage images;
  ASSERT_TRUE(images.SetAssociation(0, fine, 0, CString(), CString()));
  ASSERT_TRUE(images.SetAssociation(1, coarse, 0, CString(), CString()));
  const int twoInches = 2 * 9144;
  const double zoom = 10.0;  // 10 pixels for every 100 layout units
  CString error;
  struct Expect {
    int slot, width, height;
  } cases[] = {
      // One inch by half an inch at the 297.18 dots per inch the image
      // library gives back for 300: 923 x 461.5 pixels.
      {0, 923, 462},
      // One inch at 72 dots per inch would be 914 pixels; fitted into the two
      // inch page it fills the width.
      {1, 1829, 914},
  };
  for (const Expect& c : cases) {
    CBitmap* bitmap = images.CreateZoomed(c.slot, zoom, twoInches, twoInches, error);
    ASSERT_NE(nullptr, bitmap) << c.slot;
    BITMAP info{};
    bitmap->GetBitmap(&info);
    EXPECT_EQ(c.width, info.bmWidth) << c.slot;
    EXPECT_EQ(c.height, info.bmHeight) << c.slot;
    // Ink drawn black and opaque inside the square, paper transparent.
    const BYTE* ink = bitmap->m_pPixels + (static_cast<size_t>(info.bmHeight) * 3 / 8 * info.bmWidth + info.bmWidth * 3 / 8) * 4;
    const BYTE* paper = bitmap->m_pPixels + (static_cast<size_t>(info.bmHeight) / 8 * info.bmWidth + info.bmWidth / 8) * 4;
    EXPECT_LT(ink[0] + ink[1] + ink[2], 100) << c.slot;
    EXPECT_EQ(255, ink[3]) << c.slot;
    EXPECT_EQ(0, paper[3]) << c.slot;
    if (const char* dir = getenv("ORKENNA_RENDER_DIR"))
      plat::WritePng(std::string(dir) + "/page-image-" + std::to_string(c.slot) + ".png", bitmap->m_pPixels,
                     info.bmWidth, info.bmHeight, static_cast<size_t>(info.bmWidth) * 4);
    delete bitmap;
  }

  // Not loaded: no bitmap, the message names the file and the 1-based page.
  images.SetAssociation(2, "/no/such/scan.tif", 2, CString(), CString());
  EXPECT_EQ(nullptr, images.CreateZoomed(2, zoom, twoInches, twoInches, error));
  EXPECT_STREQ("The page image /no/such/scan.tif (page 3) could not be loaded.", error.GetString());
  // Empty and outside slots give nothing and leave the message alone.
  EXPECT_EQ(nullptr, images.CreateZoomed(7, zoom, twoInches, twoInches, error));
  EXPECT_STREQ("The page image /no/such/scan.tif (page 3) could not be loaded.", error.GetString());
}

TEST(PageImages, SlotsValidityListsAndMerging) {
  Folder folder;
  std::string path = folder.File("scan.tif");
  WritePages(path, {InkedPage(IMG_BINARY, 16, 16, 300), InkedPage(IMG_BINARY, 16, 16, 300)});
  CAssociatedImage images;
  EXPECT_TRUE(images.ValidateImages());
  EXPECT_FALSE(images.HasAnyValidImage());
  // Clearing slot 5 of an empty vector still makes the six slots.
  EXPECT_TRUE(images.SetAssociation(5, "", 0, CString(), CString()));
  EXPECT_EQ(6, images.GetCount());
  EXPECT_TRUE(images.SetAssociation(1, path, 1, CString(), CString()));
  EXPECT_TRUE(images.ValidateImages());
  EXPECT_TRUE(images.HasAnyValidImage());
  EXPECT_FALSE(images.SetAssociation(3, "/no/such/scan.tif", 0, CString(), CString()));
  EXPECT_FALSE(images.ValidateImages());
  EXPECT_TRUE(images.HasAnyValidImage());

  std::vector<CBitmap*> cache(2, nullptr);
  images.CreateEmptyZoomed(cache);
  EXPECT_EQ(std::vector<CBitmap*>(6, nullptr), cache);

  CImgList list;
  images.EnumerateImageFiles(&list, 4);
  ASSERT_EQ(6u, list.size());
  EXPECT_EQ(path, list[1].m_strPath);
  EXPECT_EQ(2, list[1].m_nImagePage);  // 1-based
  EXPECT_EQ(2, list[1].m_nPageCount);
  EXPECT_EQ(4, list[1].m_nPart);
  EXPECT_EQ(1, list[1].m_nPage);
  EXPECT_EQ(-1, list[3].m_nPageCount);  // never opened
  EXPECT_EQ("", list[0].m_strPath);
  EXPECT_EQ(0, list[0].m_nImagePage);
  EXPECT_EQ(0, list[0].m_nPageCount);

  // Merging pages: the other's slots come after this part's and change
  // owner; the other keeps empty slots.
  CAssociatedImage more;
  more.SetAssociation(0, path, 0, CString(), CString());
  const CAssociatedImagePage* moved = more.GetPage(0);
  images.AddDataFrom(&more);
  EXPECT_EQ(7, images.GetCount());
  EXPECT_EQ(moved, images.GetPage(6));
  EXPECT_EQ(nullptr, more.GetPage(0));
}

TEST(PageImages, ReadingAPartRecordFindsTheImagesBesideTheScoreFile) {
  Folder folder;
  std::string image = folder.File("scan.tif");
  WritePages(image, {InkedPage(IMG_BINARY, 16, 16, 300)});
  CAssociatedImage written;
  written.SetAssociation(0, "/old/place/scan.tif", 0, CString(), CString());
  std::string scoreFile = folder.File("Song.qvf");
  CQVFSaver saver{CString(scoreFile.c_str())};
  written.Save(saver);
  ASSERT_EQ(1, saver.SaveToDisk());

  CQVFLoader loader(CString(scoreFile.c_str()), nullptr);
  ASSERT_NE(0, loader.LoadFromDisk());
  CAssociatedImage read;
  read.Load(loader);
  ASSERT_EQ(1, read.GetCount());
  EXPECT_TRUE(read.GetPage(0)->IsLoaded());
  EXPECT_EQ(image, read.GetPage(0)->GetPath());
  EXPECT_TRUE(read.ValidateImages());
}

TEST(PageImages, TheScoreAsksEveryPart) {
  Folder folder;
  std::string path = folder.File("scan.tif");
  WritePages(path, {InkedPage(IMG_BINARY, 16, 16, 300)});
  CScore score;
  score.AddPart(new CPart(1));
  score.AddPart(new CPart(2));
  EXPECT_TRUE(score.ValidateImages());
  EXPECT_FALSE(score.HasAnyValidAssociation());
  score.AssociateImage(1, 2, path.c_str(), 1);
  score.AssociateImage(0, 0, "/no/such/scan.tif", 1);
  EXPECT_FALSE(score.ValidateImages());
  EXPECT_TRUE(score.HasAnyValidAssociation());
  std::vector<std::vector<CBitmap*>> cache;
  score.CreateEmptyZoomedImages(cache);
  ASSERT_EQ(2u, cache.size());
  EXPECT_EQ(1u, cache[0].size());
  EXPECT_EQ(3u, cache[1].size());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
