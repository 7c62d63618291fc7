#include "recognition/localizers/CPageNotation.h"

#include "recognition/localizers/CLocLostLocalizer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocLongPedal.h"
#include "recognition/localizers/ILibraryPass.h"
#include "recognition/localizers/IStageObserver.h"
#include "recognition/localizers/ILongPedalRecognizer.h"
#include "recognition/localizers/ITupletNumberReader.h"
#include "recognition/localizers/SignatureTable.h"
#include "services/CProgressInterface.h"
#include "varnok/Image.h"
#include "varnok/Varnok.h"

namespace {
std::atomic<const ILibraryPass*> g_libraryPass{nullptr};
std::atomic<const IStageObserver*> g_stageObserver{nullptr};
std::atomic<const IPageLibraryImages*> g_pageLibraryImages{nullptr};
constexpr UINT kStop = 0x10;
// One measure column of the signature table: clef, key and time codes of 100
// staves and nine rectangles per stave.
constexpr size_t kSignatureColumnBytes = 7800;
constexpr size_t kStaveRecordBytes = 2048;
constexpr size_t kSmallTraceBytes = 2008;

// Steps and cancel checks go nowhere without a progress.
struct Progress {
  CProgressInterface* p;
  void Step() const {
    if (p) p->Step(1);
  }
  bool Cancelled() const { return p && p->WasCancel(); }
};

// The end of a group of stages, told to the observer when there is one.
struct StageMarks {
  const IStageObserver* observer;
  void Ended(const char* group) const {
    if (observer) observer->StageEnded(group);
  }
};
}  // namespace

CPageNotation::CPageNotation(CRecogRoutines& owner)
    : m_owner(owner), m_page(&owner.m_rle, &owner.m_cuts, &owner) {}

uint16_t CPageNotation::EstimateNoteheadWidths(const StaveDescr& stave) {
  const StaveVCut& cut = stave.cut[0];
  int quarter, half;
  if (cut.lineCount < 3) {
    const int d = stave.w[StaveDescr::kSpacing];
    quarter = d + (d + 1) / 2;
    half = d + (d + 2) / 4;
  } else {
    const int h = cut.y[std::min<int>(cut.lineCount, kMaxCutLines) - 1] - cut.y[0];
    const int q4 = (h + 2) >> 2;
    quarter = q4 + ((h + 16) >> 5);
    half = q4 + ((h + 8) >> 4);
  }
  return uint16_t((quarter & 0xFF) + half * 256);
}

bool CPageNotation::AllocateBuffers(PageDescr* page, BarlineRow* staveBars) {
  // The signature table holds a column per measure of the widest system
  // start and three more.
  int m = 0;
  if (staveBars)
    for (int s = 0; s < page->staveCount && s < kMaxStaves; ++s)
      m = std::max<int>(m, std::clamp<int>(staveBars[s][0][0], 0, kBarEntries));
  m_signatures = m_failBuffers ? nullptr : LocalAlloc(LHND, (m + 3) * kSignatureColumnBytes);
  m_signatureColumns = m_signatures ? m + 3 : 0;
  if (!m_signatures) {
    RecogAlert(24657, 24642, kStop);
    return false;
  }
  const size_t side = std::max<size_t>(m_owner.m_pageHeader->width, m_owner.m_pageHeader->height);
  const size_t sizes[10] = {kSmallTraceBytes, kSmallTraceBytes, kSmallTraceBytes, kSmallTraceBytes, 8 * side,
                            8 * side, kSmallTraceBytes, kSmallTraceBytes, 100 * kStaveRecordBytes,
                            101 * kStaveRecordBytes};
  for (int i = 0; i < 10; ++i) {
    m_traceHandles[i] = LocalAlloc(LHND, sizes[i]);
    m_traces[i] = m_traceHandles[i] ? static_cast<int16_t*>(LocalLock(m_traceHandles[i])) : nullptr;
    if (!m_traces[i]) {
      RecogAlert(24656, 24642, kStop);
      return false;
    }
  }
  for (int s = 0; s < page->staveCount && s < 100; ++s) {
    m_traces[8][s * kStaveRecordBytes / 2] = 4;
    m_traces[9][s * kStaveRecordBytes / 2] = 4;
  }
  return true;
}

