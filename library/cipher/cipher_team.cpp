/*
 * Splits units into consecutive shares over an OpenMP team, after an optional prepare step, and
 * provides one 16-byte slot per thread, allocated only when the local array is too small.
 */
#include <omp.h>
#include <stddef.h>
#include <stdint.h>
#include "cipher/cipher_team.h"

void cpRunTeam(int threads, int units, void* pJob, cpTeamPrepareFn prepare, cpTeamWorkFn work)
{
    if (threads <= 1) {
        if (prepare)
            prepare(pJob, 1, units);
        work(pJob, 0, units, 0);
        return;
    }
    int teamSize = 1, perThread = units, lastCount = units;
#pragma omp parallel num_threads(threads)
    {
#pragma omp master
        {
            // The runtime may grant fewer threads than requested, so shares follow the actual team
            // size.
            teamSize = omp_get_num_threads();
            perThread = units / teamSize;
            lastCount = perThread + units % teamSize;
            if (prepare)
                prepare(pJob, teamSize, perThread);
        }
#pragma omp barrier
        // The master construct implies no barrier; without the one above, threads could read unset
        // shares or start work before prepare finishes.
        int k = omp_get_thread_num();
        work(pJob, k * perThread, k == teamSize - 1 ? lastCount : perThread, k);
    }
}

bool cpTeamBlocksOpen(cpTeamBlocks* pBlocks, int threads)
{
    if (threads <= CP_TEAM_LOCAL_SLOTS) {
        pBlocks->slots = pBlocks->local;
        return true;
    }
    pBlocks->slots = (uint8_t(*)[16])omp_alloc((size_t)threads * 16, omp_default_mem_alloc);
    return pBlocks->slots != nullptr;
}

void cpTeamBlocksClose(cpTeamBlocks* pBlocks)
{
    if (pBlocks->slots != pBlocks->local)
        omp_free(pBlocks->slots, omp_default_mem_alloc);
    pBlocks->slots = nullptr;
}
