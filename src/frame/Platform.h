// Platform.h - calling conventions, character and result types shared by the
// host boundary. Everything that differs between the 32-bit Windows product and
// the native POSIX build is decided here, once.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define QP_WINDOWS 1
#else
#define QP_WINDOWS 0
#endif

// Every host-facing operation uses the Win32 COM calling convention.
#if QP_WINDOWS && defined(__i386__)
#define QP_STDCALL __stdcall
// The host's heap entry points use the host compiler's register convention:
// up to three arguments in EAX, EDX, ECX, result in EAX. GCC's regparm(3)
// passes them in exactly these registers.
#define QP_HEAPCALL __attribute__((regparm(3)))
#else
#define QP_STDCALL
#define QP_HEAPCALL
#endif

namespace qp {

// UTF-16 code unit. On Windows it has the layout of wchar_t; the Windows files
// cast at the API calls, so the logic sees one type everywhere.
using WideChar = char16_t;

// A wide string at the boundary: UTF-16 text preceded by its byte length and
// followed by a zero unit, allocated by the shared string allocator
// (WideString.h). A null pointer is the empty text.
using BSTR = WideChar*;

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

}  // namespace qp
