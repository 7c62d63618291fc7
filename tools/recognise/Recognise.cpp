// Recognises page images into a score without a window:
//
//   orkenna_recognise [-j N] [-o OUT.qvf | OUT.musicxml | OUT.xml] [--stages [--ossias]] PAGE...
//
// Every page of every image file given (TIFF or BMP, one page per image of
// a multi-page file) is recognised by the recognition run: one worker per
// processor, or N workers with -j. Each page becomes a part of one page
// score of its own; the page scores are merged in the order of the pages
// given into one score of one part. Each finished page is reported on
// standard output as it ends; a page that cannot be used is named on
// standard error and left out, and the run goes on with the others.
//
// With -o the score is written: in the native format (.qvf), or as a
// MusicXML partwise document (.musicxml or .xml), arranged into pages and
// measured as for printing first, as the converter writes it. Without -o
// the pages are only recognised and reported.
//
// With --stages the notation stages run in every page as well, and the
// page's barlines reach the score through them rather than directly (on the
// corpus both ways give the sources' bar counts); the page's text (titles,
// musical words, lyrics, chord symbols) is read and inserted too, corrected
// with the dictionary of the application's language setting; tuplets are
// searched and triplets entered as the application's settings have it.
// Without it a run gives the pages' systems, staves and bars only. With
// --ossias as well the zone above every measure is searched for an ossia
// stave before the stages, as the application does when its Ossias option
// is on.
//
// Exit status: 0 when every page was recognised (and the score written);
// 2 when some pages were left out and the score of the others was written;
// 1 when nothing was written: a wrong command line, no page recognised, or
// the output could not be written. The program finds the string table in
// its application folder (its own folder, or the one ORKENNA_APP_DIR names).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CWinApp.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "platform/files/Bundle.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/CRecognition.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocLostLocalizer.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/TimeSignRecognizer.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/PageLibraryImages.h"
#include "recognition/recognizers/VarnokRecognizer.h"
#include "recognition/text/CDictionary.h"
#include "recognition/text/CPageReaders.h"
#include "recognition/text/CTabNumberReader.h"
#include "recognition/text/CTextRecognitionData.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystemManager.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"
#include "services/IPropertiesOwner.h"
#include "standalone-document/CStandaloneDocument.h"
#include "standalone-document/CStandaloneSettings.h"
#include "varnok/Environment.h"

namespace {

const char* const kProgram = "orkenna_recognise";

const char* const kUsage =
    "usage: orkenna_recognise [-j N] [-o SCORE] [--stages [--ossias]] PAGE...\n"
    "\n"
    "Recognises the page images (TIFF or BMP; every page of a multi-page file)\n"
    "into one score, the pages in the order given, and reports each page as it\n"
    "is done.\n"
    "\n"
    "  -o SCORE   write the score: SCORE.qvf in the native format, SCORE.musicxml\n"
    "             or SCORE.xml as MusicXML; without -o nothing is written\n"
    "  -j N       recognise on N workers (1 to 64); one per processor by default\n"
    "  --stages   also run the notation stages on every page; the barlines then\n"
    "             enter the score through them, and the page's text (titles,\n"
    "             words, lyrics, chord symbols) is read into the score\n"
    "  --ossias   with --stages, also look for ossia staves above the measures\n"
    "  -h, --help show this text\n"
    "\n"
    "A page that cannot be used (unreadable, empty, too small or too large, or\n"
    "without staves) is named on standard error and left out.\n"
    "Exit status: 0 every page recognised; 2 some pages left out, the score of\n"
    "the others written; 1 nothing written.\n";

constexpr int kMaxWorkers = 64;
// A page of more pixels than this is refused: the run keeps a grey copy of
// every page in hand (a byte a pixel) besides the 1-bit page and its
// run-length rows and columns. An A3 page at 600 dpi has 35 million.
constexpr long long kMaxPagePixels = 100LL * 1000 * 1000;
// The page recogniser works in 16-bit page coordinates.
constexpr int kMaxPageSide = 30000;
// A stave needs five lines four spaces apart: a page smaller than this on
// either side cannot hold one at any resolution the recogniser takes.
constexpr int kMinPageSide = 32;
// Resolution the recogniser takes for a page without one.
constexpr int kDefaultDpi = 300;
// The hidden setting that chooses the language of the page text's
// dictionary.
constexpr int kDictionaryLanguage = 526;

std::mutex g_print;

void Say(FILE* to, const std::string& line) {
  std::lock_guard<std::mutex> lock(g_print);
  std::fprintf(to, "%s\n", line.c_str());
  std::fflush(to);
}

int Fail(const std::string& why) {
  Say(stderr, std::string(kProgram) + ": " + why);
  return 1;
}

// The path made absolute against the working folder, which the application
// object changes to its own folder.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

// The extension of the path's file name (after its last '.'), or "".
std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Output { kNone, kNative, kMusicXml };


// One page of the job: its file, its page inside the file, and how it ended.
struct Page {
  std::string path;
  int page = 1;
  int pages = 1;  // of its file
  bool recognised = false;
  bool failed = false;
  int systems = 0;
  int bars = 0;
};

std::string PageName(const Page& p) {
  std::string name = FileName(p.path);
  if (p.pages > 1) name += " p. " + std::to_string(p.page);
  return name;
}

// What the run asks of the user is answered without one: a page that fails
// is left out and the run goes on. The settings of the page text (text
// recognition, the dictionary's language, lyrics, chord symbols and their
// display) and the two of the tuplets (517: slurs, ties and tuplets are
// recognised, the arc search reads tuplet brackets and numbers only under it;
// 533: of the tuplets found only triplets are entered) are the
// application's, as it starts them; the run's other settings stay off.
class Host : public IRecognitionHost {
 public:
  explicit Host(bool ossias) : m_ossias(ossias) {}
  int MessageBoxInMainThread(const CString&, const CString&) override { return 1; }
  bool GetHiddenPropertyValue_bool(int id) override {
    if (id == CRecogRoutines::kOssiaSetting) return m_ossias;
    return IsApplicationSetting(id) && g_Properties->GetHiddenPropertyValue_bool(UINT(id));
  }
  int GetHiddenPropertyValue_int(int id) override {
    return IsApplicationSetting(id) ? g_Properties->GetHiddenPropertyValue_int(UINT(id)) : 0;
  }
  bool GetPropertyValue_bool(int id) override {
    return id == kChordDisplay && g_Properties->GetPropertyValue_bool(UINT(id));
  }

