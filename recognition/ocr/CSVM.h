// CSVM and CSVMClassifier: the character classifier of the text engine, a
// tree of two-class linear support-vector machines over the 183 features.
//
// Every inner node sends a character to one of two groups of characters;
// every leaf accepts its one character or rejects it. The shape of the tree
// (133 nodes: 66 inner nodes and 67 leaves, their names, answer codes and
// labels) is fixed here; the trained values of every node (support vectors,
// coefficients, bias, label order) and the box-test limits come from the
// data files kFileName (table "svm") and kLimitsFileName (table
// "svmlimits"). A table is checked whole when it is read: a node whose
// counts disagree, whose size does not match, whose labels are not its
// own, or a box whose lower limit exceeds its upper limit refuses the whole
// table. Without a valid table the classifier is disabled: every character
// is rejected ("*") and the box test rejects.
//
// Answer codes: a digit or small letter stands for itself, "_" and a
// capital for the capital, "s" and a letter for a punctuation mark ("sa"
// apostrophe, "sm" hyphen, ...), "gs" for the sharp s.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "recognition/ocr/CVector.h"

// The fixed shape of one node: children are named by their node names,
// leaves carry their answer code on one side and "*" on the other.
struct SVMNodeShape {
  const char* name;    // node class name without the "CSVM" prefix
  const char* first;   // inner node: child's name; leaf: code or "*"
  const char* second;
  int firstLabel;
  int secondLabel;
  bool positiveFirst;  // a decision value above zero selects the first side
  bool leaf;
};

// The trained values of the whole tree, one record per node in the order
// of CSVMClassifier::Shapes().
struct SVMTrainedTree {
  struct Node {
    int noOfSVs = 0;
    int noOfSVsPerClass[2] = {0, 0};
    int label[2] = {0, 0};
    double constants[1] = {0.0};
    std::vector<double> SV;           // noOfSVs x 183, row-major
    std::vector<double> coefficient;  // noOfSVs
  };
  std::vector<Node> nodes;
  std::vector<int> limits;  // 132 x 183: row 2k lower, 2k + 1 upper of box k
};

class CSVM {
 public:
  static const char REJECTED[];
  static constexpr int kFeatures = 183;

  // Builds the node of shape index and, for an inner node, its subtree,
  // first side before second side.
  CSVM(const SVMTrainedTree& tree, int index);
  virtual ~CSVM();
  CSVM(const CSVM&) = delete;
  CSVM& operator=(const CSVM&) = delete;

  double Kernel(const double* x, int k) const;
  // The predicted model label: label[0] when the decision value is above
  // zero, else label[1].
  double Predict(const double* x);
  // The node's decision value: above zero for label[0].
  double Decision(const double* x);
  int Classification(const double* x) { return static_cast<int>(Predict(x)); }
  int Classification(CVector& v);
  // The answer of the subtree below this node.
  CString ClassificationString(CVector& v, bool rejection);
  CString ClassificationString(CVector& v, bool rejection, double& a, double& b);
  // The answer, and in margin the deciding leaf's distance from its
  // boundary: positive for a named character, negative for a rejection.
  CString ClassificationMargin(CVector& v, bool rejection, double& margin);
  // The same walk, taking the other side at the inner node flip steps below
  // this one (-1: no node), and recording in decisions, when given, the
  // decision value of each inner node on the path, this node first.
  CString Walk(const double* x, bool rejection, double& margin, int flip, std::vector<double>* decisions);
  static double dot(const double* a, const double* b);

  const CSVM* First() const { return m_first; }
  const CSVM* Second() const { return m_second; }
  const CString& FirstName() const { return m_firstName; }
  const CString& SecondName() const { return m_secondName; }

 private:
  CSVM* m_first;
  CSVM* m_second;
  CString m_firstName;
  CString m_secondName;
  int m_firstLabel;
  int m_secondLabel;
  const double* m_coefficients;
  const double* m_SV;
  const double* m_constants;
  double* m_kernelValues;
  const int* m_perClass;
  const int* m_labels;
  int m_noOfSVs;
};

