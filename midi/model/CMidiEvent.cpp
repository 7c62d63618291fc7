#include "midi/model/CMidiEvent.h"

#include "midi/link/CMidiInstrument.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/CMidiAtomOperation.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CDurationChunk.h"

CMidiEvent::CMidiEvent(unsigned int id) : CMidiTrackEvent(id), m_pInstrument(nullptr) {}

CMidiEvent::~CMidiEvent() { AssignInstrument(nullptr); }

int CMidiEvent::ChannelOf(const CMidiInstrument* instrument) {
  return instrument == nullptr ? 0 : instrument->GetChannel() & 0x0F;
}

int CMidiEvent::TranspositionOf(const CMidiInstrument* instrument) {
  if (instrument == nullptr || !instrument->HasSpecialTransposition()) return 0;
  return instrument->GetTransposition();
}

bool CMidiEvent::IsMuted(const CMidiInstrument* instrument) { return instrument != nullptr && instrument->GetMute(); }

void CMidiEvent::AssignInstrument(CMidiInstrument* instrument) {
  if (instrument == m_pInstrument) return;
  // The track counts the instruments its events play with; notes count
  // apart.
  CMidiTrack* track = GetMeasure() == nullptr ? nullptr : GetTrack();
  bool note = CMidiTrackEvent::GetStatus() == 0x90;
  if (track != nullptr && m_pInstrument != nullptr) {
    if (note)
      track->DecNoteUsage(m_pInstrument);
    else
      track->DecUsage(m_pInstrument);
  }
  m_pInstrument = instrument;
  if (track != nullptr && instrument != nullptr) {
    if (note)
      track->IncNoteUsage(instrument);
    else
      track->IncUsage(instrument);
  }
}

void CMidiEvent::SetInstrument(CMidiInstrument* instrument) {
  if (instrument == m_pInstrument) return;
  AssignInstrument(instrument);
}

int CMidiEvent::GetVoiceOrChannel() const {
  if (auto* chunk = dynamic_cast<CChunk*>(GetCorrespondingScoreObject()))
    if (chunk->GetVoice() >= 0 && chunk->GetVoice() < 4) return chunk->GetVoice();
  return m_pInstrument == nullptr ? -1 : m_pInstrument->GetChannel();
}

void CMidiEvent::OpChangeVoice(CScoreOperator* op, int voice) {
  CScoreSyncObject* twin = GetCorrespondingScoreObject();
  if (auto* duration = dynamic_cast<CDurationChunk*>(twin))
    duration->SetPermanentVoice(op, voice);
  else if (auto* chunk = dynamic_cast<CChunk*>(twin))
    chunk->ChangeVoice(op, voice);
}

void CMidiEvent::OpChangeChannel(CScoreOperator*, int) {}

void CMidiEvent::OpChangeInstrument(CScoreOperator*, CMidiInstrument*) {}

int CMidiEvent::GetStatus(int) const {
  unsigned int status = static_cast<unsigned int>(CMidiTrackEvent::GetStatus()) & 0xF0;
  if (m_pInstrument == nullptr) return static_cast<int>(status);
  status |= static_cast<unsigned int>(ChannelOf(m_pInstrument));
  status |= static_cast<unsigned int>(m_pInstrument->GetDevice()) << 24;
  return static_cast<int>(status);
}

bool CMidiEvent::WriteByte(CMidiFileHelper* buffer, unsigned long byte) {
  return buffer->SpaceAfterPointer(1) && buffer->WriteByte(static_cast<unsigned char>(byte & 0xFF));
}

bool CMidiEvent::Write(CMidiFileHelper* buffer, MidiTimeType) {
  for (int i = 1; i <= GetNumMessages(); ++i) {
    if (i > 1 && !(buffer->SpaceAfterPointer(1) && buffer->WriteVariableLength(0))) return false;
    unsigned long message = GetShortMessage(i);
    if (!WriteByte(buffer, message) || !WriteByte(buffer, message >> 8) || !WriteByte(buffer, message >> 16))
      return false;
  }
  return true;
}

CString CMidiEvent::GetParamString(int index, MidiTimeType type) const {
  if (index == 1) {
    CString text;
    text.Format("%d", GetVoiceOrChannel() + 1);
    return text;
  }
  return CMidiTrackEvent::GetParamString(index, type);
}

bool CMidiEvent::OpRemove(CScoreOperator* op) {
  OpChangeInstrument(op, nullptr);
  return CMidiTrackEvent::OpRemove(op);
}
