// The chunk base: its record framing and loading, its hit-test rectangles
// and edit points in the score's pools (who detaches and frees what), and
// drawing all its rectangles through the score drawing context; the
// controller and staff-property pools the score keeps beside them.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRectManager.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const unsigned long kValued = MakeTypeCode("zChk");  // body: value (u32), parent identifier (u32)
const unsigned long kPlain = MakeTypeCode("zSub");   // body: the chunk base's (empty)

// A drawing context that knows a few staves and records every chunk drawn
// through it, with the staff and origin in force at that moment.
class RecordingDC : public CScoreDC {
 public:
  struct Call {
    int index;
    unsigned long flags;
    void* staff;
    int originX;
  };

  void AddStaff(void* key, int page, int originX) {
    if (m_pages.size() <= static_cast<size_t>(page)) m_pages.resize(page + 1);
    m_pages[page].m_staves.push_back(CDCStaffInfo{originX});
    m_staffMap[key] = {page, static_cast<int>(m_pages[page].m_staves.size()) - 1};
  }
  void Record(CStaffRect* rect, unsigned long flags) {
    calls.push_back({rect->GetIndex(), flags, GetCurrentStaff(), GetOriginX()});
  }

  std::vector<Call> calls;
};

// A chunk with nothing of its own: the base's record body and Load.
class PlainChunk : public CChunk {
 public:
  PlainChunk(unsigned long type, unsigned int id) : CChunk(type, id) {}

  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) override {
    static_cast<RecordingDC*>(dc)->Record(rect, flags);
  }
  unsigned int GetMainCommand(CStaffRect*) override { return 16400; }
  size_t LoadListCount() const { return m_LoadIDs.size(); }
};

// A chunk with a body of its own, a parent named by identifier (load list
// 0), and sub-chunks saved after its record.
class ValuedChunk : public PlainChunk {
 public:
  ValuedChunk(unsigned long type, unsigned int id) : PlainChunk(type, id) {}

  bool Load(CQVFLoader& loader) override {
    CChunk::Load(loader);
    loader.GetNumber(reinterpret_cast<char*>(&value), 4);
    unsigned int parentId = 0;
    loader.GetNumber(reinterpret_cast<char*>(&parentId), 4);
    if (parentId != 0) m_LoadIDs[0].push_back(parentId);
    return true;
  }
  void ConnectSelfTo(CScoreObject* object) override {
    if (object->GetType() == kValued && IsOnList(0, object->GetID())) parent = object;
  }
  void SaveContents(CQVFSaver& saver, bool flag) override {
    CChunk::SaveContents(saver, flag);
    saver.AddNumber(reinterpret_cast<const char*>(&value), 4);
    unsigned int parentId = parent != nullptr ? parent->GetID() : 0;
    saver.AddNumber(reinterpret_cast<const char*>(&parentId), 4);
  }
  void SaveSubChunks(CQVFSaver& saver, bool flag) override {
    for (CChunk* sub : subs) sub->Save(saver, flag);
  }

  unsigned int value = 0;
  CScoreObject* parent = nullptr;
  std::vector<CChunk*> subs;
};

CScoreObject* CreatePlain(unsigned long type, unsigned int id) { return new PlainChunk(type, id); }
CScoreObject* CreateValued(unsigned long type, unsigned int id) {
  return new ValuedChunk(type, id);
}

std::string Hex(const CQVFSaver& saver) {
  char* bytes = nullptr;
  const int count = saver.CopyBuffer(bytes);
  std::string text;
  char digits[3];
  for (int i = 0; i < count; ++i) {
    snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(bytes[i]));
    text += digits;
  }
  delete[] bytes;
  return text;
}

TEST(ChunkRecord, SaveFramesTheBodyAndAppendsTheSubChunksAfterIt) {
  ValuedChunk parent(kValued, 0x0102);
  ValuedChunk chunk(kValued, 0x0104);
  PlainChunk sub(kPlain, 0x0103);
  chunk.value = 0x0A0B0C0D;
  chunk.parent = &parent;
  chunk.subs.push_back(&sub);

  CQVFSaver saver("");
  chunk.Save(saver, false);
  // type, length (frame included, sub-chunk not), identifier, body; then
  // the sub-chunk's own record with the base's empty body.
  EXPECT_EQ(Hex(saver),
            "7A43686B" "0012" "00000104" "0A0B0C0D" "00000102"
            "7A537562" "000A" "00000103");
}

