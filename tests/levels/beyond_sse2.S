/* Three instructions the SSE2 build must not hold: SSSE3, SSE3 and a VEX encoding. */
    .text
    .globl qel_beyond_sse2_probe
qel_beyond_sse2_probe:
    pshufb %xmm1, %xmm0
#if defined(__x86_64__)
    lddqu (%rdi), %xmm2
#else
    lddqu (%eax), %xmm2
#endif
    vpxor %xmm1, %xmm2, %xmm3
    ret
    .section .note.GNU-stack,"",@progbits
