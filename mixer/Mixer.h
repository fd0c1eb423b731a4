#pragma once
// CMixer: the mixer device as the rest of the program sees it. It holds the device's lines and
// controls (read once when the device is opened), typed access to every control's values, and
// the clients that follow each control. Talking to the mixer service is left to a subclass.
//
// Lines and controls are reached either by position (destination index, source index with -1
// for the destination itself, control index) or by the service's 32-bit ids. Operations return
// non-zero for success and zero for failure.

#include <cstdio>
#include <list>
#include <memory>

#include "mixer/MixerClient.h"
#include "mixer/MixerIdTable.h"
#include "mixer/MixerRecords.h"
#include "platform/core/WinTypes.h"
#include "platform/mm/MixerService.h"

class CMixer {
public:
    CMixer();
    virtual ~CMixer();  // drops the client lists (never the clients), then the records
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // Opens the first device whose name (exact, case-sensitive; null for any), manufacturer id
    // and product id (0 for any) match, and reads its whole structure.
    virtual BOOL OpenDevice(const char* name, WORD manufacturerId = 0, WORD productId = 0) = 0;

    // The mixer block of a settings file; the card object adds its own block around it.
    virtual BOOL LoadSettings(std::FILE* file);
    virtual BOOL SaveSettings(std::FILE* file);

    // The device structure by position. Positions out of range fail.
    virtual DWORD GetDestinationCount() = 0;
    virtual const char* GetDestinationName(DWORD destination) = 0;  // "" when out of range
    virtual DWORD GetSourceLineCount(DWORD destination) = 0;
    virtual BOOL GetLine(DWORD destination, int source, MixerLineRecord** line) = 0;
    virtual BOOL GetDestinationLine(DWORD destination, MixerLineRecord** line) = 0;
    virtual BOOL GetDestinationControl(DWORD destination, DWORD index, MixerControlRecord** control) = 0;
    virtual BOOL GetLineControl(DWORD destination, int source, DWORD index, MixerControlRecord** control) = 0;

    // The device structure by id. Lines marked not available are not found.
    virtual BOOL FindLine(DWORD lineId, MixerLineRecord** line);
    virtual BOOL FindControl(DWORD controlId, MixerControlRecord** control);
    // Found for every control in the table; *listText is set only for controls with item texts.
    virtual BOOL FindListText(DWORD controlId, MIXERCONTROLDETAILS** listText);

    // The whole value buffer (or the item texts) to or from the device.
    virtual BOOL SetDetails(MixerControlRecord* control) = 0;
    virtual BOOL GetDetails(MixerControlRecord* control) = 0;
    virtual BOOL GetListText(MixerControlRecord* control) = 0;

    // Value access in three groups (unsigned, boolean, signed) that behave alike. A set writes
    // the named items into the control's buffer, keeps the others as last read or written, and
    // sends the whole buffer. A get refreshes the buffer from the device first and leaves the
    // caller's variables alone when that fails. SetValues/GetValues move the control's item
    // count of values, but never more than byteSize bytes of the caller's array. On a control
    // with a single item, the pair operations treat it as both channels.
    virtual BOOL SetValues(DWORD controlId, const DWORD* values, DWORD byteSize);
    virtual BOOL SetValuePair(DWORD controlId, DWORD value0, DWORD value1);
    virtual BOOL SetValue(DWORD controlId, DWORD value);
    virtual BOOL SetValues(DWORD controlId, const bool* values, DWORD byteSize);
    virtual BOOL SetValuePair(DWORD controlId, bool value0, bool value1);
    virtual BOOL SetValue(DWORD controlId, bool value);
    virtual BOOL SetValues(DWORD controlId, const LONG* values, DWORD byteSize);
    virtual BOOL SetValuePair(DWORD controlId, LONG value0, LONG value1);
    virtual BOOL SetValue(DWORD controlId, LONG value);
    virtual BOOL GetValues(DWORD controlId, bool* values, DWORD byteSize);
    virtual BOOL GetValuePair(DWORD controlId, bool* value0, bool* value1);
    virtual BOOL GetValue(DWORD controlId, bool* value);
    virtual BOOL GetValues(DWORD controlId, DWORD* values, DWORD byteSize);
    virtual BOOL GetValuePair(DWORD controlId, DWORD* value0, DWORD* value1);
    virtual BOOL GetValue(DWORD controlId, DWORD* value);
    virtual BOOL GetValues(DWORD controlId, LONG* values, DWORD byteSize);
    virtual BOOL GetValuePair(DWORD controlId, LONG* value0, LONG* value1);
    virtual BOOL GetValue(DWORD controlId, LONG* value);

    // Marks a line not available and forgets its id; the record stays where it is.
    virtual BOOL HideLine(DWORD lineId);

    // The clients that follow a control, called in registration order by NotifyClients.
    virtual BOOL Register(DWORD controlId, CMixerClient* client);
    virtual BOOL Unregister(DWORD controlId, CMixerClient* client);
    // Calls OnControlChange(controlId, flags) on every client of controlId; 0 when it has none.
    BOOL NotifyClients(DWORD controlId, DWORD flags);

    // The opened device's capabilities and the id tables, in their walk order.
    const MIXERCAPS& GetCaps() const { return m_caps; }
    const CMixerIdTable<MixerLineRecord*>& GetLineTable() const { return m_lines; }
    const CMixerIdTable<MixerControlRecord*>& GetControlTable() const { return m_controls; }
    // Number of clients registered for controlId (a client registered twice counts twice).
    std::size_t GetClientCount(DWORD controlId) const;

protected:
    // Drops the destination records and empties the line and control tables.
    void FreeLines();

    using ClientList = std::list<CMixerClient*>;

    CMixerIdTable<std::unique_ptr<ClientList>> m_clients;
    MIXERCAPS m_caps{};
    std::unique_ptr<MixerLineRecord[]> m_destinations;
    DWORD m_destinationCount = 0;  // records in m_destinations
    CMixerIdTable<MixerLineRecord*> m_lines;
    CMixerIdTable<MixerControlRecord*> m_controls;

private:
    template <typename T>
    BOOL SetItems(DWORD controlId, const T* values, DWORD count);
    template <typename T>
    BOOL GetItems(DWORD controlId, T* values, DWORD count);
    template <typename T>
    BOOL SetPair(DWORD controlId, T value0, T value1);
    template <typename T>
    BOOL GetPair(DWORD controlId, T* value0, T* value1);

    // A NotifyClients walk in progress. Unregister moves a walk past the entry it removes, so a
    // client may unregister itself or any other client while it is being called.
    struct ClientWalk {
        ClientList* list;
        ClientList::iterator next;
        bool ended;
        ClientWalk* outer;
    };
    ClientWalk* m_walks = nullptr;
};
