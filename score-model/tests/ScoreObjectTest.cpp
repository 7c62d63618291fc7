// Score objects, the object factory and the loading protocol: records become
// objects by type code, identifiers become pointers, objects are renumbered by
// the receiving generator, finish loading and drop out when invalid. Damaged
// streams end the load as failed without reading outside the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CHierarchy.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CLoadIDLists.h"
#include "score-model/structure/CLoadObjectPool.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CRemovedObjectList.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const unsigned long kNode = MakeTypeCode("zNod");    // body: value (u32), neighbours (id list)
const unsigned long kEmpty = MakeTypeCode("zEmp");   // body: nothing
const unsigned long kGreedy = MakeTypeCode("zGrd");  // body: reads 4 bytes more than written

// A record class of the tests: a value and links to other nodes by
// identifier, turned into pointers when connected. A node whose value is
// negative is invalid and removes itself after loading.
class Node : public CScoreObject {
 public:
  Node(unsigned long type, unsigned int id) : CScoreObject(type, id) {}

  bool Load(CQVFLoader& loader) override {
    if (GetType() == kNode) {
      loader.GetNumber(reinterpret_cast<char*>(&value), 4);
      m_LoadIDs.resize(1);
      loader.LoadIDList(m_LoadIDs[0]);
    } else if (GetType() == kGreedy) {
      loader.GetNumber(reinterpret_cast<char*>(&value), 4);
    }
    return true;
  }
  void ConnectSelfTo(CScoreObject* object) override {
    neighbours.push_back(object);
    // What the node's own list says of the object it is offered, asked
    // while it is offered.
    listed.push_back(IsOnList(0, object->GetID()) && !IsOnList(1, object->GetID()));
  }
  void OnFinishLoading() override { finished = true; }
  bool RemoveSelfIfInvalid(CRemovedObjectList* removed) override {
    if (value >= 0) return false;
    if (removed != nullptr) removed->Add(GetID(), GetType());
    // The nodes it takes along go with it, as an event's arpeggio does.
    for (Node* taken : takes) {
      if (removed != nullptr) removed->Add(taken->GetID(), taken->GetType());
      delete taken;
    }
    delete this;
    return true;
  }

  int value = 0;
  std::vector<Node*> takes;
  std::vector<CScoreObject*> neighbours;
  std::vector<bool> listed;
  bool finished = false;
};

CScoreObject* CreateNode(unsigned long type, unsigned int id) { return new Node(type, id); }

class Factory : public ::testing::Test {
 protected:
  void SetUp() override {
    for (unsigned long type : {kNode, kEmpty, kGreedy}) CScoreObjectFactory::Register(type, CreateNode);
  }
  void TearDown() override {
    for (unsigned long type : {kNode, kEmpty, kGreedy}) CScoreObjectFactory::Register(type, nullptr);
    for (CScoreObject* object : list) delete object;
  }

  static void WriteNode(CQVFSaver& saver, unsigned int id, int value,
                        const std::vector<unsigned int>& links) {
    saver.StartObject(kNode, id);
    saver.AddNumber(reinterpret_cast<char*>(&value), 4);
    unsigned short count = static_cast<unsigned short>(links.size());
    saver.AddNumber(reinterpret_cast<char*>(&count), 2);
    for (unsigned int link : links) saver.AddNumber(reinterpret_cast<const char*>(&link), 4);
    saver.FinishObject();
  }
  static void AddRaw(CQVFSaver& saver, const std::vector<unsigned char>& bytes) {
    for (unsigned char byte : bytes) saver.AddNumber(reinterpret_cast<const char*>(&byte), 1);
  }
  Node* At(size_t index) {
    auto it = list.begin();
    std::advance(it, index);
    return static_cast<Node*>(*it);
  }

  CScoreObjectList list;
};

TEST_F(Factory, LoadingProtocolEndToEnd) {
  CQVFSaver saver("");
  WriteNode(saver, 900, 1, {7, 42, 5});  // 5 is not in the stream
  saver.StartObject(MakeTypeCode("zUnk"), 3);  // unknown: skipped
  saver.AddString(std::string("ignored"), CEncodingConversion::UTF8);
  saver.FinishObject();
  WriteNode(saver, 7, -1, {900});
  WriteNode(saver, 42, 3, {});
  saver.StartObject(kEmpty, 11);
  saver.AddString(std::string("trailing fields of a newer writer"), CEncodingConversion::UTF8);
  saver.FinishObject();
  saver.StartObject(kGreedy, 12);
  saver.FinishObject();
  WriteNode(saver, 13, 4, {});

  CQVFLoader loader(&saver, nullptr);
  ASSERT_TRUE(list.Load(loader));
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(At(0)->GetID(), 900u);
  EXPECT_EQ(At(1)->GetID(), 7u);
  EXPECT_EQ(At(4)->GetID(), 12u);
  EXPECT_EQ(At(5)->value, 4);  // re-aligned after the short and the greedy body

  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(At(0)->neighbours, (std::vector<CScoreObject*>{At(1), At(2)}));
  EXPECT_EQ(At(1)->neighbours, (std::vector<CScoreObject*>{At(0)}));
  EXPECT_TRUE(At(0)->IsOnList(0, 5));
  EXPECT_FALSE(At(0)->IsOnList(1, 5));

  CScoreIdGenerator generator;
  CIDRecalculator renumber(&generator);
  renumber(list);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(At(i)->GetID(), i + 1);
  EXPECT_EQ(generator.GetLastID(), 6u);
  EXPECT_EQ(generator.GetNewID(), 7u);

  for (CScoreObject* object : list) object->OnFinishLoading();
  EXPECT_TRUE(At(2)->finished);
  CRemovedObjectList removed;
  for (CScoreObject*& object : list)
    if (object->RemoveSelfIfInvalid(&removed)) object = nullptr;
  EXPECT_EQ(At(1), nullptr);
  EXPECT_TRUE(removed.Contains(2, kNode));  // by identifier and type, never by address
  EXPECT_EQ(At(0)->GetID(), 1u);  // the gap stays
  EXPECT_EQ(At(2)->GetID(), 3u);
}

