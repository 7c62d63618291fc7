#include "score-model/elements/CTempoChunkData.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CVerticalEventChunk.h"

CTempoChunkData::CTempoChunkData(unsigned long type, unsigned int id)
    : CLongChunkPiecedData(type, id), m_nBasePitchEx(0), m_nBeginValue(100), m_nEndValue(100) {}

CTempoChunkData::~CTempoChunkData() { DeassociateAllVEs(); }

bool CTempoChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CTempoChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
}

void CTempoChunkData::SetBeginValue(int value) {
  m_nBeginValue = value;
  RecalculateAllMidi();
}

void CTempoChunkData::SetEndValue(int value) {
  m_nEndValue = value;
  RecalculateAllMidi();
}

void CTempoChunkData::AssociateVE(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  m_Events.push_back(event);
  event->AssociateTempoSymbol(this);
}

void CTempoChunkData::DeassociateVE(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  m_Events.remove(event);
  event->DeassociateTempoSymbol(this);
}

bool CTempoChunkData::DeassociateChunkDirect(CChunk* chunk) {
  auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
  if (event == nullptr || std::find(m_Events.begin(), m_Events.end(), event) == m_Events.end()) return false;
  DeassociateVE(event);
  return true;
}

void CTempoChunkData::DeassociateAllVEs() {
  const std::list<CVerticalEventChunk*> events = m_Events;
  for (CVerticalEventChunk* event : events) DeassociateVE(event);
}

void CTempoChunkData::ReassociateVEs() {
  DeassociateAllVEs();
  ForEachEventBetweenMarkers([this](CVerticalEventChunk* event) { AssociateVE(event); });
}

void CTempoChunkData::HighlightAssociated(bool on) {
  for (CVerticalEventChunk* event : m_Events) on ? event->Highlight() : event->Unhighlight();
}
