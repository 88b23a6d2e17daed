// The packed built-in files as the build writes them; read through builtinFile only.
#pragma once
#include <cstddef>

struct PackedFile {
    const char* name;
    const unsigned char* data;
    size_t packedSize;
    size_t size;
};
extern const PackedFile packedFiles[];
extern const int packedFileCount;