TEST(ChunkRecord, LoadsThroughTheFactoryAndConnectsToItsParent) {
  CScoreObjectFactory::Register(kValued, CreateValued);
  CScoreObjectFactory::Register(kPlain, CreatePlain);
  ValuedChunk parent(kValued, 7), child(kValued, 9);
  PlainChunk sub(kPlain, 8);
  parent.value = 5;
  parent.subs.push_back(&sub);
  child.value = 6;
  child.parent = &parent;
  CQVFSaver saver("");
  parent.Save(saver, false);
  child.Save(saver, false);

  CScoreObjectList list;
  CQVFLoader loader(&saver, nullptr);
  ASSERT_TRUE(list.Load(loader));
  std::vector<CScoreObject*> loaded(list.begin(), list.end());
  ASSERT_EQ(loaded.size(), 3u);
  auto* loadedParent = dynamic_cast<ValuedChunk*>(loaded[0]);
  auto* loadedSub = dynamic_cast<PlainChunk*>(loaded[1]);
  auto* loadedChild = dynamic_cast<ValuedChunk*>(loaded[2]);
  ASSERT_TRUE(loadedParent && loadedSub && loadedChild);
  // The base reads no byte: the derived fields come right after the frame.
  EXPECT_EQ(loadedParent->value, 5u);
  EXPECT_EQ(loadedChild->value, 6u);
  EXPECT_EQ(loadedSub->GetType(), kPlain);
  EXPECT_EQ(loadedSub->GetID(), 8u);
  EXPECT_EQ(loadedSub->LoadListCount(), 3u);
  EXPECT_TRUE(loadedChild->IsOnList(0, 7));

  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(loadedChild->parent, loadedParent);
  EXPECT_EQ(loadedParent->parent, nullptr);

  for (CScoreObject* object : list) delete object;
  CScoreObjectFactory::Register(kValued, nullptr);
  CScoreObjectFactory::Register(kPlain, nullptr);
}

// A laid-out staff that lists the indices attached to it.
class TestStaff : public ILaidOutStaff {
 public:
  void RemoveRect(int index) override { rects.remove(index); }
  void RemoveEditShapePoint(int index) override { points.remove(index); }
  std::list<int> rects;
  std::list<int> points;
};

class ChunkPools : public ::testing::Test {
 protected:
  // A rectangle of the chunk laid down on the staff (none: detached).
  int Lay(CChunk& chunk, TestStaff* staff) {
    const int index = rects.GetNew();
    CStaffRect* rect = rects.GetAt(index);
    rect->Set(&chunk, 0, 0, 10, 10, 0);
    if (staff != nullptr) {
      rect->SetStaff(staff);
      staff->rects.push_back(index);
    }
    return index;
  }
  int Point(CChunk& chunk, TestStaff& staff) {
    const int index = points.GetNew();
    points.GetAt(index)->Set(5, 0x08800400, static_cast<ESMoveType>(1), &chunk, 6);
    points.GetAt(index)->SetStaff(&staff);
    staff.points.push_back(index);
    return index;
  }
  template <class Indices>
  std::vector<int> Listed(const Indices& indices) {
    return {indices.begin(), indices.end()};
  }

  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  TestStaff staffA, staffB;
};

