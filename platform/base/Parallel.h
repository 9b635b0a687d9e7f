#pragma once
// Thread control for the pixel kernels. Kernels split rows across threads only where every
// output is written by one thread in a fixed order, so results do not depend on the count.

int GetWorkerThreadCount();
// 0 restores the default (one per core).
void SetWorkerThreadCount(int threads);
