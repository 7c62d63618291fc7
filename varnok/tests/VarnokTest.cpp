// The facade: set-up, the twenty-one recognise requests over bias networks,
// all-zero answers where nothing can be classified, text symbols, and one
// facade per worker on shared weights.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/Exception.h"
#include "varnok/Logger.h"
#include "varnok/NetWeights.h"
#include "varnok/TrainedNets.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;

namespace {

// Runs the facade against weight files that the tests write themselves, so the right answer to a
// request is known beforehand. A typical test fills a folder with one file per kNets entry, points
// the shared Environment at it, then builds a facade, gives it a page and loads the networks;
// kRequests supplies the calls to make and the answers to compare with. Environment::init has to
// come before the load, which looks for its files in the folder set last. Indexes into networks()
// follow the order of kNets, so the two must stay in step.
struct NetFile {
  const char* name;
  unsigned n;
};

// Every network's file and output count, in the facade's member order.
const NetFile kNets[] = {
    {"all", 93},          {"dotNet", 2},          {"flagNet", 6},           {"musicalSymbolsNet", 70},
    {"noteheadsNet", 3},  {"digitRecognitionNet", 10}, {"timeSignNumbersNet", 10}, {"TrillNet", 2},
    {"restsNet", 11},     {"semicircleTimeSignNet", 3}, {"shortTieNet", 3},  {"SimileMarkNet", 2},
    {"SingleDigitsNet", 6}, {"solidNoteheadsNet", 3}, {"stemMiddlesNet", 2}, {"stemNotesLinesNet", 2},
    {"stemNotesSpacesNet", 2}, {"pedalsNet", 3},    {"wholeNotesOnLinesNet", 2}, {"wholeNotesOnSpacesNet", 2},
    {"wholeNotesNet", 2},
};

// A resources folder whose networks are bias networks: each answers its
// output `winner(n)` for every image.
class BiasFolder {
 public:
  // The winner is worked out from each network's own output count, so one function yields a valid
  // index for 2 outputs as well as for 93.
  explicit BiasFolder(unsigned (*winner)(unsigned n)) {
    for (const NetFile& net : kNets) writeNet(m_folder.path(), net.name, net.n, biasNet(net.n, winner(net.n)));
    Environment::init(m_folder.path());
  }
  const std::string& path() const { return m_folder.path(); }

