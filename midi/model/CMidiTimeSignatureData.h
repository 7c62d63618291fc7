// The four values of a bar's meter as a MIDI time-signature message carries
// them: numerator, denominator (the note value itself, 4 = quarter), clocks
// per click and thirty-seconds per quarter.
#pragma once

struct CMidiTimeSignatureData {
  int m_nNumerator = 4;
  int m_nDenominator = 4;
  int m_nClocks = 120;
  int m_nThirtySeconds = 8;

  bool operator==(const CMidiTimeSignatureData&) const = default;
};
