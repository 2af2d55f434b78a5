# Input through XTEST (Support/CXTest.h) for every test program; the X
# server itself is a private Xvfb (Support/CXvfb.h).
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
target_link_libraries(orv_test_main PUBLIC PkgConfig::XCB_XTEST)
target_link_libraries(orv_product_test_main PUBLIC PkgConfig::XCB_XTEST)
