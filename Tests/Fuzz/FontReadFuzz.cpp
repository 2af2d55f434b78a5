// CFont::read over arbitrary bytes: a clear error or a font, never a crash;
// a font that loads answers glyph lookups for every code and round-trips.

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "FuzzSupport.h"
#include "Other/CFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 22))
    return 0;
  orv::CByteArray bytes;
  bytes.assign(data, int32_t(size));
  orv::CFont font;
  if (orv::CError* err = font.loadMemory(bytes)) {
    orv::fuzz::check(err->lineCount() > 0, "an error without a message");
    orv::CError::release(err); // refused input is the expected outcome
    return 0;
  }
  for (uint32_t code = 0; code < 300; ++code) {
    const orv::CImage* glyph = font.glyph(code);
    orv::fuzz::check(glyph == nullptr || glyph->layerCount() > 0, "a glyph without layers");
  }
  orv::CByteArray saved, again;
  orv::fuzz::check(font.saveMemory(saved) == nullptr, "a loaded font does not save");
  orv::CFont back;
  orv::fuzz::check(back.loadMemory(saved) == nullptr, "a saved font does not load");
  orv::fuzz::check(back.saveMemory(again) == nullptr && again == saved, "a saved font changes on reload");
  return 0;
}
