#pragma once

// The product's interface root as the editor makes it: a new root of the
// application (its lifecycle run), "IsVST3" 1 and "BaseConnectorRootPtr"
// naming an instance's root set on it, then the compiled
// "UserInterface.xml" loaded into it without running the root's lifecycle
// again.

#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Support/TestText.h"

namespace orv::test {

class CInterfaceRoot {
public:
  CInterfaceRoot() = default;
  CInterfaceRoot(const CInterfaceRoot&) = delete;
  CInterfaceRoot& operator=(const CInterfaceRoot&) = delete;
  ~CInterfaceRoot() { close(); }

  // Destroys the root, as removing the editor does; before its instance.
  void close() {
    if (root != nullptr)
      root->destroy();
    root = nullptr;
  }

  // The error lines of the set-up; none on success. A visual scale above 0
  // is set as "VisualScale" before the load.
  std::vector<std::string> build(CObject* instanceRoot, double visualScale = 0.0) {
    std::vector<std::string> lines = errorLines(CApplication::get()->initRootObject(root, CString()));
    if (lines.empty())
      lines = errorLines(root->setAttrInt(CString("IsVST3"), 1, true));
    if (lines.empty())
      lines = errorLines(root->setAttrPtr(CString("BaseConnectorRootPtr"), instanceRoot, true));
    if (lines.empty() && visualScale > 0.0)
      lines = errorLines(root->setAttrDouble(CString("VisualScale"), visualScale, true));
    if (lines.empty())
      lines = errorLines(root->loadXMLData(CString("UserInterface.xml"), false));
    return lines;
  }

  // The object at a path from the interface root ("ui.palette"), cast.
  template <class T = CObject>
  T* find(const std::string& path) const {
    return dynamic_cast<T*>(root->findObject(CString(path.c_str())));
  }

  CObject* root = nullptr;
};

} // namespace orv::test
