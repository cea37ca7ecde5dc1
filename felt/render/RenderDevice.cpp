#include "felt/render/RenderDevice.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace felt {

namespace {
std::atomic<std::uint64_t> nextGeneration{1};
RenderDevice* currentDevice = nullptr;
// Devices alive on the game thread (a window's, a headless surface's, render textures' own).
// Never destroyed: textures in static caches ask it during the program's exit.
std::vector<RenderDevice*>& liveDevices() {
    static auto* devices = new std::vector<RenderDevice*>;
    return *devices;
}
}  // namespace

RenderDevice::RenderDevice() : generation_(nextGeneration++) {
    liveDevices().push_back(this);
}

RenderDevice::~RenderDevice() {
    if (currentDevice == this) currentDevice = nullptr;
    auto& devices = liveDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

RenderDevice* RenderDevice::current() {
    return currentDevice;
}
void RenderDevice::setCurrent(RenderDevice* device) {
    currentDevice = device;
}

RenderDevice* RenderDevice::fromGeneration(std::uint64_t generation) {
    for (RenderDevice* device : liveDevices())
        if (device->generation_ == generation) return device;
    return nullptr;
}

}  // namespace felt
