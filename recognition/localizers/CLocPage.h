// The page model: one page while its notation is recognised. Each recogniser
// holds one and reuses it for every page it takes; the page stages fill its
// staves (up to 64, created when first used) and its symbol managers, and
// Clear returns it to its constructed state for the next page.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/localizers/CArpeggio.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/CLocMgrKeySign.h"
#include "recognition/localizers/CLocMgrTimeSign.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStick.h"
#include "recognition/localizers/CSymbol.h"
#include "recognition/localizers/CLocTABRecognizer.h"
#include "recognition/localizers/ILeftoverLocalizer.h"
#include "varnok/Rect.h"

class CGuchLibrary;
class CImage;
class CString;
class CLineResults;
class CLocArches;
class CLocOttava;
class ILongPedalRecognizer;
class IRectTextReader;
class CProgressInterface;
class IKeySignRecognizers;
class IStemRecognizers;
class ITupletNumberReader;
class ITabNumberReader;
namespace orkenna {
class FloodFill;
}
namespace varnok {
class Image;
class Varnok;
}
class CRLE;
class CRecogRoutines;
struct RECOGNIZED_PAGE_INFO;

class CLocPage {
 public:
  static constexpr int kMaxStaves = 64;

  CLocPage(CRLE* rle, CStaffCuts* cuts, CRecogRoutines* owner);
  ~CLocPage();
  CLocPage(const CLocPage&) = delete;
  CLocPage& operator=(const CLocPage&) = delete;

  // Deletes every stave and resets the visiting pairs and the thin-stems
  // decision: what one page decided never reaches the next.
  void InitStaves();
  // Empties the page for the next one.
  void Clear();

  // Stave n, created when its slot is empty. CLocExc_BadNumStave(n) for n
  // outside 0..63.
  CLocStave* GetLocStave(int n);
  // The slot's stave or null; never creates.
  const CLocStave* GetLocStave(int n) const;
  // The stave whose parameters are these (the same object), else null.
  const CLocStave* GetLocStave(const CLocStaveParams& params) const;
  // The stave nearest the rectangle vertically, its index through index;
  // null on a page without staves.
  CLocStave* GetLocStave(const CRect& r, int* index);
  const CLocStave* GetLocStave(const CRect& r, int* index) const;
  int GetStaveCount() const { return m_staveCount; }

  // Stem of an existing stave; CLocExc_BadNumStave for a stave outside
  // 0..63 or not created.
  CLocStem& GetLocStem(int stave, int stem);
  const CLocStem& GetLocStem(int stave, int stem) const;
  void RemoveStem(int stave, int stem);
  // The lower part split off stem n goes in right after it, and the beams
  // that name the stems after it are renumbered (the down end of stem n
  // moves to the new stem).
  void InsertStemFromDivided(int stave, int n, CLocStem& stem);
  // A new stem on the stick r at its place right to left; the beams that
  // name the stems from its slot on are renumbered. Returns the slot.
  int InsertStemAndRefreshBeamsIds(int stave, const CRect& r);
  int* GetAllowVisiting(int n);
  int SetStaveParams(int n, StaveDescr* stave, TiffStruct* page, int quarter, int half, int median);
  // Indexes of the staves the rectangle meets, in stave order (at most 64).
  int GetIntersectedStaves(const varnok::Rect& r, int* out) const;

  int GetWidth() const;
  int GetHeight() const;
  CRect GetRect() const { return CRect(0, 0, GetWidth(), GetHeight()); }
  void FitToBoundaries(CRect& r) const;
  void FitToBoundaries(varnok::Rect& r) const;
  bool IsWithinPageBoundaries(const varnok::Rect& r) const;
  // The y between stave n and stave n + 1 at column x; page height - 1
  // below the last stave.
  int GetStavesBoundary(int n, int x) const;

  // Symbol queries: true when a recorded symbol overlaps the rectangle
  // (edges included); the CRect& forms hand back the symbol's rectangle.
  // A stem's fermata (on any stave) or a rest's lies round the rectangle:
  // the fermata widened by half its size on each side holds both corners.
  bool IsFermata(CRect& r);
  bool IsRest8(CRect& r);
  bool IsGuitar(CRect& r);
  bool IsClef(CRect& r);
  // An accidental or natural of a key-signature record overlaps the
  // rectangle (edges included); a hit replaces it with that symbol's box.
  bool IsKeySignature(CRect& r) const;
  bool IsLongPedal(const CRect& r) const;
  bool IsNotehead(const CRect& r) const;
  bool IsAccidental(const CRect& r) const;
  // A beam of the beam manager (at least minLength wide when minLength > 0)
  // whose end-point box meets r; r becomes that box.
  bool IsBeam(CRect& r, int minLength) const;
  // A beam (at least minLength wide when minLength > 0) takes r for a part
  // joined to it by ink.
  bool IsBeamNeighbourhood(const CRect& r, int minLength);