// The identifier lists serve only until the batch is connected: finishing
// the load lets go of them (a long score's objects would otherwise carry
// them for good), while the connections and a copy's own lists stay.
TEST_F(Factory, FinishingTheLoadLetsGoOfTheIdentifierLists) {
  CQVFSaver saver{CString("")};
  WriteNode(saver, 5, 1, {6});
  WriteNode(saver, 6, 2, {5});
  CQVFLoader loader(&saver, nullptr);
  ASSERT_TRUE(list.Load(loader));
  ASSERT_EQ(list.size(), 2u);
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  const Node copy(*At(0));

  CScoreLoadCheck::FinishObjects(list);
  EXPECT_TRUE(At(0)->finished);
  EXPECT_FALSE(At(0)->IsOnList(0, 6));
  EXPECT_FALSE(At(1)->IsOnList(0, 5));
  EXPECT_EQ(At(0)->neighbours, (std::vector<CScoreObject*>{At(1)}));
  EXPECT_TRUE(copy.IsOnList(0, 6));
}

// A load notes the highest identifier and where the objects of one type
// stand as it makes them (a skipped record takes no place and counts for no
// identifier), and the map made with that identifier connects as the one
// made by walking the objects.
TEST_F(Factory, LoadNotesTheHighestIdentifierAndThePlacesOfOneType) {
  CQVFSaver saver("");
  WriteNode(saver, 4, 1, {9});
  saver.StartObject(MakeTypeCode("zUnk"), 50);
  saver.FinishObject();
  saver.StartObject(kEmpty, 9);
  saver.FinishObject();
  WriteNode(saver, 2, 1, {4, 50});
  CQVFLoader loader(&saver, nullptr);
  CScoreObjectList::LoadNotes notes;
  notes.notedType = kNode;
  ASSERT_TRUE(list.Load(loader, &notes));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(notes.highestID, 9u);
  EXPECT_EQ(notes.places, (std::vector<size_t>{0, 2}));
  CScoreObjectMap byId;
  list.CreateMap(byId, notes.highestID);
  EXPECT_EQ(byId.size(), 3u);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(At(0)->neighbours, (std::vector<CScoreObject*>{At(1)}));
  EXPECT_EQ(At(2)->neighbours, (std::vector<CScoreObject*>{At(0)}));
}

// Invalid objects go by keys noted before the removal as by keys the
// removal makes itself; keys that do not match the batch are made afresh.
TEST_F(Factory, InvalidObjectsGoByKeysNotedBeforehand) {
  const auto key = [](unsigned int id) { return static_cast<CScoreLoadCheck::Key>(kNode) << 32 | id; };
  const std::vector<std::vector<CScoreLoadCheck::Key>> cases = {{key(1), key(2), key(3)}, {}, {key(1)}};
  for (const std::vector<CScoreLoadCheck::Key>& noted : cases) {
    SCOPED_TRACE(noted.size());
    CScoreLoadCheck::Keys keys;
    for (CScoreLoadCheck::Key key : noted) keys.push_back(key);
    CQVFSaver saver("");
    WriteNode(saver, 1, 1, {});
    WriteNode(saver, 2, -1, {});
    WriteNode(saver, 3, 1, {});
    CQVFLoader loader(&saver, nullptr);
    CScoreObjectList batch;
    ASSERT_TRUE(batch.Load(loader));
    ASSERT_EQ(batch.size(), 3u);
    CScoreObject* first = batch[0];
    CScoreObject* last = batch[2];
    CScoreLoadCheck::RemoveInvalidObjects(batch, keys);
    EXPECT_EQ(std::vector<CScoreObject*>(batch.begin(), batch.end()), (std::vector<CScoreObject*>{first, nullptr, last}));
    for (CScoreObject* object : batch) delete object;
  }
}

// A large batch's keys stand in pieces: invalid objects at either side of
// a piece's end and at the last entry go, and no other.
TEST_F(Factory, InvalidObjectsGoByKeysAcrossTheirPieces) {
  const size_t count = 16385;
  const std::vector<size_t> invalid = {8191, 8192, 16384};
  CScoreObjectList batch;
  CScoreLoadCheck::Keys keys;
  for (size_t i = 0; i < count; ++i) {
    auto* node = new Node(kNode, static_cast<unsigned int>(i + 1));
    if (std::find(invalid.begin(), invalid.end(), i) != invalid.end()) node->value = -1;
    batch.push_back(node);
    keys.push_back(static_cast<CScoreLoadCheck::Key>(kNode) << 32 | node->GetID());
  }
  ASSERT_EQ(keys.size(), count);
  CScoreLoadCheck::RemoveInvalidObjects(batch, keys);
  std::vector<size_t> gone;
  for (size_t i = 0; i < count; ++i)
    if (batch[i] == nullptr) gone.push_back(i);
  EXPECT_EQ(gone, invalid);
  for (CScoreObject* object : batch) delete object;
}

// The first object that goes settles its own entry and those it takes
// along, before and after it; a node taken along is never asked again (the
// sanitizer would see it read once destroyed), and the other nodes stay.
TEST_F(Factory, InvalidObjectsTakeOthersAlongFromTheFirstThatGoes) {
  struct Case {
    std::vector<size_t> invalid;
    std::vector<std::pair<size_t, size_t>> takes;  // going node, node taken along
    std::vector<size_t> gone;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}},
      {{0}, {{0, 3}}, {0, 3}},
      {{2, 5}, {{2, 0}, {2, 4}}, {0, 2, 4, 5}},
      {{1, 4}, {{1, 4}}, {1, 4}},
      {{5}, {}, {5}},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(n);
    const Case& c = cases[n];
    // Six nodes, and an empty entry after the third.
    CScoreObjectList batch;
    CScoreLoadCheck::Keys keys;
    for (unsigned int id = 1; id <= 6; ++id) {
      if (id == 4) {
        batch.push_back(nullptr);
        keys.push_back(0);
      }
      batch.push_back(new Node(kNode, id));
      keys.push_back(static_cast<CScoreLoadCheck::Key>(kNode) << 32 | id);
    }
    const auto node = [&](size_t place) { return static_cast<Node*>(batch[place < 3 ? place : place + 1]); };
    for (size_t place : c.invalid) node(place)->value = -1;
    for (const auto& [from, taken] : c.takes) node(from)->takes.push_back(node(taken));
    CScoreLoadCheck::RemoveInvalidObjects(batch, keys);
    std::vector<size_t> gone;
    for (size_t place = 0; place < 6; ++place)
      if (batch[place < 3 ? place : place + 1] == nullptr) gone.push_back(place);
    EXPECT_EQ(gone, c.gone);
    EXPECT_EQ(batch[3], nullptr);
    for (CScoreObject* object : batch) delete object;
  }
}

