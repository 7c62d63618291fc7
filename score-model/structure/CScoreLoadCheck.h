// CScoreLoadCheck: the structural check run after a batch of objects was
// read from a stream (a whole score, a part copy), and the disposal of such a
// batch when the check or the reading failed.
//
// A damaged stream may name objects that are missing, or leave objects that
// nothing names; either would leave empty slots or stray objects behind,
// which the rest of the system does not expect. The batch is accepted only
// when every part's grid is whole and the objects reachable from the parts
// are exactly the objects read, each reached once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CPart;
class CScore;
class CScoreObjectList;

class CScoreLoadCheck {
 public:
  // The score's parts (all slots filled) each have a whole grid of at least
  // one staff and one bar, and what they hold is exactly the batch.
  static bool IsWhole(const CScoreObjectList& loaded, CScore* score);
  // An object's identifier and type code in one word, as RemoveInvalidObjects
  // knows each object of the batch (0 for an empty entry).
  using Key = std::uint64_t;
  // The keys of a batch, one per entry, in batch order. They stand in pieces
  // the size of the blocks of identifier lists that the objects let go as
  // they finish, as the keys are made: a large score's keys then take that
  // room, where one array of them (megabytes) would take fresh memory while
  // the load needs the most.
  class Keys {
   public:
    void push_back(Key key) {
      if (m_pNext == m_pEnd) NewPiece();
      *m_pNext++ = key;
      ++m_nSize;
    }
    Key operator[](size_t entry) const { return m_Pieces[entry >> kPieceBits][entry & (kPiece - 1)]; }
    size_t size() const { return m_nSize; }
    // Lets go of every piece.
    void clear();

   private:
    static constexpr size_t kPieceBits = 13;
    static constexpr size_t kPiece = size_t{1} << kPieceBits;  // keys: 64 KiB
    void NewPiece();
    std::vector<std::unique_ptr<Key[]>> m_Pieces;
    Key* m_pNext = nullptr;  // in the last piece
    Key* m_pEnd = nullptr;
    size_t m_nSize = 0;
  };
  // What FinishObjects found among the objects for the staves' finish:
  // whether a note is drawn on the staff above or below (the staves then
  // make visiting events), and whether a pedal mark or a long pedal's step
  // is among them (the staves then give them their copies on the other
  // staves of a grand staff). Both are true until a walk found otherwise.
  struct Found {
    bool notesOnOtherStaves = true;
    bool pedals = true;
  };
  // What FinishObjects marked for the IsWhole that follows it: every object
  // of the batch, as that check's first walk would mark them.
  struct Marked {
    size_t distinct = 0;  // the objects marked (an entry met twice counts once)
  };
  // The same with the batch marked by FinishObjects: the check then walks
  // the batch only where the parts reach it (and once more when the answer
  // is no, to clear the marks).
  static bool IsWhole(const CScoreObjectList& loaded, CScore* score, const Marked& marked);
  // The same for a single part.
  static bool IsWhole(const CScoreObjectList& loaded, CPart* part);
  // Every object of the batch, in batch order, lets go of its identifier
  // lists (the batch is connected) and then, but for the staves, finishes
  // its loading (OnFinishLoading). Answers the places of the staves in the
  // batch, in batch order, for FinishStaves.
  static std::vector<size_t> FinishObjects(const CScoreObjectList& loaded);
  // The number of the finishing walk under way (each FinishObjects walk
  // takes the next), 0 outside one. Each caller checks the batch with
  // IsWhole after the walk and gives it up when it is not: so an object
  // of a part that finishes in a walk that is kept knows that every other
  // object the part reaches finishes in the same walk, before or after it.
  static unsigned long FinishWalk() { return s_nFinishWalk; }
  // The same walk doing, for each object, what would take three walks more
  // over a large score's objects: first the object takes its fresh
  // identifier (from `firstID` on, one each in batch order, as
  // CIDRecalculator hands them out; no object's finish reads another's
  // identifier); at the end its key goes into `keys` (one per entry, in
  // batch order, 0 for an empty one) for the RemoveInvalidObjects that
  // follows, and it is marked for the IsWhole(loaded, score, marked) that
  // must follow (its marks are cleared only there). `found` answers what
  // the batch holds for FinishStaves.
  static std::vector<size_t> FinishObjects(const CScoreObjectList& loaded, unsigned int firstID, Marked& marked,
                                           Keys& keys, Found& found);
  // Every object of the batch that is invalid once finished (an event left
  // without stems, a tie without its two notes) removes itself, in batch
  // order. An object that goes may take others of the batch with it (an
  // event its arpeggio): those are asked nothing more, and every entry of
  // the batch that went becomes null, wherever it stands.
  static void RemoveInvalidObjects(CScoreObjectList& loaded);
  // The same with the keys FinishObjects noted, one per entry.
  static void RemoveInvalidObjects(CScoreObjectList& loaded, const Keys& keys);
  // Then each staff of the batch finishes its own, once the batch is known
  // to be whole: a staff's finish makes objects of its own (a name chunk,
  // the document's instruments) that are no part of the batch.
  static void FinishStaves(const CScoreObjectList& loaded);
  // The same for the staves at the places FinishObjects answered, without a
  // walk over the whole batch (a large score holds some hundred thousand
  // objects and a handful of staves); a place whose object went is passed.
  // What FinishObjects did not find, the staves do not look for: without a
  // note drawn on another staff they make no visiting events, without a
  // pedal mark or step they look for none.
  static void FinishStaves(const CScoreObjectList& loaded, const std::vector<size_t>& staves,
                           const Found& found);
  // Destroys every object of the batch once, after undoing the links between
  // them, whatever state a failed load left them in. The list is emptied.
  static void Dispose(CScoreObjectList& loaded);

 private:
  // Numbers the walk for its length.
  struct WalkUnderWay {
    WalkUnderWay();
    ~WalkUnderWay();
  };
  static unsigned long s_nFinishWalk;
  static unsigned long s_nWalks;
  // IsWhole for a score, with the batch marked already when `marked` is
  // given.
  static bool IsWholeScore(const CScoreObjectList& loaded, CScore* score, const Marked* marked);
  // Every object reached from the parts is in the batch, reached once, and
  // every object of the batch is reached. With `marked` the batch is marked
  // already.
  static bool SameObjects(const CScoreObjectList& loaded, const std::vector<CPart*>& parts, const Marked* marked);
  // Clears the marks of every object of the batch.
  static void Unmark(const CScoreObjectList& loaded);
};
