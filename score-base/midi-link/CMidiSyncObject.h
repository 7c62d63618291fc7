// MIDI side of the link between a score object and its MIDI twin. See
// CScoreSyncObject.h for the rules of the link.
#pragma once

#include <cstdint>
#include <vector>

class CMidiInstrument;
class CScoreSyncObject;

class CMidiSyncObject {
 public:
  CMidiSyncObject();
  // A copy names the same score object, without that object naming the copy.
  CMidiSyncObject(const CMidiSyncObject& other);
  CMidiSyncObject& operator=(const CMidiSyncObject& other);
  // Clears every score object's pointer that names this object.
  virtual ~CMidiSyncObject();

  // When linked, unlinks the score twin (its SetCorrespondingMidiObject(null))
  // and clears this object's pointer. Returns the former twin, or null.
  virtual CScoreSyncObject* DetachCorrespondingScoreObject();

  // Makes score this object's twin and completes the other side. Nothing
  // happens when score already is the twin; null unlinks this side only.
  void SetCorrespondingScoreObject(CScoreSyncObject* score);

  CScoreSyncObject* GetCorrespondingScoreObject() const { return m_Links.Score(); }

  // What a score chunk (a tempo mark or word, a MIDI event chunk) asks of
  // the MIDI event that mirrors it, its linked MIDI object, when that is
  // such an event (IsTwinEvent: the channel events of the MIDI model, which
  // lies above the score model); a linked object of another kind counts as
  // no twin and is not asked. Virtual members of this base rather than an
  // interface of their own, they take no pointer to a second table in
  // every event.
  virtual bool IsTwinEvent() const { return false; }
  // The score chunk's content changed: the event takes it again (tempo,
  // controller, value, bytes and the like).
  virtual void RefreshFromScore() {}
  // The chunk moved to `time` of its measure (score time units): an event
  // that lies in a MIDI measure takes that measure's offset of the time as
  // its played and display time and is sorted again there.
  virtual void MoveToScoreTime(unsigned long) {}
  // The chunk's voice changed: a channel event plays on that instrument.
  virtual void SetInstrumentFromStaff(CMidiInstrument*) {}

  // Whether this object names no score object and none names it: its
  // destructor then has nothing to unlink.
  bool IsUnlinked() const { return m_Links.IsEmpty(); }

 protected:
  // Told once a score object came to be named by this object or to name
  // it (the link's either side), after the link is made.
  virtual void ScoreLinkMade() {}

 private:
  friend class CScoreSyncObject;

  void StorePointer(CScoreSyncObject* score);

  // The score object this one names and the score objects that name this
  // one (its referrers, in the order they came), in one word: most MIDI
  // objects (a file's events) have none of either, and a linked one mostly
  // has its twin for both. The low bits tell which:
  // - kReferrer: no score object named; the word is the only referrer, or 0
  //   for none;
  // - kTwin: the word names the score object, which is also the only
  //   referrer;
  // - kScoreOnly: the word names the score object; no referrers;
  // - kExtended: any other case, kept in a part of its own.
  class CScoreLinks {
   public:
    CScoreLinks() = default;
    CScoreLinks(const CScoreLinks&) = delete;
    CScoreLinks& operator=(const CScoreLinks&) = delete;
    ~CScoreLinks();

    CScoreSyncObject* Score() const {
      switch (Tag()) {
        case kReferrer: return nullptr;
        case kExtended: return Extended()->m_pScore;
        default: return Pointer();
      }
    }
    void SetScore(CScoreSyncObject* score);

    bool IsEmpty() const { return m_Word == 0; }
    bool NoReferrers() const;
    CScoreSyncObject* LastReferrer() const;
    void AddReferrer(CScoreSyncObject* score);
    void RemoveReferrer(CScoreSyncObject* score);

   private:
    static constexpr std::uintptr_t kReferrer = 0;
    static constexpr std::uintptr_t kTwin = 1;
    static constexpr std::uintptr_t kScoreOnly = 2;
    static constexpr std::uintptr_t kExtended = 3;
    static constexpr std::uintptr_t kTags = 3;
    struct CExtended {
      CScoreSyncObject* m_pScore;
      std::vector<CScoreSyncObject*> m_Referrers;
    };

    std::uintptr_t Tag() const { return m_Word & kTags; }
    CScoreSyncObject* Pointer() const { return reinterpret_cast<CScoreSyncObject*>(m_Word & ~kTags); }
    CExtended* Extended() const { return reinterpret_cast<CExtended*>(m_Word & ~kTags); }
    // The word for a score object and at most one referrer, or 0 with
    // false when the pair needs the extended part.
    static bool Compact(CScoreSyncObject* score, CScoreSyncObject* referrer, std::uintptr_t& word);
    // Sets the pair; an extended part already there is reused or freed.
    void Store(CScoreSyncObject* score, CScoreSyncObject* referrer);

    std::uintptr_t m_Word = 0;
  };

  CScoreLinks m_Links;
};
