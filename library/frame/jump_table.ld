/* The jump table opens the library's initialised writable data, as a section of its own. */
SECTIONS
{
  .data.qel_jump_table : { *(.data.qel_jump_table) }
}
INSERT BEFORE .data;
