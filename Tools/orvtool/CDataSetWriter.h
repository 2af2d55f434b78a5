#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_node;
}

namespace orv::tool {

// Compiles the XML source form of a data set into its binary form: the
// string table (each text once, indices in order of first use, texts in
// ascending byte order), root tag 0 (the empty text) and the root element.
//
// Source form: the root element <dataset> (its attributes, if any, are the
// root's). Every other element is an object: element name = tag, XML
// attribute "name" = its name (required), every other XML attribute one of
// its attributes in document order. <template name="N" type="T" ...> is a
// child of tag "template" named N stored as a data node of type T whose
// template data is the root tag T and an element of the remaining
// attributes and the children.
class CDataSetWriter {
public:
  static constexpr uint32_t kMaxCount = 65535;

  // On failure returns false with error "FILE:LINE: message"; out is
  // unchanged.
  bool compile(const std::string& source, const std::string& fileName, std::string& out, std::string& error);

private:
  bool fail(const pugi::xml_node& at, const std::string& message);
  bool fail(std::ptrdiff_t offset, const std::string& message);
  int32_t lineOf(std::ptrdiff_t offset) const;
  bool intern(const std::string& text, const pugi::xml_node& at, uint16_t& index);
  // An element's attributes (without the skipped names) and children.
  bool writeElement(const pugi::xml_node& node, const char* skip1, const char* skip2, int32_t depth,
                    std::string& out);
  bool writeChild(const pugi::xml_node& child, int32_t depth, std::string& out);

  const std::string* mSource = nullptr;
  std::string mFileName;
  std::string mError;
  std::vector<std::string> mStrings;
  std::unordered_map<std::string, uint16_t> mIndex;
  std::vector<size_t> mLineStarts;
};

} // namespace orv::tool
