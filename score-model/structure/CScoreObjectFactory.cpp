#include "score-model/structure/CScoreObjectFactory.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>

#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CChanPressureChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/COssiaChunkData.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CKeyPressureChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CPitchBendChunk.h"
#include "score-model/elements/CProgramChangeChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CSysExEvChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CLoadObjectPool.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScoreObject.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// The record classes of the native stream, by type code. A class is entered
// here as it is built, with the constructor arguments its record expects
// besides the identifier (defaults that the body then overwrites). The
// objects are made in the load's blocks where a load stands on the thread
// (CLoadObjectPool).
void RegisterRecordTypes(std::map<unsigned int, CScoreObjectFactory::CreateFunction>& classes) {
  classes[CPart::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CPart>(id);
  };
  classes[CStaff::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CStaff>(id);
  };
  classes[CSystem::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CSystem>(id, 0, nullptr, -1);
  };
  classes[CMeasure::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CMeasure>(id);
  };
  classes[CBarlineChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CBarlineChunk>(id);
  };
  classes[CJumpChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CJumpChunk>(id, 0);
  };
  classes[CClefChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CClefChunk>(id);
  };
  classes[CKeySignatureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CKeySignatureChunk>(id);
  };
  classes[CTimeSignatureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTimeSignatureChunk>(id);
  };
  classes[CVerticalEventChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CVerticalEventChunk>(id);
  };
  // Simple measure symbols and tempo marks: their bodies overwrite the kind.
  classes[CBreathChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CBreathChunk>(id);
  };
  classes[CDynaSymbolChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CDynaSymbolChunk>(id, 0);
  };
  classes[CExpressionChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CExpressionChunk>(id);
  };
  classes[CRehearsalChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CRehearsalChunk>(id, 0);
  };
  classes[CTempoSymbolChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTempoSymbolChunk>(id, 1);
  };
  classes[CTempoMarkChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTempoMarkChunk>(id);
  };
  classes[CGuitarChordChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CGuitarChordChunk>(id);
  };
  // MIDI event chunks: the subtype comes with the body or the insertion.
  classes[CControlEvChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CControlEvChunk>(id);
  };
  classes[CChanPressureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CChanPressureChunk>(id, CChanPressureChunk::kType);
  };
  classes[CKeyPressureChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CKeyPressureChunk>(id);
  };
  classes[CPitchBendChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CPitchBendChunk>(id);
  };
  classes[CProgramChangeChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CProgramChangeChunk>(id);
  };
  classes[CSysExEvChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CSysExEvChunk>(id, 0);
  };
  classes[CMetaEvChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CMetaEvChunk>(id, 0);
  };
  // A stem's reader sets what a new stem would take from the settings.
  classes[CStemChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CStemChunk>(id, CDurationChunk::ForRecord{});
  };
  classes[CNoteChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CNoteChunk>(id, 0, ACC_NONE);
  };
  classes[CRestChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CRestChunk>(id, QVF_QUARTER, 0);
  };
  classes[CTabulatureStemChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTabulatureStemChunk>(id, QVF_QUARTER, 0);
  };
  classes[CTabulatureNoteChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTabulatureNoteChunk>(id);
  };
  classes[CTextChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTextChunk>(id);
  };
  classes[CBeamChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CBeamChunkData>(id);
  };
  // Line spanners, pedals and ossias: their bodies overwrite the subtype.
  classes[CAll8ChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CAll8ChunkData>(id, LONG_SUBTYPE_OCTAVE_UP);
  };
  classes[CTrillChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTrillChunkData>(id);
  };
  classes[CAccelerandoChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CAccelerandoChunkData>(id, LONG_SUBTYPE_ACCELERANDO);
  };
  classes[CHairpinChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CHairpinChunkData>(id, LONG_SUBTYPE_CRESCENDO);
  };
  classes[CCrescendoChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CCrescendoChunkData>(id, LONG_SUBTYPE_CRESCENDO);
  };
  classes[CGlissChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CGlissChunkData>(id);
  };
  classes[CLongTremoloChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CLongTremoloChunkData>(id);
  };
  classes[COssiaChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<COssiaChunkData>(id);
  };
  classes[CLongPedalChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CLongPedalChunkData>(id, LONG_SUBTYPE_PEDAL_2);
  };
  classes[CLongPedalStepChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CLongPedalStepChunk>(id);
  };
  for (unsigned long data : {CAll8ChunkData::kType, CTrillChunkData::kType, CAccelerandoChunkData::kType,
                             CHairpinChunkData::kType, CCrescendoChunkData::kType, COssiaChunkData::kType})
    for (unsigned long marker : {CLongChunkData::StartCode(data), CLongChunkData::EndCode(data)})
      classes[static_cast<unsigned int>(marker)] = [](unsigned long type, unsigned int id) -> CScoreObject* {
        return CLoadObjectPool::Make<CLongChunkEnd>(id, type);
      };
  classes[CPedalChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CPedalChunk>(id, PEDAL_KIND_PRESS);
  };
  classes[CArpeggioChunk::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CArpeggioChunk>(id, ARPEGGIO_PLAIN);
  };
  // Slurs, ties and tuplets, and the markers of slurs and tuplets.
  classes[CSlurChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CSlurChunkData>(id);
  };
  classes[CTieChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTieChunkData>(id);
  };
  classes[CTupletChunkData::kType] = [](unsigned long, unsigned int id) -> CScoreObject* {
    return CLoadObjectPool::Make<CTupletChunkData>(id);
  };
  for (unsigned long marker : {CSlurChunkData::kStartType, CSlurChunkData::kEndType, CTupletChunkData::kStartType,
                               CTupletChunkData::kEndType})
    classes[static_cast<unsigned int>(marker)] = [](unsigned long type, unsigned int id) -> CScoreObject* {
      return CLoadObjectPool::Make<CLongChunkEnd>(id, type);
    };
}

