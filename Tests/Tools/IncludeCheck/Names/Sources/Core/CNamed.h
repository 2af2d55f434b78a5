#pragma once

// The Example product's own names are fine in comments.
/* So is example in a block comment,
   over two lines: EXAMPLE */
constexpr const char* kGreeting = "Hello from Example";
constexpr int kExampleCount = 1; // and example here
constexpr const char* kUrl = "http://x/Example"; // "//" in a text starts no comment
