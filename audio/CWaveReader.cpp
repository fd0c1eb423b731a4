#include "audio/CWaveReader.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr FOURCC kWave = MakeFourCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = MakeFourCC('f', 'm', 't', ' ');
constexpr FOURCC kData = MakeFourCC('d', 'a', 't', 'a');

// The part of the format block that every "fmt " chunk starts with.
constexpr size_t kPcmPart = 16;

}  // namespace

CWaveReader::~CWaveReader() {
    Close();
    FreeFormat();
}

void CWaveReader::FreeFormat() {
    std::free(m_pwfx);
    m_pwfx = nullptr;
}

HRESULT CWaveReader::Open(const char* fileName) {
    FreeFormat();
    // A reader opened twice would otherwise keep the first file open until it is destroyed.
    Close();
    m_ck = MMCKINFO{};
    m_ckRiff = MMCKINFO{};

    m_hmmio = new CRiffFile;
    if (!m_hmmio->Open(fileName)) {
        Close();
        return E_FAIL;
    }
    HRESULT hr = ReadFormat();
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    hr = Reset();
    if (FAILED(hr)) {
        // Leave nothing behind: no handle and no format block, as for the other failures.
        Close();
        FreeFormat();
        m_ck = MMCKINFO{};
        return hr;
    }
    return S_OK;
}

HRESULT CWaveReader::ReadFormat() {
    if (!m_hmmio->Descend(m_ckRiff, nullptr, 0))
        return E_FAIL;
    if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != kWave)
        return E_FAIL;

    MMCKINFO ckIn;
    ckIn.ckid = kFmt;
    if (!m_hmmio->Descend(ckIn, &m_ckRiff, MMIO_FINDCHUNK))
        return E_FAIL;
    if (ckIn.cksize < kPcmPart)
        return E_FAIL;
    BYTE pcm[kPcmPart];
    if (!m_hmmio->Read(pcm, sizeof pcm))
        return E_FAIL;

    WORD formatTag;
    std::memcpy(&formatTag, pcm, sizeof formatTag);
    if (formatTag == WAVE_FORMAT_PCM) {
        m_pwfx = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX)));
        if (m_pwfx == nullptr)
            return E_FAIL;
        std::memcpy(m_pwfx, pcm, sizeof pcm);
        m_pwfx->cbSize = 0;
    } else {
        // The count of extra bytes is part of the chunk only when the chunk is long enough to
        // hold it; a 16-byte chunk of another format has none, and reading on would take bytes
        // of the next chunk for a count. Extra bytes must lie inside the chunk as well.
        WORD extra = 0;
        if (ckIn.cksize >= kPcmPart + sizeof extra) {
            BYTE count[2];
            if (!m_hmmio->Read(count, sizeof count))
                return E_FAIL;
            extra = static_cast<WORD>(count[0] | (count[1] << 8));
            if (static_cast<DWORD>(extra) > ckIn.cksize - kPcmPart - sizeof extra)
                return E_FAIL;
        }
        m_pwfx = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX) + extra));
        if (m_pwfx == nullptr)
            return E_FAIL;
        std::memcpy(m_pwfx, pcm, sizeof pcm);
        m_pwfx->cbSize = extra;
        if (extra > 0 && !m_hmmio->Read(reinterpret_cast<BYTE*>(m_pwfx) + sizeof(WAVEFORMATEX), extra)) {
            FreeFormat();
            return E_FAIL;
        }
    }

    if (!m_hmmio->Ascend(ckIn)) {
        FreeFormat();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaveReader::Reset() {
    if (m_hmmio == nullptr)
        return E_FAIL;
    if (!m_hmmio->Seek(static_cast<long long>(m_ckRiff.dwDataOffset) + sizeof(FOURCC)))
        return E_FAIL;
    m_ck.ckid = kData;
    if (!m_hmmio->Descend(m_ck, &m_ckRiff, MMIO_FINDCHUNK))
        return E_FAIL;
    // A chunk cannot hold more samples than the file has behind its start. A size stated
    // larger (a cut-off file, or a writer that could not go back to fill the size in) would
    // only make the player set aside memory for bytes that are not there.
    const long long present = m_hmmio->Size() - m_ck.dwDataOffset;
    if (present < static_cast<long long>(m_ck.cksize))
        m_ck.cksize = present > 0 ? static_cast<DWORD>(present) : 0;
    return S_OK;
}

HRESULT CWaveReader::Read(UINT count, BYTE* buffer, UINT* bytesRead) {
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_hmmio == nullptr || !m_hmmio->IsOpen())
        return E_FAIL;
    UINT n = count < m_ck.cksize ? count : m_ck.cksize;
    m_ck.cksize -= n;
    if (n > 0 && (buffer == nullptr || !m_hmmio->Read(buffer, n)))
        return E_FAIL;
    if (bytesRead != nullptr)
        *bytesRead = n;
    return S_OK;
}

HRESULT CWaveReader::Close() {
    delete m_hmmio;
    m_hmmio = nullptr;
    return S_OK;
}