 private:
  static constexpr int kChordDisplay = 532;
  const bool m_ossias;
  static constexpr int kSlursTiesAndTuplets = 517, kTripletsOnly = 533;
  static bool IsApplicationSetting(int id) {
    return id == 515 || id == 516 || id == kDictionaryLanguage || id == 534 || id == 535 ||
           id == kSlursTiesAndTuplets || id == kTripletsOnly;
  }
};

std::vector<Page> g_pages;
int g_done = 0;  // pages finished so far, under g_print's lock

// The job's page in hand: the first of that file and page not finished yet
// (a file given twice is two pages of the job). Under g_print's lock.
Page* Find(const RECOGNIZED_PAGE_INFO& info) {
  for (Page& p : g_pages)
    if (!p.recognised && !p.failed && p.path == info.path.GetString() && p.page == info.pageNumber) return &p;
  return nullptr;
}

// The page recogniser of every worker: the driver's own (the page's
// structure and, once installed, its notation), then a line on the page.
bool RecognisePage(CRecogThread& worker, RECOGNIZED_PAGE_INFO& info, CProgressInterface* progress) {
  worker.m_pRoutines->m_pCreator = worker.m_pCreator;
  const bool ok = worker.m_pRoutines->CallRecognition(&info, progress);
  worker.m_pRoutines->m_pCreator = nullptr;
  std::lock_guard<std::mutex> lock(g_print);
  Page* page = Find(info);
  if (!page) return ok;
  if (!ok && info.skew != 0 && info.rotationAllowed) {
    std::fprintf(stdout, "%s: the page is skewed; straightening it and recognising it again\n",
                 PageName(*page).c_str());
    std::fflush(stdout);
    return false;
  }
  const int done = ++g_done;
  const std::string count = "[" + std::to_string(done) + "/" + std::to_string(g_pages.size()) + "] ";
  if (!ok) {
    page->failed = true;
    std::fprintf(stderr, "%s: %s: no staves were recognised on the page; it is left out\n", kProgram,
                 PageName(*page).c_str());
    std::fprintf(stdout, "%s%s: left out\n", count.c_str(), PageName(*page).c_str());
  } else {
    page->recognised = true;
    page->systems = int(worker.m_pCreator->LineStarts().size());
    CScore* score = worker.m_pCreator->m_pScore;
    page->bars = score->GetNumOfParts() > 0 ? score->GetPart(0)->GetSystemManager()->GetNumOfSystems() : 0;
    std::fprintf(stdout, "%s%s: %d systems, %d bars\n", count.c_str(), PageName(*page).c_str(), page->systems,
                 page->bars);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  return ok;
}

// Checks one image file and adds its pages to the job; the size of its
// largest page in inches widens the job's page. False (with the reason on
// standard error) when the file has no page the recogniser can take.
bool AddFile(const std::string& path, double& widthInches, double& heightInches) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    Fail(path + ": the file cannot be read: " + std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    Fail(path + ": not an image file");
    return false;
  }
  if (access(path.c_str(), R_OK) != 0) {
    Fail(path + ": the file cannot be read: " + std::strerror(errno));
    return false;
  }
  if (info.st_size == 0) {
    Fail(path + ": the file is empty");
    return false;
  }
  WORD compression = 0;
  SETOFIMGSTRUCT* set = LoadMultipleImgComp(path.c_str(), &compression);
  const int count = set ? GetNbImages(set) : 0;
  if (count <= 0) {
    if (set) FreeSetofimgstruct(set);
    Fail(path + (compression == 1025 ? ": compressed BMP files are not read"
                                     : ": not an image the recogniser reads (TIFF or BMP) or damaged"));
    return false;
  }
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const IMGSTRUCT* img = GetImage(set, i);
    Page p;
    p.path = path;
    p.page = i + 1;
    p.pages = count;
    const std::string name = PageName(p);
    if (!img || !img->bitmapInfo) {
      Fail(name + ": the image is damaged");
      continue;
    }
    const long long w = std::llabs(GetWidth(img)), h = std::llabs(GetHeight(img));
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w < kMinPageSide || h < kMinPageSide) {
      Fail(name + ": the page of " + size + " is too small to hold a stave");
      continue;
    }
    if (w > kMaxPageSide || h > kMaxPageSide || w * h > kMaxPagePixels) {
      Fail(name + ": the page of " + size + " is too large to recognise (at most " +
           std::to_string(kMaxPagePixels / 1000000) + " million pixels, " + std::to_string(kMaxPageSide) +
           " on a side)");
      continue;
    }
    int xr = 0, yr = 0;
    GetImgRes(img, &xr, &yr);
    const int dpi = (xr + yr) / 2 > 0 ? (xr + yr) / 2 : kDefaultDpi;
    widthInches = std::max(widthInches, double(w) / dpi);
    heightInches = std::max(heightInches, double(h) / dpi);
    g_pages.push_back(p);
    any = true;
  }
  FreeSetofimgstruct(set);
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  int workers = 0;
  bool stages = false, ossias = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "-o" || a == "-j") {
      if (i + 1 >= argc) return Fail(a + " needs a value\n" + kUsage);
      const std::string v = argv[++i];
      if (a == "-o") {
        if (!output.empty()) return Fail("-o is given twice");
        if (v.empty()) return Fail("-o needs a file name");
        output = v;
        continue;
      }
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || errno != 0 || n < 1 || n > kMaxWorkers)
        return Fail("-j takes a number of workers from 1 to " + std::to_string(kMaxWorkers) + ", not '" + v + "'");
      workers = int(n);
      continue;
    }
    if (a == "--stages") {
      stages = true;
      continue;
    }
    if (a == "--ossias") {
      ossias = true;
      continue;
    }
    if (a == "--") {
      for (++i; i < argc; ++i) inputs.push_back(argv[i]);
      break;
    }
    if (a.size() > 1 && a[0] == '-') return Fail("unknown option " + a + "\n" + kUsage);
    inputs.push_back(a);
  }
  if (inputs.empty()) return Fail(std::string("no page images given\n") + kUsage);
  // The ossia search runs in the page's notation stages.
  if (ossias && !stages) return Fail("--ossias needs --stages");

  Output kind = Output::kNone;
  if (!output.empty()) {
    const std::string ext = Extension(output);
    if (strcasecmp(ext.c_str(), "qvf") == 0) kind = Output::kNative;
    else if (strcasecmp(ext.c_str(), "musicxml") == 0 || strcasecmp(ext.c_str(), "xml") == 0) kind = Output::kMusicXml;
    else return Fail("the score is written as .qvf, .musicxml or .xml, not '" + FileName(output) + "'");
    output = Absolute(output);
  }
  if (workers == 0) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    workers = int(std::clamp<long>(online, 1, kMaxWorkers));
  }

  // The pages: each file checked and its pages listed before the run, so
  // that a file that cannot be used is named at once.
  double widthInches = 0, heightInches = 0;
  int badFiles = 0;
  for (const std::string& in : inputs)
    if (!AddFile(Absolute(in), widthInches, heightInches)) ++badFiles;
  if (g_pages.empty()) return Fail("no page to recognise");

  CStandaloneSettings settings;
  // Messages of the recognition and the file writers go to standard error:
  // there is no one to answer a dialog. Set after the application object,
  // which installs its own route.
  AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
    Say(stderr, std::string(kProgram) + ": " + (text != nullptr ? text : ""));
    return 1;
  });
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  // The recognition library's data lies in the application folder, as the
  // application finds it.
  varnok::Environment::init(plat::ExecutableFolder() + "/varnok");
  // The stem recognisers and the key-signature searches answer from every
  // worker; they hold no state.
  static const StemRecognizers stemRecognizers;
  static const KeySignRecognizers keySignRecognizers;
  static const LeftoverRecognizers leftoverRecognizers;
  static const TimeSignRecognizer timeSignRecognizer;
  static const LibraryPass libraryPass;
  static const PageLibraryImages pageLibraryImages;
  if (stages) {
    InstallPageNotation(&stemRecognizers, &keySignRecognizers);
    // The library's page images and the page's flood fill from the page pair.
    InstallPageLibraryImages(&pageLibraryImages);
    InstallTimeSignRecognizer(&timeSignRecognizer);  // the time-signature manager's own search
    CTabNumberReader::Install();
    InstallLeftoverRecognizers(&leftoverRecognizers);
    InstallLibraryPass(&libraryPass);  // the musical-symbol network on what is left
    CPageReaders::Install();
    // The page's leftover scan, which the dynamics stage runs too.
    InstallLeftoverLocalizer(&MakeLeftoverLocalizer);
    // The text engine's trained tables, as the application loads them: the
    // stages read the page's text, ending numbers, rest counts and octave
    // marks with it. A refusal leaves the engine rejecting every character.
    std::string error;
    if (!LoadTextRecognitionTables(plat::BundleResourcesFolder(), error))
      std::fprintf(stderr, "orkenna_recognise: %s\n", error.c_str());
  }

  // The dictionary of the chosen language corrects the page's texts and
  // lyrics; without one they go into the score as read.
  CDictionaryStore dictionaries;
  CDictionary* dictionary = nullptr;
  if (stages) {
    const int language = g_Properties->GetHiddenPropertyValue_int(kDictionaryLanguage);
    dictionary = dictionaries.Get(language, plat::BundleResourcesFolder());
    if (dictionary == nullptr && CDictionaryStore::FileName(language) != nullptr)
      std::fprintf(stderr, "orkenna_recognise: the dictionary %s cannot be read; texts are not corrected\n",
                   CDictionaryStore::FileName(language));
  }

  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  Host host(ossias);
  bool merged = false;
  {
    CRecogList list;
    // One group: the pages become one part.
    list.AddTail(new CRecogItem(FileName(g_pages.front().path).c_str(), 0, new CRecogList));
    for (const Page& p : g_pages) list.AddTail(new CRecogItem(p.path.c_str(), p.page, nullptr));
    list.m_pageWidth = widthInches;
    list.m_pageHeight = heightInches;
    CMultithreadProgressInterface progress(workers, int(g_pages.size()), nullptr, nullptr);
    CRecognition recognition(&score, &list, dictionary, &host);
    recognition.m_recognizePage = &RecognisePage;
    merged = recognition.Recognize(&progress);
  }
  int recognised = 0, left = badFiles;
  for (const Page& p : g_pages) {
    if (p.recognised) ++recognised;
    else ++left;
    // A page the run never reported (it could not be loaded) is named here.
    if (!p.recognised && !p.failed) Fail(PageName(p) + ": the page could not be loaded; it is left out");
  }
  if (recognised == 0) return Fail("no page was recognised; nothing is written");
  if (!merged) return Fail("the recognised pages could not be joined into one score; nothing is written");
  {
    std::lock_guard<std::mutex> lock(g_print);
    std::printf("%d of %zu pages recognised\n", recognised, g_pages.size());
    std::fflush(stdout);
  }

  if (kind == Output::kNative) {
    CQVFSaver saver{CString(output.c_str())};
    score.Save(saver, false);
    if (saver.SaveToDisk() != 1) return Fail("the score file cannot be written: " + output);
  } else if (kind == Output::kMusicXml) {
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    score.RearrangePages(nullptr);
    CScoreDC dc(&score.GetTextStyles());
    dc.SetDocument(&document.m_Properties);
    // The printer's resolution the layout is measured at, as the converter.
    dc.SetZoom(CScoreDC::PrintZoom(7200));
    dc.BeginCalculations(4);
    score.CalculateSelf(&dc);
    for (int p = 0; p < score.GetNumOfParts(); ++p) {
      CQVFtoMusicXML exporter(&score, CString(output.c_str()));
      if (!exporter.Export(nullptr, p)) return Fail("the MusicXML file cannot be written: " + output);
    }
  }
  return left > 0 ? 2 : 0;
}