  // Records a barline of the page (its x relative to the staff in left).
  void AddBarline(int stave, QZRECT* rect, bool flag, int type);
  // A stave (an ossia) entered the page description at position after the
  // barlines were recorded: the barline records of that stave and the ones
  // after it follow their staves (the other records come later).
  void StaveInsertedAt(int position) { m_mgrBarline.ShiftStaves(position); }

  // The stems' notehead search takes thin stems into account once the page
  // has decided that its stems are thin.
  bool AreStemsThin() const { return m_thinStems; }
  void SetThinStems(bool thin) { m_thinStems = thin; }

  // The staff lines' ink in line-sized squares along the stave: the median
  // of the samples (the upper middle one of an even count), 0 without any.
  int CalculateLinesProjectionSumMedian(int stave, const StaveDescr* descr, int16_t* buffer) const;

  // Page stages of the stage sequence. Those below are completed by the
  // stem, notehead, beam, collision and other-symbol passes of the page;
  // until those are built they leave the page as it is.
  // Both stick finders search the stave's rectangles 1 to 3 (of a measure).
  void FindSteams(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT* rects, short stave);
  // The stick search over every measure of the stave (and the stretch
  // before its first measure), in search rectangles above, on and below the
  // stave reaching halfway to its neighbours. Returns the smallest left
  // edge of the measures searched, the stave's left border for its stems;
  // 100000 when none was searched.
  int FindSticksOfStave(PageDescr* page, int stave, BarlineRow* staveBars, int16_t* (*traces)[11]);
  void StoreStemsOnStave(int stave, int16_t* (*traces)[11]);
  void ChooseSticksWidth();
  void CorrectStemsAssignment();
  // The key-signature manager's library searches; an exception they let
  // through ends the stage.
  void RecognizeKeySignatures();
  // The time-signature manager's own search, then the stems standing in a
  // time signature go; an exception the search lets through ends the stage.
  void RecognizeTimeSignAndRemoveCollidingStems();
  // Stems that stand in a key signature's accidentals or naturals go.
  void CorrectCollisionsKeySignStems();
  // Short found key signatures just left of a stem's notes go: they are
  // the note's accidentals.
  void RemoveKeySignThatAreAccidentals();
  void RemoveStemsOutsideBorders(int* borders, int n);
  void RecognizeFirstBeams();
  void RecognizeNoteheads();
  void RemoveNoteheadsThatLieOnBeams();
  // The beam manager's pipeline; an exception it lets through ends it.
  void ManageBeams();
  // The page-wide beam search without stems: builds a BeamRecognizer on the
  // page, runs it and discards the groups. No stage runs it; it is defined
  // with the recogniser (recognition/recognizers).
  void RecognizeBeams();
  void JoinBrokenStemsWithNoteheads();
  void DecideIfThinStems();
  void RecognizeStems();
  void ManageStems();
  // The steps of ManageStems.
  void RemoveStemsNoNotes();
  void RemoveDuplicatedStems();
  // Which of two duplicated stems goes: stave a or stave b, -1 for neither.
  int DecideWhichDuplicationToRemove(int a, const CLocStem& stemA, int b, const CLocStem& stemB) const;
  void DivideStems();
  void ChooseFlagsType();
  void CorrectStemsCollisionsOnStave();
  void CorrectStemsCollisionsBetweenStaves();
  // Removes every stem whose own correction rejects it.
  void CorrectStems();
  void ManageBarlines(BarlineRow* staveBars);
  void RecognizeGraceNotes();
  void RecognizeTABNumbers(RECOGNIZED_PAGE_INFO* info, PageDescr* page, BarlineRow* staveBars,
                           CProgressInterface* progress);
  void RecognizeOttavas(PageDescr* page, CProgressInterface* progress);
  // A found octave line meets the rectangle.
  bool IsAll8(const CRect& r) const;
  // A recognised time signature's occurrence meets the rectangle.
  bool IsTimeSignature(const CRect& r) const;
  CLocOttava& GetOttava() { return *m_ottava; }
  // The multi-measure rests of every measure of a five-line stave (from
  // the stave's start to its first barline of the table, then between its
  // barlines; searched from a stave height above the stave), into the
  // multi-measure-rest manager.
  void RecognizeMultiMeasureRests(PageDescr* page, int stave, const BarlineRow* staveBars);
  // Erases what the page recognised from its bitmap through the page's
  // remover (staff lines, stems, then the managers' symbols), keeping a
  // copy of the untouched bitmap, redraws the staff lines and regenerates
  // the run-length image; then the accidentals are found again on the
  // cleaned page, and their stems' marks erased once more.
  void RemoveFromImage(RECOGNIZED_PAGE_INFO* info, PageDescr* page);
  // The same; then symbols receives the cleaned page for the library pass
  // with the staff lines erased too (ink 0, paper 255; null without a
  // run-length page).
  void RemoveFromImage(RECOGNIZED_PAGE_INFO* info, PageDescr* page, std::unique_ptr<varnok::Image>* symbols);
  // The run-length page as a library image: ink 0 on paper 255, w by h;
  // null for an empty size or a page without rows.
  static std::unique_ptr<varnok::Image> ImageFromRLE(const CRLE& rle, int w, int h);
  // Every stem of every stave erased through the remover (mode 1: only the
  // accidentals found again); a stem that fails is skipped.
  void RemoveStemsFromImage(CLocRemover& remover, int mode) const;
  // Writes every stave's stems not yet inserted, then its external stems,
  // into the page score.
  void InsertStemsToEMF(CLocScoreCreator& creator, int ctx);
  // The copy of the page bitmap taken before the image clean-up; null
  // before it. Owned by the page.
  const BITMAPINFO* GetStoredBitmap() const { return m_storedBitmap; }
  // Frees the stored bitmap and forgets it.
  void ClearStoredBmp();
  // Forgets the remover's areas and its hold on the page image.
  void ClearLocRemover();
  // Puts the stored bitmap into the page image and keeps the bitmap it
  // replaces as the stored one (calling it twice swaps back).
  void SwapDIBWithStoredAndUpdateLocRemover();
  void RecognizeOtherSymbols(RECOGNIZED_PAGE_INFO* info, PageDescr* page, std::vector<varnok::Rect>* found,
                             CProgressInterface* progress);
  void RecognizeArches(RECOGNIZED_PAGE_INFO* info, PageDescr* page, int16_t* (*traces)[11]);
  void RecognizeFingerings();
  void ResolveTupletFingeringsCollisions();
  // Double claims on the same ink settled across the page. Articulation
  // marks: those that are really other symbols go, and a mark claimed by
  // two stems stays with the nearer one (on a stave, then between a stave
  // and the one below).
  void CorrectArticulation();
  void CorrectArticulationBetweenStemsInVertical(CLocStave& stave, int stem, int bit, int k);
  void CorrectArticulationBetweenStaves();
  // 1 when a stem of stave t keeps the mark the asking stem claims too.
  int FindArticulationOnStave(const CRect& mark, int bit, int k, int t, const CLocStem* asking);
  // Accidentals found again on the cleaned image: their number.
  int ReRecognizeAccidentals();
  void CorrectCollisionsAccAcc();
  // Key-signature records whose symbols are really the accidentals of
  // notes go; note accidentals that are part of a key signature go.
  void CorrectCollisionsKeySignAccidental();
  // Augmentation dots that are really the dots of eighth and sixteenth
  // rests, or staccato dots, go.
  void CorrectCollisionsRestDot();
  void CorrectCollisionsStaccatoDot();
  // Regular notes mostly covered by the grace note go; a stem left without
  // notes goes too.
  void ResolveGraceVsRegularCollisions(const CRect& grace, int stave);
  // Puts what the managers hold into the page score, barlines first.
  void InsertToEMF(CLocScoreCreator& creator, int ctx);

