/*
 * Finds a system mixer device by name and optional manufacturer and product ids, opens it, and
 * reads its whole structure into record arrays the object owns: one record per destination, one
 * per source line of each destination, and the controls of each line. Every available line is
 * entered in m_lines and every typed control in m_controls, keyed by the service's ids. The lookup
 * methods then index those arrays by destination number and source index, with -1 standing for the
 * destination itself. The value and list-text calls pass each record's prepared details structure
 * straight to the service. OpenDevice must succeed before any lookup finds a record.
 */
#include "mixer/WssMixer.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Device names are compared exactly, case included; the caps' name may fill its whole field.
bool NameMatches(const char (&pname)[MAXPNAMELEN], const char* name) {
    // A null name accepts any device, so only the ids, if given, decide.
    if (!name)
        return true;
    std::size_t length = strnlen(pname, MAXPNAMELEN);
    // Comparing lengths first stops a prefix from matching, so "Audio" does not select a device
    // named "Audio 2".
    return std::strlen(name) == length && std::memcmp(pname, name, length) == 0;
}

}  // namespace

CWssMixer::CWssMixer() : m_callbackWnd(*this) {}

CWssMixer::~CWssMixer() {
    // The handle is closed before the window is destroyed, so the open device is not left
    // reporting to a window that no longer exists.
    CloseDevice();
    if (m_callbackWnd.GetSafeHwnd())
        m_callbackWnd.DestroyWindow();
}

void CWssMixer::CloseDevice() {
    if (m_hMixer) {
        mixerClose(m_hMixer);
        m_hMixer = nullptr;
    }
}

BOOL CWssMixer::OpenDevice(const char* name, WORD manufacturerId, WORD productId) {
    // The window is created only once per object. If creation fails, a message is shown and the
    // open goes on with CALLBACK_NULL (see the mixerOpen call), so no change messages arrive.
    if (!m_callbackWnd.GetSafeHwnd() && !m_callbackWnd.Create())
        AfxMessageBox("Error creating Callback Window Handle");

    // Opening again starts from nothing: the old handle would keep reporting changes for a
    // structure that is about to be freed.
    CloseDevice();
    FreeLines();

    UINT count = mixerGetNumDevs();
    if (count == 0)
        return FALSE;
    UINT device = 0;
    for (; device < count; ++device) {
        // The caps are zeroed before each query so that fields from an earlier device cannot carry
        // into one whose query fails. After the loop, m_caps holds the chosen device's caps.
        std::memset(&m_caps, 0, sizeof m_caps);
        if (mixerGetDevCaps(device, &m_caps, sizeof m_caps) != MMSYSERR_NOERROR)
            continue;
        if (NameMatches(m_caps.szPname, name) && (manufacturerId == 0 || manufacturerId == m_caps.wMid) &&
            (productId == 0 || productId == m_caps.wPid))
            break;
    }
    // No device passed every test. For example, a null name with both ids 0 selects the first
    // device whose caps could be read.
    if (device == count)
        return FALSE;

    HWND callback = m_callbackWnd.GetSafeHwnd();
    // With CALLBACK_WINDOW, the service posts its line-change and control-change messages for this
    // handle to the callback window.
    MMRESULT opened = mixerOpen(&m_hMixer, device, reinterpret_cast<DWORD_PTR>(callback), 0,
                                callback ? CALLBACK_WINDOW : CALLBACK_NULL);
    if (opened != MMSYSERR_NOERROR) {
        // The handle goes back to null so CloseDevice, GetDetails and SetDetails treat the mixer
        // as closed.
        m_hMixer = nullptr;
        char text[256];
        std::snprintf(text, sizeof text, "The specified audio mixer device could not be opened:\n\n\t%s\n",
                      name ? name : m_caps.szPname);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return FALSE;
    }

    m_destinationCount = m_caps.cDestinations;
    // Every destination gets a record, even one that cannot be read. Source arrays are made only
    // for destinations that were read and report connections, so the sources of an unreadable
    // destination stay null.
    m_destinations = std::make_unique<MixerLineRecord[]>(m_destinationCount);
    for (DWORD i = 0; i < m_destinationCount; ++i) {
        MixerLineRecord& destination = m_destinations[i];
        destination.line.dwDestination = i;
        destination.line.dwSource = 0;
        if (!ReadLine(destination, MIXER_GETLINEINFOF_DESTINATION))
            continue;
        DWORD sources = destination.line.cConnections;
        if (sources == 0)
            continue;
        destination.sources = std::make_unique<MixerLineRecord[]>(sources);
        for (DWORD j = 0; j < sources; ++j) {
            MixerLineRecord& source = destination.sources[j];
            source.line.dwDestination = i;
            source.line.dwSource = j;
            // A source that cannot be read keeps its record, marked not available and without
            // controls.
            ReadLine(source, MIXER_GETLINEINFOF_SOURCE);
        }
    }
    return TRUE;
}

