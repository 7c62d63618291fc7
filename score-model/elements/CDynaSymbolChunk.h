// CDynaSymbolChunk: a dynamic mark ('dyns'): one of 16 kinds ("ppp" to
// "ffff", "sf", "sfz", "fp"; 0 to 2 draw nothing) with a volume, the
// percentage applied to the velocities of the notes it governs, and an
// optional free name drawn instead of the kind's glyphs. Measures whose
// beginning or ending dynamics it is, and the vertical events it governs,
// point to it; it keeps lists of them, and its destruction clears each of
// those pointers.
//
// Record body: the simple symbol's (the kind as subtype), then the volume
// (u16) and the free name (string). A kind outside 0 to 15, from the
// constructor or the file, becomes the nearest valid one.
#pragma once

#include <cstddef>
#include <vector>

#include "score-model/elements/CSimpleMeasureChunk.h"

class CVerticalEventChunk;

// Dynamic kinds.
typedef int DynaType;
const DynaType DYNA_LAST_KIND = 15;
// The hidden application setting holding the default volume of kind 0;
// kind k uses this + k.
const unsigned int HIDDEN_PROPERTY_DYNAMICS_VOLUME = 1031;

class CDynaSymbolChunk : public CSimpleMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("dyns");
  // The place of a mark written under its staff: four steps under the bottom
  // line, as a new mark's default stands four steps over the top line. The
  // layout lowers it further under the symbols it meets.
  static constexpr int kUnderTheStaffPitchEx = 0x087FFC00;

  // The kind is clamped to 0..15; the volume is the kind's default setting.
  CDynaSymbolChunk(unsigned int id, int kind);
  // Clears the measures' and the vertical events' pointers to the mark.
  ~CDynaSymbolChunk() override;
  CDynaSymbolChunk(const CDynaSymbolChunk&) = delete;
  CDynaSymbolChunk& operator=(const CDynaSymbolChunk&) = delete;

  // A new dynamic mark (see CSimpleMeasureChunk::Create); null unless one
  // was made.
  static CDynaSymbolChunk* Create(CScoreOperator* op, CMeasure* measure, int kind, int logicalPos);
  static int ClampKind(long long kind);

  // Adds the volume and the name; the kind read is clamped to 0..15.
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // One action ("Delete Symbol"): under an undo manager the pitchEx, the
  // shown state, the volume and an empty name are recorded first, so that
  // undo restores them; then the mark is deleted.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // The simple symbol's copy, then the own name and volume.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  // Stores the name, then recomputes the length.
  void SetUncommonNameDirect(const CString& name) override;
  CString GetUncommonName() const override { return m_strUncommonName; }
  // The name's characters when it is set, else the kind's width.
  void CheckLen() override;
  // The mark is drawn, and its edit point stands, where its rectangle is: the
  // layout lowers a mark under its staff below the symbols it meets.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // The place the mark is drawn at: its rectangle's, or the stored one
  // while it has no rectangle.
  int GetDrawnPitchEx() const;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

  virtual int GetVolume() const { return m_nVolume; }
  virtual void SetVolume(int volume) { m_nVolume = volume; }

  // One action ("Dynamic Volume"), undoable when the operator records.
  void ChangeVolume(CScoreOperator* op, int volume);
  // velocity x volume / 100.
  int GetVelocity(int velocity) const;
  DynaType GetKind() const { return m_nSubType; }

  // The measures whose beginning (ending) dynamics is this mark. A measure
  // keeps its place in the list, so taking it in or out costs the same
  // however many measures the mark governs; adding one already listed does
  // nothing.
  void AddReferencedMeasure(CMeasure* measure, bool ending);
  void RemoveMeasureReference(CMeasure* measure, bool ending);
  // Those measures sorted by bar.
  std::vector<CMeasure*> GetReferencedMeasures(bool ending) const;

  // The events whose dynamics is this mark, in no particular order; kept by
  // the events' SetDyna, each in or out at the same cost.
  void AddGovernedEvent(CVerticalEventChunk* event);
  void RemoveGovernedEvent(CVerticalEventChunk* event);
  const std::vector<CVerticalEventChunk*>& GetGovernedEvents() const { return m_Events; }

 private:
  // The measures of one side. A mark most often begins or ends one or two
  // measures (a mark in each bar: its own bar ends with it, the next begins
  // with it), so the first kInline of them are kept in the mark itself and a
  // longer list moves, once, to the heap: a score's load then makes no
  // allocation for most marks.
  class MeasureList {
   public:
    static constexpr size_t kInline = 2;
    size_t size() const { return m_bOnHeap ? m_Heap.size() : m_nInline; }
    CMeasure* const* begin() const { return m_bOnHeap ? m_Heap.data() : m_Inline; }
    CMeasure* const* end() const { return begin() + size(); }
    CMeasure*& operator[](size_t i) { return m_bOnHeap ? m_Heap[i] : m_Inline[i]; }
    CMeasure*& back() { return (*this)[size() - 1]; }
    void push_back(CMeasure* measure);
    void pop_back();

   private:
    CMeasure* m_Inline[kInline] = {};
    size_t m_nInline = 0;  // members in m_Inline while not on the heap
    bool m_bOnHeap = false;
    std::vector<CMeasure*> m_Heap;
  };

  int m_nVolume;
  CString m_strUncommonName;
  MeasureList m_Measures[2];  // 0 beginning, 1 ending dynamics of these
  std::vector<CVerticalEventChunk*> m_Events;
};
