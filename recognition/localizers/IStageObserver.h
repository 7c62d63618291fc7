// An observer of the notation stages of every page: told when a page's
// stages begin and as each group of stages ends, in their fixed order. The
// stage sequence asks for it once a page and tells nothing when none is
// installed, so the stages cost the same as without it; the benchmarks
// install one to time each group's share of a page.
#pragma once

class IStageObserver {
 public:
  virtual ~IStageObserver() = default;
  // Called on the page's worker; answers from several workers at once.
  virtual void StagesBegin() const = 0;
  // The group just ended, named by a fixed string that lives as long as the
  // program: "text", "signatures", "chord diagrams", "dynamics", "sticks",
  // "first beams and noteheads", "beams", "stems", "tablature", "ottavas",
  // "image clean-up", "leftovers", "arcs", "library pass", "insertion".
  virtual void StageEnded(const char* group) const = 0;
};

// Every page the stages run on from now on tells the observer (null: none);
// it must outlive the recognisers.
void InstallStageObserver(const IStageObserver* observer);
