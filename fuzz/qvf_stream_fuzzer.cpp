// Fuzzes the native stream reader and the object factory: the input is taken
// as a score file (header, then records). Records of the fuzzer's own type
// codes drive every read primitive of the loader from the bytes of their
// bodies; the loaded objects then run through the loading protocol, the
// vertical events and their voice chunks among them (a plain voice chunk
// stands in for the rests until they are built). The same bytes are then
// loaded as a whole score through the document's loading entry, which reads
// the score, part, staff, bar, measure, barline and jump records and checks
// the structure. The objects that survive are saved again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzFolders.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "operations/IScoreDocument.h"
#include "services/CProgressInterface.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"

namespace {

const unsigned long kReader = MakeTypeCode("fzRd");
const unsigned long kLinks = MakeTypeCode("fzLk");

// Reads primitives chosen by opcode bytes until its record or the data ends.
class ReaderRecord : public CScoreObject {
 public:
  ReaderRecord(unsigned long type, unsigned int id) : CScoreObject(type, id) {}

  bool Load(CQVFLoader& loader) override {
    m_LoadIDs.resize(1);
    for (int step = 0; step < 64 && !loader.IsAtEnd() && !loader.HasReadPastEnd(); ++step) {
      unsigned char op = 0;
      loader.GetNumber(reinterpret_cast<char*>(&op), 1);
      unsigned int number = 0;
      char buffer[16];
      switch (op % 12) {
        case 0: loader.GetNumber(reinterpret_cast<char*>(&number), 1 + op / 12 % 4); break;
        case 1: loader.GetInvNumber(reinterpret_cast<char*>(&number), 1 + op / 12 % 4); break;
        case 2: text += loader.GetString(CEncodingConversion::UTF8); break;
        case 3: text += loader.GetStringMFC(static_cast<CEncodingConversion::Encoding>(1 + op / 12 % 3)).GetString(); break;
        case 4: loader.GetString(buffer, op / 12 % 17, CEncodingConversion::UTF8); break;
        case 5: loader.GetBuffer(buffer, op / 12 % 17); break;
        case 6: blob = loader.GetBuffer(); break;
        case 7: loader.LoadIDList(m_LoadIDs[0]); break;
        case 8: loader.LoadBuffer(buffer, op / 12 % 17); break;
        case 9:
          loader.GetNumberFromPos(reinterpret_cast<char*>(&number), static_cast<int>(loader.GetPosition()) - op / 12, 4);
          break;
        case 10:
          loader.GetInvNumberFromPos(reinterpret_cast<char*>(&number), static_cast<int>(loader.GetPosition()) + op / 12, 2);
          break;
        case 11: loader.SetVersion(static_cast<unsigned short>(580 + op / 12 % 8)); break;
      }
    }
    return true;
  }
  void ConnectSelfTo(CScoreObject* object) override { ++connected; (void)object; }

  std::string text;
  std::vector<char> blob;
  int connected = 0;
};

CScoreObject* CreateRecord(unsigned long type, unsigned int id) { return new ReaderRecord(type, id); }

// A voice chunk with nothing beyond the base's record.
class FuzzVoice : public CDurationChunk {
 public:
  FuzzVoice(unsigned long type, unsigned int id) : CDurationChunk(type, id, QVF_QUARTER, 0) {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  void UnhighlightAll() override {}
  bool InsertNote(CNoteBaseChunk*) override { return false; }
  bool RemoveNote(CNoteBaseChunk*) override { return false; }
  bool HasVelocity() const override { return false; }
  int CalculateLeftSize() override { return 0; }
  int CalculateRightSize() override { return 0; }
  CDurationChunk* GetProperlyTiedStem(int) override { return nullptr; }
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
};

CScoreObject* CreateVoice(unsigned long type, unsigned int id) { return new FuzzVoice(type, id); }

// A document holding only its identifier generator.
class FuzzDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScoreIdGenerator m_Generator;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    CScoreObjectFactory::Register(kReader, CreateRecord);
    CScoreObjectFactory::Register(kLinks, CreateRecord);
    if (!CScoreObjectFactory::IsKnown(CDurationChunk::kRestType))
      CScoreObjectFactory::Register(CDurationChunk::kRestType, CreateVoice);
    FuzzHome();
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    return true;
  }();
  (void)registered;

  CQVFSaver saver("");
  for (size_t i = 0; i < size; ++i) saver.AddNumber(reinterpret_cast<const char*>(data + i), 1);
  CQVFLoader loader(&saver, nullptr);
  if (!loader.LoadHeader()) return 0;

  CScoreObjectList list;
  if (list.Load(loader)) {
    CScoreObjectMap byId;
    list.CreateMap(byId);
    for (CScoreObject* object : list) object->ConnectSelf(byId);
    CScoreIdGenerator generator;
    CIDRecalculator renumber(&generator);
    renumber(list);
    // The objects finish as in a real load; staves finish only over a grid
    // the load check found whole (the second half below): over an unchecked
    // one, barlines may chain the bars into a ring that a spanner's walk
    // from bar to bar never leaves.
    CScoreLoadCheck::FinishObjects(list);
    // Events without voices and voices without an event drop out, as after
    // a real load; an event takes its arpeggio along, whose entry is let go
    // wherever it stands.
    std::vector<std::pair<unsigned int, unsigned long>> keys;
    for (CScoreObject* object : list) keys.emplace_back(object->GetID(), object->GetType());
    CRemovedObjectList removed;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == nullptr || removed.Contains(keys[i].first, keys[i].second)) continue;
      const unsigned long type = keys[i].second;
      if ((type == CVerticalEventChunk::kType || CDurationChunk::IsDurationType(type)) &&
          list[i]->RemoveSelfIfInvalid(&removed))
        list[i] = nullptr;
    }
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] != nullptr && removed.Contains(keys[i].first, keys[i].second)) list[i] = nullptr;
    // What survived saves again; a record that outgrew its fields fails the
    // saver rather than the stream.
    CQVFSaver again("");
    for (CScoreObject* object : list)
      if (object != nullptr && object->GetType() == CVerticalEventChunk::kType)
        static_cast<CVerticalEventChunk*>(object)->Save(again, false);
  }
  // The objects may be linked to each other in any way the bytes said.
  CScoreLoadCheck::Dispose(list);

  CQVFLoader whole(&saver, nullptr);
  whole.SetPosition(0);
  FuzzDocument document;
  CScore score;
  score.CreateScore(&document, whole);
  return 0;
}
