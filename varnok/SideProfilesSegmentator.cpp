/*
 * Proposes columns at which to cut off the character at the right end of a box, by comparing the
 * box with stored prototype characters. run ranks every pair of start row and prototype record by
 * the right profile alone, funkcja scores the best of them on the other three sides and finds a
 * cut column, and createCutLines turns the ranked candidates into typed lines. The shared
 * candidate list is sorted before each of the last two steps, and both depend on that order.
 */
#include "varnok/SideProfilesSegmentator.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <stdexcept>

namespace varnok {
namespace detail {

bool SideProfilesWrapper::OverallNormalizedComparator::operator()(const SideProfilesWrapper& a,
                                                                   const SideProfilesWrapper& b) const {
  // Candidates with an invalid norm rank behind the valid ones and equal to each other;
  // createCutLines depends on this when it stops at the first invalid one.
  const bool aInvalid = a.hasInvalidNorm(), bInvalid = b.hasInvalidNorm();
  if (aInvalid || bInvalid) return !aInvalid && bInvalid;
  // Each norm can be as large as an int, so the sums are formed in 64 bits.
  const int64_t aSum = int64_t(a.norms[SideProfiles::Left]) + a.norms[SideProfiles::Right] +
                       (int64_t(a.norms[SideProfiles::Up]) + a.norms[SideProfiles::Down]) * b.getPrototypeWidth();
  const int64_t bSum = int64_t(b.norms[SideProfiles::Left]) + b.norms[SideProfiles::Right] +
                       (int64_t(b.norms[SideProfiles::Up]) + b.norms[SideProfiles::Down]) * a.getPrototypeWidth();
  return aSum < bSum;
}

}  // namespace detail

namespace {

constexpr size_t kScored = 50;

using detail::SideProfiles;

}  // namespace

SideProfilesSegmentator::SideProfilesSegmentator(std::shared_ptr<Image> image, Rect* box, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter), m_box(box), m_cutLines(new CutLines) {
  loadNets();
}

SideProfilesSegmentator::~SideProfilesSegmentator() = default;

// Adds to the list, so a second call would double the candidates. clear leaves the prototypes
// alone, and run hands pointers to them to the candidates.
void SideProfilesSegmentator::loadNets() {
  m_prototypes.emplace_back(new TimesPrototype);
  m_prototypes.back()->load();
}

void SideProfilesSegmentator::clear() {
  m_wrappers.clear();
  m_cutLines.reset(new CutLines);
}

bool SideProfilesSegmentator::run() {
  clear();
  // The profiles read the box's pixels: a box reaching outside the image
  // is refused before any is read.
  if (!m_box || m_box->width <= 0 || m_box->height <= 0 || !m_image->contains(m_box->x, m_box->y) ||
      !m_image->contains(m_box->right(), m_box->bottom()))
    throw std::out_of_range("segmentation box missing, empty or outside the image");
  const Rect box = *m_box;
  SideProfiles::Profile boxProfile;
  SideProfiles::rightProfile(*m_image, box, boxProfile);
  const int h = static_cast<int>(boxProfile.size());
  // Candidates share the last row and differ in the first, which stays in the upper half: a box of
  // 20 rows tries starts 0 to 9. A box of one row yields none.
  for (int i = 0; i < h / 2; ++i) {
    const SideProfiles::Profile partial(boxProfile.begin() + i, boxProfile.end());
    // The prototype characters have a few lengths only: the candidate's
    // profile is stretched once to each.
    std::map<int, SideProfiles::Profile> stretchedTo;
    for (const auto& prototype : m_prototypes) {
      const auto& records = prototype->getRecords();
      for (size_t k = 0; k < records.size(); ++k) {
        const SideProfiles::Profile& t = records[k].profiles[SideProfiles::Right];
        const int length = static_cast<int>(t.size());
        auto stretched = stretchedTo.find(length);
        if (stretched == stretchedTo.end()) {
          stretched = stretchedTo.emplace(length, SideProfiles::Profile()).first;
          SideProfiles::scaleProfile(partial, length, stretched->second);
        }
        detail::SideProfilesWrapper w(prototype.get(), static_cast<int>(k), std::make_pair(i, h - 1));
        w.norms[SideProfiles::Right] = SideProfiles::norm(t, stretched->second);
        m_wrappers.push_back(w);
      }
    }
  }
  std::stable_sort(m_wrappers.begin(), m_wrappers.end(), detail::SideProfilesWrapper::RightProfilesNormComparator());
  funkcja();
  const auto scoredEnd = m_wrappers.begin() + static_cast<std::ptrdiff_t>(std::min(m_wrappers.size(), kScored));
  std::stable_sort(m_wrappers.begin(), scoredEnd, detail::SideProfilesWrapper::OverallNormalizedComparator());
  createCutLines();
  return true;
}

// Scores the best-ranked candidates on their left, top and bottom profiles.
void SideProfilesSegmentator::funkcja() {
  const Rect box = *m_box;
  const size_t count = std::min(m_wrappers.size(), kScored);
  // Candidates of the same rows scaled to the same prototype height share
  // one scaled part.
  std::map<std::tuple<int, int, int>, std::unique_ptr<Image>> scaledParts;
  for (size_t n = 0; n < count; ++n) {
    detail::SideProfilesWrapper& w = m_wrappers[n];
    const SideProfiles& record = w.getSideProfiles();
    const int pW = w.getPrototypeWidth(), pH = w.getPrototypeHeight();
    const int r = getNeighbourhoodRadius(pW);
    // These marks stay when the candidate is skipped below, because it has no usable size or no
    // start column to try.
    w.norms[SideProfiles::Left] = w.norms[SideProfiles::Up] = w.norms[SideProfiles::Down] =
        detail::SideProfilesWrapper::kNotComputed;
    // A prototype character without rows or columns cannot be compared.
    if (pW <= 0 || pH <= 0) continue;
    const int candidateHeight = w.rows.second - w.rows.first + 1;
    std::unique_ptr<Image>& scaled = scaledParts[std::make_tuple(w.rows.first, w.rows.second, pH)];
    if (!scaled) {
      std::unique_ptr<Image> part(m_image->getSubImage(box.x, box.y + w.rows.first, box.width, candidateHeight));
      scaled.reset(part->scaleToHeight(pH));
    }
    const int W = scaled->getWidth();
    // The character is expected at the right end of the part, so its left edge is sought r columns
    // around W - pW. W = 40, pW = 12 and r = 3 try x from 25 to 31.
    const int start = std::max(W - pW - r, 0), end = std::min(W - pW + r + 1, W);
    if (start >= end) continue;
    int64_t best = INT64_MAX;
    for (int x = start; x < end; ++x) {
      std::unique_ptr<Image> columns(scaled->getSubImage(x, 0, W - x, scaled->getHeight()));
      std::unique_ptr<Image> fitted(columns->scale(pW, pH, Image::IgnoreAspectRatio));
      // Scaling can bring grey values, and profile takes only 255 as background.
      std::unique_ptr<Image> bw(fitted->threshold(128));
      const Rect whole(0, 0, bw->getWidth(), bw->getHeight());
      int norms[3];
      const SideProfiles::Side sides[3] = {SideProfiles::Left, SideProfiles::Up, SideProfiles::Down};
      for (int s = 0; s < 3; ++s) {
        SideProfiles::Profile p;
        SideProfiles::profile(*bw, whole, sides[s], p);
        norms[s] = SideProfiles::norm(record.profiles[sides[s]], p);
      }
      const int64_t sum = int64_t(norms[0]) + norms[1] + norms[2];
      if (sum < best) {
        best = sum;
        for (int s = 0; s < 3; ++s) w.norms[sides[s]] = norms[s];
        w.cut.x1 = w.cut.x2 = W - x;
      }
    }
    // The cut is a distance from the right edge in scaled pixels and is brought back to page size:
    // with 30 rows scaled to 20, 11 becomes 16.5 and rounds to 17. In a box at x = 100 of width 50
    // that is column 133.
    const float s = static_cast<float>(candidateHeight) / static_cast<float>(pH);
    int a = static_cast<int>(static_cast<float>(w.cut.x1) * s + 0.5);
    int b = static_cast<int>(static_cast<float>(w.cut.x2) * s + 0.5);
    // A distance of 0 would put the line one column beyond the box.
    if (a == 0) a = b = 1;
    w.cut = Line(box.x + box.width - a, box.y, box.x + box.width - b, box.y + box.height - 1);
  }
}

void SideProfilesSegmentator::createCutLines() {
  for (const detail::SideProfilesWrapper& w : m_wrappers) {
    // Lines keep the ranking, and candidates from the first invalid one onwards give none.
    if (w.hasInvalidNorm()) break;
    CutLine c;
    c.line = w.cut;
    c.type = w.getSideProfiles().type;
    m_cutLines->push_back(c);
  }
}

}  // namespace varnok
