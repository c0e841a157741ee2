#include "models/kd_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

struct Nearest {
  const KDTreeNode* node = nullptr;
};

double distance(std::int64_t a, std::int64_t b) { return std::abs(double(a) - double(b)); }

// Near side first; the node replaces the best only when strictly nearer. The far side lies
// beyond the node in one dimension, so it never holds a strictly nearer sample: one path only.
void search(const KDTreeNode* node, std::int64_t t, Nearest& best) {
  if (!node) return;
  search(t < node->sample.timeMs ? node->left.get() : node->right.get(), t, best);
  const double bestDistance =
      best.node ? distance(t, best.node->sample.timeMs) : std::numeric_limits<double>::infinity();
  if (distance(t, node->sample.timeMs) < bestDistance) best.node = node;
}

}  // namespace

KDTree::KDTree(std::vector<WaveformData> samples) : _samples(std::move(samples)) {
  std::vector<std::size_t> order(_samples.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return _samples[a].timeMs < _samples[b].timeMs; });
  _root = build(order, 0, order.size());
}

std::unique_ptr<KDTreeNode> KDTree::build(const std::vector<std::size_t>& order, std::size_t from,
                                          std::size_t to) const {
  if (from >= to) return nullptr;
  // The upper middle of an even count.
  const std::size_t m = from + (to - from) / 2;
  auto node = std::make_unique<KDTreeNode>();
  node->sample = _samples[order[m]];
  node->sampleIndex = order[m];
  node->left = build(order, from, m);
  node->right = build(order, m + 1, to);
  return node;
}

std::optional<std::size_t> KDTree::findNearestIndex(std::int64_t timeMs) const {
  Nearest best;
  search(_root.get(), timeMs, best);
  if (!best.node) return std::nullopt;
  return best.node->sampleIndex;
}

WaveformStore::WaveformStore() : _tree(std::vector<WaveformData>{{0, 0.0}}) {}

WaveformStore::WaveformStore(std::vector<WaveformData> samples) : _tree(std::move(samples)) {}
