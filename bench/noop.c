/* The C library's start-up alone: a main that returns 0, linked static by
   bench/CMakeLists.txt. The floor is floor.c. */
int main(void) { return 0; }
