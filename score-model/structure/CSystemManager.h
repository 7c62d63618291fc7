// CSystemManager: the grid of one part: its bars (CSystem) in time order by
// its staves (CStaff) from top to bottom, with one measure (CMeasure) at each
// crossing. It builds the grid, inserts and removes bars and staves directly
// while keeping the grid rectangular and the barlines shared (bar i's
// closing barline is bar i+1's opening one), finds objects by position or
// identifier and writes the grid's records.
//
// A position that is not found is answered with 0x7fffffff.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <vector>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CStaff.h"

class CDC;
class ILyricDictionary;
class CChunk;
struct ClipboardData;
class CPasteAssociationsMap;
class CMeasure;
class CPageInfoManager;
class CProgressInterface;
class CPart;
class PagesStorageType;
class CQVFSaver;
class CScoreIdGenerator;
class CScoreOperator;
class CScoreObjectList;
class CSystem;

const unsigned long SYSTEM_NOT_FOUND = 0x7fffffff;

// What the post-recognition pass makes of a staff from the line counts of its
// recognised measures: it stays as it is, becomes a percussion staff (and
// then a six-line tablature), or a six- or four-line tablature.
enum RecogStaffKind {
  RECOG_STAFF_KEEP,
  RECOG_STAFF_PERCUSSION,
  RECOG_STAFF_PERCUSSION_THEN_TAB6,
  RECOG_STAFF_TAB6,
  RECOG_STAFF_TAB4
};

class IScoreContext;
class IScoreMidiConversion;

class CSystemManager {
 public:
  explicit CSystemManager(CScoreIdGenerator& generator);
  // Deletes every staff, then every bar.
  virtual ~CSystemManager();
  CSystemManager(const CSystemManager&) = delete;
  CSystemManager& operator=(const CSystemManager&) = delete;

  // Binds the part and sizes both vectors with empty slots, to be filled by
  // SetStaff and SetSystem while loading.
  void CreateEmptySystemManager(CPart* part, int staffCount, int barCount);
  // The smallest grid: one normal staff, one bar of width 100 and single
  // barlines, all with new identifiers.
  void CreateSystemManager(CPart* part);
  // The same with the given identifiers.
  void CreateSystemManager(CPart* part, unsigned int staffId, unsigned int barId, unsigned int measureId,
                           unsigned int openingId, unsigned int closingId);
  // Appends the first bar: one measure on the first staff, single barlines.
  CSystem* CreateFirstSystem(unsigned int barId, unsigned int measureId, unsigned int openingId,
                             unsigned int closingId);

  // Both grow their vector when the index lies beyond its end; SetSystem
  // also stores the position in the bar.
  void SetStaff(int index, CStaff* staff);
  void SetSystem(int index, CSystem* bar);

  // Direct bar insertion by identifiers: an empty measure slot at pos on
  // every staff; the barline already at the insertion point stays with the
  // reference bar and the new barline goes on the new bar's far side. The
  // grid must hold a bar already. The caller creates the measures.
  CSystem* InsertNewSystem(unsigned int barId, unsigned int barlineId, unsigned long pos, bool before);
  // Direct bar insertion by position with every identifier new and one new
  // measure per staff.
  CSystem* InsertNewSystem(unsigned long pos, int width, BarlineType style);
  // Direct staff insertion (identifier 0 takes a new one): one empty
  // measure slot per bar.
  CStaff* InsertNewStaff(unsigned int id, STAFF_TYPE type, unsigned long pos);
  // The same for an identifier written as a plain number (InsertNewStaff(0,
  // ...)), which would otherwise be ambiguous with the editing form below.
  CStaff* InsertNewStaff(int id, STAFF_TYPE type, unsigned long pos) {
    return InsertNewStaff(static_cast<unsigned int>(id), type, pos);
  }
  // Creates the missing measures of the staff at staffPos with identifiers
  // from the generator.
  void CreateMissingMeasures(unsigned long staffPos);