TEST_F(Factory, RenumberingContinuesOrStartsAgain) {
  CScoreIdGenerator generator;
  CIDRecalculator renumber(&generator);
  CScoreObjectList empty;
  renumber(empty);
  EXPECT_EQ(generator.GetLastID(), 0u);

  CScoreObject a(kEmpty, 55), b(kEmpty, 56);
  CScoreObjectList copy;
  copy.push_back(&a);
  copy.push_back(&b);
  renumber(copy);
  renumber(copy);  // a second copy continues the numbering
  EXPECT_EQ(a.GetID(), 3u);
  EXPECT_EQ(b.GetID(), 4u);
  generator.Reset();
  renumber(copy);
  EXPECT_EQ(a.GetID(), 1u);
}

TEST_F(Factory, DamagedStreamsFailWithoutReadingOutside) {
  struct Case {
    const char* name;
    std::vector<unsigned char> tail;  // bytes after one good record
    size_t objects;                   // objects created before the failure
  };
  const Case cases[] = {
      {"length 0", {'z', 'N', 'o', 'd', 0, 0, 0, 0, 0, 1}, 1},
      {"frame cut short", {'z', 'N', 'o', 'd', 0, 20}, 1},
      {"length past the end", {'z', 'U', 'n', 'k', 0, 40, 0, 0, 0, 1, 1, 2}, 1},
      {"body cut short", {'z', 'N', 'o', 'd', 0, 12, 0, 0, 0, 2, 0, 0}, 2},
      {"id list past the end", {'z', 'N', 'o', 'd', 0, 16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 9}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVFSaver saver("");
    WriteNode(saver, 1, 1, {2});
    AddRaw(saver, c.tail);
    CQVFLoader loader(&saver, nullptr);
    EXPECT_FALSE(list.Load(loader));
    EXPECT_EQ(list.size(), c.objects);
    for (CScoreObject* object : list) delete object;
    list.clear();
  }

  // An empty stream is complete; one whose header was cut off is damaged.
  CQVFSaver empty("");
  CQVFLoader nothing(&empty, nullptr);
  EXPECT_TRUE(list.Load(nothing));
  EXPECT_TRUE(list.empty());
  CQVFSaver cut("");
  AddRaw(cut, {'Q', 'V', 'F', ' ', 0x02});
  CQVFLoader header(&cut, nullptr);
  EXPECT_FALSE(header.LoadHeader());
  EXPECT_FALSE(list.Load(header));
}

TEST_F(Factory, CreateMapKeepsTheLaterOfTwoEqualIdentifiers) {
  CScoreObject a(kEmpty, 4), b(kEmpty, 4), c(kEmpty, 5);
  CScoreObjectList objects;
  objects.push_back(&a);
  objects.push_back(&b);
  objects.push_back(&c);
  CScoreObjectMap byId = {{99, &a}};
  objects.CreateMap(byId);
  EXPECT_EQ(byId.size(), 2u);
  EXPECT_EQ(byId[4], &b);
}

// The places of a batch find what the map made from it finds: the later of
// two objects with one identifier, null for an absent identifier and for
// the empty entry's, far identifiers past the array's bound as close ones.
TEST_F(Factory, PlacesFindWhatTheMapFinds) {
  const unsigned int far = 0xFFFFFFF0u;
  CScoreObject a(kEmpty, 4), b(kEmpty, 4), c(kEmpty, 5), d(kEmpty, far), e(kEmpty, 0);
  CScoreObjectList objects;
  for (CScoreObject* object : {&a, &b, &c, static_cast<CScoreObject*>(nullptr), &d, &e}) objects.push_back(object);
  CScoreObjectMap byId;
  objects.CreateMap(byId, far);
  CScoreObjectPlaces places;
  objects.CreatePlaces(places, far);
  for (unsigned int id : {0u, 1u, 4u, 5u, 6u, 2000u, far, far + 1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(places.Find(id), byId.Find(id));
  }
  EXPECT_EQ(places.Find(4), &b);
  EXPECT_EQ(places.Find(far), &d);
  EXPECT_EQ(places.Find(0), &e);

  // The walk's reader, taken once, finds the same on both sides of the
  // array's bound: the identifier at the bound in the array, the one past
  // it in the hash table.
  CScoreObject atBound(kEmpty, 5), pastBound(kEmpty, 6);
  const std::vector<CScoreObject*> edge = {&pastBound, nullptr, &atBound};
  places.Reset(edge, 5);
  const CScoreObjectPlacesReader reader = places.Read();
  for (unsigned int id : {0u, 4u, 5u, 6u, 7u, far}) {
    SCOPED_TRACE(id);
    CScoreObject* expected = id == 5 ? &atBound : id == 6 ? &pastBound : nullptr;
    EXPECT_EQ(reader.Find(id), expected);
    EXPECT_EQ(places.Find(id), expected);
  }
}

// Identifiers far beyond the number of objects (a damaged or sparsely
// numbered stream) connect like close ones; connecting enters no absent
// identifier, and looking one up with operator[], close or far, enters it
// with null.
TEST_F(Factory, FarIdentifiersConnectLikeCloseOnes) {
  const unsigned int far = 0xFFFFFFF0u;
  CQVFSaver saver("");
  WriteNode(saver, 1, 0, {far, 2, 3, far + 1});
  WriteNode(saver, 2, 0, {});
  WriteNode(saver, far, 0, {1});
  CQVFLoader loader(&saver, nullptr);
  ASSERT_TRUE(list.Load(loader));
  ASSERT_EQ(list.size(), 3u);

  CScoreObjectMap byId;
  list.CreateMap(byId);
  EXPECT_EQ(byId.size(), 3u);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(At(0)->neighbours, (std::vector<CScoreObject*>{At(2), At(1)}));
  EXPECT_EQ(At(2)->neighbours, (std::vector<CScoreObject*>{At(0)}));
  EXPECT_EQ(byId.size(), 3u);
  EXPECT_EQ(byId.Find(3), nullptr);
  EXPECT_EQ(byId.Find(far + 1), nullptr);
  EXPECT_EQ(byId.Find(far), At(2));
  EXPECT_EQ(byId.size(), 3u);
  EXPECT_EQ(byId[3], nullptr);
  EXPECT_EQ(byId[far + 1], nullptr);
  EXPECT_EQ(byId.size(), 5u);

  // A second load of the stream connects through the batch's places alike.
  CQVFLoader again(&saver, nullptr);
  CScoreObjectList second;
  ASSERT_TRUE(second.Load(again));
  CScoreObjectPlaces places;
  second.CreatePlaces(places, far);
  for (CScoreObject* object : second) object->ConnectSelf(places);
  EXPECT_EQ(static_cast<Node*>(second[0])->neighbours, (std::vector<CScoreObject*>{second[2], second[1]}));
  EXPECT_EQ(static_cast<Node*>(second[2])->neighbours, (std::vector<CScoreObject*>{second[0]}));
  for (CScoreObject* object : second) delete object;
}

// An empty slot (identifier 0) offers nothing, unless a damaged stream has
// a record that carries 0: then every empty slot offers that record, as any
// other identifier offers its record, through either lookup and in a run of
// the batch's walk (which looks up what 0 names once for all its objects).
TEST_F(Factory, EmptySlotsOfferWhatIdentifier0Names) {
  enum Lookup { kMap, kPlaces, kRun };
  for (const bool zeroRecord : {false, true}) {
    for (const Lookup lookup : {kMap, kPlaces, kRun}) {
      const bool byPlaces = lookup != kMap;
      SCOPED_TRACE(testing::Message() << "record 0: " << zeroRecord << ", lookup: " << lookup);
      CQVFSaver saver("");
      WriteNode(saver, 1, 0, {0, 2, 0});
      WriteNode(saver, 2, 0, {1, 0});
      if (zeroRecord) WriteNode(saver, 0, 0, {2});
      CQVFLoader loader(&saver, nullptr);
      CScoreObjectList batch;
      ASSERT_TRUE(batch.Load(loader));
      ASSERT_EQ(batch.size(), zeroRecord ? 3u : 2u);
      CScoreObjectMap map;
      CScoreObjectPlaces places;
      if (byPlaces)
        batch.CreatePlaces(places, 2);
      else
        batch.CreateMap(map);
      if (lookup == kRun) {
        const CScoreObjectPlacesReader reader = places.Read();
        const CScoreObject::ConnectRun run(reader);
        for (CScoreObject* object : batch) run.Connect(object);
      }
      for (CScoreObject* object : batch) {
        if (lookup == kPlaces)
          object->ConnectSelf(places);
        else if (lookup == kMap)
          object->ConnectSelf(map);
      }
      auto* one = static_cast<Node*>(batch[0]);
      auto* two = static_cast<Node*>(batch[1]);
      CScoreObject* zero = zeroRecord ? batch[2] : nullptr;
      if (zeroRecord) {
        EXPECT_EQ(one->neighbours, (std::vector<CScoreObject*>{zero, two, zero}));
        EXPECT_EQ(two->neighbours, (std::vector<CScoreObject*>{one, zero}));
        EXPECT_EQ(static_cast<Node*>(zero)->neighbours, (std::vector<CScoreObject*>{two}));
      } else {
        EXPECT_EQ(one->neighbours, (std::vector<CScoreObject*>{two}));
        EXPECT_EQ(two->neighbours, (std::vector<CScoreObject*>{one}));
      }
      for (CScoreObject* object : batch) {
        const auto& listed = static_cast<Node*>(object)->listed;
        EXPECT_EQ(std::count(listed.begin(), listed.end(), true), static_cast<long>(listed.size()));
      }
      // Outside the offering the list is searched.
      EXPECT_TRUE(one->IsOnList(0, 2));
      EXPECT_TRUE(one->IsOnList(0, 0));
      EXPECT_FALSE(one->IsOnList(0, 1));
      EXPECT_FALSE(one->IsOnList(-1, 2));
      for (CScoreObject* object : batch) delete object;
    }
  }
}

// An object that, while offered another, connects that one first (a nested
// connection, on its own or as a run of a batch's walk) still finds its own
// offering afterwards, in that list and in the next: the place, the
// identifier and IsOnList's answer for every offer; once the outer
// connection or run ends, no object is offered.
TEST_F(Factory, ANestedConnectionLeavesTheOuterOfferingAsItWas) {
  struct Offered {
    size_t list, index;
    unsigned int id;
    bool listed;
    bool operator==(const Offered&) const = default;
  };
  struct Linker : CScoreObject {
    Linker(unsigned int id, std::vector<std::vector<unsigned int>> lists) : CScoreObject(kNode, id) {
      m_LoadIDs.resize(lists.size());
      for (size_t i = 0; i < lists.size(); ++i)
        for (const unsigned int link : lists[i]) m_LoadIDs[i].push_back(link);
    }
    void ConnectSelfTo(CScoreObject* object) override {
      if (nest != nullptr && object->GetID() == 2) object->ConnectSelf(*nest);
      if (runNest != nullptr && object->GetID() == 2) {
        const CScoreObjectPlacesReader reader = runNest->Read();
        const ConnectRun run(reader);
        run.Connect(object);
      }
      Offered seen{9, 9, object->GetID(), false};
      if (!GetOfferedPlace(seen.list, seen.index)) seen.list = seen.index = 99;
      seen.listed = IsOnList(static_cast<int>(seen.list), seen.id);
      offers.push_back(seen);
    }
    bool OffersAnything() const {
      size_t list = 0, index = 0;
      return GetOfferedPlace(list, index);
    }
    CScoreObjectMap* nest = nullptr;
    CScoreObjectPlaces* runNest = nullptr;
    std::vector<Offered> offers;
  };
  enum Nest { kNone, kConnection, kRun };
  for (const bool outerRun : {false, true}) {
    for (const Nest nest : {kNone, kConnection, kRun}) {
    SCOPED_TRACE(testing::Message() << "outer run: " << outerRun << ", nest: " << nest);
    const bool nested = nest != kNone;
    CScoreObjectList batch;
    auto* one = new Linker(1, {{2, 3}, {3, 2}});
    auto* two = new Linker(2, {{0, 1}});
    auto* three = new Linker(3, {});
    for (CScoreObject* object : {one, two, three}) batch.push_back(object);
    CScoreObjectMap map;
    batch.CreateMap(map);
    CScoreObjectPlaces places;
    batch.CreatePlaces(places, 3);
    if (nest == kConnection) one->nest = &map;
    if (nest == kRun) one->runNest = &places;
    if (outerRun) {
      const CScoreObjectPlacesReader reader = places.Read();
      const CScoreObject::ConnectRun run(reader);
      run.Connect(one);
      run.Connect(three);
    } else {
      one->ConnectSelf(map);
    }
    EXPECT_FALSE(one->OffersAnything());
    EXPECT_EQ(one->offers, (std::vector<Offered>{{0, 0, 2, true}, {0, 1, 3, true}, {1, 0, 3, true}, {1, 1, 2, true}}));
    // Node 2 is connected once for each time node 1 is offered it.
    EXPECT_EQ(two->offers, nested ? (std::vector<Offered>{{0, 1, 1, true}, {0, 1, 1, true}}) : std::vector<Offered>{});
    EXPECT_FALSE(two->OffersAnything());
    for (CScoreObject* object : batch) delete object;
    }
  }
  // Each offer names its own list and place, past empty lists and empty
  // slots.
  using Lists = std::vector<std::vector<unsigned int>>;
  const std::vector<std::pair<Lists, std::vector<Offered>>> shapes = {
      {{{}, {2, 0, 3}, {}, {3}}, {{1, 0, 2, true}, {1, 2, 3, true}, {3, 0, 3, true}}},
      {{{}, {}, {}, {3, 2}}, {{3, 0, 3, true}, {3, 1, 2, true}}},
      {{{2}, {}, {}, {}}, {{0, 0, 2, true}}},
      {{{0, 0}, {0}}, {}},
  };
  for (const auto& [lists, expected] : shapes) {
    SCOPED_TRACE(testing::Message() << "offers: " << expected.size());
    CScoreObjectList batch;
    auto* one = new Linker(1, lists);
    for (Linker* object : {one, new Linker(2, {}), new Linker(3, {})}) batch.push_back(object);
    CScoreObjectMap map;
    batch.CreateMap(map);
    one->ConnectSelf(map);
    EXPECT_EQ(one->offers, expected);
    for (CScoreObject* object : batch) delete object;
  }
}

// A run's walk over a whole batch, which fetches objects ahead of
// connecting them, offers every object what its own connection offers it,
// in order, with the same places and answers: batches shorter than the
// distance it fetches ahead, as long, and longer than twice that, with
// null places, objects without lists or with empty lists only, long lists,
// and with or without a record that carries identifier 0 (the walk passes
// empty slots by at once only where 0 names nothing).
TEST_F(Factory, ARunOverTheBatchOffersWhatEachConnectionOffers) {
  struct Offer {
    unsigned int id;
    size_t list, index;
    bool listed;
    bool operator==(const Offer&) const = default;
  };
  struct Recorder : CScoreObject {
    Recorder(unsigned int id, const std::vector<std::vector<unsigned int>>* lists) : CScoreObject(kNode, id) {
      if (lists == nullptr) return;  // no lists at all
      m_LoadIDs.resize(lists->size());
      for (size_t i = 0; i < lists->size(); ++i)
        for (const unsigned int link : (*lists)[i]) m_LoadIDs[i].push_back(link);
    }
    void ConnectSelfTo(CScoreObject* object) override {
      Offer offer{object->GetID(), 99, 99, false};
      GetOfferedPlace(offer.list, offer.index);
      offer.listed = IsOnList(static_cast<int>(offer.list), offer.id);
      offers.push_back(offer);
    }
    bool OffersAnything() const {
      size_t list = 0, index = 0;
      return GetOfferedPlace(list, index);
    }
    std::vector<Offer> offers;
  };
  // Object k has identifier k + 1 (0 for the last one where a record
  // carries 0); every seventh place is null.
  const auto shapeOf = [](unsigned int k, unsigned int size) {
    const unsigned int id = k + 1, next = k % size + 2, back = k == 0 ? size : k;
    std::vector<std::vector<unsigned int>> lists;
    switch (k % 5) {
      case 1: lists = {{}, {}}; break;
      case 2: lists = {{next}, {0, back}, {}, {next + 1}}; break;
      case 3: lists = {{1, 0, 2, 3, 0, 4, id, 5, 6, 0}}; break;
      case 4: lists = {{}, {0}, {id, back}}; break;
    }
    return lists;
  };
  for (const bool zeroRecord : {false, true}) {
    for (const unsigned int size : {0u, 1u, 7u, 8u, 9u, 17u, 25u}) {
      SCOPED_TRACE(testing::Message() << "record 0: " << zeroRecord << ", objects: " << size);
      CScoreObjectList run, own;
      for (CScoreObjectList* batch : {&run, &own}) {
        for (unsigned int k = 0; k < size; ++k) {
          const auto lists = shapeOf(k, size);
          const unsigned int id = zeroRecord && k + 1 == size ? 0 : k + 1;
          batch->push_back(k % 7 == 6 ? nullptr : new Recorder(id, k % 5 == 0 ? nullptr : &lists));
        }
      }
      CScoreObjectPlaces places;
      run.CreatePlaces(places, size);
      {
        const CScoreObjectPlacesReader reader = places.Read();
        const CScoreObject::ConnectRun walk(reader);
        walk.ConnectAll(run.data(), run.size());
      }
      CScoreObjectMap map;
      own.CreateMap(map);
      for (CScoreObject* object : own)
        if (object != nullptr) object->ConnectSelf(map);
      size_t offered = 0;
      for (unsigned int k = 0; k < size; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(run[k] == nullptr, own[k] == nullptr);
        if (run[k] == nullptr) continue;
        const auto& offers = static_cast<Recorder*>(run[k])->offers;
        EXPECT_EQ(offers, static_cast<Recorder*>(own[k])->offers);
        for (const Offer& offer : offers) EXPECT_TRUE(offer.listed);
        offered += offers.size();
        // Once the run has ended, no object is offered.
        EXPECT_FALSE(static_cast<Recorder*>(run[k])->OffersAnything());
      }
      // The batches do offer: the comparison is not one of empty records.
      if (size >= 7) EXPECT_GT(offered, size);
      for (CScoreObjectList* batch : {&run, &own})
        for (CScoreObject* object : *batch) delete object;
    }
  }
}

// Many classes registered at once (more than the table has slots), some of
// them withdrawn and one entered again: each code creates its own class or
// nothing, and the built-in classes stay.
TEST_F(Factory, ManyRegisteredCodesEachCreateTheirClass) {
  std::vector<unsigned long> codes;
  for (unsigned int i = 0; i < 700; ++i) codes.push_back(MakeTypeCode("y000") + (i / 26) * 256 + i % 26);
  for (unsigned long code : codes) CScoreObjectFactory::Register(code, CreateNode);
  for (size_t i = 0; i < codes.size(); i += 3) CScoreObjectFactory::Register(codes[i], nullptr);
  CScoreObjectFactory::Register(codes[300], CreateNode);
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(i);
    const bool registered = i % 3 != 0 || i == 300;
    EXPECT_EQ(CScoreObjectFactory::IsKnown(codes[i]), registered);
    CScoreObject* object = CScoreObjectFactory::Create(codes[i], static_cast<unsigned int>(i + 1));
    ASSERT_EQ(object != nullptr, registered);
    if (object == nullptr) continue;
    EXPECT_EQ(object->GetType(), codes[i]);
    EXPECT_EQ(object->GetID(), i + 1);
    delete object;
  }
  for (unsigned long code : codes) CScoreObjectFactory::Register(code, nullptr);
  EXPECT_FALSE(CScoreObjectFactory::IsKnown(codes[1]));
  EXPECT_TRUE(CScoreObjectFactory::IsKnown(MakeTypeCode("note")));
  EXPECT_TRUE(CScoreObjectFactory::IsKnown(MakeTypeCode("meas")));
  EXPECT_FALSE(CScoreObjectFactory::IsKnown(0));
}

// The lists of one object share one array: a list that grows or shrinks
// moves the lists after it, never into them; past the few identifiers kept
// in the object they move to the heap; a copy has lists of its own.
TEST(LoadIDLists, ListsGrowAndShrinkWithoutTouchingTheirNeighbours) {
  CLoadIDLists lists;
  lists.Reset(3);
  lists[0].assign(1, 7);
  lists[2].assign(2, 9);
  lists[1].push_back(1);
  lists[1].push_back(2);
  auto contents = [](const CLoadIDLists& of) {
    std::vector<std::vector<unsigned int>> all;
    for (size_t i = 0; i < of.size(); ++i) all.emplace_back(of[i].begin(), of[i].end());
    return all;
  };
  using Lists = std::vector<std::vector<unsigned int>>;
  EXPECT_EQ(contents(lists), (Lists{{7}, {1, 2}, {9, 9}}));
  for (unsigned int id = 3; id <= 40; ++id) lists[1].push_back(id);  // onto the heap
  EXPECT_EQ(lists[1].size(), 40u);
  EXPECT_EQ(lists[1][39], 40u);
  EXPECT_EQ(contents(lists)[2], (std::vector<unsigned int>{9, 9}));
  CLoadIDLists copy = lists;
  lists[1].resize(1);
  lists[0].clear();
  EXPECT_EQ(contents(lists), (Lists{{}, {1}, {9, 9}}));
  EXPECT_EQ(copy[1].size(), 40u);
  EXPECT_EQ(copy[2][1], 9u);
  lists.resize(4);
  lists[3].push_back(5);
  lists[2].assign(3, 4);
  EXPECT_EQ(contents(lists), (Lists{{}, {1}, {4, 4, 4}, {5}}));
  copy = lists;
  EXPECT_EQ(contents(copy), contents(lists));
  lists.Reset(2);
  EXPECT_EQ(contents(lists), (Lists{{}, {}}));
}

// Lists shaped in one step are the lists that Reset and an assign of zeros
// to each make: from fresh lists, from lists that held others (the storage
// kept, on the heap among them), past the identifiers the object holds, more
// lists than it keeps. Each then grows and shrinks as the others do.
TEST(LoadIDLists, ShapedListsAreTheListsAResetAndItsAssignsMake) {
  using Lists = std::vector<std::vector<unsigned int>>;
  auto contents = [](const CLoadIDLists& of) {
    Lists all;
    for (size_t i = 0; i < of.size(); ++i) all.emplace_back(of[i].begin(), of[i].end());
    return all;
  };
  // Lists that held identifiers before: none, a few in the object, many on the heap.
  auto before = [](int kind, CLoadIDLists& lists) {
    if (kind == 0) return;
    lists.Reset(4);
    const unsigned int count = kind == 1 ? 2 : 40;
    for (unsigned int id = 1; id <= count; ++id) lists[id % 4].push_back(id);
  };
  const std::vector<std::vector<uint32_t>> shapes = {
      {1, 0, 0}, {1, 4, 0}, {1, 0, 5}, {1, 2, 2}, {0, 0, 0}, {3, 4, 5}, {}, {1, 1, 1, 1, 1}};
  for (const auto& shape : shapes) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(::testing::Message() << "shape of " << shape.size() << " lists, first " <<
                   (shape.empty() ? 0 : shape[0]) << ", lists before " << kind);
      CLoadIDLists shaped;
      CLoadIDLists assigned;
      before(kind, shaped);
      before(kind, assigned);
      if (shape.size() == 3) shaped.Shape({shape[0], shape[1], shape[2]});
      else if (shape.empty()) shaped.Shape({});
      else shaped.Shape({shape[0], shape[1], shape[2], shape[3], shape[4]});
      assigned.Reset(shape.size());
      for (size_t list = 0; list < assigned.size(); ++list) assigned[list].assign(shape[list], 0);
      ASSERT_EQ(contents(shaped), contents(assigned));
      // Both change alike afterwards: a list added, the last growing, a middle one moving the rest.
      for (CLoadIDLists* lists : {&shaped, &assigned}) {
        lists->resize(4);
        (*lists)[3].push_back(8);
        (*lists)[1].assign(7, 6);
        (*lists)[0].push_back(5);
      }
      EXPECT_EQ(contents(shaped), contents(assigned));
    }
  }
  // Through an object's handle: the lists are made on first use.
  CLoadIDListsHandle handle;
  handle.Shape({1, 4, 0});
  EXPECT_EQ(handle.size(), 3u);
  EXPECT_EQ(handle[1].size(), 4u);
  EXPECT_EQ(handle[0][0], 0u);
}