  // Other page stages (CLocPageOther.cpp).
  // An ossia stave above the current stave (middle of the triple) in the
  // search rectangle: five evenly spaced strong rows, at least 5 line
  // distances wide. Its description goes into the page description, at
  // position when insert is set, else after the last; right receives its
  // right edge. False when there is none, or when the page description
  // already holds all its stave records.
  bool FindOssias(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT rect, int position, int* right,
                  PageDescr* page, bool insert);
  // Segno and coda marks above the stave around the rectangle's left edge;
  // searchedX is the column up to which the stave has been searched.
  void FindJumps(const StaveDescr* stave, QZRECT rect, int16_t* (*traces)[11], int& searchedX, int staveIndex,
                 const BITMAPINFO* bitmap);
  // Checks, classifies and records one jump candidate.
  void ImproveJumps(QZRECT candidate, const StaveDescr* stave, int& searchedX, int staveIndex,
                    const BITMAPINFO* bitmap);
  // FindJumps in every measure of a stave, above the stave.
  void FindJumpsOfStave(PageDescr* page, int stave, const BarlineRow* staveBars, int16_t* (*traces)[11],
                        const BITMAPINFO* bitmap);
  // The classifier of jump candidates: the mark's cut-out (ink 1) gives 'S',
  // 'C' or '0'. The trained classifier unless a test sets another.
  using JumpClassifier = std::function<int(CImage*)>;
  void SetJumpClassifier(JumpClassifier classifier) { m_jumpClassifier = std::move(classifier); }
  // One word of the page's recognised text: its rectangle and its text.
  struct TWord {
    CRect rect;
    std::string text;
  };
  // Whether the rectangle is taken for text of the page: false without the
  // page's text lines or when there are none, and false when 60 % or more of
  // its rows lie between the top and bottom lines of its stave (at its centre
  // column); otherwise true when it covers at least 40 % of some text line's
  // area or a text line covers at least 40 % of its own.
  bool IsText(const varnok::Rect& r) const;
  // The lines the page's text recogniser found (null for none); they must
  // outlive their use here.
  void SetTextLines(const std::list<CLineResults>* lines) { m_textLines = lines; }
  const std::list<CLineResults>* GetTextLines() const { return m_textLines; }
  // Dynamic marks lying on recognised words of more letters than the mark go.
  void RemoveDynamicsRecognizedOnText(const std::vector<TWord>& words);
  // A guitar frame, unless one already there has all four edges within 4.
  void AddGuitar(int stave, CRect& r);
  // The chord symbol at the text line takes the chord the text names;
  // 1 when a chord symbol lay at the line and the text named a chord.
  int UpdateGuitarText(CRect& r, const CString& text, const CGuchLibrary& library);
  // The strings of a fretboard diagram: hidden setting 513 less one.
  int FretboardStringsNumber() const;
  void InsertGuitarChordsToEMF(CLocScoreCreator& creator, int ctx);
  // A pedal mark, a release mark or a dynamic mark (not fp) meets the
  // rectangle (edges included); r becomes that mark's rectangle.
  bool IsDynamic(CRect& r) const;
  // The page indices of the first and the last stave of system k as the
  // page score's recognised page has them; (-1, -1) without one.
  std::pair<int, int> GetSystemRange(int system) const;
  // The same, a mark counting only when the text is shorter than the
  // mark's own limit.
  bool IsDynamic(CRect& r, const CString& text) const;

