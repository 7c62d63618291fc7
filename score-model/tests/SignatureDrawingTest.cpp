// What clefs, key signatures and time signatures hand the drawing context:
// the glyph kind and anchor of each clef, the string names of a tuned
// tablature clef, the naturals that cancel the previous key at the right
// staff steps, nothing for a key on a percussion or tablature staff, and a
// time signature on a tablature staff greyed on screen and left out in
// print. Also their hit rectangles and the clef's edit point.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::string Steps(int count, const int* pitches) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " " + std::to_string(pitches[i]);
  return text;
}

// Writes down the colour, clef and signature calls.
class RecordingDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { Log("color " + std::to_string(flags)); }
  void RestoreColor(int) override { Log("restore"); }
  void DrawClef(int type, int x, int pitch, bool small) override {
    Log("clef " + std::to_string(type) + " x" + std::to_string(x) + " at " + std::to_string(pitch) +
        (small ? " small" : ""));
  }
  void DrawSpecialTabClef(int, int pitch, CString& text) override {
    Log("string " + std::to_string(pitch) + " " + text.GetString());
  }
  void DrawKeySignature(int x, unsigned char code, int cancel, const int* cancelPitches, int count,
                        const int* pitches) override {
    Log("key x" + std::to_string(x) + " code " + std::to_string(code) + " naturals" + Steps(cancel, cancelPitches) +
        " accidentals" + Steps(count, pitches));
  }
  void DrawTimeSignature(int x, int num, int den, bool small) override {
    Log("time x" + std::to_string(x) + " " + std::to_string(num) + "/" + std::to_string(den) + (small ? " small" : ""));
  }
  void Log(const std::string& call) { calls.push_back(call); }
  std::vector<std::string> calls;
};

class Staff : public ILaidOutStaff {
 public:
  explicit Staff(CMeasure* first) : first(first) {}
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  CMeasure* GetFirstMeasure() const override { return first; }
  CMeasure* first;
};

class SignatureDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    measure = bench.Grid()->GetSystemRef(0)->GetMeasureRef(0);
    COpClefIns::DoIt(measure, 0, bench.m_Document.m_Generator.GetNewID());
    clef = measure->GetBeginingClef();
  }
  void TearDown() override { g_Properties.SetOwner(nullptr); }

  // Draws the chunk for a fresh rectangle with the flags.
  CStaffRect* Rect(CChunk* chunk, unsigned long rectFlags, int left = 100, int right = 200) {
    int index = pool.GetNew();
    CStaffRect* rect = pool.GetAt(index);
    rect->Set(chunk, left, 0, right, 0, left);
    rect->SetFlags(rectFlags);
    return rect;
  }

  // The pool outlives the score: the chunks give their rectangles back.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  EditBench bench;
  CMeasure* measure = nullptr;
  CClefChunk* clef = nullptr;
  RecordingDC dc;
};

TEST_F(SignatureDrawing, ClefsDrawTheirGlyphAtTheirAnchor) {
  struct Case {
    ClefType type;
    unsigned long rectFlags;
    const char* call;
  };
  const Case cases[] = {
      {CLEF_TREBLE, 1, "clef 1 x100 at 32770"},  {CLEF_BASS, 0, "clef 2 x100 at 32774 small"},
      {CLEF_ALTO, 1, "clef 4 x100 at 32772"},    {CLEF_TENOR, 1, "clef 4 x100 at 32774"},
      {CLEF_BASS_8VB, 1, "clef 9 x100 at 32774"}, {CLEF_PERCUSSION, 1, "clef 10 x100 at 32772"},
      {CLEF_TABLATURE, 1, "clef 11 x100 at 32774"}, {0, 1, "clef 1 x100 at 32770"},
      {12, 1, "clef 1 x100 at 32770"},
  };
  for (const Case& c : cases) {
    dc.calls.clear();
    clef->SetClefTypeDirect(c.type);
    clef->Draw(&dc, Rect(clef, c.rectFlags), 8, false);
    EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 8", c.call, "restore"})) << "type " << c.type;
  }
}

TEST_F(SignatureDrawing, ATunedTablatureClefNamesItsStrings) {
  measure->AutoSetupNumLines(6);
  clef->SetClefTypeDirect(CLEF_TABLATURE);
  clef->SetMidiPitchForTabulatureStringDirect(0, 40);  // E, then the standard A D G B E
  clef->Draw(&dc, Rect(clef, 1), 0, false);
  const int bottom = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  std::vector<std::string> expected{"color 0"};
  const char* names[] = {"E", "A", "D", "G", "B", "E"};
  for (int i = 0; i < 6; ++i) expected.push_back("string " + std::to_string(bottom + 2 * i) + " " + names[i]);
  expected.push_back("restore");
  EXPECT_EQ(dc.calls, expected);
}

TEST_F(SignatureDrawing, ClefRectanglesAndEditPoint) {
  std::list<int> rects;
  clef->CalculateChunkRectangles(&pool, 1000, 100, rects, CLEF_RECT_LINE_START);
  // At the line start: 7/2 units wide, no edit point.
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* start = pool.GetAt(rects.front());
  EXPECT_EQ(start->GetRect(), CRect(1000, 0x87FFF00, 1350, 0x8800900));
  std::list<int> handles;
  clef->CreateEditShapePoints(&points, handles, start);
  EXPECT_TRUE(handles.empty());
  // Inside the line, a clef at position 0 shown by the line-start form has
  // none; one inside the measure is 7/4 units wide and has a horizontal
  // handle.
  rects.clear();
  clef->CalculateChunkRectangles(&pool, 1000, 100, rects, CLEF_RECT_SKIP_ZERO);
  EXPECT_TRUE(rects.empty());
  clef->SetLogicalPos(16384);
  clef->CalculateChunkRectangles(&pool, 1000, 100, rects, CLEF_RECT_SKIP_ZERO);
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* inside = pool.GetAt(rects.front());
  const int left = 1000 + measure->LogicalToScreen(16384);
  EXPECT_EQ(inside->GetRect(), CRect(left, 0x87FFF00, left + 175, 0x8800900));
  clef->CreateEditShapePoints(&points, handles, inside);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(points.GetAt(handles.front())->GetX(), left);
  EXPECT_EQ(points.GetAt(handles.front())->GetKind(), EDIT_POINT_HORIZONTAL);
}

