#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::tool {

// Prints a compiled data set in its XML source form, so that compiling the
// text again gives the same data set (and the same bytes for a data set the
// compiler wrote). Every offset, count, index and length is checked; a data
// set that is damaged, or that holds what the source form cannot express
// (a root tag other than the empty text, a data node not of tag "template",
// an element of tag "template", an attribute "name", text that is not
// UTF-8, trailing bytes), is refused with an error.
class CDataSetReader {
public:
  bool print(const std::string& bytes, std::string& out, std::string& error);

private:
  bool fail(const std::string& message);
  bool readU8(uint8_t& v);
  bool readU16(uint16_t& v);
  bool readU32(uint32_t& v);
  bool string(uint32_t index, const std::string*& text);
  // The attributes of the element at the cursor, written after the tag.
  bool attributes(std::string& out, const char* reserved1, const char* reserved2);
  // The children of the element at the cursor, each on its own lines.
  bool children(std::string& out, int32_t indent, int32_t depth);
  bool readStrings();

  const uint8_t* mBegin = nullptr;
  const uint8_t* mPos = nullptr;
  const uint8_t* mEnd = nullptr;
  std::vector<std::string> mStrings;
  std::string mError;
};

} // namespace orv::tool
