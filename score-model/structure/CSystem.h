// CSystem: one bar of music across all the staves of a part (type code
// 'syst'), one column of the part's grid (CSystemManager). It owns one
// measure per staff, in the grid's staff order, and holds its opening and
// closing barlines, which it shares with its neighbours: bar i's closing
// barline is bar i+1's opening one. It also carries its widths, the
// multi-measure rest count and six layout parameters of the line of music
// that starts with it.
//
// The 'syst' record: part identifier, opening and closing barline
// identifiers, time-signature identifier, multi-rest count (u32 each), the
// measure identifiers (u16 count, u32 each), the favourite width (u32), the
// system distance (u16, sign-extended), left and right indent, staff-name
// position and top offset (u32 each) and the lock to the time signature
// (u8). The bar's measures' records follow it. A width outside 0 to 50
// inches, or an indent, name position or top offset beyond 50 inches either
// way, damages the record.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CSpannerIndex.h"

class CDC;
class CExistanceMap;
class CChunk;
class CMeasure;
class CMidiSyncObject;
class CMidiSystem;
class CPart;
class CPasteAssociationsMap;
struct ClipboardData;
class CQVFSaver;
class CScoreIdGenerator;
class CScoreOperator;
class CStaff;
class CSystemManager;
class CTimeSignatureChunk;

// The layout parameters of a bar.
typedef int system_param;
const system_param SYSTEM_DISTANCE = 0;
const system_param SYSTEM_LEFT_INDENT = 1;
const system_param SYSTEM_RIGHT_INDENT = 2;
const system_param SYSTEM_STAFF_NAME_POS = 3;
const system_param SYSTEM_TOP_OFFSET = 4;
const system_param SYSTEM_LOCK_TO_TIME_SIGNATURE = 5;

// The width of a new bar in layout units (1/9144 inch).
const int SYSTEM_DEFAULT_WIDTH = 10668;

class CSystem : public CScoreObject {
 public:
  static constexpr unsigned long kType = MakeTypeCode("syst");

  // staffCount empty measure slots; the manager and the loader pass index -1.
  CSystem(unsigned int id, int staffCount, CSystemManager* manager, int index);
  // Lets go of both barlines (a barline no bar holds is destroyed) and
  // destroys the measures.
  ~CSystem() override;
  CSystem(const CSystem&) = delete;
  CSystem& operator=(const CSystem&) = delete;

  // The first bar of a new grid: one measure with measureId, on the first
  // staff only.
  void CreateBasicSystem(CSystemManager* manager, std::vector<CStaff*>& staves, unsigned int measureId,
                         int width);
  // One new measure per staff, each put into its staff at index.
  void CreateSystem(CSystemManager* manager, std::vector<CStaff*>& staves, unsigned long index, int width);
  // A new measure for every staff of the manager that has none in this bar.
  void CreateAllMeasures();
  // Rebuilds the slots for a changed staff list: each measure goes to the
  // slot of its staff (matched by identifier); the others stay empty.
  void ReasignMeasuresToStaffs(std::vector<CStaff*>& staves);

