// The page-image editor: its document (opening up to 32 pages and refusing
// what it cannot read, undo and redo around page deletion, cropping,
// rotation, deskew, save formats and saving through a new file) and, in the
// running application, opening TIFF and PDF files into its window, drawing
// the page, zooming and editing with the mouse and keys. The window's
// picture goes to image-window.png in the build folder, its print to
// image-window-print.pdf.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CImageDoc.h"
#include "app/CImageView.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/windows/CMenu.h"
#include "platform/menus/Menu.h"
#include "image-tools/PDFtoTiff.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/ControlScript.h"
#include "platform/windows/PrintSession.h"
#include "platform/windows/View.h"

namespace {

namespace fs = std::filesystem;
using test_support::pumpUntil;

// Reads the whole file in binary mode, so that not one byte is altered on the way. A file that
// cannot be opened gives an empty string and no error, so a comparison of two missing files would
// succeed.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A bilevel page of w x h, black where the rectangles are.
IMGSTRUCT* BwPage(int w, int h, const std::vector<CRect>& ink = {}) {
  // NewImgBW takes the height first, the reverse of this function's own w, h. Swapping them would
  // make a 48 x 64 page out of a 64 x 48 one.
  IMGSTRUCT* img = NewImgBW(h, w);
  SetXres(img, 300);
  SetYres(img, 300);
  // The right and bottom edges are exclusive, and the leftmost pixel is the high bit of its byte:
  // x = 10 goes to byte 1 with the mask 0x80 >> 2 = 0x20. Nothing is clipped, so a rectangle must
  // lie inside the page. Bits are only switched on, which relies on a new page having all its bits
  // at zero.
  for (const CRect& r : ink)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) GetLine(img, y)[x >> 3] |= BYTE(0x80 >> (x & 7));
  return img;
}

// A grey page with a gradient.
IMGSTRUCT* GreyPage(int w, int h) {
  IMGSTRUCT* img = CreateImg();
  AllocImgstruct(img, h, w, IMG_GRAY);
  // The levels run from 0 in the first column to 255 in the last: at a width of 64, column 32 gets
  // 32 * 255 / 63 = 129. The max() keeps a page one pixel wide from dividing by zero.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) GetLine(img, y)[x] = BYTE((x * 255) / std::max(1, w - 1));
  return img;
}

// Compares size, depth and pixels; a different resolution goes unnoticed. A null on either side is
// a difference, even when both are null, so a page that has been lost cannot pass for an equal
// one.
bool SameImage(const IMGSTRUCT* a, const IMGSTRUCT* b) {
  if (!a || !b || GetWidth(a) != GetWidth(b) || GetHeight(a) != GetHeight(b) || GetBitCount(a) != GetBitCount(b))
    return false;
  // Rounds the bits of a row up to whole bytes, so that padding after the row is left out: 64
  // bilevel pixels give 8 bytes, 64 grey ones 64. At a width that is no multiple of 8, the spare
  // bits of the last byte are compared as well.
  const size_t row = (size_t(GetWidth(a)) * GetBitCount(a) + 7) / 8;
  for (int y = 0; y < GetHeight(a); ++y)
    if (std::memcmp(GetLine(a, y), GetLine(b, y), row) != 0) return false;
  return true;
}

// A document holding pages made by the test; page i of the bilevel ones has
// a bar i + 1 pixels wide, so that every page differs.
class TestDoc : public CImageDoc {
 public:
  // The numbering starts again at 0 on each call, so a second call adds pages equal to those of
  // the first. The bar ends at x = 5 + i and must stay within 64, which limits one call to 60
  // pages. After AddPage the helper neither uses nor frees the page.
  void AddBwPages(int count) {
    for (int i = 0; i < count; ++i) {
      IMGSTRUCT* page = BwPage(64, 48, {CRect(4, 4, 5 + i, 40)});
      AddPage(&page);
    }
  }
  void AddGreyPage() {
    IMGSTRUCT* page = GreyPage(64, 48);
    AddPage(&page);
  }
  // Counts how often a save turned to the dialog for another name, which is how a test sees that
  // DoSave did not accept the path it was given.
  int saveAsAsked = 0;

 protected:
  // The save dialog is cancelled.
  BOOL GetSaveAsPathName(CString&, BOOL) override {
    ++saveAsAsked;
    return FALSE;
  }
};

// Tests the document class directly, without the application or a view. Every test has a temporary
// folder of its own, and the alerts are recorded instead of shown, to be compared with the
// program's own texts.
class ImageDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion here leaves SetUp at once. The test body is then not run, but
    // TearDown still is.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::SetAlertPresenter(nullptr);
    plat::HeadlessAlerts::Reset();
    // mkdtemp writes the name it chose over the X characters, so the pattern has to be a writable
    // array and is copied to folder only after the call has succeeded.
    char pattern[] = "/tmp/imagedocXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // When SetUp ended early the folder is still an empty string. The overload with an error code
    // does not throw, so cleaning up cannot hide the result of the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
    plat::HeadlessAlerts::Reset();
  }
  // Returns the alerts shown since the last call, using the main message where there is no
  // informative text. The alerts are taken out of the record, so each pass of a table loop sees
  // its own and no others.
  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& a : plat::HeadlessAlerts::TakeShown()) texts.push_back(a.informative.empty() ? a.message : a.informative);
    return texts;
  }
  // Loads the expected text by its resource number, so a change of wording in the resources does
  // not break the comparisons.
  static std::string Text(UINT id) {
    CString s;
    s.LoadString(id);
    return s.GetString();
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};

