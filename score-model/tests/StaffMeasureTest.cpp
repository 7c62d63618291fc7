// Staves and measures: their records as files of older versions wrote them
// (each version gate reads exactly its fields), the measure's copy mode, its
// emptiness and line layout, and the staff's ossia, grand-staff and slot
// lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/MeasureTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Writes record bodies field by field, as a file of some version holds them.
class Body {
 public:
  // The three writers differ just in how many bytes Add puts down, and each returns the body
  // itself, so a record reads as one chain in file order.
  Body& U8(unsigned int v) { return Add(v, 1); }
  Body& U16(unsigned int v) { return Add(v, 2); }
  Body& U32(unsigned int v) { return Add(v, 4); }
  // A string as the version wrote it: an encoding byte from version 583 on,
  // the length, the bytes.
  Body& Text(const char* text, unsigned short version) {
    // The encoding byte sits in front of the length, so a loader with the wrong version would take
    // it for part of the length and misread the rest of the record.
    if (version >= QVF_FIRST_ENCODED_VERSION) U8(CEncodingConversion::UTF8);
    U16(static_cast<unsigned int>(std::strlen(text)));
    for (const char* c = text; *c != 0; ++c) U8(static_cast<unsigned char>(*c));
    return *this;
  }
  // A loader over the body for the version, and whether it read it to the end.
  template <class T>
  bool LoadInto(T& object, unsigned short version) {
    CQVFLoader loader(m_Saver.get(), nullptr);
    loader.SetVersion(version);
    bool ok = object.Load(loader);
    // A successful Load is not enough: a version gate that skips a field leaves bytes behind, and
    // the end check turns that into a failure.
    return ok && loader.IsAtEnd();
  }

 private:
  Body& Add(unsigned int v, int width) {
    m_Saver->AddValue(v, width);
    return *this;
  }
  // Holding the saver by pointer lets a Body be moved out of StaffBody and MeasureBody by value.
  std::unique_ptr<CQVFSaver> m_Saver = std::make_unique<CQVFSaver>(CString(""));
};

// A staff record of the version: voice 0 with its own program and volume
// (and pan where the version has no flags), voice 1 muted, the five-line
// row of the drum set marked.
Body StaffBody(unsigned short version) {
  Body body;
  body.U32(0).U32(1).Text("Flute", version).Text("Fl.", version).U32(0x107).U32(3).U8(0);
  // A version up to 520 has no voice block, so its record goes straight from the header to the
  // measure list.
  for (int voice = 0; voice < 4 && version > 520; ++voice) {
    // 0xFFFFFFFE is read back as the signed number -2, voice 0's transposition. The other voices
    // get 100, which stands for having no transposition of their own.
    body.U32(2).U8(5 + voice).U8(voice == 0).U32(voice == 0 ? 0xFFFFFFFE : 100).U8(voice == 0 ? 40 : 255);
    if (version <= 526) continue;
    // After 529 a flag byte tells which of the optional values follow. Voice 0 writes 1 and then
    // its volume, with no pan; the others write 0 and neither. Versions 527 to 529 have no flag
    // and hold volume and pan for each voice. So after the program, voice 0 continues 90, 30, 0, 0
    // in version 528 but 1, 90, 0, 0 in version 575.
    if (version > 529) body.U8(voice == 0 ? 1 : 0);
    if (voice == 0 || version <= 529) body.U8(90);
    if (version <= 529) body.U8(30);
    body.U8(voice == 1).U8(0);
  }
  // The drum map is written flat as 125 bytes. The single marked byte, number 100, must come back
  // as m_map[4][0], which means 25 bytes to a row: 4 * 25 + 0 = 100.
  if (version > 575)
    for (int i = 0; i < 125; ++i) body.U8(i == 100 ? 77 : 0);
  // The measure list is a count and that many identifiers. No measures 11 and 12 exist here, yet
  // the staff must still report two slots after loading.
  body.U16(2).U32(11).U32(12).U16(0);
  return body;
}

