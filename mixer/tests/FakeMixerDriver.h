/*
 * Supplies a mixer driver built from a table of destinations and source lines. Tests install it in
 * the mixer service so the mixer layer can be given exactly the structure a case needs. The line
 * and control queries answer from that table. Writes store values per control id, queue the
 * control id, and write one byte to a pipe. The change watcher reads that pipe and then collects
 * the queued ids through TakeChanges. Public flags and sets make chosen calls fail, and the calls,
 * onClose and getDetailsCalls members let a test see what the layer did.
 */
#pragma once
// A mixer device described by a table, installed into the mixer service in place of the
// simulated card, so tests can give the mixer layer exactly the structure a case needs
// (duplicate line ids, uniform and multiple-item controls, custom types, failing calls).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/mm/MixerDriver.h"

namespace mixertest {

struct FakeLine {
    DWORD id = 0;
    std::string shortName;
    DWORD channels = 2;
    DWORD componentType = 0;
    std::vector<MIXERCONTROL> controls;
};

struct FakeDestination {
    FakeLine line;
    std::vector<FakeLine> sources;
};

inline MIXERCONTROL Control(DWORD id, DWORD type, DWORD flags = 0, DWORD items = 0, const char* name = "Volume",
                            LONG minimum = 0, LONG maximum = 65535) {
    MIXERCONTROL c{};
    c.cbStruct = sizeof c;
    c.dwControlID = id;
    c.dwControlType = type;
    c.fdwControl = flags;
    c.cMultipleItems = items;
    std::snprintf(c.szShortName, sizeof c.szShortName, "%s", name);
    std::snprintf(c.szName, sizeof c.szName, "%s", name);
    c.Bounds.lMinimum = minimum;
    c.Bounds.lMaximum = maximum;
    // Every control reports 16 steps. Bounds default to 0 through 65535.
    c.Metrics.cSteps = 16;
    return c;
}

class FakeMixerDriver : public qm::mm::MixerDriver {
public:
    FakeMixerDriver(std::string name, std::vector<FakeDestination> destinations, WORD mid = 1, WORD pid = 2)
        : m_destinations(std::move(destinations)) {
        std::snprintf(caps.szPname, sizeof caps.szPname, "%s", name.c_str());
        caps.wMid = mid;
        caps.wPid = pid;
        caps.vDriverVersion = 0x0100;
        // The destination count comes from the table, and the device name and ids from the
        // arguments.
        caps.cDestinations = static_cast<DWORD>(m_destinations.size());
    }
    ~FakeMixerDriver() override { UnwatchChanges(); }

    bool Present() override { return true; }
    MMRESULT GetCaps(MIXERCAPSA& out) override {
        out = caps;
        return MMSYSERR_NOERROR;
    }
    MMRESULT Open() override {
        calls.push_back("open");
        // A failed open is reported as the device being already allocated.
        return failOpen ? MMSYSERR_ALLOCATED : MMSYSERR_NOERROR;
    }
    MMRESULT Close() override {
        calls.push_back("close");
        // The hook lets a test act at the moment the layer closes the device.
        if (onClose)
            onClose();
        return MMSYSERR_NOERROR;
    }

    MMRESULT GetLineInfo(MIXERLINEA& line, DWORD query) override {
        const FakeLine* src = nullptr;
        switch (query & MIXER_GETLINEINFOF_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION:
            if (line.dwDestination < m_destinations.size())
                src = &m_destinations[line.dwDestination].line;
            break;
        case MIXER_GETLINEINFOF_SOURCE:
            if (line.dwDestination < m_destinations.size() &&
                line.dwSource < m_destinations[line.dwDestination].sources.size())
                src = &m_destinations[line.dwDestination].sources[line.dwSource];
            break;
        default:
            return MMSYSERR_NOTSUPPORTED;
        }
        // A destination or source index outside the table is an invalid line. Failures chosen
        // through failLineInfo are matched by line id, and they leave the structure as the caller
        // filled it.
        if (!src)
            return MIXERR_INVALLINE;
        if (failLineInfo.count(src->id))
            return MMSYSERR_ERROR;
        line.dwLineID = src->id;
        line.fdwLine = MIXERLINE_LINEF_ACTIVE;
        line.dwUser = 0x100;  // a value of the driver's own, which the layer must keep
        line.dwComponentType = src->componentType;
        line.cChannels = src->channels;
        // Only destinations report connections: the number of their sources. Sources always report
        // 0.
        line.cConnections = (query & MIXER_GETLINEINFOF_QUERYMASK) == MIXER_GETLINEINFOF_DESTINATION
                                ? static_cast<DWORD>(m_destinations[line.dwDestination].sources.size())
                                : 0;
        line.cControls = static_cast<DWORD>(src->controls.size());
        std::snprintf(line.szShortName, sizeof line.szShortName, "%s", src->shortName.c_str());
        // The long name is the short name followed by " line".
        std::snprintf(line.szName, sizeof line.szName, "%s line", src->shortName.c_str());
        return MMSYSERR_NOERROR;
    }

