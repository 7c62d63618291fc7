// What the printed-page tests read from a page rendered by pdftoppm: the
// pixels of a binary PPM file, and the staff lines found in them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// An RGB page image.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (!in || magic != "P6" || width <= 0 || height <= 0 || width > 20000 || height > 20000 || maximum != 255)
      return false;
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    return static_cast<size_t>(in.gcount()) == rgb.size();
  }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  int Grey(int x, int y) const {
    const uint8_t* p = At(x, y);
    return (p[0] + p[1] + p[2]) / 3;
  }
  bool Dark(int x, int y) const { return Grey(x, y) < 160; }
  // A pixel whose channels differ markedly: coloured ink.
  bool Coloured(int x, int y) const {
    const uint8_t* p = At(x, y);
    const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
    return hi - lo > 60;
  }
};

// The staves of a page, top to bottom, each as the y of its lines. A staff
// line is a run of rows inked without a break over at least `share` of the
// page's width; lines closer than 1.6 times the smallest gap on the page belong to
// one staff.
// Unbroken runs are asked for where lines of text may stand between the
// staves (lyrics); on tablature the fret numbers break the lines, and any
// ink over the share counts.
// Rows above `from` are not looked at.
inline std::vector<std::vector<int>> FindStaves(const PageImage& page, bool unbroken, double share = 0.4,
                                                int from = 0) {
  std::vector<int> lines;
  int runStart = -1;
  for (int y = std::max(from, 0); y <= page.height; ++y) {
    bool line = false;
    if (y < page.height) {
      // The longest unbroken run of ink in the row: a staff line runs on
      // through its barlines, a line of text does not. Thin lines print
      // grey at a low resolution: any ink counts.
      int run = 0, longest = 0, ink = 0;
      for (int x = 0; x < page.width; ++x) {
        const bool inked = page.Grey(x, y) < 224;
        run = inked ? run + 1 : 0;
        ink += inked ? 1 : 0;
        longest = std::max(longest, unbroken ? run : ink);
      }
      line = longest >= share * page.width;
    }
    if (line && runStart < 0) runStart = y;
    if (!line && runStart >= 0) {
      lines.push_back((runStart + y - 1) / 2);
      runStart = -1;
    }
  }
  std::vector<std::vector<int>> staves;
  if (lines.empty()) return staves;
  int smallest = page.height;
  for (size_t i = 1; i < lines.size(); ++i) smallest = std::min(smallest, lines[i] - lines[i - 1]);
  staves.push_back({lines[0]});
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] - lines[i - 1] <= smallest * 16 / 10)
      staves.back().push_back(lines[i]);
    else
      staves.push_back({lines[i]});
  }
  return staves;
}

// Squares of size x size pixels all in solid ink between the outer lines of
// the staves: a symbol drawn as a blob (a fret number on a black ground).
inline int SolidSquaresOnStaves(const PageImage& page, const std::vector<std::vector<int>>& staves, int size) {
  int count = 0;
  for (const std::vector<int>& staff : staves)
    for (int y = staff.front() + 1; y + size < staff.back(); y += size)
      for (int x = 0; x + size < page.width; x += size) {
        bool solid = true;
        for (int dy = 0; dy < size && solid; ++dy)
          for (int dx = 0; dx < size && solid; ++dx) solid = page.Grey(x + dx, y + dy) < 96;
        count += solid ? 1 : 0;
      }
  return count;
}