// Each row loads a record built for its version into a new staff, so a value the version does not
// hold must show the staff's default, not something left from the row before.
TEST(StaffRecord, EachVersionReadsItsInstrumentAndDrumSetFields) {
  struct Case {
    unsigned short version;
    bool instruments;     // device, channel, program and transposition read
    bool volume, pan;     // own volume and pan
    int volumeValue, panValue;
    bool mute;
    bool ownDrumSet;
  };
  // The versions stand around the gates: 520 has no voices, 526 ends each voice before the volume,
  // 528 has volume and pan without a flag, 575 has the flag but no drum map, and 576 adds the map.
  // Volume 100 and pan 64 are the defaults where nothing was read.
  const Case cases[] = {
      {520, false, false, false, 100, 64, false, false},
      {526, true, false, false, 100, 64, false, false},
      {528, true, true, true, 90, 30, true, false},
      {575, true, true, false, 90, 64, true, false},
      {576, true, true, false, 90, 64, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CStaff staff(1);
    Body body = StaffBody(c.version);
    ASSERT_TRUE(body.LoadInto(staff, c.version));
    EXPECT_STREQ(staff.GetName().GetString(), "Flute");
    EXPECT_STREQ(staff.GetNameAbbr().GetString(), "Fl.");
    EXPECT_EQ(staff.GetBracketing(), 0x107u);
    EXPECT_EQ(staff.GetTemplateIndex(), 3);
    EXPECT_EQ(staff.GetNumOfMeasures(), 2);
    CMidiInstrument* flute = staff.GetInstrument(0);
    EXPECT_EQ(flute->GetDevice(), c.instruments ? 2 : 0);
    EXPECT_EQ(flute->GetChannel(), c.instruments ? 5 : 0);
    EXPECT_EQ(flute->GetLock(), c.instruments);
    EXPECT_EQ(flute->HasSpecialInstrument(), c.instruments);
    EXPECT_EQ(flute->GetStoredTransposition(), c.instruments ? -2 : 100);
    // Voice 1 holds 100 where the record has voices and keeps its default where it has none, so
    // the answer is the same for each version.
    EXPECT_FALSE(staff.GetInstrument(1)->HasSpecialTransposition());
    EXPECT_EQ(flute->IsVolumeFixed(), c.volume);
    EXPECT_EQ(flute->GetVolume(), c.volumeValue);
    EXPECT_EQ(flute->IsPanFixed(), c.pan);
    EXPECT_EQ(flute->GetPan(), c.panValue);
    EXPECT_EQ(staff.GetInstrument(1)->GetMute(), c.mute);
    // A staff without a map in its record must equal a default-constructed drum set, so the
    // comparison also catches stray bytes read into the map.
    EXPECT_EQ(staff.GetDrumSet() == CDrumSet(), !c.ownDrumSet);
    if (c.ownDrumSet) {
      EXPECT_EQ(staff.GetDrumSet().m_map[4][0], 77);
    }
  }
}

// The staff is saved, loaded into a second staff and saved again, and the two byte strings must
// match. This also covers fields that the test never asks for by name.
TEST(StaffRecord, SavesAndReloadsEveryFieldAtTheCurrentVersion) {
  CStaff staff(9);
  Body old = StaffBody(576);
  ASSERT_TRUE(old.LoadInto(staff, 576));
  // The old record leaves pan and solo unset, so they are added by hand on voices that have
  // nothing else of their own.
  staff.GetInstrument(3)->SetPan(10);
  staff.GetInstrument(2)->SetSolo(true);
  CQVFSaver first{CString("")};
  staff.Save(first, false);

  // The identifier is part of the saved frame, so the second staff needs the same one for the
  // bytes to agree.
  CStaff again(9);
  CQVFLoader loader(&first, nullptr);
  loader.SetPosition(10);  // past the frame: type, length, identifier
  ASSERT_TRUE(again.Load(loader));
  EXPECT_TRUE(loader.IsAtEnd());
  CQVFSaver second{CString("")};
  again.Save(second, false);
  char *a = nullptr, *b = nullptr;
  // CopyBuffer allocates the array it hands back, and the caller frees it with delete[]. The
  // strings are built with explicit lengths because the records contain zero bytes.
  int la = first.CopyBuffer(a), lb = second.CopyBuffer(b);
  EXPECT_EQ(std::string(a, la), std::string(b, lb));
  delete[] a;
  delete[] b;
  // Equal bytes would not reveal a field that Save itself leaves out, since both records would
  // lack it. These two checks look at the loaded values instead.
  EXPECT_TRUE(again.GetInstrument(3)->IsPanFixed());
  EXPECT_TRUE(again.GetInstrument(2)->GetSolo());
}

// A measure record of the version with every gated field set apart from its
// default.
Body MeasureBody(unsigned short version) {
  Body body;
  body.U32(5).U32(6).U32(0).U32(1000).U32(2000).U16(500);
  // The gates open one after another: the vertical offset after 517, the first line field and the
  // line count after 575, the hidden lines after 579. What follows them is the same for each
  // version, so a gate that reads too much or too little shifts those last fields.
  if (version > 517) body.U32(0x087FF000);
  if (version > 575) body.U32(32770).U32(3);
  if (version > 579) body.U32(2);
  body.U16(0xFFFF).U8(7).U8(1).U16(0);
  return body;
}

TEST(MeasureRecord, EachVersionReadsItsLayoutFields) {
  struct Case {
    unsigned short version;
    unsigned int offset;
    int field, lines, hidden;
  };
  // The offset written is 0x087FF000 and the default is 0x087FF900, so the row for 517 shows that
  // nothing was read. In the same way 32768, 5 and 0 are defaults, while 32770, 3 and 2 come from
  // the record.
  const Case cases[] = {
      {517, 0x087FF900, 32768, 5, 0},
      {575, 0x087FF000, 32768, 5, 0},
      {579, 0x087FF000, 32770, 3, 0},
      {580, 0x087FF000, 32770, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CMeasure measure(1);
    Body body = MeasureBody(c.version);
    ASSERT_TRUE(body.LoadInto(measure, c.version));
    EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 1000);
    EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 500);
    EXPECT_EQ(static_cast<unsigned int>(measure.GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET)), c.offset);
    EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD), c.field);
    EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_NUM_LINES), c.lines);
    EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES), c.hidden);
    EXPECT_TRUE(measure.IsShown());  // any value but 0
    EXPECT_TRUE(measure.IsRepeatLastMeasure());
  }
}

