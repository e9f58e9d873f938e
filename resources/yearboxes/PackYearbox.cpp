// Builds a Yearbox pack from its XML source: the twelve magic characters and a zero byte, then the XML as one
// zlib stream, the form the program ships its packs in. Usage: pack_yearbox <source.xml> <pack.ybox>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.xml> <pack.ybox>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uLongf size = compressBound(static_cast<uLong>(xml.size()));
    std::vector<Bytef> packed(size);
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef *>(xml.data()), static_cast<uLong>(xml.size()),
                  6) != Z_OK) {
        std::fprintf(stderr, "%s: cannot compress %s\n", argv[0], argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    static const char magic[13] = {'Y', 'E', 'A', 'R', 'B', 'O', 'X', 'P', 'A', 'C', 'K', '1', '\0'};
    out.write(magic, sizeof magic);
    out.write(reinterpret_cast<const char *>(packed.data()), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
