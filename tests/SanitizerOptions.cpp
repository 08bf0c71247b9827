// Defaults of the sanitizer runtime for every test program of the sanitized build, read by
// the runtime before main.
//
// intercept_tls_get_addr=0: GCC 12's runtime, on each thread's first access to the
// thread-local block of a library loaded with dlopen (a Qt plug-in's libjpeg, the printer
// plug-in's libraries), takes the 16 bytes before the block for a header that glibc 2.19 once
// wrote there whenever the block's address ends in 0x010 within its page. Today's glibc writes
// no such header: the runtime records a range made of whatever the heap held there, and the
// leak check at exit reads it and crashes ("Tracer caught signal 11"). Whether it happens
// depends only on where the heap placed the block, so a test passed or failed with the tests
// run before it in the same process. Without the interception those blocks are ordinary heap
// blocks, found by the leak check through the thread's block vector like any other: leaks are
// still reported (see LeakProbe.cpp).
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
