#pragma once
// A small reader of RIFF files with the chunk model of the platform's multimedia file
// functions: descend into a chunk (optionally searching for an id inside a parent chunk),
// ascend out of it, seek, and read bytes. Chunks start on even offsets; an odd-sized chunk
// is followed by one pad byte.

#include <cstdio>

#include "platform/core/WinTypes.h"

using FOURCC = DWORD;

constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
    return static_cast<FOURCC>(static_cast<BYTE>(a)) | (static_cast<FOURCC>(static_cast<BYTE>(b)) << 8) |
           (static_cast<FOURCC>(static_cast<BYTE>(c)) << 16) | (static_cast<FOURCC>(static_cast<BYTE>(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = MakeFourCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = MakeFourCC('L', 'I', 'S', 'T');

// One chunk: its id and size as the file states them, the form type of a RIFF or LIST chunk,
// and the file offset of its data (for RIFF and LIST, the form type is the data's first 4 bytes).
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};

constexpr UINT MMIO_FINDCHUNK = 0x0010;

class CRiffFile {
public:
    CRiffFile() = default;
    ~CRiffFile();
    CRiffFile(const CRiffFile&) = delete;
    CRiffFile& operator=(const CRiffFile&) = delete;

    // Opens the file for reading; false when it cannot be opened.
    bool Open(const char* fileName);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // The file's length in bytes when it was opened.
    long long Size() const { return m_size; }

    // Reads a chunk header at the current position into ck. With MMIO_FINDCHUNK, skips chunks
    // until one with ck.ckid is found, never looking past the end of parent (when given).
    // Leaves the position at the chunk's data (behind the form type for RIFF and LIST).
    bool Descend(MMCKINFO& ck, const MMCKINFO* parent, UINT flags);
    // Moves to the first byte behind the chunk, its pad byte included.
    bool Ascend(const MMCKINFO& ck);
    // Moves to an absolute file offset; false on failure.
    bool Seek(long long offset);
    // Reads exactly count bytes; false (with the position somewhere inside) when fewer remain.
    bool Read(void* buffer, size_t count);

private:
    std::FILE* m_file = nullptr;
    long long m_pos = 0;
    long long m_size = 0;
};
