// A stem of the page model: the stick found on a stave, the noteheads on it
// in a fixed array of 16 slots (15 in use at most) with a list of them in
// pitch order, the notehead candidates along the stick, the beam counts at
// both ends and the rectangles that enclose all of it. A stem is a plain
// value without heap memory; the stave moves stems by copying them.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinGdi.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/Array.h"
#include "recognition/localizers/CLocBeam.h"
#include "recognition/localizers/CLocMgrKeySign.h"
#include "varnok/Rect.h"

class CLocMgrGraceNotes;
class CSymbolLinearRecognizer;
class CLocPage;
class CLocRemover;
class CLocScoreCreator;
class CRLE;
class CLocStave;
class CLocStaveParams;
class NoteheadsLocalizer;
struct StaveVCut;

// One notehead of a stem.
class CLocNote {
 public:
  static constexpr uint32_t kNoAccidental = 0xFFFFFFFFu;

  CLocNote() = default;
  explicit CLocNote(const CLocPage* page) : m_page(page) {}

  // A candidate at the staff position; accidental 255 is none.
  CLocNote(const CLocPage* page, const CRect& rect, int step, unsigned char accidental, int tag);

  // Empties the record; the page stays.
  void Clear();
  // Makes the record a recognised stemless (whole) notehead at the position.
  void SetWholeNoteHead(int step, const CRect& rect);
  bool HasAccidental() const { return m_accidentalCode != kNoAccidental; }
  void SetDots(int count, const CRect& rect);
  // The augmentation dots' rectangle in the recognition library's form.
  varnok::Rect GetDotsRectP() const;
  void SetAccidental(uint32_t code, const QZRECT& rect, int extra);
  // Takes the other note's accidental when it has one.
  void CopyAccidental(const CLocNote& other);
  void RemoveAccidental();

  // The square the notehead networks look at: three sizes wide (rounded down
  // to even) around the rectangle's middle point.
  static varnok::Rect CreateRectForNet(const varnok::Rect& r, int size);
  // The window the notehead network confirms a head in: the head's own
  // rectangle grown by a twentieth of its width and height on each side, as
  // the network learnt heads (their boxes, edges moved out by a twentieth on
  // the mean); in a square three spaces wide an open head is small and
  // crossed by lines, and the network takes it for a solid one.
  static varnok::Rect CreateHeadRectForNet(const varnok::Rect& r);
  // The head window of this note: its rectangle, at least as wide as the
  // stave's open heads (widened away from the stem), grown as above.
  varnok::Rect HeadWindowForNet(const CLocStaveParams& params, bool underStem = true) const;
  // Decides whether the candidate beside a stem (stemSide 1: the note lies
  // left of it) is an open or a solid notehead; returns m_recognized.
  int Recognize(int stemSide, int step, const CRect& candidate, CLocStaveParams& params);
  // The same for a candidate beside the stick of a stem, with the stave's
  // typical filled head glued to its stick (the zero rectangle when the
  // stave has none yet). Both are what the grace-notehead test reads; the
  // shape decision above reads neither, so the answer is its answer.
  int Recognize(int stemSide, int step, const CRect& candidate, const varnok::Rect& stick,
                const varnok::Rect& typical, CLocStaveParams& params);
  // The shape tests on the note rectangle with its column profile.
  int RecognizeSolid(short* profile, double* surety, CLocStaveParams& params) const;
  int RecognizeOpen(short* profile, CLocStaveParams& params, int* lookedOpen);
  // The notehead network confirms an open head, makes it solid or rejects it.
  void RecognizeByNet(const CLocStaveParams& params);
  // The grace-notehead test of a head beside a stem: it answers 0 (no grace
  // head) whatever it is given and leaves the surety as it is; the stem's
  // grace-note search in front of the stick reads grace notes.
  int RecognizeGrace(double* surety, const varnok::Rect& head, const varnok::Rect& stem,
                     CLocStaveParams& params) const;