  // The page's recognition-library facade (networks and page image); null
  // while the page has none.
  void SetVarnok(const varnok::Varnok* facade) { m_varnok = facade; }
  const varnok::Varnok* GetVarnok() const { return m_varnok; }
  // The page's flood fill and the black-and-white library image it fills
  // (a copy of the page as the stages began, ink 0, paper 255), given by the
  // stage set-up for the page; both null while the page has none. The
  // recognisers that grow a symbol's ink share it (one page, one thread).
  void SetFloodFill(orkenna::FloodFill* fill, const varnok::Image* image) {
    m_floodFill = fill;
    m_floodFillImage = image;
  }
  orkenna::FloodFill* GetFloodFill() const { return m_floodFill; }
  const varnok::Image* GetFloodFillImage() const { return m_floodFillImage; }
  // Uses of the facade's networks that can be switched off for a page while
  // the facade serves the others: the confirmation of heads read by rule
  // (noteheads network), the heads tried beside a stem (solid-notehead
  // network), the open heads searched along a stem (stem-note networks) and
  // the thick sticks taken as stems (stem-middle network). All are on until
  // switched off.
  enum NetworkUse {
    kNoteConfirmation = 1,
    kHeadsBesideStems = 2,
    kOpenHeadsOnStems = 4,
    kStemMiddles = 8,
    kGraceNotesBeforeStems = 16
  };
  void SetNetworkUsesOff(int uses) { m_networkUsesOff = uses; }
  bool NetworkUseOn(NetworkUse use) const { return (m_networkUsesOff & use) == 0; }
  // Where the solid-notehead network looks at a head tried beside a stem:
  // in the head's own window, as it learnt heads (the default), or in the
  // square three spaces wide round the head.
  void SetSolidHeadsInTheirOwnWindow(bool own) { m_solidHeadsInOwnWindow = own; }
  bool SolidHeadsInTheirOwnWindow() const { return m_solidHeadsInOwnWindow; }

