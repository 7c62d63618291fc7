/*
 * Recognises a character by walking a fixed binary tree of two-class support vector machines.
 * kShapes gives the form of the tree, and ReadTable fills an SVMTrainedTree with the trained
 * numbers of its nodes in the same order. A valid tree is installed under a mutex, and a
 * CSVMClassifier made afterwards shares it and builds its CSVM nodes from the root down. Walk
 * follows one decision per node to a leaf, which gives the answer or rejects it. Box limits per
 * character can then reject an accepted answer, and NearMiss looks for another answer by reversing
 * one narrow decision.
 */
#include "recognition/ocr/CSVM.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <mutex>

#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/COCRTableFile.h"

const char CSVM::REJECTED[] = "*";
const char CSVMClassifier::kFileName[] = "ocr-svm.tab";
const char CSVMClassifier::kTableName[] = "svm";
const char CSVMClassifier::kLimitsFileName[] = "ocr-svm-limits.tab";
const char CSVMClassifier::kLimitsTableName[] = "svmlimits";

namespace {

// Length of a feature vector, and so the stride between support vectors and between rows of box
// limits.
const int F = CSVM::kFeatures;
// A node's support vectors beyond this are damage, not training.
const int kMaxSVs = 4096;

// Inner nodes: name, first child, second child, labels, which side a
// positive decision selects. Leaves: the answer code on the answer side.
const std::vector<SVMNodeShape> kShapes = {
    {"66", "64", "65", 33, 32, false, false}, {"01", "1", "_I", 1, 2, true, false},
    {"02", "_H", "n", 5, 4, false, false},    {"03", "01", "l", 1, 2, true, false},
    {"04", "17", "h", 8, 9, true, false},     {"05", "03", "i", 10, 11, true, false},
    {"06", "02", "u", 12, 13, true, false},   {"07", "05", "j", 14, 15, true, false},
    {"08", "07", "t", 16, 17, true, false},   {"09", "_B", "_R", 18, 19, true, false},
    {"10", "08", "se", 20, 21, true, false},  {"11", "sh", "sn", 22, 23, true, false},
    {"12", "10", "_J", 24, 25, true, false},  {"13", "_M", "w", 27, 26, false, false},
    {"14", "12", "ss", 28, 29, true, false},  {"15", "_F", "p", 31, 30, false, false},
    {"16", "14", "sr", 32, 33, true, false},  {"17", "b", "sf", 34, 35, true, false},
    {"18", "06", "09", 36, 37, true, false},  {"19", "15", "r", 38, 39, true, false},
    {"20", "13", "18", 41, 40, false, false}, {"21", "19", "_E", 42, 43, true, false},
    {"22", "16", "sj", 44, 45, true, false},  {"23", "20", "_D", 46, 47, true, false},
    {"24", "22", "sl", 48, 49, true, false},  {"25", "2", "z", 50, 51, true, false},
    {"26", "_Y", "v", 53, 52, false, false},  {"27", "23", "6", 55, 54, false, false},
    {"28", "7", "_T", 56, 57, true, false},   {"29", "21", "27", 59, 58, false, false},
    {"30", "28", "29", 61, 60, false, false}, {"31", "11", "24", 63, 62, false, false},
    {"32", "f", "y", 64, 65, true, false},    {"33", "04", "30", 67, 66, false, false},
    {"34", "32", "67", 69, 68, false, false}, {"35", "8", "s", 70, 71, true, false},
    {"36", "_G", "_Q", 72, 73, true, false},  {"37", "34", "k", 74, 75, true, false},
    {"38", "35", "5", 77, 76, false, false},  {"39", "d", "q", 78, 79, true, false},
    {"41", "31", "37", 80, 81, true, false},  {"42", "38", "41", 83, 82, false, false},
    {"43", "42", "g", 84, 85, true, false},   {"44", "36", "o", 87, 86, false, false},
    {"45", "43", "c", 88, 89, true, false},   {"46", "44", "45", 91, 90, false, false},
    {"47", "46", "m", 4, 5, true, false},     {"48", "47", "9", 6, 7, true, false},
    {"49", "_K", "x", 9, 8, false, false},    {"50", "48", "a", 10, 11, true, false},
    {"51", "50", "e", 1, 2, true, false},     {"52", "51", "sa", 4, 5, true, false},
    {"53", "26", "52", 7, 6, false, false},   {"54", "53", "_N", 8, 9, true, false},
    {"55", "3", "54", 11, 10, false, false},  {"56", "49", "55", 13, 12, false, false},
    {"57", "56", "si", 14, 15, true, false},  {"58", "39", "_A", 16, 17, true, false},
    {"59", "57", "58", 18, 19, true, false},  {"60", "59", "sq", 20, 21, true, false},
    {"61", "25", "60", 23, 22, false, false}, {"62", "61", "_L", 24, 25, true, false},
    {"63", "4", "62", 27, 26, false, false},  {"64", "sm", "st", 28, 29, true, false},
    {"65", "63", "sd", 30, 31, true, false},  {"67", "33", "gs", 1, 2, true, false},
    // Leaves answering on their first side.
    {"1", "1", "*", 1, 2, true, true},        {"2", "2", "*", 3, 86, true, true},
    {"3", "3", "*", 4, 87, true, true},       {"4", "4", "*", 5, 88, true, true},
    {"5", "5", "*", 6, 89, true, true},       {"6", "6", "*", 7, 90, true, true},
    {"7", "7", "*", 8, 91, true, true},       {"8", "8", "*", 9, 92, true, true},
    {"9", "9", "*", 10, 93, true, true},      {"_A", "_A", "*", 51, 69, true, true},
    {"_B", "_B", "*", 52, 70, true, true},    {"_D", "_D", "*", 53, 71, true, true},
    {"_E", "_E", "*", 54, 72, true, true},    {"_F", "_F", "*", 55, 73, true, true},
    {"_G", "_G", "*", 56, 74, true, true},    {"_H", "_H", "*", 57, 75, true, true},
    {"_I", "_I", "*", 58, 76, true, true},    {"_J", "_J", "*", 59, 77, true, true},
    {"_K", "_K", "*", 60, 78, true, true},    {"_L", "_L", "*", 61, 79, true, true},
    {"_M", "_M", "*", 62, 80, true, true},    {"_N", "_N", "*", 63, 81, true, true},
    {"_Q", "_Q", "*", 64, 82, true, true},    {"_R", "_R", "*", 65, 83, true, true},
    {"_T", "_T", "*", 66, 84, true, true},    {"_Y", "_Y", "*", 68, 133, true, true},
    {"a", "a", "*", 11, 94, true, true},      {"b", "b", "*", 12, 95, true, true},
    {"c", "c", "*", 13, 96, true, true},      {"d", "d", "*", 14, 97, true, true},
    {"e", "e", "*", 1, 2, true, true},        {"f", "f", "*", 16, 99, true, true},
    {"g", "g", "*", 17, 100, true, true},     {"h", "h", "*", 18, 101, true, true},
    {"i", "i", "*", 19, 102, true, true},     {"j", "j", "*", 20, 103, true, true},
    {"k", "k", "*", 21, 104, true, true},     {"l", "l", "*", 2, 4, true, true},
    {"m", "m", "*", 43, 44, true, true},      {"n", "n", "*", 24, 107, true, true},
    // Leaves answering on their second side.
    {"o", "*", "o", 91, 25, false, true},     {"p", "*", "p", 109, 26, false, true},
    {"q", "*", "q", 110, 27, false, true},    {"r", "*", "r", 111, 28, false, true},
    {"s", "*", "s", 112, 29, false, true},    {"t", "*", "t", 102, 101, false, true},
    {"u", "*", "u", 111, 45, false, true},    {"v", "*", "v", 129, 46, false, true},
    {"w", "*", "w", 130, 47, false, true},    {"x", "*", "x", 131, 48, false, true},
    {"y", "*", "y", 115, 49, false, true},    {"z", "*", "z", 133, 50, false, true},
    {"sa", "*", "sa", 113, 30, false, true},  {"sm", "*", "sm", 121, 38, false, true},
    {"se", "*", "se", 115, 32, false, true},  {"sh", "*", "sh", 117, 34, false, true},
    {"sn", "*", "sn", 122, 39, false, true},  {"sl", "*", "sl", 120, 37, false, true},
    {"sr", "*", "sr", 107, 41, false, true},  {"sd", "*", "sd", 8, 7, false, true},
    {"sj", "*", "sj", 119, 36, false, true},  {"st", "*", "st", 126, 43, false, true},
    {"sq", "*", "sq", 123, 40, false, true},  {"sf", "*", "sf", 116, 33, false, true},
    {"si", "*", "si", 118, 35, false, true},  {"ss", "*", "ss", 125, 42, false, true},
    {"gs", "*", "gs", 116, 50, false, true},
};

void LogToStderr(const std::string& message) { std::cerr << message << '\n'; }

// State shared by the classifiers; the mutex guards both the tree and the logger. The tree is
// const, so a classifier that has copied the pointer reads it without the lock.
struct Installed {
  std::mutex mutex;
  std::shared_ptr<const SVMTrainedTree> tree;
  CSVMClassifier::Logger logger = LogToStderr;
};

Installed& Global() {
  // A local static is built at the first call, so it is ready even for code that runs during
  // static initialisation.
  static Installed installed;
  return installed;
}

void Log(const std::string& message) {
  CSVMClassifier::Logger logger;
  {
    std::lock_guard<std::mutex> lock(Global().mutex);
    // The logger is copied under the lock and called after its release. The mutex is not
    // recursive, so a logger that itself called SetLogger or LoadTable would otherwise deadlock.
    logger = Global().logger;
  }
  if (logger) logger(message);
}

}  // namespace