void CPageNotation::FreeBuffers() {
  if (m_signatures) LocalFree(m_signatures);
  m_signatures = nullptr;
  m_signatureColumns = 0;
  for (int i = 0; i < 10; ++i) {
    if (m_traceHandles[i]) LocalFree(m_traceHandles[i]);
    m_traceHandles[i] = nullptr;
  }
  std::fill(std::begin(m_traces), std::end(m_traces), nullptr);
}

int CPageNotation::RecognizePageNotation(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                                         CProgressInterface* progress) {
  if (!page || page->staveCount <= 0) return 0;
  if (progress) progress->BeginSubproces(15);
  // The readers above the page model, bound to this page.
  if (m_readersMaker) m_readers = m_readersMaker(m_owner, info);
  m_page.SetTextReader(m_readers ? m_readers->GetTextReader() : nullptr);
  m_page.SetTupletNumberReader(m_readers ? m_readers->GetTupletNumberReader() : nullptr);
  // The recognition library of this page. Its source image is the page
  // pair's grey image, inverted when its background is dark (the driver
  // keeps the grey copy inverted, so that a page of dark ink comes back dark
  // on light paper and a page of light ink on a dark ground stays as it
  // is); without a grey image of the page's size it is the page as it
  // stands now, drawn from the row runs (ink 0 on paper 255). Its networks are loaded, and the page
  // model asks it through GetVarnok. The page model also gets the page's
  // flood fill over a copy of the page pair's black-and-white image.
  const IPageLibraryImages* images = m_pageImages;
  std::unique_ptr<varnok::Image> blackAndWhite = images && info ? images->BlackAndWhite(*info) : nullptr;
  std::shared_ptr<orkenna::FloodFill> fill = blackAndWhite ? images->MakeFloodFill(*blackAndWhite) : nullptr;
  std::shared_ptr<varnok::Image> source = images && info ? images->Grey(*info) : nullptr;
  // A grey image of another size than the page's is not the page's.
  const TiffStruct* header = m_owner.m_pageHeader;
  if (source && (!header || source->getWidth() != int(header->width) || source->getHeight() != int(header->height)))
    source.reset();
  if (source && source->determineIfhasBlackBackground()) source->invert();
  if (!source) source = PageImageForLibrary();
  varnok::Varnok library;
  if (source) {
    library.setSourceImage(source);
    library.loadNets();
    m_page.SetVarnok(&library);
    // The routines ask the same library for flags and doubtful dots.
    m_owner.m_facade = &library;
  }
  if (fill) m_page.SetFloodFill(fill.get(), blackAndWhite.get());
  // Every use of the networks is on. The open-head search along the stems
  // runs only on stems without a filled head and no longer than twice the
  // stave, and keeps the heads the open test accepts in full (beside filled
  // heads it took the stems' free ends for open heads and turned quarter
  // notes into half notes).
  // The solid-notehead network looks at the heads tried beside a stem in
  // the head's own window (the page's default), where it finds the heads it
  // misses in a square three spaces wide (more right notes and half notes
  // on the thick and the turned, noisy pages); the heads of an ossia or a
  // small stave that the stave search missed, which it takes there for
  // notes of the stave below or above, are refused by the stem.
  m_page.SetSolidHeadsInTheirOwnWindow(true);
  const int result = RunStages(page, staveBars, info, progress, m_page.GetVarnok() ? source : nullptr);
  // On every path: the page model is emptied for the next page and the
  // page's memory freed.
  m_page.SetVarnok(nullptr);
  m_page.SetFloodFill(nullptr, nullptr);
  m_owner.m_facade = nullptr;
  m_page.Clear();
  FreeBuffers();
  if (progress) progress->EndSubproces();
  // The page's readers (its text recogniser) go with the page.
  return m_owner.CleanUpAndReturn(result);
}

void CPageNotation::ReleaseTextRecognizer() {
  m_page.SetTextReader(nullptr);
  m_page.SetTextLines(nullptr);
  m_page.SetTupletNumberReader(nullptr);
  m_readers.reset();
}

std::shared_ptr<varnok::Image> CPageNotation::PageImageForLibrary() const {
  const TiffStruct* header = m_owner.m_pageHeader;
  if (!header) return nullptr;
  return CLocPage::ImageFromRLE(m_owner.m_rle, header->width, header->height);
}

