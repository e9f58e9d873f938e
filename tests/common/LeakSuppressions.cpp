// Leaks inside system libraries that the tests cannot free: compiled into every test program, so the
// suppressions hold however the program is started (CTest's discovered tests do not pass an environment
// list through).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libglib\n"
           "leak:libgobject\n"
           // libgsf keeps a few bytes of a damaged OLE2 directory it gives up on.
           "leak:gsf_infile_msole_new\n";
}

// The runtime's record of dynamic thread-local storage (a library's TLS block allocated when first used by a
// thread) is wrong for one block with this C library: the leak check at exit then scans a range that starts
// near address zero and crashes its own tracer after the test has passed. Without that record only such
// blocks stop counting as roots: static TLS, stacks, globals and the heap are scanned as before, so no
// leak can hide behind it.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