  int GetNumOfMeasures() const { return static_cast<int>(m_Measures.size()); }
  CMeasure* GetMeasureRef(int i) const;
  void SetMeasure(int i, CMeasure* measure);
  // Takes the measure out of its slot (the caller owns it) and answers it.
  CMeasure* RemoveMeasureAtPos(int i);
  // Takes the slot itself out (the measure is not destroyed).
  void EraseMeasureSlot(int i);
  void InsertMeasureSlot(int i);
  int FindMeasure(const CMeasure* measure) const;
  CMeasure* FindMeasureByID(unsigned int id) const;
  CStaff* GetStaffRef(int i) const;
  // The n-th measure (from 0) whose staff is not an ossia staff.
  CMeasure* GetNoOssiaMeasureRef(int n) const;
  // The measure one slot above (below); with visibleOnly the nearest one
  // that the layout shows. Null at the end or when none qualifies.
  CMeasure* GetUpMeasure(const CMeasure* measure, bool visibleOnly) const;
  CMeasure* GetDownMeasure(const CMeasure* measure, bool visibleOnly) const;
  CMeasure* GetFirstVisibleMeasure() const;
  CMeasure* GetLastVisibleMeasure() const;
  // No measure is shown.
  bool IsHidden() const { return GetFirstVisibleMeasure() == nullptr; }
  int GetUnhiddenMeasuresNum() const;
  int GetUnhiddenNoOssiaMeasuresNum() const;
  // Some measure at index i or below is shown.
  bool MergeableMeasure(int i) const;
  // Some measure carries the one-bar-repeat flag.
  bool HasRepeatLastMeasure() const;
  // The chunk kinds of the shown measures (FillExistanceMap), and the time
  // signature once when it starts in this bar.
  void FillExistance(CExistanceMap& kinds) const;
  void UnhideAllMeasures();
  void SetAllMeasuresUnhidden();
  // flags[i] := flags[i] or whether measure i is shown.
  void UpdateVisibility(std::vector<bool>& flags) const;
  // False when the document's integer property 8321 is 1; otherwise the
  // bar's own flag.
  bool LockToTimeSignature() const;
  // Hands LockToTimeSignature to the MIDI twin, when there is one.
  void SetupLockToTimeSignatureInMIDI();
  // The MIDI twin as the MIDI model's bar class (null when absent or of
  // another class); the setter links both ways.
  template <class TMidiSystem = CMidiSystem>
  TMidiSystem* GetCorrespondingMidiSystem() const {
    return dynamic_cast<TMidiSystem*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiSystem(CMidiSyncObject* system) { SetCorrespondingMidiObject(system); }

  CSystem* GetNextSystem() const;
  CSystem* GetPrevSystem() const;
  // The manager's index of this bar; 0x7fffffff when not found.
  unsigned long GetPosition() const;
  bool IsFirst() const;
  int GetIndex() const { return m_nIndex; }
  // A new index moves the bar generation of the spanner indices on.
  void SetIndex(int index) {
    if (index == m_nIndex) return;
    m_nIndex = index;
    CSpannerIndex::NoteBarsChanged();
  }
  int GetNumber() const;
  // The opening barline's number; 0 without an opening barline.
  int GetBeginingBarlineNumber() const { return GetNumber(); }
  void SetBarlineNumber(bool opening, int number);
  bool BreakPageBefore() const;
  bool KeepInLineWithPrev() const;
  bool BreakPageAfter() const;
  bool KeepInLineWithNext() const;

  CBarlineChunk* GetBarline(bool opening) const { return opening ? m_pBegBarline : m_pEndBarline; }
  // Lets go of the barline on that side (which may destroy it) and empties
  // the side.
  void ClearBarline(bool opening, CRemovedObjectList* removed);
  // The same, then stores barline on that side.
  void ChangeBarline(bool opening, CBarlineChunk* barline, CRemovedObjectList* removed);
  // Empties whichever side holds barline, without telling the barline (the
  // barline's own bookkeeping when it lets go of this bar).
  void ForgetBarline(const CBarlineChunk* barline);

  CSystemManager* GetSystemManager() const { return m_pSystemManager; }
  void SetSystemManager(CSystemManager* manager) { m_pSystemManager = manager; }
  CPart* GetPart() const;

  int GetFavouriteWidth() const { return m_nFavouriteWidth; }
  int GetCurrentWidth() const { return m_nCurrentWidth; }
  // Favourite and current width := width, at least 1.
  void SetFavouriteWidth(int width);
  void SetCurrentWidthByFactor(double factor);
  // The width the layout gives the bar on its line (at least 1).
  void SetCurrentWidth(int width) { m_nCurrentWidth = width > 1 ? width : 1; }
  int GetFavouriteWidthWithNextConnected() const;
  int GetFavouriteSystemParam(system_param p) const;
  void SetFavouriteSystemParamDirect(system_param p, int value);

  // Editing through the score operator: with an undo history each change is
  // an atom, otherwise it is made at once.
  void SetFavouriteSystemParam(CScoreOperator* op, system_param p, int value);
  // Favourite width := width (at least 1).
  void Resize(CScoreOperator* op, int width);
  // Every measure sets up its time positions.
  void SetupTimePositions();
  // Sets up every measure's time positions, then spaces the bar's events
  // across all its staves through the installed spacer (IBarSpacer); the
  // spacing may resize the bar.
  void Punctuate(CScoreOperator* op);
  // Every measure's properties to other's measure of the same staff index
  // (CMeasure::CopyPropertiesTo with keepTopOffset and measureFlag), then
  // the layout parameters 0 to 3 and, unless keepTopOffset, 4, through the
  // operator. The width and the lock are not copied.
  void CopyPropertiesTo(CSystem* other, CScoreOperator* op, bool keepTopOffset, bool measureFlag);
  // Layout parameters 0 to 4 and the width := percent * value / 100,
  // truncated toward zero; then each measure is scaled.
  void Scale(CScoreOperator* op, int percent);
  // Records what undoing a removal must restore: the bar's width and both
  // barlines' styles, each set to its present value. (Time signatures and
  // the measures' symbols, which the bar's removal also clears, are not in
  // the model yet.)
  void RemoveContents(CScoreOperator* op);
  // The undoable removal of the bar: with an undo history the layout
  // parameters 0 to 4 are first set to 0, then every measure is removed,
  // the contents recorded (RemoveContents) and the bar taken out of the
  // grid with its opening barline, the closing one passing to the bar
  // before. With an undo history the leaving barline's jumps are removed
  // and its properties recorded first, so that undo restores them. The bar
  // is destroyed: the caller must not use it afterwards.
  void Remove(CScoreOperator* op);
  // Bar editing (CSystemEditing.cpp).
  // Before this bar is removed (or another is put above it): a time
  // signature starting here moves to other unless one starts there; then
  // each staff's measure moves its key signature and clef to other's.
  void MoveSignaturesTo(CScoreOperator* op, CSystem* other);
  // Every measure takes the key signature that starts in the first shown
  // measure (none when none starts there).
  void UnifyKeySignatures_BasedOnFirstStaff(CScoreOperator* op);
  // The direct removal: out of the grid (RemoveEmptySystem with flag), its
  // measures removed, the bar, its measures and its time signature noted by
  // identifier in removed when given; the bar is destroyed.
  void RemoveSelf(bool flag, CRemovedObjectList* removed);
  // Each measure noted by identifier in removed (when given), then removed
  // undoably (CMeasure::Remove).
  void RemoveAllMeasures(CScoreOperator* op, CRemovedObjectList* removed);
  // An empty bar removes itself (with onlyAtEnds only in the empty head or
  // tail of the part); true when it did. The bar is then destroyed.
  bool RemoveSelfIfEmpty(CRemovedObjectList* removed, bool onlyAtEnds);
  // Before an empty bar leaves a copy: a clef change at its end is kept by a
  // beginning clef in the next measure of the staff.
  void UpdateNextMeasuresClefsBeforeRemoval(CScoreIdGenerator* generator);
  // Handed on to the measures not on an ossia staff.
  void RegenerateAutoBeams(CScoreOperator* op);
  // The same for the measures selected as a whole; true when one was.
  bool ApplyAutoBeamsInSelectedMeasures(CScoreOperator* op);
  // Every measure of the bar measures its texts and lyrics again.
  void RecalculateTextsSizes(CDC* dc);
  // Shows every present measure not on an ossia staff.
  void ShowAllMeasures(CScoreOperator* op);
  // Adds n to the page of every measure's recognition rectangle that has
  // one.
  void SetupRecogPosInMeasures(int n);
  // Every measure loses its selection as a whole.
  void MeasureUnselect();
  // Every measure gets a whole-measure rest.
  void InsertWholeMeasureRest(CScoreOperator* op);
  // Every measure reorders its voices (and, in the full form, those of the
  // following measures of its staff).
  void ReorderVoices(CScoreOperator* op, bool graceOnly);
  // Every present measure deletes its selected content (CMeasure).
  void DeleteSelected(CScoreOperator* op);
  // Every measure's texts: a removed style, a style given to the selected
  // texts, styles renumbered after a paste (see CMeasure).
  void RemoveTextStyle(CScoreOperator* op, int style);
  void SetTextStyleToSelectedTexts(CScoreOperator* op, int style);
  void RenumberTextStylesInChunks(CScoreOperator* op, std::multimap<int, int>* map);
  // Every measure drops its incomplete symbols.
  void RemoveIncompleteSymbols(CScoreOperator* op);
  // Every measure's post-recognition pass.
  void PostRecogRecalculation(CScoreOperator* op);
  // The vertical events with a selection, over all measures.
  int CalculateNumVEsWithSelection() const;
  // Selection searches over the present measures (only the measure on the
  // staff of index staff unless it is -1), filling the editor's selection's
  // chunk and measure lists (see CMeasure).
  void FindAllChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures, int staff);
  void FindAllMeasures(std::list<CMeasure*>& measures, int staff);
  void FindSelectedChunks(std::list<CChunk*>& chunks, std::list<CMeasure*>& measures);
  // Some measure of the bar is selected as a whole.
  bool HasSelectedMeasures() const;

