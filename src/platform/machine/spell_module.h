// The entry points of orvlang.so, the module that wraps nuspell: plain C,
// so that the editor binds them by name when it loads the module.
#pragma once
#include <cstddef>

extern "C" {
// A dictionary from its .aff file (the .dic beside it); null on failure.
void* orvlang_open(const char* affPath);
void orvlang_close(void* dict);
// 1 for a word spelt right, 0 for one that is not.
int orvlang_check(void* dict, const char* word, size_t length);
// The suggestions for a word, each ended by NUL, into out (size bytes);
// returns how many fitted, at most most.
size_t orvlang_suggest(void* dict, const char* word, size_t length, char* out, size_t size, size_t most);
}
