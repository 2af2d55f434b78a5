#include "CDataSetReader.h"

#include <algorithm>
#include <cstring>

#include "Core/CDataSetCursor.h"
#include "Core/CString.h"

namespace orv::tool {

namespace {

bool isNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isXmlName(const std::string& text) {
  if (text.empty() || !isNameStart(text[0]))
    return false;
  for (unsigned char c : text)
    if (!isNameStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
      return false;
  return true;
}

bool isUTF8(const std::string& text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + text.size();
  while (p < end) {
    uint32_t code = 0;
    bool valid = false;
    p += CString::decodeUTF8Char(p, end, code, &valid);
    if (!valid)
      return false;
  }
  return true;
}

// Attribute value text: markup characters and the white space that XML would
// fold into blanks as character references, "$" doubled.
std::string escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    case '$': out += "$$"; break; // the compiler reads "$$" as "$"
    default:
      if (c < 0x20)
        out += "&#" + std::to_string(c) + ";";
      else
        out += char(c);
    }
  }
  return out;
}

uint32_t u32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool CDataSetReader::fail(const std::string& message) {
  if (mError.empty())
    mError = message + " (byte " + std::to_string(mPos - mBegin) + ")";
  return false;
}

bool CDataSetReader::readU8(uint8_t& v) {
  if (mEnd - mPos < 1)
    return fail("the data set ends early");
  v = *mPos++;
  return true;
}

bool CDataSetReader::readU16(uint16_t& v) {
  if (mEnd - mPos < 2)
    return fail("the data set ends early");
  v = uint16_t(mPos[0] | mPos[1] << 8);
  mPos += 2;
  return true;
}

bool CDataSetReader::readU32(uint32_t& v) {
  if (mEnd - mPos < 4)
    return fail("the data set ends early");
  v = u32At(mPos);
  mPos += 4;
  return true;
}

bool CDataSetReader::string(uint32_t index, const std::string*& text) {
  if (index >= mStrings.size())
    return fail("string index " + std::to_string(index) + " is out of range (" + std::to_string(mStrings.size()) +
                " strings)");
  text = &mStrings[index];
  return true;
}

bool CDataSetReader::readStrings() {
  uint32_t count = 0;
  uint32_t size = 0;
  if (!readU32(count) || !readU32(size))
    return false;
  if (size > uint64_t(mEnd - mPos) || count > size / 4)
    return fail("the string table (" + std::to_string(count) + " strings, " + std::to_string(size) +
                " bytes) does not fit the data set");
  const uint8_t* block = mPos;
  const uint32_t textStart = count * 4;
  uint32_t budget = size - textStart;
  mStrings.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = u32At(block + 4 * i);
    const void* nul = nullptr;
    if (offset >= textStart && offset < size)
      nul = std::memchr(block + offset, 0, std::min(size - offset, budget));
    if (nul == nullptr)
      return fail("the text of string " + std::to_string(i) + " is not a separate NUL-terminated text of the block");
    const size_t length = size_t(static_cast<const uint8_t*>(nul) - (block + offset));
    budget -= uint32_t(length + 1);
    mStrings[i].assign(reinterpret_cast<const char*>(block + offset), length);
    if (!isUTF8(mStrings[i]))
      return fail("string " + std::to_string(i) + " is not UTF-8");
  }
  mPos += size;
  return true;
}

bool CDataSetReader::attributes(std::string& out, const char* reserved1, const char* reserved2) {
  uint16_t count = 0;
  if (!readU16(count))
    return false;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t nameIndex = 0;
    uint16_t valueIndex = 0;
    const std::string* name = nullptr;
    const std::string* value = nullptr;
    if (!readU16(nameIndex) || !readU16(valueIndex) || !string(nameIndex, name) || !string(valueIndex, value))
      return false;
    if (!isXmlName(*name))
      return fail("attribute name '" + *name + "' is not an XML name");
    if ((reserved1 && *name == reserved1) || (reserved2 && *name == reserved2))
      return fail("an attribute named '" + *name + "' has no source form");
    out += " " + *name + "=\"" + escaped(*value) + "\"";
  }
  return true;
}

