/* References to the helper from code that are not calls, which the caller check refuses
 * whatever their relocation, a PC-relative one included:
 *  - a listed caller that calls the helper and also takes its address (lea; through the GOT's
 *    base in the 32-bit build), keeping it in a global through which catchCallKept calls it on
 *    a secret, unseen;
 *  - catchPcRelative, whose displacement to the helper is PC-relative (R_X86_64_PC32,
 *    R_386_PC32) in an instruction other than a call or a jump. */
#pragma GCC visibility push(hidden) /* the helper declared hidden: its address in reach of lea */
#include "frame/constant_time.h"
#pragma GCC visibility pop

uint32_t (*catchKept)(uint32_t);

extern "C" uint32_t catchTakesAddress(uint32_t v)
{
    catchKept = cpCtDeclassify32;
    return cpCtDeclassify32(v) + 3;
}

extern "C" uint32_t catchCallKept(uint32_t secret) { return catchKept(secret) ? 1 : 2; }

#if defined(__x86_64__)
__asm__(".text\n.globl catchPcRelative\n.type catchPcRelative, @function\ncatchPcRelative:\n"
        "\tcmpl $0, cpCtDeclassify32(%rip)\n\tret\n.size catchPcRelative, .-catchPcRelative\n");
#else
__asm__(".text\n.globl catchPcRelative\n.type catchPcRelative, @function\ncatchPcRelative:\n"
        "\tcall 1f\n1:\tpopl %eax\n\tleal cpCtDeclassify32-1b(%eax), %eax\n\tret\n"
        ".size catchPcRelative, .-catchPcRelative\n");
#endif
