/* For GNU ld on riscv64, whose own script puts .got after the end of RELRO,
   among the small data, where it stays writable: here it follows .dynamic
   inside RELRO instead, as on the other architectures, so that the start-up
   makes it read-only once relocated. It holds the canary's address. The
   script adds to the default one (INSERT) and replaces nothing else. */
SECTIONS
{
  .got : { *(.got.plt) *(.igot.plt) *(.got) *(.igot) }
}
INSERT AFTER .dynamic;
