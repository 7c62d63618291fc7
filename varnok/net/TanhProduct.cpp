#include "varnok/net/TanhProduct.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The vector helpers below are always inlined: no vector crosses a call,
// whatever the target, so the vector calling convention does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace varnok::net {

namespace {

typedef float V __attribute__((vector_size(kLanes * sizeof(float))));
typedef int32_t VI __attribute__((vector_size(kLanes * sizeof(float))));

#define TANH_INLINE inline __attribute__((always_inline))

TANH_INLINE V load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

TANH_INLINE V splat(float f) {
  V v;
  for (int l = 0; l < kLanes; ++l) v[l] = f;  // not V{} + f, which turns -0 into +0
  return v;
}

// The tangent of every lane: an odd polynomial of |s| below 0.625, where the
// exponential form would cancel, and 1 - 2 / (e^(2|s|) + 1) above it. From 9 on the tangent rounds to 1 and the exponential is
// taken of 9 (no overflow, no infinity reaches the division).
TANH_INLINE V tanhLanes(V s) {
  const VI signBit = VI{} + INT32_MIN;
  const VI bits = (VI)s;
  const V a = (V)(bits & ~signBit);

  // Of |s|, the sign put back at the end (so that -0 stays -0).
  const V z = a * a;
  V small = splat(-5.70498872745e-3f);
  small = small * z + 2.06390887954e-2f;
  small = small * z - 5.37397155531e-2f;
  small = small * z + 1.33314422036e-1f;
  small = small * z - 3.33332819422e-1f;
  small = small * z * a + a;

  // e^(2a) = 2^n * e^r, |r| <= ln2 / 2.
  V t = a < 9.0f ? a : splat(9.0f);
  t = t + t;
  const VI n = __builtin_convertvector(t * 1.44269504088896341f + 0.5f, VI);  // t >= 0: truncation is floor
  const V fn = __builtin_convertvector(n, V);
  const V r = (t - fn * 0.693359375f) - fn * -2.12194440e-4f;
  V p = splat(1.9875691500e-4f);
  p = p * r + 1.3981999507e-3f;
  p = p * r + 8.3334519073e-3f;
  p = p * r + 4.1665795894e-2f;
  p = p * r + 1.6666665459e-1f;
  p = p * r + 5.0000001201e-1f;
  p = p * (r * r) + r + 1.0f;
  const V e = p * (V)((n + 127) << 23);
  const V large = 1.0f - 2.0f / (e + 1.0f);

  return (V)(((VI)(a < 0.625f ? small : large)) | (bits & signBit));
}

// Vectors input vectors from q0 against Blocks neuron blocks from block0,
// every sum kept in a register from its first term to its tangent.
template <int Vectors, int Blocks>
TANH_INLINE void tile(const float* w, const float* bias, int neurons, int block0, const float* x, int k, int q0,
                      float* out, size_t outStride) {
  const int nPad = paddedCount(neurons);
  V acc[Vectors][Blocks] = {};
  const float* wk = w + size_t(block0) * kLanes;
  const float* xq = x + size_t(q0) * k;
  for (int i = 0; i < k; ++i, wk += nPad) {
    V wv[Blocks];
    for (int b = 0; b < Blocks; ++b) wv[b] = load(wk + b * kLanes);
    for (int v = 0; v < Vectors; ++v) {
      const V xv = splat(xq[size_t(v) * k + i]);
      for (int b = 0; b < Blocks; ++b) acc[v][b] += wv[b] * xv;
    }
  }
  for (int b = 0; b < Blocks; ++b) {
    const int n0 = (block0 + b) * kLanes;
    const V bv = load(bias + n0);
    const int lanes = std::min(kLanes, neurons - n0);
    for (int v = 0; v < Vectors; ++v) {
      const V y = tanhLanes(acc[v][b] + bv);
      for (int l = 0; l < lanes; ++l) out[size_t(n0 + l) * outStride + size_t(q0 + v)] = y[l];
    }
  }
}

// Up to 13 blocks (104 neurons) at once: a fully connected layer of 100
// reads its weights in one pass, every sum in a register of its own.
constexpr int kMaxBlocks = 13;

template <int Blocks = kMaxBlocks>
TANH_INLINE void blocksTile(int blocks, const float* w, const float* bias, int neurons, int block0, const float* x,
                            int k, int q, float* out, size_t outStride) {
  if constexpr (Blocks > 1) {
    if (blocks < Blocks) return blocksTile<Blocks - 1>(blocks, w, bias, neurons, block0, x, k, q, out, outStride);
  }
  tile<1, Blocks>(w, bias, neurons, block0, x, k, q, out, outStride);
}

}  // namespace

// Each tile keeps at least three or four independent sums going, so that the
// additions' latency does not bound it: several input vectors at once where
// the neurons fill only one or two blocks, else up to kMaxBlocks at once.
__attribute__((target_clones("avx2", "default"))) void tanhProduct(const float* weights, const float* bias,
                                                                   int neurons, const float* x, int k, int count,
                                                                   float* out, size_t outStride) {
  if (neurons <= 0 || count <= 0) return;
  const int blocks = paddedCount(neurons) / kLanes;
  if (blocks <= 2) {
    int q = 0;
    if (blocks == 1)
      for (; q + 4 <= count; q += 4) tile<4, 1>(weights, bias, neurons, 0, x, k, q, out, outStride);
    else
      for (; q + 2 <= count; q += 2) tile<2, 2>(weights, bias, neurons, 0, x, k, q, out, outStride);
    for (; q < count; ++q) {
      if (blocks == 1)
        tile<1, 1>(weights, bias, neurons, 0, x, k, q, out, outStride);
      else
        tile<1, 2>(weights, bias, neurons, 0, x, k, q, out, outStride);
    }
    return;
  }
  const int chunks = (blocks + kMaxBlocks - 1) / kMaxBlocks;
  for (int q = 0; q < count; ++q) {
    int block = 0;
    for (int c = 0; c < chunks; ++c) {
      const int size = (blocks - block + (chunks - c) - 1) / (chunks - c);
      blocksTile(size, weights, bias, neurons, block, x, k, q, out, outStride);
      block += size;
    }
  }
}

float tanhOf(float s) { return tanhLanes(splat(s))[0]; }

}  // namespace varnok::net
