#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/waveform_data.h"

// One node of the tree: a sample, its index in the tree's samples and the two subtrees.
struct KDTreeNode {
  WaveformData sample;
  std::size_t sampleIndex = 0;
  std::unique_ptr<KDTreeNode> left;
  std::unique_ptr<KDTreeNode> right;
};

// The samples indexed by time in a balanced tree (the median of the time-sorted indices at each
// level), for the nearest sample to a time in logarithmic steps.
class KDTree {
 public:
  explicit KDTree(std::vector<WaveformData> samples);

  const std::vector<WaveformData>& samples() const { return _samples; }
  const KDTreeNode* root() const { return _root.get(); }

  // The index of the sample nearest to `timeMs`; none without samples. Of two equally near
  // samples the one deeper in the search path wins.
  std::optional<std::size_t> findNearestIndex(std::int64_t timeMs) const;

 private:
  std::unique_ptr<KDTreeNode> build(const std::vector<std::size_t>& order, std::size_t from, std::size_t to) const;

  std::vector<WaveformData> _samples;
  std::unique_ptr<KDTreeNode> _root;
};

// The waveform an editor draws; replaced as a whole when new samples arrive.
class WaveformStore {
 public:
  // The placeholder store: the single sample (0 ms, 0.0).
  WaveformStore();
  explicit WaveformStore(std::vector<WaveformData> samples);

  const KDTree& tree() const { return _tree; }
  std::optional<std::size_t> getNearestIndex(std::int64_t timeMs) const { return _tree.findNearestIndex(timeMs); }

 private:
  KDTree _tree;
};