TEST(MeasureRecord, CopyModeListsOnlyMarkedChunksAndNeverMidiMetaEvents) {
  CMeasure measure(1);
  auto* kept = new TestMeasureChunk(2, 100, -1);
  auto* meta = new TestMeasureChunk(3, MakeTypeCode("meta"));
  auto* left = new TestMeasureChunk(4, 300, -1);
  for (CMeasureChunk* chunk : {static_cast<CMeasureChunk*>(kept), static_cast<CMeasureChunk*>(meta),
                               static_cast<CMeasureChunk*>(left)})
    measure.InsertChunk(chunk);
  // Marking the measure passes the mark on to its chunks but leaves out the meta event. Taking the
  // mark off one chunk and forcing it onto the meta event then tests the two reasons for leaving a
  // chunk out separately.
  measure.ToCopy(true);
  EXPECT_FALSE(meta->IsToCopy());
  left->ToCopy(false);
  meta->ToCopy(true);  // even when marked

  CQVFSaver saver{CString("")};
  measure.Save(saver, true);
  std::vector<char> bytes;
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  bytes.assign(data, data + length);
  delete[] data;
  std::vector<RecordSpan> records;
  size_t at = 0;
  // Each record starts with a ten-byte frame: four of type, two of length with the high byte
  // first, four of identifier. The length counts the frame too, so adding it leads to the next
  // record.
  while (at + 10 <= bytes.size()) {
    // The casts keep a byte of 128 or more from turning negative where char is signed, which would
    // spoil the sum.
    size_t len = (static_cast<unsigned char>(bytes[at + 4]) << 8) | static_cast<unsigned char>(bytes[at + 5]);
    records.push_back({std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4), at, len});
    at += len;
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].type, "meas");
  EXPECT_EQ(records[1].type, "zMch");
  // The identifier list at the end of the measure record: one entry, 2.
  const char* end = bytes.data() + records[0].length;
  // The last six bytes are a two-byte count of 1 and the four-byte identifier 2. The length is
  // given explicitly because a plain C string would end at the leading zero.
  EXPECT_EQ(std::string(end - 6, 6), std::string("\x00\x01\x00\x00\x00\x02", 6));
}

