#pragma once

// A diagnostic entry point of the module for the loader and the tests, the
// only one exported until the plug-in's entry points arrive.
//
// Writes the answer to what into out (at most capacity - 1 bytes and a NUL)
// and returns its full length, or -1 for an unknown question:
//   "application"  "1" while the application exists, else "0"
//   "tag-count"    the number of registered tags
//   "seed"         the next value of the process seed
//   "shared-tree"  the shared root's objects, one "tag name" line each,
//                  indented by two blanks per level
extern "C" __attribute__((visibility("default"))) int orvModuleQuery(const char* what, char* out,
                                                                     int capacity);
