/*
 * Turns one object into graph nodes: run feeds it to a LinesAggregator with the height threshold
 * and gap limit, then wraps the symbols and the leftover objects in shared GraphNodes.
 */
#include "varnok/GraphCreator.h"

#include "varnok/LinesAggregator.h"

namespace varnok {

template <class Object>
GraphCreator<Object>::GraphCreator(const Object& object, unsigned heightThreshold, unsigned maxGap,
                                   std::shared_ptr<Image> image, ProgressReporter* reporter)
    : RecogTask(std::move(image), reporter),
      m_object(object),
      m_heightThreshold(heightThreshold),
      m_maxGap(maxGap),
      m_nodes(std::make_unique<Nodes>()) {}

template <class Object>
GraphCreator<Object>::~GraphCreator() = default;

template <class Object>
void GraphCreator<Object>::clear() {
  m_nodes = std::make_unique<Nodes>();
}

template <class Object>
bool GraphCreator<Object>::run() {
  clear();
  LinesAggregator aggregator;
  aggregator.fill(m_object);
  aggregator.aggregateSymbols(int(m_heightThreshold), int(m_maxGap));
  LinesAggregator::ObjectList rest;
  std::unique_ptr<LinesAggregator::ObjectList> symbols = aggregator.retrieveVerObjects(rest);
  // Both lists are walked from the back, so symbol nodes come first and each group stands in
  // reverse list order.
  for (auto s = symbols->rbegin(); s != symbols->rend(); ++s)
    m_nodes->push_back(std::make_shared<GraphNode>(std::move(*s), GraphNode::SymbolObject));
  for (auto r = rest.rbegin(); r != rest.rend(); ++r)
    m_nodes->push_back(std::make_shared<GraphNode>(std::move(*r), GraphNode::LinesObject));
  return true;
}

// The member definitions are in this source file, so another Object type needs its own
// instantiation here.
template class GraphCreator<VerObject>;

}  // namespace varnok
