#pragma once
// The parameter rows of a device, rebuilt row by row from the song's column-major data:
// row i, column j comes from offset i + j * C of the column data.
#include <cstdint>
#include <span>
#include <vector>

namespace vexa::synth {

class RowTable {
public:
    RowTable() = default;
    RowTable(std::span<const std::uint8_t> columnData, int rowCount, int recordSize);

    int rowCount() const { return rowCount_; }
    int recordSize() const { return recordSize_; }
    const std::uint8_t* row(int i) const { return bytes_.data() + static_cast<std::size_t>(i) * recordSize_; }
    std::uint8_t* row(int i) { return bytes_.data() + static_cast<std::size_t>(i) * recordSize_; }

private:
    std::vector<std::uint8_t> bytes_;
    int rowCount_ = 0;
    int recordSize_ = 0;
};

}  // namespace vexa::synth
