// CArchive: the bytes of counts, values and object references, reading them
// back, the failures of a short stream and of unknown tags, and the dump
// context's text.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "framework/foundation/CArchive.h"
#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CArray.h"
#include "framework/foundation/CDumpContext.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CObList.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Bytes = std::vector<unsigned char>;

// An object whose archive form is the four bytes "obj!".
class Marker : public CObject {
 public:
  // Nothing is read when loading, so this class is good only for checking what a storing archive
  // writes.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) ar.WriteString("obj!");
  }
};

// Runs write on a storing archive over a temporary file and returns the bytes that reached the
// file. The archive is new on each call, so object indexes start again at 1.
Bytes Store(const std::function<void(CArchive&)>& write, int bufSize = 4096) {
  TempFolder dir;
  const std::string path = dir / "stored.bin";
  CFile file;
  EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
  {
    CArchive ar(&file, CArchive::store, bufSize);
    write(ar);
    // Close hands the bytes still in the buffer to the file, so it has to come before the file is
    // closed and read back.
    ar.Close();
  }
  file.Close();
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

// Runs read on a loading archive over the bytes.
void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read, int bufSize = 4096) {
  // A failed ASSERT_TRUE below leaves only this function, so read is then not run and the checks
  // inside it are skipped.
  TempFolder dir;
  const std::string path = dir / "loaded.bin";
  WriteText(path, std::string(bytes.begin(), bytes.end()));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  // Many callers stop partway or after an exception, so the destructor is told not to flush. The
  // archive is declared after the file and is therefore destroyed before it.
  CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, bufSize);
  read(ar);
}

// The cause of the CArchiveException that f throws; -1 when none.
int CauseOf(const std::function<void()>& f) {
  // The exceptions are thrown by pointer: the cause is copied out before Delete gives the object
  // back. Exceptions of other types pass through to the test.
  try {
    f();
  } catch (CArchiveException* e) {
    const int cause = e->m_nCause;
    e->Delete();
    return cause;
  }
  return -1;
}

struct StoreCase {
  const char* name;
  std::function<void(CArchive&)> write;
  Bytes expected;
};

