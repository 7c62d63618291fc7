// The arithmetic of the networks' layers, written for the vector units: a
// product of packed weights with a batch of input vectors, its bias added and
// the hyperbolic tangent taken of every sum before it is stored.
//
// Weights are packed transposed, neuron-minor: weight k of neuron n lies at
// k*nPad + n, nPad being n rounded up to a multiple of kLanes (the padding
// weights and biases are 0). Each sum runs over k in order and adds the bias
// last, in single precision, exactly as a neuron-by-neuron loop would; only
// the tangent is this file's own (within 2 units in the last place of the
// library's tanhf).
#pragma once

#include <cstddef>

namespace varnok::net {

constexpr int kLanes = 8;

// n rounded up to a multiple of kLanes.
constexpr int paddedCount(int n) { return (n + kLanes - 1) / kLanes * kLanes; }

// For every neuron n below neurons and every input vector q below count
// (vector q being the k floats from x + q*k):
//   out[n*outStride + q] = tanh(sum over i of weights[i*nPad + n] * x[q*k + i] + bias[n]).
// weights holds k*nPad floats and bias nPad, nPad = paddedCount(neurons).
void tanhProduct(const float* weights, const float* bias, int neurons, const float* x, int k, int count,
                 float* out, size_t outStride);

// The tangent as tanhProduct takes it, of one value.
float tanhOf(float s);

}  // namespace varnok::net
