/*
 * Reports and sets the OpenMP thread count; without OpenMP there is one thread and setting the
 * count does nothing.
 */
#include "platform/base/Parallel.h"

#ifdef _OPENMP
#include <omp.h>
#endif

int GetWorkerThreadCount()
{
#ifdef _OPENMP
    return omp_get_max_threads();
#else
    return 1;
#endif
}

void SetWorkerThreadCount(int threads)
{
#ifdef _OPENMP
    omp_set_num_threads(threads > 0 ? threads : omp_get_num_procs());
#else
    (void)threads;
#endif
}