  // The time signature in force after the call: unchanged when it already
  // has these numbers; otherwise a new one starts in this bar when none
  // starts here, and the one starting here takes the numbers (shown).
  CTimeSignatureChunk* SetTimeSignature(CScoreOperator* op, int num, int den);
  // Splits the bar at x (drawing units from its left edge): a new bar after
  // it takes each measure's content from x on and the width beyond x; a
  // multi-measure rest moves to the new bar when x lies in the first half;
  // the new bar takes this bar's layout values (its top offset excepted).
  // Answers the new bar; null when none could be inserted.
  CSystem* DivideSystem(int x, CScoreOperator* op);
  // Joins the following bar into this one, measure by measure (see
  // CMeasure::JoinMeasureWith); the larger multi-measure rest stays when
  // the joined bar holds no vertical event.
  void JoinSystemWith(CSystem* other, CScoreOperator* op, bool keepPositions);
  // Repairs of recognised structure and the bar's paste
  // (CSystemMerging.cpp), each step recorded through the operator.
  // Stacks this bar's staves under the staves of upper and removes this
  // bar: as long as a measure at index i or below is shown, measure i
  // changes places with upper's measure on upper's first staff below its
  // last shown measure (a new staff, hidden elsewhere and given the
  // bracketing and template of measure i's staff, when the part has at most
  // two staves); the MIDI twin's tempo events move to upper's twin. False
  // when no staff is left to take a measure; the swaps made so far stay in
  // the caller's operation.
  bool MergeWithSystemUp(CSystem* upper, CScoreOperator* op);
  // lower merged into this bar (MergeWithSystemUp on lower).
  bool MergeWithSystemDown(CSystem* lower, CScoreOperator* op);
  // The staff right below the last shown measure of the bar (false); or,
  // when the last measure is shown and the part has at most two staves, a
  // new normal staff at the end (true); otherwise staff is null (false).
  bool GetCreateFirstBottomEmptyStaff(CScoreOperator* op, CStaff*& staff);
  // Moves the bar's shown measures on normal (non-ossia) staves onto the
  // normal staves targets lists for them in order (indexes counting normal
  // staves, strictly increasing); the hidden measures of the target staves
  // end on the staves that were left. Nothing happens when n differs from
  // the number of shown measures or the targets do not increase within the
  // staves. Mode 8 goes on with the following bars alike.
  void RelinkStaves(const int* targets, int n, CScoreOperator* op, int mode);
  // One atom exchanging the measures of two grid crossings.
  void SwapMeasures(CScoreOperator* op, CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB);
  // The measures of the two staves' ossias swap too: for each index below
  // the larger count of ossias above (then below), each staff gets or makes
  // its ossia of that index (modelled on the other's) and the two ossias'
  // measures are exchanged.
  void SwapMeasureOssias(CScoreOperator* op, CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB);
  // This bar of the clipboard's copy pastes itself into grid at index
  // (inserted, or into the bar there, per the paste settings of data, which
  // is required) and answers the target bar; index moves on by one.
  CSystem* PasteCopyOfSelfToSystemManager(CSystemManager* grid, unsigned long& index, CScoreOperator* op,
                                          CPasteAssociationsMap* map, ClipboardData* data);
  // The measure of this (target) bar for a copied measure of staff source:
  // the next staff, in staff order, of the instrument template the map
  // gives source's template (counters count the staves of each template
  // already used in this bar); a new normal staff of that template, name
  // and bracketing is appended when none is left.
  CMeasure* FindCreateMeasureForInstrument(CStaff* source, CScoreOperator* op, int* templateMap, int* counters);

