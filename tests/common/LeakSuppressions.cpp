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
