/* Added to the linker's default script for SETUP.EXE (-T with INSERT keeps everything else).
 *
 * DWARF call frame tables are read only by the unwinder that a C++ throw needs; SETUP.EXE is
 * built without exceptions, links no unwinder, and, with its own start-up code, no object that
 * registers the tables either. What is left of them comes from prebuilt runtime pieces (64-bit
 * division, popcount, the static-constructor runner) and would only fill a section of its own.
 * Nothing refers to them: the link fails if anything ever does. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) *(.eh_frame.*) }
}
INSERT BEFORE .text;
