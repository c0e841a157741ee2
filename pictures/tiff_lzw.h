#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

// TIFF's LZW compression of one strip: codes of 9 to 12 bits packed from the most significant
// bit, a Clear code first and after the 4094th entry, the code width growing one entry early
// as libtiff and every reader since TIFF 6.0 expect, an EndOfInformation code last.
class TiffLzw {
 public:
  TiffLzw();
  // Appends the compressed form of `size` bytes at `data` to `out`.
  void compress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

 private:
  void _put(unsigned code);
  void _clearTable();

  // Open addressing over (prefix code, next byte); a slot belongs to the current table only when
  // it carries the table's generation, so a Clear costs no sweep of the slots.
  std::vector<std::uint32_t> _keys;
  std::vector<std::uint16_t> _codes;
  std::uint32_t _generation = 0;
  std::vector<std::uint8_t>* _out = nullptr;
  std::uint64_t _bits = 0;
  int _bitCount = 0;
  int _width = 9;
};

}  // namespace pictures
