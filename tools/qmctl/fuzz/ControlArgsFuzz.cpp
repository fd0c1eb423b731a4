// Command-line input of qmctl get and set: a control name (an id or LINE/CONTROL) on the first
// line, then value words. Whatever arrives must end in a resolved control with values that fit
// it, or in a UsageError; never in a crash or a value outside the control's range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mixer/tests/FakeMixerDriver.h"
#include "tools/qmctl/MixerTarget.h"

namespace {

// Built on the first call and never freed, so every fuzz input in the process runs against the
// same mixer. The layout has a signed pan with range -100..100, a meter, a uniform multiple-item
// recording source, and a "Mic" source under both destinations, so meters, list controls, signed
// ranges and names that match several controls all get exercised.
CWssMixer& Mixer() {
    static CWssMixer* mixer = [] {
        using mixertest::Control;
        std::vector<mixertest::FakeDestination> layout(2);
        layout[0].line = {0xFFFF0000, "Master", 2, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                          {Control(0x10, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 0, "Master Volume"),
                           Control(0x11, MIXERCONTROL_CONTROLTYPE_MUTE, MIXERCONTROL_CONTROLF_UNIFORM, 0, "Mute")}};
        layout[0].sources = {{0x1000, "Wave/Out", 2, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                              {Control(0x20, MIXERCONTROL_CONTROLTYPE_PAN, 0, 0, "Pan", -100, 100),
                               Control(0x21, MIXERCONTROL_CONTROLTYPE_PEAKMETER, 0, 0, "Peak")}},
                             {0x1001, "Mic", 1, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                              {Control(0x30, MIXERCONTROL_CONTROLTYPE_VOLUME), Control(0x31, MIXERCONTROL_CONTROLTYPE_BASS_BOOST)}}};
        layout[1].line = {0xFFFF0001, "Rec", 2, MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
                          {Control(0x40, MIXERCONTROL_CONTROLTYPE_MUX,
                                   MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE, 2, "Source")}};
        layout[1].sources = {{0x2000, "Mic", 1, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                              {Control(0x50, MIXERCONTROL_CONTROLTYPE_VOLUME)}}};
        std::vector<std::unique_ptr<qm::mm::MixerDriver>> drivers;
        drivers.push_back(std::make_unique<mixertest::FakeMixerDriver>("Fuzz Mixer", layout));
        // The fake driver is installed before OpenDevice so that "Fuzz Mixer" finds it. If setup
        // fails, abort turns that into a crash the fuzzer reports, instead of every input quietly
        // failing.
        qm::mm::InstallMixerDrivers(std::move(drivers));
        auto* m = new CWssMixer;
        if (!m->OpenDevice("Fuzz Mixer"))
            std::abort();
        return m;
    }();
    return *mixer;
}

}  // namespace

// The first line is the control name and the rest is split on whitespace into value words. For
// example, "0x20\n-100 100" gives name "0x20" and values {"-100", "100"}. With no newline, substr
// up to npos takes the whole input as the name and the values stay empty.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t newline = text.find('\n');
    std::string name = text.substr(0, newline);
    qmctl::Args values;
    if (newline != std::string::npos) {
        std::istringstream words(text.substr(newline + 1));
        for (std::string word; words >> word;)
            values.push_back(word);
    }
    // A UsageError is the accepted way to refuse input. Any other exception, or a call to abort,
    // is reported by the fuzzer as a failure.
    try {
        MixerControlRecord* control = qmctl::ResolveControl(Mixer(), name);
        std::vector<DWORD> parsed = qmctl::ParseControlValues(*control, name, values);
        long long minimum = 0, maximum = 0;
        // Parsed values must match the control's item count, and a range must be available to
        // check them against.
        if (parsed.size() != control->itemCount || !qmctl::ValueRange(*control, &minimum, &maximum))
            std::abort();
        for (DWORD v : parsed) {
            // Signed controls are compared after the DWORD is reread as a LONG, so a pan of -100
            // stored as 0xFFFFFF9C compares as -100. The list-text flag is masked off before the
            // kind is tested.
            long long value = (control->kind & ~VALUE_KIND_LISTTEXT) == VALUE_KIND_SIGNED
                                  ? static_cast<long long>(static_cast<LONG>(v))
                                  : static_cast<long long>(v);
            if (value < minimum || value > maximum)
                std::abort();
        }
    } catch (const qmctl::UsageError&) {
    }
    return 0;
}
