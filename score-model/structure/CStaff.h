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
// volume u8, pan u8, mute u8, solo u8 (above 526).
#pragma once

#include <list>
#include <vector>

#include "framework/foundation/CString.h"
#include "midi/link/IInstrumentStaff.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CScoreObject.h"

class CDurationChunk;
class CLongChunkData;
class CMeasure;
class CMeasureChunk;
class CScoreOperator;
class CMidiInstrument;
class CPart;
class CQVFSaver;
class CScoreIdGenerator;
class CSystemManager;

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
  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }
  const CString& GetNameAbbr() const { return m_strNameAbbr; }
  void SetNameAbbr(const CString& name) { m_strNameAbbr = name; }
  int GetTemplateIndex() const { return m_nTemplateIndex; }
  void SetTemplateIndex(int index) { m_nTemplateIndex = index; }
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
  void SetupClefAndSignaturesInVEs();
  bool IsMelodyStaff() const { return !IsPercussionStaff() && !IsTabulature(); }

  // Voice instruments (voice 0..3). GetInstrument creates a missing one.
  CMidiInstrument* GetInstrument(int voice);
  // Stores the instrument (linked back to this staff and voice) unless the
  // slot already holds it; the previous one is released: unlinked, and
  // deleted unless an instrument list holds it.
  void SetInstrument(CMidiInstrument* instrument, int voice);

  // The staff as its instruments see it.
  CStaff* GetInstrumentStaff() override { return this; }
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
  // The measure of the next (previous) slot; a null argument gives the first.
  CMeasure* GetNextMeasure(const CMeasure* measure) const;
  CMeasure* GetPrevMeasure(const CMeasure* measure) const;
  CMeasure* GetFirstVisibleMeasure() const;
  // As the measure's forms, continuing into the following (preceding)
  // measures of the staff; null at the end.
  CDurationChunk* FindNextStemInVoice(const CDurationChunk* chunk, int voice) const;
  CDurationChunk* FindPrevStemInVoice(const CDurationChunk* chunk, int voice) const;

  // Spanner data objects (owned), in list order.
  const std::list<CLongChunkData*>& GetLongChunks() const { return m_LongChunks; }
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
  CLongChunkData* GetFirstLongChunk(unsigned long type) const;
  // Rebuilds every spanner's pieces (CheckMeasures); lays them out
  // (RecalculateSelf); moves spanners to their markers' staff; lets every
  // spanner re-associate its MIDI twin.
  void CheckLongSymbols();
  void RecalculateLongSymbols();
  void CorrectLongSymbols(CScoreOperator* op);
  void RegenerateMidiForLongSymbols();

  // Every measure checks its pedal marks' copies on the other staves of its
  // grand staff.
  void CheckPedals();

  // Copy marks: the staff and each measure.
  void ToCopy(bool toCopy) override;
  bool SelectedToCopy() override;

  // Loading and saving.
  bool Load(CQVFLoader& loader) override;
  // Takes the part's grid and the measures the record lists.
  void ConnectSelfTo(CScoreObject* object) override;
  // Rebuilds and lays out the spanners (the part links the measures, see
  // the source).
  void OnFinishLoading() override;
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
  void SaveInstrument(CQVFSaver& saver, int voice);
  void LoadInstrument(CQVFLoader& loader, int voice);
  void ReleaseInstrument(int voice);

  bool m_bClefRecalculation;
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
  std::list<CLongChunkData*> m_LongChunks;  // owned
};