    MMRESULT GetLineControls(MIXERLINECONTROLSA& request, DWORD query) override {
        if (failLineControls)
            return MMSYSERR_ERROR;
        const FakeLine* line = FindLine(request.dwLineID);
        // The request must ask for all controls, with exactly the line's count. FindLine returns
        // the first line with the id, so with duplicate ids the earlier destination, or a
        // destination ahead of its own sources, answers.
        if (!line || (query & MIXER_GETLINECONTROLSF_QUERYMASK) != MIXER_GETLINECONTROLSF_ALL ||
            request.cControls != line->controls.size())
            return MMSYSERR_INVALPARAM;
        std::copy(line->controls.begin(), line->controls.end(), request.pamxctrl);
        return MMSYSERR_NOERROR;
    }

    MMRESULT GetControlDetails(MIXERCONTROLDETAILS& details, DWORD query) override {
        ++getDetailsCalls;
        if (failGet)
            return MMSYSERR_ERROR;
        if ((query & MIXER_GETCONTROLDETAILSF_QUERYMASK) == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
            auto* out = static_cast<MIXERCONTROLDETAILS_LISTTEXT*>(details.paDetails);
            // One entry per channel and item. For example, 2 channels and 3 items give 6 entries
            // named Item 0 to Item 2, twice, with dwParam1 running 0 to 5.
            DWORD n = details.cChannels * std::max<DWORD>(details.cMultipleItems, 1);
            for (DWORD i = 0; i < n; ++i) {
                out[i] = {};
                out[i].dwParam1 = i;
                std::snprintf(out[i].szName, sizeof out[i].szName, "Item %u", i % std::max<DWORD>(details.cMultipleItems, 1));
            }
            return MMSYSERR_NOERROR;
        }
        auto& stored = Values(details);
        // The copy is as long as the request asks for, so the caller's buffer must hold that many
        // values.
        std::memcpy(details.paDetails, stored.data(), stored.size() * sizeof(DWORD));
        return MMSYSERR_NOERROR;
    }

    MMRESULT SetControlDetails(const MIXERCONTROLDETAILS& details, DWORD) override {
        if (failSet)
            return MMSYSERR_ERROR;
        auto& stored = Values(details);
        std::memcpy(stored.data(), details.paDetails, stored.size() * sizeof(DWORD));
        // Each write queues its control id and sends one wake-up byte, but only while the pipe is
        // being watched.
        m_pending.push_back(details.dwControlID);
        if (m_pipe[1] >= 0) {
            char byte = 1;
            (void)!write(m_pipe[1], &byte, 1);
        }
        return MMSYSERR_NOERROR;
    }

    int WatchChanges() override {
        if (m_pipe[0] < 0) {
            // The pipe is made once and is non-blocking, so the drain in TakeChanges stops as soon
            // as it is empty.
            if (pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
                return -1;
        }
        return m_pipe[0];
    }
    void UnwatchChanges() override {
        for (int& fd : m_pipe) {
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
    }
    void TakeChanges(std::vector<DWORD>& controlIds) override {
        char buffer[64];
        // All waiting bytes are read first. Then every queued id is handed over in write order,
        // repeats included.
        while (m_pipe[0] >= 0 && read(m_pipe[0], buffer, sizeof buffer) > 0) {
        }
        controlIds.insert(controlIds.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

    // The device's values of a control, as many as the request asks for.
    std::vector<DWORD>& Values(const MIXERCONTROLDETAILS& details) {
        // The stored array is resized to the request, so a request of another size cuts values off
        // or adds zeros. For example, 2 channels and 0 items hold 2 values.
        auto& stored = values[details.dwControlID];
        stored.resize(details.cChannels * std::max<DWORD>(details.cMultipleItems, 1));
        return stored;
    }

    MIXERCAPSA caps{};
    std::map<DWORD, std::vector<DWORD>> values;
    std::vector<std::string> calls;
    std::function<void()> onClose;
    std::set<DWORD> failLineInfo;  // line ids
    bool failOpen = false, failLineControls = false, failGet = false, failSet = false;
    // Counts value reads and list-text reads alike, failed ones included.
    int getDetailsCalls = 0;

private:
    const FakeLine* FindLine(DWORD id) const {
        for (const auto& d : m_destinations) {
            if (d.line.id == id)
                return &d.line;
            for (const auto& s : d.sources)
                if (s.id == id)
                    return &s;
        }
        return nullptr;
    }

    std::vector<FakeDestination> m_destinations;
    std::vector<DWORD> m_pending;
    // -1 on both ends means no change watch is open.
    int m_pipe[2] = {-1, -1};
};

}  // namespace mixertest
