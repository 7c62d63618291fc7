// CStaff: one staff of a part (type code 'staf'), one row of the grid of bars
// by staves: its measures, one slot per bar in bar order (the bars own them),
// its kind (0 normal, 1 ossia above, 2 ossia below), its index from the top,
// its names, instrument template, bracketing, one MIDI instrument per voice
// and its drum set.
//
// Record ('staf', big-endian): part id u32, index u32, name and abbreviation
// (strings), bracketing u32, template index u32, kind u8, four instrument
// records (versions above 520), the drum set (above 575), the measure
// identifiers and the spanner identifiers (u16 count, u32 each). The
// spanners' own records follow the staff's record.
//
// Instrument record, per voice: device u32, channel u8, lock u8,
// transposition u32 (100: the template's), program u8 (255: the
// template's), flags u8 (bit 0 a volume byte follows, bit 1 a pan byte;
// versions above 529, files of 527 to 529 have none and always carry both),
// volume u8, pan u8, mute u8, solo u8 (above 526). A percussion staff writes
// the document's percussion instrument for every voice.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/CPointerSet.h"
#include "framework/foundation/CString.h"
#include "score-base/midi-link/IInstrumentStaff.h"
#include "score-model/elements/MidiPitchesList.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CListNodePool.h"
#include "score-model/structure/CScoreObject.h"

class CBeamChunkData;
class CDurString;
class CDurationChunk;
class CVoices;
class ILyricDictionary;
class CLongChunkData;
class CScoreObjectList;
class CSpannerIndex;
class CMeasure;
class CMeasureChunk;
class CNoteChunk;
class CRemovedObjectList;
class CTupletChunkData;
class CVerticalEventChunk;
struct MidiPitchesList;
class CMetaEvChunk;
class CNoteChunk;
class CProgressInterface;
class CScoreOperator;
class CMidiInstrument;
class CMidiSyncObject;
class CMidiTrack;
class IInstrumentList;
class IScoreDocument;
class CPart;
class CPasteAssociationsMap;
class CProgressInterface;
class CQVFSaver;
struct ClipboardData;
class CScoreIdGenerator;
class CSystemManager;

typedef int StemParamType;  // as the duration chunks name their parameters
typedef int STAFF_TYPE;  // 0 normal, 1 ossia above, 2 ossia below

// Bracketing flags: a barline group of its own, and the grand-staff group.
const unsigned int STAFF_BRACKETING_DEFAULT = 7;
const unsigned int STAFF_GRAND_MEMBER = 0x100;
const unsigned int STAFF_GRAND_FIRST = 0x200;
const unsigned int STAFF_GRAND_LAST = 0x400;
const int STAFF_VOICES = 4;

class CStaff : public CScoreObject, public IInstrumentStaff {
 public:
  static constexpr unsigned long kType = MakeTypeCode("staf");

  explicit CStaff(unsigned int id);
  // Clears the measures' link to the staff (the bars own them) and releases
  // the voice instruments.
  ~CStaff() override;
  CStaff(const CStaff&) = delete;
  CStaff& operator=(const CStaff&) = delete;

  // Binds the staff to its grid at index with barCount empty measure slots,
  // and gives every voice that has none an instrument of its own.
  void CreateStaff(CSystemManager* manager, int index, int barCount);
  // One slot per bar of the grid; every empty slot gets a new measure.
  void CreateEmptyMeasures();

  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  STAFF_TYPE GetStaffType() const { return m_nStaffType; }
  void SetStaffType(STAFF_TYPE type) { m_nStaffType = type; }
  bool IsOssia() const { return m_nStaffType != 0; }
  CSystemManager* GetSystemManager() const { return m_pManager; }
  void SetSystemManager(CSystemManager* manager) { m_pManager = manager; }
  // The part of the staff's grid; null for a staff outside a grid.
  CPart* GetPart() const;
  CScoreIdGenerator* GetIDGen() const;

