#pragma once
// The Direct3D 9 device that only mesh generation uses (D3DX's text, sphere, torus and
// cylinder generators): a 4 x 4 windowed HAL device with hardware vertex processing, held
// in one process-wide slot from start-up until the scenes are built.
struct IDirect3DDevice9;

namespace vexa::platform {

// Creates the device into the slot (once; later calls keep it). False when Direct3D 9 or
// the device cannot be made; the generators then decline.
bool createAuxiliaryDevice();
// The device in the slot, or null.
IDirect3DDevice9* auxiliaryDevice();
// Releases the device and empties the slot; no mesh is generated after this.
void releaseAuxiliaryDevice();

}  // namespace vexa::platform
