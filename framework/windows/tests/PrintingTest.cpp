// Printing a view: straight into a PDF file (page count, sizes, orientation
// per page, the page range, the flipped context, a job whose page count is
// unknown) and through the print dialog (its scripted stand-in: the range
// chosen, a cancelled dialog, pages in reverse). The files are read back with
// pdfinfo and pdftoppm; the first page is rendered to printed-page.png in
// the build folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/windows/CPrintDialog.h"
#include "framework/windows/CPrintInfo.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "platform/graphics/Image.h"
#include "platform/tests/Unprivileged.h"
#include "platform/windows/PrintSession.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A view of `pages` pages (0xFFFF: it does not know how many); each page
// shows a frame inside the printable area, its number as that many boxes,
// and a text.
class CPagesView : public CView {
 public:
  UINT pages = 5;
  bool toPdf = true;
  CString path;
  UINT from = 1, to = 0xFFFF;
  std::set<UINT> landscape;
  std::vector<UINT> printed;
  std::vector<CRect> areas;
  std::vector<BOOL> printingFlags;
  int begun = 0, ended = 0;

  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
    pInfo->SetMaxPage(pages);
    // A view printing into a file says which pages itself.
    if (toPdf) {
      pInfo->m_pPD->m_pd->nFromPage = WORD(from);
      pInfo->m_pPD->m_pd->nToPage = WORD(to);
    }
    return DoPreparePrinting(pInfo);
  }
  BOOL Mac_IsPrintingToPDF() const override { return toPdf; }
  CString Mac_CreatePrintToPDFFilePath() override { return path; }
  void Mac_SetupPrintPage(CPrintInfo* pInfo) override {
    if (pInfo->m_pageFormat)
      pInfo->m_pageFormat->setOrientation(landscape.count(pInfo->m_nCurPage) ? plat::PrintPageFormat::kLandscape
                                                                              : plat::PrintPageFormat::kPortrait);
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { ++begun; }
  void OnEndPrinting(CDC* pDC, CPrintInfo*) override {
    EXPECT_EQ(nullptr, pDC);
    ++ended;
  }
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
    printed.push_back(pInfo->m_nCurPage);
    areas.push_back(pInfo->m_rectDraw);
    printingFlags.push_back(pDC->IsPrinting());
    CRect r = pInfo->m_rectDraw;
    r.DeflateRect(3600, 3600);  // half an inch
    // A frame of 4 points, dark blue.
    pDC->FillSolidRect(r.left, r.top, r.Width(), 400, RGB(20, 40, 140));
    pDC->FillSolidRect(r.left, r.bottom - 400, r.Width(), 400, RGB(20, 40, 140));
    pDC->FillSolidRect(r.left, r.top, 400, r.Height(), RGB(20, 40, 140));
    pDC->FillSolidRect(r.right - 400, r.top, 400, r.Height(), RGB(20, 40, 140));
    // The page number as boxes along the top, left to right.
    for (UINT k = 0; k < pInfo->m_nCurPage; ++k)
      pDC->FillSolidRect(r.left + 1000 + int(k) * 3000, r.top + 1000, 2000, 2000, RGB(200, 30, 30));
    CFont font;
    font.CreateFont(-2400, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Liberation Sans");
    CFont* old = pDC->SelectObject(&font);
    CString text;
    text.Format("Page %u", pInfo->m_nCurPage);
    pDC->TextOut(r.left + 1000, r.top + 6000, text);
    pDC->SelectObject(old);
  }
};

// An application whose message boxes are recorded, not shown.
class CPrintApp : public CWinApp {
 public:
  CPrintApp() : CWinApp("PrintingTest") {}
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT) override {
    prompts.emplace_back(lpszPrompt);
    return IDOK;
  }
  std::vector<std::string> prompts;
};

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    names.push_back(entry.path().filename().string());
  return names;
}

// What a helper program writes (standard output and error), started with
// an argument vector; empty when it cannot be started.
std::string RunTool(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 127 ? out : std::string();
}

// The size of each page, as pdfinfo reports them ("612 x 792").
std::vector<std::string> PageSizes(const std::string& pdf) {
  const std::string info = RunTool({"pdfinfo", "-f", "1", "-l", "100", pdf});
  static const std::regex line(R"(Page +[0-9]+ size: +([0-9.]+ x [0-9.]+) pts)");
  std::vector<std::string> sizes;
  for (std::sregex_iterator it(info.begin(), info.end(), line), end; it != end; ++it) sizes.push_back((*it)[1]);
  return sizes;
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunTool({"pdfinfo", "-v"}).empty()) GTEST_SKIP() << "pdfinfo is missing";
    char pattern[] = "/tmp/orkenna-printing-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder = pattern;
    view.path = (folder + "/pages.pdf").c_str();
    plat::HeadlessPrintChooser::Reset();
    // The paper of this test's pages.
    plat::PrintSession session;
    plat::PrintPageFormat format;
    session.defaultPageFormat(&format);
    portrait = Size(format.paperWidth(), format.paperHeight());
    landscape = Size(format.paperHeight(), format.paperWidth());
  }
  void TearDown() override {
    plat::HeadlessPrintChooser::Reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  static std::string Size(double w, double h) {
    char text[64];
    std::snprintf(text, sizeof text, "%g x %g", w, h);
    return text;
  }

  std::string folder;
  std::string portrait, landscape;
  CPagesView view;
};

}  // namespace