  // The recognisers above the page model that the stems ask; null while
  // the page has none.
  void SetStemRecognizers(const IStemRecognizers* recognizers) { m_stemRecognizers = recognizers; }
  const IStemRecognizers* GetStemRecognizers() const { return m_stemRecognizers; }

  // The key-signature searches the key-signature manager runs; null while
  // the page has none.
  void SetKeySignRecognizers(const IKeySignRecognizers* searches) { m_keySignRecognizers = searches; }
  const IKeySignRecognizers* GetKeySignRecognizers() const { return m_keySignRecognizers; }

  // The time-signature search the time-signature manager runs; null while
  // the page has none.
  void SetTimeSignRecognizer(const ITimeSignRecognizer* search) { m_timeSignRecognizer = search; }
  const ITimeSignRecognizer* GetTimeSignRecognizer() const { return m_timeSignRecognizer; }

  // Where the page's tuplets and fingerings read their numbers; null while
  // the page has none. It answers with the single digits the page kept from
  // its leftover pass first, then with those the installed reader holds.
  void SetTupletNumberReader(const ITupletNumberReader* reader) {
    m_tupletNumberReader = reader;
    m_keptDigitsReader.inner = reader;
    m_keptDigitsReader.kept = &m_keptDigits;
  }
  const ITupletNumberReader* GetTupletNumberReader() const {
    return m_tupletNumberReader ? &m_keptDigitsReader : nullptr;
  }
  // The text recogniser of single rectangles and the long pedal line
  // recogniser; null while the page has none.
  void SetTextReader(const IRectTextReader* reader) { m_textReader = reader; }
  const IRectTextReader* GetTextReader() const { return m_textReader; }
  void SetLongPedalRecognizer(const ILongPedalRecognizer* r) { m_longPedalRecognizer = r; }
  const ILongPedalRecognizer* GetLongPedalRecognizer() const { return m_longPedalRecognizer; }
  // Makes the leftover localizer of the leftover pass; null for none.
  void SetLeftoverLocalizerMaker(LeftoverLocalizerMaker maker) { m_leftoverMaker = maker; }
  LeftoverLocalizerMaker GetLeftoverLocalizerMaker() const { return m_leftoverMaker; }
  // The reader of tablature fret numbers; null while the page has none.
  void SetTabNumberReader(const ITabNumberReader* reader) { m_tabRecognizer.SetReader(reader); }

  CRLE* GetRLE() const { return m_rle; }
  CStaffCuts* GetStaffCuts() const { return m_cuts; }
  CRecogRoutines* GetOwner() const { return m_owner; }

  CLocMgrGuitar m_mgrGuitar;
  CLocMgrGuitarChord m_mgrGuitarChord;
  CLocMgrClef m_mgrClef;
  CLocMgrRest m_mgrRest;
  CLocMgrBarline m_mgrBarline;
  CLocMgrJumps m_mgrJumps;
  CLocMgrMultiMeasureRests m_mgrMultiMeasureRests;
  CLocMgrMeasureRepeat m_mgrMeasureRepeat;
  CLocMgrTrill m_mgrTrill;
  CLocMgrFingering m_mgrFingering;
  CLocMgrLongPedal m_mgrLongPedal;
  CLocMgrOssia m_mgrOssia;
  CLocMgrGraceNotes m_mgrGraceNotes;
  CLocMgrText m_mgrText;
  CLocMgrTrash m_mgrTrash;
  // The dynamic-mark and pedal-mark managers, in the order the dynamics
  // localizer asks them; they gather the marks of the whole page.
  CDynamicPPPP m_dynPPPP;
  CDynamicPPP m_dynPPP;
  CDynamicPP m_dynPP;
  CDynamicP m_dynP;
  CDynamicMP m_dynMP;
  CDynamicFP m_dynFP;
  CDynamicMF m_dynMF;
  CDynamicF m_dynF;
  CDynamicFF m_dynFF;
  CDynamicFFF m_dynFFF;
  CDynamicFFFF m_dynFFFF;
  CDynamicSF m_dynSF;
  CDynamicSFZ m_dynSFZ;
  CPedalPed m_pedalPed;
  CPedalStar m_pedalStar;
  // The fifteen managers above, in that order.
  static constexpr int kMarkManagers = 15;
  CSymbol* GetMarkManager(int i);
  // The arc localizer (slurs and ties) of the page.
  CLocArches& GetArches() { return *m_arches; }
  const CLocArches& GetArches() const { return *m_arches; }