// A list read from a stream replaces that list alone, whatever its length
// before: of the same length, shorter, longer (the lists after it move, onto
// the heap past the identifiers the object holds), the last one growing into
// free room or past it. A count that the data cannot hold empties the list,
// marks the loader and leaves the other lists as they were.
TEST(LoadIDLists, ListsReadFromTheStreamReplaceOnlyTheirOwn) {
  using Lists = std::vector<std::vector<unsigned int>>;
  struct Case {
    size_t list;
    std::vector<unsigned int> stored;
    unsigned int count;  // the count written before them
    Lists expected;
  };
  const Case cases[] = {
      {0, {5}, 1, {{5}, {1, 2}, {9, 9}}},
      {1, {3, 4}, 2, {{7}, {3, 4}, {9, 9}}},
      {1, {}, 0, {{7}, {}, {9, 9}}},
      {1, {3}, 1, {{7}, {3}, {9, 9}}},
      {1, {3, 4, 5, 6, 8}, 5, {{7}, {3, 4, 5, 6, 8}, {9, 9}}},
      {2, {3, 4, 5}, 3, {{7}, {1, 2}, {3, 4, 5}}},
      {2, {3, 4, 5, 6}, 4, {{7}, {1, 2}, {3, 4, 5, 6}}},
      {1, {3, 4}, 3, {{7}, {}, {9, 9}}},  // cut off: the third is not there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "list " << c.list << ", count " << c.count);
    CLoadIDLists lists;
    lists.Reset(3);
    lists[0].assign(1, 7);
    lists[1].assign(2, 1);
    lists[1][1] = 2;
    lists[2].assign(2, 9);
    CQVFSaver saver("");
    saver.AddValue(c.count, 2);
    for (unsigned int id : c.stored) saver.AddValue(id, 4);
    CQVFLoader loader(&saver, nullptr);
    loader.SetPosition(0);
    loader.LoadIDList(lists[c.list]);
    Lists read;
    for (size_t i = 0; i < lists.size(); ++i) read.emplace_back(lists[i].begin(), lists[i].end());
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(loader.HasReadPastEnd(), c.count > c.stored.size());
    EXPECT_TRUE(loader.IsAtEnd());
  }
}