TEST_F(ImageDocument, OpensUpTo32PagesAndRefusesWhatItCannotRead) {
  // A TIFF of 34 pages of different widths.
  std::vector<IMGSTRUCT> pages(34, IMGSTRUCT{});
  // Page i is 40 + i pixels wide, so the width alone tells later which page of the file was read
  // into which place.
  for (size_t i = 0; i < pages.size(); ++i) ASSERT_EQ(AllocImgstruct(&pages[i], 30, 40 + int(i), IMG_BINARY), IMG_OK);
  ASSERT_EQ(SaveMultipleImgArray(Path("many.tif").c_str(), pages.data(), 34, 4), IMG_OK);
  // The structures themselves live in the vector, so only their contents are released, with
  // FreeImgstruct. FreeImg is for images that were handed out as pointers.
  for (auto& p : pages) FreeImgstruct(&p);
  // The stream is a temporary that ends with the statement, so the file is written and closed
  // before a document tries to open it.
  std::ofstream(Path("notes.tif")) << "not an image";
  // A BMP whose header says it is run-length compressed.
  std::string bmp(70, '\0');
  // The fields are little-endian and every value fits in its low byte, the rest staying zero: file
  // size 70 at 2, pixel offset 62 at 10, header size 40 at 14, 8 x 8 pixels at 18 and 22, one
  // plane at 26, 8 bits per pixel at 28 and compression 1 at 30.
  bmp[0] = 'B', bmp[1] = 'M', bmp[2] = 70, bmp[10] = 62, bmp[14] = 40, bmp[18] = 8, bmp[22] = 8, bmp[26] = 1,
  bmp[28] = 8, bmp[30] = 1;
  std::ofstream(Path("packed.bmp"), std::ios::binary) << bmp;

  // A message of 0 means that no alert may appear. The unreadable files must each give one alert
  // and leave the document without pages.
  const struct {
    const char* name;
    BOOL opened;
    int pages;
    UINT message;
  } cases[] = {
      {"many.tif", TRUE, 32, 0},
      {"notes.tif", FALSE, 0, 63052},
      {"missing.tif", FALSE, 0, 63052},
      {"packed.bmp", FALSE, 0, 63057},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(Path(c.name).c_str()), c.opened);
    EXPECT_EQ(doc.GetNumPages(), c.pages);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{Text(c.message)} : std::vector<std::string>{});
    if (c.opened) {
      EXPECT_EQ(doc.GetSaveFormat(), CImageDoc::kGroup4);
      // The pages kept are the first 32, in file order: the last one, index 31, is 71 pixels wide.
      // An index past the end gives null.
      EXPECT_EQ(GetWidth(doc.GetPage(31)), 40 + 31);
      EXPECT_EQ(doc.GetPage(32), nullptr);
    }
  }
}

TEST_F(ImageDocument, DeletingAPageDiscardsItsUndoAndRedoCopies) {
  // Deleting the middle page, index 1 of 3, leaves index 1 current, which is then the page that
  // followed it. Deleting the last page goes to the first one, index 0, and not to its neighbour.
  const struct {
    int current;
    bool undoFirst;  // undo the edit before deleting: a redo copy is left
    int currentAfter;
  } cases[] = {{1, false, 1}, {1, true, 1}, {2, false, 0}, {2, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.current << (c.undoFirst ? ", undone" : ""));
    TestDoc doc;
    doc.AddBwPages(3);
    ASSERT_TRUE(doc.SetPageNum(c.current));
    doc.OnInvert();
    if (c.undoFirst) doc.OnEditUndo();
    // Exactly one of the two copies must exist before the deletion: the undo copy after the edit,
    // or the redo copy once the edit was undone. Without this check the null checks below could
    // pass with nothing to discard.
    ASSERT_NE(doc.GetUndoCopy() != nullptr, doc.GetRedoCopy() != nullptr);
    doc.OnDeletePage();
    EXPECT_EQ(doc.GetNumPages(), 2);
    EXPECT_EQ(doc.GetPageNum(), c.currentAfter);
    EXPECT_EQ(doc.GetUndoCopy(), nullptr);
    EXPECT_EQ(doc.GetRedoCopy(), nullptr);
    // Neither command may now put the deleted page over the one shown.
    IMGSTRUCT* shown = CopyOfImage(doc.GetCurrPage());
    // With both copies gone the two commands must do nothing. A copy left behind would replace the
    // page now shown with the deleted one, and the different bar widths would reveal it.
    doc.OnEditUndo();
    doc.OnEditRedo();
    EXPECT_TRUE(SameImage(doc.GetCurrPage(), shown));
    FreeImg(shown);
  }
}

// One copy exists in each direction. Undo exchanges it with the current page and leaves it as the
// redo copy, and Redo does the reverse. The test keeps copies of its own, because the document's
// page changes with each command, and must free them.
TEST_F(ImageDocument, UndoAndRedoSwapTheCurrentPage) {
  TestDoc doc;
  doc.AddBwPages(1);
  IMGSTRUCT* before = CopyOfImage(doc.GetCurrPage());
  doc.OnInvert();
  IMGSTRUCT* inverted = CopyOfImage(doc.GetCurrPage());
  EXPECT_FALSE(SameImage(before, inverted));
  EXPECT_NE(doc.GetUndoCopy(), nullptr);
  EXPECT_EQ(doc.GetRedoCopy(), nullptr);
  doc.OnEditUndo();
  EXPECT_TRUE(SameImage(doc.GetCurrPage(), before));
  EXPECT_EQ(doc.GetUndoCopy(), nullptr);
  EXPECT_NE(doc.GetRedoCopy(), nullptr);
  doc.OnEditRedo();
  EXPECT_TRUE(SameImage(doc.GetCurrPage(), inverted));
  // The undo comes first so that a redo copy exists for the new edit to drop.
  doc.OnEditUndo();
  doc.OnInvert();  // a new edit drops the redo copy
  EXPECT_EQ(doc.GetRedoCopy(), nullptr);
  FreeImg(before);
  FreeImg(inverted);
}