TEST_F(PrintingTest, AFivePageViewPrintsIntoAFivePagePdfWithEachPagesOrientation) {
  view.landscape = {2, 4};
  view.OnFilePrint();
  EXPECT_EQ((std::vector<UINT>{1, 2, 3, 4, 5}), view.printed);
  EXPECT_EQ(1, view.begun);
  EXPECT_EQ(1, view.ended);
  EXPECT_EQ(0, plat::HeadlessPrintChooser::RequestCount()) << "no dialog when printing into a file";
  EXPECT_EQ((std::vector<std::string>{portrait, landscape, portrait, landscape, portrait}),
            PageSizes(std::string(view.path)));
  // The printable area in hundredths of a point, in each page's orientation.
  ASSERT_EQ(5u, view.areas.size());
  const plat::PrintRect sheet = [] {
    plat::PrintSession s;
    plat::PrintPageFormat f;
    s.defaultPageFormat(&f);
    return f.adjustedPageRect();
  }();
  EXPECT_EQ(CRect(0, 0, int(sheet.right * 100), int(sheet.bottom * 100)), view.areas[0]);
  EXPECT_EQ(CRect(0, 0, int(sheet.bottom * 100), int(sheet.right * 100)), view.areas[1]);
  for (BOOL printing : view.printingFlags) EXPECT_TRUE(printing);
  // The first page drawn the right way up: the boxes along the top.
  const std::string png = folder + "/page";
  RunTool({"pdftoppm", "-png", "-r", "36", "-f", "1", "-l", "2", std::string(view.path), png});
  plat::Image* page1 = plat::Image::CreateFromPngFile(png + "-1.png", false);
  ASSERT_NE(nullptr, page1) << "pdftoppm made no picture";
  const int w = page1->width(), h = page1->height();
  std::vector<uint8_t> px(size_t(w) * h * 4);
  page1->copyPixels(px.data(), size_t(w) * 4);
  page1->release();
  auto red = [&](int x, int y) {
    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
    return p[0] > 150 && p[1] < 80 && p[2] < 80;
  };
  // Half an inch in, 10 points further: the first box at 36 dpi.
  const int bx = int((36 + 10 + 10) * 0.5), by = int((36 + 10 + 10) * 0.5);
  EXPECT_TRUE(red(bx, by)) << "the first box is not at the top left";
  EXPECT_FALSE(red(bx, h - by)) << "the page is upside down";
  EXPECT_TRUE(plat::WritePng("printed-page.png", px.data(), w, h, size_t(w) * 4));
  std::filesystem::copy_file(png + "-2.png", "printed-landscape-page.png",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PrintingTest, APageRangePrintsOnlyThosePagesClampedToThePagesThereAre) {
  struct Case {
    UINT from, to;
    std::vector<UINT> pages;
  };
  for (const Case& c : {Case{2, 3, {2, 3}}, Case{3, 2, {3, 2}}, Case{7, 9, {5}}, Case{1, 0xFFFF, {1, 2, 3, 4, 5}},
                        Case{0, 0, {1}}}) {
    view.printed.clear();
    view.from = c.from;
    view.to = c.to;
    view.OnFilePrint();
    EXPECT_EQ(c.pages, view.printed) << c.from << " to " << c.to;
    EXPECT_EQ(c.pages.size(), PageSizes(std::string(view.path)).size());
  }
}

TEST_F(PrintingTest, AJobWithAnUnknownPageCountEndsWhenPrintingIsEnded) {
  view.pages = 0xFFFF;
  view.OnFilePrint();
  EXPECT_EQ(std::vector<UINT>{1}, view.printed);
  EXPECT_EQ(1u, PageSizes(std::string(view.path)).size());
  EXPECT_EQ(1, view.ended);
}

TEST_F(PrintingTest, AnEmptyPathPrintsNothing) {
  view.path = "";
  view.OnFilePrint();
  EXPECT_TRUE(view.printed.empty());
  EXPECT_EQ(0, view.ended);
  CPrintInfo info;
  EXPECT_FALSE(view.DoPreparePrinting(&info));
  delete info.m_printSession;
  delete info.m_printSettings;
  delete info.m_pageFormat;
}

TEST_F(PrintingTest, ThePrintDialogChoosesThePagesTheOrientationAndTheFile) {
  view.toPdf = false;
  plat::PrintChoice answer;
  answer.firstPage = 4;
  answer.lastPage = 2;
  answer.orientation = plat::PrintPageFormat::kLandscape;
  answer.outputFile = folder + "/chosen.pdf";
  plat::HeadlessPrintChooser::QueueAnswer(answer);
  view.OnFilePrint();
  EXPECT_EQ((std::vector<UINT>{4, 3, 2}), view.printed);
  EXPECT_EQ(1, plat::HeadlessPrintChooser::RequestCount());
  const plat::PrintChoice asked = plat::HeadlessPrintChooser::LastRequest();
  EXPECT_EQ(1u, asked.minPage);
  EXPECT_EQ(5u, asked.maxPage);
  EXPECT_EQ(3u, PageSizes(answer.outputFile).size());
  // All pages chosen.
  view.printed.clear();
  answer.firstPage = 1;
  answer.lastPage = plat::kPrintAllPages;
  plat::HeadlessPrintChooser::QueueAnswer(answer);
  view.OnFilePrint();
  EXPECT_EQ((std::vector<UINT>{1, 2, 3, 4, 5}), view.printed);
  // A cancelled dialog prints nothing.
  view.printed.clear();
  plat::HeadlessPrintChooser::QueueCancel();
  view.OnFilePrint();
  EXPECT_TRUE(view.printed.empty());
}

TEST_F(PrintingTest, ThePrintRecordStartsWithAnUnknownPageCountAndAdjustedAreasTruncate) {
  CPrintInfo info;
  EXPECT_EQ(1u, info.GetMinPage());
  EXPECT_EQ(0xFFFFu, info.GetMaxPage());
  EXPECT_EQ(1u, info.m_nCurPage);
  EXPECT_TRUE(info.m_bContinuePrinting);
  EXPECT_EQ(-1, info.m_nJobNumber);
  EXPECT_EQ(nullptr, info.m_printSession);
  // The view's page preparation: only page 1 is known of an unknown count.
  CDC dc;
  info.m_nCurPage = 2;
  view.OnPrepareDC(&dc, &info);
  EXPECT_FALSE(info.m_bContinuePrinting);
  info.SetMaxPage(5);
  view.OnPrepareDC(&dc, &info);
  EXPECT_TRUE(info.m_bContinuePrinting);
}

TEST_F(PrintingTest, AFailedPdfIsReportedWithItsCauseAndLeavesNoFile) {
  CPrintApp app;
  view.pages = 12;
  // A folder that is not there.
  view.path = (folder + "/missing/pages.pdf").c_str();
  view.OnFilePrint();
  ASSERT_EQ(1u, app.prompts.size());
  EXPECT_EQ("The file pages could not be found. Check that its folder and name are right.", app.prompts[0]);
  EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));

  // A folder that may not be written, as a user who is not the superuser.
  const std::string locked = folder + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  EXPECT_TRUE(RunWithoutPrivileges({folder, locked}, [&] {
    ASSERT_EQ(0, chmod(locked.c_str(), 0555));
    app.prompts.clear();
    view.path = (locked + "/pages.pdf").c_str();
    view.OnFilePrint();
    ASSERT_EQ(1u, app.prompts.size());
    EXPECT_EQ("pages could not be saved: access to it was denied. It may be read-only or in use.", app.prompts[0]);
    EXPECT_TRUE(FilesIn(locked).empty());
  }));

  // A volume that fills up after the first pages: a small memory volume of
  // its own, in a mount namespace of the child process that prints.
  if (geteuid() != 0) {
    std::printf("note: the full volume needs the superuser (a private mount); not tried\n");
    return;
  }
  const std::string small = folder + "/small";
  ASSERT_TRUE(std::filesystem::create_directory(small));
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0)
      _exit(3);
    // An earlier file of the name, which stays as it was.
    std::FILE* f = std::fopen((small + "/pages.pdf").c_str(), "w");
    if (!f) _exit(4);
    std::fputs("earlier", f);
    std::fclose(f);
    app.prompts.clear();
    view.printed.clear();
    view.pages = 80;
    view.path = (small + "/pages.pdf").c_str();
    view.OnFilePrint();
    bool ok = app.prompts.size() == 1 && app.prompts[0] == "The disk is full: pages could not be saved.";
    if (!ok) std::fprintf(stderr, "prompts: %zu %s\n", app.prompts.size(), app.prompts.empty() ? "" : app.prompts[0].c_str());
    std::vector<std::string> left = FilesIn(small);
    ok = ok && left == std::vector<std::string>{"pages.pdf"} && !view.printed.empty();
    std::FILE* back = std::fopen((small + "/pages.pdf").c_str(), "r");
    char text[16] = {};
    if (back) {
      std::fgets(text, sizeof text, back);
      std::fclose(back);
    }
    ok = ok && std::string(text) == "earlier";
    std::fflush(nullptr);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) {
    std::printf("note: no private mount here; the full volume was not tried\n");
    return;
  }
  EXPECT_EQ(0, WEXITSTATUS(status)) << "the full volume's job was not reported, or left a file";
}

TEST_F(PrintingTest, APrintThatSucceedsSaysNothingAndReplacesTheEarlierFile) {
  CPrintApp app;
  {
    std::FILE* f = std::fopen(std::string(view.path).c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("earlier", f);
    std::fclose(f);
  }
  view.OnFilePrint();
  EXPECT_TRUE(app.prompts.empty());
  EXPECT_EQ(5u, PageSizes(std::string(view.path)).size());
  EXPECT_EQ(std::vector<std::string>{"pages.pdf"}, FilesIn(folder)) << "no temporary file is left";
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
