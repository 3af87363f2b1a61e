#pragma once

// The noise generators stepped with the rotate instruction of the x86-64 bit-manipulation
// extension (BMI2's rorx), on processors that have it.
//
// One xorshift step x ^= x << 13 (or >> 17, or << 5) takes a copy, a shift and an xor. With the
// 32-bit state held zero-extended in a 64-bit register, rotating that register left by 13 (right
// by 51) gives x << 13 in its low half, and rotating right by 17 gives x >> 17 there; the bits
// that wrap land in the high half only. rorx writes the rotation to another register, and a
// 32-bit xor then combines the low halves and clears the high half again: two instructions a
// shift instead of three, 18 for the frame's three steps instead of 27. The results are the
// portable advanceDither's, bit for bit.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TW3_HAS_ROTATING_DITHER 1
#include <cpuid.h>
#else
#define TW3_HAS_ROTATING_DITHER 0
#endif

namespace tw3 {

// Whether this processor runs the rotating generators: x86-64 with BMI2 (CPUID leaf 7, EBX bit
// 8). The instruction works on general registers only, so the operating system has no state
// of its own to enable.
inline bool rotatingDitherSupported() {
#if TW3_HAS_ROTATING_DITHER
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (ebx & (1u << 8)) != 0;
#else
    return false;
#endif
}

}  // namespace tw3

#if TW3_HAS_ROTATING_DITHER
// Both generators one frame on: left and right each one step, the right's skipped value one step
// further, then the right takes that value where the two states lie within a quarter circle
// (advanceDither's range test, as lea, sub and an unsigned compare). Operands: the left and right
// states (64-bit registers, zero-extended, read and written), and two scratch registers.
#define TW3_ROTATING_DITHER_ASM          \
    "rorx $51, %[left], %[t]\n\t"        \
    "xor %k[t], %k[left]\n\t"            \
    "rorx $17, %[left], %[t]\n\t"        \
    "xor %k[t], %k[left]\n\t"            \
    "rorx $59, %[left], %[t]\n\t"        \
    "xor %k[t], %k[left]\n\t"            \
    "rorx $51, %[right], %[t]\n\t"       \
    "xor %k[t], %k[right]\n\t"           \
    "rorx $17, %[right], %[t]\n\t"       \
    "xor %k[t], %k[right]\n\t"           \
    "rorx $59, %[right], %[t]\n\t"       \
    "xor %k[t], %k[right]\n\t"           \
    "rorx $51, %[right], %[skipped]\n\t" \
    "xor %k[right], %k[skipped]\n\t"     \
    "rorx $17, %[skipped], %[t]\n\t"     \
    "xor %k[t], %k[skipped]\n\t"         \
    "rorx $59, %[skipped], %[t]\n\t"     \
    "xor %k[t], %k[skipped]\n\t"         \
    "lea 0x3fffffff(%[left]), %k[t]\n\t" \
    "sub %k[right], %k[t]\n\t"           \
    "cmp $0x7fffffff, %k[t]\n\t"         \
    "cmovb %[skipped], %[right]\n\t"
#endif