  // The vertical events of all measures.
  int GetNumVEs() const;
  // Every present measure is empty and no time signature starts here.
  bool IsEmpty() const;
  // This bar and every later (earlier) one are empty.
  bool IsEndingEmpty() const;
  bool IsBeginingEmpty() const;
  // Every measure, the opening barline (only for the first bar), the
  // closing barline and the time signature lose their highlight.
  void UnhighlightAll();
  // Every measure's selection, then the time signature's.
  void ClearSelection();
  // Some measure has a selection of the type (any for 0), or the time
  // signature is selected.
  bool HasSelected(unsigned long type) const;
  // The time signature in force; a different one given while one is set
  // makes the bar leave the old one first (which is destroyed when no bar
  // is left to it). Null clears.
  CTimeSignatureChunk* GetTimeSignature() const { return m_pTimeSignature; }
  void SetTimeSignatureDirect(CTimeSignatureChunk* timeSignature);
  // The same where `walk`, when not 0, is the load's finishing walk that
  // finishes the bar's measures: the check under the signature is left out
  // for each measure that marks itself afresh later in the walk
  // (CMeasure::MarkedAfreshLaterInWalk).
  void SetTimeSignatureDirect(CTimeSignatureChunk* timeSignature, unsigned long walk);
  bool TimeSignatureStartsHere() const;
  // The layout's room for the time signature at a line start: 2n when it
  // starts in this bar, else 0.
  int GetTimeSignatureSize(int n) const;
  // The layout shows the changes that start in this bar at the end of the
  // line before: each key signature starting here, and the time signature
  // when it starts here, get their show-change flag (through atoms).
  void ShowKeySignatureChanges(CScoreOperator* op);
  void ShowTimeSignatureChanges(CScoreOperator* op);
  // Load-time identifiers for importers that build bars without a stream:
  // the part, the opening and closing barlines, the time signature (each
  // makes the identifier lists first when they are missing), and a measure
  // (appended with an empty slot that binding fills).
  void SetLoadPartID(unsigned int id);
  void SetBegBarlineID(unsigned int id);
  void SetEndBarlineID(unsigned int id);
  void SetTimeSignatureID(unsigned int id);
  void AddMeasureID(unsigned int id);
  bool HasTimeSignatureID() const;
  int GetMultiRest() const { return m_nMultiRest; }
  void SetMultiRestDirect(int count) { m_nMultiRest = count; }
  // Stores the count, has the grid renumber its bars and tells the MIDI
  // twin.
  void SetMultiRest(int count);
  // One action: unless count is 0 every measure first loses its duration
  // chunks; then the count is set (an atom with an undo history).
  void SetMultiRest(CScoreOperator* op, int count);
  // The length of the bar's longest measure in time units.
  unsigned int GetFullTime() const { return m_nFullTime; }
  // Set by the bar's time layout: the longest of its measures' times.
  void SetFullTimeDirect(unsigned int time) { m_nFullTime = time; }
  // The widths of the begin zone (clef, key and time signature opening a
  // line) and end zone (the next line's signature warnings) that the layout
  // computed for the bar; 0 until it has. Not stored.
  int GetBeginZone() const { return m_nBeginZone; }
  void SetBeginZone(int width) { m_nBeginZone = width; }
  int GetEndZone() const { return m_nEndZone; }
  void SetEndZone(int width) { m_nEndZone = width; }
  // The full time becomes the longest time length of the measures.
  void UpdateFullTime();
  // Flags every measure of the bar wrong.
  void MakeAllMeasuresError();
  // Whether a measure among the first n slots is flagged wrong.
  bool HasErrorsOver(int n) const;
  int GetBeginningTempo() const { return m_nBeginningTempo; }
  void SetBeginningTempo(int tempo) { m_nBeginningTempo = tempo; }

