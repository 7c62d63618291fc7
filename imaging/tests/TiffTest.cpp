// TIFF files through libtiff: round trips, fixtures of other programs, the
// tags written, failures reported, memory streams and malformed files.
#include <dirent.h>
#include <sys/wait.h>
#include <tiffio.h>

#include <algorithm>
#include <regex>

#include "imaging/internal/TIFFMEMBUF.h"
#include "imaging/tests/ImgTestUtil.h"
#include "platform/system/HelperProgram.h"
#include "platform/tests/SaveFaults.h"
#include "platform/tests/TiffBytes.h"

using namespace imgtest;

namespace {

// A page with a pattern on every row: bilevel or grey.
void Pattern(IMGSTRUCT* img, int type, int width, int height) {
  MakeImg(img, type, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      SetPx(img, x, y, type == IMG_BINARY ? ((x * 7 + y * 3) % 5 == 0) : (x * 13 + y * 29) % 256);
  // The two resolutions differ so that a reader or writer that mixes up the axes is caught.
  SetXres(img, 300);
  SetYres(img, 150);
}

// AddImage hands the pixel block to the set, so the local record isn't freed here.
void AddPattern(SETOFIMGSTRUCT* set, int type, int width, int height) {
  IMGSTRUCT img{};
  Pattern(&img, type, width, height);
  ASSERT_EQ(AddImage(set, &img), 0);
}

// Runs a program with an argument vector and returns its standard output;
// empty when the program can't be run.
std::string RunProgram(const std::vector<std::string>& args, int* status = nullptr) {
  int fds[2];
  // Without a pipe nothing is started, and *status keeps the value the caller gave it.
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output becomes the pipe. Both original descriptors can then be closed,
    // since descriptor 1 keeps the write end open.
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp failed. _exit leaves without flushing the output buffers inherited
    // from the test process, which would otherwise be written twice.
    _exit(127);
  }
  // The parent must give up its own write end, or the read loop would never see the end of the
  // output after the child exits.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  close(fds[0]);
  int st = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // block on writing, and both sides would wait for ever. The value stored is the raw wait status,
  // not the exit code.
  waitpid(pid, &st, 0);
  if (status) *status = st;
  return out;
}

bool HaveProgram(const char* name) { return plat::IsProgramOnPath(name); }

}  // namespace

// --- Round trips

struct TiffCase {
  int type;
  int compression;
  // Chooses between a round trip through a memory buffer and one through a temporary file.
  bool memory;
};

class TiffRoundTrip : public testing::TestWithParam<TiffCase> {};

// The width of 71 is no multiple of 8 or 4, so a bilevel row ends inside a byte and a grey row
// needs padding, which brings out mistakes at the row ends.
TEST_P(TiffRoundTrip, PixelsTypeAndResolutionComeBack) {
  const TiffCase& c = GetParam();
  OwnedImg page;
  Pattern(page.get(), c.type, 71, 29);
  OwnedImg back;
  if (c.memory) {
    uint32_t length = 0;
    OwnedBuffer buffer(WriteTIFF(&length, page.get(), c.compression));
    ASSERT_NE(buffer.p, nullptr);
    // A TIFF header alone takes 8 bytes, so anything useful must be longer.
    ASSERT_GT(length, 8u);
    ASSERT_EQ(ReadTIFF(buffer.p, length, back.get()), 0);
  } else {
    TempDir dir;
    std::string path = dir.File("page.tif");
    ASSERT_EQ(SaveTIFF(path.c_str(), page.get(), c.compression), 0);
    ASSERT_EQ(LoadTIFF(path.c_str(), back.get()), 0);
    // The compression result is optional: the first load passes null for it, and the second asks
    // for it and compares it with the one written.
    OwnedSet set(LoadMultipleImgComp(path.c_str(), nullptr));
    ASSERT_NE(set.p, nullptr);
    WORD compression = 0;
    OwnedSet again(LoadMultipleImgComp(path.c_str(), &compression));
    EXPECT_EQ(compression, c.compression);
  }
  EXPECT_EQ(GetType(back.get()), c.type);
  EXPECT_TRUE(SamePixels(back.get(), page.get()));
  EXPECT_EQ(GetXres(back.get()), 300);
  EXPECT_EQ(GetYres(back.get()), 150);
}

INSTANTIATE_TEST_SUITE_P(
    TypesAndCompressions, TiffRoundTrip,
    testing::Values(TiffCase{IMG_BINARY, TIFF_COMP_NONE, false}, TiffCase{IMG_BINARY, TIFF_COMP_G4, false},
                    TiffCase{IMG_BINARY, TIFF_COMP_LZW, false}, TiffCase{IMG_BINARY, TIFF_COMP_PACKBITS, false},
                    TiffCase{IMG_GRAY, TIFF_COMP_NONE, false}, TiffCase{IMG_GRAY, TIFF_COMP_LZW, false},
                    TiffCase{IMG_GRAY, TIFF_COMP_PACKBITS, false}, TiffCase{IMG_BINARY, TIFF_COMP_NONE, true},
                    TiffCase{IMG_BINARY, TIFF_COMP_G4, true}, TiffCase{IMG_BINARY, TIFF_COMP_LZW, true},
                    TiffCase{IMG_BINARY, TIFF_COMP_PACKBITS, true}, TiffCase{IMG_GRAY, TIFF_COMP_NONE, true},
                    TiffCase{IMG_GRAY, TIFF_COMP_LZW, true}, TiffCase{IMG_GRAY, TIFF_COMP_PACKBITS, true}),
    [](const testing::TestParamInfo<TiffCase>& info) {
      // Builds names such as BilevelComp4File. gtest wants them unique and made of letters, digits
      // and underscores only.
      return std::string(info.param.type == IMG_BINARY ? "Bilevel" : "Grey") + "Comp" +
             std::to_string(info.param.compression) + (info.param.memory ? "Memory" : "File");
    });

