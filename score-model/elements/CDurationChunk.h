// CDurationChunk: base of everything that takes time in a voice: stems with
// their notes ('stem'), rests ('rest') and tablature stems ('tstm'). It sits
// in one voice slot of a vertical event and holds the note value (a
// QVF_DURATION code 1..9), dots 0..6, voice and permanent voice, the draw
// priority among the voices of its event, the fermata, its beam and tuplets
// and the rectangle where recognition found it.
//
// Record body (after the empty chunk body), the same in every file version:
// event identifier u32, voice i8, permanent voice i8, duration u16, dots u8,
// draw priority u8, fermata u8, fermata value u8, hidden u8, then the
// recognition rectangle (page i16; left, right, top, bottom i32 unless the
// page is -1). A duration code outside 1..9 marks the stream damaged: the
// code is used as a shift of the breve's length and has no meaning beyond.
#pragma once

#include <list>
#include <memory>

#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/structure/CRecogRect.h"

class CBeamChunk;
class CBeamChunkData;
class CDynaSymbolChunk;
class CMidiFermata;
class CMidiVelocityAsMod;
class IArticulationGroup;
class IPropertiesOwner;
class CMeasure;
class CNoteBaseChunk;
class CPasteAssociationsMap;
class CScoreOperator;
class CTupletChunkData;
class CVerticalEventChunk;
struct ClipboardData;

// Parameters of GetParam, SetParamDirect and the parameter-change atom;
// values from 5 up are the stem's own.
typedef int StemParamType;
const StemParamType STEM_PARAM_DOTS = 0;
const StemParamType STEM_PARAM_DRAW_PRIORITY = 1;
const StemParamType STEM_PARAM_DURATION = 2;
const StemParamType STEM_PARAM_FERMATA = 3;
const StemParamType STEM_PARAM_FERMATA_VALUE = 4;

// Dots a note value may carry.
const int DURATION_MAX_DOTS = 6;

// Undo names of the chunk's own actions.
const unsigned int IDS_UNDO_DOTS = 44085;
const unsigned int IDS_UNDO_HIDE = 44115;

// The hidden application setting that gives a new fermata's playback value.
const unsigned int HIDDEN_PROPERTY_FERMATA_VALUE = 1066;

class CDurationChunk : public CChunk {
 public:
  // The type codes of the duration chunks: stems, rests, tablature stems.
  static constexpr unsigned long kStemType = MakeTypeCode("stem");
  static constexpr unsigned long kRestType = MakeTypeCode("rest");
  static constexpr unsigned long kTabStemType = MakeTypeCode("tstm");
  static bool IsDurationType(unsigned long type) {
    return type == kStemType || type == kRestType || type == kTabStemType;
  }

  // Detached: no event, voice and permanent voice -1, draw priority 0, no
  // fermata, fermata value from the application's hidden setting, no beam,
  // hook side 1, no lent time, no recognition rectangle.
  CDurationChunk(unsigned long type, unsigned int id, QVF_DURATION duration, int dots);
  // Marks the constructors of chunks made for records to fill (the object
  // factory's): the reader sets every value that a new chunk takes from the
  // application's hidden settings, whatever the version, so that they are
  // left at 0 and a load asks the settings nothing for each of its stems.
  struct ForRecord {};
  // Leaves its event's slot, its tuplets and its beam.
  ~CDurationChunk() override;
  CDurationChunk(const CDurationChunk&) = delete;
  CDurationChunk& operator=(const CDurationChunk&) = delete;

  // Whether a code read from a file names a note value.
  static bool IsValidDuration(unsigned int code) { return code >= QVF_BREVE && code <= QVF_HUNDRED_TWENTY_EIGHTH; }

  // Cuts the links to the event, the beam and the tuplets without touching
  // them, so that a failed load can destroy its objects one by one.
  virtual void ReleaseForDisposal();