  // Names (empty: the template's), template, bracketing.
  // An ossia staff: text 63065 (above) or 63066 (below). Otherwise the own
  // name, or the template's when the own one is empty.
  CString GetName() const;
  // An ossia staff: empty. Otherwise the own abbreviation, else the
  // template's.
  CString GetNameAbbr() const;
  // The stored strings (empty while the staff follows its template).
  const CString& GetOwnNameAbbr() const { return m_strNameAbbr; }
  void SetName(const CString& name) { m_strName = name; }
  void SetNameDirect(const CString& name) { m_strName = name; }
  void SetNameAbbr(const CString& name) { m_strNameAbbr = name; }
  // A name (abbreviation) equal to the template's is stored empty, so that
  // the staff keeps following its template; undoable when the operator
  // records, else direct; then the track-name chunk follows.
  void SetNameAndNameAbbr(CScoreOperator* op, CString name, CString abbreviation);
  int GetTemplateIndex() const { return m_nTemplateIndex; }
  void SetTemplateIndex(int index) { m_nTemplateIndex = index; }
  // Stores the index when the score's template table has it; otherwise
  // nothing changes.
  void SetTemplateIndexDirect(int index);
  // Undoable when the operator records, else direct; then the track-name
  // chunk follows.
  void SetTemplateIndex(CScoreOperator* op, int index);
  // The first track-name MIDI chunk (meta type 3) in the measures in bar
  // order; null when none.
  CMetaEvChunk* GetNameChunk() const;
  // Keeps the staff's name in its track-name chunk, creating one at time 0
  // of the first measure when there is none; an ossia staff's chunk is
  // removed (null is answered then).
  CMetaEvChunk* UpdateNameChunk(CScoreOperator* op);
  // The same, given the chunk GetNameChunk would answer now (a walk over
  // every measure's chunks found it already).
  CMetaEvChunk* UpdateNameChunk(CScoreOperator* op, CMetaEvChunk* current);

  // Voice instruments by program (voice 0..3).
  // The program the voice plays: its own, else its template's.
  int GetInstrumentNumber(int voice);
  // The voice has no program of its own (255): it plays its template's.
  bool IsTemplateInstrument(int voice);
  void SetInstrumentNumberDirect(int voice, unsigned char program);
  // A program equal to the template's is stored as 255 (follow the
  // template); undoable when the operator records.
  void SetInstrumentNumber(CScoreOperator* op, int voice, unsigned char program);
  // The General MIDI name of the voice's own program, else the template's
  // instrument name, in the template table's naming set.
  CString GetInstrumentName(int voice);
  // One action (text 44147) creating a control-change chunk at time 0 of
  // the first measure; nothing without a first measure.
  void SetControllerValue(CScoreOperator* op, int voice, int controller, int value);
  // One action (text 44147): controller 10 of every voice := (pan & 127) x
  // 128.
  void SetPan(CScoreOperator* op, int pan);

  // Drum set and staff lines.
  // One action (text 44160).
  void SetDrumSet(CScoreOperator* op, const CDrumSet& drumSet);
  // The present measures from..to (inclusive) take the number of lines, the
  // first line field and the hidden-line mask.
  void SetNumOfStafflines(CScoreOperator* op, int from, int to, int lines, int firstLineField,
                          unsigned long hiddenLines);
  // The present measures from..to (to limited to the last) take the line
  // distance.
  void SetLineDistance(CScoreOperator* op, int distance, int from, int to);

  // Kind conversions, each one action (text 44070) over every measure, with
  // optional progress. The staff needs a first measure (its clef goes
  // there).
  // Nothing on a percussion staff; a tablature staff becomes a melody staff
  // first; then every clef and key signature goes and a percussion clef
  // starts the staff.
  void MakePercussionStaff(CScoreOperator* op, CProgressInterface* progress);
  // Five lines keeping the staff's height (a measure of more than two lines
  // scales its line distance by (lines - 1) / 4), a bass clef for a
  // tablature of at most five lines, else a treble clef; the notes keep
  // their sounding pitches.
  void MakeMelodyStaff(CScoreOperator* op, CProgressInterface* progress);
  // One line per string keeping the staff's height, a tablature clef with
  // the strings' pitches (entry i: string strings - 1 - i), no key
  // signatures, the template's name and programs, template 9 for six
  // strings and 13 otherwise. Refuses fewer than two strings and changes
  // nothing (false).
  bool MakeTabulature(CScoreOperator* op, int strings, const int* stringPitches, bool reconvert,
                      CProgressInterface* progress);
  // Corrects the recognised lyrics verse by verse, directly (no undo): the
  // measures' syllables are gathered per verse, each non-empty verse is
  // checked against the dictionary (when given), and every event of a verse
  // takes back its syllable cut from the corrected text, without the marks
  // of unread characters and keeping its separator and width. Three
  // progress steps.
  void PostRecog_VerifyLyric(ILyricDictionary* dictionary, CProgressInterface* progress);
  unsigned int GetBracketing() const { return m_nBracketing; }
  void SetBracketing(unsigned int flags) { m_nBracketing = flags; }
  // Through an undoable atom when the operator records, else directly.
  void SetBracketing(CScoreOperator* op, unsigned long flags);
  bool IsClefRecalculation() const { return m_bClefRecalculation; }
  void SetClefRecalculation(bool on) { m_bClefRecalculation = on; }
  CDrumSet& GetDrumSet() { return m_DrumSet; }
  const CDrumSet& GetDrumSet() const { return m_DrumSet; }

