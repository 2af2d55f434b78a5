#include "CRenderTree.h"

#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "UI/CView.h"

namespace orv::tool {

CRenderTree::CRenderTree() {
  shared = CObject::create();
  shared->initRoot(nullptr);
  CObject::setSharedRoot(shared);
  root = CObject::create();
  root->initRoot(new CObjectEventHost());
}

CRenderTree::~CRenderTree() {
  root->destroy();
  CObject::setSharedRoot(nullptr);
  shared->destroy();
}

CError* CRenderTree::load(const std::string& dataSet, double scale) {
  CObject* ui = nullptr;
  if (CError* err = root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true))
    return ORV_ERROR(err);
  CObject* made = nullptr;
  if (CError* err = ui->addChild(made, CString("ui:global-settings"), CString("global-settings"), false))
    return ORV_ERROR(err);
  if (CError* err = made->init())
    return ORV_ERROR(err);
  // The A/B switch's plug-in control, without a client: its commands do nothing.
  if (CError* err = ui->addChild(made, CString("ui:plugin-control"), CString("plugin-control"), false))
    return ORV_ERROR(err);
  if (CError* err = made->init())
    return ORV_ERROR(err);
  if (CError* err = ui->addChild(made, CString("ui:view"), CString("win"), false))
    return ORV_ERROR(err);
  window = dynamic_cast<CView*>(made);
  if (window == nullptr)
    return ORV_ERROR(nullptr, emptyString, "The interface root is not a view.");
  window->setWindowSink(&sink);
  window->getArea().setScale(scale, 1.0);
  CMemoryReaderStatic reader(dataSet.data(), int32_t(dataSet.size()));
  if (CError* err = window->loadDataSet(reader, true))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv::tool