  // Direct removal of a bar whose measures are gone; the bar object itself
  // is not deleted. With joinToPrevious the opening barline goes and the
  // closing one passes to the previous bar, otherwise the reverse.
  void RemoveEmptySystem(CSystem* bar, bool joinToPrevious, CRemovedObjectList* removed);
  // Destroys the bar's measures, then removes it as above and deletes it.
  void RemoveSystemAndMeasures(CSystem* bar, bool joinToPrevious, CRemovedObjectList* removed);
  // Direct removal of a staff together with its measures.
  void RemoveEmptyStaff(CStaff* staff);
  // Exchanges the measures of two grid cells (staff a in bar barA, staff b
  // in bar barB) in the staves and the bars; each measure takes over the
  // other's staff and bar. Nothing happens when a cell lies outside the
  // grid.
  void SwapMeasures(CStaff* a, unsigned long barA, CStaff* b, unsigned long barB);

  // Editing through the score operator: with an undo history each change is
  // an atom, otherwise the atom's direct form runs.
  // A new bar at pos (see the direct insertion by identifiers for the
  // barlines) with a new measure on every staff; null when the grid holds no
  // bar to insert next to.
  CSystem* InsertNewSystem(CScoreOperator* op, unsigned long pos, bool before);
  // A new measure, identifier from generator, in every bar that has none on
  // the staff at staffPos.
  void InsertNewMeasuresToStaff(unsigned long staffPos, CScoreOperator* op, CScoreIdGenerator* generator);
  // A new measure at one crossing; null when the crossing is outside the
  // grid or the measure could not be made.
  CMeasure* InsertNewMeasure(unsigned long barPos, unsigned long staffPos, CScoreOperator* op,
                             CScoreIdGenerator* generator);
  // A new measure in every bar for the staff with that identifier, taking
  // the properties of the model staff's measure in the same bar when a model
  // is given; null when there is no such staff. The model's opening clef is
  // not copied yet: measures hold no clefs so far.
  CStaff* CreateMeasuresForNewStaff(CScoreOperator* op, unsigned int staffId, CStaff* model);
  // A new staff of type at pos (clamped to the staff count) with its
  // measures.
  CStaff* InsertNewStaff(CScoreOperator* op, STAFF_TYPE type, unsigned long pos);
  // Each bar deletes its selected content; a bar then left without a
  // shown measure is removed, but when fewer than two bars remain at that
  // moment the grid is reduced to one empty bar instead (RemoveAllButOne)
  // and the walk stops. After a full walk the first bar's voices are
  // reordered.
  void DeleteSelected(CScoreOperator* op);
  // Reduces the grid to one empty bar on one staff: every bar's contents
  // recorded, then the last staff removed while two or more remain, then the
  // last bar while two or more remain; the remaining measure is unselected.
  void RemoveAllButOne(CScoreOperator* op);

  // Page breaking. Lays the part's pages out anew: the pages are deleted,
  // the bars poured into lines as wide as the current page template's
  // usable width (keep-in-line bars join the line even when it overflows; a
  // page-break mark closes the line), each line offered to the current
  // page and, when the page is full, to a new page from the next template.
  // The first page reserves header room when the part shows its title
  // (4572) and composer (3048). longView puts every bar on one line of one
  // page fitted to it. Then the spanners are laid out again, every new line
  // computes its zones, the part's editing contexts are dropped and the
  // score lists its pages anew. Without an installed layout factory the
  // part has no pages.
  void ArrangeToPages(PagesStorageType& pages, CPageInfoManager& templates, bool longView);
  // The same outcome after an edit that changed only the bar `edited`
  // (its content, width or height), the grid's bars being those the pages
  // show: breaking starts again at the page of the line before the edited
  // bar's line and stops at the first following page that starts with the
  // bar it started with before; the pages from there on are kept, and only
  // the new lines and the spanners reaching the bars laid out again are
  // recalculated. Anything else (no pages yet, another set of bars, the
  // long view) is laid out in full.
  void ArrangeToPagesAfterEdit(PagesStorageType& pages, CPageInfoManager& templates, bool longView,
                               const CSystem* edited);
  // The width of the whole part on one line: every bar's favourite width
  // plus the first bar's left and right indent; 0 without bars.
  int CalculateMaximalWidth() const;
  // Every staff's spanners rebuild their per-measure pieces (Check) and lay
  // themselves out again (Recalculate).
  void CheckLongSymbols();
  void RecalculateLongSymbols();
  // Every staff checks its pedal marks' copies on the staves of its grand
  // staff (CStaff::CheckPedals).
  void ChceckPedals();