// ---------------------------------------------------------------- CSVM

CSVM::CSVM(const SVMTrainedTree& tree, int index)
    : m_first(nullptr), m_second(nullptr), m_firstLabel(0), m_secondLabel(0), m_coefficients(nullptr),
      m_SV(nullptr), m_constants(nullptr), m_kernelValues(nullptr), m_perClass(nullptr), m_labels(nullptr),
      m_noOfSVs(0) {
  // One index serves both kShapes and tree.nodes, which must therefore have the same order and
  // length; Validate checks the length before a tree gets here.
  const SVMNodeShape& shape = kShapes[index];
  if (!shape.leaf) {
    // Builds the subtrees recursively, down to the leaves. A child's name must occur in kShapes:
    // ShapeIndex answers -1 for an unknown one, and the constructor uses the result as an index.
    m_first = new CSVM(tree, CSVMClassifier::ShapeIndex(shape.first));
    m_second = new CSVM(tree, CSVMClassifier::ShapeIndex(shape.second));
  }
  m_firstName = shape.first;
  m_secondName = shape.second;
  m_firstLabel = shape.firstLabel;
  m_secondLabel = shape.secondLabel;
  const SVMTrainedTree::Node& node = tree.nodes[index];
  // These pointers reach into the tree and copy nothing, so the tree must outlive the node.
  // CSVMClassifier holds it in m_tree for that reason.
  m_coefficients = node.coefficient.data();
  m_SV = node.SV.data();
  m_constants = node.constants;
  m_perClass = node.noOfSVsPerClass;
  m_labels = node.label;
  m_noOfSVs = node.noOfSVs;
  // Scratch space that Decision overwrites on each call, so two threads must not classify through
  // the same nodes at once.
  m_kernelValues = new double[m_noOfSVs];
}