  const CLocPage* m_page = nullptr;
  int m_recognized = 0;
  CRect m_notehead{0, 0, 0, 0};
  int m_left = 0;  // 1: the head lies left of the stick
  int m_solid = 0;
  int m_step = 0;  // staff position: 128 the bottom line of a five-line stave
  CRect m_accidental{0, 0, 0, 0};
  uint32_t m_accidentalCode = kNoAccidental;
  int m_accidentalFlag = 0;
  int m_dots = 0;
  CRect m_dotsRect{0, 0, 0, 0};
  // Per mille of ink in the rectangle, set by the notehead localiser; -1
  // marks a note it drops.
  int m_fillRatio = 0;
  double m_surety = 0;  // the last shape score, 0 to 1
  uint8_t m_foundByNet = 0;  // found by a notehead network, not by the shape tests
  int m_tag = 0;
  uint8_t m_useNet = 0;    // an open result is checked with the notehead network
  uint8_t m_firstTry = 0;  // cleared when the stem retries a shifted candidate
  int m_lookedOpen = 0;    // the first stage of the open test passed
  // -1: the note belongs to the stave above, +1 to the stave below.
  int m_staffShift = 0;
};

// The box erased around a stick: widened by max(width, 2) on each side and
// lengthened by a quarter line distance at each end.
CRect ExpandVerticalStick(const CRect& r, const CLocStaveParams& params);
// The box erased around a head: lengthened by a quarter of its height at
// top and bottom, then stopped at a stave line (at the head's centre column)
// that it would cross by less than a quarter line distance.
CRect ExpandNotehead(const CRect& r, const CLocStaveParams& params);

// The head widened to reach the stick: a head left of the stick's middle
// column gets its right edge on the stick's right edge, one right of it its
// left edge on the stick's left edge.
varnok::Rect GlueHeadWithStick(const varnok::Rect& head, const varnok::Rect& stick);

// The width of a solid notehead in the smoothed column profile of n
// columns, counted from the stem side (fromEnd 1: from the last column); a
// is the quarter-notehead width, b the candidate's height.
int FindWidthForSolid(const short* profile, int n, int a, int b, int fromEnd);

class CLocStem {
 public:
  static constexpr int kMaxNotes = 16;    // slots
  static constexpr int kNoteCapacity = 15;  // slots in use at most
  static constexpr int kMaxNoteTries = 56;

  enum TVertDirection { kUp = 0, kDown = 1 };
  enum THorzDirection { kLeft = 0, kRight = 1 };

  // A place beside the stick where a notehead is looked for.
  struct TNoteTry {
    CRect m_rc{0, 0, 0, 0};
    int m_eSide = kLeft;
    int m_nPitch = 0;
  };

  // The beams counted at one end of the stem.
  struct TBeamInfo {
    int m_nLeft = 0, m_nRight = 0;
    int m_yFirst = 0, m_yLeftEnd = 0, m_yRightEnd = 0;
    int m_nStep = 0;  // beam thickness, negative for a down stem
    double m_dSlope = 0;
  };

  CLocStem() { Clear(); }
  // Binds the page; clear false leaves the record as constructed (a search
  // key), which here is the cleared state as well.
  // The order of the stems of a stave: a before b when a's stick starts
  // further right.
  struct VerStickComparator {
    bool operator()(const CLocStem& a, const CLocStem& b) const { return a.m_rcStem.left > b.m_rcStem.left; }
    bool operator()(const CLocStem* a, const CLocStem* b) const { return a->m_rcStem.left > b->m_rcStem.left; }
  };

  CLocStem(const CLocPage* page, bool clear);
  // A stem of the duration code (2 whole, 3 half, 4 quarter, 5..9 eighth to
  // 128th with 1..5 flags) and direction.
  CLocStem(const CLocPage* page, int duration, TVertDirection dir);
  CLocStem(const CLocStem& other) : CLocStem() { *this = other; }
  // Copies everything but the network candidates (scratch of one stage),
  // pointing the copy's pitch-ordered list into the copy's own slots.
  CLocStem& operator=(const CLocStem& other);

  void SetLocPage(const CLocPage* page);
  void Clear();