 private:
  ScopedFolder m_folder;
};

unsigned first(unsigned) { return 0; }
// Needs n of at least 1, since 0 - 1 would wrap round; the smallest count in kNets is 2. For 93
// outputs it gives 92.
unsigned last(unsigned n) { return n - 1; }

using Request = SymbolData (*)(const Varnok&, const Rect&);

// Ties a request to the types it must answer when its network's output 0 wins and when its output
// n - 1 wins.
struct Asked {
  const char* method;
  // A plain function pointer, so the table's lambdas must not capture anything.
  Request ask;
  SymbolType firstOutput, lastOutput;
};

// The last three rows dereference what the facade returns, so those requests must give a non-null
// result even when nothing can be classified. Those rows also end in a real symbol where the
// others end in Rejected.
const Asked kRequests[] = {
    {"recognizeDot", [](const Varnok& v, const Rect& r) { return v.recognizeDot(r); }, CharFullStop, Rejected},
    {"recognizeFlag", [](const Varnok& v, const Rect& r) { return v.recognizeFlag(r); }, Flag1, Rejected},
    {"recognizeNotehead", [](const Varnok& v, const Rect& r) { return v.recognizeNotehead(r); }, NoteheadHalf, Rejected},
    {"recognizeSolidNotehead", [](const Varnok& v, const Rect& r) { return v.recognizeSolidNotehead(r); }, NoteheadHalf, Rejected},
    {"recognizeStemMiddle", [](const Varnok& v, const Rect& r) { return v.recognizeStemMiddle(r); }, StemMiddle, Rejected},
    {"recognizeStemNoteOnLine", [](const Varnok& v, const Rect& r) { return v.recognizeStemNoteOnLine(r); }, NoteheadHalf, Rejected},
    {"recognizeStemNoteOnSpace", [](const Varnok& v, const Rect& r) { return v.recognizeStemNoteOnSpace(r); }, NoteheadHalf, Rejected},
    {"recognizeWholeNote", [](const Varnok& v, const Rect& r) { return v.recognizeWholeNote(r); }, Note1, Rejected},
    {"recognizeWholeNoteOnLine", [](const Varnok& v, const Rect& r) { return v.recognizeWholeNoteOnLine(r); }, Note1, Rejected},
    {"recognizeWholeNoteOnSpace", [](const Varnok& v, const Rect& r) { return v.recognizeWholeNoteOnSpace(r); }, Note1, Rejected},
    {"recognizeRest", [](const Varnok& v, const Rect& r) { return v.recognizeRest(r); }, Rest4, Rejected},
    {"recognizeTrill", [](const Varnok& v, const Rect& r) { return v.recognizeTrill(r); }, Trill, Rejected},
    {"recognizePedal", [](const Varnok& v, const Rect& r) { return v.recognizePedal(r); }, PedalDown, Rejected},
    {"recognizeShortTie", [](const Varnok& v, const Rect& r) { return v.recognizeShortTie(r); }, ShortTieFromBelow, Rejected},
    {"recognizeSimileMark", [](const Varnok& v, const Rect& r) { return v.recognizeSimileMark(r); }, SimileMark, Rejected},
    {"recognizeSingleDigit", [](const Varnok& v, const Rect& r) { return v.recognizeSingleDigit(r); }, Digit1, Rejected},
    {"recognizeSemicircleTimeSign", [](const Varnok& v, const Rect& r) { return v.recognizeSemicircleTimeSign(r); }, TimeSignatureCommon, Rejected},
    {"recognizeTimeSignNumber", [](const Varnok& v, const Rect& r) { return v.recognizeTimeSignNumber(r); }, TimeSignNumber2, Rejected},
    {"recognizeDigit", [](const Varnok& v, const Rect& r) { return *v.recognizeDigit(r); }, Digit0, Digit9},
    {"recognizeTextSymbol", [](const Varnok& v, const Rect& r) { return *v.recognizeTextSymbol(r); }, CapitalA, CharTilde},
    {"recognizeSymbol", [](const Varnok& v, const Rect& r) { return *v.recognizeSymbol(r); }, Note0, TimeSignature42},
};

// The first block spans x 10 to 18 and y 10 to 16, so the rectangle (8, 8, 12, 10) that the tests
// ask about encloses it with two pixels to spare on each side.
std::shared_ptr<Image> samplePage() {
  return pageWith(120, 80, {{10, 10, 8, 6}, {30, 5, 2, 30}, {50, 20, 12, 12}, {80, 40, 3, 3}});
}

}  // namespace

TEST(VarnokTest, EveryRequestAsksItsOwnNetwork) {
  // Two passes, because a request that gave a fixed answer could match one of the expected types
  // but not both.
  for (auto winner : {first, last}) {
    BiasFolder folder(winner);
    Varnok facade;
    auto page = samplePage();
    facade.setSourceImage(page);
    facade.loadNets();
    for (const Asked& request : kRequests) {
      SCOPED_TRACE(request.method);
      const SymbolData answer = request.ask(facade, Rect(8, 8, 12, 10));
      EXPECT_EQ(winner == first ? request.firstOutput : request.lastOutput, answer.type);
      EXPECT_NEAR(0.964f, answer.surety, 1e-3);  // tanh(2) against 0
      // The answer carries the rectangle that was asked about, not one shrunk to the ink at (10,
      // 10, 8, 6).
      EXPECT_EQ(Rect(8, 8, 12, 10), answer.rect);
    }
  }
}

// Each of the three facades lacks one thing: the first has no networks, the second no page, and
// the third has both but is asked about a rectangle of zero width.
TEST(VarnokTest, UnloadedNetworksMissingPagesAndEmptyRectanglesAnswerAllZero) {
  BiasFolder folder(first);
  auto page = samplePage();
  Varnok notLoaded;
  notLoaded.setSourceImage(page);
  Varnok noPage;
  noPage.loadNets();
  Varnok loaded;
  loaded.setSourceImage(page);
  loaded.loadNets();
  for (const Asked& request : kRequests) {
    SCOPED_TRACE(request.method);
    for (const SymbolData& answer : {request.ask(notLoaded, Rect(8, 8, 12, 10)), request.ask(noPage, Rect(8, 8, 12, 10)),
                                     request.ask(loaded, Rect(8, 8, 0, 10))}) {
      EXPECT_EQ(NoSymbol, answer.type);
      EXPECT_EQ(0.0f, answer.surety);
      // The rectangle is reset too, so a caller can't read the asked position back from an empty
      // answer.
      EXPECT_EQ(Rect(), answer.rect);
    }
  }
  // Both calls share one list, so the single check below shows that neither of them added to it.
  Varnok::SymbolList text;
  notLoaded.recognizeTextSymbols(Rect(0, 0, 120, 80), text, 4);
  noPage.recognizeTextSymbols(Rect(0, 0, 120, 80), text, 4);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(0, noPage.countBlackPixels(Rect(0, 0, 10, 10)));
}