  // Post-recognition (CSystemManagerRecognition.cpp). None of it is
  // recorded: the recognition's operator keeps no history.
  // The whole pass over a recognised part's grid: the staves finish
  // loading and take the kind their line counts call for, every measure's
  // own pass, the doubled barlines, the ending numbers, repeated key
  // signatures removed, time signatures and clefs set up again, each
  // staff's trills and tuplets placed and lyrics checked (one progress step
  // per staff), the pedals and the tablature durations. The dictionary may
  // be null: the lyrics then only lose the marks of unread characters.
  void PostRecogRecalculation(CScoreOperator* op, ILyricDictionary* dictionary, CProgressInterface* progress);
  // The staff kind the recognised line counts call for: a percussion
  // candidate has fewer than 5 lines in its first shown measure and in every
  // measure after the first (or, when its first measure has no clef, a
  // percussion clef somewhere); it is tablature-like when more shown
  // measures have 4 or 6 lines than 5. A staff with no shown measure stays.
  static RecogStaffKind GetRecognisedStaffKind(const CStaff* staff);
  // Converts the staff to the kind its line counts call for.
  static void ApplyRecognisedStaffKind(CScoreOperator* op, CStaff* staff, CProgressInterface* progress);
  // A double barline inside a line is often recognised as two barlines with
  // an empty bar between them holding only a clef, key or time signature
  // change. Such a bar (never the last) is joined to its neighbour: holding
  // a clef and closing with a repeat start, its closing barline goes and its
  // opening one takes over the repeat (3 -> 8, 5 -> 6, 2 -> 7, else 4);
  // holding key or time changes (or followed by a key change), both bars
  // show their changes and the opening barline goes, its style passing to
  // the closing one. Bars next to a one-bar repeat are left alone.
  void ManageDoubledBarlines(CScoreOperator* op);
  // Numbers the recognised alternative endings along the closing barlines:
  // numbers recognition could not read (255) become the next pass when an
  // ending follows another directly, and 1 otherwise; an ending that closes
  // ends the run.
  void NumberRecognisedEndings();
  // The installed tablature duration guesser runs over every measure of the
  // tablature staves, then unifies each tablature staff with the melody
  // staff right above it. Without one nothing happens.
  void PostRecogGuessTABDurations();
  // Neighbouring ossia staves: the upper one's content moves into the lower.
  void PostRecogJoinOssias();
  // Over a copy of the staves: each ossia staff settles itself
  // (ManageOssiaStaff) and is removed when it has no ossia content left.
  void RemoveEmptyOssias(CScoreOperator* op);
  // Appends the other grid's bars to this grid's. The staves are paired
  // first (same kind, percussion and tablature alike), from the top or, with
  // fromBottom, from the bottom; where a staff has no partner, an empty staff
  // of its kind is inserted into the other grid at that place, so that both
  // have the same staves. This grid's last closing barline takes over the
  // other's first opening barline and becomes the shared barline at the
  // seam. The other grid keeps its (now empty) staves and no bar.
  void AddDataFromSystemManager(CSystemManager* other, bool fromBottom);

  int GetNumOfSystems() const { return static_cast<int>(m_Systems.size()); }
  int GetNumOfStaffs() const { return static_cast<int>(m_Staffs.size()); }
  int GetNumOfNoOssiaStaffs() const;
  CSystem* GetSystemRef(unsigned long n) const;
  CStaff* GetStaffRef(int n) const;
  CStaff* GetNoOssiaStaffRef(int n) const;
  CSystem* GetFirstSystem() const;
  // Measure 0 of the first staff (null when that slot is empty); with
  // visibleOnly the first measure down the first bar from it that its
  // laid-out line draws, null when none is.
  CMeasure* GetFirstMeasure(bool visibleOnly) const;
  CSystem* GetLastSystem() const;
  unsigned long FindSystemPosition(const CSystem* bar) const;
  unsigned long FindStaffPosition(const CStaff* staff) const;
  unsigned long FindNoOssiaStaffPosition(const CStaff* staff) const;
  CSystem* FindSystemByID(unsigned int id) const;
  CStaff* FindStaffByID(unsigned int id) const;
  CMeasure* FindMeasureByID(unsigned int id) const;
  CBarlineChunk* FindBarlineByID(unsigned int id) const;
  bool HasOssia() const;
  // Some staff is a percussion staff.
  bool HasAnyPercussionStaff() const;
  // Measure 0 of the context's current laid-out staff, after the context is
  // brought up to date; null without a context or a current staff.
  CMeasure* GetFirstMeasureOnCurrentStaff(IScoreContext* context) const;
  bool CanAddStaff() const { return GetNumOfStaffs() < 3; }
  bool CanRemoveStaff() const { return GetNumOfStaffs() > 1; }

