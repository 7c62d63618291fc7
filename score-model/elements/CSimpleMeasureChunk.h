// CSimpleMeasureChunk: the base of the small measure symbols that stand at a
// logical position and a free vertical position and span a few units:
// breath marks, dynamic marks, expressions, fingerings, tempo words and
// pedal marks. It adds a length (the symbol's width in rectangle units,
// recomputed by each class in CheckLen) and a subtype code (the dynamic
// kind, the fingering number, the tempo word; 0 for the others), and does
// creation, removal, paste, the hit rectangle and the record once for the
// family.
//
// Record body: the free symbol's body (CMeasureSimplePosChunk), then the
// subtype (u16).
#pragma once

#include <functional>

#include "score-model/elements/CMeasureSimplePosChunk.h"

class CSimpleMeasureChunk : public CMeasureSimplePosChunk {
 public:
  // Length 2, subtype 0.
  CSimpleMeasureChunk(unsigned int id, unsigned long type, int pitchEx);

  // A new symbol of type (one of the six simple symbol codes) and subtype at
  // logicalPos of measure, with a new identifier, inserted as an undoable
  // step when the operator records; the new symbol, or null when none was
  // made.
  static CSimpleMeasureChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned long type, int subtype,
                                     int logicalPos);

  // Adds the subtype.
  bool Load(CQVFLoader& loader) override;
  // Recomputes the length.
  void OnFinishLoading() override;
  // One action ("Delete Symbol"): the present pitchEx is recorded so that
  // undo puts the symbol back in its place, then the symbol is deleted.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  bool IsSimpleMeasureChunk() const override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // One rectangle from half a unit left of the position to `length` units
  // right of it, DownPitchSize steps below the pitchEx to UpPitchSize above;
  // anchored at the position.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  // A copy at offset + the own position (no wrapping into the next
  // measure), at the own pitchEx.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  int GetChunkSubType() const override { return m_nSubType; }

  // Staff steps the rectangle reaches above and below the pitchEx.
  virtual int UpPitchSize() const { return 1; }
  virtual int DownPitchSize() const { return 1; }
  // Sets the length from the symbol's content.
  virtual void CheckLen() = 0;

  int GetLength() const { return m_nLength; }
  int GetSubType() const { return m_nSubType; }

 protected:
  // Which palette commands a symbol class answers to, for the shared rule of
  // IsOperationRealizable: deletion (operation bit 64) with `deletes`,
  // insertion (bit 16) with `inserts` (null: none), bit 0x100 always, bit
  // 0x100000 when `properties`; insertion of no command (bits 16 and
  // 0x10000, command 0) always; bit 0 of flags accepts everything.
  struct CommandRule {
    bool (*deletes)(unsigned int command);
    bool (*inserts)(unsigned int command);
    bool properties;
  };
  // The characters of a UTF-8 text (its width in rectangle units).
  static int CharacterCount(const CString& text);
  static bool IsRealizable(int operation, unsigned int command, unsigned long flags, const CommandRule& rule);

  // The paste's first steps, shared by the classes that add their own
  // values: the copy at offset + the own position and pitchEx; null when
  // none was made.
  CSimpleMeasureChunk* PasteBase(CMeasure* measure, CScoreOperator* op, int offset);
  // The hit rectangle, the colour and the class's glyph: the common frame
  // of Draw. Draws nothing without a rectangle.
  void DrawFramed(CScoreDC* dc, unsigned long flags, const std::function<void(CScoreDC*, int)>& draw);

  int m_nLength;
  int m_nSubType;
};