  // Kinds by the first measure's beginning clef: percussion (10) and
  // tablature (11).
  bool IsPercussionStaff() const;
  bool IsTabulature() const;

  // Clef and key-signature information across the measures.
  // Passes the clef in force from measure to measure (when enabled).
  void SetupClefsInfo();
  // Clears every measure's beginning and ending clef.
  void RemoveClefsInfo();
  // RemoveClefsInfo then SetupClefsInfo, when enabled.
  void RecalculateClefInfo();
  // Walks the measures in bar order: a signature that starts in a measure
  // becomes the one in force and is chained after the previous one; any
  // other measure is put under the one in force. Then the events learn
  // their clefs and accidentals.
  void CheckKeySignatures();
  // The walk of CheckKeySignatures alone, for a caller that sets up the
  // events' clefs and accidentals right after it anyway.
  void LinkKeySignatures();
  void SetupClefAndSignaturesInVEs();
  // The clef information is gated: off clears the gate; on sets it and
  // recalculates.
  void TurnOffClefRecalculationAndSignatures() { m_bClefRecalculation = false; }
  void TurnOnClefRecalculationAndSignatures();
  // A key signature that differs from the previous distinct one but has its
  // count and accidental is removed; then the chain is checked.
  void RemoveDuplicateSignatures(CScoreOperator* op);
  // Each present measure's key signature in force is removed.
  void RemoveAllKeySignatures(CScoreOperator* op);
  // Each measure removes its clefs at position 0 (all its clefs).
  void RemoveAllBegClefs(CScoreOperator* op);
  void RemoveAllClefs(CScoreOperator* op);
  // The first shown measure's beginning clef type (treble without one)
  // starts the staff alone: the beginning clefs (or all) go first.
  void UnifyClefSigns_BasedOnFirstMeasure(CScoreOperator* op, bool beginningOnly);
  // The first shown measure's key (0 and 128 without one) starts the staff
  // alone, shown; every other key signature goes.
  void UnifyKeySignatures_BasedOnFirstMeasure(CScoreOperator* op);
  // A hidden first measure takes the clef at the start of the measures up to
  // the first shown one, and their key signatures; one action.
  void SetupClefKeyInFirstHiddenMeasure(CScoreOperator* op);
  // Clef recalculation off, each present measure drops the clefs that
  // repeat the clef in force, recalculation on.
  void RemoveUselessClefs(CScoreOperator* op);
  // Passes the dynamic mark in force from measure to measure.
  void SetupDynamicsInfo();
  // Each present measure's beginning and ending dynamics are cleared.
  void RemoveDynamicsInfo();
  // RemoveDynamicsInfo then SetupDynamicsInfo.
  void RecalculateDynamicsInfo();
  // After a dynamic mark of the measure came or went: passes the mark in
  // force on from the measure before it, through the measure and the
  // measures after it up to the next one holding a mark of its own (from
  // there on nothing changes). The whole staff when the staff does not list
  // the measure.
  void RecalculateDynamicsInfoFrom(const CMeasure* measure);
  bool IsMelodyStaff() const { return !IsPercussionStaff() && !IsTabulature(); }

  // Voice instruments (voice 0..3). The document is the one given, else the
  // one the staff reaches through its part and score; its instrument list
  // owns the instruments it holds.
  // A percussion staff plays every voice with the document's percussion
  // instrument (the voice's own while no document can be reached);
  // otherwise the voice's instrument, made on first use and linked to this
  // staff and voice.
  CMidiInstrument* GetInstrument(int voice, IScoreDocument* document = nullptr);
  // The voice's own instrument when it has one; none is made.
  CMidiInstrument* GetVoiceInstrumentIfAny(int voice) const {
    return voice >= 0 && voice < STAFF_VOICES ? m_pInstruments[voice] : nullptr;
  }
  // A new instrument of the document's list; a free-standing one (which the
  // staff owns) when no list can be reached.
  CMidiInstrument* CreateInstrument(IScoreDocument* document);
  // The document's percussion instrument; null without a document.
  CMidiInstrument* GetPercussionInstrument();
  // Stores the instrument (linked back to this staff and voice) unless the
  // slot already holds it; the previous one is released: unlinked, and
  // deleted unless an instrument list holds it.
  void SetInstrument(CMidiInstrument* instrument, int voice);
  // Hands each voice's free-standing instrument to the document's list,
  // when one can be reached (the loaded staff's instruments are made before
  // the staff knows its document).
  void AddInstrumentsToList();