  int GetNoteCount() const { return m_nNotes; }
  // Note slot n of 0..15 (no test against the count); CLocExc_BadNumNote
  // otherwise.
  CLocNote& GetLocNote(int n);
  const CLocNote& GetLocNote(int n) const;
  // The note n-th in pitch order (valid after a sort); null beyond the count.
  const CLocNote* GetSortedNote(int n) const { return n >= 0 && n < kMaxNotes ? m_apNotes[n] : nullptr; }
  // Hands out the next slot uncleared; CLocExc_NoEmptyNote when 15 are in use.
  CLocNote& GetEmptyLocNote();
  // Gives the last slot back; CLocExc_NoTakenNote without notes.
  void EmptyLocNote();
  // Copies the note into the next slot; CLocExc_NoEmptyNote when 15 are in use.
  void InsertNote(const CLocNote& note, bool calcRect);
  // Appends a notehead at the staff position; CLocExc_NoEmptyNote when full.
  CLocNote& AddNote(const CRect& notehead, int step);
  // Removes note i, closing the gap; CLocExc_BadNumNote outside the count.
  void RemoveNote(int i, bool fixPointers);
  // Adds a whole notehead and makes the record a stemless whole note;
  // CLocExc_NoEmptyNote when 15 are in use.
  void InsertWholeNoteHead(int step, const CRect& rect);
  // Removes every note of the side (left notes occupy the first slots).
  void RemoveNotesFromDir(THorzDirection side);
  // Kind 0 removes the filled notes, kind 1 the open ones.
  void RemoveNotesOneKind(int kind);

  // --- noteheads along the stick (CLocStemNotes.cpp)

  // Recognises the stem: further beams, noteheads, direction, flags and the
  // full rectangle; nonzero when it holds noteheads. CLocExc_BadRect for an
  // empty stick.
  int Recognize(CLocStaveParams& params);
  // The same without dots, the open-head network and the width statistics.
  int RecognizeQuick(CLocStaveParams& params);
  // The noteheads with their marks; returns the note count.
  int RecognizeNotes(CLocStaveParams& params);
  // Gives back every note and recognises the heads along the stick again;
  // returns the note count.
  int RecognizeNotesHeads(CLocStaveParams& params);
  // Builds the notehead candidates once per stem; returns their count.
  int FindNotesTries(CLocStaveParams& params);
  // Appends a candidate; CLocExc_NoEmptyNoteTry when 56 are in use.
  void AddNoteTry(CRect& r, int pitch, THorzDirection side);
  // Fills the network candidates from the notehead localiser.
  void FindNetNotesTries(CLocStaveParams& params);
  void RecognizeNoteheadsUsingManualMethods(CLocStaveParams& params);
  // The typical filled head of the stave these parameters belong to: of
  // the filled heads of its stems, each glued to its stick, the one whose
  // width is closest to their mean (the first of equals); the zero
  // rectangle when the stave has none or the parameters are no stave's.
  varnok::Rect TypicalHead(const CLocStaveParams& params) const;
  void RecognizeSolidNoteheadsUsingNetwork(CLocStaveParams& params);
  void RecognizeOpenNoteheadsUsingNetwork(CLocStaveParams& params);
  // Drops network candidates that mostly cover a note already found.
  void RemoveRecognizedNetTries();
  // Asks the filled-head network about the candidate; 1 and the note filled
  // in when it sees a head.
  int RecognizeNotehead(const TNoteTry& candidate, const CLocStaveParams& params, CLocNote& note) const;
  void TransferLocalizedNotes(const NoteheadsLocalizer& localizer);
  void FillWithQvfHeights(NoteheadsLocalizer& localizer) const;
  // Keeps a consistent set of noteheads.
  void CorrectRecognizedNotesHeads(CLocStaveParams& params);

  // --- beams at the ends of the stick (CLocStemBeams.cpp)

