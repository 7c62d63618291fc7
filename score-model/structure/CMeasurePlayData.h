// CMeasurePlayData: in which passes of a repeated section a bar sounds. The
// playback order fills one per bar of a section from the bars' volta marks
// and then expands it for the repeats nested inside the section.
#pragma once

class CMeasurePlayData {
 public:
  CMeasurePlayData() { Reset(); }

  // Every pass, no nested repeat.
  void Reset() {
    m_nPassMask = 0xFFFFFFFFu;
    m_nNestedMask = 0;
    m_nNestedCount = 0;
  }

  // Expands the pass mask for the passes that hold nested repeats.
  // sectionMask is the union of the nested-repeat masks of the section's
  // bars, passes the section's pass count. From pass passes - 1 down to pass
  // 0, a pass set in sectionMask becomes a block of w bits (w the nested
  // repeat count, at least 2) whose lowest bit is the pass's old bit and
  // whose other bits are set when the bar lies inside that nested repeat; any
  // other pass stays one bit. Pass 0 ends in the lowest bits; bits shifted
  // past the 32nd are lost.
  void CommitDuplicate(unsigned long sectionMask, int passes);

  unsigned int m_nPassMask;
  unsigned int m_nNestedMask;
  unsigned int m_nNestedCount;
};