class CSVMClassifier {
 public:
  static constexpr int kNodes = 133;
  static constexpr int kBoxes = 66;
  static constexpr int kLimits = 2 * kBoxes * CSVM::kFeatures;
  static const char kFileName[];
  static const char kTableName[];
  static const char kLimitsFileName[];
  static const char kLimitsTableName[];
  // Where a refused table is reported (stderr unless replaced).
  using Logger = void (*)(const std::string& message);

  // With the installed table; disabled when none is installed.
  CSVMClassifier();
  // With the given table; disabled when it is null or not valid.
  explicit CSVMClassifier(std::shared_ptr<const SVMTrainedTree> tree);
  ~CSVMClassifier();
  CSVMClassifier(const CSVMClassifier&) = delete;
  CSVMClassifier& operator=(const CSVMClassifier&) = delete;

  // The 133 node shapes: the 66 inner nodes, then the 67 leaves; the
  // root is Shapes()[0].
  static const std::vector<SVMNodeShape>& Shapes();
  static int ShapeIndex(const char* name);

  // Null with a message when a file is missing or damaged, or when the
  // values do not agree with the tree's shape.
  static std::shared_ptr<const SVMTrainedTree> ReadTable(const char* path, const char* limitsPath,
                                                         std::string& error);
  // Empty when the tree's counts, sizes, labels and limits agree.
  static std::string Validate(const SVMTrainedTree& tree);
  // Reads and installs the table for every classifier made afterwards. A
  // refused table is logged and leaves no table installed, so that the
  // classifiers made afterwards are disabled rather than reading damage.
  static bool LoadTable(const char* path, const char* limitsPath, std::string& error);
  // Installs tree when it is valid; otherwise logs and installs none. A
  // null tree uninstalls the table.
  static bool InstallTable(std::shared_ptr<const SVMTrainedTree> tree);
  // Null restores the default (stderr).
  static void SetLogger(Logger logger);

  bool IsEnabled() const { return m_root != nullptr; }
  const CSVM* Root() const { return m_root; }
  void SetRejection(bool r) { m_rejection = r; }

  // The tree's answer; an answer of two or more characters beginning with
  // "g" or "G" becomes the sharp s (byte 0xA7). "*" when disabled.
  CString Classification(CVector& v);
  // The leaf's margin of the last Classification (CSVM::ClassificationMargin);
  // 0 when disabled.
  double Margin() const { return m_margin; }
  // Puts back the margin of an earlier Classification (after NearMiss).
  void KeepMargin(double margin) { m_margin = margin; }
  // The box test: true rejects. prefix is 0 for a one-character answer.
  bool Reject(CVector& v, char prefix, char character) const;
  // A second reading of a character the tree rejected, or named but the
  // box test rejected: the walk is repeated with the decision of one inner
  // node on its path reversed, for each node that decided within its
  // margin (a decision value of magnitude below 1, where the node's
  // training still counted characters as not surely apart), the nearest
  // decision first. The first answer that its leaf accepts and its box
  // holds (the sharp s has no box) is returned, as Classification returns
  // it, and Margin() becomes its leaf's margin. Empty when there is none.
  CString NearMiss(CVector& v);
  // The tree's answer followed by the box test in one call.
  CString Classification(CVector& v, double& a, double& b);
  // The box number of an answer (0 for anything outside the lists).
  static int BoxNumber(char prefix, char character);

 private:
  // The box test of a named answer of the tree (one character, or a
  // prefix and a character).
  bool BoxRejects(CVector& v, const CString& answer) const;
  // The answer as the engine prints it: the tree's two-character names of
  // the sharp s ("g" or "G" first) become the one character.
  static CString Printed(const CString& answer);

  std::shared_ptr<const SVMTrainedTree> m_tree;
  CSVM* m_root;
  bool m_rejection;
  double m_margin = 0.0;
};
