#pragma once
// Reads the test sound: the format block of a RIFF/WAVE file and the bytes of its "data"
// chunk, any number of times from the start.

#include "audio/RiffFile.h"
#include "platform/core/ComTypes.h"
#include "platform/snd/WaveFormat.h"

class CWaveReader {
public:
    CWaveReader() = default;
    ~CWaveReader();
    CWaveReader(const CWaveReader&) = delete;
    CWaveReader& operator=(const CWaveReader&) = delete;

    // Opens the file, reads its format and positions at the first sample byte.
    HRESULT Open(const char* fileName);
    // Moves back to the first sample byte of the "data" chunk.
    HRESULT Reset();
    // Copies min(count, bytes left in the data chunk) bytes into buffer.
    HRESULT Read(UINT count, BYTE* buffer, UINT* bytesRead);
    HRESULT Close();

    // The format block (18 bytes plus cbSize extra bytes), null until a file is open.
    WAVEFORMATEX* GetFormat() const { return m_pwfx; }
    // Sample bytes not yet read; right after Open or Reset, the size of all the sample data.
    DWORD GetSize() const { return m_ck.cksize; }

private:
    HRESULT ReadFormat();
    void FreeFormat();

    WAVEFORMATEX* m_pwfx = nullptr;
    CRiffFile* m_hmmio = nullptr;
    MMCKINFO m_ck;
    MMCKINFO m_ckRiff;
};