int CPageNotation::RunStages(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                             CProgressInterface* progress, const std::shared_ptr<varnok::Image>& source) {
  const Progress p{progress};
  const StageMarks marks{g_stageObserver.load(std::memory_order_acquire)};
  if (marks.observer) marks.observer->StagesBegin();
  const int staves = std::min<int>(page->staveCount, kMaxStaves);

  // Text, lyrics and chord symbols (when property 515 asks for them).
  if (m_readers) m_readers->RecognizePageText(page, progress);
  m_page.SetTextLines(m_readers ? m_readers->GetPageTextLines() : nullptr);
  marks.Ended("text");
  p.Step();
  if (!AllocateBuffers(page, staveBars)) return 0;
  p.Step();

  // Clefs, keys and time signatures at the stave starts.
  QZRECT starts[kMaxStaves] = {};
  for (int s = 0; s < staves; ++s) {
    StaveDescr* stave = &page->stave[s];
    m_traces[10] = m_traces[8] + s * kStaveRecordBytes / 2;
    QZRECT clef{};
    const int kind = m_owner.BegClefRecognize(&clef, &m_traces, stave, s);
    if (kind) {
      AddClef(s, clef, kind);
      starts[s] = clef;
    }
    // The key right of the clef; a stave without a clef searches from an
    // empty box at its first cut.
    QZRECT keys[9] = {};
    if (kind) {
      keys[0] = clef;
    } else {
      const StaveVCut& cut = stave->cut[0];
      const int16_t x = int16_t(stave->w[StaveDescr::kLeftX]);
      keys[0] = {x, int16_t(cut.y[0]), x, int16_t(cut.y[std::clamp<int>(cut.lineCount, 1, kMaxCutLines) - 1])};
    }
    StaveDescr* current = stave;
    StaveDescr** triple[3] = {nullptr, &current, nullptr};
    const int key = m_owner.FindKeySign(1, int16_t(kind), keys, &triple, &m_traces);
    if (key) AddKeySign(s, (key >> 9) & 1, key & 255, keys[0]);
    if (SignatureColumn* columns = SignatureColumns())
      RecordStaveStart(columns[0], s, kind, kind ? clef : keys[0], key, keys);
  }
  // Time signatures at the stave starts, then where each system's music
  // starts.
  if (SignatureColumn* columns = SignatureColumns()) {
    FindStartTimeSignatures(m_owner, columns, page, &m_traces);
    SetSystemStarts(columns[0], page, staveBars);
  }
  p.Step();
  if (p.Cancelled()) return 0;
  // Clef, key and time changes inside the staves: a clef change is looked
  // for in every measure of a five-line stave that leaves room for one
  // right of the symbols before it.
  for (int s = 0; staveBars && s < staves; ++s) {
    const StaveDescr& stave = page->stave[s];
    const StaveVCut& cut = stave.cut[0];
    if (cut.lineCount != 5) continue;
    const int H = cut.y[4] - cut.y[0];
    const BarlineRow& row = staveBars[s];
    const int count = std::clamp<int>(row[0][0], 1, kBarEntries);
    m_traces[10] = m_traces[8] + s * kStaveRecordBytes / 2;
    for (int k = 1; k + 1 < count; ++k) {
      QZRECT measure{row[k][2], int16_t(cut.y[0]), row[k + 1][0], int16_t(cut.y[4])};
      const int previous = k == 1 ? std::max<int>(measure.left, starts[s].right) : measure.left;
      if (measure.right - previous > 3 * H / 4) m_owner.ClefRecognize(&measure, &m_traces, s);
    }
  }
  // Key changes and time signatures inside the staves.
  FindSignatureChanges(m_owner, SignatureColumns(), m_signatureColumns, page, staveBars, &m_traces, false);
  marks.Ended("signatures");
  p.Step();
  if (p.Cancelled()) return 0;
  p.Step();
  if (p.Cancelled()) return 0;
  SearchChordDiagrams(page, staves);  // chord diagrams above each system
  marks.Ended("chord diagrams");

  // Pedals and dynamics.
  if (p.Cancelled()) return 0;
  p.Step();
  m_owner.LocalizePedalsAndDynamic(info, page, progress);
  marks.Ended("dynamics");
  p.Step();
  if (p.Cancelled()) return 0;

  // Per stave: notehead widths, stave metrics and the stave's sticks as stems.
  int borders[kMaxStaves];
  std::fill(std::begin(borders), std::end(borders), 100000);
  for (int s = 0; s < staves; ++s) {
    for (int b = 0; b < 4; ++b) {
      std::memset(m_traces[b], 0, kSmallTraceBytes);
      m_traces[b][0] = m_traces[b][1] = 4;
    }
    m_traces[10] = m_traces[8] + s * kStaveRecordBytes / 2;
    StaveDescr* stave = &page->stave[s];
    m_noteheadWidths = EstimateNoteheadWidths(*stave);
    const int median = m_page.CalculateLinesProjectionSumMedian(s, stave, m_traces[4]);
    m_page.SetStaveParams(s, stave, m_owner.m_pageHeader, m_noteheadWidths & 0xFF, m_noteheadWidths >> 8, median);
    borders[s] = m_page.FindSticksOfStave(page, s, staveBars, &m_traces);
    m_page.StoreStemsOnStave(s, &m_traces);
    m_page.RecognizeMultiMeasureRests(page, s, staveBars);
    // Segno and coda marks over the stave's measures.
    m_page.FindJumpsOfStave(page, s, staveBars, &m_traces,
                            info && info->pageImage ? info->pageImage->bitmapInfo : nullptr);
  }
  m_page.ChooseSticksWidth();
  m_page.CorrectStemsAssignment();
  m_page.RecognizeKeySignatures();
  m_page.RecognizeTimeSignAndRemoveCollidingStems();
  m_page.RemoveStemsOutsideBorders(borders, staves);
  m_page.CorrectCollisionsKeySignStems();
  marks.Ended("sticks");
  m_page.RecognizeFirstBeams();
  m_page.RecognizeNoteheads();
  m_page.RemoveNoteheadsThatLieOnBeams();
  marks.Ended("first beams and noteheads");
  // Beams.
  m_page.ManageBeams();
  marks.Ended("beams");
  p.Step();
  if (p.Cancelled()) return 0;
  m_page.JoinBrokenStemsWithNoteheads();
  m_page.DecideIfThinStems();
  m_page.RecognizeStems();
  m_page.ManageStems();
  m_page.RemoveKeySignThatAreAccidentals();
  m_page.ManageBarlines(staveBars);
  m_page.RecognizeGraceNotes();
  marks.Ended("stems");
  p.Step();
  if (p.Cancelled()) return 0;
  m_page.RecognizeTABNumbers(info, page, staveBars, progress);
  marks.Ended("tablature");
  p.Step();
  if (p.Cancelled()) return 0;
  m_page.RecognizeOttavas(page, progress);
  marks.Ended("ottavas");
  p.Step();
  if (p.Cancelled()) return 0;
  // The page cleaned of its staff lines and of what was recognised: the
  // library pass grows its leftover symbols in it.
  std::unique_ptr<varnok::Image> symbols;
  m_page.RemoveFromImage(info, page, &symbols);
  marks.Ended("image clean-up");
  p.Step();
  if (p.Cancelled()) return 0;
  std::vector<varnok::Rect> leftovers;
  m_page.RecognizeOtherSymbols(info, page, &leftovers, progress);
  marks.Ended("leftovers");
  p.Step();
  if (p.Cancelled()) return 0;
  // Barlines that are really arpeggio lines go.
  m_page.m_mgrBarline.RemoveArpeggiosBarlines(m_page.m_arpeggio.GetRects());
  m_page.RecognizeArches(info, page, &m_traces);
  m_page.RecognizeFingerings();
  m_page.ResolveTupletFingeringsCollisions();
  marks.Ended("arcs");
  p.Step();
  if (p.Cancelled()) return 0;
  // Dynamics that are really letters of recognised words go.
  if (const ITupletNumberReader* text = m_page.GetTupletNumberReader()) {
    std::vector<ITupletNumberReader::TChar> chars;
    text->GetPageCharacters(chars);
    std::vector<CLocPage::TWord> words;
    for (const auto& c : chars) words.push_back({c.rect, c.text});
    m_page.RemoveDynamicsRecognizedOnText(words);
  }
  // The library's musical-symbol network on what nothing else explained.
  const ILibraryPass* pass = g_libraryPass.load();
  if (pass && source && symbols && m_page.GetVarnok())
    pass->Run(m_page, *m_page.GetVarnok(), source, *symbols, m_owner.m_rle, leftovers);
  marks.Ended("library pass");
  // Insertion into the page score: the symbols, the page's text lines,
  // then the chord diagrams, which a chord name read over them has named
  // by then.
  CLocScoreCreator* creator = m_owner.GetScoreCreator();
  if (creator) m_page.InsertToEMF(*creator, 0);
  if (m_readers) m_readers->InsertPageText(m_page);
  if (creator) m_page.InsertGuitarChordsToEMF(*creator, 0);
  marks.Ended("insertion");
  p.Step();
  return 1;
}

