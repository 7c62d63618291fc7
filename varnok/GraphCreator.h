// Wraps the column-run aggregation as a task: the symbols of one wide object
// and its remainder (the staff lines) become graph nodes, symbols first (the
// last found first), then the remainder.
#pragma once

#include <memory>
#include <vector>

#include "varnok/RecogTask.h"
#include "varnok/VerObject.h"

namespace varnok {

class GraphNode {
 public:
  enum ObjKind { LinesObject = 0, SymbolObject = 1 };
  using Nodes = std::vector<std::shared_ptr<GraphNode>>;

  GraphNode(std::unique_ptr<VerObject> object, ObjKind kind) : m_object(std::move(object)), m_kind(kind) {}

  ObjKind getKind() const { return m_kind; }
  const VerObject* getObject() const { return m_object.get(); }
  // Hands the object on; the node keeps none afterwards.
  std::unique_ptr<VerObject> releaseObject() { return std::move(m_object); }
  // Neighbouring nodes; the aggregation leaves both lists empty.
  const Nodes& getPredecessors() const { return m_predecessors; }
  const Nodes& getSuccessors() const { return m_successors; }

 private:
  std::unique_ptr<VerObject> m_object;
  Nodes m_predecessors;
  Nodes m_successors;
  ObjKind m_kind;
};

template <class Object>
class GraphCreator : public RecogTask {
 public:
  using Nodes = GraphNode::Nodes;

  // The object is held by reference: the caller keeps it alive during run.
  GraphCreator(const Object& object, unsigned heightThreshold, unsigned maxGap, std::shared_ptr<Image> image,
               ProgressReporter* reporter);
  ~GraphCreator() override;

  bool run() override;
  void clear();
  const Nodes* getNodes() const { return m_nodes.get(); }
  // Hands the node list over; the creator keeps none afterwards.
  std::unique_ptr<Nodes> releaseNodes() { return std::move(m_nodes); }

 private:
  const Object& m_object;
  unsigned m_heightThreshold;
  unsigned m_maxGap;
  std::unique_ptr<Nodes> m_nodes;
};

extern template class GraphCreator<VerObject>;

}  // namespace varnok