TEST_F(SignatureDrawing, KeysCancelThePreviousKeyWithNaturals) {
  struct Case {
    int prevCount;
    unsigned char prevKind;
    int count;
    unsigned char kind;
    ClefType clef;
    unsigned long rectFlags;
    const char* call;  // null: nothing drawn
  };
  const Case cases[] = {
      // Three sharps to one: the second and third sharps are cancelled.
      {3, KEY_SHARPS, 1, KEY_SHARPS, CLEF_TREBLE, 0, "key x100 code 128 naturals 32773 32777 accidentals 32776"},
      // Two flats to three sharps: both flats are cancelled.
      {2, KEY_FLATS, 3, KEY_SHARPS, CLEF_TREBLE, 0,
       "key x100 code 128 naturals 32772 32775 accidentals 32776 32773 32777"},
      {2, KEY_FLATS, 1, KEY_FLATS, CLEF_BASS, 0, "key x100 code 32 naturals 32773 accidentals 32770"},
      // At a line start no naturals.
      {3, KEY_SHARPS, 1, KEY_SHARPS, CLEF_TREBLE, 1, "key x100 code 128 naturals accidentals 32776"},
      {3, KEY_SHARPS, 1, KEY_SHARPS, CLEF_PERCUSSION, 0, nullptr},
      {3, KEY_SHARPS, 1, KEY_SHARPS, CLEF_TABLATURE, 0, nullptr},
  };
  for (const Case& c : cases) {
    dc.calls.clear();
    CKeySignatureChunk previous(90);
    CKeySignatureChunk key(91);
    previous.Set(c.prevCount, c.prevKind, false);
    key.Set(c.count, c.kind, false);
    key.SetPrevious(&previous);
    clef->SetClefTypeDirect(c.clef);
    CStaffRect* rect = Rect(&key, c.rectFlags);
    rect->SetClef(clef);
    key.Draw(&dc, rect, 8, false);
    if (c.call == nullptr)
      EXPECT_TRUE(dc.calls.empty());
    else
      EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 8", c.call, "restore"}));
    key.SetPrevious(nullptr);
  }
}

TEST_F(SignatureDrawing, KeyRectanglesKeepTheClefAndTakeNoRoomForARepeatedKey) {
  CKeySignatureChunk previous(90);
  CKeySignatureChunk key(91);
  previous.Set(2, KEY_SHARPS, false);
  key.Set(2, KEY_SHARPS, false);
  key.SetPrevious(&previous);
  std::list<int> rects;
  key.CalculateChunkRectangles(&pool, 500, 10, rects, 0, clef);
  EXPECT_TRUE(rects.empty());
  key.CalculateChunkRectangles(&pool, 500, 10, rects, 1, clef);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(pool.GetAt(rects.front())->GetRect(), CRect(500, 0x87FFF00, 525, 0x8800900));
  EXPECT_EQ(pool.GetAt(rects.front())->GetClef(), clef);
  // A key on a percussion staff keeps its rectangle though it draws nothing.
  clef->SetClefTypeDirect(CLEF_PERCUSSION);
  key.CalculateChunkRectangles(&pool, 500, 10, rects, 1, clef);
  EXPECT_EQ(rects.size(), 2u);
  key.SetPrevious(nullptr);
}

TEST_F(SignatureDrawing, TimeSignaturesOnTablatureAreGreyedOnScreenAndLeftOutInPrint) {
  CTimeSignatureChunk time(70);
  time.Set(6, 8, true);
  Staff staff(measure);
  std::list<int> rects;
  time.CalculateChunkRectangles(&pool, 300, 50, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* rect = pool.GetAt(rects.front());
  EXPECT_EQ(rect->GetRect(), CRect(300, 0x87FFF00, 400, 0x8800900));
  rect->SetStaff(&staff);

  time.Draw(&dc, rect, 8, false);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 8", "time x350 6/8", "restore"}));

  clef->SetClefTypeDirect(CLEF_TABLATURE);
  ASSERT_TRUE(measure->GetStaff()->IsTabulature());
  IPropertiesOwner application;
  application.InitializeProperties(false);
  application.CreateItem_bool(PREF_TAB_TIME_SIGNATURES, false, true);
  g_Properties.SetOwner(&application);
  dc.calls.clear();
  time.Draw(&dc, rect, 8, false);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 8", "time x350 6/8 small", "restore"}));

  application.SetPropertyValue_bool(PREF_TAB_TIME_SIGNATURES, false);
  dc.calls.clear();
  time.Draw(&dc, rect, 8, false);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 24", "time x350 6/8 small", "restore"}));
  dc.calls.clear();
  time.Draw(&dc, rect, 0, false);  // another staff's drawing
  EXPECT_TRUE(dc.calls.empty());
  dc.BeginPainting(nullptr, false, true);
  time.Draw(&dc, rect, 8, false);
  EXPECT_TRUE(dc.calls.empty());
  dc.EndPainting();
  rect->SetStaff(nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