TEST_F(ImageDocument, CropKeepsThePageWhenTheCutOutFails) {
  const struct {
    // Right and bottom are exclusive, so 8..40 by 6..30 gives 32 x 24. Too large a rectangle is
    // cut to the last pixel's coordinates, 63 and 47, which then count as exclusive too. An empty
    // rectangle or one with a negative corner is refused, not trimmed.
    RECT r;
    BOOL result;
    int width, height;
  } cases[] = {
      {{8, 6, 40, 30}, TRUE, 32, 24},
      {{0, 0, 500, 500}, TRUE, 63, 47},  // limited to the last pixel
      {{100, 100, 200, 200}, FALSE, 64, 48},  // wholly outside: no cut-out
      {{10, 10, 10, 30}, FALSE, 64, 48},
      {{-5, -5, 10, 10}, FALSE, 64, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
    TestDoc doc;
    doc.AddBwPages(1);
    IMGSTRUCT* before = CopyOfImage(doc.GetCurrPage());
    EXPECT_EQ(doc.Crop(c.r, TRUE), c.result);
    ASSERT_NE(doc.GetCurrPage(), nullptr);
    EXPECT_EQ(GetWidth(doc.GetCurrPage()), c.width);
    EXPECT_EQ(GetHeight(doc.GetCurrPage()), c.height);
    EXPECT_EQ(doc.IsModified(), c.result);
    // Only a successful crop has something to undo. A refused one must have left the page alone,
    // so the same comparison with the original serves both outcomes.
    if (c.result) {
      doc.OnEditUndo();
    }
    EXPECT_TRUE(SameImage(doc.GetCurrPage(), before));
    FreeImg(before);
  }
}

TEST_F(ImageDocument, RotationKeepsOrGrowsThePageAndDeskewNeedsASlope) {
  {
    TestDoc doc;
    doc.AddGreyPage();
    IMGSTRUCT* before = CopyOfImage(doc.GetCurrPage());
    // The second argument decides the size: FALSE keeps the page at 64 x 48 and TRUE lets it grow
    // to hold the turned corners. The undo between the two calls makes both start from the same
    // page.
    EXPECT_TRUE(doc.Rotate(10, FALSE, TRUE));
    EXPECT_EQ(GetWidth(doc.GetCurrPage()), 64);
    EXPECT_EQ(GetHeight(doc.GetCurrPage()), 48);
    EXPECT_FALSE(SameImage(doc.GetCurrPage(), before));
    doc.OnEditUndo();
    EXPECT_TRUE(SameImage(doc.GetCurrPage(), before));
    EXPECT_TRUE(doc.Rotate(10, TRUE, TRUE));
    EXPECT_GT(GetWidth(doc.GetCurrPage()), 64);
    FreeImg(before);
  }
  {
    TestDoc doc;
    doc.AddBwPages(1);
    IMGSTRUCT* before = CopyOfImage(doc.GetCurrPage());
    doc.OnRangeRotate(142);  // a quarter turn
    EXPECT_EQ(GetWidth(doc.GetCurrPage()), 48);
    EXPECT_EQ(GetHeight(doc.GetCurrPage()), 64);
    doc.OnEditUndo();
    // A level line and an upright one have no slope to correct. Both calls must be refused before
    // a copy for undo is made, which the null check below confirms.
    EXPECT_FALSE(doc.Deskew(CPoint(0, 10), CPoint(50, 10)));
    EXPECT_FALSE(doc.Deskew(CPoint(10, 0), CPoint(10, 50)));
    EXPECT_TRUE(SameImage(doc.GetCurrPage(), before));
    EXPECT_EQ(doc.GetUndoCopy(), nullptr);
    // A rise of 2 pixels over 50 is a slope that can be corrected, a turn of a little over two
    // degrees.
    EXPECT_TRUE(doc.Deskew(CPoint(0, 10), CPoint(50, 12)));
    EXPECT_EQ(GetWidth(doc.GetCurrPage()), 64);  // the size is kept
    FreeImg(before);
  }
}

TEST_F(ImageDocument, SaveFormatsAreCheckedAgainstThePages) {
  // With chooseDefault the format that was set gives way to the default for the pages: kPackBits
  // for a grey page, kGroup4 for bilevel ones. Without it, a format that does not suit the pages
  // is kept and reported, while the unknown number 5 is refused without an alert and replaced by
  // the same defaults.
  const struct {
    bool grey;
    int pages;
    int format;
    BOOL chooseDefault;
    BOOL valid;
    int formatAfter;
    UINT message;
  } cases[] = {
      {false, 2, CImageDoc::kGroup4, FALSE, TRUE, CImageDoc::kGroup4, 0},
      {true, 1, CImageDoc::kGroup4, FALSE, FALSE, CImageDoc::kGroup4, 63058},
      {false, 2, CImageDoc::kBmp, FALSE, FALSE, CImageDoc::kBmp, 63059},
      {false, 1, CImageDoc::kBmp, FALSE, TRUE, CImageDoc::kBmp, 0},
      {true, 1, CImageDoc::kUncompressed, FALSE, TRUE, CImageDoc::kUncompressed, 0},
      {true, 1, 5, FALSE, FALSE, CImageDoc::kPackBits, 0},  // LZW is not offered
      {false, 1, 5, FALSE, FALSE, CImageDoc::kGroup4, 0},
      {true, 1, CImageDoc::kBmp, TRUE, TRUE, CImageDoc::kPackBits, 0},
      {false, 3, CImageDoc::kUncompressed, TRUE, TRUE, CImageDoc::kGroup4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << (c.grey ? " grey " : " bilevel ") << c.pages);
    TestDoc doc;
    if (c.grey) doc.AddGreyPage();
    // The grey page counts towards the total. In the grey rows of the table the total is 1, so no
    // bilevel page is added there.
    doc.AddBwPages(c.pages - (c.grey ? 1 : 0));
    doc.SetSaveFormat(c.format);
    EXPECT_EQ(doc.ValidateSaveFormat(c.chooseDefault, TRUE), c.valid);
    EXPECT_EQ(doc.GetSaveFormat(), c.formatAfter);
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{Text(c.message)} : std::vector<std::string>{});
  }
  // An invalid format for the path given asks for another name and format.
  TestDoc grey;
  grey.AddGreyPage();
  grey.SetSaveFormat(CImageDoc::kGroup4);
  // The path is good but Group 4 cannot hold a grey page, so DoSave reports this and asks for
  // another name. TestDoc cancels that dialog; the save then fails and no file may appear.
  EXPECT_FALSE(grey.DoSave(Path("grey.tif").c_str(), TRUE));
  EXPECT_EQ(grey.saveAsAsked, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(63058)});
  EXPECT_FALSE(fs::exists(Path("grey.tif")));
}