TEST(Measure, EmptinessLinesAndOssiaProportions) {
  CMeasure measure(1);
  EXPECT_TRUE(measure.IsEmpty());
  measure.InsertChunk(new TestMeasureChunk(2, MakeTypeCode("meta")));
  measure.InsertChunk(new TestMeasureChunk(3, MakeTypeCode("clef")));
  EXPECT_TRUE(measure.IsEmpty());
  measure.InsertChunk(new TestMeasureChunk(4, 10, -1));
  EXPECT_FALSE(measure.IsEmpty());

  // Two lines are stored as three with one hidden: count 3, hidden value 2 with a single bit set,
  // so two real lines remain. The first line field moves from 32768 to 32770, and for a single
  // line to 32772.
  measure.AutoSetupNumLines(2);
  EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_NUM_LINES), 3);
  EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_HIDDEN_LINES), 2);
  EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD), 32770);
  EXPECT_EQ(measure.GetRealNumStaffLines(), 2);
  measure.AutoSetupNumLines(1);
  EXPECT_EQ(measure.GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD), 32772);
  EXPECT_EQ(measure.GetFavouriteMeasureParam(99), 0);
  measure.SetFavouriteMeasureParamDirect(99, 5);  // ignored

  CStaff normal(10), ossia(11);
  ossia.SetStaffType(1);
  CMeasure from(20), to(21);
  from.SetStaff(&normal);
  to.SetStaff(&ossia);
  // Going from a normal staff to an ossia scales the sizes down: the line distance becomes 608 * 3
  // / 4 = 456 and the top distance 2286 / 4 = 571, rounded down.
  from.CopyPropertiesTo(&to, nullptr, false, true);
  EXPECT_EQ(to.GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 456);
  EXPECT_EQ(to.GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 2286 / 4);
  // The way back multiplies the rounded values, so the line distance returns to 608 but an outer
  // distance gives 571 * 4 = 2284. What the division dropped is lost.
  to.CopyPropertiesTo(&from, nullptr, false, true);
  EXPECT_EQ(from.GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 608);
  EXPECT_EQ(from.GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE), 2284);
  from.SetStaff(nullptr);
  to.SetStaff(nullptr);
}

class StaffGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    grid = part->GetSystemManager();
    grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
    // Order matters: the normal staff starts in row 0, and the first insertion pushes it to row 1,
    // so row 2 is then the place directly below it. The tests count on rows 0, 1 and 2 being
    // above, normal and below.
    grid->InsertNewStaff(doc.m_Generator.GetNewID(), 1, 0);  // ossia above
    grid->InsertNewStaff(doc.m_Generator.GetNewID(), 2, 2);  // ossia below
    for (int s = 0; s < 3; ++s) grid->CreateMissingMeasures(static_cast<unsigned long>(s));
  }

  // The document is declared before the score, which is created with its address, so it is
  // destroyed after the score.
  TestScoreDocument doc;
  CScore score;
  CPart* part = nullptr;
  CSystemManager* grid = nullptr;
};

TEST_F(StaffGrid, OssiaLookupsAroundANormalStaff) {
  CStaff* above = grid->GetStaffRef(0);
  CStaff* normal = grid->GetStaffRef(1);
  CStaff* below = grid->GetStaffRef(2);
  ASSERT_EQ(normal->GetStaffType(), 0);
  EXPECT_EQ(normal->GetTopOssiasCount(), 1);
  EXPECT_EQ(normal->GetTopOssia(0), above);
  EXPECT_EQ(normal->GetTopOssia(1), nullptr);
  EXPECT_EQ(normal->GetBottomOssia(0), below);
  // An ossia has no ossias of its own and answers -1 instead of 0, so a caller must not take the
  // result for a plain count.
  EXPECT_EQ(above->GetTopOssiasCount(), -1);
  EXPECT_EQ(above->GetTopOssia(0), nullptr);
  EXPECT_EQ(below->GetNumberNoOssia(), -1);
  // The normal staff stands in row 1 but has number 0, because the ossia above it is not counted.
  EXPECT_EQ(normal->GetNumberNoOssia(), 0);
}

