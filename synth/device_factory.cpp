/*
 * Makes a device through the factory function held in its type's descriptor.
 */
#include "synth/device_factory.h"

#include "synth/device_types.h"

namespace vexa::synth {

std::unique_ptr<Device> createDevice(const DeviceInit& init) {
    const DeviceType* type = findDeviceType(init.type);
    return type ? type->make(init) : nullptr;
}

}  // namespace vexa::synth
