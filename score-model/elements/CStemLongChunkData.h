// CStemLongChunkData: what the spanners over the stems between their
// markers share (octave lines, trills, hairpins and written crescendos): the
// list of those stems in staff order, of one voice (-1: all four), kept in
// step with each stem's own list of such spanners. Rests are never taken.
// A stem that is destroyed leaves the list (DeassociateChunkDirect).
#pragma once

#include "score-model/elements/CLongChunkPiecedData.h"

class CStemChunk;
class CVerticalEventChunk;

class CStemLongChunkData : public CLongChunkPiecedData {
 public:
  CStemLongChunkData(unsigned long type, unsigned int id);
  // Lets go of its stems.
  ~CStemLongChunkData() override;

  int GetVoice() const override { return m_nVoice; }
  void SetVoice(int voice) override { m_nVoice = voice; }
  void Reassociate() override { ReassociateStems(); }
  // The MIDI group takes the notes of every associated stem.
  void ReassociateMidi() override;
  void HighlightAssociated(bool on) override;
  bool DeassociateChunkDirect(CChunk* chunk) override;

  void AssociateStem(CStemChunk* stem);
  void DeassociateStem(CStemChunk* stem);
  void DeassociateAllStems();
  // The stems of the voice between the markers.
  void ReassociateStems();
  const CStemChunkList& GetStems() const { return m_Stems; }
  // Whether the stem is the first (last) one; whether the event holds it.
  bool IsFirst(const CStemChunk* stem) const;
  bool IsLast(const CStemChunk* stem) const;
  bool IsFirst(const CVerticalEventChunk* event) const;
  bool IsLast(const CVerticalEventChunk* event) const;
  using CLongChunkPiecedData::IsFirst;
  using CLongChunkPiecedData::IsLast;

 protected:
  // Adds this spanner to the stem's own list of its kind, or takes it out.
  virtual void LinkStem(CStemChunk* stem, bool link) = 0;

  int m_nVoice;

 private:
  CStemChunkList m_Stems;  // not owned
};
