/* The OpenMP split shared by the parallel block-cipher modes. */
#ifndef QEL_CIPHER_TEAM_H
#define QEL_CIPHER_TEAM_H

#include <stdint.h>

/* Run on the master thread once the team size is known, before any thread writes output:
 * copies what the workers need from input that in-place output would overwrite. */
typedef void (*cpTeamPrepareFn)(void* pJob, int teamSize, int perThread);
/* Processes `count` units from unit `first`; `thread` is the worker's index in the team. */
typedef void (*cpTeamWorkFn)(void* pJob, int first, int count, int thread);

/* Splits `units` over a team of up to `threads` threads: each of the t threads that actually
 * run gets units / t units, the last one the remainder too. With `threads` 1 no region is
 * opened and the caller's thread does everything. `prepare` may be null. */
void cpRunTeam(int threads, int units, void* pJob, cpTeamPrepareFn prepare, cpTeamWorkFn work);

/* Per-thread 16-byte chaining blocks: in the caller's frame for up to 8 threads, else from the
 * OpenMP runtime's allocator. */
#define CP_TEAM_LOCAL_SLOTS 8
typedef struct {
    uint8_t local[CP_TEAM_LOCAL_SLOTS][16];
    uint8_t (*slots)[16];
} cpTeamBlocks;

/* False when the allocator has nothing for more than 8 threads. */
bool cpTeamBlocksOpen(cpTeamBlocks* pBlocks, int threads);
void cpTeamBlocksClose(cpTeamBlocks* pBlocks);

#endif