TEST_F(ChunkPools, RectanglesComeAndGoBetweenChunkStaffAndPool) {
  PlainChunk chunk(kPlain, 1);
  const int first = rects.GetNew();
  EXPECT_EQ(first, 999);
  rects.GetAt(first)->Set(&chunk, 50, 0x08800800, 10, 0x08800000, 12);
  const CRect& r = rects.GetAt(first)->GetRect();
  EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}),
            (std::vector<long>{10, 0x08800000, 50, 0x08800800}));
  rects.GetAt(first)->SetStaff(&staffA);
  staffA.rects.push_back(first);
  const int second = Lay(chunk, &staffB);
  EXPECT_EQ(chunk.GetRectPool(), &rects);
  EXPECT_EQ(Listed(chunk.GetRects()), (std::vector<int>{first, second}));
  EXPECT_EQ(chunk.GetSingleStaffRect(), rects.GetAt(first));
  EXPECT_EQ(chunk.GetRectForStaff(&staffB), rects.GetAt(second));
  EXPECT_EQ(chunk.GetRectForStaff(nullptr), rects.GetAt(first));
  TestStaff elsewhere;
  EXPECT_EQ(chunk.GetRectForStaff(&elsewhere), nullptr);

  // An index the chunk does not hold is ignored.
  chunk.RemoveRect(12345, true);
  chunk.RemoveRect(500, true);
  EXPECT_EQ(chunk.GetRects().size(), 2u);
  EXPECT_EQ(rects.GetFreeCount(), 998);

  // Without free: off the list and detached, still in the pool and on its staff.
  chunk.RemoveRect(first, false);
  EXPECT_EQ(Listed(chunk.GetRects()), (std::vector<int>{second}));
  EXPECT_EQ(rects.GetAt(first)->GetChunk(), nullptr);
  EXPECT_EQ(rects.GetFreeCount(), 998);
  EXPECT_EQ(Listed(staffA.rects), (std::vector<int>{first}));

  // With free: back in the pool and off its staff; the index is reused first.
  chunk.RemoveRect(second, true);
  EXPECT_TRUE(chunk.GetRects().empty());
  EXPECT_EQ(chunk.GetSingleStaffRect(), nullptr);
  EXPECT_TRUE(staffB.rects.empty());
  EXPECT_EQ(rects.GetFreeCount(), 999);
  EXPECT_EQ(Lay(chunk, &staffB), second);

  // The layout freeing a rectangle takes it off the chunk and the staff.
  rects.FreeRect(second);
  EXPECT_TRUE(chunk.GetRects().empty());
  EXPECT_TRUE(staffB.rects.empty());

  // Discarding all rectangles at once leaves the pool alone.
  const int third = Lay(chunk, &staffA);
  chunk.RemoveAllRects();
  EXPECT_TRUE(chunk.GetRects().empty());
  EXPECT_EQ(rects.GetAt(third)->GetChunk(), &chunk);
  EXPECT_EQ(rects.GetFreeCount(), 998);
  rects.FreeRect(third);  // the chunk no longer lists it: nothing to take off
  rects.FreeRect(first);
  EXPECT_EQ(rects.GetFreeCount(), 1000);
  EXPECT_TRUE(staffA.rects.empty());
}

TEST_F(ChunkPools, DestroyingAChunkGivesBackAllItsRectanglesAndPoints) {
  PlainChunk partnerOwner(kPlain, 2);
  const int partner = Point(partnerOwner, staffB);
  auto* chunk = new PlainChunk(kPlain, 1);
  Lay(*chunk, &staffA);
  Lay(*chunk, &staffB);
  Lay(*chunk, nullptr);
  const int point = Point(*chunk, staffA);
  Point(*chunk, staffA);
  points.GetAt(point)->ConnectWith(partner);
  EXPECT_EQ(points.GetAt(partner)->GetPair(), points.GetAt(point));
  EXPECT_EQ(chunk->GetEditShapePointPool(), &points);
  EXPECT_EQ(chunk->GetEditShapePoints().size(), 2u);
  EXPECT_EQ(rects.GetFreeCount(), 997);

  delete chunk;
  EXPECT_EQ(rects.GetFreeCount(), 1000);
  EXPECT_EQ(points.GetFreeCount(), 999);
  EXPECT_TRUE(staffA.rects.empty() && staffB.rects.empty() && staffA.points.empty());
  EXPECT_EQ(Listed(staffB.points), (std::vector<int>{partner}));
  EXPECT_EQ(points.GetAt(partner)->GetPairIndex(), -1);
  EXPECT_EQ(points.GetAt(partner)->GetOwner(), &partnerOwner);

  // Giving one point back through its chunk frees it once.
  partnerOwner.RemoveEditShapePoint(partner, true);
  EXPECT_EQ(points.GetFreeCount(), 1000);
  EXPECT_TRUE(staffB.points.empty());
}