void CPageNotation::LocalizePedalsAndDynamic(RECOGNIZED_PAGE_INFO* info, PageDescr* descr,
                                             CProgressInterface* progress) {
  if (!m_leftoverMaker) return;
  std::unique_ptr<ILeftoverLocalizer> localizer = m_leftoverMaker(m_page, info, descr, false);
  if (!localizer) return;
  localizer->SetOptions(ILeftoverLocalizer::kDynamicsOptions);
  localizer->StartRecognition(progress);
}
bool CPageNotation::IsArpeggioTrace(const QZRECT& rect) { return m_owner.CheckRectForArpeggio(&rect); }

namespace {
const IStemRecognizers* g_stemRecognizers = nullptr;
std::atomic<PageReadersMaker> g_readersMaker{nullptr};
std::atomic<LeftoverLocalizerMaker> g_leftoverMaker{nullptr};
// The long pedal line test of every page: the line recogniser of the
// page's run-length image on the stave's parameters.
struct LongPedalRecognizer : ILongPedalRecognizer {
  bool Recognize(CRLE& rle, const CLocStaveParams& params, const CRect& rect, CRect& pedal,
                 std::list<int>& steps) const override {
    CLocLongPedal line(rle, const_cast<CLocStaveParams&>(params));
    if (!line.Recognize(rect)) return false;
    pedal = line.GetFound();
    steps = line.GetNotches();
    return true;
  }
};
const LongPedalRecognizer g_longPedals;
std::atomic<const ITabNumberReader*> g_tabNumberReader{nullptr};

const IKeySignRecognizers* g_keySignRecognizers = nullptr;
std::atomic<const ITimeSignRecognizer*> g_timeSignRecognizer{nullptr};

IPageNotation* MakePageNotation(CRecogRoutines& owner) {
  auto* notation = new CPageNotation(owner);
  notation->GetLocPage().SetStemRecognizers(g_stemRecognizers);
  notation->GetLocPage().SetTabNumberReader(g_tabNumberReader.load());
  notation->GetLocPage().SetKeySignRecognizers(g_keySignRecognizers);
  notation->GetLocPage().SetTimeSignRecognizer(g_timeSignRecognizer.load());
  notation->GetLocPage().SetLongPedalRecognizer(&g_longPedals);
  notation->m_readersMaker = g_readersMaker.load();
  notation->m_pageImages = g_pageLibraryImages.load();
  notation->m_leftoverMaker = g_leftoverMaker.load();
  notation->GetLocPage().SetLeftoverLocalizerMaker(g_leftoverMaker.load());
  return notation;
}
}  // namespace

void InstallPageNotation(const IStemRecognizers* stemRecognizers, const IKeySignRecognizers* keySignRecognizers) {
  g_stemRecognizers = stemRecognizers;
  g_keySignRecognizers = keySignRecognizers;
  CRecogRoutines::SetPageNotationMaker(&MakePageNotation);
}

void InstallPageLibraryImages(const IPageLibraryImages* images) { g_pageLibraryImages.store(images); }

void InstallTabNumberReader(const ITabNumberReader* reader) { g_tabNumberReader.store(reader); }

void InstallPageReaders(PageReadersMaker maker) { g_readersMaker.store(maker); }

void InstallLeftoverLocalizer(LeftoverLocalizerMaker maker) { g_leftoverMaker.store(maker); }

void InstallTimeSignRecognizer(const ITimeSignRecognizer* search) { g_timeSignRecognizer.store(search); }

void InstallLibraryPass(const ILibraryPass* pass) { g_libraryPass.store(pass); }
void InstallStageObserver(const IStageObserver* observer) {
  g_stageObserver.store(observer, std::memory_order_release);
}
const ILibraryPass* GetInstalledLibraryPass() { return g_libraryPass.load(); }
