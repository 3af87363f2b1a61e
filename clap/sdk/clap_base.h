#pragma once

// The ground every CLAP declaration stands on: the calling convention of every function pointer,
// the version a module was built against, IDs, the fixed-point musical and clock times, and the
// layout checks each header makes of its structs. C layout throughout (no packing): the 32-bit
// Linux and Windows ABIs differ where a struct holds a double or a 64-bit integer, and the checks
// pin each of the three ABIs as measured. Only <stdint.h> and <stddef.h>, so that the layouts can
// be checked for a target without its C++ library.

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

// Which of the three measured ABIs this build compiles for.
#if UINTPTR_MAX == 0xffffffffffffffffu
#define CLAP_LAYOUT_64 1
#elif defined(_WIN32)
#define CLAP_LAYOUT_WIN32 1
#else
#define CLAP_LAYOUT_LINUX32 1
#endif

// A struct's size and alignment, and a field's offset, on each ABI: 64-bit (Linux and Windows
// agree), 32-bit Linux, 32-bit Windows.
#if defined(CLAP_LAYOUT_64)
#define CLAP_PIN(type, size64, sizeL32, sizeW32, align64, alignL32, alignW32) \
    static_assert(sizeof(type) == (size64) && alignof(type) == (align64), #type)
#define CLAP_AT(type, field, at64, atL32, atW32) \
    static_assert(offsetof(type, field) == (at64), #type "." #field)
#elif defined(CLAP_LAYOUT_WIN32)
#define CLAP_PIN(type, size64, sizeL32, sizeW32, align64, alignL32, alignW32) \
    static_assert(sizeof(type) == (sizeW32) && alignof(type) == (alignW32), #type)
#define CLAP_AT(type, field, at64, atL32, atW32) \
    static_assert(offsetof(type, field) == (atW32), #type "." #field)
#else
#define CLAP_PIN(type, size64, sizeL32, sizeW32, align64, alignL32, alignW32) \
    static_assert(sizeof(type) == (sizeL32) && alignof(type) == (alignL32), #type)
#define CLAP_AT(type, field, at64, atL32, atW32) \
    static_assert(offsetof(type, field) == (atL32), #type "." #field)
#endif

typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;
CLAP_PIN(clap_version_t, 12, 12, 12, 4, 4, 4);
CLAP_AT(clap_version_t, revision, 8, 8, 8);

// What this layer was written from; every 1.x is compatible with every other.
#define CLAP_VERSION_MAJOR 1
#define CLAP_VERSION_MINOR 2
#define CLAP_VERSION_REVISION 10
#define CLAP_VERSION_INIT \
    { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION }

static inline bool clap_version_is_compatible(clap_version_t v) { return v.major >= 1; }

typedef uint32_t clap_id;
#define CLAP_INVALID_ID UINT32_MAX

// Musical time in beats and clock time in seconds, both fixed point with 31 fractional bits.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
#define CLAP_BEATTIME_FACTOR (INT64_C(1) << 31)
#define CLAP_SECTIME_FACTOR (INT64_C(1) << 31)

#define CLAP_NAME_SIZE 256
#define CLAP_PATH_SIZE 1024