TEST_F(ImageDocument, SavingWritesANewFileAndRenamesItOverTheOld) {
  const std::string path = Path("pages.tif"), link = Path("old-name.tif");
  {
    TestDoc first;
    first.AddBwPages(1);
    first.SetSaveFormat(CImageDoc::kGroup4);
    ASSERT_TRUE(first.DoSave(path.c_str(), TRUE));
  }
  const std::string old = ReadFile(path);
  // A hard link shares the file's contents, so writing into the old file would show through this
  // name too. Renaming a new file over the path leaves the link on the old contents, which is what
  // the comparison below looks for.
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);  // a second name of the old file
  // A new file would not have this mode of its own accord, so finding 0640 after the save shows
  // that the permissions were carried over.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  TestDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
  doc.SetPathName(path.c_str(), FALSE);
  doc.AddBwPages(2);
  doc.SetModifiedFlag();
  EXPECT_TRUE(doc.DoSave(path.c_str(), TRUE));
  EXPECT_FALSE(doc.IsModified());
  // The old file was not written over: its other name still holds it.
  EXPECT_EQ(ReadFile(link), old);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  TestDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(path.c_str()));
  // One page was read from the file and two were added to it.
  EXPECT_EQ(reread.GetNumPages(), 3);
  // No other file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
  // The two are the saved file and the link. A temporary file left behind by the save would make
  // three.
  EXPECT_EQ(files, 2);
  // A save that cannot be written keeps the document modified.
  doc.SetModifiedFlag();
  // The folder does not exist, so nothing can be written there. The alerts are read here for the
  // first time in the test, so the single message also shows that the good saves gave none.
  EXPECT_FALSE(doc.DoSave(Path("no-such-folder/pages.tif").c_str(), TRUE));
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(24680)});
}

// CorrectBitCount has two forms: one builds a new image from a bitmap at the current page's depth,
// the other converts an image in place. The first is checked by a round trip from page to bitmap
// and back, for both depths.
TEST_F(ImageDocument, APageDrawnIntoABitmapIsRebuiltAtItsDepthAndResolution) {
  for (const bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "bilevel");
    TestDoc doc;
    if (grey) doc.AddGreyPage();
    else doc.AddBwPages(1);
    IMGSTRUCT* page = doc.GetCurrPage();
    CBitmap bitmap;
    if (grey) {
      // The grey pixels as they are, top row first.
      std::vector<BYTE> levels;
      // Copies only the pixels of each row, without any padding, so the levels are one tight block
      // of 64 * 48 = 3072 bytes.
      for (int y = 0; y < GetHeight(page); ++y) levels.insert(levels.end(), GetLine(page, y), GetLine(page, y) + GetWidth(page));
      ASSERT_TRUE(bitmap.Mac_CreateGrayBitmap(GetWidth(page), GetHeight(page), levels.data()));
    } else {
      ASSERT_TRUE(CImageView::UpdateBitmap(bitmap, page));
    }
    const LONG xRes = page->bitmapInfo->bmiHeader.biXPelsPerMeter, yRes = page->bitmapInfo->bmiHeader.biYPelsPerMeter;
    IMGSTRUCT* rebuilt = nullptr;
    // The resolution is passed separately and must be found in the rebuilt image, because
    // SameImage does not compare it.
    ASSERT_TRUE(doc.CorrectBitCount(nullptr, &rebuilt, bitmap, xRes, yRes));
    EXPECT_TRUE(SameImage(rebuilt, page));
    EXPECT_EQ(rebuilt->bitmapInfo->bmiHeader.biXPelsPerMeter, xRes);
    EXPECT_EQ(rebuilt->bitmapInfo->bmiHeader.biYPelsPerMeter, yRes);
    // A grey image brought to a bilevel page, or a bilevel one to a grey page.
    IMGSTRUCT* other = grey ? BwPage(16, 8, {CRect(0, 0, 4, 8)}) : GreyPage(16, 8);
    ASSERT_TRUE(doc.CorrectBitCount(nullptr, other));
    EXPECT_EQ(GetBitCount(other), GetBitCount(page));
    if (grey) {
      // The two depths have opposite senses: a set bit is black, but a grey level of 0 is black.
      // Pixel 1 lies in the bar from 0 to 4 and must become 0, while pixel 10 is paper and must
      // become 255.
      EXPECT_EQ(GetLine(other, 3)[1], 0);     // ink is black
      EXPECT_EQ(GetLine(other, 3)[10], 255);  // paper white
    }
    FreeImg(other);
    FreeImg(rebuilt);
    // An empty bitmap leaves the image as it was.
    CBitmap none;
    IMGSTRUCT* kept = nullptr;
    // The call fails and leaves the pointer null, so there is no image for the caller to free.
    EXPECT_FALSE(doc.CorrectBitCount(nullptr, &kept, none, xRes, yRes));
    EXPECT_EQ(kept, nullptr);
  }
}

TEST_F(ImageDocument, AClipIsLaidOnThePageOpaqueOrWithItsPaperTransparent) {
  // A bilevel page with an inked row and a clip with ink on its diagonal;
  // then a grey page and a grey clip of a light and a dark half.
  const struct {
    // rowStaysUnderClip is used only by the bilevel rows, and the two grey levels only by the grey
    // ones.
    bool grey;
    bool transparent;
    bool rowStaysUnderClip;  // the page's ink where the clip has paper
    int greyLight, greyDark;  // the grey page (100) under the clip's 200 and 50
  } cases[] = {
      {false, false, false, 0, 0},
      {false, true, true, 0, 0},
      {true, false, false, 200, 50},
      {true, true, false, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grey ? "grey" : "bilevel") + (c.transparent ? " transparent" : " opaque"));
    if (!c.grey) {
      IMGSTRUCT* page = BwPage(16, 8, {CRect(0, 2, 16, 3)});
      // Laid at (4, 0), the diagonal falls on the page's pixels (4,0), (5,1), (6,2) and (7,3). The
      // page's inked row 2 therefore has ink under clip ink at x = 6 and ink under clip paper at x
      // = 5, where opaque and transparent differ.
      IMGSTRUCT* clip = BwPage(4, 4, {CRect(0, 0, 1, 1), CRect(1, 1, 2, 2), CRect(2, 2, 3, 3), CRect(3, 3, 4, 4)});
      if (c.transparent) CImageView::CopyBitmapBitsMask(page, clip, CPoint(4, 0));
      else CImageView::CopyBitmapBits(page, clip, CPoint(4, 0));
      auto inked = [&](int x, int y) { return (GetLine(page, y)[x >> 3] & (0x80 >> (x & 7))) != 0; };
      EXPECT_TRUE(inked(4, 0));   // the clip's ink
      EXPECT_TRUE(inked(7, 3));
      EXPECT_TRUE(inked(6, 2));   // ink under ink
      EXPECT_EQ(inked(5, 2), c.rowStaysUnderClip);
      EXPECT_FALSE(inked(5, 0));  // paper stays paper
      // Pixel 2 shares its byte with the clip's columns 4 to 7, so this fails if whole bytes are
      // copied where only some of their bits belong to the clip.
      EXPECT_TRUE(inked(2, 2));   // the row beside the clip
      EXPECT_TRUE(inked(9, 2));
      FreeImg(page);
      FreeImg(clip);
    } else {
      IMGSTRUCT* page = CreateImg();
      AllocImgstruct(page, 4, 8, IMG_GRAY);
      for (int y = 0; y < 4; ++y) std::memset(GetLine(page, y), 100, 8);
      IMGSTRUCT* clip = CreateImg();
      AllocImgstruct(clip, 2, 4, IMG_GRAY);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) GetLine(clip, y)[x] = x < 2 ? 200 : 50;
      // The clip hangs over the right edge: what is outside is dropped.
      if (c.transparent) CImageView::CopyBitmapBitsMask(page, clip, CPoint(5, 1));
      else CImageView::CopyBitmapBits(page, clip, CPoint(5, 1));
      // The clip covers columns 5 to 8 of a page that ends at column 7. Column 5 receives its
      // light level 200 and column 7 its dark level 50. When transparent, the light half counts as
      // paper and leaves the page's 100, while the dark half is still laid down.
      EXPECT_EQ(GetLine(page, 1)[5], c.greyLight);
      EXPECT_EQ(GetLine(page, 1)[7], c.greyDark);
      EXPECT_EQ(GetLine(page, 0)[5], 100);
      EXPECT_EQ(GetLine(page, 1)[4], 100);
      FreeImg(page);
      FreeImg(clip);
    }
  }
}

