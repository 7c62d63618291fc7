/*
 * Collects the measurements of one character picture into a single vector and writes them as
 * tab-separated text for training. A picture has to be set and CalculateFeatures run before
 * CreateFeaturesVector or PrintFeatures, since those two read the stored results of the feature
 * families. The range table, the vector and the header line each spell out the same order of
 * values, so a change to one has to be made in all three.
 */
#include "recognition/ocr/CFeatures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/MyRound.h"

namespace {

const int kPeripheralGroup = 8;
const int kGrid = 4;
const char* const kDirectionNames[4] = {"NS", "WE", "NE", "NW"};

struct RangeTable {
  int values[CFeatures::kCount];
  RangeTable() {
    // Filled by position: 1 aspect, 4 maxima and 16 x 4 cell means reach index 69, percentages
    // fill up to 116, the transition totals take 117 and 118, and the last 64 are peripherals and
    // projections.
    const int dm[4] = {64, 64, 91, 91};
    int i = 0;
    values[i++] = 99;
    for (int d = 0; d < 4; ++d) values[i++] = dm[d];
    for (int c = 0; c < 16; ++c)
      for (int d = 0; d < 4; ++d) values[i++] = dm[d];
    while (i < 117) values[i++] = 100;
    values[i++] = 2048;
    values[i++] = 2048;
    while (i < CFeatures::kCount) values[i++] = 64;
  }
};

const RangeTable kRanges;

// The name of the folder holding the file named by path: the text between
// the last two separators ("/" or "\").
std::string FolderName(const std::string& path) {
  size_t last = path.find_last_of("/\\");
  // Without a folder part the name is empty. The test for 0 also keeps last - 1 below from
  // wrapping around.
  if (last == std::string::npos || last == 0) return std::string();
  size_t before = path.find_last_of("/\\", last - 1);
  // In "data/A/001.png" the separators are at 4 and 6, which gives "A"; with "A/001.png" the name
  // starts at 0.
  size_t start = before == std::string::npos ? 0 : before + 1;
  return path.substr(start, last - start);
}

}  // namespace

const int* CFeatures::tnorm() { return kRanges.values; }

CFeatures::CFeatures() : m_picture(nullptr), m_divide(4), m_count(kCount) {}

void CFeatures::CalculateFeatures(bool) {
  // Without a picture the results of the last calculation stay.
  if (!m_picture) return;
  m_vertical.GetVerticalProjection(m_picture, m_divide);
  m_horizontal.GetHorizontalProjection(m_picture, m_divide);
  m_north.GetPeripheralN(m_picture, kPeripheralGroup);
  m_south.GetPeripheralS(m_picture, kPeripheralGroup);
  m_west.GetPeripheralW(m_picture, kPeripheralGroup);
  m_east.GetPeripheralE(m_picture, kPeripheralGroup);
  m_directions.SetPictureInterface(m_picture, false);
  m_verticalTransitions.GetVerticalTransitions(m_picture);
  m_horizontalTransitions.GetHorizontalTransitions(m_picture);
  m_density.GetDensinity(m_picture, kGrid);
}