  // Finds the first beam at each end; may shorten the stick to a break.
  void RecognizeFirstBeams(CLocStaveParams& params, bool useRecognizer);
  const CLocBeam& ChooseBetterBeam(const CLocBeam& a, const CLocBeam& b, TVertDirection dir,
                                   CLocStaveParams& params) const;
  // A stretch of at least two rows where the stick is complete between rows
  // where it is not, from yFrom towards yTo; 1 when found.
  int FindBreak(int mode, int yFrom, int yTo, int xLeft, int xRight, int& yStart, int& yEnd);
  // Registers a beam confirmed across stems; 1 when registered.
  int SetBeam(int y, int xLeft, int xRight, int thickness, double slope, TVertDirection dir);
  // Counts the beams stacked on the first one towards the noteheads.
  void RecognizeRestBeamsInDir(TVertDirection dir, CLocStaveParams& params);
  // Counts the beams beyond the first one after the stem was turned.
  void RecognizeRestBeamsInFlippedStem(TVertDirection dir, CLocStaveParams& params);
  // Columns a beam of the thickness runs from (x, y) along the slope in steps of dx.
  int GetLengthNextBeam(int x, int y, int thickness, double slope, int dx, CLocStaveParams& params);
  int GetBeamInfo(TVertDirection dir, THorzDirection side, int& x, int& y1, int& y2) const;
  int GetSingleBeamInfo(TVertDirection dir, THorzDirection side, int& x, int& y1, int& y2, int k) const;
  // The part of the stick the beams of the end cover on the side (any other
  // side value: both sides); the zero rectangle without one.
  varnok::Rect GetStemPartAdjacentToBeam(TVertDirection dir, THorzDirection side) const;
  void CorrectNumBeams(CLocStaveParams& params, TVertDirection dir);
  const CLocBeam& GetFirstBeam(TVertDirection dir) const { return m_aFirstBeam[dir]; }
  // CLocExc_NotRecognizedBeam when the end has no first beam.
  CLocBeam& GetFirstBeam(TVertDirection dir);

  // --- into the page score and out of the page image (CLocStemInsert.cpp)

  // Writes the stem with its notes, articulation, fermata and height into
  // the page score through the creator's context ctx. staffShift, when
  // nonzero, overrides each note's own; beamEnd is the end at which beam
  // lies (null: no beam). A failed chunk leaves the stem uninserted.
  void InsertToEMF(CLocScoreCreator& creator, int ctx, CLocStaveParams& params, int staffShift, int,
                   TVertDirection, TVertDirection beamEnd, CLocBeam* beam);
  // Erases the stick, the flag, the heads and the accidentals (with
  // accidentalsOnly, only the accidentals found again) from the page image.
  void RemoveFromImage(CLocRemover& remover, int accidentalsOnly, const CLocStaveParams& params) const;
  // Copies back from the stored bitmap the parts of the stick's and the
  // heads' erase boxes that lie outside the stave: the ledger lines.
  void RedrawLedgerLines(CLocRemover& remover, const BITMAPINFO* stored, const CLocStaveParams& params) const;

  // Recounts the sides and merges the left and the right run, each in
  // descending pitch, into the pitch-ordered list (equal pitches: right first).
  void SortNotesByPitch();
  // The pitch-ordered list in ascending pitch.
  void SortWholeNotesByPitch();

  bool HasNote(int step) const;
  int GetNearestNote(int step) const;
  bool HasLeftSolidNote() const;
  bool HasRightSolidNote() const;
  int GetNumNotes(THorzDirection side) const;
  // Notes that a notehead network found rather than the shape tests.
  int GetNumNotesRecognizedBySolidVarnokNet() const;
  // The stick lies across the rectangle's width (both sides inside).
  bool IsInMeasure(const QZRECT* measure) const;
  // The y of a staff position between the top line's y and the bottom line's
  // y of a five-line stave (128 the bottom line, each step half a space).
  static int GetYForEMFPitch(int pitch, int yTop, int yBottom);
  int GetSideNotes(THorzDirection side) const { return m_anSideNotes[side]; }

  void AddRectToFull(const CRect& r);
  void CalcNotesRect();
  void CalcFullRect(int withNotes);
  void DecideStemDir();
  bool IsAnyBeamRecognized() const;
  // The first beam of either end is recognised.
  bool IsAnyFirstBeamRecognized() const {
    return m_aFirstBeam[kUp].m_bRecognized || m_aFirstBeam[kDown].m_bRecognized;
  }
  void RemoveBeam(TVertDirection end) { m_aBeamInfo[end].m_nLeft = m_aBeamInfo[end].m_nRight = 0; }