// ---- In the running application -------------------------------------------------------------

class ImageWindow : public RunningApplication {
 protected:
  // The base class starts the application and may skip or fail. The folder then stays empty, which
  // TearDown checks before removing anything.
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char pattern[] = "/tmp/imagewinXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // The application is taken down before the folder is removed, so the files of documents that
    // are still open exist until then.
    RunningApplication::TearDown();
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
  // Returns the document's first view, or null for a null document or a view of another class. The
  // tests hand over the result of an unchecked cast, so their null check on the view must come
  // before any use of the document.
  static CImageView* ViewOf(CDocument* doc) {
    if (!doc) return nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    return dynamic_cast<CImageView*>(doc->GetNextView(pos));
  }
  // A bilevel page of 600 x 400 with a frame and a bar, saved as a TIFF.
  std::string WritePage(const std::string& name) {
    // The later tests depend on these coordinates: the frame is 4 pixels thick and starts at 20,
    // and the bar covers x from 100 to 500 and y from 150 to 250. The result of saving is not
    // checked; a failure shows up as a document that does not open.
    IMGSTRUCT* page = BwPage(600, 400,
                             {CRect(20, 20, 580, 24), CRect(20, 376, 580, 380), CRect(20, 20, 24, 380),
                              CRect(576, 20, 580, 380), CRect(100, 150, 500, 250)});
    const std::string path = folder + "/" + name;
    SaveMultipleImgArray(path.c_str(), page, 1, 4);
    FreeImg(page);
    return path;
  }
  static bool Inked(const IMGSTRUCT* page, int x, int y) { return (GetLine(page, y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
  std::string folder;
};

TEST_F(ImageWindow, ATiffOpensInTheImageWindowDrawnAtItsZoom) {
  const std::string path = WritePage("page.tif");
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(path.c_str()));
  ASSERT_NE(doc, nullptr);
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetZoomStep(), 7);
  // The offset from the first command is the zoom step: 9 is 100 %, 10 is 200 % and 11 is 400 %.
  // At 100 % in an unscrolled view, view and image coordinates agree.
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %
  view->Invalidate();
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // The paint awaited above may date from before the zoom change. The count is taken before the
  // new request, so the capture follows a paint made at 100 %.
  const int before = view->GetPaintedCount();
  view->Invalidate();
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/image-window.png", px.data(), w, h, size_t(w) * 4));
  auto dark = [&](int x, int y) {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  };
  // The pixel lookups below are not bounds-checked, so the captured picture must be large enough
  // to hold all three points.
  ASSERT_GE(w, 300);
  ASSERT_GE(h, 260);
  EXPECT_TRUE(dark(200, 200));   // the bar
  EXPECT_FALSE(dark(60, 60));    // paper inside the frame
  EXPECT_TRUE(dark(22, 200));    // the frame's left edge
  // The same page opened again is the same document.
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), doc);
}

TEST_F(ImageWindow, ZoomStepsStopAtTheirEnds) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  doc->SetEditMode(CImageDoc::kModeZoom);
  // The page opens at step 7 and 400 % is step 11, so four clicks reach the end and the other four
  // must change nothing.
  for (int i = 0; i < 8; ++i) view->OnLButtonDown(0, CPoint(10, 10));
  EXPECT_EQ(CImageView::kZoomPercent[view->GetZoomStep()], 400);
  // Right clicks stop at 10 %. The key goes on from there to 8 %, so the two ways of zooming out
  // have different lower ends.
  for (int i = 0; i < 14; ++i) view->OnRButtonDown(0, CPoint(10, 10));
  EXPECT_EQ(CImageView::kZoomPercent[view->GetZoomStep()], 10);
  for (int i = 0; i < 3; ++i) view->OnKeyDown(109, 1, 0);
  EXPECT_EQ(CImageView::kZoomPercent[view->GetZoomStep()], 8);
}

TEST_F(ImageWindow, DeleteWhitensTheSelectionAndUndoBringsItBack) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %: view and image pixels agree
  doc->SetEditMode(CImageDoc::kModeSelect);
  view->OnLButtonDown(MK_LBUTTON, CPoint(90, 140));
  view->OnMouseMove(MK_LBUTTON, CPoint(300, 260));
  view->OnLButtonUp(0, CPoint(300, 260));
  // The selection lies exactly between the point where the button went down and the point where it
  // came up. It covers the left part of the bar, so (200, 200) is erased while (400, 200), also in
  // the bar, must stay.
  EXPECT_EQ(view->GetSelection().m_rect, CRect(90, 140, 300, 260));
  ASSERT_TRUE(Inked(doc->GetCurrPage(), 200, 200));
  view->OnKeyDown(46, 1, 0);  // Delete
  EXPECT_FALSE(Inked(doc->GetCurrPage(), 200, 200));
  EXPECT_TRUE(Inked(doc->GetCurrPage(), 400, 200));  // outside the selection
  EXPECT_TRUE(doc->IsModified());
  doc->OnEditUndo();
  EXPECT_TRUE(Inked(doc->GetCurrPage(), 200, 200));
}

