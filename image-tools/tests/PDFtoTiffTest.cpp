// The PDF conversion: a real interpreter run on a small PDF made here
// (pages, depth, resolution, compression, no leftovers, a path that a shell
// would misread), the question about an existing TIFF (keep, cancel,
// replace, and a failed replace that keeps the old file), the rewrite's
// failures, and finding the interpreter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image-tools/PDFtoTiff.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "platform/files/Bundle.h"
#include "platform/files/FileSystem.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/ControlScript.h"

namespace {

// The comma operator lets a variable's initialiser make the call, so the folder is set during
// static initialisation, before any test runs.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A PDF of `pages` A6 pages, page i holding i + 1 black bars.
std::string MakePdf(int pages) {
  // Object n stands at index n - 1: the catalog is 1, the page tree 2, and page i takes 3 + 2i
  // with its content stream at 4 + 2i. The third page (i = 2) is object 7 and its content 8. The
  // references below are computed from this, so the push order must not change.
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    std::string content;
    // The bars go down the page in steps of 40 points: the third page has them at 300, 260 and
    // 220.
    for (int b = 0; b <= i; ++b) content += "0 g 20 " + std::to_string(300 - 40 * b) + " 250 12 re f\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 297 420] /Contents " + std::to_string(4 + 2 * i) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The cross-reference table needs the byte position of each object, so it is noted just before
    // the object is appended.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // The count includes entry 0, the head of the free list: 3 pages make 8 objects and 9 entries.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes long, line end included: 10 digits, a
    // blank, 5 digits, a blank, the letter, a blank and the newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // the caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names, kept;
  plat::ListFolder(folder.c_str(), names);
  // The folder's own entries are left out so that the tests can compare exact names and counts.
  for (const auto& n : names)
    if (n != "." && n != "..") kept.push_back(n);
  return kept;
}

struct TiffPage {
  // The zeros remain for a tag that the file does not hold, unless the library supplies a default
  // for it.
  uint32_t width = 0, height = 0;
  uint16_t bits = 0, samples = 0, compression = 0;
  float xres = 0;
};

std::vector<TiffPage> ReadTiffPages(const std::string& path) {
  std::vector<TiffPage> pages;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  // A file that is not a TIFF gives no pages, which the callers' page counts then report.
  if (!tif) return pages;
  // TIFFOpen has already read the first directory, so each pass takes the current page before
  // moving on; TIFFReadDirectory answers 0 after the last.
  do {
    TiffPage p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &p.xres);
    pages.push_back(p);
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  return pages;
}

// A grey TIFF of `pages` pages written by the image library.
void WriteGreyTiff(const std::string& path, int pages, int compression = 1) {
  std::vector<IMGSTRUCT> images(size_t(pages), IMGSTRUCT{});
  for (auto& img : images) {
    // The height comes before the width: 40 rows of 30 pixels. A failing ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(AllocImgstruct(&img, 40, 30, IMG_GRAY), IMG_OK);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 30; ++x) GetLine(&img, y)[x] = BYTE((x * 8 + y) & 0xff);
  }
  ASSERT_EQ(SaveMultipleImgArray(path.c_str(), images.data(), pages, compression), IMG_OK);
  for (auto& img : images) FreeImgstruct(&img);
}

class PdfConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::SetAlertPresenter(nullptr);  // message boxes are answered and recorded headlessly
    plat::HeadlessAlerts::Reset();
    // The interpreter setting is shared by the whole process, so a test must not inherit it from
    // the one before.
    SetPdfInterpreter(nullptr);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pdftiffXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override {
    SetPdfInterpreter(nullptr);
    // std::remove deletes a folder only when it is empty, so the files go first. This covers one
    // level; a test that made a subfolder would leave it behind.
    for (const auto& n : FolderNames(m_folder)) std::remove((m_folder + "/" + n).c_str());
    std::remove(m_folder.c_str());
  }
  std::string Path(const std::string& name) const { return m_folder + "/" + name; }
  static std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const auto& a : plat::HeadlessAlerts::TakeShown()) texts.push_back(a.informative);
    return texts;
  }
  static std::string Text(UINT id) {
    // The expected text comes from the same string resource as the message, so a change of wording
    // does not break the tests.
    CString s;
    s.LoadString(id);
    return static_cast<LPCSTR>(s);
  }
  std::string m_folder;
};