  CPart* GetPart() const { return m_pPart; }
  void SetPart(CPart* part) { m_pPart = part; }
  CScoreIdGenerator& GetIDGen() const { return m_Generator; }

  // Each staff's index := its position.
  void RenumberStaffs();
  // Each bar's index := its position; the bar numbers on the barlines count
  // from the document's first bar number (property 8242; 0 for a part
  // outside a score), a multi-measure rest of n counting n bars.
  void RenumberBarlines();
  // The numbers of the first and of the last bar; the grid must hold a bar.
  int GetFirstMeasureNumber() const;
  int GetLastMeasureNumber() const;
  // The bar whose number range holds n (a multi-measure rest covers its
  // bars); null when none does.
  CSystem* GetSystemWithNumber(int n) const;
  // Every bar's favourite width := width * percent / 100 (not undoable).
  void ResizeAllSystemsInPercent(int percent);
  // Every bar's system distance := distance.
  void SetSystemDistances(CScoreOperator* op, int distance);
  // Every other bar takes the model's system distance, and each measure on
  // a staff whose model measure is laid out takes the model measure's
  // distances and vertical offset.
  void UnifySpaces_BasedOnSystem(CScoreOperator* op, CSystem* model);
  // With exactly two normal staves: the brace and grand-staff groups are
  // cleared on every staff, the first normal staff opens a grand staff, the
  // second closes it and an ossia between them belongs to it (each staff's
  // flags through an atom). Otherwise nothing.
  void SetPianoGrandStaff(CScoreOperator* op);
  // Part-wide editing (CSystemManagerEditing.cpp).
  // Each bar after the first begins with the tempo of the latest tempo mark
  // or word of the bar before it (by MIDI time; the first of equal ones),
  // else with that bar's own beginning tempo.
  void UpdateBeginningTempo();
  // Time signature changes after the first bar disappear: a bar without one
  // makes the first bar start a 4/4 (the values a new part starts with), a
  // time signature starting in a later bar is removed.
  void UnifyTimeSignatures_BasedOnFirstSystem(CScoreOperator* op);
  // Spacing anew: the bars with a measure selected as a whole (true when
  // there was one), or every bar (true).
  bool ApplyAutoSpaceInSelectedMeasures(CScoreOperator* op);
  bool ApplyAutoSpaceInAllMeasures(CScoreOperator* op);
  bool Punctuate(CScoreOperator* op) { return ApplyAutoSpaceInAllMeasures(op); }
  // Every staff recomputes its clef references.
  void CheckClefs();
  // Every bar's selection cleared.
  void ClearSelection();
  // Every bar moves its measures' recognition rectangles n pages on.
  void SetupRecogPosInMeasures(int n);
  // Every bar unifies its key signatures on its first shown measure.
  void UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op);
  // Every bar beams its measures selected as a whole anew; true when any.
  bool ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op);
  // Every bar measures its texts and lyrics again (CSystem::RecalculateTextsSizes).
  void RecalculateTextSizes(CDC* dc);
  // The chunks of the type (the selected ones only when asked) on every
  // staff take the lowest vertical position any of them has; false, and
  // nothing changed, when there is none.
  bool ChunksAlignBottom(CScoreOperator* op, unsigned long type, bool selectedOnly);
  // After bars were pasted in between first and last: on every staff the
  // clef at the start of the pasted bars that repeats the one in force
  // before goes, and the music after them keeps the clef it had.
  void SetupClefsAfterPasteInsert(CScoreOperator* op, CSystem* first, CSystem* last);
  void SetupClefsAfterPasteInsert(CScoreOperator* op, CMeasure* first, CMeasure* last);
  // Bars standing for several bars of rest become that many bars: after a
  // bar of count n, n - 1 new bars are inserted, and it and each new bar
  // hold a whole-measure rest and show their measures (count 0).
  void ConvertMultiRestsToMeasures(CScoreOperator* op);
  // This (copied) grid pastes itself into dest at bar pos: its bars in
  // order (CSystem::PasteCopyOfSelfToSystemManager), the clefs around
  // inserted bars repaired, each staff the map knows pasting its staff
  // content (spanners and settings) into its partner, then dest's part
  // corrects its bracketing. data is required by the bars' paste.
  virtual void PasteCopyOfSelf(CSystemManager* dest, unsigned long pos, CScoreOperator* op,
                               CPasteAssociationsMap* map, ClipboardData* data);

  // The part-wide commands (CSystemManagerCommands.cpp), handed on to
  // every staff in order; the answers say whether any staff changed.
  bool NormalizeVelocity(CScoreOperator* op, double fraction);
  bool NormalizeTempo(CScoreOperator* op, double fraction);
  bool ClearVelocity(CScoreOperator* op);
  bool ClearTempo(CScoreOperator* op);
  void ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllSlurs(CScoreOperator* op, int value, bool flag);
  void ChangeAllTrillsProp(CScoreOperator* op, int value);
  void ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind);
  void ChangeAllTempos(CScoreOperator* op, int value, int kind);
  void ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value);
  void ChangeAllStemsProperty(CScoreOperator* op, StemParamType type, int value, bool stems, bool rests);
  void ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text);
  void CorrectLongSymbols(CScoreOperator* op);
  void SetupDistancesInHiddenMeasures(CScoreOperator* op);
  // Each staff's SetupClefKeyInFirstHiddenMeasure.
  void SetupClefsKeysInFirstHiddenMeasures(CScoreOperator* op);
  void RecalculateAllVEs();
  // With a progress: one sub-range of a step per staff.
  void RemoveDuplicateSignatures(CScoreOperator* op, CProgressInterface* progress);
  void RemoveUselessClefs(CScoreOperator* op, CProgressInterface* progress);
  void AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b, const std::string& text);
  // A staff of template t takes template map[t] when that differs.
  void RenumberStaffTemplateIndexes(CScoreOperator* op, const int* map);
  void UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op);
  void UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly);
  // The staff with that identifier (nothing without one) takes the
  // distances on every measure.
  void SetFavouriteMeasureDistancesForStaff(CScoreOperator* op, unsigned int staffId, int top, int bottom, int line);
  // A piano's two staves: a panned to 114, b to 14 (either may be null).
  void SetPianoPan(CScoreOperator* op, CStaff* a, CStaff* b);
  // Handed on to every bar.
  void SetupTimePositions();
  void RemoveTextStyle(CScoreOperator* op, int style);
  void SetTextStyleToSelectedTexts(CScoreOperator* op, int style);
  void RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map);
  // The beam command on every staff with a selected stem: a selection on
  // one beam leaves it; otherwise the selected stems are beamed anew (per
  // voice, normal notes, then grace notes); then single-stem beams and
  // useless spanners go.
  void BeamNotes(CScoreOperator* op);
  // Every staff's selected chunks return to their default voices; every
  // staff's selected stems split their voices.
  void DefaultVoices(CScoreOperator* op);
  void SplitVoices(CScoreOperator* op);
  // Every staff flips its selected stems; answers whether any staff did.
  bool FlipStems(CScoreOperator* op);
  // The selection's notehead shape, articulations, half beams and stem
  // swaps on every staff.
  void SetNoteheadsInSelected(CScoreOperator* op, int shape);
  void InsertArticulationToSelectedStems(CScoreOperator* op, int type, bool above);
  void DeleteSelectedArticulations(CScoreOperator* op);
  void HalfBeamDirection(CScoreOperator* op);
  void SwapStems(CScoreOperator* op);
  // The vertical alignment command: one selected vertical event in the
  // part is split into events of its own per selected voice; several are
  // joined; none: nothing.
  void VerticalAlignment(CScoreOperator* op);
  int CalculateNumVEsWithSelection() const;
  // Every bar, then every staff.
  void UnhighlightAll();
  void RemoveIncompleteSymbols(CScoreOperator* op);
  // Selection searches over the bars first..last (-1: the first, the last
  // bar), on the staff of index staff or on all (-1), filling the editor's
  // selection's measure (and chunk) lists; the selected chunks of every
  // bar.
  void FindAllMeasures(std::list<CMeasure*>& measures, int first, int last, int staff);
  void FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int first, int last, int staff);
  void FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures);
  // Voice tables over the first 100 staves: usage[staff][voice] is 1 when
  // the staff holds the voice; RemoveVoice removes every voice whose entry
  // is 0. The word form: one word per normal staff, bit v set when the
  // staff holds voice v, cleared when not; other bits kept.
  void GetVoiceUsage(int (*usage)[STAFF_VOICES]) const;
  void RemoveVoice(CScoreOperator* op, int (*usage)[STAFF_VOICES]);
  void GetVoiceUsage(unsigned short* bits) const;
  // Each measure of the first bar that its line draws, from the top,
  // reorders the voices of its staff.
  void ReorderVoices(CScoreOperator* op);

  // After loading: every staff lists the measures the bars hold for it, and
  // every measure knows its staff.
  void LinkMeasuresToStaves();
  // A bar without a time signature takes the previous bar's (loading keeps
  // it only in the bar where it starts). `walk`, when not 0, is the load's
  // finishing walk under way, which finishes every measure of the part: a
  // locked bar then leaves out the check of each measure that marks itself
  // afresh later in the walk (CMeasure::MarkedAfreshLaterInWalk).
  void CheckTimeSignatures(unsigned long walk = 0);
  // Every staff: its key signatures, then its clef information.
  void SetupClefsAndSignatures();
  // Every bar hands its lock to the time signature to its MIDI twin (after
  // the document's lock setting changed).
  void SetupLockToTimeSignatureInMIDI();
  // The grid is whole: no empty bar or staff slot, every bar complete
  // (both barlines, a measure per staff), the barlines shared between
  // neighbours and linked back to their bars.
  bool IsConsistent() const;

  void SaveStaffIDs(CQVFSaver& saver, bool copyOnly) const;
  void SaveSystemIDs(CQVFSaver& saver, bool copyOnly) const;
  void SaveStaffs(CQVFSaver& saver, bool copyOnly);
  // The first bar's opening barline, then each bar followed by its closing
  // barline: each shared barline is written once.
  void SaveSystemsAndMeasures(CQVFSaver& saver, bool copyOnly);
  // Each bar and its closing barline, every staff, then the first opening
  // barline.
  virtual void AddToList(CScoreObjectList& list);
  // The same in steps: `step` is handed the list after each bar (with its
  // closing barline), after each staff and at the end. A step that empties
  // the list keeps it to one bar's or staff's objects, where the list of a
  // large part's every object takes megabytes.
  void AddToList(CScoreObjectList& list, const std::function<void(CScoreObjectList&)>& step);
  // Empties both vectors without destroying what they hold.
  void ReleaseForDisposal() {
    m_Systems.clear();
    m_Staffs.clear();
  }
  virtual void ToCopy(bool toCopy);
  virtual bool SelectedToCopy();

 private:
  // A bar inserted after one with a time signature is governed by it.
  void TakeTimeSignatureOfPrevious(CSystem* bar, CSystem* previous);
  // Opens an empty slot at pos in the bar vector (or appends) and answers
  // the slot's index.
  unsigned long OpenSystemSlot(unsigned long pos);
  // Creates one measure at a crossing through the operator (or directly).
  bool CreateMeasure(CScoreOperator* op, CStaff* staff, CSystem* bar, unsigned int id);
  // The undoable removal of a staff: its measures, then the staff.
  void RemoveStaffAndMeasures(CScoreOperator* op, CStaff* staff);
  void SqueezeSystems();
  // The live conversion when the part has a MIDI twin (its bars and staves
  // then have twins too); null otherwise.
  IScoreMidiConversion* MidiConversion() const;
  // The bars first..last of the selection searches, -1 meaning the first
  // (last) bar, clamped to the grid.
  void BarRange(int first, int last, int& from, int& to) const;

  CPart* m_pPart;
  std::vector<CSystem*> m_Systems;  // owned
  std::vector<CStaff*> m_Staffs;    // owned
  CScoreIdGenerator& m_Generator;
};