TEST_F(ChunkPools, CopiesListTheItemsWithoutFreeingThem) {
  PlainChunk bystander(kPlain, 9);
  Lay(bystander, &staffB);  // keeps the pool below full, so a double free would show
  auto* original = new PlainChunk(kPlain, 1);
  original->Select();
  original->SetHiddenDirect(true);
  const int a = Lay(*original, &staffA);
  const int b = Lay(*original, &staffA);
  Point(*original, staffA);

  auto* copy = new PlainChunk(*original);
  PlainChunk assigned(kPlain, 2);
  const int own = Lay(assigned, &staffB);
  assigned = *original;
  // The assignee's own rectangle went back to the pool; it lists the original's.
  EXPECT_EQ(Listed(assigned.GetRects()), (std::vector<int>{a, b}));
  EXPECT_TRUE(assigned.IsHidden() && assigned.IsSelected());
  EXPECT_EQ(assigned.GetID(), 1u);
  EXPECT_EQ(rects.GetAt(own)->GetPool(), nullptr);
  EXPECT_EQ(rects.GetFreeCount(), 997);

  delete copy;
  assigned = *original;  // listing the same items again changes nothing
  assigned.RemoveRect(a, true);
  EXPECT_EQ(rects.GetFreeCount(), 997);
  EXPECT_EQ(rects.GetAt(a)->GetChunk(), original);
  EXPECT_EQ(original->GetSingleStaffRect(), rects.GetAt(a));
  EXPECT_EQ(Listed(staffA.rects), (std::vector<int>{a, b}));

  delete original;
  EXPECT_EQ(rects.GetFreeCount(), 999);
  EXPECT_EQ(points.GetFreeCount(), 1000);
  EXPECT_TRUE(staffA.rects.empty());
}

TEST_F(ChunkPools, DrawAllMarksTheRectanglesOnTheStaffAndRestoresTheCurrentStaff) {
  TestStaff staffC;
  RecordingDC dc;
  dc.AddStaff(&staffA, 0, 100);
  dc.AddStaff(&staffB, 0, 200);
  dc.AddStaff(&staffC, 1, 300);
  PlainChunk chunk(kPlain, 1);
  const int onA = Lay(chunk, &staffA);
  const int onB = Lay(chunk, &staffB);
  const int onA2 = Lay(chunk, &staffA);

  struct Case {
    const char* name;
    void* staff;
    unsigned long flags;
    bool selected, highlighted, hidden;
    std::vector<unsigned long> expected;  // for onA, onB, onA2
  };
  const Case cases[] = {
      {"on staff A", &staffA, 0, false, false, false, {8, 0, 8}},
      {"no staff: every rectangle", nullptr, 0, false, false, false, {8, 8, 8}},
      {"flag 8 cleared off the staff, others kept", &staffB, 8 | 0x2000, false, false, false,
       {0x2000, 0x2008, 0x2000}},
      {"chunk state added", &staffA, 4, true, true, true, {31, 23, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.selected ? chunk.Select() : chunk.Unselect();
    c.highlighted ? chunk.Highlight() : chunk.Unhighlight();
    chunk.SetHiddenDirect(c.hidden);
    dc.SetCurrentStaff(&staffC);
    dc.SetupDrawingPositionForStaff();
    dc.calls.clear();
    chunk.DrawAll(&dc, c.staff, c.flags, false);
    ASSERT_EQ(dc.calls.size(), 3u);
    const int indices[] = {onA, onB, onA2};
    void* staves[] = {&staffA, &staffB, &staffA};
    const int origins[] = {100, 200, 100};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dc.calls[i].index, indices[i]);
      EXPECT_EQ(dc.calls[i].flags, c.expected[i]);
      EXPECT_EQ(dc.calls[i].staff, staves[i]);
      EXPECT_EQ(dc.calls[i].originX, origins[i]);
    }
    EXPECT_EQ(dc.GetCurrentStaff(), &staffC);
    EXPECT_EQ(dc.GetCurrentPage(), 1);
  }

  // Only the rectangles on the staff, drawn with the given current staff.
  chunk.Unselect();
  chunk.Unhighlight();
  chunk.SetHiddenDirect(false);
  dc.calls.clear();
  chunk.DrawAllOnStaff(&staffA, &dc, &staffA, 0x1000, false);
  chunk.DrawAllOnStaff(&staffA, &dc, &staffB, 8, false);
  ASSERT_EQ(dc.calls.size(), 4u);
  EXPECT_EQ(dc.calls[0].index, onA);
  EXPECT_EQ(dc.calls[1].index, onA2);
  EXPECT_EQ(dc.calls[1].flags, 0x1008u);
  EXPECT_EQ(dc.calls[1].staff, &staffA);
  EXPECT_EQ(dc.calls[3].flags, 0u);
  EXPECT_EQ(dc.calls[3].staff, &staffB);
  EXPECT_EQ(dc.GetCurrentStaff(), &staffC);
}

