// CAtomOperation: base of the atoms, the smallest operations. An atom reaches
// its target through a path of object identifiers, not a pointer, so that it
// still works after the target was deleted and re-created with the same
// identifier.
//
// The pattern every atom class follows:
// - a constructor from pointers, used by the setters of the model objects:
//   it fills the path from the target, captures the current (old) value and
//   stores the new one; joinable atoms set their join kind;
// - a constructor from raw identifiers and values, used by CreateInverted;
// - Execute: resolve the path (unless the pointers captured at construction
//   are still valid), return false when anything is missing, otherwise make
//   the change through the target's direct setter or the static DoIt and
//   return true;
// - CreateInverted: the inverse built with the raw constructor, carrying this
//   atom's model pointer so that it works without SetDocument;
// - mostly a static DoIt making the same change without an atom, used when
//   the operator has no undo manager.
// A property atom inverts into its own class with the values swapped; an
// insertion and a deletion invert into each other, the deletion keeping
// what re-creates the object under the same identifier.
//
// Joining keeps the small steps of one drag as one atom: IsJoinableWith is
// true for a newer atom of the same join kind and path (IsTheSameKind),
// with equal index where the class has one, whose old value is this atom's
// new value; JoinWith takes the newer atom's new value and deletes it, so
// undo returns to the value before the drag.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "operations/COperation.h"

class CScore;
class IScoreDocument;

class CAtomOperation : public COperation {
 public:
  CAtomOperation() = default;
  explicit CAtomOperation(const CString& name) : COperation(name) {}
  explicit CAtomOperation(const unsigned int& nameId) : COperation(nameId) {}

  // The document whose model the atom works on; the score operator calls it
  // just before the first execution.
  virtual void SetDocument(IScoreDocument* document) = 0;
  // True when this join kind is not 0 and equals the other's.
  virtual bool IsTheSameKind(CAtomOperation* other);
  // The score the atom resolves its path in, for atoms that work on a score;
  // others ignore it. An operator with a score of its own hands it over.
  virtual void SetScore(CScore* score);
  // An atom that cannot say which bars it changed (the base) counts as a
  // change anywhere.
  void MarkChangedBars() override;
  // How many executions changed the model in places they could not name:
  // a bar whose voices were ordered before the count last grew may have
  // changed since.
  static std::uint64_t GetChangesAnywhere() { return s_nChangesAnywhere.load(std::memory_order_relaxed); }
  static void CountChangeAnywhere() {
    s_nChangesAnywhere.fetch_add(1, std::memory_order_relaxed);
    if (s_pChangeRecord != nullptr) s_pChangeRecord->anywhere = true;
  }

  // The measures the atoms executed on one thread changed while the record
  // was open there, as each atom marks them (in order, a measure as often
  // as it is marked); `anywhere` when an atom named no measure.
  struct ChangeRecord {
    std::vector<const void*> measures;
    bool anywhere = false;
  };
  // Opens `record` on the calling thread (null closes it) and answers the
  // record open before, which takes no marks until it is opened again.
  static ChangeRecord* RecordChanges(ChangeRecord* record) {
    ChangeRecord* before = s_pChangeRecord;
    s_pChangeRecord = record;
    return before;
  }
  // An atom changed `measure`: the open record of this thread takes it.
  static void NoteChangedMeasure(const void* measure) {
    if (s_pChangeRecord != nullptr) s_pChangeRecord->measures.push_back(measure);
  }

 private:
  // Atoms run on the window's thread and on recognition workers alike.
  static std::atomic<std::uint64_t> s_nChangesAnywhere;
  // Each thread's own: a worker's atoms never reach the window's record.
  static thread_local ChangeRecord* s_pChangeRecord;
};
