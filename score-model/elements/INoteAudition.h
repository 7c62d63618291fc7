// INoteAudition: how the score model sounds a single note while it is
// edited (a head dragged to a new pitch). The application's note player
// implements it and registers itself with Set; without one nothing sounds.
// Tests register a recording fake.
#pragma once

class INoteAudition {
 public:
  virtual ~INoteAudition() = default;

  // Sounds the MIDI pitch with the velocity for the voice's instrument.
  virtual void PlayNote(int midiPitch, int velocity, int voice) = 0;

  // The registered audition, or null.
  static INoteAudition* Get() { return s_pAudition; }
  // Registers the audition (null: none); not owned.
  static void Set(INoteAudition* audition) { s_pAudition = audition; }

 private:
  static inline INoteAudition* s_pAudition = nullptr;
};
