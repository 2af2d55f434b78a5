// The X clipboard under a private Xvfb with a second client of the test's
// own: what we set is served in each target, what another client owns is
// read (UTF-8 first, Latin-1 when that is all it gives), and an owner that
// never answers, a huge text and an incremental answer read as nothing
// within the read's deadline, with the events of the wait delivered after.

#include "Platform/CClipboardXcb.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/CClipboard.h"
#include "Platform/CMainLoop.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"

namespace orv::plat {
namespace {

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return found;
}

// Counts the root's PropertyNotify of one atom that the display hands on.
class CMarkListener : public CXcbDisplay::IListener {
public:
  void onXEvent(const xcb_generic_event_t& event) override {
    if ((event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
        reinterpret_cast<const xcb_property_notify_event_t&>(event).atom == mark)
      ++marks;
  }
  xcb_atom_t mark = 0;
  int marks = 0;
};

// The other client's CLIPBOARD, answered on a thread of its own.
class COtherOwner {
public:
  enum class Mode { kUtf8, kStringOnly, kSilent, kIncr };

  COtherOwner(xcb_connection_t* c, xcb_window_t root, Mode mode, std::string text)
      : mConnection(c), mMode(mode), mText(std::move(text)) {
    mClipboard = atomOf(c, "CLIPBOARD");
    mUtf8 = atomOf(c, "UTF8_STRING");
    mIncr = atomOf(c, "INCR");
    mWindow = xcb_generate_id(c);
    xcb_create_window(c, 0, mWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_set_selection_owner(c, mWindow, mClipboard, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    mThread = std::thread([this] { run(); });
  }
  ~COtherOwner() {
    mStop = true;
    mThread.join();
    xcb_destroy_window(mConnection, mWindow);
    xcb_flush(mConnection);
  }

  std::atomic<int> requests{0};

private:
  void run() {
    while (!mStop) {
      pollfd p{xcb_get_file_descriptor(mConnection), POLLIN, 0};
      ::poll(&p, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
          answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        std::free(event);
      }
    }
  }
  void answer(const xcb_selection_request_event_t& r) {
    ++requests;
    if (mMode == Mode::kSilent)
      return;
    bool given = false;
    if (mMode == Mode::kIncr && r.target == mUtf8) {
      const uint32_t size = uint32_t(mText.size());
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, r.requestor, r.property, mIncr, 32, 1, &size);
      given = true;
    } else if ((mMode == Mode::kUtf8 && r.target == mUtf8) ||
               (mMode == Mode::kStringOnly && r.target == XCB_ATOM_STRING)) {
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                          uint32_t(mText.size()), mText.data());
      given = true;
    }
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = given ? r.property : xcb_atom_t(XCB_NONE);
    xcb_send_event(mConnection, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(mConnection);
  }

  xcb_connection_t* mConnection;
  Mode mMode;
  std::string mText;
  xcb_atom_t mClipboard = 0;
  xcb_atom_t mUtf8 = 0;
  xcb_atom_t mIncr = 0;
  xcb_window_t mWindow = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

class CClipboardXcbTest : public ::testing::Test {
protected:
  void SetUp() override {
    loop.reset();
    display.close();
    std::string error;
    ASSERT_TRUE(xvfb.start(error)) << error;
    ASSERT_TRUE(other.open(error)) << error;
    ASSERT_NE(display.connection(), nullptr);
    display.addListener(&marks);
    marks.mark = atomOf(other.connection(), "ORV_TEST_MARK");
  }
  void TearDown() override {
    clipboard.setReadWait(0);
    display.removeListener(&marks);
    display.close();
    loop.reset();
  }

  // The other client asks for CLIPBOARD in target; the bytes, the type's
  // name and the format of the answer ("" and 0 for a refusal), while our
  // loop turns.
  bool otherReads(const char* target, std::string& bytes, std::string& type, int& format) {
    xcb_connection_t* c = other.connection();
    if (mRequestor == 0) {
      mRequestor = xcb_generate_id(c);
      xcb_create_window(c, 0, mRequestor, other.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    const xcb_atom_t property = atomOf(c, "ORV_TEST_PROPERTY");
    xcb_convert_selection(c, mRequestor, atomOf(c, "CLIPBOARD"), atomOf(c, target), property, XCB_CURRENT_TIME);
    xcb_flush(c);
    for (int i = 0; i < 500; ++i) {
      loop.pollWatches(10);
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
        const xcb_atom_t answered = notify ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property : 0;
        std::free(event);
        if (!notify)
          continue;
        bytes.clear();
        type.clear();
        format = 0;
        if (answered == XCB_NONE)
          return true;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 1, mRequestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        if (reply == nullptr)
          return false;
        bytes.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
        format = reply->format;
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, reply->type), nullptr);
        if (name != nullptr)
          type.assign(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name)));
        std::free(name);
        std::free(reply);
        return true;
      }
    }
    return false;
  }
  std::string atomName(xcb_atom_t atom) {
    xcb_connection_t* c = other.connection();
    xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string out = name != nullptr ? std::string(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name))
                                      : std::string();
    std::free(name);
    return out;
  }

  CMainLoop& loop = CMainLoop::instance();
  CXcbDisplay& display = CXcbDisplay::instance();
  CClipboardXcb& clipboard = CClipboardXcb::instance();
  test::CXvfb xvfb;
  test::CXTest other;
  CMarkListener marks;
  xcb_window_t mRequestor = 0;
};