  // The staff as its instruments see it.
  CStaff* GetInstrumentStaff() override { return this; }
  // The instrument template table of the score the staff's part is in;
  // null without part or score. The staff's instrument number selects its
  // record.
  CVoices* GetInstrumentTemplates() const;
  const VOICE_TEMPLATE* GetInstrumentTemplate() const override;
  CString GetInstrumentStaffName() const override;
  CString GetOwnStaffName() const override { return m_strName; }
  void SetStaffNameDirect(const CString& name) override { m_strName = name; }
  void SetVoiceInstrument(CMidiInstrument* instrument, int voice) override { SetInstrument(instrument, voice); }
  void ForgetVoiceInstrument(CMidiInstrument* instrument, int voice) override;

  // Measure slots (index = bar index).
  int GetNumOfMeasures() const { return static_cast<int>(m_Measures.size()); }
  // The measure at pos; null for an empty slot or a position outside.
  CMeasure* GetMeasure(int pos) const;
  // Every hidden measure before the first shown one takes that measure's
  // top, bottom and line distances (nothing when none is shown or its line
  // distance is -1), so that a staff shown later keeps the distances of the
  // place it appears at.
  void SetupDistancesInHiddenMeasures(CScoreOperator* op);
  // Stores the measure at pos (growing the slots when pos lies beyond them)
  // and makes this its staff.
  void SetMeasure(int pos, CMeasure* measure);
  // The slot of the measure: the slot of its bar's index first, then any;
  // -1 when the staff does not list it.
  int FindMeasure(const CMeasure* measure) const;
  // The staff's measure with that identifier; null when none.
  CMeasure* FindMeasureByID(unsigned int id) const;
  // Inserts at pos (a pos beyond the end appends); the measure's staff
  // becomes this one.
  void InsertMeasureAtPos(int pos, CMeasure* measure);
  // Takes the measure out and answers it; unless keepSlot the slot goes too
  // (the later measures move up one). Only the slot at pos is touched: the
  // other slots stay where their bars are.
  CMeasure* RemoveMeasureAtPos(int pos, bool keepSlot);
  // After loading: an empty slot takes its bar's measure, or a new one when
  // the bar has none; slots beyond the bars are dropped.
  void CheckMeasures();
  // Appends the other staff's measures (their staff becomes this one) and
  // empties its slots.
  void AddDataFromStaff(CStaff* other);
  // The same, overwriting this staff's slots from offset on.
  void InsertDataFromStaff(CStaff* other, int offset);
  // Moves the chunks of each measure into other's measure of the same bar.
  void MergeTo(CStaff* other);
  // Every present measure is empty.
  bool IsEmpty() const;

  // Neighbours in the grid.
  CStaff* GetNextStaff() const;
  CStaff* GetPrevStaff() const;
  int GetPosition() const;
  // -1 for an ossia staff; else its index among the normal staves.
  int GetNumberNoOssia() const;
  bool IsGrandStaffConnectedWith(const CStaff* other) const;
  // -1 for an ossia staff; else the run of ossias right above (below).
  int GetTopOssiasCount() const;
  int GetBottomOssiasCount() const;
  // Ossia 0 is the topmost above, and the one right below; null for an
  // ossia staff or past the run.
  CStaff* GetTopOssia(int i) const;
  CStaff* GetBottomOssia(int i) const;