TEST(CArchive, StoresTheByteFormOfEachItem) {
  // Static objects can be named by the lambdas below without a capture. In the count cases, values
  // up to 0xFFFE take one word; from 0xFFFF on, the word 0xFFFF comes first and 32 bits follow, so
  // 0x10000 becomes FF FF, 00 00 01 00.
  static Marker a, b;
  const std::vector<StoreCase> cases = {
      {"16-bit value", [](CArchive& ar) { ar << WORD(0x1234); }, {0x34, 0x12}},
      {"32-bit value", [](CArchive& ar) { ar << DWORD(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
      {"count below the escape", [](CArchive& ar) { ar.WriteCount(0xFFFE); }, {0xFE, 0xFF}},
      {"count at the escape", [](CArchive& ar) { ar.WriteCount(0xFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {"large count", [](CArchive& ar) { ar.WriteCount(0x10000); }, {0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
      {"string without terminator", [](CArchive& ar) { ar.WriteString("ab"); }, {'a', 'b'}},
      {"null object", [](CArchive& ar) { ar.WriteObject(nullptr); }, {0x00, 0x00}},
      {"object twice, then a second object",
       [](CArchive& ar) {
         // The first write gives a index 1 and stores its contents; the second stores only that
         // index, 01 00. The object b then gets index 2 in the same way. No class record comes
         // before the contents.
         ar.WriteObject(&a);
         ar.WriteObject(&a);
         ar.WriteObject(&b);
         ar.WriteObject(&b);
       },
       {'o', 'b', 'j', '!', 0x01, 0x00, 'o', 'b', 'j', '!', 0x02, 0x00}},
      {"class record of a run-time class",
       [](CArchive& ar) { RUNTIME_CLASS(CObList)->Store(ar); },
       {0x00, 0x00, 0x07, 0x00, 'C', 'O', 'b', 'L', 'i', 's', 't'}},
  };
  for (const StoreCase& c : cases) EXPECT_EQ(Store(c.write), c.expected) << c.name;
}

TEST(CArchive, ObjectIndexesFromTheEscapeOnAreWrittenAs32Bits) {
  std::vector<Marker> objects(0x7FFF);
  const Bytes bytes = Store([&](CArchive& ar) {
    // MapObject only assigns an index and writes nothing, which is why the expected bytes hold
    // just the two references. The vector is sized beforehand, so the mapped addresses stay valid.
    for (Marker& m : objects) ar.MapObject(&m);  // indexes 1 to 0x7FFF
    // Element 0x7FFD has index 0x7FFE, the last one that fits in a word: FE 7F. Element 0x7FFE has
    // index 0x7FFF, which is the escape itself, so FF 7F is followed by the index in 32 bits.
    ar.WriteObject(&objects[0x7FFD]);
    ar.WriteObject(&objects[0x7FFE]);
  });
  EXPECT_EQ(bytes, (Bytes{0xFE, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00}));
}

TEST(CArchive, WritesLongerThanTheBufferArriveWhole) {
  std::string text(1000, 'x');
  // The pattern repeats every 26 bytes, which does not divide 128, so a lost, repeated or swapped
  // buffer would show in the comparison.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  // 128 bytes of buffer: a few values, then more than seven buffers at once.
  const Bytes bytes = Store(
      [&](CArchive& ar) {
        // The leading word puts the long write at an odd place in the buffer, and the trailing
        // value shows that the archive goes on correctly after it: 2 + 1000 + 4 = 1006 bytes.
        ar << WORD(7);
        ar.Write(text.data(), static_cast<UINT>(text.size()));
        ar << DWORD(9);
      },
      100);
  ASSERT_EQ(bytes.size(), 2 + text.size() + 4);
  EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end() - 4), text);

  Load(
      bytes,
      [&](CArchive& ar) {
        WORD w = 0;
        ar >> w;
        std::string back(text.size(), '\0');
        EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), text.size());
        DWORD dw = 0;
        ar >> dw;
        EXPECT_EQ(w, 7);
        EXPECT_EQ(back, text);
        EXPECT_EQ(dw, 9u);
        char more[4];
        EXPECT_EQ(ar.Read(more, sizeof more), 0u);  // the end of the file: no exception
      },
      100);
}

// The counts take 2, 6 and 6 bytes. A count read with the wrong width would also shift all the
// values after it, so the order of the reads matters.
TEST(CArchive, ReadsCountsAndValuesBack) {
  const Bytes bytes = Store([](CArchive& ar) {
    ar.WriteCount(3);
    ar.WriteCount(0xFFFF);
    ar.WriteCount(0x12345678);
    ar << WORD(0xBEEF) << DWORD(0xCAFEF00D);
  });
  Load(bytes, [](CArchive& ar) {
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 0xFFFFu);
    EXPECT_EQ(ar.ReadCount(), 0x12345678u);
    WORD w = 0;
    DWORD dw = 0;
    ar >> w >> dw;
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(dw, 0xCAFEF00Du);
  });
}

struct LoadCase {
  const char* name;
  Bytes bytes;
  int cause;  // -1: reads null
};

// A tag word of 0 is null, 0x8001 is class index 1 because the top bit marks a class, and 0x7FFF
// announces a 32-bit object index, here 5. 0xFFFF announces a new class: schema 0, name length 3,
// then the name.
TEST(CArchive, ReadObjectResolvesOnlyTheNullTag) {
  const std::vector<LoadCase> cases = {
      {"null tag", {0x00, 0x00}, -1},
      {"object index never read", {0x01, 0x00}, CArchiveException::badIndex},
      {"class index", {0x01, 0x80}, CArchiveException::badIndex},
      {"32-bit object index", {0xFF, 0x7F, 0x05, 0x00, 0x00, 0x00}, CArchiveException::badIndex},
      {"new class", {0xFF, 0xFF, 0x00, 0x00, 0x03, 0x00, 'A', 'b', 'c'}, CArchiveException::badClass},
      {"tag cut short", {0x00}, CArchiveException::endOfFile},
  };
  for (const LoadCase& c : cases) {
    Load(c.bytes, [&](CArchive& ar) {
      // A non-null start value proves that the null comes from ReadObject. After an exception pOb
      // keeps this value, so it is compared only when no cause is expected.
      CObject* pOb = reinterpret_cast<CObject*>(1);
      const int cause = CauseOf([&] { pOb = ar.ReadObject(nullptr); });
      EXPECT_EQ(cause, c.cause) << c.name;
      if (c.cause == -1) {
        EXPECT_EQ(pOb, nullptr) << c.name;
      }
    });
  }
}

TEST(CArchive, ANewClassIsConsumedBeforeItFails) {
  // The bytes are the new-class tag, schema 1, name length 2 and "Xy", then the word 0x002A.
  // Reading that word correctly shows that the whole class record was taken before the exception.
  Load({0xFF, 0xFF, 0x01, 0x00, 0x02, 0x00, 'X', 'y', 0x2A, 0x00}, [](CArchive& ar) {
    EXPECT_EQ(CauseOf([&] { ar.ReadObject(nullptr); }), CArchiveException::badClass);
    WORD next = 0;
    ar >> next;
    EXPECT_EQ(next, 0x2A);
  });
}

// Each stream ends inside an item: one byte of a word, three of a double word, and a count escape
// with one of its four bytes. Unlike these readers, Read reports a short result through its return
// value.
TEST(CArchive, AShortStreamFailsTheValueReaders) {
  Load({0x01}, [](CArchive& ar) {
    WORD w = 0;
    EXPECT_EQ(CauseOf([&] { ar >> w; }), CArchiveException::endOfFile);
  });
  Load({0x01, 0x02, 0x03}, [](CArchive& ar) {
    DWORD dw = 0;
    EXPECT_EQ(CauseOf([&] { ar >> dw; }), CArchiveException::endOfFile);
  });
  Load({0xFF, 0xFF, 0x01}, [](CArchive& ar) {
    EXPECT_EQ(CauseOf([&] { ar.ReadCount(); }), CArchiveException::endOfFile);
  });
}

TEST(CArchive, MisusedModesThrowTheirCauses) {
  // Store and Load serve here only to supply an archive in each mode; the bytes returned by Store
  // are not used. ReadClass reports a different cause from the other readers on a storing archive.
  Store([](CArchive& ar) {
    WORD w = 0;
    char buf[2];
    EXPECT_EQ(CauseOf([&] { ar >> w; }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { ar.Read(buf, 2); }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { ar.ReadObject(nullptr); }), CArchiveException::writeOnly);
    EXPECT_EQ(CauseOf([&] { ar.ReadClass(); }), CArchiveException::genericException);
  });
  Load({0x00, 0x00}, [](CArchive& ar) {
    EXPECT_EQ(CauseOf([&] { ar << WORD(1); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { ar.Write("x", 1); }), CArchiveException::readOnly);
    EXPECT_EQ(CauseOf([&] { ar.WriteObject(nullptr); }), CArchiveException::readOnly);
  });
}

TEST(CArchive, ABufferBelow128BytesIsRaisedTo128) {
  // 130 bytes: the first buffer holds 128, so the third value needs a refill.
  Bytes bytes(130, 0);
  bytes[128] = 0x34;
  bytes[129] = 0x12;
  Load(
      bytes,
      [](CArchive& ar) {
        // 127 + 1 bytes use up the first buffer exactly, so the word at offset 128, stored as 34
        // 12, lies wholly in the next one.
        char skip[127];
        EXPECT_EQ(ar.Read(skip, sizeof skip), 127u);
        BYTE one = 0;
        EXPECT_EQ(ar.Read(&one, 1), 1u);
        WORD w = 0;
        ar >> w;
        EXPECT_EQ(w, 0x1234);
      },
      100);
}

TEST(CArchive, FlushOnLoadingPutsTheFileBackAfterWhatWasRead) {
  TempFolder dir;
  const std::string path = dir / "values.bin";
  // The length is given because the text contains zero bytes, at which a plain literal would be
  // cut.
  WriteText(path, std::string("\x01\x00\x02\x00\x03\x00", 6));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  {
    CArchive ar(&file, CArchive::load);
    WORD w = 0;
    ar >> w;
    // The archive has read ahead in the file, past the one word taken from it. Close moves the
    // file back over the unread bytes, leaving it at 2; the flag that Load passes is left out here
    // for that reason.
    ar.Close();
  }
  EXPECT_EQ(file.GetPosition(), 2u);
}

TEST(CArchive, ListsAndArraysArchiveTheirCounts) {
  static Marker a;
  CObList list;
  list.AddTail(&a);
  list.AddTail(&a);
  list.AddTail(static_cast<CObject*>(nullptr));
  CArray<int, int> array;
  array.SetSize(5);
  // The list writes its count 3, then "obj!" for the first a, index 1 for the second and 0 for the
  // null. The int array adds only its count, 5, and none of its elements.
  const Bytes bytes = Store([&](CArchive& ar) {
    list.Serialize(ar);
    array.Serialize(ar);
  });
  EXPECT_EQ(bytes, (Bytes{0x03, 0x00, 'o', 'b', 'j', '!', 0x01, 0x00, 0x00, 0x00, 0x05, 0x00}));

  // Only nulls can be read back into a list; the array takes the count.
  Load({0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00}, [](CArchive& ar) {
    CObList back;
    back.Serialize(ar);
    CArray<int, int> sized;
    sized.Serialize(ar);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetHead(), nullptr);
    EXPECT_EQ(sized.GetSize(), 7);
  });
}

TEST(CDumpContext, WritesNumbersTextsAndHexLines) {
  TempFolder dir;
  const std::string path = dir / "dump.txt";
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CDumpContext dc(&file);
    // The casts choose the overload, text or object, since a bare null could mean either. Both
    // print NULL.
    dc << -3 << " " << 7u << " " << static_cast<LPCSTR>(nullptr) << " " << static_cast<const CObject*>(nullptr);
    dc << " ";
    dc.DumpAsHex(WORD(0xAB));
    dc << " ";
    dc.DumpAsHex(-1LL);
    dc << "\n";
    BYTE bytes[5] = {1, 2, 3, 0xFE, 0xFF};
    // Five bytes at two per line make three lines, the last one short, each starting with the
    // prefix.
    dc.HexDump(">", bytes, 5, 2);
    bool thrown = false;
    try {
      dc.OutputString(nullptr);
    } catch (CUserException* e) {
      thrown = true;
      e->Delete();
    }
    EXPECT_TRUE(thrown);
    // The file is closed before its text is compared, so that everything written is on disk.
    file.Close();
  }
  EXPECT_EQ(ReadText(path), "-3 7 NULL NULL 0x00ab 0xffffffffffffffff\n> 01 02\n> 03 FE\n> FF\n");

  CDumpContext none;
  none << "ignored";
  none.OutputString(nullptr);  // without a file nothing happens
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