bool CDataSetReader::children(std::string& out, int32_t indent, int32_t depth) {
  uint16_t count = 0;
  if (!readU16(count))
    return false;
  const std::string pad(size_t(indent) * 2, ' ');
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t tagIndex = 0;
    uint16_t nameIndex = 0;
    const std::string* tag = nullptr;
    const std::string* name = nullptr;
    uint8_t kind = 0;
    if (!readU16(tagIndex) || !readU16(nameIndex) || !string(tagIndex, tag) || !string(nameIndex, name) ||
        !readU8(kind))
      return false;
    if (!isXmlName(*tag))
      return fail("tag '" + *tag + "' is not an XML name");
    const bool isTemplate = *tag == "template";
    if (isTemplate != (kind != 0))
      return fail(kind != 0 ? "a data node of tag '" + *tag + "' has no source form"
                            : "an element of tag 'template' has no source form");
    std::string line = pad + "<" + *tag + " name=\"" + escaped(*name) + "\"";
    int32_t elementDepth = depth + 1;
    const uint8_t* end = mEnd;
    if (kind != 0) {
      uint16_t typeIndex = 0;
      uint32_t length = 0;
      uint32_t rootTag = 0;
      const std::string* type = nullptr;
      uint8_t innerKind = 0;
      if (kind != 1)
        return fail("data node kind " + std::to_string(kind) + " has no source form");
      if (!readU16(typeIndex) || !string(typeIndex, type) || !readU32(length))
        return false;
      if (length > uint64_t(mEnd - mPos))
        return fail("template data of " + std::to_string(length) + " bytes does not fit the data set");
      // The template data alone, then the rest of this element.
      mEnd = mPos + length;
      if (!readU32(rootTag) || !readU8(innerKind))
        return false;
      if (rootTag != typeIndex)
        return fail("template root tag differs from its type");
      if (innerKind != 0)
        return fail("template data does not hold an element");
      line += " type=\"" + escaped(*type) + "\"";
      ++elementDepth;
    }
    if (elementDepth > CDataSetCursor::kMaxDepth)
      return fail("nodes are nested more than " + std::to_string(CDataSetCursor::kMaxDepth) + " levels deep");
    if (!attributes(line, "name", isTemplate ? "type" : nullptr))
      return false;
    if (mEnd - mPos >= 2 && mPos[0] == 0 && mPos[1] == 0) {
      mPos += 2;
      out += line + "/>\n";
    } else {
      out += line + ">\n";
      if (!children(out, indent + 1, elementDepth))
        return false;
      out += pad + "</" + *tag + ">\n";
    }
    if (kind != 0) {
      if (mPos != mEnd)
        return fail("template data has bytes after its element");
      mEnd = end;
    }
  }
  return true;
}

bool CDataSetReader::print(const std::string& bytes, std::string& out, std::string& error) {
  mBegin = mPos = reinterpret_cast<const uint8_t*>(bytes.data());
  mEnd = mBegin + bytes.size();
  mStrings.clear();
  mError.clear();
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dataset";
  uint32_t rootTag = 0;
  uint8_t kind = 0;
  bool ok = readStrings() && readU32(rootTag);
  const std::string* rootText = nullptr;
  ok = ok && string(rootTag, rootText) && readU8(kind);
  if (ok && !rootText->empty())
    ok = fail("root tag '" + *rootText + "' has no source form");
  if (ok && kind != 0)
    ok = fail("a data node as the root has no source form");
  ok = ok && attributes(text, nullptr, nullptr);
  if (ok) {
    text += ">\n";
    ok = children(text, 1, 0);
  }
  if (ok && mPos != mEnd)
    ok = fail(std::to_string(mEnd - mPos) + " bytes follow the root element");
  if (!ok) {
    error = mError;
    return false;
  }
  text += "</dataset>\n";
  out.swap(text);
  return true;
}

} // namespace orv::tool