TEST(VarnokTest, WeightsNotSuppliedLeaveEveryNetworkUnloaded) {
  ScopedFolder empty;
  Environment::init(empty.path());
  Varnok facade;
  // A missing file is no error here: loadNets returns normally and the networks stay unloaded. A
  // file that is present but malformed throws instead.
  facade.loadNets();
  for (const LearnedNet* net : facade.networks()) EXPECT_FALSE(net->isLoaded());
}

TEST(VarnokTest, ConstructorsLoadWhatTheySayAndSetSourceImageForgetsTheReporter) {
  BiasFolder folder(first);
  // The callbacks do nothing because only the object's address is compared.
  struct Reporter : ProgressReporter {
    void setMaximum(int) override {}
    void setMinimum(int) override {}
    void setValue(int) override {}
  } reporter;
  auto page = samplePage();
  Varnok listed(Varnok::ImageList{page}, &reporter);
  EXPECT_EQ(&reporter, listed.reporter());
  // These pointers refer to the facade's own networks, so the same vector shows their new state
  // after loadNets below.
  const std::vector<const LearnedNet*> nets = listed.networks();
  ASSERT_EQ(21u, nets.size());
  for (size_t i = 0; i < nets.size(); ++i) {
    const bool leftUnloaded = i == 0 || i == 4 || i == 5;  // AllNet, NoteheadsNet, NetDigits
    EXPECT_EQ(!leftUnloaded, nets[i]->isLoaded()) << i;
  }
  // Loading on top of a partly loaded facade completes it with the three networks the constructor
  // left out.
  listed.loadNets();
  for (const LearnedNet* net : nets) EXPECT_TRUE(net->isLoaded());
  listed.setSourceImage(page);
  EXPECT_EQ(nullptr, listed.reporter());

  // Unlike the list constructor, the one for a single page loads all the networks at once.
  Varnok single(page, &reporter);
  for (const LearnedNet* net : single.networks()) EXPECT_TRUE(net->isLoaded());
  ASSERT_EQ(1u, single.sourceImages().size());
  single.clear();
  EXPECT_TRUE(single.sourceImages().empty());
}

TEST(VarnokTest, AMalformedArrayStopsLoadNetsAfterTheNetworksBeforeIt) {
  BiasFolder folder(first);
  // The fourth network loaded is DotNet: give it an array that ends early.
  std::vector<float> broken = biasNet(2, 0);
  broken.resize(broken.size() / 2);
  ScopedFolder other;
  // Only dotNet gets the shortened array; the other files are sound, so the exception can come
  // from nowhere else.
  for (const NetFile& net : kNets)
    writeNet(other.path(), net.name, net.n, std::string(net.name) == "dotNet" ? broken : biasNet(net.n, 0));
  Environment::init(other.path());
  Varnok facade;
  EXPECT_THROW(facade.loadNets(), FileReadException);
  // The indexes follow member order, but loading takes another order: 0, 3 and 4 come before 1,
  // and 5 after it. What was loaded before the exception stays loaded.
  const std::vector<const LearnedNet*> nets = facade.networks();
  EXPECT_TRUE(nets[0]->isLoaded());   // AllNet
  EXPECT_TRUE(nets[3]->isLoaded());   // MusicalSymbolsNet
  EXPECT_TRUE(nets[4]->isLoaded());   // NoteheadsNet
  EXPECT_FALSE(nets[1]->isLoaded());  // DotNet
  EXPECT_FALSE(nets[5]->isLoaded());  // NetDigits comes after it
}

