// The chord-diagram search of the notation stages: once per system, above
// the system's first stave, after that stave's bands are set.
#include <algorithm>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"

void CPageNotation::SearchChordDiagrams(PageDescr* page, int staves) {
  for (int s = 0; s < staves; ++s) {
    // A system starts at a stave that the stave above is not joined to, as
    // the page score's systems are made.
    if (s > 0 && (page->stave[s - 1].w[StaveDescr::kConnection] & 4)) continue;
    StaveDescr* neighbours[3] = {s > 0 ? &page->stave[s - 1] : nullptr, &page->stave[s],
                                 s + 1 < staves ? &page->stave[s + 1] : nullptr};
    StaveVCut left{}, middle{}, right{};
    StaveVCut* cuts[3] = {&left, &middle, &right};
    QZRECT rects[4] = {};
    m_owner.SetStaveRectangles(neighbours, cuts, rects);
    // The trace list and the diagram list start empty for every system.
    for (int b : {0, 6}) {
      std::fill(m_traces[b], m_traces[b] + 4, int16_t(0));
      m_traces[b][0] = m_traces[b][1] = 4;
    }
    StaveDescr** triple[3] = {&neighbours[0], &neighbours[1], &neighbours[2]};
    m_owner.GetGuitarFretsInStave(int16_t(s), &triple, &m_traces, rects);
  }
}
