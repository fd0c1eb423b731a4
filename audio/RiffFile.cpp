/*
 * Reads a RIFF file through a C stdio stream and keeps its own copy of the position in m_pos, so
 * that Descend can work out each chunk's data offset without asking the stream. Open measures the
 * file and rewinds it. Read and Seek are the only steps that move m_pos, and Descend and Ascend
 * are built on them. A caller descends into a chunk, reads its data, then ascends to the padded
 * end before descending to the next sibling. Close resets all state and runs from the destructor
 * and at the start of every Open.
 */
#include "audio/RiffFile.h"

#include <cstring>

namespace {

// Builds the value with the first byte lowest, as RIFF stores ids and sizes: bytes 01 00 00 00
// give 1.
DWORD LittleEndian32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// The end of a chunk's data including the pad byte that keeps the next chunk on an even offset.
long long PaddedEnd(const MMCKINFO& ck) {
    // A chunk with data at offset 12 and cksize 5 ends at 12 + 5 + 1 = 18. Widening to long long
    // before adding keeps offset plus size from wrapping at 32 bits.
    return static_cast<long long>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1);
}

}  // namespace

CRiffFile::~CRiffFile() { Close(); }

bool CRiffFile::Open(const char* fileName) {
    Close();
    if (fileName == nullptr)
        return false;
    m_file = std::fopen(fileName, "rb");
    m_pos = 0;
    if (m_file == nullptr)
        return false;
    // The length comes from seeking to the end and reading the position. Any failure closes the
    // stream, so IsOpen stays false.
    if (std::fseek(m_file, 0, SEEK_END) != 0 || (m_size = std::ftell(m_file)) < 0 ||
        std::fseek(m_file, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    return true;
}

void CRiffFile::Close() {
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_pos = 0;
    m_size = 0;
}

bool CRiffFile::Seek(long long offset) {
    if (m_file == nullptr || offset < 0)
        return false;
    if (std::fseek(m_file, static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    m_pos = offset;
    return true;
}

bool CRiffFile::Read(void* buffer, size_t count) {
    if (m_file == nullptr)
        return false;
    size_t got = std::fread(buffer, 1, count, m_file);
    // m_pos moves by the bytes actually read, so it still matches the stream after a short read.
    m_pos += static_cast<long long>(got);
    return got == count;
}

bool CRiffFile::Descend(MMCKINFO& ck, const MMCKINFO* parent, UINT flags) {
    if (m_file == nullptr)
        return false;
    // A parent's data may not reach past what a 32-bit offset can describe; a chunk header
    // must fit completely inside it.
    const long long parentEnd = parent ? static_cast<long long>(parent->dwDataOffset) + parent->cksize : -1;
    const FOURCC wanted = ck.ckid;
    for (;;) {
        const long long start = m_pos;
        if (parent && start + 8 > parentEnd)
            return false;
        if (start + 8 > 0xFFFFFFFFLL)
            return false;
        BYTE header[8];
        if (!Read(header, sizeof header))
            return false;
        MMCKINFO found;
        found.ckid = LittleEndian32(header);
        found.cksize = LittleEndian32(header + 4);
        found.dwDataOffset = static_cast<DWORD>(start + 8);
        // Without MMIO_FINDCHUNK the first header is returned whatever its id. With it, a chunk
        // that does not match is skipped by seeking to its padded end, and the loop reads the next
        // header.
        if (!(flags & MMIO_FINDCHUNK) || found.ckid == wanted) {
            if (found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST) {
                BYTE type[4];
                if (!Read(type, sizeof type))
                    return false;
                found.fccType = LittleEndian32(type);
            }
            ck = found;
            return true;
        }
        if (!Seek(PaddedEnd(found)))
            return false;
    }
}

bool CRiffFile::Ascend(const MMCKINFO& ck) { return Seek(PaddedEnd(ck)); }
