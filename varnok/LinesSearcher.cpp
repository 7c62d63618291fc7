/*
 * Levels a page by its darkest row. The searcher counts the dark pixels of single rows, climbs
 * from a row to a nearby peak of these counts, and repeats this on a narrow band of the image
 * turned by small angles, keeping the angle with the highest count. LevellingTask supplies the
 * starting row and applies the angle found to the whole page. The angle and line sum are kept in
 * the searcher, so they are read after the search.
 */
#include "varnok/LinesSearcher.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "varnok/LevellingTask.h"

namespace varnok {

namespace {
constexpr unsigned kDark = 128;
constexpr double kLargestAngle = 1.5;
constexpr float kAngleStep = 0.05f;
}  // namespace

unsigned LinesSearcher::computeScanlineSum(int row, unsigned threshold) const {
  // Answering 0 here lets the climbs and the probes two rows away run past the image's edges
  // without reading outside it.
  if (row < 0 || row >= m_image.getHeight()) return 0;
  unsigned sum = 0;
  const unsigned char* samples = m_image.data(0, row, 0);
  for (int x = 0; x < m_image.getWidth(); ++x) sum += samples[x] <= threshold ? 1u : 0u;
  return sum;
}

int LinesSearcher::findLineCenterUp(int row, unsigned& sum) const {
  while (row - 1 >= 0) {
    const unsigned above = computeScanlineSum(row - 1, kDark);
    // Equal sums do not stop the climb, so on a plateau it ends at the far edge: going up through
    // sums 50, 80, 80, 60 it stops on the second 80.
    if (above < sum) break;
    --row;
    sum = above;
  }
  return row;
}

int LinesSearcher::findLineCenterDown(int row, unsigned& sum) const {
  while (row + 1 < m_image.getHeight()) {
    const unsigned below = computeScanlineSum(row + 1, kDark);
    if (below < sum) break;
    ++row;
    sum = below;
  }
  return row;
}

int LinesSearcher::findLineCenterBoth(int row, unsigned& sum) const {
  unsigned downSum = sum, upSum = sum;
  const int down = findLineCenterDown(row, downSum);
  const int up = findLineCenterUp(row, upSum);
  if (upSum > downSum) {
    sum = upSum;
    return up;
  }
  sum = downSum;
  return down;
}

int LinesSearcher::findLineCenter(int row) {
  unsigned s0 = computeScanlineSum(row, kDark);
  if (isLine(row, s0)) {
    const int centre = findLineCenterBoth(row, s0);
    m_lineSum = s0;
    return centre;
  }
  // Nearer rows are probed first, and the lower before the upper. From a hit the climb only leads
  // away from the starting row, because the rows in between have just failed the test.
  for (int i = 1; i <= 2; ++i) {
    unsigned s = computeScanlineSum(row + i, kDark);
    if (isLine(row + i, s)) {
      const int centre = findLineCenterDown(row + i, s);
      m_lineSum = s;
      return centre;
    }
    s = computeScanlineSum(row - i, kDark);
    if (isLine(row - i, s)) {
      const int centre = findLineCenterUp(row - i, s);
      m_lineSum = s;
      return centre;
    }
  }
  m_lineSum = std::max({s0, computeScanlineSum(row + 2, kDark), computeScanlineSum(row - 2, kDark)});
  return -1;
}

std::shared_ptr<Image> LinesSearcher::computeSubimageRotatableByAngle(const Image& image, double angle,
                                                                      Point& point) {
  const int width = image.getWidth(), height = image.getHeight();
  // The farther side edge decides how many rows a tilted line can cross. With a width of 1000, the
  // point at x 500 and 1.5 degrees, tan gives about 13.09, cut to 13, so the band has 27 rows
  // unless the image ends sooner.
  const int d = std::max(point.x, width - point.x);
  const int dy = int(unsigned(std::tan(std::fabs(angle) * M_PI / 180.0) * d));
  const int top = std::max(point.y - dy, 0);
  const int bottomMargin = std::max(height - point.y - dy - 1, 0);
  std::shared_ptr<Image> band(image.getSubImage(0, top, width, height - top - bottomMargin));
  point.y -= top;
  return band;
}

int LinesSearcher::findLineCenterAndLevel(const Point& point) {
  Point q = point;
  std::shared_ptr<Image> band = computeSubimageRotatableByAngle(m_image, kLargestAngle, q);
  if (band->isNull()) return -1;  // the point lies outside the image's rows
  const int top = point.y - q.y;
  float bestAngle = 0.0f;
  int bestCentre = -1;
  unsigned bestSum = 0;
  bool any = false;
  // The angle accumulates in single precision, as the steps are counted.
  for (float angle = -float(kLargestAngle); angle <= float(kLargestAngle); angle += kAngleStep) {
    std::unique_ptr<Image> rotated(band->rotate(q, angle));
    LinesSearcher searcher(*rotated);
    const int centre = searcher.findLineCenter(q.y);
    // Equal sums keep the earlier, smaller angle.
    if (!any || searcher.getLineSum() > bestSum) {
      any = true;
      bestAngle = angle;
      bestCentre = centre;
      bestSum = searcher.getLineSum();
    }
  }
  // On failure the angle and line sum keep their earlier values, so the result has to be checked
  // before they are read.
  if (bestCentre == -1) return -1;
  m_angle = bestAngle;
  m_lineSum = bestSum;
  return bestCentre + top;
}

LevellingTask::LevellingTask(std::shared_ptr<Image> image, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter) {}

LevellingTask::~LevellingTask() = default;

bool LevellingTask::run() {
  const Image& page = *m_image;
  if (page.getHeight() <= 0 || page.getWidth() <= 0) return false;
  LinesSearcher searcher(page);
  std::vector<unsigned> sums(size_t(page.getHeight()));
  for (int y = 0; y < page.getHeight(); ++y) sums[size_t(y)] = searcher.computeScanlineSum(y, kDark);
  // The darkest row; among equal sums the first.
  const int y0 = int(std::max_element(sums.begin(), sums.end()) - sums.begin());
  const Point centre(page.getWidth() / 2, y0);
  if (searcher.findLineCenterAndLevel(centre) == -1) return false;
  // The page turns about the same point around which the angles were tried, so the angle found
  // fits it.
  levelledImage.reset(page.rotate(centre, searcher.getAngle()));
  return true;
}

}  // namespace varnok
