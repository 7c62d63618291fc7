// CTempoSymbolChunk: a tempo word ('temp'): one of nine words, "Lento" to
// "Prestissimo" and "a tempo", with the tempo it sets in quarters a minute
// (0: the score's default tempo) and an optional free name drawn instead
// of the word. The word number is the simple symbol's subtype; the width is
// the word's (or the name's) length in characters.
//
// Record body: the simple symbol's (the word as subtype), then the tempo
// (u16), the free name (string) and the hidden flag again (u8, wins).
#pragma once

#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/ITempoChange.h"

class CMidiSyncObject;
class CMidiTempo;

// The hidden application setting with the default tempo of word 1; words
// 2 to 8 follow it, word 9 ("a tempo") has its own.
const unsigned int HIDDEN_PROPERTY_TEMPO_WORD_1 = 1053;
const unsigned int HIDDEN_PROPERTY_TEMPO_WORD_9 = 1067;
const int TEMPO_WORD_COUNT = 9;

class CTempoSymbolChunk : public CSimpleMeasureChunk, public ITempoChange {
 public:
  static constexpr unsigned long kType = MakeTypeCode("temp");

  // The word is clamped to 1..9; the tempo is the word's default setting.
  CTempoSymbolChunk(unsigned int id, int word);

  int GetWord() const { return m_nSubType; }
  // The tempo field (0: the score's default).
  virtual int GetValue() const { return m_nBPM; }
  // Direct: stores the tempo and refreshes the MIDI twin.
  virtual void SetValue(int bpm);
  // Undoable when the operator records; opens no action of its own.
  void ChangeValue(CScoreOperator* op, int bpm);
  virtual bool HasUncommonName() const { return !m_strUncommonName.IsEmpty(); }
  template <class TMidiTempo = CMidiTempo>
  TMidiTempo* GetCorrespondingMidiTempo() const {
    return dynamic_cast<TMidiTempo*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiTempo(CMidiSyncObject* tempo) { SetCorrespondingMidiObject(tempo); }

  // The tempo field, or the score's default tempo when it is 0.
  long GetBPM() override;
  void OpSetBPM(CScoreOperator* op, long bpm) override { ChangeValue(op, static_cast<int>(bpm)); }
  unsigned int GetMidiTimePos() override { return GetTimePosFromPosition(); }
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) override;

  // The name's characters when set, else the word's width (a word outside
  // 1..9 keeps its width).
  void CheckLen() override;
  // Stores the name, then recomputes the width.
  void SetUncommonNameDirect(const CString& name) override;
  CString GetUncommonName() const override { return m_strUncommonName; }
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // One action ("Delete Symbol"): under an undo manager the pitchEx, the
  // tempo, an empty name and the shown state are recorded first, so that
  // undo restores them; then the word is deleted.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // The simple symbol's copy, then the own name and tempo.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  // The word's command; 16522 outside 1..9.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

 private:
  CString m_strUncommonName;
  int m_nBPM;
};