  // Navigation across the staff's measures (type 0: any). A null start
  // starts at the first (last) measure.
  CMeasureChunk* GetNextChunk(const CMeasureChunk* after, unsigned long type) const;
  CMeasureChunk* GetPrevChunk(const CMeasureChunk* before, unsigned long type) const;
  // The same for vertical events, and for those that are not grace events.
  CVerticalEventChunk* GetNextVE(const CVerticalEventChunk* event) const;
  CVerticalEventChunk* GetPrevVE(const CVerticalEventChunk* event) const;
  CVerticalEventChunk* GetNextNoGraceVE(const CVerticalEventChunk* event) const;
  CVerticalEventChunk* GetPrevNoGraceVE(const CVerticalEventChunk* event) const;
  // The measure of the next (previous) slot; a null argument gives the first.
  CMeasure* GetNextMeasure(const CMeasure* measure) const;
  CMeasure* GetPrevMeasure(const CMeasure* measure) const;
  CMeasure* GetFirstVisibleMeasure() const;
  // As the measure's forms, continuing into the following (preceding)
  // measures of the staff; null at the end.
  CDurationChunk* FindNextStemInVoice(const CDurationChunk* chunk, int voice) const;
  CDurationChunk* FindPrevStemInVoice(const CDurationChunk* chunk, int voice) const;
  // The next stem or rest (the measure's GetNextStem), continuing in the
  // following measures; a null start gives the staff's first.
  CDurationChunk* GetNextStem(const CDurationChunk* chunk) const;

  // Beams, voices and tuplets (CStaffVoices.cpp). They walk the staff's
  // duration chunks and consider stems and tablature stems.
  // A new beam joins every selected eighth or shorter of the voice whose
  // grace status is grace, then takes its heights from its stems. Null when
  // no beam could be made.
  CBeamChunkData* BeamNotes(CScoreOperator* op, int voice, bool grace);
  // Every selected stem leaves its beam; true when every selected stem had
  // a beam and all had the same one.
  bool UnBeamNotes(CScoreOperator* op);
  // Every selected duration chunk returns to its default voice.
  void DefaultVoices(CScoreOperator* op);
  // Every selected stem ('stem' only) splits its voices.
  void SplitVoices(CScoreOperator* op);
  // Every selected stem ('stem' only) turns to the other side; when any
  // did, the voices are reordered from the first measure on. Answers
  // whether any turned.
  bool FlipStems(CScoreOperator* op);
  // Every beamed group inside one measure whose rhythm (widened by the
  // pattern's leading and trailing rests of the same measure and voice)
  // reads as the pattern, and none of whose elements is in a tuplet yet,
  // gets a tuplet a in the time of b with the text.
  void AutoTuplets(CScoreOperator* op, const CDurString& pattern, int a, int b, const std::string& text);

