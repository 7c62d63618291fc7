// INoteAudition: how the score model sounds a single note while it is
// edited (a note put in, a head dragged to a new pitch). The application's
// note player implements it and registers itself with Set; without one
// nothing sounds. Tests register a recording fake.
#pragma once

class CNoteBaseChunk;

class INoteAudition {
 public:
  virtual ~INoteAudition() = default;

  // Sounds the score note (the player sounds its MIDI twin).
  virtual void PlayNote(CNoteBaseChunk* note) = 0;

  // The registered audition, or null.
  static INoteAudition* Get() { return s_pAudition; }
  // Registers the audition (null: none); not owned.
  static void Set(INoteAudition* audition) { s_pAudition = audition; }

 private:
  static inline INoteAudition* s_pAudition = nullptr;
};