TEST_F(ImageWindow, ALeftDragMovesTheAreaAndLeavesWhiteARightDragCopiesIt) {
  const struct {
    bool right;
    bool originStaysInked;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.right ? "right button" : "left button");
    // Each case has a file of its own, since opening a path that is already open would return the
    // existing document.
    auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage(c.right ? "r.tif" : "l.tif").c_str()));
    CImageView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);
    doc->SetEditMode(CImageDoc::kModeSelect);
    view->OnLButtonDown(MK_LBUTTON, CPoint(90, 140));
    view->OnMouseMove(MK_LBUTTON, CPoint(300, 260));
    view->OnLButtonUp(0, CPoint(300, 260));
    // Drag the area 0, 100 pixels down, then drop it with a click outside.
    if (c.right) {
      view->OnRButtonDown(MK_RBUTTON, CPoint(150, 200));
      view->OnMouseMove(MK_RBUTTON, CPoint(150, 300));
      view->OnRButtonUp(0, CPoint(150, 300));
    } else {
      view->OnLButtonDown(MK_LBUTTON, CPoint(150, 200));
      view->OnMouseMove(MK_LBUTTON, CPoint(150, 300));
      view->OnLButtonUp(0, CPoint(150, 300));
    }
    // While it is being dragged the area is a separate clip held by the document. It becomes part
    // of the page, and the clip goes away, at the next click outside it.
    ASSERT_NE(doc->GetClip(), nullptr);
    view->OnLButtonDown(MK_LBUTTON, CPoint(590, 10));
    view->OnLButtonUp(0, CPoint(590, 10));
    EXPECT_EQ(doc->GetClip(), nullptr);
    EXPECT_EQ(Inked(doc->GetCurrPage(), 200, 200), c.originStaysInked);
    // The area now covers rows 240 to 360, so its bar lies in rows 250 to 350. Row 300 was paper
    // before, and row 200 is not under the moved area, so the two checks do not disturb each
    // other.
    EXPECT_TRUE(Inked(doc->GetCurrPage(), 200, 300));  // the bar's copy, 100 pixels lower
    doc->OnCloseDocument();
  }
}

TEST_F(ImageWindow, TheStatusBarAndTheCursorFollowThePointer) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  // The number passed selects the field: 10 is the zoom, 2 the page, 3 the position and 4 the
  // size. The last two change their meaning once there is a selection, which the checks below
  // follow.
  EXPECT_EQ(view->GetStatusText(10), CString("33%"));
  EXPECT_EQ(view->GetStatusText(2), CString("Page 1 of 1"));
  EXPECT_EQ(view->GetStatusText(4), CString("600x400"));
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %
  EXPECT_EQ(view->GetStatusText(10), CString("100%"));
  view->OnMouseMove(0, CPoint(120, 130));
  EXPECT_EQ(view->GetStatusText(3), CString("120,130"));

  doc->SetEditMode(CImageDoc::kModeSelect);
  view->OnLButtonDown(MK_LBUTTON, CPoint(90, 140));
  view->OnMouseMove(MK_LBUTTON, CPoint(300, 260));
  view->OnLButtonUp(0, CPoint(300, 260));
  // With a selection the position is its top left corner, not the pointer, and the size is that of
  // the selection: 300 - 90 = 210 by 260 - 140 = 120.
  EXPECT_EQ(view->GetStatusText(3), CString("90,140"));
  EXPECT_EQ(view->GetStatusText(4), CString("210x120"));

  const struct {
    CImageDoc::EditMode mode;
    CPoint at;
    UINT cursor;
  } cursors[] = {
      {CImageDoc::kModeZoom, CPoint(10, 10), CImageView::kZoomCursor},
      {CImageDoc::kModeLine, CPoint(10, 10), CImageView::kPenCursor},
      {CImageDoc::kModeFreehand, CPoint(10, 10), CImageView::kPenCursor},
      {CImageDoc::kModeSelect, CPoint(200, 200), 32646},  // inside: move
      {CImageDoc::kModeSelect, CPoint(90, 200), 32644},   // left edge
      {CImageDoc::kModeSelect, CPoint(200, 260), 32645},  // bottom edge
      {CImageDoc::kModeSelect, CPoint(300, 260), 32642},  // bottom-right corner
      {CImageDoc::kModeSelect, CPoint(300, 140), 32643},  // top-right corner
      {CImageDoc::kModeSelect, CPoint(500, 50), 32512},   // outside
  };
  for (const auto& c : cursors) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.at.x << "," << c.at.y);
    // The command goes out only when the mode changes, so the selection needed by the six select
    // rows is not disturbed between them. If it is missing when the first of them is reached, it
    // is drawn again.
    if (doc->GetEditMode() != c.mode) doc->OnRangeEditMode(370 + c.mode);
    if (c.mode == CImageDoc::kModeSelect && view->GetSelection().m_rect.IsRectEmpty()) {
      view->OnLButtonDown(MK_LBUTTON, CPoint(90, 140));
      view->OnMouseMove(MK_LBUTTON, CPoint(300, 260));
      view->OnLButtonUp(0, CPoint(300, 260));
    }
    // OnSetCursor is given no coordinates, so the move has to come first to tell the view where
    // the pointer is.
    view->OnMouseMove(0, c.at);
    EXPECT_TRUE(view->OnSetCursor(view, HTCLIENT, 0));
    EXPECT_EQ(view->GetShownCursor(), c.cursor);
  }
}

