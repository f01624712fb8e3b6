/*
 * Keeps a device's current parameter values up to date from its row table, one row per call, until
 * the rows run out.
 */
#include "synth/device.h"

#include <algorithm>

namespace vexa::synth {

Device::Device(const DeviceInit& init, int parameterCount)
    : env_(init.env),
      rowCount_(init.rowCount),
      rows_(init.rows, init.rowCount, init.recordSize),
      parameterCount_(parameterCount < kMaxParameters ? parameterCount : kMaxParameters) {}

void Device::setNextRow(const std::uint8_t* row) {
    if (rows_.rowCount() < 1) return;
    // Reuses the first row's storage; with the index rewound, readRow returns this row once, then
    // null.
    std::copy(row, row + rows_.recordSize(), rows_.row(0));
    rowIndex_ = 0;
    rowCount_ = 1;
}

const std::uint8_t* Device::readRow() {
    if (rowIndex_ >= rowCount_) return nullptr;
    const std::uint8_t* row = rows_.row(rowIndex_++);
    for (int j = 0; j < parameterCount_; ++j)
        if (row[j] != 0xFF) params_[j] = row[j];
    return row;
}

}  // namespace vexa::synth