bool CWssMixer::ReadLine(MixerLineRecord& record, DWORD query) {
    MIXERLINE& line = record.line;
    line.cbStruct = sizeof(MIXERLINE);
    // The indices are saved because a failed call may leave anything in the structure; they are
    // written back after it is cleared.
    DWORD destination = line.dwDestination;
    DWORD source = line.dwSource;
    bool read = mixerGetLineInfo(MixerObject(), &line, MIXER_OBJECTF_HMIXER | query) == MMSYSERR_NOERROR;
    if (!read) {
        // A line the service cannot describe is treated like one that says it is not there,
        // rather than entering whatever the failed call left in the record.
        std::memset(&line, 0, sizeof line);
        line.cbStruct = sizeof(MIXERLINE);
        line.dwDestination = destination;
        line.dwSource = source;
    }
    // A line whose short name is "NA" counts as not there. With cControls at 0, BuildControls is
    // never reached and GetLineControl rejects every index. The flag is ORed in, so the driver's
    // own bits in dwUser are kept.
    if (!read || std::strncmp(line.szShortName, "NA", sizeof line.szShortName) == 0) {
        line.cControls = 0;
        line.dwUser |= LINE_NOT_AVAILABLE;
        return false;
    }
    // A second line with the same id replaces the earlier entry, so the table points at the record
    // read last.
    m_lines.Set(line.dwLineID, &record);
    BuildControls(record);
    return true;
}

void CWssMixer::BuildControls(MixerLineRecord& record) {
    const DWORD n = record.line.cControls;
    if (n == 0)
        return;
    record.controls = std::make_unique<MixerControlRecord[]>(n);
    std::vector<MIXERCONTROL> described(n);
    MIXERLINECONTROLS request{};
    request.cbStruct = sizeof request;
    request.dwLineID = record.line.dwLineID;
    request.cControls = n;
    request.cbmxctrl = sizeof(MIXERCONTROL);
    request.pamxctrl = described.data();
    if (mixerGetLineControls(MixerObject(), &request, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL) !=
        MMSYSERR_NOERROR)
        return;  // the records stay of type 0: nothing to enter

    // Every typed control of the line is entered in the table before any of its values is read.
    // Records whose type stayed 0 are neither entered nor read.
    for (DWORD k = 0; k < n; ++k) {
        MixerControlRecord& control = record.controls[k];
        InitControlRecord(control, described[k], record.line.cChannels);
        if (control.control.dwControlType != 0)
            m_controls.Set(control.control.dwControlID, &control);
    }
    for (DWORD k = 0; k < n; ++k) {
        MixerControlRecord& control = record.controls[k];
        if (control.control.dwControlType == 0)
            continue;
        GetDetails(&control);
        // Each of these returns FALSE when the record has no buffer of its kind, so both are tried
        // for every typed control.
        GetListText(&control);
    }
}

DWORD CWssMixer::GetDestinationCount() {
    // Returns 0 before any open has built the destination array.
    return m_destinations ? m_caps.cDestinations : 0;
}

const char* CWssMixer::GetDestinationName(DWORD destination) {
    // An out-of-range destination yields an empty string, never null.
    return destination < m_destinationCount ? m_destinations[destination].line.szName : "";
}

DWORD CWssMixer::GetSourceLineCount(DWORD destination) {
    return destination < m_destinationCount ? m_destinations[destination].line.cConnections : 0;
}

// For a destination with 3 connections, source indices 0 to 2 are found. An index of 3, a negative
// index other than -1, or a destination whose sources were never built returns FALSE. The line
// pointer may be null, which only tests whether the line exists.
BOOL CWssMixer::GetLine(DWORD destination, int source, MixerLineRecord** line) {
    if (destination >= m_destinationCount)
        return FALSE;
    MixerLineRecord& dest = m_destinations[destination];
    MixerLineRecord* found = nullptr;
    if (source == -1)
        found = &dest;
    else if (source >= 0 && dest.sources && static_cast<DWORD>(source) < dest.line.cConnections)
        found = &dest.sources[source];
    if (!found)
        return FALSE;
    if (line)
        *line = found;
    return TRUE;
}

BOOL CWssMixer::GetDestinationLine(DWORD destination, MixerLineRecord** line) {
    return GetLine(destination, -1, line);
}

BOOL CWssMixer::GetDestinationControl(DWORD destination, DWORD index, MixerControlRecord** control) {
    return GetLineControl(destination, -1, index, control);
}

BOOL CWssMixer::GetLineControl(DWORD destination, int source, DWORD index, MixerControlRecord** control) {
    MixerLineRecord* line = nullptr;
    // controls is null for a line that has no controls, was not available, or had no records
    // built.
    if (!GetLine(destination, source, &line) || !line->controls || index >= line->line.cControls)
        return FALSE;
    if (control)
        *control = &line->controls[index];
    return TRUE;
}

// A control without a value buffer (a type the program does not handle) has nothing to move.
BOOL CWssMixer::SetDetails(MixerControlRecord* control) {
    // This also fails while no device is open.
    if (!control || !control->values || !m_hMixer)
        return FALSE;
    return mixerSetControlDetails(MixerObject(), &control->details,
                                  MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

BOOL CWssMixer::GetDetails(MixerControlRecord* control) {
    if (!control || !control->values || !m_hMixer)
        return FALSE;
    return mixerGetControlDetails(MixerObject(), &control->details,
                                  MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

BOOL CWssMixer::GetListText(MixerControlRecord* control) {
    if (!control || !control->texts || !m_hMixer)
        return FALSE;
    return mixerGetControlDetails(MixerObject(), &control->listText,
                                  MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT) == MMSYSERR_NOERROR;
}