  // True when both barlines and every measure slot are filled: only such a
  // bar can be written.
  bool IsComplete() const;

  void ToCopy(bool toCopy) override;
  bool SelectedToCopy() override;
  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  // Each measure, then the bar.
  void AddToList(CScoreObjectList& list) override;
  // The bar's record, then its measures' records in staff order.
  void Save(CQVFSaver& saver, bool copyOnly);
  // Makes the four load-time identifier lists: 0 measures, 1 the part, 2
  // the opening and closing barline, 3 the time signature.
  void PrepareLoadData();
  // Forgets measures and barlines without touching them (disposal of a
  // failed load, where every object is destroyed by itself).
  void ReleaseForDisposal() {
    m_Measures.clear();
    m_pBegBarline = nullptr;
    m_pEndBarline = nullptr;
    m_pTimeSignature = nullptr;
  }

 private:
  // The count alone, as an atom when the operator records.
  void ChangeMultiRest(CScoreOperator* op, int count);

  int m_nMultiRest;
  int m_nIndex;
  int m_nBeginningTempo;
  CSystemManager* m_pSystemManager;
  std::vector<CMeasure*> m_Measures;  // owned
  int m_nFavouriteWidth;
  int m_nCurrentWidth;
  int m_nSystemDistance;
  int m_nTopOffset;
  bool m_bLockToTimeSignature;
  unsigned int m_nFullTime;
  int m_nLeftIndent;
  int m_nRightIndent;
  int m_nStaffNamePos;
  CBarlineChunk* m_pBegBarline;
  CBarlineChunk* m_pEndBarline;
  int m_nBeginZone = 0;
  int m_nEndZone = 0;
  CTimeSignatureChunk* m_pTimeSignature;  // not owned: it lives while bars refer to it
};

// Orders bars by their index in the system manager (time order): the bars
// a time signature governs are kept sorted with it.
struct CSystemSorter {
  bool operator()(const CSystem* a, const CSystem* b) const;
};

