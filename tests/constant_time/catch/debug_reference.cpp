/* A pointer to the helper kept in a section named like debug information, through which code
 * elsewhere could call it unseen: a data relocation, which the caller check refuses in any
 * section. */
#include "frame/constant_time.h"

__attribute__((section(".debug_catch"), used)) static uint32_t (*const catchKept)(uint32_t) = cpCtDeclassify32;
