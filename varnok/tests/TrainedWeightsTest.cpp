// The trained networks supplied with the system: every weight file listed in
// the weights manifest is installed in the application's resources folder,
// loads through the networks' own reader with the length its output count
// gives, tells images apart (it is no bias network), and classifies its
// committed held-out samples (rendered from sources and seeds that training
// never saw) at the accuracy the manifest states, within one point.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/TrainedNets.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

namespace {

// One line of the manifest: the network's file name, its outputs, the length
// of its array and the accuracy on its committed held-out samples.
struct Listed {
  std::string name;
  unsigned outputs = 0;
  size_t floats = 0;
  double setAccuracy = 0;
};

void PrintTo(const Listed& l, std::ostream* os) { *os << l.name; }

std::vector<Listed> manifest() {
  std::vector<Listed> out;
  std::ifstream in(VARNOK_WEIGHTS_MANIFEST);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // network outputs floats bytes sha256 seed clean scan set-size set-accuracy
    std::istringstream fields(line);
    Listed l;
    std::string bytes, sha, seed, clean, scan, size;
    fields >> l.name >> l.outputs >> l.floats >> bytes >> sha >> seed >> clean >> scan >> size >> l.setAccuracy;
    if (fields) out.push_back(l);
  }
  return out;
}

std::unique_ptr<LearnedNet> network(const std::string& name) {
  static const std::map<std::string, std::function<LearnedNet*()>> kMake = {
      {"all", [] { return new AllNet; }},
      {"dotNet", [] { return new DotNet; }},
      {"flagNet", [] { return new FlagNet; }},
      {"musicalSymbolsNet", [] { return new MusicalSymbolsNet; }},
      {"noteheadsNet", [] { return new NoteheadsNet; }},
      {"digitRecognitionNet", [] { return new NetDigits; }},
      {"timeSignNumbersNet", [] { return new TimeSignNumbersNet; }},
      {"TrillNet", [] { return new TrillNet; }},
      {"restsNet", [] { return new RestsNet; }},
      {"semicircleTimeSignNet", [] { return new SemicircleTimeSignNet; }},
      {"shortTieNet", [] { return new ShortTieNet; }},
      {"SimileMarkNet", [] { return new SimileMarkNet; }},
      {"SingleDigitsNet", [] { return new SingleDigitsNet; }},
      {"solidNoteheadsNet", [] { return new SolidNoteheadsNet; }},
      {"stemMiddlesNet", [] { return new StemMiddlesNet; }},
      {"stemNotesLinesNet", [] { return new StemNotesLinesNet; }},
      {"stemNotesSpacesNet", [] { return new StemNotesSpacesNet; }},
      {"pedalsNet", [] { return new PedalsNet; }},
      {"wholeNotesOnLinesNet", [] { return new WholeNotesOnLineNet; }},
      {"wholeNotesOnSpacesNet", [] { return new WholeNotesOnSpaceNet; }},
      {"wholeNotesNet", [] { return new WholeNotesNet; }},
  };
  auto found = kMake.find(name);
  return found == kMake.end() ? nullptr : std::unique_ptr<LearnedNet>(found->second());
}

// The committed held-out samples of a network: records of one byte (the
// output the sample belongs to) and 29 x 29 grey samples, row after row.
struct Sample {
  unsigned output;
  Image image;
};

std::vector<Sample> heldOut(const std::string& name) {
  std::ifstream in(std::string(ORKENNA_TEST_DATA) + "/heldout/" + name + ".samples", std::ios::binary);
  std::vector<Sample> out;
  std::vector<unsigned char> record(1 + 29 * 29);
  while (in.read(reinterpret_cast<char*>(record.data()), std::streamsize(record.size())))
    out.push_back({record[0], Image(record.data() + 1, 29, 29, Image::Grayscale8)});
  return out;
}

// The share of samples whose best class is their own, and which outputs won.
double accuracy(const LearnedNet& net, const std::vector<Sample>& samples, std::set<int>* winners = nullptr) {
  if (samples.empty()) return 0;
  unsigned right = 0;
  for (const Sample& s : samples) {
    SymbolData result;
    net.forward(s.image, Rect(0, 0, 29, 29), result);
    if (result.type == net.getOutput(s.output)) ++right;
    if (winners) winners->insert(result.type);
  }
  return double(right) / double(samples.size());
}

// A network of the trained shape whose array is given.
class ArrayNet : public LearnedNet {
 public:
  ArrayNet(std::vector<float> values, const LearnedNet& like) : m_values(std::move(values)), m_like(like) {}
  unsigned getSpecifiedSize() const override { return m_like.getSpecifiedSize(); }
  SymbolType getOutput(unsigned k) const override { return m_like.getOutput(k); }
  void getFilePath(std::string& path) const override { path.clear(); }
  size_t getDataSize() const override { return m_values.size(); }
  const float* getData() const override { return m_values.data(); }

 private:
  std::vector<float> m_values;
  const LearnedNet& m_like;
};

class TrainedWeights : public ::testing::Test {
 protected:
  void SetUp() override { Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok"); }
};

TEST_F(TrainedWeights, ManifestListsNetworksOfTheLibrary) {
  const std::vector<Listed> listed = manifest();
  ASSERT_FALSE(listed.empty());
  for (const Listed& l : listed) {
    std::unique_ptr<LearnedNet> net = network(l.name);
    ASSERT_NE(net, nullptr) << l.name;
    EXPECT_EQ(l.outputs, net->getSpecifiedSize()) << l.name;
    EXPECT_EQ(l.floats, TrainedNet::arrayLength(l.outputs)) << l.name;
  }
}

// One test per listed network, so that each runs on its own.
class TrainedNetwork : public ::testing::TestWithParam<Listed> {
 protected:
  void SetUp() override { Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok"); }
};

TEST_P(TrainedNetwork, LoadsFromItsInstalledFileAndMeetsItsStatedAccuracy) {
  const Listed& l = GetParam();
  std::unique_ptr<LearnedNet> net = network(l.name);
  ASSERT_NE(net, nullptr);
  ASSERT_TRUE(net->load());
  EXPECT_EQ(net->getDataSize(), TrainedNet::arrayLength(l.outputs));
  EXPECT_EQ(net->getOutputSize(), l.outputs);
  const std::vector<Sample> samples = heldOut(l.name);
  ASSERT_GE(samples.size(), 100u);
  std::set<int> classes, winners;
  for (const Sample& s : samples) classes.insert(net->getOutput(s.output));
  EXPECT_GE(accuracy(*net, samples, &winners), l.setAccuracy - 0.01);
  // A bias network answers one class whatever it is shown; a trained one
  // answers most of the classes of its samples.
  EXPECT_GE(winners.size(), 2u);
  EXPECT_GE(2 * winners.size(), classes.size());
  // The same check fails a network whose weights are all zero.
  ArrayNet zero(zeroNet(l.outputs), *net);
  ASSERT_TRUE(zero.load());
  EXPECT_LT(accuracy(zero, samples), l.setAccuracy - 0.01);
}

INSTANTIATE_TEST_SUITE_P(Listed, TrainedNetwork, ::testing::ValuesIn(manifest()),
                         [](const ::testing::TestParamInfo<Listed>& info) { return info.param.name; });

}  // namespace
