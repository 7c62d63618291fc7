// Barlines converted on the stave barline table and handed to the page
// model: pairs of close lines by their kinds, one page-model barline per
// system position, the opening and closing lines.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CPageNotation.h"

namespace {

struct Line {
  int left, right, kind;
};

struct Conversion : ::testing::Test {
  Conversion() {
    InstallPageNotation();
    rr = std::make_unique<CRecogRoutines>();
    CRecogRoutines::SetPageNotationMaker(nullptr);
    rr->SetResolution(300);  // u = 4, a sixth of an inch 50 pixels
    rr->m_pageDescr = &page;
    table = new int16_t[1][kMaxStaves][kBarEntries][5]();
  }
  ~Conversion() override {
    rr->m_pageDescr = nullptr;
    delete[] table;
  }
  // One system of staves from x 300 to 1800, 200 pixels apart, each with
  // the same lines.
  void System(int staves, const std::vector<Line>& lines) {
    page.staveCount = staves;
    for (int s = 0; s < staves; ++s) {
      StaveDescr& d = page.stave[s];
      d.w[StaveDescr::kConnection] = (s + 1 < staves ? 4 : 0) | (s > 0 ? 8 : 0);
      d.w[StaveDescr::kLeftX] = 300;
      d.w[StaveDescr::kRightX] = 1800;
      d.w[StaveDescr::kCutCount] = 3;
      for (int k = 0; k < 3; ++k) {
        d.cut[k].lineCount = 5;
        for (int j = 0; j < 5; ++j) d.cut[k].y[j] = 400 + 200 * s + 20 * j;
      }
      BarlineRow& row = (*table)[s];
      row[0][0] = int16_t(lines.size() + 1);
      for (size_t k = 0; k < lines.size(); ++k) {
        const int16_t e[5] = {int16_t(lines[k].left), int16_t(400 + 200 * s), int16_t(lines[k].right),
                              int16_t(483 + 200 * s), int16_t(lines[k].kind)};
        std::copy(e, e + 5, row[k + 1]);
      }
    }
  }
  CLocPage& Model() { return static_cast<CPageNotation*>(rr->GetPageNotation())->GetLocPage(); }

  std::unique_ptr<CRecogRoutines> rr;
  PageDescr page{};
  int16_t (*table)[kMaxStaves][kBarEntries][5];
};

TEST_F(Conversion, CloseLinesBecomeOneBarlineOfTheirKind) {
  const Line opening{300, 303, 2}, closing{1795, 1799, 2};
  struct Case {
    const char* what;
    std::vector<Line> middle;
    int type;
    int left, right;  // the converted line
  } cases[] = {
      {"thick, thin with dots: start repeat", {{600, 610, 4}, {616, 619, 2 | 16}}, 4, 600, 619},
      {"thin with dots, thick: end repeat", {{600, 603, 2 | 16}, {609, 619, 4}}, 5, 600, 619},
      {"thin, thick: final", {{600, 603, 2}, {609, 619, 4}}, 3, 600, 619},
      {"two thin lines: double", {{600, 603, 2}, {610, 613, 2}}, 2, 600, 613},
      // Narrower than two units: widened, more to the left.
      {"one line", {{600, 603, 2}}, 1, 593, 606},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model().Clear();
    std::vector<Line> lines = {opening};
    lines.insert(lines.end(), c.middle.begin(), c.middle.end());
    lines.push_back(closing);
    System(2, lines);
    EXPECT_EQ(1, rr->ConvertBarlinesToEmf(&page, table, 1));
    // Only the system's first stave reports to the page model.
    ASSERT_EQ(1, Model().m_mgrBarline.GetSize());
    EXPECT_EQ(0, Model().m_mgrBarline.Get(0)->stave);
    EXPECT_EQ(300, Model().m_mgrBarline.Get(0)->rect.left);  // relative to the staff
    EXPECT_EQ(c.type, Model().m_mgrBarline.Get(0)->type);
    for (int s = 0; s < 2; ++s) {
      const BarlineRow& row = (*table)[s];
      ASSERT_EQ(4, row[0][0]);  // opening, the converted line, closing
      EXPECT_EQ(1, row[0][2]);
      EXPECT_EQ(294, row[1][0]);  // the opening line widened round the staff's start
      EXPECT_EQ(c.left, row[2][0]);
      EXPECT_EQ(c.right, row[2][2]);
      EXPECT_EQ(1798, row[3][0]);  // the closing line centred on the staff's end
      EXPECT_EQ(1802, row[3][2]);
    }
  }
}

TEST_F(Conversion, AnOpeningLineIsSuppliedWhereTheFirstBarlineIsFarIn) {
  System(1, {{600, 603, 2}, {1000, 1003, 2}, {1795, 1799, 2}});
  rr->ConvertBarlinesToEmf(&page, table, 1);
  const BarlineRow& row = (*table)[0];
  ASSERT_EQ(5, row[0][0]);
  EXPECT_EQ(300, row[1][0]);
  EXPECT_EQ(304, row[1][2]);
  EXPECT_EQ(593, row[2][0]);
  EXPECT_EQ(2, row[0][2]);
  EXPECT_EQ(2, Model().m_mgrBarline.GetSize());
}

}  // namespace