  CLocMgrBeam m_mgrBeam;
  CLocMgrKeySign m_mgrKeySign;
  CLocMgrTimeSign m_mgrTimeSign;
  // The stick finders: narrow sticks (stems) and wide ones (candidates).
  CLocStick m_stickThin;
  CLocStick m_stickThick;
  // The page-image remover of the image clean-up.
  CLocRemover m_remover;
  // The arpeggio lines of the page.
  CArpeggio m_arpeggio{this};
  // The fret numbers of the tablature staves.
  CLocTABRecognizer m_tabRecognizer;

 private:
  // The description of stave s when it has parameters, else null; whether
  // it is an ossia; its connection flag word (0 without a description).
  const StaveDescr* StaveDescrOf(int s) const;
  bool IsOssiaStave(int s) const;
  int StaveFlags(int s) const;
  // From stave u, joined to the stave below (bit 4), further up while the
  // flag word has bit 1; -1 when that walk passes stave 0.
  int FollowJoinedUp(int u) const;
  // The stave above s whose stems meet s's across the gap: s - 1, or the
  // nearest stave above that is no ossia when s is one, followed up as
  // above; -1 for none.
  int UpperPartner(int s) const;
  template <class Page, class Stave>
  static Stave* Nearest(Page& page, const CRect& r, int* index);
  // Some note of some stem has that part meeting the rectangle.
  bool AnyNoteMeets(const CRect& r, CRect CLocNote::*part) const;

  CRecogRoutines* m_owner;
  std::unique_ptr<CLocArches> m_arches;
  std::unique_ptr<CLocOttava> m_ottava;
  CRLE* m_rle;
  CStaffCuts* m_cuts;
  int m_staveCount = 0;
  CLocStave* m_staves[kMaxStaves] = {};
  bool m_thinStems = false;
  const varnok::Varnok* m_varnok = nullptr;
  orkenna::FloodFill* m_floodFill = nullptr;
  const varnok::Image* m_floodFillImage = nullptr;
  int m_networkUsesOff = 0;
  bool m_solidHeadsInOwnWindow = true;
  const IStemRecognizers* m_stemRecognizers = nullptr;
  const IKeySignRecognizers* m_keySignRecognizers = nullptr;
  const ITimeSignRecognizer* m_timeSignRecognizer = nullptr;
  const ITupletNumberReader* m_tupletNumberReader = nullptr;
  // The installed reader with the page's kept digits in front of its own.
  struct KeptDigitsReader : ITupletNumberReader {
    const ITupletNumberReader* inner = nullptr;
    const std::vector<TDigit>* kept = nullptr;
    void GetPageCharacters(std::vector<TChar>& out) const override {
      out.clear();
      if (inner) inner->GetPageCharacters(out);
    }
    void GetSingleDigits(std::vector<TDigit>& out) const override {
      out.clear();
      if (inner) inner->GetSingleDigits(out);
      if (kept) out.insert(out.begin(), kept->begin(), kept->end());
    }
    void ReadRect(const CRect& r, std::vector<TChar>& out) const override {
      out.clear();
      if (inner) inner->ReadRect(r, out);
    }
    int ReadDigit(const CRect& r) const override { return inner ? inner->ReadDigit(r) : -1; }
  };
  // The single digits the leftover pass read, kept until the page is cleared.
  std::vector<ITupletNumberReader::TDigit> m_keptDigits;
  KeptDigitsReader m_keptDigitsReader;
  const IRectTextReader* m_textReader = nullptr;
  const std::list<CLineResults>* m_textLines = nullptr;
  const ILongPedalRecognizer* m_longPedalRecognizer = nullptr;
  JumpClassifier m_jumpClassifier;
  LeftoverLocalizerMaker m_leftoverMaker = nullptr;
  int m_allowVisiting[kMaxStaves][2] = {};
  BITMAPINFO* m_storedBitmap = nullptr;
};
