#include "pictures/tiff_lzw.h"

#include <algorithm>

namespace pictures {

namespace {

constexpr unsigned kLzwClear = 256;
constexpr unsigned kLzwEnd = 257;
constexpr unsigned kLzwFirstFree = 258;
// The table is full at this many entries: the encoder clears it while a decoder that adds its
// entries one code later can still add its last.
constexpr unsigned kLzwFull = 4094;
constexpr int kLzwSlotBits = 13;
constexpr std::uint32_t kLzwSlots = 1u << kLzwSlotBits;
// A key holds the prefix (12 bits) and the byte (8 bits); the generation sits above them.
constexpr int kLzwKeyBits = 20;
constexpr std::uint32_t kLzwKeyMask = (1u << kLzwKeyBits) - 1;
constexpr std::uint32_t kLzwLastGeneration = (1u << (32 - kLzwKeyBits)) - 1;

std::uint32_t lzwSlotOf(std::uint32_t key) { return (key * 2654435761u) >> (32 - kLzwSlotBits); }

}  // namespace

TiffLzw::TiffLzw() : _keys(kLzwSlots, 0), _codes(kLzwSlots, 0) {}

void TiffLzw::_clearTable() {
  if (_generation == kLzwLastGeneration) {
    std::fill(_keys.begin(), _keys.end(), 0u);
    _generation = 0;
  }
  ++_generation;  // generation 0 marks a slot never used
}

void TiffLzw::_put(unsigned code) {
  _bits = (_bits << _width) | code;
  _bitCount += _width;
  while (_bitCount >= 8) {
    _bitCount -= 8;
    _out->push_back(static_cast<std::uint8_t>(_bits >> _bitCount));
  }
}

void TiffLzw::compress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  _out = &out;
  _bits = 0;
  _bitCount = 0;
  _width = 9;
  _clearTable();
  _put(kLzwClear);
  unsigned next = kLzwFirstFree;
  // After each new entry: the width grows once the next entry needs more bits (which a decoder,
  // an entry behind, reads as the early change), and a full table starts again.
  const auto added = [&] {
    if (next == kLzwFull) {
      _put(kLzwClear);
      _clearTable();
      _width = 9;
      next = kLzwFirstFree;
    } else if (next > (1u << _width) - 1) {
      ++_width;
    }
  };
  if (size > 0) {
    unsigned prefix = data[0];
    std::uint32_t tag = _generation << kLzwKeyBits;
    for (std::size_t i = 1; i < size; ++i) {
      const std::uint32_t key = (prefix << 8) | data[i];
      std::uint32_t slot = lzwSlotOf(key);
      bool found = false;
      while (_keys[slot] >> kLzwKeyBits == tag >> kLzwKeyBits) {
        if ((_keys[slot] & kLzwKeyMask) == key) {
          found = true;
          break;
        }
        slot = (slot + 1) & (kLzwSlots - 1);
      }
      if (found) {
        prefix = _codes[slot];
        continue;
      }
      _put(prefix);
      _keys[slot] = tag | key;
      _codes[slot] = static_cast<std::uint16_t>(next++);
      prefix = data[i];
      added();
      tag = _generation << kLzwKeyBits;
    }
    _put(prefix);
    ++next;
    // As if the last code had added its entry: a decoder does, and reads End at the width that
    // follows.
    if (next == kLzwFull) {
      _put(kLzwClear);
      _width = 9;
    } else if (next > (1u << _width) - 1) {
      ++_width;
    }
  }
  _put(kLzwEnd);
  if (_bitCount > 0) out.push_back(static_cast<std::uint8_t>(_bits << (8 - _bitCount)));
  _out = nullptr;
}

}  // namespace pictures