  // Slots of CChunk.
  bool IsHighlighted() const override;
  // A chunk that no event holds after loading removes itself.
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override;
  // Reads the body; false (the stream marked damaged) for a cut-off body or
  // a duration code outside 1..9, which is then left at a quarter.
  bool Load(CQVFLoader& loader) override;
  // Takes a 'vert' candidate with the stored identifier as its event; the
  // event's own connection puts the chunk into its slot.
  void ConnectSelfTo(CScoreObject* object) override;
  // Changes the voice of the chunk and of the chunks tied to it.
  void ChangeVoice(CScoreOperator* op, int voice) override;
  int GetVoice() const override { return m_nVoice; }
  void PrepareLoadData() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;

  // Stores the voice; a draw priority still 0 becomes voice + 1.
  virtual void SetVoice(int voice);
  virtual int GetPermanentVoice() const { return m_nPermanentVoice; }
  virtual void SetPermanentVoice(int voice) { m_nPermanentVoice = voice; }
  // Records the permanent voice; a beamed chunk's beam follows.
  virtual void SetPermanentVoice(CScoreOperator* op, int voice);
  virtual void UnhighlightAll() = 0;
  virtual bool InsertNote(CNoteBaseChunk* note) = 0;
  virtual bool RemoveNote(CNoteBaseChunk* note) = 0;
  // Whether the chunk sounds with a velocity (a rest does not).
  virtual bool HasVelocity() const = 0;
  virtual CVerticalEventChunk* GetVerticalEvent() { return m_pVerticalEvent; }
  virtual const CVerticalEventChunk* GetVerticalEvent() const { return m_pVerticalEvent; }
  // The event's logical position; 0 without event.
  virtual int GetLogicalPos() const;
  virtual int GetRecogPosLeft() const { return m_RecogRect.GetRect().left; }
  virtual int GetRecogPosRight() const { return m_RecogRect.GetRect().right; }
  virtual int GetRecogPosTop() const { return m_RecogRect.GetRect().top; }
  virtual int GetRecogPosBottom() const { return m_RecogRect.GetRect().bottom; }
  virtual int CalculateLeftSize() = 0;
  virtual int CalculateRightSize() = 0;
  // Notes in order; the base has none.
  virtual CNoteBaseChunk* GetFirstNote() { return nullptr; }
  virtual CNoteBaseChunk* GetLastNote() { return nullptr; }
  virtual CNoteBaseChunk* GetNextNote(CNoteBaseChunk*) { return nullptr; }
  virtual void DrawLedgerLines(CScoreDC*, int) {}
  // The chunk's hit-test rectangles inside its event's rectangle (pool
  // index eventRect), at the layout unit and the event's x origin; their
  // pool indices are appended to rects.
  virtual void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int eventRect, int unit, int xOrigin,
                                        std::list<int>& rects, unsigned long flags) = 0;
  // The tremolo kind of the chunk, and whether it opens a two-note tremolo.
  virtual int GetTremolo() = 0;
  virtual bool IsFirstInTremolo() = 0;
  // A new note of the chunk's kind with that identifier.
  virtual CNoteBaseChunk* CreateNote(unsigned int id) = 0;
  // The event's position in the measure's drawing units; 0 without event.
  virtual int GetCurrentPos(int flags) const;
  // The MIDI pitches the chunk stored for playback; the base stores none.
  virtual void GetStoredMidiPitches(std::list<int>&) {}
  // The chunk tied to this one on side 0 (before) or 1 (after); null when
  // none.
  virtual CDurationChunk* GetProperlyTiedStem(int side) = 0;
  // Called by the event when its position changes.
  virtual void OnPositionChange() {}
  // Pastes a copy of the chunk into the event's voice slot through the
  // operator; the map learns which new chunk replaces this one. The base
  // pastes nothing.
  virtual void PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk*, int, CScoreOperator*, CPasteAssociationsMap*,
                                                   ClipboardData*) {}
  // Parameters by StemParamType; the base answers 0 for the stem's own.
  virtual int GetParam(StemParamType type) const;
  // Sets a parameter without undo and makes what depends on it follow.
  // Types outside 0..4 are the subclasses'; the base ignores them.
  virtual void SetParamDirect(StemParamType type, int value);
  // Vertical extent in pitchEx.
  virtual int GetUpEnd(bool flag) = 0;
  virtual int GetDownEnd(bool flag) = 0;
  virtual int GetHiPitch() = 0;
  virtual int GetLoPitch() = 0;
  virtual bool IsGraceNote() const { return false; }
  // Clears the permanent voice when one is set.
  virtual void DefaultVoice(CScoreOperator* op);
  virtual void MassPitchChange(CScoreOperator* op, int from, int to) = 0;
  // Hides or shows the chunk as one undoable action.
  virtual void SetHidden(CScoreOperator* op, bool hidden);
  virtual void PostRecogRecalculation() {}
  // The other chunk of a two-note tremolo; null when none.
  virtual bool HasLongTremolo() const { return false; }
  virtual CDurationChunk* GetTremoloPair() { return nullptr; }
  virtual void StoreMidiPitches() {}
  // The spanner markers that follow the chunk when its event moves: the
  // start (end) marker of every tuplet whose first (last) event is the
  // chunk's goes to pos in the chunk's measure. A marker in another measure
  // stays unless anyMeasure. In the chunk's measure a start marker already
  // at or left of pos stays when force is set or the tuplet holds fewer
  // than two chunks; an end marker at or right of pos stays only when force
  // is set. Stems add the spanners they carry.
  virtual void MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force);
  virtual void MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force);
  // Whether the chunk is drawn on the staff above, below or its own.
  virtual bool IsVisitingUp() const = 0;
  virtual bool IsVisitingDown() const = 0;
  virtual bool IsNotVisiting() const = 0;
  virtual int GetEndPitchExNormal() const { return 0; }
  virtual bool IsInverted() const { return false; }
  virtual int GetNormHeight() const { return 0; }
  virtual void Flip(CScoreOperator*, bool) {}
  virtual int GetMaxNotePitch() const { return 0; }
  virtual int GetMinNotePitch() const { return 0; }
  // Puts the stem's end on a beam's line; true when that placed the heads
  // beside the stem again, which may move this stem and the other stems of
  // its event sideways. The base has no end to put: false.
  virtual bool SetBeamPos(int) { return false; }
  // Joins the beam: false when it is the present beam. The chunk leaves its
  // previous beam's list, so that no beam keeps a chunk it no longer holds.
  virtual bool SetBeam(CBeamChunkData* beam);
  // Whether the chunk's record names `id` as its event: what IsOnList(0, id)
  // answers, read in place without a call (an event asks it of each voice
  // chunk its connection is offered).
  bool NamesEventID_Load(unsigned int id) const {
    if (m_LoadIDs.empty()) return false;
    for (unsigned int listed : m_LoadIDs[0])
      if (listed == id) return true;
    return false;
  }
  // Points the chunk to the beam and does nothing else: for a beam that
  // lists the chunk itself (its load's connection).
  void SetBeamDirect(CBeamChunkData* beam) { m_pBeam = beam; }
  virtual bool HasBeam() const { return m_pBeam != nullptr; }
  virtual CBeamChunkData* GetBeam() const { return m_pBeam; }
  // Whether the beam's first stem is this chunk.
  virtual bool IsFirstInBeam() const;
  // The beam's piece that holds the chunk (set by the piece).
  CBeamChunk* GetBeamChunk() const { return m_pBeamChunk; }
  void SetBeamChunk(CBeamChunk* piece) { m_pBeamChunk = piece; }

  // Lengths (time units).

  // The length of a note value with dots.
  static int GetLogTimeDur(QVF_DURATION duration, int dots);
  // The sounding length: the note value scaled by every tuplet, halved in a
  // two-note tremolo, a third for a grace note; unless nominal, less the
  // time lent to following grace notes and the event's grace offset.
  int GetLogTimeDur(bool nominal);
  int CalculateOptimalDurationDivision();
  int CalculateMusicXMLDuration(int divisionsPerQuarter);
  bool GetTimeModification(int& actual, int& normal, QVF_DURATION& normalType);
  // The event's time position (minus its grace offset); 0 without event.
  unsigned int GetTimePos() const;
  unsigned int GetTimePosNoGrace() const;

  // Context, through the event; null without event.
  CMeasure* GetParentMeasure() const;
  CDynaSymbolChunk* GetDynamics() const;
  IPropertiesOwner* GetDocProperties() const;

  // Undoable changes.
  void SetProperty(CScoreOperator* op, StemParamType type, int value);
  void SetDuration(CScoreOperator* op, QVF_DURATION duration);
  void SetFermata(CScoreOperator* op, int kind);
  // Sets the dots to count, or to count plus the present dots when
  // relative; the result is kept within 0..6.
  void ChangeDots(CScoreOperator* op, int count, bool relative);
  void SetDrawPriority(CScoreOperator* op, int priority);
  // Moves the chunk to the event's first free voice.
  void ChangeVe(CScoreOperator* op, CVerticalEventChunk* event);

  // Direct changes.
  QVF_DURATION GetDuration() const { return m_nDuration; }
  int GetNumDots() const { return m_nDots; }
  int GetDrawPriority() const { return m_nDrawPriority; }
  int GetFermata() const { return static_cast<unsigned char>(m_cFermata); }
  int GetFermataValue() const { return m_nFermataValue; }
  unsigned int GetLentTime() const { return m_nLentTime; }
  void SetLentTime(unsigned int time) { m_nLentTime = time; }
  int GetHookSide() const { return m_nHookSide; }
  void SetHookSide(int side) { m_nHookSide = side; }
  int GetShift() const { return m_nShift; }
  void SetShift(int shift) { m_nShift = shift; }
  const CRecogRect& GetRecogRect() const { return m_RecogRect; }
  void SetRecogRect(const CRecogRect& rect) { m_RecogRect = rect; }
  void SetDurationDirect(QVF_DURATION duration);
  void SetNumDotsDirect(int dots);
  void SetFermataDirect(int kind);
  void SetFermataValueDirect(int value);
  // Stores the event identifier of the record (importers building chunks
  // before their events).
  void SetVEID(unsigned int id);
  // Enters the event's voice slot given by the voice field (-1: the first
  // free slot, written back into the field). True at once when the chunk
  // already belongs to the event; false, the chunk left detached, when the
  // event refuses the slot.
  bool InsertSelfToVE(CVerticalEventChunk* event);
  // Leaves the event's slot (event null, voice -1); with deleteSelf the
  // chunk is destroyed.
  void RemoveSelf(bool deleteSelf);
  // Links the event without entering a slot (the event's own slot operations
  // call it).
  void SetVerticalEventDirect(CVerticalEventChunk* event) { m_pVerticalEvent = event; }

  // Beam hooks: how many beam lines reach to the previous (left) and the
  // next (right) stem.
  void GetLeftRightBeams(int& left, int& right, bool flag) const;

  // Tuplets, in association order.
  void AssociateTuplet(CTupletChunkData* tuplet);
  void DeassociateTuplet(CTupletChunkData* tuplet);
  CTupletChunkData* GetTuplet(int index) const;
  int GetTupletCount() const { return m_pRare != nullptr ? static_cast<int>(m_pRare->tuplets.size()) : 0; }

  // The MIDI groups that render the stem's articulations; the stem owns
  // them. Adding gives the group this stem; removing only takes it out of
  // the list; removing all deletes them.
  void AddArticulationGroup(IArticulationGroup* group);
  void RemoveArticulationGroup(IArticulationGroup* group);
  void RemoveAllArticulationGroups();
  const std::list<IArticulationGroup*>& GetArticulationGroups() const;
  // The chunk's notes changed: every articulation group is given the chunk
  // again (and takes its notes anew), as is the fermata's group. Stems also
  // hand their two-note tremolo its notes again.
  virtual void ReassociateArticulationGroups();
  // The MIDI twin of the chunk's measure is rebuilt with the next
  // recalculation.
  void RecalculateArticulationGroups();

  // The MIDI groups that play the fermata and repeat the velocity as
  // modulation; the chunk owns them (a replaced one and both at the end are
  // deleted). The MIDI side tells a group its chunk.
  template <class TGroup = CMidiFermata>
  TGroup* GetCorrespondingMidiFermata() const {
    return m_pRare != nullptr ? dynamic_cast<TGroup*>(m_pRare->midiFermata) : nullptr;
  }
  void SetCorrespondingMidiFermata(CMidiSyncObject* group);
  template <class TGroup = CMidiVelocityAsMod>
  TGroup* GetCorrespondingMidiVelocityAsMod() const {
    return m_pRare != nullptr ? dynamic_cast<TGroup*>(m_pRare->midiVelocityAsMod) : nullptr;
  }
  void SetCorrespondingMidiVelocityAsMod(CMidiSyncObject* group);
  // Repeats the velocity as modulation while the hidden setting 1825 is on:
  // the group is made (or takes its notes again) through the live
  // conversion; with the setting off the group goes. Nothing for a chunk
  // without velocity.
  void RecalcMidiVelocityAsMod();
  // The same for a chunk with velocity, the hidden setting
  // (VelocityAsModSetting) read by the caller, once for many chunks.
  void RecalcMidiVelocityAsMod(bool velocityAsMod);
  static bool VelocityAsModSetting();
  // The group's measures are marked for the rebuild, then the group goes.
  void RemoveMidiVelocityAsMod();

 protected:
  // A chunk for a record to fill: as the constructor above, the fermata
  // value 0.
  CDurationChunk(unsigned long type, unsigned int id, QVF_DURATION duration, int dots, ForRecord);

  // The tuplets' ratios in association order.
  std::vector<CTupletRatio> GetTupletRatios() const;

  CVerticalEventChunk* m_pVerticalEvent;
  QVF_DURATION m_nDuration;
  // The bytes beside the note value, where they leave no gap.
  BYTE m_nDrawPriority;
  char m_cFermata;
  BYTE m_nFermataValue;
  CBeamChunkData* m_pBeam;
  CBeamChunk* m_pBeamChunk = nullptr;  // not owned
  int m_nHookSide;
  int m_nVoice;
  int m_nPermanentVoice;
  unsigned int m_nLentTime;
  int m_nDots;
  int m_nShift;  // horizontal offset in the event, set by the event's layout; not saved

 private:
  // What few chunks have: tuplets, articulation groups and the MIDI groups
  // of a fermata and of the velocity as modulation. A large score's stems
  // nearly all have none of them; made on first use, they keep 56 bytes off
  // every chunk (a stem then takes the allocator's next smaller size).
  struct RareParts {
    std::list<CTupletChunkData*> tuplets;  // not owned
    std::list<IArticulationGroup*> articulationGroups;  // owned
    CMidiSyncObject* midiFermata = nullptr;        // owned
    CMidiSyncObject* midiVelocityAsMod = nullptr;  // owned
  };
  RareParts& Rare();
  // A length scaled by the chunk's tuplets, for GetLogTimeDur: a call of its
  // own, which only a chunk in a tuplet makes.
  [[gnu::noinline]] int ScaleByOwnTuplets(int length) const;
  std::unique_ptr<RareParts> m_pRare;

 protected:
  CRecogRect m_RecogRect;
};
