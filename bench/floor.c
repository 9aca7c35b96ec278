/* The floor: the least that any program doing decide's job can cost. Its
   entry point makes the three system calls that the job cannot do without
   (read standard input once, write a two-byte result, exit) and nothing
   else. Built as a static PIE with no C library, like decide. */

#if defined(__x86_64__)
__asm__(".text\n"
        ".global _start\n"
        "_start:\n"
        "  xor %eax, %eax\n" /* read(0, buffer, 4096) */
        "  xor %edi, %edi\n"
        "  lea buffer(%rip), %rsi\n"
        "  mov $4096, %edx\n"
        "  syscall\n"
        "  mov $1, %eax\n" /* write(1, "58", 2) */
        "  mov $1, %edi\n"
        "  lea result(%rip), %rsi\n"
        "  mov $2, %edx\n"
        "  syscall\n"
        "  mov $231, %eax\n" /* exit_group(0) */
        "  xor %edi, %edi\n"
        "  syscall\n"
        ".section .rodata\n"
        "result: .ascii \"58\"\n"
        ".bss\n"
        "buffer: .zero 4096\n");
#elif defined(__aarch64__)
__asm__(".text\n"
        ".global _start\n"
        "_start:\n"
        "  mov x0, #0\n" /* read(0, buffer, 4096) */
        "  adrp x1, buffer\n"
        "  add x1, x1, :lo12:buffer\n"
        "  mov x2, #4096\n"
        "  mov x8, #63\n"
        "  svc 0\n"
        "  mov x0, #1\n" /* write(1, "58", 2) */
        "  adrp x1, result\n"
        "  add x1, x1, :lo12:result\n"
        "  mov x2, #2\n"
        "  mov x8, #64\n"
        "  svc 0\n"
        "  mov x0, #0\n" /* exit_group(0) */
        "  mov x8, #94\n"
        "  svc 0\n"
        ".section .rodata\n"
        "result: .ascii \"58\"\n"
        ".bss\n"
        "buffer: .zero 4096\n");
#else
#error "the floor is written for x86-64 and aarch64"
#endif
