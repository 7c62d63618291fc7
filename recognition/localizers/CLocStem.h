// A stem of the page model with its noteheads. This holds the fields the
// page model and the managers read; the stem and notehead stages that fill
// them are built with the page stages for stems and noteheads.
#pragma once

#include "framework/foundation/CRect.h"

class CLocPage;

// One notehead of a stem.
class CLocNote {
 public:
  CRect m_notehead{0, 0, 0, 0};
  int m_step = 0;  // staff position: equal steps, the same pitch position
  CRect m_accidental{0, 0, 0, 0};
  unsigned long m_accidentalCode = 0;
  int m_accidentalFlag = 0;
  int m_dots = 0;
  CRect m_dotsRect{0, 0, 0, 0};
};

class CLocStem {
 public:
  static constexpr int kMaxNotes = 16;

  CLocStem() = default;
  CLocStem(const CLocPage* page, bool wholeNote) : m_page(page), m_wholeNote(wholeNote) {}

  int GetNoteCount() const { return m_noteCount; }
  // Note n of 0..15; CLocExc_BadNumNote otherwise.
  CLocNote& GetLocNote(int n);
  const CLocNote& GetLocNote(int n) const;
  // Appends a notehead; CLocExc_NoEmptyNote when the stem holds 16.
  CLocNote& AddNote(const CRect& notehead, int step);

  const CLocPage* m_page = nullptr;
  bool m_duplicate = false;
  bool m_wholeNote = false;
  bool m_inserted = false;
  CRect m_stem{0, 0, 0, 0};
  CRect m_area{0, 0, 0, 0};

 private:
  int m_noteCount = 0;
  CLocNote m_notes[kMaxNotes];
};