TEST_F(CClipboardXcbTest, OurTextIsServedInEveryTarget) {
  const std::string text = "h\xc3\xa9llo w\xc3\xb6rld \xe2\x82\xac";
  ASSERT_TRUE(CClipboard::backend().writeText(text.data(), text.size()));
  EXPECT_TRUE(clipboard.ownsSelection());
  struct Row {
    const char* target;
    std::string bytes;
    const char* type;
    int format;
  };
  const Row rows[] = {
      {"UTF8_STRING", text, "UTF8_STRING", 8},
      {"text/plain;charset=utf-8", text, "text/plain;charset=utf-8", 8},
      {"STRING", "h\xe9llo w\xf6rld ?", "STRING", 8},
      {"image/png", "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    std::string bytes, type;
    int format = -1;
    ASSERT_TRUE(otherReads(row.target, bytes, type, format));
    EXPECT_EQ(bytes, row.bytes);
    EXPECT_EQ(type, row.type);
    EXPECT_EQ(format, row.format);
  }
  std::string bytes, type;
  int format = 0;
  ASSERT_TRUE(otherReads("TARGETS", bytes, type, format));
  EXPECT_EQ(type, "ATOM");
  ASSERT_EQ(format, 32);
  std::vector<std::string> targets;
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    xcb_atom_t atom;
    std::memcpy(&atom, bytes.data() + i, 4);
    targets.push_back(atomName(atom));
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"TARGETS", "UTF8_STRING", "STRING", "text/plain;charset=utf-8"}));

  // Our own text comes back without asking the server.
  std::string read;
  CClipboard::Encoding encoding = CClipboard::Encoding::kLatin1;
  ASSERT_TRUE(CClipboard::backend().readText(read, encoding));
  EXPECT_EQ(read, text);
  EXPECT_EQ(encoding, CClipboard::Encoding::kUTF8);
}

TEST_F(CClipboardXcbTest, AnotherClientsTextIsRead) {
  const std::string big(100 * 1024, 'x');
  struct Row {
    const char* what;
    COtherOwner::Mode mode;
    std::string text;
    bool read;
    CClipboard::Encoding encoding;
  };
  const Row rows[] = {
      {"UTF-8", COtherOwner::Mode::kUtf8, "gr\xc3\xbc\xc3\x9f dich", true, CClipboard::Encoding::kUTF8},
      {"Latin-1 only", COtherOwner::Mode::kStringOnly, "gr\xfc\xdf", true, CClipboard::Encoding::kLatin1},
      {"64 KiB", COtherOwner::Mode::kUtf8, std::string(64 * 1024, 'y'), true, CClipboard::Encoding::kUTF8},
      {"100 KiB", COtherOwner::Mode::kUtf8, big, false, CClipboard::Encoding::kUTF8},
      {"incremental", COtherOwner::Mode::kIncr, big, false, CClipboard::Encoding::kUTF8},
  };
  // Owners that answer get time enough under any load.
  clipboard.setReadWait(10'000'000'000);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    COtherOwner owner(other.connection(), other.root(), row.mode, row.text);
    std::string bytes = "old";
    CClipboard::Encoding encoding = CClipboard::Encoding::kUTF8;
    EXPECT_EQ(CClipboard::backend().readText(bytes, encoding), row.read);
    EXPECT_FALSE(clipboard.ownsSelection());
    EXPECT_EQ(bytes, row.read ? row.text : std::string());
    if (row.read) {
      EXPECT_EQ(encoding, row.encoding);
    }
    EXPECT_GT(owner.requests.load(), 0);
  }
}

TEST_F(CClipboardXcbTest, AnOwnerThatNeverAnswersReadsAsNothingByTheDeadline) {
  // The window and atoms exist before the wait that is looked at.
  std::string bytes;
  CClipboard::Encoding encoding;
  EXPECT_FALSE(CClipboard::backend().readText(bytes, encoding));
  loop.pollWatches(0);

  COtherOwner owner(other.connection(), other.root(), COtherOwner::Mode::kSilent, "never");
  // An event for the display, sent before the read and read during it.
  const char mark[] = "1";
  xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, other.root(), marks.mark, XCB_ATOM_STRING, 8, 1,
                      mark);
  ASSERT_TRUE(other.sync());
  EXPECT_EQ(marks.marks, 0);
  bytes = "old";
  EXPECT_FALSE(CClipboard::backend().readText(bytes, encoding));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(clipboard.lastReadDeadline() - clipboard.lastReadStart(), CClipboardXcb::kReadWaitNanos);
  EXPECT_EQ(CClipboardXcb::kReadWaitNanos, 200'000'000u);
  // Delivered when the wait ended, with no loop turn between.
  EXPECT_EQ(marks.marks, 1);
  EXPECT_GT(owner.requests.load(), 0);
}

TEST_F(CClipboardXcbTest, WithoutAConnectionTheClipboardStaysInTheProcess) {
  display.close();
  CClipboard::clearHeadless();
  ASSERT_TRUE(CClipboard::backend().writeText("abc", 3));
  std::string bytes;
  CClipboard::Encoding encoding;
  ASSERT_TRUE(CClipboard::backend().readText(bytes, encoding));
  EXPECT_EQ(bytes, "abc");
  CClipboard::clearHeadless();
}

} // namespace
} // namespace orv::plat