TEST_F(StaffGrid, GrandStaffGroupsFollowTheirFlags) {
  CStaff* top = grid->GetStaffRef(0);
  CStaff* middle = grid->GetStaffRef(1);
  CStaff* bottom = grid->GetStaffRef(2);
  top->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_FIRST);
  middle->SetBracketing(STAFF_GRAND_MEMBER | STAFF_GRAND_LAST);
  bottom->SetBracketing(STAFF_BRACKETING_DEFAULT);
  EXPECT_TRUE(top->IsGrandStaffConnectedWith(top));
  EXPECT_TRUE(top->IsGrandStaffConnectedWith(middle));
  EXPECT_TRUE(middle->IsGrandStaffConnectedWith(top));
  // The last flag on middle closes the group, so a neighbour further down is outside it.
  EXPECT_FALSE(middle->IsGrandStaffConnectedWith(bottom));  // the group ends at middle
  EXPECT_FALSE(bottom->IsGrandStaffConnectedWith(bottom));
  top->SetBracketing(STAFF_GRAND_FIRST);
  EXPECT_FALSE(top->IsGrandStaffConnectedWith(top));  // not a member itself
}

TEST_F(StaffGrid, SlotsLookupsAndNavigation) {
  CStaff* staff = grid->GetStaffRef(1);
  CMeasure* first = staff->GetMeasure(0);
  CMeasure* second = staff->GetMeasure(1);
  EXPECT_EQ(staff->GetNextMeasure(nullptr), first);
  EXPECT_EQ(staff->GetNextMeasure(first), second);
  EXPECT_EQ(staff->GetNextMeasure(second), nullptr);
  EXPECT_EQ(staff->GetPrevMeasure(first), nullptr);
  EXPECT_EQ(second->GetPrevMeasure(), first);
  EXPECT_EQ(first->GetNextMeasure(), second);

  // The chunk in the second bar has the smaller position, 100 against 500. The walk must still
  // reach it second, because the bar decides before the position does.
  auto* a = new TestMeasureChunk(doc.m_Generator.GetNewID(), 500, -1);
  auto* b = new TestMeasureChunk(doc.m_Generator.GetNewID(), 100, -1);
  first->InsertChunk(a);
  second->InsertChunk(b);
  EXPECT_EQ(staff->GetNextChunk(nullptr, 0), a);
  EXPECT_EQ(staff->GetNextChunk(a, 0), b);
  EXPECT_EQ(staff->GetNextChunk(b, 0), nullptr);
  EXPECT_EQ(staff->GetPrevChunk(b, 0), a);
  // Null means the start when walking forward and the end when walking back.
  EXPECT_EQ(staff->GetPrevChunk(nullptr, 0), b);
  EXPECT_FALSE(staff->IsEmpty());

  // A measure out of its bar's slot is still found.
  staff->SetMeasure(0, second);
  staff->SetMeasure(1, first);
  EXPECT_EQ(staff->FindMeasure(first), 1);
  // The slots are put back in bar order, since the removal below counts on the first measure being
  // in slot 0.
  staff->SetMeasure(0, first);
  staff->SetMeasure(1, second);

  // Emptying one crossing leaves the others where their bars are.
  EXPECT_EQ(staff->RemoveMeasureAtPos(0, true), first);
  // The slot is emptied, not closed up: the count stays 2 and the second measure keeps index 1.
  // The removed measure is then put back so that the grid is whole again at teardown.
  EXPECT_EQ(staff->GetNumOfMeasures(), 2);
  EXPECT_EQ(staff->GetMeasure(1), second);
  staff->SetMeasure(0, first);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
