/*
 * Transposes column-major bytes into contiguous records once, so that row() can hand out a plain
 * pointer.
 */
#include "synth/row_table.h"

namespace vexa::synth {

RowTable::RowTable(std::span<const std::uint8_t> columnData, int rowCount, int recordSize)
    : bytes_(static_cast<std::size_t>(rowCount) * recordSize), rowCount_(rowCount), recordSize_(recordSize) {
    for (int i = 0; i < rowCount; ++i)
        for (int j = 0; j < recordSize; ++j) {
            const std::size_t from = static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rowCount;
            // Cells beyond the end of columnData keep the zero they were initialised with.
            if (from < columnData.size()) bytes_[static_cast<std::size_t>(i) * recordSize + j] = columnData[from];
        }
}

}  // namespace vexa::synth
