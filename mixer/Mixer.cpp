/*
 * Keeps the cached line and control records reachable through two id tables and moves typed values
 * between callers and each control's 32-bit buffer. A set writes into the record's buffer and then
 * hands the whole buffer to the subclass's SetDetails. A get calls GetDetails first and only then
 * converts items for the caller. Per-control client lists are walked by NotifyClients. Each active
 * walk is chained through m_walks, so Unregister can adjust it when a client is removed during a
 * callback.
 */
#include "mixer/Mixer.h"

#include <algorithm>

namespace {

// How a caller's value type maps onto the 32-bit items of a control's buffer.
DWORD ToItem(DWORD v) { return v; }
// true is stored as 1; on the way back any non-zero item reads as true.
DWORD ToItem(bool v) { return v ? 1 : 0; }
// The bit pattern is kept: -1 becomes 0xFFFFFFFF and reads back as -1.
DWORD ToItem(LONG v) { return static_cast<DWORD>(v); }

template <typename T>
T FromItem(DWORD item);
template <>
DWORD FromItem<DWORD>(DWORD item) { return item; }
template <>
bool FromItem<bool>(DWORD item) { return item != 0; }
template <>
LONG FromItem<LONG>(DWORD item) { return static_cast<LONG>(item); }

}  // namespace

CMixer::CMixer() = default;

CMixer::~CMixer() {
    // Clients are not told: they belong to windows that may already be gone.
    m_clients.Clear();
    // The client lists are emptied before the records are freed.
    FreeLines();
}

void CMixer::FreeLines() {
    // The tables point into the records: empty them first so nothing can reach freed memory.
    m_lines.Clear();
    m_controls.Clear();
    // m_destinations owns every line record, and through them every source and control record.
    m_destinations.reset();
    m_destinationCount = 0;
}

// line may be null to test presence only. A hidden line has left the table, so it is not found.
BOOL CMixer::FindLine(DWORD lineId, MixerLineRecord** line) {
    MixerLineRecord** found = m_lines.Lookup(lineId);
    if (!found)
        return FALSE;
    if (line)
        *line = *found;
    return TRUE;
}

BOOL CMixer::FindControl(DWORD controlId, MixerControlRecord** control) {
    MixerControlRecord** found = m_controls.Lookup(controlId);
    if (!found)
        return FALSE;
    if (control)
        *control = *found;
    return TRUE;
}

BOOL CMixer::FindListText(DWORD controlId, MIXERCONTROLDETAILS** listText) {
    MixerControlRecord** found = m_controls.Lookup(controlId);
    if (!found)
        return FALSE;
    // A control without item texts still returns TRUE, and *listText is left untouched.
    if (listText && (*found)->texts)
        *listText = &(*found)->listText;
    return TRUE;
}

template <typename T>
BOOL CMixer::SetItems(DWORD controlId, const T* values, DWORD count) {
    // A control whose line reports no channels has no item 0: SetValue and GetValue would
    // otherwise report success without moving a value.
    MixerControlRecord* record = nullptr;
    if (!values || !FindControl(controlId, &record) || !record->values || record->itemCount == 0)
        return FALSE;
    // On a 2-item control, a 3-item array writes 2 items. A 1-item array writes item 0, while item
    // 1 keeps its last value and is sent again.
    count = std::min(count, record->itemCount);
    for (DWORD i = 0; i < count; ++i)
        record->values[i] = ToItem(values[i]);
    // The buffer keeps the new values even when SetDetails fails.
    return SetDetails(record);
}

template <typename T>
BOOL CMixer::GetItems(DWORD controlId, T* values, DWORD count) {
    MixerControlRecord* record = nullptr;
    if (!values || !FindControl(controlId, &record) || !record->values || record->itemCount == 0)
        return FALSE;
    // When the refresh fails, the caller's variables are left unchanged.
    if (!GetDetails(record))
        return FALSE;
    count = std::min(count, record->itemCount);
    for (DWORD i = 0; i < count; ++i)
        values[i] = FromItem<T>(record->values[i]);
    return TRUE;
}

template <typename T>
BOOL CMixer::SetPair(DWORD controlId, T value0, T value1) {
    MixerControlRecord* record = nullptr;
    if (!FindControl(controlId, &record) || !record->values || record->itemCount == 0)
        return FALSE;
    record->values[0] = ToItem(value0);
    // On a single-item control, value1 is dropped.
    if (record->itemCount > 1)
        record->values[1] = ToItem(value1);
    return SetDetails(record);
}

template <typename T>
BOOL CMixer::GetPair(DWORD controlId, T* value0, T* value1) {
    MixerControlRecord* record = nullptr;
    // On a single-item control, both outputs read item 0.
    if (!value0 || !value1 || !FindControl(controlId, &record) || !record->values || record->itemCount == 0)
        return FALSE;
    if (!GetDetails(record))
        return FALSE;
    *value0 = FromItem<T>(record->values[0]);
    *value1 = FromItem<T>(record->values[record->itemCount > 1 ? 1 : 0]);
    return TRUE;
}

