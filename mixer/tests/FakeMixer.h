/*
 * Supplies a CMixer whose device is a map of value arrays held in memory. The constructor builds
 * one destination line and enters it and its controls in the tables the same way OpenDevice does.
 * Only the value calls do any work; they log each call and copy values between the records and the
 * map. Every structural lookup reports failure, so tests reach records through Line() and the id
 * tables.
 */
#pragma once
// A CMixer whose "device" is a map of value arrays, for testing the tables, the value
// operations and the client registry without the mixer service.

#include <map>
#include <string>
#include <vector>

#include "mixer/Mixer.h"

namespace mixertest {

inline MIXERCONTROL MakeControl(DWORD id, DWORD type, DWORD flags = 0, DWORD multipleItems = 0,
                                const char* name = "Control") {
    MIXERCONTROL c{};
    c.cbStruct = sizeof c;
    c.dwControlID = id;
    c.dwControlType = type;
    c.fdwControl = flags;
    c.cMultipleItems = multipleItems;
    std::snprintf(c.szShortName, sizeof c.szShortName, "%s", name);
    std::snprintf(c.szName, sizeof c.szName, "%s", name);
    return c;
}

class FakeMixer : public CMixer {
public:
    // One destination line with the given channel count and controls, entered as OpenDevice
    // would enter them.
    explicit FakeMixer(std::vector<MIXERCONTROL> controls, DWORD channels = 2, DWORD lineId = 0xFFFF0000) {
        m_destinationCount = 1;
        m_destinations = std::make_unique<MixerLineRecord[]>(1);
        MixerLineRecord& line = m_destinations[0];
        line.line.dwLineID = lineId;
        line.line.cChannels = channels;
        line.line.cControls = static_cast<DWORD>(controls.size());
        line.controls = std::make_unique<MixerControlRecord[]>(controls.size());
        m_lines.Set(lineId, &line);
        for (std::size_t k = 0; k < controls.size(); ++k) {
            InitControlRecord(line.controls[k], controls[k], channels);
            if (controls[k].dwControlType != 0) {
                m_controls.Set(controls[k].dwControlID, &line.controls[k]);
                // The stored array is sized to the record's item count and filled with zeros, so a
                // read before any write returns zeros.
                device[controls[k].dwControlID].assign(line.controls[k].itemCount, 0);
            }
        }
    }

    BOOL OpenDevice(const char*, WORD, WORD) override { return FALSE; }
    DWORD GetDestinationCount() override { return m_destinationCount; }
    const char* GetDestinationName(DWORD) override { return ""; }
    DWORD GetSourceLineCount(DWORD) override { return 0; }
    // These lookups always fail, so code that goes through them finds no line or control here.
    BOOL GetLine(DWORD, int, MixerLineRecord**) override { return FALSE; }
    BOOL GetDestinationLine(DWORD, MixerLineRecord**) override { return FALSE; }
    BOOL GetDestinationControl(DWORD, DWORD, MixerControlRecord**) override { return FALSE; }
    BOOL GetLineControl(DWORD, int, DWORD, MixerControlRecord**) override { return FALSE; }

    BOOL SetDetails(MixerControlRecord* record) override {
        // Each call is logged before any failure check, so tests can assert the order of device
        // calls even when the call fails.
        log.push_back("set " + std::to_string(record->details.dwControlID));
        if (failSet || !record->values)
            return FALSE;
        // The stored array takes the record's item count. A later read copies exactly that many
        // values back.
        device[record->details.dwControlID].assign(record->values.get(), record->values.get() + record->itemCount);
        return TRUE;
    }
    BOOL GetDetails(MixerControlRecord* record) override {
        log.push_back("get " + std::to_string(record->details.dwControlID));
        if (failGet || !record->values)
            return FALSE;
        const auto& stored = device[record->details.dwControlID];
        std::copy(stored.begin(), stored.end(), record->values.get());
        return TRUE;
    }
    // List text is never available from this device.
    BOOL GetListText(MixerControlRecord*) override { return FALSE; }

    MixerLineRecord& Line() { return m_destinations[0]; }

    std::map<DWORD, std::vector<DWORD>> device;  // what the "hardware" holds
    std::vector<std::string> log;
    bool failSet = false;
    bool failGet = false;
};

}  // namespace mixertest