  // The marks of the stem's notes. Accidentals left of the heads (mark is
  // stored with each; returns how many were set); augmentation dots right
  // of them, by the several-dots search confirmed by the dot network and by
  // the one-dot search that gives each dot to the nearest note; the stem's
  // common dot count; the articulation marks above and below the note
  // group (nonzero when some flag is set).
  int RecognizeNotesAccidentals(CLocStaveParams& params, int mark);
  void RecognizeNotesDots(CLocStaveParams& params);
  void RecognizeNotesDots_old(CLocStaveParams& params);
  void RecognizeNotesDots_new(CLocStaveParams& params);
  // The note without dots nearest the dot; null when a dotted note's head
  // meets it.
  CLocNote* FindBestNoteForDot(const varnok::Rect& dot);
  // The dot rectangles of the stave's notes (and this stem's) meeting r.
  int ExcludedDots(const varnok::Rect& r, varnok::Rect* out, int max, const CLocStaveParams& params) const;
  void UnifyDots();
  int RecognizeArticulation(CLocStaveParams& params);
  // True when r lies within a fermata of this stem.
  bool IsFermata(CRect& r);
  // Narrows r to the stem of a grace note in it; 1 when one was found.
  // A recognised stem of the stave (not this one) with a full-size head
  // whose stem runs through most of the grace-note box or beside it within
  // half a head's width, or whose head reaches into the box by a third of
  // its width.
  bool IsRegularNoteInGraceBox(const CLocStave& stave, const CRect& g, int hw) const;
  int ImproveGraceNoteRect(CRect* r, CLocStaveParams& params) const;
  // Looks in front of the stem for a grace note (its stem found by
  // ImproveGraceNoteRect, its shape confirmed by the grace-note
  // classifier); 1 when one was found and added to mgr as a group of one
  // stem with one note at the box's bottom.
  int RecognizeGraceNote(CLocMgrGraceNotes& mgr, CLocStaveParams& params) const;
  // The same with the classifier given (any answer but '0' is a grace note).
  int RecognizeGraceNote(CLocMgrGraceNotes& mgr, CLocStaveParams& params, CSymbolLinearRecognizer& classifier) const;

  // The staff position of row y against the cut: lines even on five-line
  // staves, 128 the bottom line, ledger positions continuing the count.
  static int CalculatePitch(const CLocStaveParams& params, const StaveVCut& cut, int y);
  // The position of the rectangle's centre against the cut at its centre column.
  static int CalculatePitch(const CLocStaveParams& params, const CRect& r);
  // The expected notehead size at the cut.
  static void CalculateNoteHeadSize(const CLocStaveParams& params, const StaveVCut& cut, CSize& size);
  // The ledger and stave lines met in the area, top to bottom, into ys (at
  // most maxCount), the highest pitch among them (-1 without any) and the
  // rows of the ledger lines detected; returns how many ledger lines were
  // detected outside exclude. Uses trace buffers 4 and 5.
  static int FindLinesForNotes(CRect& area, StaveVCut& cut, int* ys, int& count, int& topPitch, CRect& ledgerRect,
                               int maxCount, CRect& exclude, CLocStaveParams& params, const CRLE& rle);

  // Per note of a stem, how it met the notes of another: 0 not at all, 1 a
  // head at the same pitch, 2 a head at another pitch.
  using TCollisions = int;
  static constexpr int kPortatoBits = 256 | 512;