CSVM::~CSVM() {
  // Only the scratch array and the children are owned; the other pointers belong to the trained
  // tree. A leaf's children are null, which delete ignores.
  delete[] m_kernelValues;
  delete m_first;
  delete m_second;
}

double CSVM::dot(const double* a, const double* b) {
  double s = 0.0;
  for (int f = 0; f < F; ++f) s += a[f] * b[f];
  return s;
}

// A linear kernel: the plain dot product with support vector k, whose values start at F * k.
double CSVM::Kernel(const double* x, int k) const { return dot(x, m_SV + static_cast<size_t>(F) * k); }

double CSVM::Decision(const double* x) {
  for (int k = 0; k < m_noOfSVs; ++k) m_kernelValues[k] = Kernel(x, k);
  double first = 0.0, second = 0.0;
  // The support vectors of the first class are stored before those of the second. With counts 1
  // and 2, k = 0 adds to first, and k = 1 and 2 add to second. Merging the two sums would change
  // the order of the additions and could change the last bits of the result.
  int p = m_perClass[0];
  for (int k = 0; k < p; ++k) first += m_coefficients[k] * m_kernelValues[k];
  for (int k = p; k < m_noOfSVs; ++k) second += m_coefficients[k] * m_kernelValues[k];
  return first + second - m_constants[0];
}