// Lists made while a pool's scope stands come from its blocks: they keep
// their identifiers when lists around them are let go, outlive the scope,
// and may be let go on another thread (the sanitizer build finds a block
// freed too early or never); a copy, and lists made with no scope, are the
// heap's. Three blocks and more are filled, nested scopes among them.
TEST(LoadIDLists, ListsOfAPoolsScopeOutliveItAndGoOnAnyThread) {
  const unsigned int kCount = 4100;
  std::vector<CLoadIDListsHandle> handles(kCount);
  auto fill = [&](unsigned int i) {
    handles[i].Reset(2);
    handles[i][0].push_back(i);
    for (unsigned int k = 0; k < i % 9; ++k) handles[i][1].push_back(i + k);  // past 6 onto the heap
  };
  auto holds = [&](unsigned int i) {
    if (handles[i].size() != 2 || handles[i][0].size() != 1 || handles[i][0][0] != i) return false;
    if (handles[i][1].size() != i % 9) return false;
    for (unsigned int k = 0; k < i % 9; ++k)
      if (handles[i][1][k] != i + k) return false;
    return true;
  };
  std::vector<CLoadIDListsHandle> copies;
  {
    CLoadIDListsPool::Scope scope;
    for (unsigned int i = 0; i < kCount / 2; ++i) fill(i);
    {
      CLoadIDListsPool::Scope inner;
      for (unsigned int i = kCount / 2; i < kCount; ++i) fill(i);
      // The first block's lists all go while the scopes stand.
      for (unsigned int i = 0; i < 1500; ++i) handles[i].Release();
    }
    for (unsigned int i = 1500; i < kCount; i += 2) handles[i].Release();
    copies.push_back(handles[1501]);
  }
  CLoadIDListsHandle unpooled;
  unpooled.Reset(1);
  unpooled[0].push_back(5);
  for (unsigned int i = 1501; i < kCount; i += 2) EXPECT_TRUE(holds(i)) << i;
  EXPECT_EQ(copies[0][0][0], 1501u);
  EXPECT_EQ(copies[0][1].size(), 1501u % 9);
  std::thread other([&] {
    for (unsigned int i = 1501; i < kCount; i += 4) handles[i].Release();
  });
  other.join();
  for (unsigned int i = 1503; i < kCount; i += 4) EXPECT_TRUE(holds(i)) << i;
  handles.clear();
  EXPECT_EQ(copies[0][0][0], 1501u);
  EXPECT_EQ(std::as_const(unpooled)[0][0], 5u);
}

