// Feeds arbitrary text to the fault-list parser: it must accept or reject, never crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/mixer/ChangeBus.h"
#include "sim/mixer/MixerFaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::sim::MixerFaults faults;
    std::string error;
    if (qm::sim::ParseMixerFaults(text, &faults, &error)) {
        faults.LineIsNa(0, "Wave", "Wave");
        faults.CallFails(qm::sim::MixerCall::Open, 1u);
    }
    DWORD id = 0;
    qm::sim::DecodeChangeMessage(data, size, &id);
    return 0;
}
