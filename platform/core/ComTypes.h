#pragma once
// Result codes and identifiers of the platform's component model, with the same widths and
// values, for the platform pieces that report HRESULTs (the sound output, COM start-up).
// Written from the public documentation.

#include <cstring>

#include "platform/core/WinTypes.h"

using HRESULT = std::int32_t;

constexpr HRESULT MakeHResult(DWORD value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// A 128-bit identifier laid out as the platform lays it out (16 bytes, little-endian fields).
// A plain aggregate, so format blocks that contain one stay trivially copyable.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
};
static_assert(sizeof(GUID) == 16);

constexpr GUID GUID_NULL{};

// The owner window handle, as the window core declares it.
struct HWND__;
using HWND = HWND__*;
