/*
 * Supplies each network with its weights on demand and with the table that turns an output number
 * into a symbol type. The data getters all go through weights(), which reads the file at the first
 * request and keeps the array, so they may be called in any order. The network classes differ only
 * in file name, output count and table. A table's order has to match the outputs the weight file
 * was trained for, so file, N and table must change together.
 */
#include "varnok/TrainedNets.h"

#include "varnok/Environment.h"

namespace varnok {

// No separator is put between folder and name, so getResourcesDir() has to end with one: "res/"
// and "all" give "res/all". Without an environment the path is the bare file name.
void TrainedNet::getFilePath(std::string& path) const {
  const Environment* environment = Environment::get();
  path = (environment ? environment->getResourcesDir() : std::string()) + m_fileName;
}

// The array is kept in m_weights, which is mutable so that the const getters can fill it on first
// use. The result refers to that shared array or to the static kNone, so it outlives the call, and
// callers test for an empty array rather than for null.
const NetWeights::Array& TrainedNet::weights() const {
  static const NetWeights::Array kNone;
  // Without an environment there is no resources folder to read from.
  if (!m_weights && Environment::get()) {
    std::string path;
    getFilePath(path);
    // The result is dereferenced at once, so forFile has to return an object even when it read
    // nothing; an empty array is the sign of that.
    m_weights = NetWeights::forFile(path, m_fileName, getSpecifiedSize());
    // A file that is not there is looked for again on the next load.
    if (m_weights->empty()) m_weights.reset();
  }
  return m_weights ? *m_weights : kNone;
}

// The call may itself read the file; 0 means there are no weights.
size_t TrainedNet::getDataSize() const { return weights().size(); }

std::shared_ptr<const void> TrainedNet::getDataOwner() const {
  // Called only to fill m_weights, which is null before the first successful read. Whoever holds
  // the returned pointer keeps the array behind getData() alive even after this network is
  // destroyed.
  weights();
  return m_weights;
}

const float* TrainedNet::getData() const {
  const NetWeights::Array& array = weights();
  // Null is the answer for no weights, so a caller need not compare the size first.
  return array.empty() ? nullptr : array.data();
}

// Holds the types 2 to 95 once each, except 8, and not in rising order: output 0 is type 34, while
// outputs 52 to 61 are the digits, types 17 to 26. There is no rejecting output, so the best
// candidate is a character even for a stray mark.
const int AllNet::s_symbols[AllNet::N] = {
    34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
    59, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89,
    90, 91, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27,
    28, 29, 30, 31, 32, 33, 60, 61, 62, 63, 64, 65, 92, 93, 94, 95};
AllNet::AllNet(bool load) : TrainedNet("all") {
  // Loading waits for this body because the virtual getSpecifiedSize() and getOutput() resolve to
  // this class only once the base constructor is done. The other networks repeat the pattern for
  // the same reason.
  if (load) this->load();
}
AllNet::~AllNet() = default;

const int DotNet::s_symbols[DotNet::N] = {
    15, 171};
DotNet::DotNet(bool load) : TrainedNet("dotNet") {
  if (load) this->load();
}
DotNet::~DotNet() = default;

const int FlagNet::s_symbols[FlagNet::N] = {
    202, 203, 204, 205, 206, 171};
FlagNet::FlagNet(bool load) : TrainedNet("flagNet") {
  if (load) this->load();
}
FlagNet::~FlagNet() = default;

// Type 113 is left out, so the types do not follow from one offset: output 16 is 112, but output
// 17 is 114.
const int MusicalSymbolsNet::s_symbols[MusicalSymbolsNet::N] = {
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137,
    138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157,
    158, 159, 160, 161, 162, 163, 164, 165, 166};
MusicalSymbolsNet::MusicalSymbolsNet(bool load) : TrainedNet("musicalSymbolsNet") {
  if (load) this->load();
}
MusicalSymbolsNet::~MusicalSymbolsNet() = default;

const int NoteheadsNet::s_symbols[NoteheadsNet::N] = {
    169, 170, 171};
NoteheadsNet::NoteheadsNet(bool load) : TrainedNet("noteheadsNet") {
  if (load) this->load();
}
NoteheadsNet::~NoteheadsNet() = default;

const int NetDigits::s_symbols[NetDigits::N] = {
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
NetDigits::NetDigits(bool load) : TrainedNet("digitRecognitionNet") {
  if (load) this->load();
}
NetDigits::~NetDigits() = default;

// Subtracting 171 from a type gives its number: 173 is 2, 180 is 9 and 183 is 12. The last entry,
// 171 itself, is the rejection and not a number.
const int TimeSignNumbersNet::s_symbols[TimeSignNumbersNet::N] = {
    173, 174, 175, 176, 177, 178, 179, 180, 183, 171};
TimeSignNumbersNet::TimeSignNumbersNet(bool load) : TrainedNet("timeSignNumbersNet") {
  if (load) this->load();
}
TimeSignNumbersNet::~TimeSignNumbersNet() = default;

const int TrillNet::s_symbols[TrillNet::N] = {
    201, 171};
TrillNet::TrillNet(bool load) : TrainedNet("TrillNet") {
  if (load) this->load();
}
TrillNet::~TrillNet() = default;

const int RestsNet::s_symbols[RestsNet::N] = {
    114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171};
RestsNet::RestsNet(bool load) : TrainedNet("restsNet") {
  if (load) this->load();
}
RestsNet::~RestsNet() = default;

const int SemicircleTimeSignNet::s_symbols[SemicircleTimeSignNet::N] = {
    125, 126, 171};
SemicircleTimeSignNet::SemicircleTimeSignNet(bool load) : TrainedNet("semicircleTimeSignNet") {
  if (load) this->load();
}
SemicircleTimeSignNet::~SemicircleTimeSignNet() = default;

const int ShortTieNet::s_symbols[ShortTieNet::N] = {
    207, 208, 171};
ShortTieNet::ShortTieNet(bool load) : TrainedNet("shortTieNet") {
  if (load) this->load();
}
ShortTieNet::~ShortTieNet() = default;

const int SimileMarkNet::s_symbols[SimileMarkNet::N] = {
    193, 171};
SimileMarkNet::SimileMarkNet(bool load) : TrainedNet("SimileMarkNet") {
  if (load) this->load();
}
SimileMarkNet::~SimileMarkNet() = default;

// Uses the digit types of NetDigits, where 17 stands for 0, so output 0 here is 18, the digit 1.
const int SingleDigitsNet::s_symbols[SingleDigitsNet::N] = {
    18, 19, 20, 21, 22, 171};
SingleDigitsNet::SingleDigitsNet(bool load) : TrainedNet("SingleDigitsNet") {
  if (load) this->load();
}
SingleDigitsNet::~SingleDigitsNet() = default;

// Same table as NoteheadsNet; only the weight file differs, so the results of both can be compared
// by type.
const int SolidNoteheadsNet::s_symbols[SolidNoteheadsNet::N] = {
    169, 170, 171};
SolidNoteheadsNet::SolidNoteheadsNet(bool load) : TrainedNet("solidNoteheadsNet") {
  if (load) this->load();
}
SolidNoteheadsNet::~SolidNoteheadsNet() = default;

const int StemMiddlesNet::s_symbols[StemMiddlesNet::N] = {
    191, 171};
StemMiddlesNet::StemMiddlesNet(bool load) : TrainedNet("stemMiddlesNet") {
  if (load) this->load();
}
StemMiddlesNet::~StemMiddlesNet() = default;

const int StemNotesLinesNet::s_symbols[StemNotesLinesNet::N] = {
    169, 171};
StemNotesLinesNet::StemNotesLinesNet(bool load) : TrainedNet("stemNotesLinesNet") {
  if (load) this->load();
}
StemNotesLinesNet::~StemNotesLinesNet() = default;

const int StemNotesSpacesNet::s_symbols[StemNotesSpacesNet::N] = {
    169, 171};
StemNotesSpacesNet::StemNotesSpacesNet(bool load) : TrainedNet("stemNotesSpacesNet") {
  if (load) this->load();
}
StemNotesSpacesNet::~StemNotesSpacesNet() = default;

const int PedalsNet::s_symbols[PedalsNet::N] = {
    158, 159, 171};
PedalsNet::PedalsNet(bool load) : TrainedNet("pedalsNet") {
  if (load) this->load();
}
PedalsNet::~PedalsNet() = default;

const int WholeNotesOnLineNet::s_symbols[WholeNotesOnLineNet::N] = {
    97, 171};
WholeNotesOnLineNet::WholeNotesOnLineNet(bool load) : TrainedNet("wholeNotesOnLinesNet") {
  if (load) this->load();
}
WholeNotesOnLineNet::~WholeNotesOnLineNet() = default;

const int WholeNotesOnSpaceNet::s_symbols[WholeNotesOnSpaceNet::N] = {
    97, 171};
WholeNotesOnSpaceNet::WholeNotesOnSpaceNet(bool load) : TrainedNet("wholeNotesOnSpacesNet") {
  if (load) this->load();
}
WholeNotesOnSpaceNet::~WholeNotesOnSpaceNet() = default;

// The three whole-note networks share type 97, so a result does not tell which of them found it.
const int WholeNotesNet::s_symbols[WholeNotesNet::N] = {
    97, 171};
WholeNotesNet::WholeNotesNet(bool load) : TrainedNet("wholeNotesNet") {
  if (load) this->load();
}
WholeNotesNet::~WholeNotesNet() = default;

}  // namespace varnok
