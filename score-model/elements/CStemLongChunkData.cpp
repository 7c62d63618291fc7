/*
 * Keeps a spanner's stem list and the stems' own lists of spanners in step. Association and
 * removal each change both sides, the second through the kind's LinkStem. Reassociation empties
 * the list and refills it from the stems between the markers, and the first and last queries rely
 * on the order of that refill.
 */
#include "score-model/elements/CStemLongChunkData.h"

#include <algorithm>

#include "score-model/elements/CStemChunk.h"

CStemLongChunkData::CStemLongChunkData(unsigned long type, unsigned int id)
    : CLongChunkPiecedData(type, id), m_nVoice(-1) {}

// The kind's LinkStem is no longer reachable here: the stems are taken out
// of their lists by the kinds' own destructors (DeassociateAllStems).
CStemLongChunkData::~CStemLongChunkData() = default;

// Duplicates are not checked: a stem added twice stands in the list twice.
void CStemLongChunkData::AssociateStem(CStemChunk* stem) {
  if (stem == nullptr) return;
  m_Stems.push_back(stem);
  LinkStem(stem, true);
}

void CStemLongChunkData::DeassociateStem(CStemChunk* stem) {
  if (stem == nullptr) return;
  m_Stems.remove(stem);
  LinkStem(stem, false);
}

bool CStemLongChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* stem = dynamic_cast<CStemChunk*>(chunk);
  // False tells the caller that the chunk was not a member, and LinkStem is then not called.
  if (stem == nullptr || std::find(m_Stems.begin(), m_Stems.end(), stem) == m_Stems.end()) return false;
  DeassociateStem(stem);
  return true;
}

void CStemLongChunkData::DeassociateAllStems() {
  // Iterates over a copy, because DeassociateStem removes from m_Stems and would invalidate the
  // iterator.
  const CStemChunkList stems = m_Stems;
  for (CStemChunk* stem : stems) DeassociateStem(stem);
}

void CStemLongChunkData::ReassociateStems() {
  DeassociateAllStems();
  ForEachStemBetweenMarkers(m_nVoice, [this](CStemChunk* stem) { AssociateStem(stem); });
}

void CStemLongChunkData::HighlightAssociated(bool on) {
  for (CStemChunk* stem : m_Stems) on ? stem->Highlight() : stem->Unhighlight();
}

bool CStemLongChunkData::IsFirst(const CStemChunk* stem) const { return !m_Stems.empty() && m_Stems.front() == stem; }

bool CStemLongChunkData::IsLast(const CStemChunk* stem) const { return !m_Stems.empty() && m_Stems.back() == stem; }

bool CStemLongChunkData::IsFirst(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && event != nullptr && m_Stems.front()->GetVerticalEvent() == event;
}

bool CStemLongChunkData::IsLast(const CVerticalEventChunk* event) const {
  return !m_Stems.empty() && event != nullptr && m_Stems.back()->GetVerticalEvent() == event;
}

void CStemLongChunkData::ReassociateMidi() { ReassociateMidiStems(GetStems()); }