// True when a path of white runs from the page's left edge to its right edge
// between rows top and bottom (exclusive), every step of it at least `clear`
// pixels from any ink: the ink above and the ink below it stand apart, though
// their outlines may interleave across the page.
inline bool WhitePathAcross(const PageImage& page, int top, int bottom, int clear) {
  const int rows = bottom - top - 1;
  if (rows <= 0 || page.width <= 0) return false;
  auto index = [&](int x, int y) { return static_cast<size_t>(y - top - 1) * static_cast<size_t>(page.width) + x; };
  // Open cells: white with no ink within `clear` pixels (the rows past the
  // band count as they are printed).
  std::vector<char> open(static_cast<size_t>(rows) * static_cast<size_t>(page.width), 1);
  for (int y = top + 1 - clear; y < bottom + clear; ++y)
    for (int x = 0; x < page.width; ++x) {
      if (y < 0 || y >= page.height || !page.Dark(x, y)) continue;
      for (int v = std::max(top + 1, y - clear); v <= std::min(bottom - 1, y + clear); ++v)
        for (int u = std::max(0, x - clear); u <= std::min(page.width - 1, x + clear); ++u) open[index(u, v)] = 0;
    }
  std::vector<char> seen(open.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y = top + 1; y < bottom; ++y)
    if (open[index(0, y)]) stack.emplace_back(0, y), seen[index(0, y)] = 1;
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x == page.width - 1) return true;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : steps) {
      const int u = x + step[0], v = y + step[1];
      if (u < 0 || u >= page.width || v <= top || v >= bottom) continue;
      if (!open[index(u, v)] || seen[index(u, v)]) continue;
      seen[index(u, v)] = 1;
      stack.emplace_back(u, v);
    }
  }
  return false;
}