TEST(VarnokTest, AWeightFileForAnotherNetworkIsRefusedAndAMissingOneIsLookedForAgain) {
  ScopedFolder folder;
  Environment::init(folder.path());
  std::vector<std::string> warnings;
  // The callback holds a reference to the local warnings vector, so it has to be removed before
  // the vector goes out of scope.
  Logger::setWarningCallback([&warnings](const char* format, va_list arguments) {
    char text[512];
    // Cuts a longer message at 511 characters and still ends it with a zero.
    vsnprintf(text, sizeof text, format, arguments);
    warnings.push_back(text);
  });
  // Not there: unloaded, said so, and found once it is put in place.
  FlagNet flags;
  EXPECT_FALSE(flags.load());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("flagNet"), std::string::npos) << warnings[0];
  writeNet(folder.path(), "flagNet", 6, biasNet(6, 0));
  // The same object succeeds on its second try, so a failed search must not be remembered.
  EXPECT_TRUE(flags.load());
  Logger::setWarningCallback(nullptr);

  // DotNet shares its two outputs with eight other networks: a file that
  // names another one, another shape or nothing at all is refused.
  struct Case {
    const char* what;
    // The whole content of the file. The strings are built with explicit lengths, so zero bytes
    // within the floats are kept.
    std::string bytes;
  } const cases[] = {
      {"the trill network's file", NetWeights::fileBytes("TrillNet", 2, biasNet(2, 0))},
      {"its name with three outputs", NetWeights::fileBytes("dotNet", 3, biasNet(3, 0))},
      {"a bare array", std::string(reinterpret_cast<const char*>(biasNet(2, 0).data()), biasNet(2, 0).size() * 4)},
      {"an array one float short of its header",
       NetWeights::fileBytes("dotNet", 2, biasNet(2, 0)).substr(0, NetWeights::kHeaderSize + (biasNet(2, 0).size() - 1) * 4)},
      {"a header cut short", NetWeights::fileBytes("dotNet", 2, biasNet(2, 0)).substr(0, 20)},
      {"an empty file", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own each time: a file that loaded stays shared.
    ScopedFolder place;
    Environment::init(place.path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // load() opens it.
    std::ofstream(place.path() + "/dotNet", std::ios::binary) << c.bytes;
    DotNet dot;
    // A file that exists but doesn't fit throws, even when it is empty; only an absent one makes
    // load() return false.
    EXPECT_THROW(dot.load(), FileReadException);
    EXPECT_FALSE(dot.isLoaded());
  }
}

TEST(VarnokTest, CountBlackPixelsAndSeparateSymbols) {
  ScopedFolder empty;
  // No weights are needed: counting and separating work on the page's pixels alone.
  Environment::init(empty.path());
  auto page = pageWith(20, 10, {{2, 2, 3, 3}});
  *page->data(10, 5, 0) = 170;
  *page->data(11, 5, 0) = 171;
  Varnok facade;
  facade.setSourceImage(page);
  // The 3 x 3 block gives 9 and the pixel of value 170 makes 10; its neighbour of 171 is already
  // too light to count.
  EXPECT_EQ(10, facade.countBlackPixels(Rect(0, 0, 20, 10)));
  EXPECT_EQ(10, facade.countBlackPixels(Rect(-50, -50, 500, 500)));  // clipped to the page
  EXPECT_EQ(0, facade.countBlackPixels(Rect(30, 30, 5, 5)));
  std::vector<Rect> symbols;
  facade.findSeparateSymbols(Rect(0, 0, 20, 10), symbols);
  ASSERT_EQ(2u, symbols.size());
  EXPECT_EQ(Rect(2, 2, 3, 3), symbols[0]);
  // The symbol is one pixel wide, so the pixel of 171 beside it doesn't join it either.
  EXPECT_EQ(Rect(10, 5, 1, 1), symbols[1]);
}

TEST(VarnokTest, TextSymbolsCarryTheAskedNumberOfCandidates) {
  // Only AllNet has 93 outputs, so it alone gets index 37 and the other networks answer their
  // output 0.
  BiasFolder folder([](unsigned n) { return n == 93 ? 37u : 0u; });  // AllNet answers "l"
  auto page = pageWith(60, 40, {{10, 5, 2, 16}, {20, 5, 2, 16}, {0, 0, 60, 1}});
  Varnok facade;
  facade.setSourceImage(page);
  facade.loadNets();
  Varnok::SymbolList out;
  facade.recognizeTextSymbols(Rect(0, 0, 60, 40), out, 4);
  ASSERT_EQ(2u, out.size());  // the rule along the top edge touches the border
  for (const auto& symbol : out) {
    // All four candidates are kept although a single output was made to win; type() is that of the
    // winner.
    EXPECT_EQ(4u, symbol->size());
    EXPECT_EQ(Smalll, symbol->type());
  }
}

TEST(VarnokTest, EveryFacadeRunsOnTheOnePackingOfEachWeightFile) {
  BiasFolder folder(first);
  Varnok one;
  one.loadNets();
  // The list constructor leaves some networks unloaded, so loadNets is still needed before the two
  // facades can be compared throughout.
  auto other = std::make_unique<Varnok>(Varnok::ImageList{}, nullptr);
  other->loadNets();
  const std::vector<const LearnedNet*> a = one.networks(), b = other->networks();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(kNets[i].name);
    EXPECT_TRUE(a[i]->sharesWeightsWith(*b[i]));
    // Files of the same shape and values are still two packings.
    for (size_t j = 0; j < a.size(); ++j) {
      if (j == i) continue;
      // For example, dotNet and TrillNet both have two outputs and the same winner, yet weights
      // are shared by file and not by content.
      EXPECT_FALSE(a[i]->sharesWeightsWith(*b[j])) << kNets[j].name;
    }
  }
  // A facade gone leaves the packing to the others, and a network loaded
  // again afterwards finds it.
  other.reset();
  // This constructor loads the network itself, with no call to load(). From here on b must not be
  // used, since its networks went with the other facade.
  DotNet dot(true);
  EXPECT_TRUE(dot.sharesWeightsWith(*a[1]));
  auto page = samplePage();
  one.setSourceImage(page);
  EXPECT_EQ(CharFullStop, one.recognizeDot(Rect(8, 8, 12, 10)).type);
}

