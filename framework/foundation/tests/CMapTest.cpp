/*
 * Checks the hash maps with keys that collide, tables that are freed and resized, and values that
 * share memory, and then the map from handles to wrapper objects. The map tests fill a map through
 * operator[] or SetAt and read it back by Lookup; several also pass it to Visit, which walks it
 * from GetStartPosition through GetNextAssoc and counts how often a key appears. A count other
 * than one, or a wrong number of keys, reveals a broken chain. The handle map test supplies its
 * own construct and destruct callbacks, which share a global counter with it.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <string>

#include "framework/foundation/CHandleMap.h"
#include "framework/foundation/CMap.h"
#include "framework/foundation/CMapPtrToPtr.h"
#include "framework/foundation/CMapStringToPtr.h"
#include "framework/foundation/CString.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Exposes the bucket array, which maps allocate and free as they fill and empty.
template <class BASE>
struct Probe : BASE {
  using BASE::BASE;
  // The base depends on the template argument, so the member is found only through this->.
  bool HasTable() const { return this->m_pBuckets != nullptr; }
};

void* P(uintptr_t v) { return reinterpret_cast<void*>(v); }

// Every entry the iteration yields, with the number of times it was yielded.
template <class MAP, class KEY, class VALUE>
std::map<KEY, int> Visit(const MAP& m, std::map<KEY, VALUE>* values = nullptr) {
  std::map<KEY, int> seen;
  POSITION pos = m.GetStartPosition();
  int guard = 0;
  // GetNextAssoc moves pos forward and makes it null after the last entry. The guard ends a walk
  // that circles, so that it shows up as wrong counts rather than a hanging test.
  while (pos != nullptr && guard++ < 100000) {
    KEY key{};
    VALUE value{};
    m.GetNextAssoc(pos, key, value);
    seen[key]++;
    if (values != nullptr) (*values)[key] = value;
  }
  return seen;
}

TEST(CMap, PointerKeysSharingABucketAreAllFoundAndVisitedOnce) {
  // Keys differing only in their low 4 bits, or only above bit 35, share a
  // hash: the address shifted right by 4, taken as unsigned 32 bits.
  const uintptr_t keys[] = {0x1230, 0x1231, 0x123F, 0x10, uintptr_t{0x1000000010}, uintptr_t{0xF00000001F}};
  // The six keys form two groups of three. 0x1230, 0x1231 and 0x123F give hash 0x123; 0x10,
  // 0x1000000010 and 0xF00000001F give 1, since bits above the 32 kept are dropped.
  CMapPtrToPtr m;
  UINT bucket, hash;
  m.GetAssocAt(P(uintptr_t{0x1000000010}), bucket, hash);
  EXPECT_EQ(hash, 1u);
  m.GetAssocAt(P(0x1231), bucket, hash);
  EXPECT_EQ(hash, 0x123u);

  for (uintptr_t k : keys) m[P(k)] = P(k + 1);
  EXPECT_EQ(m.GetCount(), 6);
  for (uintptr_t k : keys) {
    void* value = nullptr;
    EXPECT_TRUE(m.Lookup(P(k), value)) << std::hex << k;
    EXPECT_EQ(value, P(k + 1));
  }
  // This key has the hash 0x123 of three stored keys but is not itself stored, so a lookup has to
  // compare the whole key and not just the hash.
  EXPECT_EQ(m.GetValueAt(P(0x1232)), nullptr);

  std::map<void*, void*> values;
  auto seen = Visit<CMapPtrToPtr, void*, void*>(m, &values);
  EXPECT_EQ(seen.size(), 6u);
  for (auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
  for (auto& [key, value] : values) EXPECT_EQ(value, P(reinterpret_cast<uintptr_t>(key) + 1));

  // Removing one of three keys in a chain must leave the other two linked; the second attempt
  // finds nothing.
  EXPECT_TRUE(m.RemoveKey(P(0x1231)));
  EXPECT_FALSE(m.RemoveKey(P(0x1231)));
  EXPECT_EQ((Visit<CMapPtrToPtr, void*, void*>(m).size()), 5u);
}

TEST(CMap, IterationVisitsEveryCollidingKeyOnce) {
  CMap<int, int, int, int> m(3);
  // The set keeps the distinct keys, so its size is the expected count: 16 + 2 + 58 = 76.
  std::set<int> keys;
  // Keys 0..15 share hash 0; 272 and 544 (hashes 17 and 34) share bucket 0
  // of 17 as well; the rest spread over the other buckets.
  for (int k = 0; k < 16; k++) keys.insert(k);
  keys.insert(272);
  keys.insert(544);
  for (int k = 1000; k < 1400; k += 7) keys.insert(k);
  for (int k : keys) m[k] = k * 2;
  ASSERT_EQ(m.GetCount(), static_cast<int>(keys.size()));

  std::map<int, int> values;
  auto seen = Visit<decltype(m), int, int>(m, &values);
  ASSERT_EQ(seen.size(), keys.size());
  for (auto& [key, count] : seen) {
    EXPECT_EQ(count, 1) << key;
    EXPECT_EQ(values[key], key * 2);
  }

  // Takes eight of the eighteen known keys out of bucket 0, leaving their neighbours in the same
  // chain. 76 - 8 = 68 entries remain, with 4 gone and 5 still present.
  for (int k = 0; k < 16; k += 2) EXPECT_TRUE(m.RemoveKey(k));
  seen = Visit<decltype(m), int, int>(m);
  EXPECT_EQ(seen.size(), keys.size() - 8);
  EXPECT_EQ(seen.count(4), 0u);
  EXPECT_EQ(seen.count(5), 1u);

  // A null position returns at once.
  POSITION none = nullptr;
  int key = 7, value = 7;
  m.GetNextAssoc(none, key, value);
  EXPECT_EQ(key, 7);
}

TEST(CMap, IntegerKeyHashes) {
  struct HashCase {
    long long key;
    UINT hash;
  };
  UINT bucket, hash;
  CMap<int, int, int, int> ints;
  CMap<short, short, int, int> shorts;
  CMap<unsigned short, unsigned short, unsigned char, unsigned char> ushorts;
  // Signed keys shift arithmetically before they become unsigned 32 bits.
  const HashCase intCases[] = {{0, 0}, {15, 0}, {16, 1}, {-1, 0xFFFFFFFFu}, {-16, 0xFFFFFFFFu}, {-17, 0xFFFFFFFEu}};
  for (const HashCase& c : intCases) {
    ints.GetAssocAt(static_cast<int>(c.key), bucket, hash);
    EXPECT_EQ(hash, c.hash) << c.key;
    EXPECT_EQ(bucket, c.hash % 17) << c.key;
  }
  shorts.GetAssocAt(-32, bucket, hash);
  EXPECT_EQ(hash, 0xFFFFFFFEu);
  // An unsigned key is widened with zeros: 0xFFF0 >> 4 is 0xFFF. The same bits in a signed short
  // would be -16 and hash to 0xFFFFFFFF.
  ushorts.GetAssocAt(0xFFF0, bucket, hash);
  EXPECT_EQ(hash, 0xFFFu);
}

TEST(CMap, TableIsFreedWhenEmptyAndMadeAgainWithItsSize) {
  Probe<CMap<int, int, int, int>> m;
  EXPECT_FALSE(m.HasTable());
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  // Passing FALSE just records the size; the bucket array is made by the first insertion.
  m.InitHashTable(31, FALSE);
  EXPECT_FALSE(m.HasTable());
  m[5] = 50;
  EXPECT_TRUE(m.HasTable());
  EXPECT_TRUE(m.RemoveKey(5));
  EXPECT_FALSE(m.HasTable());
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  m[6] = 60;
  EXPECT_TRUE(m.HasTable());
  // The chosen size outlives the freeing of the table, so the second table again has 31 buckets
  // and not the default 17.
  EXPECT_EQ(m.GetHashTableSize(), 31u);
  m.RemoveAll();
  EXPECT_FALSE(m.HasTable());
  EXPECT_EQ(m.GetCount(), 0);
}

TEST(CMap, InitHashTableOfZeroMeansTheDefaultSize) {
  CMap<int, int, int, int> m;
  // A bucket is the hash modulo the table size, so a size of 0 could not be used as a divisor and
  // 17 takes its place.
  m.InitHashTable(0);
  EXPECT_EQ(m.GetHashTableSize(), 17u);
  m[40] = 1;
  int value = 0;
  EXPECT_TRUE(m.Lookup(40, value));
  EXPECT_EQ(value, 1);

  CMapPtrToPtr p;
  p.InitHashTable(0, FALSE);
  EXPECT_EQ(p.GetHashTableSize(), 17u);
  p[P(0x40)] = P(1);
  EXPECT_EQ(p.GetValueAt(P(0x40)), P(1));

  CMapStringToPtr s;
  s.InitHashTable(0);
  s.SetAt("a", P(2));
  EXPECT_EQ(s.GetHashTableSize(), 17u);
}

TEST(CMap, ResizingTheTableKeepsTheEntries) {
  CMap<int, int, int, int> m;
  for (int k = 0; k < 200; k += 3) m[k] = k + 1;
  // Entries must move when the size changes, because their bucket depends on it: key 96 has hash
  // 6, which is bucket 6 of 17 but bucket 1 of 5.
  m.InitHashTable(5, FALSE);
  EXPECT_EQ(m.GetHashTableSize(), 5u);
  auto seen = Visit<decltype(m), int, int>(m);
  EXPECT_EQ(seen.size(), 67u);
  for (int k = 0; k < 200; k += 3) {
    int value = 0;
    EXPECT_TRUE(m.Lookup(k, value));
    EXPECT_EQ(value, k + 1);
  }
}

TEST(CMap, TextKeys) {
  struct TextHash {
    const char* text;
    UINT hash;
  };
  // h = h * 33 + c, c taken as a signed byte, modulo 2^32.
  const TextHash hashes[] = {
      {"", 0u},
      {"ab", 97u * 33 + 98},
      {"\xff", 0xFFFFFFFFu},
      {"\x80" "a", static_cast<UINT>(-128 * 33 + 97)},
      {"abcdefgh", 0xEAF655A4u},
  };
  // For "ab" this is 97 * 33 + 98 = 3299. The byte 0x80 counts as -128, so "\x80a" gives -4127
  // before it wraps to unsigned.
  for (const TextHash& h : hashes) EXPECT_EQ(HashKey<LPCSTR>(h.text), h.hash) << h.text;

  CMapStringToPtr m(0);
  // A key reached through operator[] with nothing stored has a null value.
  m["lonely"];
  // Starting from a non-null pointer shows that the null seen below was written by Lookup and is
  // not a leftover.
  void* value = P(1);
  EXPECT_TRUE(m.Lookup("lonely", value));
  EXPECT_EQ(value, nullptr);

  m.SetAt("one", P(1));
  m.SetAt("two", P(2));
  m.SetAt("three", P(3));
  // Setting a key that exists replaces its value and adds no entry, which is why the walk below
  // finds four keys.
  m.SetAt("two", P(22));
  // The probe's text lies at another address than the literal, so a match depends on the
  // characters and not on the pointer.
  std::string probe = "three";
  value = nullptr;
  EXPECT_TRUE(m.Lookup(probe.c_str(), value));
  EXPECT_EQ(value, P(3));

  // The stored key is the map's own copy.
  LPCSTR stored = nullptr;
  EXPECT_TRUE(m.LookupKey(probe.c_str(), stored));
  EXPECT_STREQ(stored, "three");
  EXPECT_NE(stored, probe.c_str());
  LPCSTR untouched = "x";
  EXPECT_FALSE(m.LookupKey("four", untouched));
  EXPECT_STREQ(untouched, "x");

  std::map<CString, void*> values;
  auto seen = Visit<CMapStringToPtr, CString, void*>(m, &values);
  EXPECT_EQ(seen.size(), 4u);
  for (auto& [key, count] : seen) EXPECT_EQ(count, 1) << static_cast<LPCSTR>(key);
  EXPECT_EQ(values[CString("two")], P(22));

  // A null text is the empty key.
  m[nullptr] = P(9);
  EXPECT_TRUE(m.Lookup("", value));
  EXPECT_EQ(value, P(9));
  // The empty text and null name the same entry, so once this removal succeeds the one by null
  // finds nothing.
  EXPECT_TRUE(m.RemoveKey(""));
  EXPECT_FALSE(m.RemoveKey(nullptr));
  m.RemoveAll();
  EXPECT_FALSE(m.Lookup("one", value));
}

TEST(CMap, ValuesThatOwnMemoryAreReleased) {
  CMap<int, int, CString, const CString&> m(1);
  CString text("value");
  for (int k = 0; k < 20; k++) m.SetAt(k, text);
  // The count is text itself plus twenty stored values sharing its buffer. Ten removals bring it
  // to 11 and RemoveAll back to 1; a higher number would mean that a removed value was not
  // destroyed.
  EXPECT_EQ(text.GetData()->nRefCount, 21);
  for (int k = 0; k < 10; k++) m.RemoveKey(k);
  EXPECT_EQ(text.GetData()->nRefCount, 11);
  m.RemoveAll();
  EXPECT_EQ(text.GetData()->nRefCount, 1);
  m[3] = "later";
  CString out;
  EXPECT_TRUE(m.Lookup(3, out));
  EXPECT_EQ(out, "later");
}

// A wrapper object with one handle field, made and unmade in pooled memory.
struct Wrapper : CObject {
  HANDLE m_h = nullptr;
  int m_tag = 0;
};
// Counts destructions across calls, so a test that reads it has to reset it first.
int g_destructed = 0;
// Builds the object in memory the caller provides. Its partner below therefore runs just the
// destructor and leaves the memory alone.
void ConstructWrapper(CObject* p) { new (p) Wrapper; }
void DestructWrapper(CObject* p) {
  g_destructed++;
  static_cast<Wrapper*>(p)->~Wrapper();
}
CRuntimeClass wrapperClass = {"Wrapper", static_cast<int>(sizeof(Wrapper)), 0xFFFF, nullptr,
                               RUNTIME_CLASS(CObject), nullptr, nullptr};
size_t HandleOffset() {
  // The offset is measured from the CObject part of a live object, because CObject pointers are
  // what the callbacks and the map's lookups deal in.
  Wrapper w;
  return static_cast<size_t>(reinterpret_cast<BYTE*>(&w.m_h) -
                             reinterpret_cast<BYTE*>(static_cast<CObject*>(&w)));
}

TEST(CHandleMap, PermanentAndTemporaryWrappers) {
  g_destructed = 0;
  CHandleMap map(&wrapperClass, ConstructWrapper, DestructWrapper, HandleOffset());
  EXPECT_EQ(map.FromHandle(nullptr), nullptr);

  Wrapper permanent;
  permanent.m_h = P(0x100);
  map.SetPermanent(P(0x100), &permanent);
  EXPECT_EQ(map.FromHandle(P(0x100)), &permanent);

  // An unknown handle makes a temporary wrapper, whose handle field is filled in at the given
  // offset. Asking again returns the same wrapper until DeleteTemp, after which this pointer must
  // not be used.
  Wrapper* temp = static_cast<Wrapper*>(map.FromHandle(P(0x200)));
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_h, P(0x200));
  EXPECT_EQ(map.FromHandle(P(0x200)), temp);
  EXPECT_EQ(map.LookupTemporary(P(0x200)), temp);
  map.FromHandle(P(0x300));

  // Destroys the two temporaries, for 0x200 and 0x300. The permanent wrapper is a local variable
  // of this test, so destroying it here would end its life twice.
  map.DeleteTemp();
  EXPECT_EQ(g_destructed, 2);
  EXPECT_EQ(map.LookupTemporary(P(0x200)), nullptr);
  EXPECT_EQ(map.LookupPermanent(P(0x100)), &permanent);
  map.RemoveHandle(P(0x100));
  EXPECT_EQ(map.LookupPermanent(P(0x100)), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
