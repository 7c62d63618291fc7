/*
 * Turns event spacing into note values by measuring both as percentages of the measure. The
 * expected duration comes first, since the table of values divides by it; the stems are then
 * listed with their start and end, and a running sum of chosen shares picks a value for each. The
 * cheapest fit is finally written to the stems. The lists of stems and fits are not emptied
 * between runs.
 */
#include "score-model/structure/CGuessTABDuration.h"

#include <algorithm>
#include <cmath>

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

namespace {
constexpr int kMeasureWidth = 32768;  // logical positions across a measure
}

void CGuessTABDuration::CalculateForMeasure(CMeasure* measure) {
  if (measure == nullptr) return;
  m_nDestDuration = CalcDestMeasureDuration(measure->GetSystem());
  // Every value would be an unbounded share of a measure of no length.
  if (m_nDestDuration == 0) return;
  GenerateInfo();
  GenerateMeasureStructure(measure);
  GenerateFitFast();
  ApplyBestFit();
}

unsigned int CGuessTABDuration::__RoundDuration(unsigned long d) {
  const unsigned long u = static_cast<unsigned long>(CDurationChunk::GetLogTimeDur(QVF_EIGHTH, 0));
  // Rounds to the nearest eighth, halves upward: if an eighth were 100 units, 149 would give 100,
  // 150 would give 200 and 49 would give 0.
  return static_cast<unsigned int>(u * ((d + u / 2) / u));
}

void CGuessTABDuration::__AddDurToList(std::list<CPoint>& votes, unsigned long d) {
  for (CPoint& p : votes)
    if (static_cast<unsigned long>(static_cast<unsigned int>(p.x)) == d) {
      ++p.y;
      return;
    }
  votes.push_back(CPoint(static_cast<int>(d), 1));
}

unsigned int CGuessTABDuration::CalcDestMeasureDuration(CSystem* system) {
  const unsigned int whole = static_cast<unsigned int>(CDurationChunk::GetLogTimeDur(QVF_WHOLE, 0));
  if (system == nullptr) return whole;
  std::list<CPoint> votes;
  for (int i = 0; i < system->GetNumOfMeasures(); ++i) {
    CMeasure* m = system->GetMeasureRef(i);
    if (m == nullptr || m->IsTabulatureMeasure() || !m->IsShown() || m->GetTimeLength() == 0) continue;
    __AddDurToList(votes, __RoundDuration(m->GetTimeLength()));
  }
  // The signature's duration votes unrounded, so it joins an existing entry only when exactly
  // equal to it.
  if (CTimeSignatureChunk* signature = system->GetTimeSignature())
    __AddDurToList(votes, signature->GetTimeDuration());
  else if (votes.empty())
    votes.push_back(CPoint(static_cast<int>(whole), 0));
  unsigned int best = whole;
  int bestVotes = 0;
  for (const CPoint& p : votes)
    if (p.y > bestVotes) {
      best = static_cast<unsigned int>(p.x);
      bestVotes = p.y;
    }
  return best;
}

void CGuessTABDuration::GenerateInfo() {
  m_Info.clear();
  // Runs from short to long, undotted before dotted: the tie rule in GenerateFitFast and the
  // search in GenerateFit both rely on ascending lengths.
  for (int code = QVF_HUNDRED_TWENTY_EIGHTH; code >= QVF_BREVE; --code)
    for (int dots = 0; dots <= 1; ++dots) {
      DurationInfo info;
      info.code = static_cast<QVF_DURATION>(code);
      info.dots = dots;
      info.length = static_cast<unsigned int>(CDurationChunk::GetLogTimeDur(info.code, dots));
      info.percent = static_cast<double>(info.length) * 100.0 / m_nDestDuration;
      m_Info.push_back(info);
    }
}

void CGuessTABDuration::GenerateMeasureStructure(CMeasure* measure) {
  const unsigned long vert = CVerticalEventChunk::kType;
  CMeasureChunk* first = measure->GetNextChunk(nullptr, vert);
  if (first == nullptr) return;
  const int p0 = first->GetLogicalPos();
  // At least 1, so a first event at the right edge does not lead to a division by zero.
  const double span = std::max(kMeasureWidth - p0, 1);
  for (CMeasureChunk* c = first; c != nullptr; c = measure->GetNextChunk(c, vert)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    CDurationChunk* stem = event->GetStem(0);
    if (stem == nullptr) continue;
    m_Structure.push_back(MeasureStructChunk{(c->GetLogicalPos() - p0) * 100 / span, 0.0, stem});
  }
  if (m_Structure.empty()) return;
  auto it = m_Structure.rbegin();
  it->end = it->start >= 100 ? it->start : 100;
  // Walks backwards, giving each stem the start of the one after it: starts 0, 25 and 50 get ends
  // 25, 50 and 100.
  for (double next = it->start; ++it != m_Structure.rend(); next = it->start) it->end = next;
}

void CGuessTABDuration::GenerateFitFast() {
  double c = 0;
  Fit fit;
  for (const MeasureStructChunk& element : m_Structure) {
    const DurationInfo* chosen = &m_Info.front();
    double best = 2147483647.0;
    // The sum c carries earlier rounding. In a measure one whole note long, ends 33 and 50 give a
    // dotted quarter (37.5), then an eighth (12.5) to reach 50, although the second gap of 17
    // alone is nearer a dotted eighth (18.75).
    for (const DurationInfo& info : m_Info) {
      const double distance = std::fabs(c + info.percent - element.end);
      // On an equal distance the later (longer) value wins.
      if (distance <= best) {
        best = distance;
        chosen = &info;
      }
    }
    fit.chunks.push_back(FitChunk{element.chunk, chosen->code, chosen->dots});
    c += chosen->percent;
  }
  m_Fits.push_back(fit);
}

void CGuessTABDuration::GenerateFit(Fit fit, std::list<MeasureStructChunk>::const_iterator element, double c) {
  // Costs never shrink along a branch, so one that has reached the best complete cost cannot beat
  // it.
  if (fit.cost >= m_dBestCost) return;
  if (element == m_Structure.end()) {
    m_Fits.push_back(fit);
    m_dBestCost = std::min(m_dBestCost, fit.cost);
    return;
  }
  fit.cost += std::fabs(element->start - c);
  auto k = std::find_if(m_Info.begin(), m_Info.end(),
                        [&](const DurationInfo& info) { return c + info.percent > element->end; });
  auto next = std::next(element);
  // k is the first value to overshoot the stem's end, and the one before it does not. If even the
  // longest falls short, only the lower is tried; if the shortest overshoots, only the upper.
  if (k != m_Info.end()) {
    Fit above = fit;
    above.chunks.push_back(FitChunk{element->chunk, k->code, k->dots});
    GenerateFit(above, next, c + k->percent);
  }
  if (k != m_Info.begin() && !m_Info.empty()) {
    auto below = std::prev(k);
    Fit under = fit;
    under.chunks.push_back(FitChunk{element->chunk, below->code, below->dots});
    GenerateFit(under, next, c + below->percent);
  }
}

void CGuessTABDuration::ApplyBestFit() {
  const Fit* best = nullptr;
  for (const Fit& fit : m_Fits)
    if (best == nullptr || fit.cost < best->cost) best = &fit;
  if (best == nullptr) return;
  for (const FitChunk& chunk : best->chunks) {
    chunk.chunk->SetDurationDirect(chunk.code);
    chunk.chunk->SetNumDotsDirect(chunk.dots);
  }
}
