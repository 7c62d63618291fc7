// Helpers of the classifier tests: a tree whose node i decides on feature
// i alone (decision = x[i] - 0.5, so x[i] = 1 takes the side a positive
// value selects), and the feature vector that walks it to a given leaf.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/ocr/CVector.h"

namespace ocrtest {

inline std::shared_ptr<SVMTrainedTree> RoutingTree() {
  auto tree = std::make_shared<SVMTrainedTree>();
  const auto& shapes = CSVMClassifier::Shapes();
  for (size_t i = 0; i < shapes.size(); ++i) {
    SVMTrainedTree::Node n;
    n.noOfSVs = 1;
    n.noOfSVsPerClass[0] = 1;
    n.noOfSVsPerClass[1] = 0;
    n.label[0] = shapes[i].positiveFirst ? shapes[i].firstLabel : shapes[i].secondLabel;
    n.label[1] = shapes[i].positiveFirst ? shapes[i].secondLabel : shapes[i].firstLabel;
    n.constants[0] = 0.5;
    n.SV.assign(CSVM::kFeatures, 0.0);
    n.SV[i] = 1.0;
    n.coefficient.assign(1, 1.0);
    tree->nodes.push_back(n);
  }
  // Every box spans 0 .. 1 on every feature.
  tree->limits.assign(CSVMClassifier::kLimits, 0);
  for (int k = 0; k < CSVMClassifier::kBoxes; ++k)
    for (int f = 0; f < CSVM::kFeatures; ++f) tree->limits[(2 * k + 1) * CSVM::kFeatures + f] = 1;
  return tree;
}

// The path from node index at to the leaf named leaf: sets x[node] for
// every node on the way; at the leaf, the answer side when accept is set.
inline bool Route(int at, const std::string& leaf, bool accept, CVector& x) {
  const SVMNodeShape& s = CSVMClassifier::Shapes()[at];
  if (s.leaf) {
    if (s.name != leaf) return false;
    bool answerFirst = std::string(s.first) != "*";
    bool wantFirst = accept ? answerFirst : !answerFirst;
    x.SetA(at, wantFirst == s.positiveFirst ? 1.0 : 0.0);
    return true;
  }
  for (bool first : {true, false}) {
    if (Route(CSVMClassifier::ShapeIndex(first ? s.first : s.second), leaf, accept, x)) {
      x.SetA(at, first == s.positiveFirst ? 1.0 : 0.0);
      return true;
    }
  }
  return false;
}

inline CVector Toward(const std::string& leaf, bool accept = true) {
  CVector x(CSVM::kFeatures);
  Route(0, leaf, accept, x);
  return x;
}

}  // namespace ocrtest

namespace ocrtest {

// A tree that answers leaf (accepted or rejected) whatever the features:
// no support vector weighs anything and each bias on the way picks the
// side. The boxes accept everything.
inline std::shared_ptr<SVMTrainedTree> FixedTree(const std::string& leaf, bool accept = true) {
  auto tree = RoutingTree();
  CVector x = Toward(leaf, accept);
  for (size_t i = 0; i < tree->nodes.size(); ++i) {
    tree->nodes[i].SV.assign(CSVM::kFeatures, 0.0);
    // The inner nodes decide surely (1.5 from their boundaries), so that no
    // decision is near enough to be tried the other way; the leaves lie 0.5
    // from theirs.
    const double bias = CSVMClassifier::Shapes()[i].leaf ? 0.5 : 1.5;
    tree->nodes[i].constants[0] = x.GetA(static_cast<int>(i)) == 1.0 ? -bias : bias;
  }
  for (int k = 0; k < CSVMClassifier::kBoxes; ++k)
    for (int f = 0; f < CSVM::kFeatures; ++f) {
      tree->limits[(2 * k) * CSVM::kFeatures + f] = -100000;
      tree->limits[(2 * k + 1) * CSVM::kFeatures + f] = 100000;
    }
  return tree;
}

}  // namespace ocrtest