// A decision of exactly 0 goes to the second label.
double CSVM::Predict(const double* x) { return Decision(x) > 0 ? m_labels[0] : m_labels[1]; }

int CSVM::Classification(CVector& v) {
  double x[F];
  for (int f = 0; f < F; ++f) x[f] = v.GetA(f);
  return Classification(x);
}

// Goes down from this node to a leaf and returns its answer. flip counts the inner nodes still to
// pass before one decision is reversed: 0 reverses this node, 2 the third from here, and -1 none,
// as it only moves further from 0.
CString CSVM::Walk(const double* x, bool rejection, double& margin, int flip, std::vector<double>* decisions) {
  const double d = Decision(x);
  // A trained node may list its labels in either order, so the side is found by label and not by
  // sign. At root "66", with labels 33 and 32, a file that lists 32 first and a decision of 0.5
  // select 32, hence the second child, "65".
  bool firstSide = (d > 0 ? m_labels[0] : m_labels[1]) == m_firstLabel;
  CSVM* child = firstSide ? m_first : m_second;
  if (child) {
    // Only inner nodes are recorded, with their own decision even when it is reversed, so position
    // k in the list is the flip value that reverses that node.
    if (decisions) decisions->push_back(d);
    if (flip == 0) child = firstSide ? m_second : m_first;
    return child->Walk(x, rejection, margin, flip - 1, decisions);
  }
  const CString& name = firstSide ? m_firstName : m_secondName;
  // The sign tells acceptance and the size tells confidence: a leaf that selects "*" at distance
  // 0.3 gives -0.3, whatever the sign of d.
  margin = name != REJECTED ? std::abs(d) : -std::abs(d);
  if (name != REJECTED) return name;
  // At a leaf one side is "*" and the other the character, so a rejection still knows its
  // candidate: leaf "a" gives "*a" with rejection on and "a" with it off.
  const CString& other = firstSide ? m_secondName : m_firstName;
  if (!rejection) return other;
  CString answer(REJECTED);
  answer += other;
  return answer;
}

CString CSVM::ClassificationString(CVector& v, bool rejection) {
  double margin = 0.0;
  return ClassificationMargin(v, rejection, margin);
}

CString CSVM::ClassificationMargin(CVector& v, bool rejection, double& margin) {
  double x[F];
  for (int f = 0; f < F; ++f) x[f] = v.GetA(f);
  return Walk(x, rejection, margin, -1, nullptr);
}

CString CSVM::ClassificationString(CVector& v, bool rejection, double&, double&) {
  // The two double references are left as the caller passed them.
  return ClassificationString(v, rejection);
}