// Whole items only: a byteSize of 10 gives 2 DWORD items, and the remainder is ignored.
BOOL CMixer::SetValues(DWORD controlId, const DWORD* values, DWORD byteSize) {
    return SetItems(controlId, values, byteSize / sizeof(DWORD));
}
BOOL CMixer::SetValuePair(DWORD controlId, DWORD value0, DWORD value1) {
    return SetPair(controlId, value0, value1);
}
BOOL CMixer::SetValue(DWORD controlId, DWORD value) {
    return SetItems(controlId, &value, 1);
}
BOOL CMixer::SetValues(DWORD controlId, const bool* values, DWORD byteSize) {
    return SetItems(controlId, values, byteSize / sizeof(bool));
}
BOOL CMixer::SetValuePair(DWORD controlId, bool value0, bool value1) {
    return SetPair(controlId, value0, value1);
}
BOOL CMixer::SetValue(DWORD controlId, bool value) {
    return SetItems(controlId, &value, 1);
}
BOOL CMixer::SetValues(DWORD controlId, const LONG* values, DWORD byteSize) {
    return SetItems(controlId, values, byteSize / sizeof(LONG));
}
BOOL CMixer::SetValuePair(DWORD controlId, LONG value0, LONG value1) {
    return SetPair(controlId, value0, value1);
}
BOOL CMixer::SetValue(DWORD controlId, LONG value) {
    return SetItems(controlId, &value, 1);
}

BOOL CMixer::GetValues(DWORD controlId, bool* values, DWORD byteSize) {
    return GetItems(controlId, values, byteSize / sizeof(bool));
}
BOOL CMixer::GetValuePair(DWORD controlId, bool* value0, bool* value1) {
    return GetPair(controlId, value0, value1);
}
BOOL CMixer::GetValue(DWORD controlId, bool* value) {
    return GetItems(controlId, value, 1);
}
BOOL CMixer::GetValues(DWORD controlId, DWORD* values, DWORD byteSize) {
    return GetItems(controlId, values, byteSize / sizeof(DWORD));
}
BOOL CMixer::GetValuePair(DWORD controlId, DWORD* value0, DWORD* value1) {
    return GetPair(controlId, value0, value1);
}
BOOL CMixer::GetValue(DWORD controlId, DWORD* value) {
    return GetItems(controlId, value, 1);
}
BOOL CMixer::GetValues(DWORD controlId, LONG* values, DWORD byteSize) {
    return GetItems(controlId, values, byteSize / sizeof(LONG));
}
BOOL CMixer::GetValuePair(DWORD controlId, LONG* value0, LONG* value1) {
    return GetPair(controlId, value0, value1);
}
BOOL CMixer::GetValue(DWORD controlId, LONG* value) {
    return GetItems(controlId, value, 1);
}

// Only the line id leaves the table. The line's control ids stay in m_controls.
BOOL CMixer::HideLine(DWORD lineId) {
    MixerLineRecord** found = m_lines.Lookup(lineId);
    if (!found)
        return FALSE;
    (*found)->line.dwUser |= LINE_NOT_AVAILABLE;
    m_lines.Remove(lineId);
    return TRUE;
}

// The same client may be registered twice, and it is then called twice. The list is created on the
// first registration.
BOOL CMixer::Register(DWORD controlId, CMixerClient* client) {
    if (!client)
        return FALSE;
    std::unique_ptr<ClientList>* list = m_clients.Lookup(controlId);
    if (!list)
        list = &m_clients.Set(controlId, std::make_unique<ClientList>());
    (*list)->push_back(client);
    return TRUE;
}

// An unknown control returns TRUE. A client that is not in an existing list returns FALSE. Only
// the first matching entry is removed.
BOOL CMixer::Unregister(DWORD controlId, CMixerClient* client) {
    std::unique_ptr<ClientList>* found = m_clients.Lookup(controlId);
    if (!found)
        return TRUE;
    ClientList* list = found->get();
    auto entry = std::find(list->begin(), list->end(), client);
    if (entry == list->end())
        return FALSE;
    // Erasing a list entry invalidates only iterators to it, so any walk about to visit that entry
    // is moved past it first.
    for (ClientWalk* walk = m_walks; walk; walk = walk->outer)
        if (walk->list == list && !walk->ended && walk->next == entry)
            ++walk->next;
    list->erase(entry);
    // Removing the id destroys the list, so every walk over it is marked ended and never touches
    // it again.
    if (list->empty()) {
        for (ClientWalk* walk = m_walks; walk; walk = walk->outer)
            if (walk->list == list)
                walk->ended = true;
        m_clients.Remove(controlId);
    }
    return TRUE;
}

BOOL CMixer::NotifyClients(DWORD controlId, DWORD flags) {
    // Returns FALSE when no control has clients or this control has none.
    if (m_clients.IsEmpty())
        return FALSE;
    std::unique_ptr<ClientList>* found = m_clients.Lookup(controlId);
    if (!found)
        return FALSE;
    ClientList* list = found->get();
    // The walk is pushed onto the m_walks chain so Unregister can find it. Nested notifications
    // chain through outer.
    ClientWalk walk{list, list->begin(), false, m_walks};
    m_walks = &walk;
    // ended is checked first, because after the last client unregisters the list no longer exists.
    while (!walk.ended && walk.next != list->end()) {
        CMixerClient* client = *walk.next;
        // next is advanced before the call, so a client that removes itself leaves the walk valid.
        ++walk.next;
        client->OnControlChange(controlId, flags);
    }
    // Pops this walk so the chain again starts at the enclosing one.
    m_walks = walk.outer;
    return TRUE;
}

std::size_t CMixer::GetClientCount(DWORD controlId) const {
    const std::unique_ptr<ClientList>* list = m_clients.Lookup(controlId);
    return list ? (*list)->size() : 0;
}