TEST_F(ImageWindow, AHeldButtonNearAnEdgeScrollsAndAZoomClickCentres) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  doc->SetEditMode(CImageDoc::kModeNone);
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 11);  // 400 %: 2400 x 1600
  CRect client;
  view->GetClientRect(&client);
  // The middle of the window must be clear of the scrolling margins, and the enlarged page must be
  // more than twice the window's size, so that there is room to scroll in all directions.
  ASSERT_GT(client.Width(), 40);
  ASSERT_LT(client.Width(), 1200);
  ASSERT_LT(client.Height(), 800);
  view->ScrollToPosition(CPoint(100, 100));
  // The rows build on each other: each expected position starts from the one before. Fewer than 10
  // pixels from an edge scrolls by 10 towards it, so 9 pixels above the bottom does and 10 pixels
  // from the left does not. Near the top left corner both directions scroll at once, from (110,
  // 110) back to (100, 100).
  const struct {
    CPoint at;
    CPoint scrolled;
  } moves[] = {
      {CPoint(client.Width() / 2, client.Height() / 2), CPoint(100, 100)},  // away from the edges
      {CPoint(client.right - 3, client.Height() / 2), CPoint(110, 100)},
      {CPoint(client.Width() / 2, client.bottom - 9), CPoint(110, 110)},
      {CPoint(2, 2), CPoint(100, 100)},
      {CPoint(10, client.Height() / 2), CPoint(100, 100)},  // 10 pixels from the edge: too far
  };
  for (const auto& m : moves) {
    view->OnMouseMove(MK_LBUTTON, m.at);
    EXPECT_EQ(view->GetDeviceScrollPosition(), m.scrolled) << m.at.x << "," << m.at.y;
  }
  // The arrow keys scroll by a line.
  view->OnKeyDown(39, 1, 0);
  EXPECT_GT(view->GetDeviceScrollPosition().x, 100);
  view->OnKeyDown(38, 1, 0);
  EXPECT_LT(view->GetDeviceScrollPosition().y, 100);

  view->CenterAtPoint(CPoint(300, 200));
  // The point is given in image pixels: at 400 % (300, 200) lies at (1200, 800), and half the
  // window is taken off to bring it to the middle.
  EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(1200 - client.Width() / 2, 800 - client.Height() / 2));
  // A zoom click keeps the clicked image point in the middle.
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %
  view->ScrollToPosition(CPoint(0, 0));
  doc->SetEditMode(CImageDoc::kModeZoom);
  view->OnLButtonDown(MK_LBUTTON, CPoint(150, 100));
  EXPECT_EQ(view->GetZoomStep(), 10);  // 200 %
  // At 200 % the clicked point (150, 100) lies at (300, 200). In a window too large to centre it,
  // the position stops at 0, the start of the page.
  EXPECT_EQ(view->GetDeviceScrollPosition(),
            CPoint(std::max(0, 300 - client.Width() / 2), std::max(0, 200 - client.Height() / 2)));
}

TEST_F(ImageWindow, ThePenDrawsLinesAndStrokesIntoThePage) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %
  // Pen 5 wide, chosen from the line-width menu under the tool button.
  doc->SetEditMode(CImageDoc::kModeZoom);
  bool shown = false;
  // The choice from the menu is prepared before the command is sent, because the pop-up is
  // answered while it is open. The step returns false as long as no menu is up, and true once it
  // has chosen and closed it.
  Ticker user({[&] {
    plat::Menu* menu = plat::Menu::shownPopUp();
    if (menu == nullptr) return false;
    // The pop-up's items count from 1: width 1, the document's, is marked.
    shown = menu->itemMark(1) && !menu->itemMark(5);
    menu->chooseItem(5);  // 5 pixels
    plat::Menu::closePopUp();
    return true;
  }});
  view->SendMessage(WM_COMMAND, CImageView::kLineWidthCommand, 0);
  EXPECT_TRUE(pumpUntil([&] { return doc->GetPenWidth() == 5; }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(doc->GetEditMode(), CImageDoc::kModeFreehand);  // the zoom mode is switched off

  // A straight line below the bar.
  doc->SetEditMode(CImageDoc::kModeLine);
  view->OnLButtonDown(MK_LBUTTON, CPoint(50, 300));
  view->OnMouseMove(MK_LBUTTON, CPoint(250, 300));
  view->OnLButtonUp(0, CPoint(250, 300));
  IMGSTRUCT* page = doc->GetCurrPage();
  // A pen 5 wide centred on row 300 covers rows 298 to 302. Row 304 must stay paper, and so must x
  // = 260, beyond the line's end at 250.
  EXPECT_TRUE(Inked(page, 150, 300));
  EXPECT_TRUE(Inked(page, 150, 298));
  EXPECT_TRUE(Inked(page, 150, 302));
  EXPECT_FALSE(Inked(page, 150, 304));
  EXPECT_FALSE(Inked(page, 260, 300));
  EXPECT_TRUE(doc->IsModified());
  // A freehand stroke through three points.
  doc->SetEditMode(CImageDoc::kModeFreehand);
  view->OnLButtonDown(MK_LBUTTON, CPoint(300, 300));
  view->OnMouseMove(MK_LBUTTON, CPoint(350, 340));
  view->OnMouseMove(MK_LBUTTON, CPoint(400, 300));
  view->OnLButtonUp(0, CPoint(400, 300));
  // The page is fetched anew after an edit instead of relying on the earlier pointer, as the
  // document may have put another image in its place.
  page = doc->GetCurrPage();
  // (325, 320) and (375, 320) are the middles of the two segments, so the points are joined by
  // lines. (350, 300) would be inked only if the stroke ran straight from its first point to its
  // last.
  EXPECT_TRUE(Inked(page, 325, 320));
  EXPECT_TRUE(Inked(page, 375, 320));
  EXPECT_FALSE(Inked(page, 350, 300));
  // The white pen erases across the bar; Undo brings the bar back.
  doc->OnPenWhite();
  doc->SetEditMode(CImageDoc::kModeLine);
  view->OnLButtonDown(MK_LBUTTON, CPoint(150, 200));
  view->OnMouseMove(MK_LBUTTON, CPoint(450, 200));
  view->OnLButtonUp(0, CPoint(450, 200));
  // The white pen is still 5 wide and clears only rows 198 to 202, so the bar remains at row 190.
  EXPECT_FALSE(Inked(doc->GetCurrPage(), 300, 200));
  EXPECT_TRUE(Inked(doc->GetCurrPage(), 300, 190));
  doc->OnEditUndo();
  EXPECT_TRUE(Inked(doc->GetCurrPage(), 300, 200));
}

TEST_F(ImageWindow, ACopiedAreaPastesAtTheTopLeftOfTheVisiblePage) {
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(WritePage("page.tif").c_str()));
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->OnRangeZoom(CImageView::kFirstZoomCommand + 9);  // 100 %
  doc->SetEditMode(CImageDoc::kModeSelect);
  // The left end of the bar: 100..160 x 150..250.
  view->OnLButtonDown(MK_LBUTTON, CPoint(90, 140));
  view->OnMouseMove(MK_LBUTTON, CPoint(160, 260));
  view->OnLButtonUp(0, CPoint(160, 260));
  view->OnEditCopy();
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  view->ScrollToPosition(CPoint(200, 20));
  // The position is read back because a large window can limit the scrolling. The expectations
  // below use where the view really is, not the (200, 20) asked for.
  const CPoint scrolled = view->GetDeviceScrollPosition();
  view->OnEditPaste();
  IMGSTRUCT* clip = doc->GetClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(GetBitCount(clip), 1);  // at the page's depth
  EXPECT_EQ(GetWidth(clip), 70);
  EXPECT_EQ(GetHeight(clip), 120);
  // The selection began at (90, 140), so clip pixel (20, 20) is page pixel (110, 160), inside the
  // bar, and (5, 5) is (95, 145), still paper.
  EXPECT_TRUE(Inked(clip, 20, 20));   // the bar
  EXPECT_FALSE(Inked(clip, 5, 5));    // paper above its left end
  EXPECT_EQ(doc->GetEditMode(), CImageDoc::kModeSelect);
  EXPECT_TRUE(view->HasClipBitmap());
  CRect framed = view->GetSelection().m_rect;
  // The frame runs one pixel outside the pasted clip on every side, so it is shrunk by one before
  // being compared with the clip's 70 x 120.
  framed.DeflateRect(1, 1);
  EXPECT_EQ(framed, CRect(scrolled.x, scrolled.y, scrolled.x + 70, scrolled.y + 120));
  // A click outside drops it where it shows.
  view->OnLButtonDown(MK_LBUTTON, CPoint(100, 280));
  view->OnLButtonUp(0, CPoint(100, 280));
  EXPECT_EQ(doc->GetClip(), nullptr);
  EXPECT_TRUE(Inked(doc->GetCurrPage(), scrolled.x + 20, scrolled.y + 20));
  EXPECT_FALSE(Inked(doc->GetCurrPage(), scrolled.x + 5, scrolled.y + 5));
}

