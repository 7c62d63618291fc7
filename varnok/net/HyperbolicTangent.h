// The networks' activation: the plain hyperbolic tangent, unscaled. The
// layers take it of their sums as they store them (tanhProduct).
#pragma once

namespace varnok::net {

template <class T>
struct HyperbolicTangent {};

// The weight and value types of a network.
template <class W, class V>
struct Types {
  using Weight = W;
  using Value = V;
};

// A connection of the next layer that reads a neuron: which next-layer neuron
// and which of its connections. Kept only when a network is wired for training.
struct ReverseLink {
  unsigned neuron;
  unsigned connection;
};

}  // namespace varnok::net
