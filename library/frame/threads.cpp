#include <atomic>
#include "frame/internal.h"

/* Read by every parallel path when it starts; stores come only from qelcpSetNumThreads. */
static std::atomic<int32_t> cpthreads_omp_of_n_qel{1};

int qelcpGetEnabledNumThreads(void)
{
    return cpthreads_omp_of_n_qel.load(std::memory_order_relaxed);
}

QelStatusCode qelcpSetNumThreads(int numThr)
{
    if (numThr < 1)
        return qelStsSizeErr;
    cpthreads_omp_of_n_qel.store(numThr, std::memory_order_relaxed);
    return qelStsNoErr;
}

QelStatusCode qelcpGetNumThreads(int* pNumThr)
{
    if (!pNumThr)
        return qelStsNullPtrErr;
    *pNumThr = qelcpGetEnabledNumThreads();
    return qelStsNoErr;
}
