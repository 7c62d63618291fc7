// What the vertical-event and duration-chunk tests share: a concrete voice
// chunk (registered for the rest type code, so that streams of events load),
// and the loading of a stream through the whole loading protocol.
#pragma once

#include <memory>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"

// A voice chunk with nothing of its own beyond the base's record.
class TestVoice : public CDurationChunk {
 public:
  TestVoice(unsigned int id, QVF_DURATION duration = QVF_QUARTER, int dots = 0,
            unsigned long type = CDurationChunk::kRestType)
      : CDurationChunk(type, id, duration, dots) {}

  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  void UnhighlightAll() override { Unhighlight(); }
  bool InsertNote(CNoteBaseChunk*) override { return false; }
  bool RemoveNote(CNoteBaseChunk*) override { return false; }
  bool HasVelocity() const override { return false; }
  int CalculateLeftSize() override { return 0; }
  int CalculateRightSize() override { return 0; }
  CDurationChunk* GetProperlyTiedStem(int side) override { return side == 0 ? tiedBefore : tiedAfter; }
  int GetUpEnd(bool) override { return 0; }
  int GetDownEnd(bool) override { return 0; }
  int GetHiPitch() override { return 0; }
  int GetLoPitch() override { return 0; }
  void MassPitchChange(CScoreOperator*, int, int) override {}
  bool IsVisitingUp() const override { return false; }
  bool IsVisitingDown() const override { return false; }
  bool IsNotVisiting() const override { return true; }
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, int, std::list<int>&, unsigned long) override {}
  int GetTremolo() override { return 0; }
  bool IsFirstInTremolo() override { return false; }
  CNoteBaseChunk* CreateNote(unsigned int) override { return nullptr; }
  bool HasLongTremolo() const override { return tremolo != nullptr; }
  CDurationChunk* GetTremoloPair() override { return tremolo; }

  CDurationChunk* tiedBefore = nullptr;
  CDurationChunk* tiedAfter = nullptr;
  CDurationChunk* tremolo = nullptr;
};

// Registers the test voice for the rest type code while the tests run;
// UnregisterTestVoice gives the code back to the rest class.
inline void RegisterTestVoice() {
  CScoreObjectFactory::Register(CDurationChunk::kRestType, [](unsigned long, unsigned int id) -> CScoreObject* {
    return new TestVoice(id);
  });
  CScoreObjectFactory::Register(CVerticalEventChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CVerticalEventChunk(id);
  });
}

inline void UnregisterTestVoice() {
  CScoreObjectFactory::Register(CDurationChunk::kRestType, [](unsigned long, unsigned int id) -> CScoreObject* {
    return new CRestChunk(id, QVF_QUARTER, 0);
  });
}

// The bytes a chunk saves (its record and its sub-chunks' records).
inline std::vector<char> SavedBytes(CChunk& chunk, bool onlyMarked = false) {
  CQVFSaver saver{CString("")};
  chunk.Save(saver, onlyMarked);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// The bytes of an object's own record, alone (a spanner's Save(saver)).
template <class T>
std::vector<char> RecordBytes(T& object) {
  CQVFSaver saver{CString("")};
  object.Save(saver);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// The objects a stream of records (no header) loads into, through the whole
// protocol: load, connect, renumber, finish, drop the invalid. ok is false
// when the stream is damaged (the objects are then disposed of).
struct LoadedStream {
  bool ok = false;
  CScoreObjectList objects;  // the survivors, in record order
  CRemovedObjectList removed;

  LoadedStream() = default;
  LoadedStream(const LoadedStream&) = delete;
  LoadedStream& operator=(const LoadedStream&) = delete;
  ~LoadedStream() { CScoreLoadCheck::Dispose(objects); }

  template <typename T>
  T* First(unsigned long type) const {
    for (CScoreObject* object : objects)
      if (object != nullptr && object->GetType() == type) return static_cast<T*>(object);
    return nullptr;
  }
};

inline void LoadStream(const std::vector<char>& bytes, LoadedStream& out, bool renumber = true) {
  CQVFSaver copy{CString("")};
  for (char byte : bytes) copy.AddNumber(&byte, 1);
  CQVFLoader loader(&copy, nullptr);
  CScoreObjectList list;
  out.ok = list.Load(loader);
  if (!out.ok) {
    CScoreLoadCheck::Dispose(list);
    return;
  }
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  if (renumber) {
    CScoreIdGenerator generator;
    CIDRecalculator recalculate(&generator);
    recalculate(list);
  }
  for (CScoreObject* object : list) object->OnFinishLoading();
  for (CScoreObject*& object : list)
    if (object != nullptr && object->RemoveSelfIfInvalid(&out.removed)) object = nullptr;
  for (CScoreObject* object : list)
    if (object != nullptr) out.objects.push_back(object);
}