TEST(Tiff, MultiPageSetsInFilesAndMemory) {
  OwnedSet set(AllocSetofimgstruct());
  AddPattern(set.get(), IMG_BINARY, 71, 29);
  AddPattern(set.get(), IMG_GRAY, 40, 12);
  AddPattern(set.get(), IMG_BINARY, 13, 3);

  TempDir dir;
  for (int code : {40, 5, 65576}) {  // none, LZW, PackBits
    std::string path = dir.File("multi.tif");
    // The same file is saved again for each code, so a later save also has to replace the pages of
    // the one before.
    ASSERT_EQ(SaveMultipleImg(path.c_str(), set.get(), code), 0) << code;
    OwnedSet back(LoadMultipleImgComp(path.c_str(), nullptr));
    ASSERT_NE(back.p, nullptr);
    ASSERT_EQ(GetNbImages(back.get()), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePixels(back[i], set[i])) << code << " page " << i;
  }

  uint32_t length = 0;
  // PackBits can code bilevel and grey pages alike, so the mixed set fits in one buffer; group 4
  // would refuse page 1.
  OwnedBuffer buffer(WriteSetofimgstructPACKBITS(set.get(), &length));
  ASSERT_NE(buffer.p, nullptr);
  OwnedSet fromMemory(ReadSetofimgstruct(buffer.p, length));
  ASSERT_NE(fromMemory.p, nullptr);
  ASSERT_EQ(GetNbImages(fromMemory.get()), 3);
  EXPECT_TRUE(SamePixels(fromMemory[1], set[1]));
  // The same bytes read through the BW variant turn the grey page 1 into a bilevel one.
  OwnedSet bilevel(ReadSetofimgstructBW(buffer.p, length));
  ASSERT_NE(bilevel.p, nullptr);
  EXPECT_EQ(GetType(bilevel[1]), IMG_BINARY);

  // Through a handle, page by page.
  TIFFHANDLE* h = OpenTIFFBufferWrite();
  ASSERT_NE(h, nullptr);
  // Moving to the next page only makes sense on a handle opened for reading; a writing one
  // refuses.
  EXPECT_EQ(NextTIFFImage(h), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(SendTIFFG4(h, set[0]), 0);
  EXPECT_EQ(SendTIFFLZW(h, set[1]), 0);
  EXPECT_EQ(GetTIFFBuffer(h, &length), nullptr);  // not closed yet
  // Closing completes the stream but keeps a writing handle usable for one more step:
  // GetTIFFBuffer gives null before the close and the finished bytes after it.
  CloseTIFF(h);
  OwnedBuffer pages(GetTIFFBuffer(h, &length));
  ASSERT_NE(pages.p, nullptr);
  TIFFHANDLE* r = OpenTIFFBufferRead(pages.p, length);
  ASSERT_NE(r, nullptr);
  // A reading handle has no written buffer to hand out.
  EXPECT_EQ(GetTIFFBuffer(r, &length), nullptr);
  WORD compression = 0;
  TIFFGetCompression(r, &compression);
  EXPECT_EQ(compression, TIFF_COMP_G4);
  OwnedImg first;
  ASSERT_EQ(GetTIFF(r, first.get()), 0);
  EXPECT_TRUE(SamePixels(first.get(), set[0]));
  // NextTIFFImage returns 1 when it has moved to another page and 0 when the last one was already
  // current; the file has two.
  EXPECT_EQ(NextTIFFImage(r), 1);
  EXPECT_EQ(NextTIFFImage(r), 0);
  CloseTIFF(r);
}

TEST(Tiff, FrontEndCompressionCodes) {
  OwnedSet set(AllocSetofimgstruct());
  AddPattern(set.get(), IMG_BINARY, 20, 4);
  TempDir dir;
  std::string bmp = dir.File("first.bmp");
  // Code 1024 writes a BMP file instead of a TIFF. The loader recognises it and reports its own
  // compression number for it.
  ASSERT_EQ(SaveMultipleImg(bmp.c_str(), set.get(), 1024), 0);
  WORD compression = 0;
  OwnedSet back(LoadMultipleImgComp(bmp.c_str(), &compression));
  ASSERT_NE(back.p, nullptr);
  EXPECT_EQ(compression, BMP_UNCOMPRESSED);
  EXPECT_TRUE(SamePixels(back[0], set[0]));

  std::string none = dir.File("none.tif");
  EXPECT_EQ(SaveMultipleImg(none.c_str(), set.get(), 3), IMG_ERR_UNSUPPORTED);
  // An unknown code must be refused before the file is created, so a failed call leaves nothing
  // behind.
  EXPECT_NE(access(none.c_str(), F_OK), 0);

  for (int code : {1, 40, 4, 262184, 5, 524328, 32773, 65576}) {
    ASSERT_EQ(SaveMultipleImg(none.c_str(), set.get(), code), 0) << code;
    OwnedSet page(LoadMultipleImgComp(none.c_str(), &compression));
    ASSERT_NE(page.p, nullptr);
    // Several codes stand for one TIFF compression: 1 and 40 both come back as 1, 4 and 262184 as
    // 4, 5 and 524328 as 5, 32773 and 65576 as 32773.
    int expected = code == 40 ? 1 : code == 262184 ? 4 : code == 524328 ? 5 : code == 65576 ? 32773 : code;
    EXPECT_EQ(compression, expected) << code;
  }

  // Zeroed records in a plain array that no set owns, so each pixel block and then the array are
  // freed by hand at the end.
  IMGSTRUCT* arr = (IMGSTRUCT*)calloc(2, sizeof(IMGSTRUCT));
  Pattern(&arr[0], IMG_GRAY, 10, 10);
  Pattern(&arr[1], IMG_BINARY, 10, 10);
  ASSERT_EQ(SaveMultipleImgArray(none.c_str(), arr, 2, 5), 0);
  OwnedSet two(LoadMultipleImgComp(none.c_str(), nullptr));
  ASSERT_NE(two.p, nullptr);
  EXPECT_EQ(GetNbImages(two.get()), 2);
  EXPECT_EQ(SaveMultipleImgArray(nullptr, arr, 2, 5), IMG_ERR_UNSUPPORTED);
  FreeImgstruct(&arr[0]);
  FreeImgstruct(&arr[1]);
  free(arr);
}

// --- Files of other programs

TEST(Tiff, BilevelFixturesMatchTheirSource) {
  OwnedImg reference;
  ReadNetpbm(DataPath("text.pbm"), reference.get());
  // One fixture stores black as 0 and the others needn't, yet all five are compared with one
  // reference: the loader has to bring every page to 1 = black.
  struct Case {
    const char* name;
    int compression;
  } cases[] = {{"text-none.tif", 1},     {"text-minisblack.tif", 1}, {"text-g4.tif", 4},
               {"text-lzw.tif", 5},      {"text-packbits.tif", 32773}};
  for (const Case& c : cases) {
    WORD compression = 0;
    OwnedSet set(LoadMultipleImgComp(DataPath(c.name).c_str(), &compression));
    ASSERT_NE(set.p, nullptr) << c.name;
    EXPECT_EQ(compression, c.compression) << c.name;
    EXPECT_TRUE(SamePixels(set[0], reference.get())) << c.name;
    EXPECT_EQ(GetXres(set[0]), 200) << c.name;  // no resolution tags
  }
  OwnedSet two(LoadMultipleImgComp(DataPath("multi-g4.tif").c_str(), nullptr));
  ASSERT_NE(two.p, nullptr);
  ASSERT_EQ(GetNbImages(two.get()), 2);
  EXPECT_TRUE(SamePixels(two[0], reference.get()));
  EXPECT_TRUE(SamePixels(two[1], reference.get()));
}

TEST(Tiff, OrientationAndResolutionUnits) {
  OwnedImg reference;
  ReadNetpbm(DataPath("text.pbm"), reference.get());
  OwnedImg flipped;
  ASSERT_EQ(LoadTIFF(DataPath("text-orient4.tif").c_str(), flipped.get()), 0);
  // A page of orientation 4 has its first stored row at the bottom. Row 0 of the reference is
  // therefore expected at h - 1, and the last row at 0.
  int h = GetHeight(reference.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < GetWidth(reference.get()); ++x)
      ASSERT_EQ(Px(flipped.get(), x, h - 1 - y), Px(reference.get(), x, y)) << x << "," << y;

  WarningLog log(2);
  OwnedImg orient3;
  ASSERT_EQ(LoadTIFF(DataPath("text-orient3.tif").c_str(), orient3.get()), 0);
  // Orientation 3 isn't applied: the rows are kept in file order, the load still succeeds, and a
  // warning is the only sign of it.
  EXPECT_TRUE(SamePixels(orient3.get(), reference.get()));
  EXPECT_TRUE(log.Has("LoadTiff: Orientation non geree: 3"));

  OwnedImg cm;
  ASSERT_EQ(LoadTIFF(DataPath("text-cm.tif").c_str(), cm.get()), 0);
  EXPECT_EQ(GetXres(cm.get()), 299);
  EXPECT_EQ(GetYres(cm.get()), 299);
}

TEST(Tiff, GreyAndColourFixtures) {
  OwnedImg ramp;
  ReadNetpbm(DataPath("ramp.pgm"), ramp.get());
  for (const char* name : {"ramp-lzw.tif", "ramp-packbits.tif"}) {
    OwnedImg img;
    ASSERT_EQ(LoadTIFF(DataPath(name).c_str(), img.get()), 0) << name;
    EXPECT_EQ(GetType(img.get()), IMG_GRAY);
    EXPECT_TRUE(SamePixels(img.get(), ramp.get())) << name;
  }
  OwnedImg contiguous, separate;
  ASSERT_EQ(LoadTIFF(DataPath("rgb.tif").c_str(), contiguous.get()), 0);
  ASSERT_EQ(LoadTIFF(DataPath("rgb-separate.tif").c_str(), separate.get()), 0);
  EXPECT_EQ(GetType(contiguous.get()), IMG_COLOR24);
  // Samples stored pixel by pixel and samples stored in one plane per colour must give the same
  // interleaved rows in memory.
  EXPECT_TRUE(SamePixels(contiguous.get(), separate.get()));
  // Red is byte 0 of a loaded pixel, unlike in a Windows DIB, where blue comes first.
  EXPECT_EQ(GetLine(contiguous.get(), 0)[0], 255);  // red at the top

  OwnedImg deep;
  EXPECT_EQ(LoadTIFF(DataPath("ramp16.tif").c_str(), deep.get()), IMG_ERR_UNSUPPORTED);
  // A refused page must leave the record empty, with nothing to free.
  EXPECT_EQ(deep.img.bitmapInfo, nullptr);
  OwnedImg alpha;
  ASSERT_EQ(LoadTIFF(SharedTiffPath("minisblack-2c-8b-alpha.tiff").c_str(), alpha.get()), 0);
  // Grey plus alpha, 8 bits each, makes 16 bits a pixel and is kept as the 16-bit type.
  EXPECT_EQ(GetType(alpha.get()), IMG_GRAY16);

  WORD compression = 0;
  OwnedSet mixed(LoadMultipleImgComp(DataPath("mixed.tif").c_str(), &compression));
  ASSERT_NE(mixed.p, nullptr);
  // Only one compression is reported for the whole file, although the grey page 1 can't be coded
  // in group 4.
  EXPECT_EQ(compression, TIFF_COMP_G4);
  ASSERT_EQ(GetNbImages(mixed.get()), 3);
  EXPECT_EQ(GetType(mixed[0]), IMG_BINARY);
  EXPECT_EQ(GetType(mixed[1]), IMG_GRAY);
  EXPECT_TRUE(SamePixels(mixed[1], ramp.get()));
  EXPECT_EQ(GetType(mixed[2]), IMG_BINARY);
}

namespace {
// Holds the threshold the library proposed, so the test can compare it after the load; -1 means
// the callback never ran.
int s_asked = -1;
int AskAndDarken(int proposed) {
  s_asked = proposed;
  return 256 - 1;  // everything but white is ink
}
}  // namespace

TEST(Tiff, PagesMadeBilevel) {
  // With FALSE the threshold callback isn't wanted, and the grey page is made bilevel without
  // asking.
  OwnedSet bw(LoadMultipleImgCompBW(DataPath("mixed.tif").c_str(), FALSE, nullptr));
  ASSERT_NE(bw.p, nullptr);
  ASSERT_EQ(GetNbImages(bw.get()), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(GetType(bw[i]), IMG_BINARY);

  OwnedImg ramp;
  ReadNetpbm(DataPath("ramp.pgm"), ramp.get());
  // The callback is a setting of the whole process, and null is its state outside this test. It is
  // removed straight after the load, before an assertion can leave the test early.
  ASSERT_EQ(SetAskThresholdProc(AskAndDarken), nullptr);
  OwnedSet asked(LoadMultipleImg(DataPath("ramp-lzw.tif").c_str(), TRUE));
  EXPECT_EQ(SetAskThresholdProc(nullptr), AskAndDarken);
  ASSERT_NE(asked.p, nullptr);
  // What the callback is offered is the optimal threshold of the grey page itself, and its answer
  // replaces that value.
  EXPECT_EQ(s_asked, OptimalThreshold(ramp.get()));
  EXPECT_EQ(Px(asked[0], 38, 0), 1);  // below 255: ink at the chosen threshold
  EXPECT_EQ(Px(asked[0], 39, 0), 0);

  OwnedSet colour(LoadMultipleImgCompBW(DataPath("rgb.tif").c_str(), FALSE, nullptr));
  ASSERT_NE(colour.p, nullptr);
  EXPECT_EQ(GetType(colour[0]), IMG_BINARY);

  HeapImg first(LoadImg(DataPath("ramp-lzw.tif").c_str()));
  ASSERT_NE(first.p, nullptr);
  EXPECT_EQ(GetType(first.get()), IMG_BINARY);
  // LoadImg turns a grey page into a bilevel one but refuses colour, whereas LoadMultipleImgCompBW
  // above converts the same colour file.
  EXPECT_EQ(LoadImg(DataPath("rgb.tif").c_str()), nullptr);
  EXPECT_EQ(LoadImg(DataPath("no-such-file.tif").c_str()), nullptr);
}

// --- Tags written, checked with libtiff's own tools

TEST(Tiff, TiffinfoAgreesWithTheTagsWritten) {
  if (!HaveProgram("tiffinfo") || !HaveProgram("tiffdump")) GTEST_SKIP() << "libtiff tools not installed";
  TempDir dir;
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 100, 10);
  SetXres(bw.get(), 300);
  SetYres(bw.get(), 300);
  std::string g4 = dir.File("g4.tif");
  // Compression 0 makes SaveImg write a bilevel page in group 4, as tiffinfo confirms below.
  ASSERT_EQ(SaveImg(g4.c_str(), bw.get(), 0), 0);
  std::string info = RunProgram({"tiffinfo", g4});
  for (const char* expected : {"Image Width: 100 Image Length: 10", "Bits/Sample: 1", "Compression Scheme: CCITT Group 4",
                               "Photometric Interpretation: min-is-white", "Samples/Pixel: 1", "Rows/Strip: 10",
                               "Planar Configuration: single image plane", "Software: " IMG_SOFTWARE_NAME,
                               "Resolution: 300, 300", "DateTime: "})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
  // tiffdump lists the tags really present in the directory, which shows that no resolution unit
  // is written; readers have to fall back on the TIFF default, inches.
  EXPECT_EQ(RunProgram({"tiffdump", g4}).find("ResolutionUnit"), std::string::npos);

  OwnedImg grey;
  Pattern(grey.get(), IMG_GRAY, 40, 12);
  std::string lzw = dir.File("lzw.tif");
  ASSERT_EQ(SaveTIFFLZW(lzw.c_str(), grey.get()), 0);
  info = RunProgram({"tiffinfo", lzw});
  for (const char* expected : {"Image Width: 40 Image Length: 12", "Bits/Sample: 8", "Compression Scheme: LZW",
                               "Photometric Interpretation: min-is-black", "Rows/Strip: 12", "Resolution: 300, 150"})
    EXPECT_NE(info.find(expected), std::string::npos) << expected << "\n" << info;
}

// --- Failures are reported

TEST(Tiff, WriteFailuresAreReported) {
  TempDir dir;
  OwnedImg grey;
  Pattern(grey.get(), IMG_GRAY, 40, 12);
  WarningLog log(1);
  // CCITT group 4 can't code an 8-bit page: libtiff refuses, and so do we.
  std::string path = dir.File("g4.tif");
  EXPECT_NE(SaveTIFFG4(path.c_str(), grey.get()), 0);
  EXPECT_FALSE(WarningLog::Lines().empty());
  EXPECT_NE(SaveImg(path.c_str(), grey.get(), 0), 0);
  // Starts at a value other than 0 so that the reset on failure can be seen.
  uint32_t length = 123;
  EXPECT_EQ(WriteTIFFG4(&length, grey.get()), nullptr);
  EXPECT_EQ(length, 0u);

  OwnedSet set(AllocSetofimgstruct());
  AddPattern(set.get(), IMG_BINARY, 20, 4);
  // The page that group 4 can't code sits between two that it can, so a failure in the middle must
  // not be hidden by the success of the last page.
  AddPattern(set.get(), IMG_GRAY, 20, 4);
  AddPattern(set.get(), IMG_BINARY, 20, 4);
  EXPECT_NE(SaveMultipleImg(path.c_str(), set.get(), 4), 0);
  EXPECT_EQ(WriteSetofimgstructG4(set.get(), &length), nullptr);

  OwnedImg colour;
  MakeImg(colour.get(), IMG_COLOR24, 4, 4);
  EXPECT_EQ(SaveTIFFNONE(path.c_str(), colour.get()), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(log.Has("CompressTIFF: Ne gere pas ce type d'image"));

  std::string nowhere = dir.path + "/no/such/folder/x.tif";
  EXPECT_EQ(SaveTIFFNONE(nowhere.c_str(), grey.get()), IMG_ERR_TIFFOPEN);
  // The G4 writer answers IMG_ERR_MEMORY for a path that can't be opened, and the LZW writer
  // IMG_ERR_TIFFOPEN. A caller should test for any value other than 0, not for one code.
  EXPECT_EQ(SaveSetofimgstructG4(nowhere.c_str(), set.get()), IMG_ERR_MEMORY);
  EXPECT_EQ(SaveSetofimgstructLZW(nowhere.c_str(), set.get()), IMG_ERR_TIFFOPEN);
  EXPECT_EQ(LoadTIFF(nowhere.c_str(), grey.get()), IMG_ERR_TIFFOPEN);
  if (access("/dev/full", W_OK) == 0) {  // every write fails: the disk is full
    EXPECT_NE(SaveTIFFLZW("/dev/full", grey.get()), 0);
    EXPECT_NE(SaveMultipleImg("/dev/full", set.get(), 5), 0);
  }
}

// The faults of the save-fault table, for the page-image writers: a TIFF
// file of two pages and a BMP file, each a few pages of bytes.
TEST(SaveFaults, PageImages) {
  for (int code : {40, 1024}) {  // TIFF without compression, BMP
    SCOPED_TRACE(code);
    save_faults::Writer writer;
    // The extension follows the format that the code selects.
    writer.name = code == 40 ? "page.tif" : "page.bmp";
    // A TIFF file carries the time of its save.
    writer.comparable = [](const std::string& bytes) {
      // The replacement has 19 characters, like the date it stands for, so the length of the file
      // and the place of everything after it stay the same.
      return std::regex_replace(bytes, std::regex("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"),
                                "YYYY:MM:DD hh:mm:ss");
    };
    writer.save = [code](const std::string& path, int version) {
      OwnedSet set(AllocSetofimgstruct());
      // The width depends on the version, so the two versions of the file differ in size and
      // content and can be told apart after a fault.
      AddPattern(set.get(), IMG_GRAY, version == 0 ? 200 : 160, 120);
      if (code == 40) AddPattern(set.get(), IMG_BINARY, 300, 40);
      return SaveMultipleImg(path.c_str(), set.get(), code) == 0;
    };
    save_faults::RunTable(writer);
  }
}

TEST(Tiff, LibtiffMessagesGoToTheWarningHandlerOnly) {
  TempDir dir;
  std::string path = dir.File("not-a-tiff.tif");
  WriteBytes(path, std::vector<BYTE>(100, 'x'));
  WarningLog log(1);
  // Standard error is captured across both loads and must stay empty, while the log must have
  // received something: libtiff's default handler would print to the terminal instead.
  testing::internal::CaptureStderr();
  OwnedImg img;
  EXPECT_EQ(LoadTIFF(path.c_str(), img.get()), IMG_ERR_TIFFOPEN);
  EXPECT_EQ(LoadSetofimgstruct(path.c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(WarningLog::Lines().empty());
}

// --- Memory streams

TEST(TiffMemory, WritingGrowsInStepsAndCloseShrinks) {
  // The buffer grows in multiples of 65536: 100000 bytes need two, 200000 need four, and exactly
  // 65536 fit without growing.
  struct Case {
    tmsize_t bytes;
    uint32_t size;
  } cases[] = {{100000, 131072}, {200000, 262144}, {65536, 65536}};
  for (const Case& c : cases) {
    TIFFMEMBUF* m = AllocBuffer(TIFFMEMBUF_STEP);
    ASSERT_NE(m, nullptr);
    std::vector<BYTE> data((size_t)c.bytes, 7);
    EXPECT_EQ(_memWriteProc(m, data.data(), c.bytes), c.bytes);
    // size is what is allocated and length what has been written; the reported file size follows
    // length, so spare room never looks like data.
    EXPECT_EQ(m->size, c.size);
    EXPECT_EQ(m->length, (uint32_t)c.bytes);
    EXPECT_EQ(_memSizeProc(m), (toff_t)c.bytes);
    // Closing trims the allocation to the bytes written but keeps the buffer, which still has to
    // be freed separately.
    _memCloseProc(m);
    EXPECT_EQ(m->size, (uint32_t)c.bytes);
    FreeMemBuffer(m);
  }
}

TEST(TiffMemory, SeekIsClampedAndReadsStopAtTheEnd) {
  BYTE data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Set up by hand over a local array, so it must not go through FreeMemBuffer, which is for
  // streams made by AllocBuffer.
  TIFFMEMBUF m{};
  m.base = data;
  m.size = sizeof data;
  m.pos = data;
  m.mode = "r";
  BYTE out[16] = {};
  EXPECT_EQ(_memSeekProc(&m, 8, SEEK_SET), 8u);
  EXPECT_EQ(_memReadProc(&m, out, 16), 2);  // only what is left
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(_memReadProc(&m, out, 16), 0);  // at the end: nothing
  // A reading stream can't grow, so a seek beyond the 10 bytes stops at the end.
  EXPECT_EQ(_memSeekProc(&m, 1000, SEEK_SET), 10u);
  EXPECT_EQ(_memReadProc(&m, out, 4), 0);
  // toff_t is unsigned, so a negative offset arrives as a huge number. It has to count as 50 back
  // from position 10 and stop at 0, not run to the end.
  EXPECT_EQ(_memSeekProc(&m, (toff_t)-50, SEEK_CUR), 0u);
  EXPECT_EQ(_memSeekProc(&m, (toff_t)-3, SEEK_END), 7u);
  // This is the unsigned form of -6. From position 7 it must lead to 0, unlike the large but
  // genuine offset 1000, which leads to the end.
  EXPECT_EQ(_memSeekProc(&m, ~(toff_t)0 - 5, SEEK_SET), 0u);  // a wrapped negative offset
  EXPECT_EQ(_memSeekProc(&m, 4, 99), 0u);                     // unknown whence: unchanged
  // The low 32 bits of 1 << 40 are all zero, so a length cut down to 32 bits would read nothing
  // instead of the 10 bytes.
  EXPECT_EQ(_memReadProc(&m, out, (tmsize_t)1 << 40), 10);     // a huge length reads what exists
  EXPECT_EQ(_memWriteProc(&m, out, 4), -1);                   // never into the owner's data
  EXPECT_EQ(data[0], 0);
}

TEST(TiffMemory, WritingStreamSeeksPastItsEndAndReadsBack) {
  // Only 16 bytes to begin with, so the seek to 20 lies beyond the allocation and not just beyond
  // the 4 bytes written.
  TIFFMEMBUF* m = AllocBuffer(16);
  ASSERT_NE(m, nullptr);
  BYTE bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(_memWriteProc(m, bytes, 4), 4);
  EXPECT_EQ(_memSeekProc(m, 20, SEEK_SET), 20u);  // grown, zero-filled
  EXPECT_EQ(_memWriteProc(m, bytes, 2), 2);
  // Two bytes written at 20 bring the length to 22; bytes 4 to 19 are the zero-filled gap.
  EXPECT_EQ(m->length, 22u);
  EXPECT_EQ(_memSeekProc(m, 0, SEEK_END), 22u);
  EXPECT_EQ(_memSeekProc(m, 2, SEEK_SET), 2u);
  BYTE out[30] = {};
  // From position 2, 22 - 2 = 20 bytes are left of the 30 asked for. out[i] is stream byte i + 2:
  // out[0] is the third byte written, out[5] lies in the gap and out[18] is byte 20, the first
  // after it.
  EXPECT_EQ(_memReadProc(m, out, 30), 20);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[5], 0);
  EXPECT_EQ(out[18], 1);
  FreeMemBuffer(m);
}

// --- Files of libtiff's own test suite, and broken files

TEST(Tiff, SharedTestImages) {
  OwnedImg pbm;
  ReadNetpbm(SharedTiffPath("miniswhite-1c-1b.pbm"), pbm.get());
  OwnedImg bw;
  ASSERT_EQ(LoadTIFF(SharedTiffPath("miniswhite-1c-1b.tiff").c_str(), bw.get()), 0);
  EXPECT_TRUE(SamePixels(bw.get(), pbm.get()));

  OwnedImg pgm;
  ReadNetpbm(SharedTiffPath("minisblack-1c-8b.pgm"), pgm.get());
  OwnedImg grey;
  ASSERT_EQ(LoadTIFF(SharedTiffPath("minisblack-1c-8b.tiff").c_str(), grey.get()), 0);
  EXPECT_TRUE(SamePixels(grey.get(), pgm.get()));

  OwnedImg fax;
  ASSERT_EQ(LoadTIFF(SharedTiffPath("testfax4.tiff").c_str(), fax.get()), 0);
  EXPECT_EQ(GetType(fax.get()), IMG_BINARY);
  // A page that decoded to nothing but white would still have the right type, so it is also
  // checked for ink.
  EXPECT_EQ(IsImgErased(fax.get()), 0);

  OwnedImg deep;
  EXPECT_EQ(LoadTIFF(SharedTiffPath("minisblack-1c-16b.tiff").c_str(), deep.get()), IMG_ERR_UNSUPPORTED);

  // Every file, from disk and from memory: a result or a clean refusal, and
  // directory loops end.
  DIR* d = opendir((std::string(ORKENNA_SHARED_TESTDATA) + "/tiff").c_str());
  ASSERT_NE(d, nullptr);
  int files = 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    // Also matches names ending in .tiff, and skips the netpbm references and the folder entries.
    if (name.find(".tif") == std::string::npos) continue;
    ++files;
    std::string path = SharedTiffPath(name);
    OwnedSet fromFile(LoadSetofimgstruct(path.c_str()));
    std::vector<BYTE> bytes = ReadBytes(path);
    OwnedSet fromMemory(ReadSetofimgstruct(bytes.data(), (uint32_t)bytes.size()));
    // Disk and memory readers must agree on whether a file can be loaded, whichever way that turns
    // out.
    EXPECT_EQ(fromFile.p == nullptr, fromMemory.p == nullptr) << name;
    if (fromFile.p && fromMemory.p) {
      ASSERT_EQ(GetNbImages(fromFile.get()), GetNbImages(fromMemory.get())) << name;
      for (int i = 0; i < GetNbImages(fromFile.get()); ++i) EXPECT_TRUE(SamePixels(fromFile[i], fromMemory[i])) << name;
    }
    // The result isn't compared: the conversion only has to return, and the owner frees whatever
    // it gave.
    OwnedSet bilevel(LoadSetofimgstructBW(path.c_str(), FALSE));
  }
  closedir(d);
  // Without a lower limit, an empty folder would let the loop pass without testing a file.
  EXPECT_GT(files, 30);
}

TEST(Tiff, TruncatedAndDamagedFilesFailCleanly) {
  TempDir dir;
  for (const char* name : {"text-g4.tif", "ramp-lzw.tif", "mixed.tif", "rgb-separate.tif", "text-packbits.tif"}) {
    const std::vector<BYTE> good = ReadBytes(DataPath(name));
    // Cuts each file at about 40 lengths, beginning with no bytes at all. The step is at least 1,
    // since a step of 0 on a short file would never end.
    for (size_t cut = 0; cut < good.size(); cut += std::max<size_t>(1, good.size() / 40)) {
      std::vector<BYTE> bytes(good.begin(), good.begin() + (std::ptrdiff_t)cut);
      OwnedSet fromMemory(ReadSetofimgstruct(bytes.data(), (uint32_t)bytes.size()));
      OwnedImg img;
      // The return value is ignored on purpose: a cut may leave a readable page or not, and what
      // counts is that the call comes back and the record can be freed.
      ReadTIFF(bytes.data(), (uint32_t)bytes.size(), img.get());
    }
    // Bytes overwritten one at a time across the file (tags, offsets, data).
    for (size_t at = 0; at < good.size(); at += 3) {
      // Starts again from the good bytes, so each pass has exactly one damaged byte; XOR with a
      // non-zero value always changes it.
      std::vector<BYTE> bytes = good;
      bytes[at] ^= 0xA5;
      OwnedSet fromMemory(ReadSetofimgstruct(bytes.data(), (uint32_t)bytes.size()));
    }
    std::string path = dir.File("cut.tif");
    WriteBytes(path, std::vector<BYTE>(good.begin(), good.begin() + (std::ptrdiff_t)good.size() / 2));
    OwnedSet fromFile(LoadMultipleImgComp(path.c_str(), nullptr));
  }
  OwnedSet empty(ReadSetofimgstruct("", 0));
  EXPECT_EQ(empty.p, nullptr);
  EXPECT_EQ(ReadSetofimgstruct(nullptr, 10), nullptr);
}

// Pages whose samples, strips or tiles are those of no picture are refused
// before libtiff reserves memory for them.
TEST(Tiff, PagesOfNoPictureAreRefusedBeforeTheyAreRead) {
  using tiffbytes::Page;
  const auto page = tiffbytes::PageOf;
  Page hugeTile = page(1, 1, 1, 8);
  // One tile of this size at 8 bits would take 65536 * 65536 bytes, 4 GiB, for a page of a single
  // pixel.
  hugeTile.tileWidth = hugeTile.tileLength = 65536;
  // Decoded, this page would take 500 * 500 * 4061 bytes, about 1 GB, though the file holds only a
  // few bytes of samples.
  Page deflated = page(500, 500, 4061, 8);
  deflated.compression = 8;
  struct Case {
    const char* what;
    Page page;
    int result;
  } const cases[] = {
      {"grey", page(4, 2, 1, 8), IMG_OK},
      {"4061 samples a pixel", deflated, IMG_ERR_UNSUPPORTED},
      {"a tile of 65536 x 65536 over one pixel", hugeTile, IMG_ERR_UNSUPPORTED},
      {"32-bit samples", page(2, 2, 1, 32), IMG_ERR_UNSUPPORTED},
  };
  // 64 bytes are plenty for the grey page, which needs 4 * 2 = 8. The oversized pages are to be
  // refused from their tags, so their data needn't be there.
  const std::vector<uint8_t> samples(64, 0x40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = tiffbytes::Make({c.page}, samples);
    OwnedImg img;
    EXPECT_EQ(c.result, ReadTIFF(bytes.data(), (uint32_t)bytes.size(), img.get()));
  }
}

// --- Pages read strip by strip, straight into the rows

namespace {

// The reference: the page at the handle's directory read the plain way, one
// scanline at a time through a scratch row, into a copy of `like` (the
// library's reading of the same page, for its size and type).
void ReadByScanlines(TIFF* tif, const IMGSTRUCT* like, IMGSTRUCT* out) {
  ASSERT_EQ(CopyImgstruct(out, like), 0);
  // Clears what came with the copy, so that matching pixels can only stem from the scanlines read
  // below. It also sets the row padding to a known 0.
  std::memset(out->bits, 0, GetImgBitmapSize(out));
  // TIFFGetField leaves a variable alone when the tag is absent, so these starting values are the
  // ones used then.
  uint16_t orientation = 1, photometric = 0, bits = 1, samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  int w = GetWidth(like), h = GetHeight(like);
  size_t scanline = (size_t)TIFFScanlineSize(tif);
  // Never copies more than a scanline holds or the pixels need: 45 bilevel pixels give (45 + 7) /
  // 8 = 6 bytes.
  size_t n = std::min(scanline, ((size_t)w * bits * samples + 7) / 8);
  std::vector<BYTE> row(scanline);
  for (int y = 0; y < h; ++y) {
    ASSERT_GE(TIFFReadScanline(tif, row.data(), (uint32_t)y, 0), 0) << "row " << y;
    std::memcpy(GetLine(out, orientation == ORIENTATION_BOTLEFT ? h - 1 - y : y), row.data(), n);
  }
  // Images keep 1 as black, so a page stored with 0 as black is turned round. Invert also flips
  // the padding, which matters because the comparison covers whole rows.
  if (bits == 1 && photometric == PHOTOMETRIC_MINISBLACK) Invert(out);
}

// Every page of the file of interleaved samples, from disk and from memory,
// equal byte for byte (row padding included) to the reference; the number of
// pages compared.
int ExpectStripsEqualScanlines(const std::string& path) {
  SCOPED_TRACE(path);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  TIFFHANDLE* h = OpenTIFFFileRead(path.c_str());
  std::vector<BYTE> bytes = ReadBytes(path);
  TIFFHANDLE* m = OpenTIFFBufferRead(bytes.data(), (uint32_t)bytes.size());
  int pages = 0;
  // A file that one of the three readers can't open counts as no pages rather than as a failure;
  // the callers check the number of pages.
  if (tif && h && m) {
    do {
      uint16_t planar = PLANARCONFIG_CONTIG;
      TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
      OwnedImg fromFile, fromMemory, reference;
      int r = GetTIFF(h, fromFile.get());
      EXPECT_EQ(GetTIFF(m, fromMemory.get()), r);
      // In a do-while loop continue goes on to the condition, so all three readers still move to
      // their next page and stay in step. Separate planes are left out because the reference reads
      // only one plane.
      if (r != IMG_OK || planar != PLANARCONFIG_CONTIG) continue;
      ReadByScanlines(tif, fromFile.get(), reference.get());
      size_t size = GetImgBitmapSize(reference.get());
      EXPECT_EQ(std::memcmp(fromFile.img.bits, reference.img.bits, size), 0) << "page " << pages;
      EXPECT_EQ(std::memcmp(fromMemory.img.bits, reference.img.bits, size), 0) << "page " << pages;
      ++pages;
    } while (TIFFReadDirectory(tif) == 1 && NextTIFFImage(h) == 1 && NextTIFFImage(m) == 1);
  }
  // TIFFClose must not be given a null pointer, and the open may have failed.
  if (tif) TIFFClose(tif);
  CloseTIFF(h);
  CloseTIFF(m);
  return pages;
}

}  // namespace

TEST(TiffStrips, EqualScanlineReadingOnEveryFile) {
  int pages = 0;
  DIR* d = opendir((std::string(ORKENNA_SHARED_TESTDATA) + "/tiff").c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.find(".tif") != std::string::npos) pages += ExpectStripsEqualScanlines(SharedTiffPath(name));
  }
  closedir(d);
  for (const char* name : {"text-g4.tif", "ramp-lzw.tif", "mixed.tif", "text-packbits.tif"})
    pages += ExpectStripsEqualScanlines(DataPath(name));
  // Makes sure that pages were really compared, since files that can't be opened or read add
  // nothing.
  EXPECT_GT(pages, 10);
}

// Pages written by libtiff itself in every layout the strip reader meets:
// strips of one row, a few rows and the whole page, rows that are and are not
// a multiple of the image's row size, both orientations, uncompressed and
// compressed, bilevel with either photometric.
TEST(TiffStrips, EqualScanlineReadingOnEveryLayout) {
  struct Layout {
    int bits, width;
    uint32_t rowsPerStrip;
    uint16_t orientation, compression, photometric;
    // Enough rows for a short last strip with most strip sizes: 29 rows in strips of 3 leave 2.
    // The tall layouts override it.
    int height = 29;
  };
  const uint16_t kTop = ORIENTATION_TOPLEFT, kBottom = ORIENTATION_BOTLEFT;
  const Layout layouts[] = {
      {8, 64, 1, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},
      {8, 64, 3, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},
      {8, 64, 3, kBottom, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},
      {8, 64, 1000, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},  // one strip, chopped by libtiff
      {8, 37, 4, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},     // rows padded in the image
      {8, 37, 5, kBottom, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},
      {8, 37, 6, kTop, COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK},
      {8, 64, 1000, kBottom, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK},
      {1, 128, 2, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE},
      {1, 128, 7, kBottom, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK},
      {1, 45, 3, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE},  // the last byte's spare bits as stored
      {1, 45, 1000, kTop, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE},
      {1, 45, 9, kBottom, COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK},
      // Pages taller than one scattered read of rows takes: strips of one
      // row read together, a strip libtiff chops, a short last strip.
      {8, 37, 1, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 2101},
      {8, 37, 3000, kBottom, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 2101},
      {8, 64, 700, kTop, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 2101},
  };
  TempDir dir;
  // A fixed start makes the pixel bytes the same on every run, so a failing layout can be
  // repeated.
  unsigned seed = 7;
  int i = 0;
  for (const Layout& l : layouts) {
    const int height = l.height;
    std::string path = dir.File("layout" + std::to_string(i++) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    // The tags have to be set before the first row is written, as libtiff settles the strip layout
    // then, and TIFFScanlineSize below already depends on width and depth.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, (uint32_t)l.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, (uint32_t)height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, (uint16_t)l.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, (uint16_t)1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    std::vector<BYTE> row((size_t)TIFFScanlineSize(tif));
    for (int y = 0; y < height; ++y) {
      // Fills whole bytes, spare bits included: a row of 45 pixels has 6 bytes and 3 bits beyond
      // its last pixel, which are random in the uncompressed file too.
      for (BYTE& b : row) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of this kind of generator repeat after very
        // few steps.
        b = (BYTE)(seed >> 16);
      }
      ASSERT_GE(TIFFWriteScanline(tif, row.data(), (uint32_t)y, 0), 0);
    }
    TIFFClose(tif);
    // Exactly 1 means that the page was opened and accepted by all readers and then compared; i
    // has already moved on, hence i - 1.
    EXPECT_EQ(ExpectStripsEqualScanlines(path), 1) << "layout " << i - 1;
  }
}

// An uncompressed strip whose offset puts its rows past the end of the bytes
// is refused, in memory as from a file, without reading beyond them.
TEST(TiffStrips, AStripRunningPastTheEndOfTheBytesIsRefused) {
  const uint32_t kWidth = 64, kHeight = 40;
  std::vector<uint8_t> data(kWidth * kHeight, 0x80);
  std::vector<uint8_t> bytes = tiffbytes::Make({tiffbytes::PageOf(kWidth, kHeight, 1, 8)}, data);
  {
    // Shows that the file loads as built, so the refusals below can only come from the changed
    // offset.
    OwnedImg good;
    ASSERT_EQ(IMG_OK, ReadTIFF(bytes.data(), (uint32_t)bytes.size(), good.get()));
  }
  // The strip offset entry (tag 273, one LONG) of the only directory.
  auto le16 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8; };
  // Bytes 4 to 7 of a little-endian TIFF header hold the position of the first directory.
  const size_t ifd = le16(4) | le16(6) << 16;
  // 0 stands for not found, as no entry's value can lie at the start of the file.
  size_t value = 0;
  // A directory is a 2-byte count followed by 12-byte entries; each starts with its tag and has
  // its value 8 bytes in.
  for (uint32_t e = 0; e < le16(ifd); ++e)
    if (le16(ifd + 2 + 12 * e) == 273) value = ifd + 2 + 12 * e + 8;
  ASSERT_NE(0u, value);
  // The first offset lies inside the file, but only 16 bytes remain there for 64 * 40 = 2560. The
  // second lies wholly outside. The third is near the 32-bit limit, where adding just 16 in 32
  // bits gives 0 and would seem to be in range.
  for (uint32_t offset : {uint32_t(bytes.size() - 16), uint32_t(bytes.size() + 4096), 0xFFFFFFF0u}) {
    SCOPED_TRACE(offset);
    // Writes the offset low byte first, in the byte order of the file.
    for (int i = 0; i < 4; ++i) bytes[value + i] = uint8_t(offset >> (8 * i));
    OwnedImg fromMemory;
    EXPECT_NE(IMG_OK, ReadTIFF(bytes.data(), (uint32_t)bytes.size(), fromMemory.get()));
    TempDir dir;
    std::string path = dir.File("past-the-end.tif");
    WriteBytes(path, std::vector<BYTE>(bytes.begin(), bytes.end()));
    OwnedImg fromFile;
    EXPECT_NE(IMG_OK, LoadTIFF(path.c_str(), fromFile.get()));
  }
}