// The noteheads on the staves of a page rendered at about 300 dots per
// inch, found in the ink alone, black and hollow, every head of a chord:
// 1. the hole of a hollow head, a small piece of white enclosed by ink that
//    slants up to the right (two pieces where a staff line runs through it),
//    is inked in;
// 2. staff and ledger lines are taken away (runs no higher than a staff line
//    and longer than a space and a half), then stems and barlines (runs no
//    wider than a fifth of a space and as long);
// 3. a head is where a box of 0.8 by 0.5 spaces lies in solid ink, within
//    seven spaces of a staff. Beams, flags, dots, accidentals, clefs and
//    letters hold no such box. The places of the box make one piece per
//    head; heads a third apart, one on another as in a chord, make one piece
//    as high as all of them, and a second's heads side by side one as wide
//    as both: each space of its height in each head's width counts a head.
// The test programs are built without optimisation; this analysis of some
// eight million pixels a page would take seconds a page so.
#pragma GCC push_options
#pragma GCC optimize("O2")
inline int CountNoteheads(const PageImage& page, const std::vector<std::vector<int>>& staves) {
  const int w = page.width, h = page.height;
  if (staves.empty() || w <= 0 || h <= 0) return 0;
  const auto at = [w](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x); };
  std::vector<uint8_t> ink(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[at(x, y)] = page.Grey(x, y) < 208 ? 1 : 0;
  double space = 0;
  for (const std::vector<int>& staff : staves)
    space += staff.size() > 1 ? (staff.back() - staff.front()) / static_cast<double>(staff.size() - 1) : 0;
  space /= static_cast<double>(staves.size());
  if (space < 8) return 0;
  // The lengths of the horizontal and vertical runs of ink through each pixel.
  std::vector<uint16_t> across(ink.size()), down(ink.size());
  const auto measureAcross = [&] {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w;) {
        if (!ink[at(x, y)]) { ++x; continue; }
        int end = x;
        while (end < w && ink[at(end, y)]) ++end;
        for (int k = x; k < end; ++k) across[at(k, y)] = static_cast<uint16_t>(std::min(end - x, 65535));
        x = end;
      }
  };
  const auto measureDown = [&] {
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h;) {
        if (!ink[at(x, y)]) { ++y; continue; }
        int end = y;
        while (end < h && ink[at(x, end)]) ++end;
        for (int k = y; k < end; ++k) down[at(x, k)] = static_cast<uint16_t>(std::min(end - y, 65535));
        y = end;
      }
  };
  // The staff lines' thickness: the commonest height of the runs through them.
  std::vector<int> heights(64, 0);
  for (const std::vector<int>& staff : staves)
    for (int line : staff)
      for (int x = 0; line >= 0 && line < h && x < w; ++x) {
        if (!ink[at(x, line)]) continue;
        int top = line, bottom = line;
        while (top > 0 && ink[at(x, top - 1)]) --top;
        while (bottom + 1 < h && ink[at(x, bottom + 1)]) ++bottom;
        if (bottom - top + 1 < 64) ++heights[static_cast<size_t>(bottom - top + 1)];
      }
  const int thickness = static_cast<int>(std::max_element(heights.begin() + 1, heights.end()) - heights.begin());

  // 1. The holes of hollow heads.
  struct Piece {
    int left, top, right, bottom;
    std::vector<size_t> pixels;
    size_t group;
  };
  std::vector<Piece> pieces;
  std::vector<std::pair<int, int>> todo;
  {
    std::vector<uint8_t> seen(ink.size(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (ink[at(x, y)] || seen[at(x, y)]) continue;
        Piece piece{x, y, x, y, {}, pieces.size()};
        bool open = false;
        seen[at(x, y)] = 1;
        todo.push_back({x, y});
        while (!todo.empty()) {
          const auto [u, v] = todo.back();
          todo.pop_back();
          if (piece.pixels.size() <= space * space) piece.pixels.push_back(at(u, v));
          piece.left = std::min(piece.left, u), piece.right = std::max(piece.right, u);
          piece.top = std::min(piece.top, v), piece.bottom = std::max(piece.bottom, v);
          if (u == 0 || v == 0 || u == w - 1 || v == h - 1) open = true;
          const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
          for (const auto& step : steps) {
            const int a = u + step[0], b = v + step[1];
            if (a < 0 || b < 0 || a >= w || b >= h || ink[at(a, b)] || seen[at(a, b)]) continue;
            seen[at(a, b)] = 1;
            todo.push_back({a, b});
          }
        }
        // Specks (inside letters, between antialiased strokes) are no part of a hole.
        if (open || piece.pixels.size() > 0.45 * space * space || piece.pixels.size() < 0.02 * space * space ||
            piece.right - piece.left + 1 > 1.15 * space || piece.bottom - piece.top + 1 > 0.85 * space)
          continue;
        pieces.push_back(std::move(piece));
      }
  }
  // Groups of pieces one above the other across a staff line, with their box.
  std::vector<size_t> parent(pieces.size());
  std::vector<std::array<int, 4>> box(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) parent[i] = i, box[i] = {pieces[i].left, pieces[i].top, pieces[i].right, pieces[i].bottom};
  const auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // The pieces by their top row (found row by row, they come in that order).
  for (size_t a = 0; a < pieces.size(); ++a)
    for (size_t b = static_cast<size_t>(
             std::upper_bound(pieces.begin(), pieces.end(), pieces[a].bottom,
                              [](int row, const Piece& piece) { return row < piece.top; }) -
             pieces.begin());
         b < pieces.size() && pieces[b].top - pieces[a].bottom - 1 <= thickness; ++b) {
      const Piece &upper = pieces[a], &lower = pieces[b];
      if (std::min(upper.right, lower.right) < std::max(upper.left, lower.left)) continue;
      const size_t ra = root(a), rb = root(b);
      if (ra == rb) continue;
      const std::array<int, 4> both = {std::min(box[ra][0], box[rb][0]), std::min(box[ra][1], box[rb][1]),
                                       std::max(box[ra][2], box[rb][2]), std::max(box[ra][3], box[rb][3])};
      if (both[2] - both[0] + 1 > 1.15 * space || both[3] - both[1] + 1 > 0.85 * space) continue;
      parent[rb] = ra;
      box[ra] = both;
    }
  // Each group's pixel count and moments.
  std::vector<std::array<double, 6>> moments(pieces.size(), std::array<double, 6>{});
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::array<double, 6>& m = moments[root(i)];
    for (size_t p : pieces[i].pixels) {
      const double x = static_cast<double>(p % static_cast<size_t>(w)), y = static_cast<double>(p / static_cast<size_t>(w));
      m[0] += 1, m[1] += x, m[2] += y, m[3] += x * x, m[4] += y * y, m[5] += x * y;
    }
  }
  std::vector<char> hole(pieces.size(), 0);
  for (size_t g = 0; g < pieces.size(); ++g) {
    if (root(g) != g) continue;
    const auto [n, sx, sy, sxx, syy, sxy] = moments[g];
    const double width = (box[g][2] - box[g][0] + 1) / space, height = (box[g][3] - box[g][1] + 1) / space;
    const double area = n / (space * space);
    if (width < 0.45 || width > 1.15 || height < 0.2 || height > 0.85 || width < 1.2 * height || area < 0.07 ||
        area > 0.45)
      continue;
    // y grows downwards: a hole slanting up to the right has x and y
    // varying against each other.
    const double cxx = sxx / n - (sx / n) * (sx / n), cyy = syy / n - (sy / n) * (sy / n);
    const double cxy = sxy / n - (sx / n) * (sy / n);
    if (cxx <= 0 || cyy <= 0 || cxy / std::sqrt(cxx * cyy) > -0.45) continue;
    hole[g] = 1;
  }
  for (size_t i = 0; i < pieces.size(); ++i)
    if (hole[root(i)])
      for (size_t p : pieces[i].pixels) ink[p] = 1;

  // 2. Lines, then stems and barlines.
  measureAcross();
  measureDown();
  const int longRun = static_cast<int>(space * 1.5 + 0.5);
  for (size_t i = 0; i < ink.size(); ++i)
    if (ink[i] && down[i] <= thickness + 1 && across[i] >= longRun) ink[i] = 0;
  measureAcross();
  measureDown();
  const int stem = std::max(2, static_cast<int>(space * 0.2 + 0.5));
  for (size_t i = 0; i < ink.size(); ++i)
    if (ink[i] && across[i] <= stem && down[i] >= longRun) ink[i] = 0;

  // 3. The places of a solid box, from sums of ink over rectangles from the
  // page's top left corner.
  std::vector<int> sum(static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1), 0);
  const auto s = [&](int x, int y) -> int& { return sum[static_cast<size_t>(y) * static_cast<size_t>(w + 1) + static_cast<size_t>(x)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s(x + 1, y + 1) = ink[at(x, y)] + s(x, y + 1) + s(x + 1, y) - s(x, y);
  const int bw = static_cast<int>(space * 0.8 + 0.5), bh = static_cast<int>(space * 0.5 + 0.5);
  std::vector<int> place(ink.size(), 0);  // 1: a place; above: the number of its piece
  for (const std::vector<int>& staff : staves) {
    const int top = std::max(0, static_cast<int>(staff.front() - 7 * space));
    const int bottom = std::min(h - bh, static_cast<int>(staff.back() + 7 * space));
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x + bw <= w; ++x)
        if ((s(x + bw, y + bh) - s(x, y + bh) - s(x + bw, y) + s(x, y)) * 100 >= bw * bh * 95) place[at(x, y)] = 1;
  }
  // Heads one on another in a column of the given rows.
  const auto stacked = [space](int rows) { return 1 + static_cast<int>(std::max(0.0, rows - 0.65 * space) / space + 0.5); };
  int heads = 0, label = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (place[at(x, y)] != 1) continue;
      ++label;
      place[at(x, y)] = label;
      todo.push_back({x, y});
      int left = x, right = x, high = y, low = y;
      while (!todo.empty()) {
        const auto [u, v] = todo.back();
        todo.pop_back();
        left = std::min(left, u), right = std::max(right, u), high = std::min(high, v), low = std::max(low, v);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int a = u + dx, b = v + dy;
            if (a < 0 || b < 0 || a >= w || b >= h || place[at(a, b)] != 1) continue;
            place[at(a, b)] = label;
            todo.push_back({a, b});
          }
      }
      if (right - left + 1 < space * 0.2 || low - high + 1 < space * 0.2) continue;
      // The heads' columns, each a head wide (a second's heads stand side by side).
      const int columns = 1 + static_cast<int>(std::max(0.0, (right - left + 1) - 0.65 * space) / (1.2 * space) + 0.5);
      for (int c = 0; c < columns; ++c) {
        const int from = left + (right - left + 1) * c / columns, to = left + (right - left + 1) * (c + 1) / columns;
        int first = h, last = -1;
        for (int v = high; v <= low; ++v)
          for (int u = from; u < to; ++u)
            if (place[at(u, v)] == label) first = std::min(first, v), last = std::max(last, v);
        if (last >= first) heads += stacked(last - first + 1);
      }
    }
  return heads;
}
#pragma GCC pop_options