// ---------------------------------------------------------------- CSVMClassifier

const std::vector<SVMNodeShape>& CSVMClassifier::Shapes() { return kShapes; }

int CSVMClassifier::ShapeIndex(const char* name) {
  // The position found is also the node's index in SVMTrainedTree::nodes; -1 means no such name.
  for (size_t i = 0; i < kShapes.size(); ++i)
    if (std::strcmp(kShapes[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

namespace {

std::string ValidateNode(size_t i, const SVMTrainedTree::Node& n) {
  const SVMNodeShape& s = kShapes[i];
  std::string where = std::string("node ") + s.name + ": ";
  if (n.noOfSVs < 1 || n.noOfSVs > kMaxSVs)
    return where + std::to_string(n.noOfSVs) + " support vectors (1 to " + std::to_string(kMaxSVs) + ")";
  // Decision splits its loops at the first count, so both must be non-negative and cover the
  // support vectors exactly.
  if (n.noOfSVsPerClass[0] < 0 || n.noOfSVsPerClass[1] < 0 ||
      n.noOfSVsPerClass[0] + n.noOfSVsPerClass[1] != n.noOfSVs)
    return where + "support vectors per class " + std::to_string(n.noOfSVsPerClass[0]) + " + " +
           std::to_string(n.noOfSVsPerClass[1]) + " do not add up to " + std::to_string(n.noOfSVs);
  // Kernel and Decision index these arrays by the count without a check of their own.
  if (n.SV.size() != static_cast<size_t>(n.noOfSVs) * F || n.coefficient.size() != static_cast<size_t>(n.noOfSVs))
    return where + "the support vectors or coefficients do not match the count";
  // Both orders of the labels are accepted, because Walk compares labels. A third value would
  // always fall to the second side.
  bool same = n.label[0] == s.firstLabel && n.label[1] == s.secondLabel;
  bool swapped = n.label[0] == s.secondLabel && n.label[1] == s.firstLabel;
  if (!same && !swapped)
    return where + "labels " + std::to_string(n.label[0]) + ", " + std::to_string(n.label[1]) + " are not " +
           std::to_string(s.firstLabel) + " and " + std::to_string(s.secondLabel);
  return std::string();
}

}  // namespace

std::string CSVMClassifier::Validate(const SVMTrainedTree& tree) {
  // Nodes are matched to shapes by position, so the sizes must agree before the loop indexes both.
  if (tree.nodes.size() != kShapes.size())
    return "the tree has " + std::to_string(tree.nodes.size()) + " nodes, not " + std::to_string(kShapes.size());
  for (size_t i = 0; i < kShapes.size(); ++i) {
    std::string invalid = ValidateNode(i, tree.nodes[i]);
    if (!invalid.empty()) return invalid;
  }
  if (tree.limits.size() != static_cast<size_t>(kLimits))
    return "the box limits hold " + std::to_string(tree.limits.size()) + " values, not " + std::to_string(kLimits);
  // Each box takes two rows of F limits, lower then upper: box 3 has rows 6 and 7. Equal limits
  // are allowed; Reject relies on lower not exceeding upper.
  for (int k = 0; k < kBoxes; ++k)
    for (int f = 0; f < F; ++f)
      if (tree.limits[(2 * k) * F + f] > tree.limits[(2 * k + 1) * F + f])
        return "box " + std::to_string(k) + ", feature " + std::to_string(f) + ": the lower limit exceeds the upper";
  return std::string();
}

// Parses the flat list of numbers with one cursor, at, in the order of kShapes. Any failure
// returns null with a message, so a partly filled tree never gets out.
std::shared_ptr<const SVMTrainedTree> CSVMClassifier::ReadTable(const char* path, const char* limitsPath,
                                                                std::string& error) {
  std::vector<double> v, limits;
  if (!COCRTableFile::ReadSized(path, kTableName, 1 << 20, false, v, error)) return nullptr;
  if (!COCRTableFile::Read(limitsPath, kLimitsTableName, kLimits, true, limits, error)) return nullptr;
  auto tree = std::make_shared<SVMTrainedTree>();
  std::string where = std::string("OCR table file \"") + path + "\": ";
  // Per node: count, the two per-class counts, the two labels, the bias,
  // then the support vectors and the coefficients.
  size_t at = 0;
  auto integer = [&](double d, int& out) {
    // The range test comes before the cast because converting a double that does not fit an int is
    // undefined. NaN fails the first comparison and infinity the range: 3.0 gives 3, while 2.5 is
    // refused.
    if (d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
  };
  for (size_t i = 0; i < kShapes.size(); ++i) {
    SVMTrainedTree::Node node;
    std::string name = std::string("node ") + kShapes[i].name + ": ";
    // The cursor moves only past values already known to exist, so this unsigned difference cannot
    // wrap below zero.
    if (v.size() - at < 6) {
      error = where + name + "the table ends before the node";
      return nullptr;
    }
    if (!integer(v[at], node.noOfSVs) || !integer(v[at + 1], node.noOfSVsPerClass[0]) ||
        !integer(v[at + 2], node.noOfSVsPerClass[1]) || !integer(v[at + 3], node.label[0]) ||
        !integer(v[at + 4], node.label[1])) {
      error = where + name + "a count or label is not an integer";
      return nullptr;
    }
    node.constants[0] = v[at + 5];
    at += 6;
    if (node.noOfSVs < 1 || node.noOfSVs > kMaxSVs) {
      error = where + name + std::to_string(node.noOfSVs) + " support vectors (1 to " + std::to_string(kMaxSVs) + ")";
      return nullptr;
    }
    // The counts and labels are checked before the values they size are
    // read, so that a damaged count is reported where it is.
    node.SV.resize(static_cast<size_t>(node.noOfSVs) * F);
    // Both arrays get their final sizes, filled with zeros, so that ValidateNode's size test
    // passes; the real values replace them below.
    node.coefficient.resize(node.noOfSVs);
    std::string invalid = ValidateNode(i, node);
    if (!invalid.empty()) {
      error = where + invalid;
      return nullptr;
    }
    // Each support vector takes F features and one coefficient, so a node fills 6 + noOfSVs * (F +
    // 1) values in the file.
    size_t need = static_cast<size_t>(node.noOfSVs) * (F + 1);
    if (v.size() - at < need) {
      error = where + name + "the table ends inside the node's support vectors";
      return nullptr;
    }
    node.SV.assign(v.begin() + at, v.begin() + at + static_cast<size_t>(node.noOfSVs) * F);
    at += static_cast<size_t>(node.noOfSVs) * F;
    node.coefficient.assign(v.begin() + at, v.begin() + at + node.noOfSVs);
    at += node.noOfSVs;
    tree->nodes.push_back(std::move(node));
  }
  // Left-over values mean that the file does not fit the tree's form, even though each node passed
  // by itself.
  if (at != v.size()) {
    error = where + std::to_string(v.size() - at) + " values after the last node";
    return nullptr;
  }
  tree->limits.assign(limits.begin(), limits.end());
  // The nodes were checked one by one above; this pass adds the checks on the box limits.
  std::string invalid = Validate(*tree);
  if (!invalid.empty()) {
    error = where + invalid;
    return nullptr;
  }
  error.clear();
  return tree;
}

// A failed load also removes the tree installed before, unlike CRejector::LoadTable, which keeps
// its old table.
bool CSVMClassifier::LoadTable(const char* path, const char* limitsPath, std::string& error) {
  auto tree = ReadTable(path, limitsPath, error);
  if (!tree) {
    {
      // The inner scope frees the mutex before Log, which locks it again.
      std::lock_guard<std::mutex> lock(Global().mutex);
      Global().tree.reset();
    }
    Log("The character classifier is disabled: " + error);
    return false;
  }
  return InstallTable(tree);
}

bool CSVMClassifier::InstallTable(std::shared_ptr<const SVMTrainedTree> tree) {
  // A null tree uninstalls the current one without a message.
  if (!tree) {
    std::lock_guard<std::mutex> lock(Global().mutex);
    Global().tree.reset();
    return false;
  }
  std::string invalid = Validate(*tree);
  bool ok = invalid.empty();
  {
    std::lock_guard<std::mutex> lock(Global().mutex);
    // An invalid tree replaces the installed one by null. Classifiers that already exist keep the
    // tree they share.
    Global().tree = ok ? tree : nullptr;
  }
  if (!ok) Log("The character classifier is disabled: " + invalid);
  return ok;
}

void CSVMClassifier::SetLogger(Logger logger) {
  std::lock_guard<std::mutex> lock(Global().mutex);
  // An empty logger restores the output to stderr, so messages cannot be switched off by passing
  // none.
  Global().logger = logger ? logger : LogToStderr;
}

CSVMClassifier::CSVMClassifier() : m_root(nullptr), m_rejection(true) {
  {
    std::lock_guard<std::mutex> lock(Global().mutex);
    m_tree = Global().tree;
  }
  // Index 0 is node "66", the root, which must therefore stay the first entry of kShapes. Without
  // a tree m_root stays null and the classifier answers "*".
  if (m_tree) m_root = new CSVM(*m_tree, 0);
}

CSVMClassifier::CSVMClassifier(std::shared_ptr<const SVMTrainedTree> tree)
    : m_tree(std::move(tree)), m_root(nullptr), m_rejection(true) {
  if (!m_tree) return;
  std::string invalid = Validate(*m_tree);
  if (!invalid.empty()) {
    Log("The character classifier is disabled: " + invalid);
    // An invalid tree leaves the same state as none at all, so the other methods need only test
    // m_root.
    m_tree.reset();
    return;
  }
  m_root = new CSVM(*m_tree, 0);
}

CSVMClassifier::~CSVMClassifier() { delete m_root; }

CString CSVMClassifier::Classification(CVector& v) {
  // Cleared first, so that without a tree the margin is 0 and not that of an earlier character.
  m_margin = 0.0;
  if (!m_root) return CString(CSVM::REJECTED);
  CString answer = m_root->ClassificationMargin(v, m_rejection, m_margin);
  // Turns the two-character answer "gs" into the single character 0xA7. A plain "g" is too short
  // to match, and a rejected "*gs" starts with '*' and stays as it is.
  if (answer.GetLength() >= 2 && (answer.GetAt(0) == 'g' || answer.GetAt(0) == 'G')) return CString('\xA7', 1);
  return answer;
}

// Numbers the boxes in four blocks: 0 to 8 for '1' to '9', 9 to 34 for 'a' to 'z', 35 to 51 for
// kCapitals after '_', and 52 to 65 for kMarks after 's'. So 'c' gives 11, "_D" 37 and "sh" 56.
// Anything else falls back to box 0, that of '1'.
int CSVMClassifier::BoxNumber(char prefix, char c) {
  static const char kCapitals[] = "ABDEFGHIJKLMNQRTY";
  static const char kMarks[] = "adefhijlmnqrst";
  if (prefix == 0) {
    if (c >= '1' && c <= '9') return c - '1';
    if (c >= 'a' && c <= 'z') return 9 + (c - 'a');
    return 0;
  }
  const char* list = prefix == '_' ? kCapitals : prefix == 's' ? kMarks : nullptr;
  // std::strchr also finds the terminating zero, so c = 0 would give 35 + 17 = 52, a box of the
  // next block.
  if (!list || c == 0) return 0;
  const char* at = std::strchr(list, c);
  if (!at) return 0;
  return (prefix == '_' ? 35 : 52) + static_cast<int>(at - list);
}

bool CSVMClassifier::Reject(CVector& v, char prefix, char character) const {
  // "gs" has no box among the numbered ones, so it passes without a test.
  if (prefix == 'g') return false;
  if (!m_root) return true;
  int k = BoxNumber(prefix, character);
  const int* lower = m_tree->limits.data() + (2 * k) * F;
  const int* upper = lower + F;
  const int* tnorm = CFeatures::tnorm();
  double s = 0.0;
  for (int f = 0; f < F; ++f) {
    double x = v.GetA(f);
    // The distance of x outside its limits, 0 within them; at most one of the two terms is
    // positive, since lower does not exceed upper.
    double e = std::max(0.0, x - upper[f]) + std::max(0.0, lower[f] - x);
    // The excess is scaled by the part of the feature's tnorm that the limits leave free. With
    // tnorm 100, limits 20 to 60 and x = 66, it adds 6 / (100 - 40) = 0.1.
    if (e > 0) s += e / static_cast<double>(tnorm[f] - (upper[f] - lower[f]));
  }
  s /= F;
  // The mean over the features decides, so the scaled excesses must add up to at least 0.001 * F.
  return s >= 0.001;
}

CString CSVMClassifier::NearMiss(CVector& v) {
  if (!m_root) return CString();
  double x[F];
  for (int f = 0; f < F; ++f) x[f] = v.GetA(f);
  std::vector<double> decisions;
  double margin = 0.0;
  // The first walk reverses nothing and only collects the decisions; its answer is dropped.
  m_root->Walk(x, true, margin, -1, &decisions);
  std::vector<int> near;
  for (size_t k = 0; k < decisions.size(); ++k)
    if (std::abs(decisions[k]) < 1.0) near.push_back(static_cast<int>(k));
  // The narrowest decision is tried first: 2.0, 0.4, -0.1 leaves positions 1 and 2, tried as 2,
  // then 1. On a tie the stable sort keeps the one nearer the root ahead.
  std::stable_sort(near.begin(), near.end(),
                   [&](int a, int b) { return std::abs(decisions[a]) < std::abs(decisions[b]); });
  for (int k : near) {
    // Only decision k is reversed; the nodes below it decide by themselves again. The first answer
    // that both its leaf and its box accept wins.
    CString answer = m_root->Walk(x, true, margin, k, nullptr);
    if (answer.IsEmpty() || answer.GetAt(0) == '*') continue;
    if (BoxRejects(v, answer)) continue;
    // m_margin changes only on success; an empty result leaves it as it was.
    m_margin = margin;
    return Printed(answer);
  }
  return CString();
}

// Unlike the one-argument form, this one also applies the box limits, and it leaves m_margin
// alone.
CString CSVMClassifier::Classification(CVector& v, double& a, double& b) {
  if (!m_root) return CString(CSVM::REJECTED);
  CString answer = m_root->ClassificationString(v, m_rejection, a, b);
  if (answer.GetLength() > 0 && answer.GetAt(0) == '*') return answer;
  // The box test needs the raw answer: Printed shortens "gs" to one character, which BoxRejects
  // would look up without its prefix.
  const bool rejected = BoxRejects(v, answer);
  answer = Printed(answer);
  if (rejected) answer = CString(CSVM::REJECTED) + answer;
  return answer;
}

bool CSVMClassifier::BoxRejects(CVector& v, const CString& answer) const {
  // A single character has no prefix; in a longer answer the first character is the prefix, so
  // "_A" asks for '_' and 'A'. The answer must not be empty.
  return answer.GetLength() == 1 ? Reject(v, 0, answer.GetAt(0)) : Reject(v, answer.GetAt(0), answer.GetAt(1));
}

CString CSVMClassifier::Printed(const CString& answer) {
  if (answer.GetLength() >= 2 && (answer.GetAt(0) == 'g' || answer.GetAt(0) == 'G')) return CString('\xA7', 1);
  return answer;
}