  // Spanner data objects (owned), in list order.
  const CPooledList<CLongChunkData*>& GetLongChunks() const { return m_LongChunks; }
  // Appends the spanner when it already names this staff (true); otherwise
  // the spanner attaches itself (its InsertSelf), which calls back.
  bool InsertLongChunkDirect(CLongChunkData* data);
  // Takes the spanner out of the list without destroying it.
  void RemoveLongChunkDirect(CLongChunkData* data);
  // The spanner's place in the list (-1 when not listed), and a move of a
  // listed spanner to a place (the end for a place past it), so that undoing
  // a removal restores the order the file is written in.
  int GetLongChunkIndex(const CLongChunkData* data) const;
  void MoveLongChunkTo(CLongChunkData* data, int index);
  // Null when the staff has no spanner of that identifier (of that type; 0
  // any type).
  CLongChunkData* FindLongChunkByID(unsigned int id) const;
  // True when the staff lists the spanner; the address is not followed, so
  // it may be one of a spanner already destroyed.
  bool HoldsLongChunk(const CLongChunkData* data) const { return m_LongChunkSet.contains(data); }
  CLongChunkData* GetFirstLongChunk(unsigned long type) const;
  // Rebuilds every spanner's pieces (CheckMeasures); lays them out
  // (RecalculateSelf); moves spanners to their markers' staff; lets every
  // spanner re-associate its MIDI twin.
  void CheckLongSymbols();
  // CheckLongSymbols as the finishing step runs it: the measures take the
  // pieces in a batch (CMeasure::CPieceBatch) and set up their time
  // positions once each; the result is the same. With measuresSetUp (every
  // measure of the staff has its time positions set up) only the set-ups
  // that can come out otherwise run again (CMeasure::CPieceBatch). Each
  // spanner is laid out (RecalculateSelf) right after its pieces are built,
  // in the list's order; while the spanners are held
  // (HoldLongSymbolChecks), the layouts wait for the hold's end.
  void BuildLongSymbolPieces(bool measuresSetUp = false);
  // Every spanner loses its highlight.
  void UnhighlightAll();
  // Every beam holding a single stem lets go of it.
  void UnBeamSingleNotes(CScoreOperator* op);
  void RecalculateLongSymbols();
  // The same two passes for the spanners with a piece in a bar from index
  // firstBar to lastBar (both included) and those without pieces: after an
  // edit whose relayout reaches only those bars, the spanners wholly
  // outside keep their pieces and shape. Held checks are postponed as above
  // (for every spanner).
  void CheckLongSymbolsWithin(int firstBar, int lastBar);
  void RecalculateLongSymbolsWithin(int firstBar, int lastBar);
  // The spanners those two reach, in the staff's order; and the check and
  // the shaping of spanners found so. A relayout that checks and then shapes
  // the same bars looks the spanners up once (a long staff holds thousands,
  // and the look-up reads every one): a check changes only the spanners it
  // checks, and shaping one that its check took out of those bars again
  // costs only the time.
  std::vector<CLongChunkData*> FindLongSymbolsWithin(int firstBar, int lastBar) const;
  // Whether every spanner has a piece in a measure of a bar at its first and
  // last piece (FindLongSymbolsWithin finds the others in every look-up).
  bool EveryLongSymbolReachesBars() const;
  void CheckLongSymbols(const std::vector<CLongChunkData*>& spanners);
  void RecalculateLongSymbols(const std::vector<CLongChunkData*>& spanners);
  // While held, CheckLongSymbols and RecalculateLongSymbols only note that
  // they are due; releasing runs each due one once. A long series of edits
  // that builds a staff (a converted MIDI track) so pays for one pass over
  // the staff's spanners instead of one pass per tie or beam.
  void HoldLongSymbolChecks(bool hold);
  void CorrectLongSymbols(CScoreOperator* op);
  void RegenerateMidiForLongSymbols();
  // The MIDI twin as the MIDI model's track class (null when absent or of
  // another class); the setter links both ways.
  template <class TMidiTrack = CMidiTrack>
  TMidiTrack* GetCorrespondingMidiTrack() const {
    return dynamic_cast<TMidiTrack*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiTrack(CMidiSyncObject* track) { SetCorrespondingMidiObject(track); }

  // This staff of the clipboard's copy pastes itself into target from bar
  // startBar on (CStaffPaste.cpp): missing bars (and bars of width 0) are
  // inserted with the source bars' widths and line parameters (existing ones
  // take them only with paste settings 4 and 5), each measure pastes its
  // content, with its bar's time signature where it starts, line distance
  // and closing barline; then the spanners, the voices' instrument settings,
  // and (unless spannersOnly, which pastes only the spanners and
  // instruments) the bracketing, template, name and abbreviation. The
  // progress takes one step per measure. Nothing without a target.
  void PasteCopyOfSelfToStaff(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                              CProgressInterface* progress, int startBar, int spannerArg, bool spannersOnly);

  // Every measure checks its pedal marks' copies on the other staves of its
  // grand staff.
  void CheckPedals();
  // Makes the visiting events of the events whose notes are drawn on the
  // staff above or below (after loading: they are never stored).
  void MakeVisitingEvents();

  // Ossia staves. The i-th ossia above (below): the existing one, else for
  // i equal to the count a new one inserted right next to this staff's run
  // of ossias, its measures created and given the model's first measure's
  // distances. Null for an ossia staff and for i beyond the count.
  CStaff* GetCreateTopOssia(CScoreOperator* op, int i, CStaff* model);
  CStaff* GetCreateBottomOssia(CScoreOperator* op, int i, CStaff* model);
  // A normal staff always; an ossia staff while it carries an ossia.
  bool IsUsefull() const;
  // Whether the staff still has ossia content (a normal staff: true). On an
  // ossia staff a measure carrying an ossia piece is shown; a shown one
  // without keeps only its clefs and is hidden.
  bool ManageOssiaStaff(CScoreOperator* op);

  // Removal and clearing.
  // One action (text 44004): a normal staff's ossias first, then the
  // spanners and measures; the bracketing and drum set are recorded so that
  // undo restores them; the staff goes and the part corrects its bracketing.
  // The staff is destroyed: the caller must not use it afterwards.
  void Remove(CScoreOperator* op);
  // A normal staff's ossias first, then the spanners; every present
  // measure is emptied and hidden.
  void RemoveAllChunkAndHideMeasures(CScoreOperator* op);
  // Every spanner removes itself; then the part lays out its pages again.
  void RemoveAllLongSymbols(CScoreOperator* op);
  // From the last measure to the first.
  void RemoveAllMeasures(CScoreOperator* op);
  // The direct removal (the deletion atom's): the measures and spanners go,
  // the staff is recorded in removed (when given) and leaves the grid.
  void RemoveSelf(CRemovedObjectList* removed);
  void RemoveSelfIfEmpty(CRemovedObjectList* removed);
  // Each measure from from (the first when null) to to (the last when null)
  // removes the voice; nothing when either is not on the staff.
  void RemoveVoice(CScoreOperator* op, CMeasure* from, CMeasure* to, int voice);

  // Spanners: removal of the useless and incomplete ones, post-recognition
  // set-up, and changes to every spanner of a kind.
  void RemoveUnusedLongs(CScoreOperator* op);
  void RemoveIncompleteSymbols(CScoreOperator* op);
  // From the first measure on, each trims the spanners starting in it
  // until one holding a vertical event has been trimmed; the same from
  // the last measure back for the spanners ending in it.
  void TrimLongSymbols(CScoreOperator* op, CScoreObjectList* removed);
  // The spanners ask nothing of the staff through an operator.
  void InsertLongChunk(CScoreOperator*, CLongChunkData*) {}
  void RemoveLongChunk(CScoreOperator*, CLongChunkData*) {}
  void PostRecog_ManageLongChunks(CScoreOperator* op);
  // The tuplets with the numbers a and b that follow t's, measure after
  // measure without a gap, are hidden (or shown).
  void SetupSubsequentTupletsVisibility(CScoreOperator* op, int a, int b, CTupletChunkData* tuplet, bool hidden);
  // Subtype 1 or 2 only; any other subtype changes none.
  void ChangeAllHearpins(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllCrescendos(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllAccelDescelValues(CScoreOperator* op, int begin, int end, int subType);
  void ChangeAllSlurs(CScoreOperator* op, int value, bool flag);
  void ChangeAllTrillsProp(CScoreOperator* op, int value);
  void ChangeAllTupletsText(CScoreOperator* op, int a, int b, const CString& text);

  // Distances and visibility of the measures.
  void SetDistances(CScoreOperator* op, int top, int bottom, int line);
  void SetFavouriteMeasureDistances(CScoreOperator* op, int top, int bottom, int line);
  // Written into every measure directly.
  void SetMeasuresTopDistance(int distance);
  void SetMeasuresBottomDistance(int distance);
  void SetMeasuresLineDistance(int distance);
  // Each present hidden measure from..to is shown and, withRest, given a
  // whole-measure rest.
  void ShowMeasures(CScoreOperator* op, int from, int to, bool withRest);
  void ShowAll(CScoreOperator* op);
  void HideAllMeasures(CScoreOperator* op);
  // Some measure's shown flag is set; some measure is laid out visible.
  bool HasShouldBeVisibleMeasure() const;
  bool HasVisibleMeasure() const;

  // Operations handed on to every measure (the present ones where a grid
  // may have empty slots).
  int GetMinPitchexForChunks(unsigned long type, bool selectedOnly) const;
  void SetPitchexForChunks(CScoreOperator* op, unsigned long type, bool selectedOnly, int value);
  void GetAllMIDIPitches(char* used) const;
  // The least common multiple of the measures' divisions, from 1.
  int CalculateOptimalDurationDivision() const;
  void MassPitchChange(CScoreOperator* op, int from, int to);
  void RecalculateAllVEs();
  void SetupTimePositions();
  bool ContainsVoice(int voice) const;
  bool HasSelected(unsigned long type) const;
  void StoreMidiPitches();
  void GeneratePitchesList(std::vector<std::list<MidiPitchesList>>& lists) const;
  bool NormalizeVelocity(CScoreOperator* op, double fraction);
  bool ClearVelocity(CScoreOperator* op);
  bool NormalizeTempo(CScoreOperator* op, double fraction);
  bool ClearTempo(CScoreOperator* op);
  void ChangeAllDynamicSymbolsVolumes(CScoreOperator* op, int volume, int kind);
  void ChangeAllTempos(CScoreOperator* op, int value, int kind);
  void ChangeAllArpeggioProperties(CScoreOperator* op, unsigned char value);
  void ChangeAllStemsProperty(CScoreOperator* op, StemParamType type, int value, bool stems, bool rests);
  void PostRecog_ManageTies(CScoreOperator* op);
  void InsertArticulationToSelectedStems(CScoreOperator* op, int articulation, bool above);
  void DeleteSelectedArticulations(CScoreOperator* op);
  void HalfBeamDirection(CScoreOperator* op);
  void SwapStems(CScoreOperator* op);
  // Then the voices are reordered from the first measure on.
  void VerticalAlignment_join(CScoreOperator* op);
  void VerticalAlignment_split(CScoreOperator* op);
  void MassSetNoteheads(CScoreOperator* op, CNoteChunk* like, int shape);
  void SetNoteheadsInSelected(CScoreOperator* op, int shape);

  // Copy marks: the staff and each measure.
  void ToCopy(bool toCopy) override;
  bool SelectedToCopy() override;

  // Loading and saving.
  bool Load(CQVFLoader& loader) override;
  // Takes the part's grid and the measures the record lists.
  void ConnectSelfTo(CScoreObject* object) override;
  // Once the grid stands (the part has linked the measures): repairs the
  // measure slots, rebuilds and lays out the spanners, lists the voice
  // instruments, then sets up pedals, key signatures, clefs and dynamics in
  // force and the name chunk. The score runs it for each staff of a whole
  // load, after the other objects have finished theirs.
  void OnFinishLoading() override { FinishLoading(false); }
  // The same; measuresSetUp says that every measure of the staff has its
  // time positions set up already (a load's objects have finished theirs).
  // notesOnOtherStaves false says that no note of the staff is drawn on the
  // staff above or below (a load found none among its objects): there are
  // no visiting events to make, and no walk over every note looks for them.
  // pedals false says that the staff's measures hold no pedal mark and no
  // long pedal's step (a load found none among its objects): no walk over
  // every measure's chunks looks for them to give them their copies.
  void FinishLoading(bool measuresSetUp, bool notesOnOtherStaves = true, bool pedals = true);
  // The clefs (or, with the clef recalculation off, the events' clefs and
  // accidentals) and the dynamics in force set up again, each measure both
  // at once: RecalculateClefInfo and RecalculateDynamicsInfo in one walk.
  // Answers the staff's track-name chunk as GetNameChunk does, looked for
  // in each measure while its chunks are at hand.
  CMetaEvChunk* SetupClefsAndDynamicsInOneWalk();
  void AddToList(CScoreObjectList& list) override;
  virtual void Save(CQVFSaver& saver, bool copyOnly);
  // Three lists: 0 the part, 1 the measures, 2 the spanners.
  void PrepareLoadData();
  void SetLoadPartID(unsigned int id);
  void AddMeasureID(unsigned int id);
  void AddLongSymbolID(unsigned int id);
  // Forgets the measures and the spanners without touching them (a failed
  // load disposes of every object itself).
  void ReleaseForDisposal();

 private:
  // The measure's first track-name chunk, or null.
  static CMetaEvChunk* FindNameChunkIn(const CMeasure& measure);
  void SaveInstrument(CQVFSaver& saver, int voice);
  void LoadInstrument(CQVFLoader& loader, int voice);
  void ReleaseInstrument(int voice);
  // The instrument list of the given document, else of the one the staff
  // reaches; null when there is none.
  IInstrumentList* FindInstrumentList(IScoreDocument* document) const;

  bool m_bClefRecalculation;
  bool m_bHoldLongSymbols = false;
  bool m_bCheckLongSymbolsDue = false;
  bool m_bRecalculateLongSymbolsDue = false;
  CSystemManager* m_pManager;
  int m_nIndex;
  std::vector<CMeasure*> m_Measures;  // not owned: the bars own the measures
  STAFF_TYPE m_nStaffType;
  int m_nTemplateIndex;
  CString m_strName;
  CString m_strNameAbbr;
  unsigned int m_nBracketing;
  CMidiInstrument* m_pInstruments[STAFF_VOICES];  // owned while no list holds them
  CDrumSet m_DrumSet;
  CPooledList<CLongChunkData*> m_LongChunks;  // owned
  // The spanners of m_LongChunks, for telling at once whether one is listed
  // (a staff of a long score holds thousands), without an allocation per
  // spanner as a load lists them.
  CPointerSet<CLongChunkData> m_LongChunkSet;
  // The spanners of m_LongChunks by the bars they reach: built by the first
  // look-up of the spanners reaching some bars, dropped when a spanner moves
  // to another place of the list.
  mutable std::unique_ptr<CSpannerIndex> m_pSpannerIndex;
  // True when Load found the record's measure identifiers all different: a
  // measure then fills just the slot that named it as it connects.
  bool m_bDistinctMeasureIDs = false;
};
