/*
 * Replaces one verse's syllable on a vertical event and keeps both the old and the new syllable by
 * value, so the inverse swaps them without asking the event.
 */
#include "score-model/atoms/COpVeLyric.h"

#include "score-model/elements/CVerticalEventChunk.h"

// A null event gives a default old syllable and an atom whose Execute returns false.
COpVeLyric::COpVeLyric(CVerticalEventChunk* event, int verse, const CLyricSyllabe& syllable)
    : m_nVerse(verse), m_New(syllable), m_Old(event != nullptr ? event->GetLyric(verse) : CLyricSyllabe()) {
  SetEventPath(event);
}

COpVeLyric::COpVeLyric(const COpVeLyric& inverseOf, bool)
    : m_nVerse(inverseOf.m_nVerse), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  CopyTargetOf(inverseOf);
}

bool COpVeLyric::Execute() {
  CVerticalEventChunk* event = ResolveEvent();
  return event != nullptr && event->SetLyricLineDirect(m_New, m_nVerse);
}

COperation* COpVeLyric::CreateInverted() { return new COpVeLyric(*this, true); }