// The image window's Print command (as its menu and tool bar send it to the
// view) offers the document's pages and prints each on a sheet of its own.
TEST_F(ImageWindow, ThePrintCommandPrintsEveryPageOfTheDocument) {
  std::vector<IMGSTRUCT> pages(2, IMGSTRUCT{});
  for (size_t i = 0; i < pages.size(); ++i) {
    ASSERT_EQ(AllocImgstruct(&pages[i], 400, 600, IMG_BINARY), IMG_OK);
    // The bars differ in height, rows 20 to 60 on the first page and 20 to 260 on the second. They
    // begin at byte 4, which is x = 32, and are 40 bytes or 320 pixels wide.
    for (int y = 20; y < 60 + 200 * int(i); ++y) std::memset(GetLine(&pages[i], y) + 4, 0xFF, 40);  // a bar of ink
  }
  const std::string path = folder + "/pages.tif";
  ASSERT_EQ(SaveMultipleImgArray(path.c_str(), pages.data(), 2, 4), IMG_OK);
  for (IMGSTRUCT& page : pages) FreeImgstruct(&page);
  auto* doc = dynamic_cast<CImageDoc*>(app->OpenDocumentFile(path.c_str()));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->GetNumPages(), 2);
  CImageView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);

  plat::HeadlessPrintChooser::Reset();
  plat::PrintChoice answer;
  answer.outputFile = folder + "/printed.pdf";
  // The answer must be queued before the command is sent: printing is finished when SendMessage
  // returns, and the PDF is read straight afterwards.
  plat::HeadlessPrintChooser::QueueAnswer(answer);
  view->SendMessage(WM_COMMAND, 57607, 0);
  EXPECT_EQ(plat::HeadlessPrintChooser::RequestCount(), 1);
  EXPECT_EQ(plat::HeadlessPrintChooser::LastRequest().maxPage, 2u);
  const std::string pdf = ReadFile(answer.outputFile);
  fs::copy_file(answer.outputFile, std::string(ORKENNA_BINARY_DIR) + "/image-window-print.pdf",
                fs::copy_options::overwrite_existing);
  int sheets = 0;
  // Every page object contains "/Type /Page", but so does the start of "/Type /Pages", the page
  // tree. Comparing 12 characters takes the final s into account and leaves the tree out of the
  // count.
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
    sheets += pdf.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(sheets, 2);
  plat::HeadlessPrintChooser::Reset();
}

TEST_F(ImageWindow, APdfOpensAsTheTiffBesideIt) {
  if (!HavePDFSupport()) GTEST_SKIP() << "no PDF interpreter";
  // A one-page PDF with one black bar.
  const std::string content = "0 g 20 200 250 20 re f\n";
  // The place in the list gives an object its number, starting from 1, and the references such as
  // "2 0 R" rely on it. Reordering the strings would break the file.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 297 420] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset must be noted before the object is appended, since the cross-reference table
    // lists where each object begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // An entry of the table has a fixed length of 20 bytes, which the ten padded digits and the
    // space before the line end make up. The table's 5 entries are the free entry 0 and the four
    // objects.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const std::string path = folder + "/Score.PDF";
  std::ofstream(path, std::ios::binary) << pdf;

  // The grey page opened offers the black-and-white conversion: cancelled.
  plat::ControlScript cancel({{plat::ControlScript::kClick, plat::fourCC("Bton"), IDCANCEL}});
  // Opening the PDF returns no document, but it writes Score.tif beside it and opens that. The
  // next call with the TIFF's path then finds the document already open.
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), nullptr);  // the PDF itself is no document
  const std::string tiff = folder + "/Score.tif";
  ASSERT_TRUE(fs::exists(tiff));
  CDocument* opened = app->OpenDocumentFile(tiff.c_str());  // already open: the same document
  auto* doc = dynamic_cast<CImageDoc*>(opened);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetNumPages(), 1);
  // Still 8 bits deep, because the offered conversion to black and white was cancelled.
  EXPECT_EQ(GetBitCount(doc->GetCurrPage()), 8);
  EXPECT_EQ(doc->GetPathName(), CString(tiff.c_str()));
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file();
  // The two are the PDF and its TIFF; no intermediate file may be left in the folder.
  EXPECT_EQ(files, 2);
}

}  // namespace