// The table by type code: an open-addressed hash table of fixed size whose
// slots are read without a lock. A load asks it once per record, and the
// table changes only while classes register (at start-up, and in tests).
// A slot's code, once set, never changes: a class that leaves the table
// leaves its code with a null function behind, and a class that registers
// again takes its old slot. Codes beyond the slots go to an overflow map
// under the lock.
class FactoryTable {
 public:
  FactoryTable() {
    std::map<unsigned int, CScoreObjectFactory::CreateFunction> classes;
    RegisterRecordTypes(classes);
    for (const auto& [type, create] : classes) Set(type, create);
  }

  // Enters, replaces or (with null) removes the class of a type code.
  void Set(unsigned int type, CScoreObjectFactory::CreateFunction create) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (type == 0) {
      m_Zero.store(create, std::memory_order_release);
      return;
    }
    for (size_t probe = 0, at = Home(type); probe < kSlots; ++probe, at = (at + 1) % kSlots) {
      Slot& slot = m_Slots[at];
      const unsigned int code = slot.type.load(std::memory_order_relaxed);
      if (code == type) {
        slot.create.store(create, std::memory_order_release);
        return;
      }
      if (code == 0) {
        if (create == nullptr) break;  // never entered: nothing to remove
        // The function is in place before the code makes the slot visible.
        slot.create.store(create, std::memory_order_release);
        slot.type.store(type, std::memory_order_release);
        return;
      }
    }
    if (create == nullptr)
      m_Overflow.erase(type);
    else
      m_Overflow[type] = create;
    m_bOverflow.store(!m_Overflow.empty(), std::memory_order_release);
  }

  // The class of a type code; null when none is entered.
  CScoreObjectFactory::CreateFunction Get(unsigned int type) const {
    if (type == 0) return m_Zero.load(std::memory_order_acquire);
    for (size_t probe = 0, at = Home(type); probe < kSlots; ++probe, at = (at + 1) % kSlots) {
      const Slot& slot = m_Slots[at];
      const unsigned int code = slot.type.load(std::memory_order_acquire);
      if (code == type) return slot.create.load(std::memory_order_acquire);
      if (code == 0) break;
    }
    if (!m_bOverflow.load(std::memory_order_acquire)) return nullptr;
    return GetOverflow(type);
  }

 private:
  static constexpr size_t kSlots = 512;  // a power of two, several times the record classes
  struct Slot {
    std::atomic<unsigned int> type{0};
    std::atomic<CScoreObjectFactory::CreateFunction> create{nullptr};
  };
  // The four characters of a code mixed into the slot index (Fibonacci hashing).
  static size_t Home(unsigned int type) { return (type * 2654435769u) >> 23; }
  // The class of a code beyond the slots, looked up under the lock: a call
  // of its own, so that a load's lookup of each record's class (nearly
  // always in its slot) keeps no registers aside for it.
  [[gnu::noinline, gnu::cold]] CScoreObjectFactory::CreateFunction GetOverflow(unsigned int type) const {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_Overflow.find(type);
    return it != m_Overflow.end() ? it->second : nullptr;
  }
  static_assert(kSlots == size_t{1} << (32 - 23), "Home spans the slots");

  Slot m_Slots[kSlots];
  std::atomic<CScoreObjectFactory::CreateFunction> m_Zero{nullptr};
  mutable std::mutex m_Lock;
  std::map<unsigned int, CScoreObjectFactory::CreateFunction> m_Overflow;
  std::atomic<bool> m_bOverflow{false};
};

// The table, made on first use (classes may register from other start-up
// code). Its making is a call of its own, as GetOverflow is.
[[gnu::noinline, gnu::cold]] FactoryTable& MadeTable() {
  static FactoryTable table;
  return table;
}

FactoryTable& Table() {
  static FactoryTable* const table = &MadeTable();
  return *table;
}

}  // namespace

void CScoreObjectFactory::Register(unsigned long type, CreateFunction create) {
  Table().Set(static_cast<unsigned int>(type), create);
}

CScoreObject* CScoreObjectFactory::Create(unsigned long type, unsigned int id) {
  CreateFunction create = Table().Get(static_cast<unsigned int>(type));
  return create != nullptr ? create(type, id) : nullptr;
}

bool CScoreObjectFactory::IsKnown(unsigned long type) {
  return Table().Get(static_cast<unsigned int>(type)) != nullptr;
}