  // Corrections of one stem and collisions with another. A collision rule
  // answering 1 asks for a stem to be removed: which 1 this one, 0 the other.
  int Correct(CLocStaveParams& params);
  // Drops notes on the wrong side of the stick and seconds on one side; with
  // keep, only notes whose entry is nonzero may go. 1 when notes went.
  int CorrectNotes(const TCollisions* keep);
  int StemQualityInCollision(const CLocStaveParams& params, const CLocStem& other) const;
  int IsNotesCollision(CLocStem& other, const CRect& area, TCollisions* mine, TCollisions* theirs, int& nSame,
                       int& nOverlap, int& minPitch, int& maxPitch);
  int CorrectNoteNoteCollision(CLocStem& other, int& which, const CLocStaveParams& params);
  int CorrectNoteAccCollision(CLocStem& other, int& which, const CLocStaveParams& params);
  int CorrectNoteFlagCollision(CLocStem& other, int& which, const CLocStaveParams& params);
  int CorrectAccAccCollision(CLocStem& other, const CLocStaveParams& params);
  int CorrectDotCollisionWith(const CRect& r);
  // The note accidentals lying in a key signature: an accidental close to
  // its head belongs to the note and the key signature is wrong
  // (keySignWrong 1, answer 1: nothing else is changed); any other goes, as
  // part of the key signature. 1 when something was changed.
  int CorrectAccKeySignCollision(const CLocMgrKeySign::TLocMgrKeySignData& keySign, int& keySignWrong);
  int CorrectPortatoLedgerCollision(const CRect& ledger, const CLocStaveParams& params);
  // Shortens the stick to [top, bottom] and drops the heads it no longer
  // reaches; 1 when notes went.
  int CutStem(int top, int bottom);

  // Division of a stick carrying two voices: the upper part stays an up
  // stem, the lower part moves into other (cleared first) as a down stem.
  int IsToDivide(const CLocStaveParams& params) const;
  void Divide(CLocStem& other);
  void DivideByKind(CLocStem& other);
  // A whole-note cluster split below the note at the pitch.
  void DivideWholeNoteCluster(CLocStem& other, int pitch);
  void DivideWholeNoteCluster(CLocStem& other);
  // The notes of a stem copied into the neighbouring stave that lie on that
  // stave take its pitches (upper: the stave above).
  void JoinWithDuplication(const CLocStaveParams& params, const CLocStem& duplicate,
                           const CLocStaveParams& duplicateParams, int upper);

  const CLocPage* m_pLocPage = nullptr;
  int m_bValid = 0;
  bool m_bDuplicated = false;
  CRect m_rcStem{0, 0, 0, 0};
  CRect m_rcFull{0, 0, 0, 0};  // stick, heads, accidentals, dots, flag
  TVertDirection m_eDir = kUp;
  TBeamInfo m_aBeamInfo[2];
  CLocBeam m_aFirstBeam[2]{CLocBeam(nullptr), CLocBeam(nullptr)};
  Array<TNoteTry, kMaxNoteTries> m_aNoteTries;
  Array<TNoteTry, kMaxNoteTries> m_aNetNoteTries;
  CRect m_rcNotes{0, 0, 0, 0};
  CRect m_rcNotesExt{0, 0, 0, 0};
  int m_bSolid = 1;
  bool m_bWhole = false;
  int m_nLedgerLines = 0;
  CRect m_rcLedgerLines{0, 0, 0, 0};
  int m_nDots = 0;
  int m_xDotsRight = 0;
  CRect m_arcArticulation[16];
  int m_nArticulation = 0;
  int m_nFlagKind = 1;
  int m_nFlags = 0;
  CRect m_rcFlag{0, 0, 0, 0};
  bool m_bInserted = false;
  bool m_bQuick = false;

 private:
  // The split row chosen from the heads' unison pair, a break in the stick
  // between the heads, or the heads' centres.
  int ChooseSplit(bool unison, int* unisonPitch);
  // Moves the marked notes below into other and finishes both stems.
  void MoveLowerPart(CLocStem& other, int thisBottom, int otherTop, const bool* move);

  CLocNote m_aNotes[kMaxNotes];
  CLocNote* m_apNotes[kMaxNotes] = {};
  int m_nNotes = 0;
  int m_anSideNotes[2] = {0, 0};

  int Recognize_internal(CLocStaveParams& params);
  // The first beam at one end traced from the stick's sides, joined.
  bool TraceFirstBeam(TVertDirection dir, int y, int yLimit, const CRect& box, CLocStaveParams& params);
};