TEST_F(PdfConversionTest, ThreePagesBecomeAGreyPackBitsTiffAt350DpiWithNothingLeftOver) {
  if (!HavePDFSupport()) GTEST_SKIP() << "no PDF interpreter";
  // Quotes, blanks, '$', ';' and '%' would change what a shell line runs, and
  // a leading '-' would be taken for an option.
  const std::string pdf = Path("-it's \"a\" $HOME; %d page.pdf");
  const std::string tiff = TiffPathForPdf(pdf.c_str()).GetString();
  WriteFile(pdf, MakePdf(3));
  EXPECT_TRUE(PDFtoTiff(pdf.c_str(), tiff.c_str()));
  const auto pages = ReadTiffPages(tiff);
  ASSERT_EQ(pages.size(), 3u);
  for (const auto& p : pages) {
    EXPECT_EQ(p.bits, 8);
    EXPECT_EQ(p.samples, 1);
    EXPECT_EQ(p.compression, COMPRESSION_PACKBITS);
    EXPECT_NEAR(p.xres, 350.0f, 0.5f);
    // The page box is in points of 1/72 inch: 297 * 350 / 72 is 1443 in whole numbers (1443.75
    // exactly) and 420 gives 2041. The tolerance of 2 leaves room for the interpreter's rounding.
    EXPECT_NEAR(p.width, 297 * 350 / 72, 2);  // A6 at 350 dpi
    EXPECT_NEAR(p.height, 420 * 350 / 72, 2);
  }
  // Readable by others as any new file is, not only by its owner as the
  // temporary files were made.
  struct stat st {};
  ASSERT_EQ(stat(tiff.c_str(), &st), 0);
  // umask can be read only by setting it, so it is cleared and put back at once. With a mask of
  // 022 the expected mode is 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  std::vector<std::string> names = FolderNames(m_folder);
  // The order in which a folder is listed is not fixed, so the names are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"-it's \"a\" $HOME; %d page.pdf", "-it's \"a\" $HOME; %d page.tif"}));
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(PdfConversionTest, AnExistingTiffIsKeptReplacedOrLeftByTheUsersChoice) {
  const plat::FourCC radio = plat::fourCC("RBut"), button = plat::fourCC("Bton");
  // The cancel case clicks the keep button first: its FALSE result shows that cancelling outweighs
  // the choice made.
  struct Case {
    const char* what;
    int32_t choice;  // the radio button clicked: 1187 replace, 1188 keep
    int32_t buttonID;
    const char* interpreter;  // "" the real one
    BOOL result;
    bool oldFileStays;
    bool failureShown;
  } cases[] = {
      // Keeping starts nothing: the interpreter given cannot be started.
      {"keep", 1188, IDOK, "/nonexistent/interpreter", TRUE, true, false},
      {"cancel", 1188, IDCANCEL, "/nonexistent/interpreter", FALSE, true, false},
      // A failed replacement leaves the old file as it was.
      {"replace, interpreter fails", 1187, IDOK, "/bin/false", FALSE, true, true},
      {"replace, interpreter missing", 1187, IDOK, "/nonexistent/interpreter", FALSE, true, true},
      {"replace", 1187, IDOK, "", TRUE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty name selects the default interpreter, and only that case needs a real one; the
    // others run without it.
    if (!*c.interpreter && !HavePDFSupport()) continue;
    const std::string pdf = Path("score.PDF"), tiff = Path("score.tif");
    WriteFile(pdf, MakePdf(2));
    // The old TIFF has one page and the PDF two, so the page count shows which of them is in place
    // afterwards.
    WriteGreyTiff(tiff, 1);
    const std::string old = ReadFile(tiff);
    SetPdfInterpreter(c.interpreter);
    // The script has to exist before the call, because the question is asked and answered inside
    // PDFtoTiff.
    plat::ControlScript script({{plat::ControlScript::kClick, radio, c.choice},
                                {plat::ControlScript::kClick, button, c.buttonID}});
    EXPECT_EQ(PDFtoTiff(pdf.c_str(), tiff.c_str()), c.result);
    EXPECT_EQ(script.performed(), 2u);
    if (c.oldFileStays) {
      EXPECT_EQ(ReadFile(tiff), old);
    } else {
      EXPECT_EQ(ReadTiffPages(tiff).size(), 2u);
    }
    // The last case expects no message although the two before it each showed one, so every case
    // must take its own messages off the record.
    EXPECT_EQ(AlertTexts(), c.failureShown ? std::vector<std::string>{Text(63044)} : std::vector<std::string>{});
    EXPECT_EQ(FolderNames(m_folder).size(), 2u);  // no temporary file is left
    std::remove(tiff.c_str());
  }
}

TEST_F(PdfConversionTest, TheRewriteAnswersFalseWhenItCannotReadOrWrite) {
  const std::string grey = Path("grey.tif");
  // The source is written with compression 1, the helper's default, so PackBits in the result can
  // come only from the rewrite.
  WriteGreyTiff(grey, 3);
  const std::string text = Path("notes.txt");
  WriteFile(text, "not an image");
  const std::string existing = Path("existing.tif");
  WriteFile(existing, "the old contents");
  // The order matters: out.tif must stay absent after the failing cases, so the one case that
  // creates it comes last.
  struct Case {
    std::string source, target;
    BOOL result;
  } cases[] = {
      {Path("missing.tif"), Path("out.tif"), FALSE},
      {text, Path("out.tif"), FALSE},
      {grey, Path("no-such-folder/out.tif"), FALSE},  // the pages are read but cannot be written
      {text, existing, FALSE},
      {grey, Path("out.tif"), TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    // Whether the target existed is noted before the call, since a failure must leave an existing
    // file byte for byte as it was and must not create a new one.
    const bool existed = plat::PathExists(c.target.c_str());
    const std::string before = existed ? ReadFile(c.target) : std::string();
    EXPECT_EQ(CompressTiffFile(c.source.c_str(), c.target.c_str()), c.result);
    if (c.result) {
      const auto pages = ReadTiffPages(c.target);
      ASSERT_EQ(pages.size(), 3u);
      for (const auto& p : pages) {
        EXPECT_EQ(p.compression, COMPRESSION_PACKBITS);
        EXPECT_EQ(p.bits, 8);
      }
    } else if (existed) {
      EXPECT_EQ(ReadFile(c.target), before);
    } else {
      EXPECT_FALSE(plat::PathExists(c.target.c_str()));
    }
  }
  EXPECT_EQ(FolderNames(m_folder).size(), 4u);  // grey, notes, existing, out: nothing half-written
}

TEST_F(PdfConversionTest, TheInterpreterAndTheTiffNameAreFound) {
  // "/tmp" can be opened but is a folder, and the name without a slash goes through the PATH
  // search; the other two are taken as paths.
  struct Case {
    const char* interpreter;
    BOOL found;
  } cases[] = {{"/nonexistent/gs", FALSE}, {"/tmp", FALSE}, {"no-such-program-here", FALSE}, {"/bin/sh", TRUE}};
  for (const Case& c : cases) {
    SetPdfInterpreter(c.interpreter);
    EXPECT_EQ(HavePDFSupport(), c.found) << c.interpreter;
  }
  SetPdfInterpreter(nullptr);
  EXPECT_EQ(GetPdfInterpreter(), CString("gs"));

  // The new extension is lower case whatever the old one was, a dot in a folder name does not
  // count, only the last of several dots does, and a name that merely starts with its dot keeps
  // it.
  const struct {
    const char* pdf;
    const char* tiff;
  } names[] = {{"/a/b/Score.PDF", "/a/b/Score.tif"},
               {"/a/b.c/score", "/a/b.c/score.tif"},
               {"/a/b/score.v2.pdf", "/a/b/score.v2.tif"},
               {"/a/b/.pdf", "/a/b/.pdf.tif"}};
  for (const auto& n : names) EXPECT_EQ(TiffPathForPdf(n.pdf), CString(n.tiff)) << n.pdf;
  EXPECT_FALSE(CheckForFileExisting(Path("missing").c_str()));
  EXPECT_FALSE(CheckForFileExisting(""));
}

}  // namespace
