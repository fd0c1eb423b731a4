/*
 * Bind unregisters the client from its old control, stores the new mixer and ids, then calls
 * Attach.
 */
#include "mixer/MixerClient.h"

#include "mixer/Mixer.h"

void CMixerClient::Bind(CMixer* mixer, DWORD lineId, DWORD controlId) {
    if (m_dwControlID != 0 && m_pMixer)
        m_pMixer->Unregister(m_dwControlID, this);
    m_pMixer = mixer;
    m_dwControlID = controlId;
    m_dwLineID = lineId;
    Attach();
}
