// The twenty-one trained networks. Each supplies only data: its number of
// outputs N, the type of each output and its weight file "<resources
// folder><file name>" holding, after the header that names the network and
// N (see NetWeights), 132830 + 101 N floats. Every network but
// AllNet, MusicalSymbolsNet and NetDigits has 171 (Rejected) as its last
// output. A network whose file is not supplied stays unloaded and answers
// all zero.
#pragma once

#include <memory>
#include <string>

#include "varnok/LearnedNet.h"
#include "varnok/NetWeights.h"

namespace varnok {

// The data-only part every trained network shares.
class TrainedNet : public LearnedNet {
 public:
  // The array length of a trained network of n outputs.
  static constexpr size_t arrayLength(unsigned n) { return 132830 + 101 * size_t(n); }

  void getFilePath(std::string& path) const override;
  size_t getDataSize() const override;
  const float* getData() const override;
  // The weight file's array as read once per process.
  std::shared_ptr<const void> getDataOwner() const override;

 protected:
  explicit TrainedNet(const char* fileName) : m_fileName(fileName) {}

 private:
  const NetWeights::Array& weights() const;

  const char* m_fileName;
  mutable std::shared_ptr<const NetWeights::Array> m_weights;
};

// The character network: every printable character but the apostrophe.
class AllNet : public TrainedNet {
 public:
  static constexpr unsigned N = 93;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit AllNet(bool load = false);
  ~AllNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A dot or not.
class DotNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit DotNet(bool load = false);
  ~DotNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A group of one to five flags or none.
class FlagNet : public TrainedNet {
 public:
  static constexpr unsigned N = 6;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit FlagNet(bool load = false);
  ~FlagNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// Notes, rests, accidentals, time signatures and further musical symbols.
class MusicalSymbolsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 70;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit MusicalSymbolsNet(bool load = false);
  ~MusicalSymbolsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// An open or a solid notehead or none.
class NoteheadsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 3;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit NoteheadsNet(bool load = false);
  ~NoteheadsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// The digits 0 to 9.
class NetDigits : public TrainedNet {
 public:
  static constexpr unsigned N = 10;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit NetDigits(bool load = false);
  ~NetDigits() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// The time-signature numbers 2 to 9 and 12 or none.
class TimeSignNumbersNet : public TrainedNet {
 public:
  static constexpr unsigned N = 10;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit TimeSignNumbersNet(bool load = false);
  ~TimeSignNumbersNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A trill sign or not.
class TrillNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit TrillNet(bool load = false);
  ~TrillNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// Rests and rest parts or none.
class RestsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 11;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit RestsNet(bool load = false);
  ~RestsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// Common or cut time or none.
class SemicircleTimeSignNet : public TrainedNet {
 public:
  static constexpr unsigned N = 3;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit SemicircleTimeSignNet(bool load = false);
  ~SemicircleTimeSignNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A short tie found upward or downward or none.
class ShortTieNet : public TrainedNet {
 public:
  static constexpr unsigned N = 3;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit ShortTieNet(bool load = false);
  ~ShortTieNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A measure-repeat mark or not.
class SimileMarkNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit SimileMarkNet(bool load = false);
  ~SimileMarkNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// The digits 1 to 5 or none.
class SingleDigitsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 6;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit SingleDigitsNet(bool load = false);
  ~SingleDigitsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// An open or a solid notehead or none, for notehead trials on a stem.
class SolidNoteheadsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 3;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit SolidNoteheadsNet(bool load = false);
  ~SolidNoteheadsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// The middle part of a stem or not.
class StemMiddlesNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit StemMiddlesNet(bool load = false);
  ~StemMiddlesNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// An open head on a staff line or not.
class StemNotesLinesNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit StemNotesLinesNet(bool load = false);
  ~StemNotesLinesNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// An open head in a space or not.
class StemNotesSpacesNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit StemNotesSpacesNet(bool load = false);
  ~StemNotesSpacesNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A pedal press or release mark or none.
class PedalsNet : public TrainedNet {
 public:
  static constexpr unsigned N = 3;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit PedalsNet(bool load = false);
  ~PedalsNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A whole note on a staff line or not.
class WholeNotesOnLineNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit WholeNotesOnLineNet(bool load = false);
  ~WholeNotesOnLineNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A whole note in a space or not.
class WholeNotesOnSpaceNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit WholeNotesOnSpaceNet(bool load = false);
  ~WholeNotesOnSpaceNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

// A whole note or not.
class WholeNotesNet : public TrainedNet {
 public:
  static constexpr unsigned N = 2;
  static const int s_symbols[N];  // the SymbolType of each output

  // Loads at once when `load` is true.
  explicit WholeNotesNet(bool load = false);
  ~WholeNotesNet() override;
  unsigned getSpecifiedSize() const override { return N; }
  SymbolType getOutput(unsigned k) const override { return SymbolType(s_symbols[k]); }
};

}  // namespace varnok
