#pragma once
// Leaves the calling thread as painting code built for wider vector units can: the upper
// halves of the vector registers in use. Call it only where UpperVectorRegistersInUse() can
// tell (the processor has them).

#if defined(__x86_64__) && defined(__GNUC__)
// Not compiled for those units: the compiler would clear the halves again on return.
inline void LeaveUpperVectorHalvesInUse()
{
    asm volatile("vcmpps $15, %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");  // all ones, upper halves too
}
#else
inline void LeaveUpperVectorHalvesInUse() {}
#endif