TEST(VarnokTest, OneFacadePerWorkerOnSharedWeightsGivesTheSameAnswers) {
  ScopedFolder folder;
  uint32_t seed = 1;
  // The seed rises by one per network, so the arrays differ from each other but are the same on
  // each run.
  for (const NetFile& net : kNets) writeNet(folder.path(), net.name, net.n, randomNet(net.n, seed++));
  Environment::init(folder.path());
  auto page = samplePage();
  // The first four rectangles enclose one block each; the last reaches x 140 and y 100, beyond the
  // 120 x 80 page, and holds no ink.
  const std::vector<Rect> rects = {Rect(8, 8, 12, 10), Rect(28, 3, 6, 34), Rect(45, 15, 22, 22), Rect(78, 38, 7, 7),
                                   Rect(100, 60, 40, 40)};
  auto work = [&page, &rects] {
    // Each worker takes its own Image and its own facade, which leaves the weights as what the
    // facades share.
    auto mine = std::make_shared<Image>(*page);
    Varnok facade;
    facade.setSourceImage(mine);
    facade.loadNets();
    std::vector<std::pair<SymbolType, float>> answers;
    // Five rectangles times 21 requests put 105 pairs in the list, always in the same order,
    // before the text candidates follow.
    for (const Rect& r : rects)
      for (const Asked& request : kRequests) {
        const SymbolData d = request.ask(facade, r);
        answers.emplace_back(d.type, d.surety);
      }
    Varnok::SymbolList text;
    facade.recognizeTextSymbols(Rect(0, 0, 120, 80), text, 4);
    for (const auto& s : text)
      for (unsigned k = 0; k < s->size(); ++k) answers.emplace_back(s->candidate(k).type, s->candidate(k).surety);
    return answers;
  };
  // Runs to its end before any worker starts, so the reference answers come from a single thread.
  const auto alone = work();
  std::vector<std::future<std::vector<std::pair<SymbolType, float>>>> workers;
  // The async policy forces real threads; the default one could put the work off until get() and
  // run it one after another.
  for (int i = 0; i < 4; ++i) workers.push_back(std::async(std::launch::async, work));
  // Types and sureties must match exactly, with no tolerance on the floats. An exception in a
  // worker comes out of get() here.
  for (auto& worker : workers) EXPECT_EQ(alone, worker.get());
}
