#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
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
//
// Three tags are read at compile time and never stored:
//   <include src="FILE"/>   the children of FILE's <dataset> in its place
//                           (FILE relative to the including file);
//   <define name="N">...</define>   a fragment, wherever it stands in any
//                           file of the compilation (its name unique);
//   <expand define="N" a="..."/>    N's children in its place, with every
//                           "$(a)" in their attribute values replaced.
// "$$" in any attribute value is "$"; any other "$" must start "$(name)"
// inside an expansion. Includes and expansions nest at most 16 deep.
class CDataSetWriter {
public:
  static constexpr uint32_t kMaxCount = 65535;
  static constexpr int32_t kMaxNesting = 16;

  CDataSetWriter();
  ~CDataSetWriter();

  // On failure returns false with error "FILE:LINE: message"; out is
  // unchanged. fileName is where source was read, so that includes are
  // found beside it.
  bool compile(const std::string& source, const std::string& fileName, std::string& out, std::string& error);

private:
  struct File;
  struct Define;
  struct Scope;
  struct Item;

  bool fail(const File& file, std::ptrdiff_t offset, const std::string& message);
  bool fail(const File& file, const pugi::xml_node& at, const std::string& message);
  std::string where(const File& file, const pugi::xml_node& at) const;
  bool intern(const std::string& text, const Scope& scope, const pugi::xml_node& at, uint16_t& index);

  // Reads and parses a file once; nullptr after an error.
  File* load(const std::string& name, const std::string* source, const File* from, const pugi::xml_node& use);
  // Registers the defines of a file and of every file it includes, so that
  // a define may follow its use; includes are followed depth first and a
  // file that includes itself again is refused.
  bool collect(File& file, std::vector<const File*>& stack);
  bool collectIn(File& file, const pugi::xml_node& parent, bool inDefine, std::vector<const File*>& stack);
  bool includedFile(const File& file, const pugi::xml_node& include, File*& target);

  // value with "$$" and "$(name)" replaced as the scope gives them.
  bool substitute(const char* value, const Scope& scope, const pugi::xml_node& at, std::string& out);
  // The children of parent with includes and expansions spelled out.
  bool gather(const pugi::xml_node& parent, const Scope& scope, std::deque<Scope>& scopes, std::vector<Item>& items);
  bool gatherExpand(const pugi::xml_node& expand, const Scope& scope, std::deque<Scope>& scopes,
                    std::vector<Item>& items);
  // An element's attributes (without the skipped names) and children.
  bool writeElement(const pugi::xml_node& node, const Scope& scope, const char* skip1, const char* skip2,
                    int32_t depth, std::string& out);
  bool writeChild(const Item& child, int32_t depth, std::string& out);

  std::string mError;
  std::vector<std::string> mStrings;
  std::unordered_map<std::string, uint16_t> mIndex;
  std::map<std::string, std::unique_ptr<File>> mFiles; // by their canonical path
  std::map<std::string, Define> mDefines;
};

} // namespace orv::tool
