// CQVFSystemReferenceData: what a laid-out line of music computed for one of
// its bars: the columns of the begin zone (clef, key and time signature at
// the start of the line) and of the end zone (the next line's signature
// warnings), as offsets from the bar's left edge in layout units. The line
// keeps one per bar; the measures place their line-start and line-end
// symbols by it when their rectangles are built. A plain record: created
// with its bar and every width 0.
#pragma once

class CSystem;

class CQVFSystemReferenceData {
 public:
  explicit CQVFSystemReferenceData(CSystem* bar = nullptr) : m_pSystem(bar) {}

  CSystem* m_pSystem;     // the bar; not owned
  int m_nZoneStart = 0;   // where the begin zone's contents start
  int m_nClefEnd = 0;     // end of the clefs column
  int m_nKeyEnd = 0;      // end of the key signatures column
  int m_nTimeEnd = 0;     // end of the time signature column
  int m_nBegZone = 0;     // width of the whole begin zone
  int m_nWarningTime = 0;     // end-zone width of the next line's time signature
  int m_nWarningKeysEnd = 0;  // end of the next line's key signatures
  int m_nWarningEnd = 0;      // end of the warnings with the closing gap
  int m_nEndZone = 0;         // width of the whole end zone
};