// Objects made in a load's blocks go by `delete` like any other, in any order,
// while their scope stands and after it, on another thread too, and through
// a pointer to a base that comes before their score object part; each block
// goes with its last object (the sanitizer build finds an object that reads
// a block freed too early, or one given back to the wrong place or store).
// Copies, and objects made with no scope, are the heap's; an assignment
// keeps each object's own store.
TEST(LoadObjectPool, ObjectsOfAScopesBlocksGoInAnyOrderOnAnyThread) {
  struct Before {
    virtual ~Before() = default;
    long long before = 7;
  };
  struct Offset : Before, CScoreObject {
    explicit Offset(unsigned int id) : CScoreObject(kEmpty, id) {}
    int tail[9] = {};
  };
  const size_t blocks = CLoadObjectPool::CountBlocks();
  const unsigned int kCount = 6000;  // two blocks of each size and more
  std::vector<CScoreObject*> objects;
  auto make = [&](unsigned int i) -> CScoreObject* {
    if (i % 3 == 0) return CLoadObjectPool::Make<Offset>(i);
    if (i % 3 == 1) return CLoadObjectPool::Make<Node>(kNode, i);
    return CLoadObjectPool::Make<CScoreObject>(kEmpty, i);
  };
  CScoreObject* copy = nullptr;
  CScoreObject* unpooled = make(0);  // no scope: the heap's
  EXPECT_EQ(CLoadObjectPool::CountBlocks(), blocks);
  {
    CLoadObjectPool::Scope scope;
    for (unsigned int i = 0; i < kCount / 2; ++i) objects.push_back(make(i));
    {
      CLoadObjectPool::Scope inner;
      for (unsigned int i = kCount / 2; i < kCount; ++i) objects.push_back(make(i));
    }
    EXPECT_GE(CLoadObjectPool::CountBlocks(), blocks + 4);
    copy = new CScoreObject(*objects[2]);
    *objects[5] = *unpooled;
    *unpooled = *objects[8];
    // The first objects go while the scope stands.
    for (unsigned int i = 0; i < 600; ++i) delete objects[i];
  }
  std::thread other([&] {
    for (unsigned int i = 601; i < kCount; i += 2) {
      if (i % 3 == 0)
        delete static_cast<Before*>(static_cast<Offset*>(objects[i]));
      else
        delete objects[i];
    }
  });
  other.join();
  for (unsigned int i = 600; i < kCount; i += 2) {
    EXPECT_EQ(objects[i]->GetID(), i);
    delete objects[i];
  }
  EXPECT_EQ(copy->GetID(), 2u);
  EXPECT_EQ(unpooled->GetID(), 8u);
  delete copy;
  delete unpooled;
  EXPECT_EQ(CLoadObjectPool::CountBlocks(), blocks);

  // A constructor that fails: the memory goes back, the heap's or the
  // block's (the sanitizer build finds either kept).
  struct Failing : CScoreObject {
    Failing() : CScoreObject(kEmpty, 1) { throw std::runtime_error("no"); }
  };
  EXPECT_THROW(CLoadObjectPool::Make<Failing>(), std::runtime_error);
  {
    CLoadObjectPool::Scope scope;
    EXPECT_THROW(CLoadObjectPool::Make<Failing>(), std::runtime_error);
  }
  EXPECT_EQ(CLoadObjectPool::CountBlocks(), blocks);
}

