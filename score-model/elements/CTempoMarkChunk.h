// CTempoMarkChunk: a metronome mark ('temk'): a note value with its dots,
// an equals sign and the number of those notes a minute. It sets the
// playback tempo at its place (ITempoChange); its MIDI twin is a tempo
// event that it refreshes when its data changes. A mark that is not
// displayed gets no hit rectangle, so it is neither drawn nor hit.
//
// Record body: the free symbol's (CMeasureSimplePosChunk), then the note
// value (u8), dots (u8), value (u16), the hidden flag again (u8, wins) and,
// from file version 522 on, the display flag (u8).
#pragma once

#include "score-model/elements/CMeasureSimplePosChunk.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/ITempoChange.h"

class CMidiSyncObject;
class CMidiTempo;

class CTempoMarkChunk : public CMeasureSimplePosChunk, public ITempoChange {
 public:
  static constexpr unsigned long kType = MakeTypeCode("temk");

  // A quarter at 120, displayed.
  explicit CTempoMarkChunk(unsigned int id);

  // A new mark with identifier id at logicalPos of measure; null when none
  // was made.
  static CTempoMarkChunk* Create(CScoreOperator* op, CMeasure* measure, int logicalPos, unsigned int id);
  // The length of the dotted note value in tempo units (a quarter is 16384);
  // note value 0 counts as a quarter.
  static long long GetAbsBaseTime(int duration, int dots);

  // Direct: sets the four fields and refreshes the MIDI twin.
  void SetData(QVF_DURATION duration, int dots, int value, bool display);
  void GetData(QVF_DURATION& duration, int& dots, int& value) const;
  bool IsDisplayed() const { return m_bDisplay; }
  // One action ("Tempo Mark"), undoable when the operator records; the
  // display flag stays.
  void ChangeData(CScoreOperator* op, QVF_DURATION duration, int dots, int value);
  // The dotted note value as a fraction of a whole: numerator in the low 32
  // bits, denominator in the high 32 bits.
  unsigned long long GetNIFFNoteDuration() const;
  // The linked MIDI object as a tempo event (the class is the MIDI model's;
  // the cast is made where it is known).
  template <class TMidiTempo = CMidiTempo>
  TMidiTempo* GetCorrespondingMidiTempo() const {
    return dynamic_cast<TMidiTempo*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiTempo(CMidiSyncObject* tempo) { SetCorrespondingMidiObject(tempo); }

  long GetBPM() override;
  void OpSetBPM(CScoreOperator* op, long bpm) override;
  unsigned int GetMidiTimePos() override;
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) override;

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // One action ("Delete Tempo Mark"): the data and the shown state are
  // recorded so that undo restores them, then the mark is deleted. True.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // Only when displayed: one rectangle from half a unit left of the
  // position to eight units right, from the pitchEx six steps up.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

 private:
  int m_nDuration;  // a QVF_DURATION code as read; 0 counts as a quarter
  int m_nDots;
  int m_nValue;
  bool m_bDisplay;
};

// Moves a tempo symbol to a time chosen in the MIDI model (both tempo
// classes): into the measure of the bar, then to the position of the time
// there or the nearest one the chunk accepts.
void MoveTempoSymbolToMidiTime(CMeasureChunk* chunk, CScoreOperator* op, CMidiSystem* bar, unsigned long timePos);
