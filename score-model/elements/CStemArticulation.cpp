/*
 * Keeps a stem's marks as signed bytes, so that for the sided marks one byte tells both presence
 * and side. The top and bottom methods walk the first seven bytes as one run, which ties them to
 * the order of the enum. Apply turns an articulation type into byte values; CStemChunk calls it on
 * a copy and passes that copy to an operation.
 */
#include "score-model/elements/CStemArticulation.h"

#include <algorithm>

#include "services/CGProperties.h"

CStemArticulation::CStemArticulation() : m_Bytes{} {
  // A setting above 127 turns negative in the byte, 200 becoming -56; CStemChunk::GetParam reads
  // it back as unsigned and gets 200.
  m_Bytes[kStaccatoPercent] = static_cast<signed char>(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_STACCATO_PERCENT));
  m_Bytes[kTenutoPercent] = static_cast<signed char>(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_TENUTO_PERCENT));
  m_Bytes[kAccentPercent] = static_cast<signed char>(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_ACCENT_PERCENT));
}

bool CStemArticulation::HasTopArticulation() const {
  for (int i = kStaccato; i <= kInvertedMordent; ++i)
    if (m_Bytes[i] < 0) return true;
  return m_Bytes[kBowing] < 0 || m_Bytes[kSforzando] != 0;
}

bool CStemArticulation::HasBottomArticulation() const {
  for (int i = kStaccato; i <= kInvertedMordent; ++i)
    if (m_Bytes[i] > 0) return true;
  return false;
}

void CStemArticulation::RemoveTopArticulation() {
  for (int i = kStaccato; i <= kInvertedMordent; ++i)
    if (m_Bytes[i] < 0) m_Bytes[i] = 0;
  m_Bytes[kBowing] = 0;
  m_Bytes[kSforzando] = 0;
}

void CStemArticulation::RemoveBottomArticulation() {
  for (int i = kStaccato; i <= kInvertedMordent; ++i)
    if (m_Bytes[i] > 0) m_Bytes[i] = 0;
}

void CStemArticulation::Apply(ArticulationType type, bool above) {
  const signed char side = above ? -1 : 1;
  // The three ornaments exclude one another, and the accidentals go with the one replaced.
  // Clearing must come first, because the byte to keep is among those cleared.
  auto ornament = [&](int keep) {
    for (int i : {static_cast<int>(kTurn), static_cast<int>(kMordent), static_cast<int>(kInvertedMordent)})
      m_Bytes[i] = 0;
    m_Bytes[kUpperAccidental] = 0;
    m_Bytes[kLowerAccidental] = 0;
    m_Bytes[keep] = side;
  };
  switch (type) {
    case ARTIC_STACCATO: m_Bytes[kStaccato] = side; break;
    case ARTIC_TENUTO: m_Bytes[kTenuto] = side; break;
    case ARTIC_ACCENT: m_Bytes[kAccent] = side; break;
    case ARTIC_STRONG_ACCENT: m_Bytes[kStrongAccent] = side; break;
    case ARTIC_TREMOLO_1:
    case ARTIC_TREMOLO_1 + 1:
    case ARTIC_TREMOLO_1 + 2:
    // The type gives the stroke count: 5 - 5 + 1 is 1, and 8 - 5 + 1 is 4.
    case ARTIC_TREMOLO_4: m_Bytes[kTremolo] = static_cast<signed char>(type - ARTIC_TREMOLO_1 + 1); break;
    case ARTIC_DOWN_BOW: m_Bytes[kBowing] = -1; break;
    case ARTIC_UP_BOW: m_Bytes[kBowing] = -2; break;
    case ARTIC_SFZ: m_Bytes[kSforzando] = 2; break;
    case ARTIC_SF: m_Bytes[kSforzando] = 1; break;
    case ARTIC_TURN: ornament(kTurn); break;
    case ARTIC_MORDENT: ornament(kMordent); break;
    case ARTIC_INVERTED_MORDENT: ornament(kInvertedMordent); break;
    default: break;
  }
}

bool CStemArticulation::operator==(const CStemArticulation& other) const {
  // The percentages count too, so equal marks with different playback values compare unequal.
  return std::equal(m_Bytes, m_Bytes + kCount, other.m_Bytes);
}