TEST(ScoreObject, TypeFlagsAndCopies) {
  CScoreObject part(MakeTypeCode("part"), 3);
  EXPECT_EQ(MakeTypeCode("scor"), 0x73636F72u);
  EXPECT_EQ(CString(part.GetTypeString()), CString("part"));
  EXPECT_EQ(CString(CScoreObject(MakeTypeCode("slu["), 1).GetTypeString()), CString("slu["));
  EXPECT_EQ(part.GetChunkSubType(), 0);

  EXPECT_FALSE(part.IsSelected() || part.IsHighlighted() || part.IsToCopy());
  part.Select();
  part.Highlight();
  EXPECT_TRUE(part.SelectedToCopy());
  EXPECT_TRUE(part.IsToCopy());
  part.Unselect();
  EXPECT_FALSE(part.SelectedToCopy());
  part.ToCopy(true);
  CScoreObject copy(MakeTypeCode("meas"), 9);
  copy = part;
  EXPECT_EQ(copy.GetType(), MakeTypeCode("part"));
  EXPECT_EQ(copy.GetID(), 3u);
  EXPECT_TRUE(copy.IsHighlighted() && copy.IsToCopy() && !copy.IsSelected());

  CScoreObjectList listed;
  part.AddToList(listed);
  EXPECT_EQ(listed.front(), &part);
}