void CFeatures::CreateFeaturesVector(int count, CVector& v, int& width, int& height) {
  count = std::min(count, kCount);
  // Starts at zero, so places that a shorter peripheral or projection does not fill hold 0.
  double f[kCount] = {};
  int i = 0;
  // 0: the raw box's aspect, read with the normalisation switched off.
  width = height = 0;
  if (m_picture) {
    // Null for a picture of another kind, which is then measured as it is.
    auto* normalized = dynamic_cast<CNormalizedPictureInterface*>(m_picture);
    if (normalized) normalized->SetNormalized(false);
    width = m_picture->GetWidth();
    height = m_picture->GetHeight();
    if (normalized) normalized->SetNormalized(true);
  }
  double r = width < 1 ? height : static_cast<double>(height) / width;
  // Ten times height over width, cut to a whole number: 7 wide and 10 high gives 14. The cap at
  // 1e9 keeps the conversion within range, and results from 100 up become 99.
  double prop = static_cast<double>(static_cast<long long>(std::min(10 * r, 1e9)));
  f[i++] = prop >= 100 ? 99 : prop;
  double four[4];
  m_directions.GetMax(four);
  for (double x : four) f[i++] = my_round(x);
  // Cells go column by column: column 1, row 2, direction WE lands at 5 + 16 + 8 + 1 = 30, the
  // value that the header calls DA_WE23.
  for (int cx = 0; cx < kGrid; ++cx)
    for (int cy = 0; cy < kGrid; ++cy) {
      m_directions.GetAvgDirection(cx, cy, kGrid, four, m_picture);
      for (double x : four) f[i++] = my_round(x);
    }
  for (int s = 0; s < kGrid; ++s) {
    m_directions.GetProportionFromHorizontalStripes(s, kGrid, four);
    for (double x : four) f[i++] = my_round(100 * x);
  }
  for (int s = 0; s < kGrid; ++s) {
    m_directions.GetProportionFromVerticalStripes(s, kGrid, four);
    for (double x : four) f[i++] = my_round(100 * x);
  }
  // Unlike the direction cells, these go row by row, as CDensinity numbers them.
  for (int g = 0; g < kGrid * kGrid; ++g) f[i++] = my_round(100 * m_density.GetDensinity(g));
  f[i++] = m_horizontalTransitions.GetHorizontalTransition();
  f[i++] = m_verticalTransitions.GetVerticalTransition();
  // The loops take their lengths from the north peripheral and the vertical
  // projection (equal to the others' on the square grid).
  int np = std::min(m_north.GetSize(), 8), nq = std::min(m_vertical.GetSize(), 16);
  const CPeripheral* peripherals[4] = {&m_north, &m_south, &m_west, &m_east};
  for (const CPeripheral* p : peripherals) {
    for (int g = 0; g < np; ++g) f[i + g] = p->GetPeripheral(g);
    // Advances by the full 8 even when fewer values were written, so that later features keep
    // their index.
    i += 8;
  }
  for (int g = 0; g < nq; ++g) f[i + g] = m_vertical.GetProjection(g);
  i += 16;
  for (int g = 0; g < nq; ++g) f[i + g] = m_horizontal.GetProjection(g);
  for (int k = 0; k < count; ++k) v.SetA(k, f[k]);
}

// These are the two sizes from which CreateFeaturesVector takes its loop lengths for all
// peripherals and projections.
void CFeatures::SetSizes(int p, int q) {
  m_north.SetSize(p);
  m_vertical.SetSize(q);
}

void CFeatures::CreateZernikeVector(CVector&) {
  if (!m_picture) return;
  // The results stay in m_moments and are read through GetMoments.
  m_moments.SetPictureInterface(m_picture);
  m_moments.CalculateZernike();
}

// The names must follow the order of CreateFeaturesVector; after the leading columns there are 183
// of them.
std::string CFeatures::HeaderLine(bool kind) {
  std::ostringstream line;
  line << "File\tClass\t";
  if (kind) line << "Kind\t";
  line << "Prop\t";
  for (const char* d : kDirectionNames) line << "DM_" << d << '\t';
  for (int i = 1; i <= kGrid; ++i)
    for (int j = 1; j <= kGrid; ++j)
      for (const char* d : kDirectionNames) line << "DA_" << d << i << j << '\t';
  for (const char* stripes : {"SPH_", "SPV_"})
    for (int s = 0; s < kGrid; ++s)
      for (const char* d : kDirectionNames) line << stripes << d << s << '\t';
  for (int g = 0; g < 16; ++g) line << 'D' << g << '\t';
  line << "TH\tTV\t";
  for (const char* p : {"P_N", "P_S", "P_W", "P_E"})
    for (int k = 0; k < 64; k += kPeripheralGroup) line << p << k << '\t';
  for (const char* h : {"HV", "HH"})
    for (int g = 0; g < 16; ++g) line << h << g << '\t';
  line << '\n';
  return line.str();
}

bool CFeatures::PrintHeaders(const char* file) {
  if (!file) return false;
  std::ofstream out(file, std::ios::out | std::ios::trunc);
  out << HeaderLine(false);
  return static_cast<bool>(out);
}

bool CFeatures::PrintFeatures(const char* dumpPath, const char* path, int withHeaders) {
  if (!dumpPath || !path) return false;
  CVector v(kCount);
  int w = 0, h = 0;
  CreateFeaturesVector(kCount, v, w, h);
  // Appends, so repeated calls build one table; withHeaders belongs to the first call only.
  std::ofstream out(dumpPath, std::ios::out | std::ios::app);
  if (withHeaders) out << HeaderLine(false);
  out << path << '\t' << FolderName(path) << '\t' << v;
  return static_cast<bool>(out);
}

std::ostream& operator<<(std::ostream& out, CFeatures&) { return out << CFeatures::HeaderLine(true); }