TEST_F(ChunkPools, DrawAllWithoutStaffGeometry) {
  PlainChunk chunk(kPlain, 1);
  const int detached = Lay(chunk, nullptr);
  // A rectangle without staff is drawn at the first staff's place, never
  // marked as on the given staff.
  RecordingDC dc;
  dc.AddStaff(&staffB, 0, 200);
  chunk.DrawAll(&dc, &staffA, 0, false);
  ASSERT_EQ(dc.calls.size(), 1u);
  EXPECT_EQ(dc.calls[0].index, detached);
  EXPECT_EQ(dc.calls[0].flags, 0u);
  EXPECT_EQ(dc.calls[0].originX, 200);
  // A context with no staff calculated keeps its origin.
  RecordingDC empty;
  chunk.DrawAll(&empty, nullptr, 0, false);
  ASSERT_EQ(empty.calls.size(), 1u);
  EXPECT_EQ(empty.calls[0].originX, 0);
  EXPECT_EQ(empty.GetCurrentStaff(), nullptr);
}

TEST(ControllerPools, TheScoreSizesAllFivePoolsAndControllerItemsStayOffTheirChunk) {
  CScore score;
  EXPECT_EQ(1000, score.GetStaffRects().GetFreeCount());
  EXPECT_EQ(1000, score.GetEditShapePoints().GetFreeCount());
  EXPECT_EQ(1000, score.GetVelocityRects().GetFreeCount());
  EXPECT_EQ(1000, score.GetTempoRects().GetFreeCount());
  EXPECT_EQ(1000, score.GetStaffPropRects().GetFreeCount());

  // A controller rectangle is normalised and names its chunk, but the chunk
  // does not list it; given back and taken again it comes cleared.
  PlainChunk chunk(kPlain, 1);
  CRectManager<CVelocityControllerRect>& velocities = score.GetVelocityRects();
  const int index = velocities.GetNew();
  CVelocityControllerRect* bar = velocities.GetAt(index);
  bar->Set(&chunk, 40, 0x08800F00, 36, 0x087FF900, 38);
  bar->SetValue1(7);
  EXPECT_EQ(CRect(36, 0x087FF900, 40, 0x08800F00), bar->GetRect());
  EXPECT_EQ(38, bar->GetX());
  EXPECT_EQ(&chunk, bar->GetChunk());
  EXPECT_TRUE(chunk.GetRects().empty());
  velocities.FreeRect(index);
  EXPECT_EQ(nullptr, velocities.GetAt(index)->GetPool());
  ASSERT_EQ(index, velocities.GetNew());
  EXPECT_EQ(nullptr, bar->GetChunk());
  EXPECT_EQ(0, bar->GetValue1());
  EXPECT_EQ(&velocities, bar->GetPool());

  // A staff-property handle is taken without staff, laid-out staff or line.
  CRectManager<CStaffPropRect>& handles = score.GetStaffPropRects();
  CStaffPropRect* handle = handles.GetAt(handles.GetNew());
  EXPECT_EQ(nullptr, handle->GetStaff());
  EXPECT_EQ(nullptr, handle->GetLine());
  EXPECT_EQ(999, handle->GetIndex());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