TEST(Hierarchy, RanksAndStableSort) {
  const CHierarchy& ranks = HierarchyCompare::hierarchy;
  EXPECT_EQ(ranks.GetSize(), 77);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("scor"))), 0);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("al8~"))), 42);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("temk"))), 77);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("vis~"))), 77);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("pdv~"))), 77);
  EXPECT_EQ(ranks.GetHierarchy(static_cast<int>(MakeTypeCode("lpv~"))), 78);

  CScoreObject measure(MakeTypeCode("meas"), 1), staff(MakeTypeCode("staf"), 2),
      part(MakeTypeCode("part"), 3), note(MakeTypeCode("note"), 4),
      measure2(MakeTypeCode("meas"), 5), tempo(MakeTypeCode("temk"), 6),
      visiting(MakeTypeCode("lpv~"), 7), note2(MakeTypeCode("note"), 8);
  CScoreObjectList objects;
  for (CScoreObject* o : {&visiting, &tempo, &measure, &staff, &part, &note, &measure2, &note2})
    objects.push_back(o);
  objects.HierarchySort();
  std::vector<CScoreObject*> sorted(objects.begin(), objects.end());
  EXPECT_EQ(sorted, (std::vector<CScoreObject*>{&part, &staff, &measure, &measure2, &note, &note2,
                                                &tempo, &visiting}));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
