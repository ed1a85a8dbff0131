/*
 * Checks what happens when code throws instead of returning an error, both inside a command and on
 * a thread of its own. Inside a command, execute_command turns the fault into an error result and
 * puts the engine back. Outside one the process ends, and what can be checked is the log line
 * written before that. Making an engine installs the terminate handler behind that line, so each
 * test starts with create_engine.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>

#include "qw/base/fault.hpp"
#include "qw/base/log.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

// Changes both the document and the journal before the fault, so that there is something to
// restore in each. The slot is used unchecked because the row's require_document refuses the
// command when there is none.
CommandResult edit_then_fault(Engine& e, const engine::DeclaredView&) {
  auto slot = get_active_document_slot(e);
  doc::Document d = clone_document_snapshot(*(*slot)->document);
  d.title = "half-done";
  commit_document(e, **slot, std::move(d));
  e.journal.push_back({"inner", json::Value()});
  located_fault("offset inside a character");
}

// An int carries no message, so the guard has to fall back on "unknown panic".
CommandResult throw_nothing(Engine&, const engine::DeclaredView&) { throw 42; }

const CommandTable& guard_table() {
  static const CommandTable table({
      {std::nullopt, "boom", "Boom", {}, "{}", require_document, edit_then_fault, true, true},
      {std::nullopt, "boom.plain", "Boom", {}, "{}", always_available, throw_nothing, true, false},
  });
  return table;
}

TEST(Guard, LogsThePlaceOfTheFaultAndRestores) {
  Engine e = create_engine(guard_table());
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  std::vector<std::string> lines;
  log::add_sink([&](log::Level, std::string_view target, std::string_view m) {
    lines.push_back(std::string(target) + " " + std::string(m));
  });
  auto kept = e.slots[0].document;
  auto r = execute_command(e, "boom", json::Value::object({}));
  // Removed before the ASSERTs, since the sink refers to the local vector.
  log::clear_sinks();

  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "internal error in `boom` (the document was kept as it was): offset inside a character");
  EXPECT_EQ(e.slots[0].document.get(), kept.get());
  EXPECT_TRUE(e.journal.empty());
  ASSERT_EQ(lines.size(), 2u);
  // A located fault is logged as "panic at" with its file, while one without a place reads
  // "panic:".
  EXPECT_EQ(lines[0].rfind("quirewright_engine::guard panic at ", 0), 0u);
  EXPECT_NE(lines[0].find("guard_test.cpp:"), std::string::npos);
  // 27 is the length of the expected ending: 25 characters of message after a colon and a space.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 27), ": offset inside a character");
  EXPECT_EQ(lines[1], "quirewright_engine::guard command `boom` panicked: offset inside a character");

  auto plain = execute_command(e, "boom.plain", json::Value::object({}));
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().text, "unknown panic");
}

// A fault that escapes a thread outside any command ends the process, but
// the guard logs it first (once, however many engines were made), and the
// standard report follows.
TEST(GuardDeathTest, AFaultOutsideACommandIsLoggedBeforeTheProcessEnds) {
  // This style runs the test program afresh for the child process, which suits a body that starts
  // a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        log::add_sink([](log::Level, std::string_view target, std::string_view m) {
          // EXPECT_DEATH matches what the child writes to stderr, so the sink prints there. A
          // string_view need not end in a null character, hence the explicit lengths.
          std::fprintf(stderr, "[%.*s] %.*s\n", int(target.size()), target.data(), int(m.size()), m.data());
        });
        Engine first = create_engine(guard_table());
        Engine second = create_engine(guard_table());
        std::thread([] { internal_fault("worker lost its page"); }).join();
      },
      "\\[quirewright_engine::guard\\] panic: worker lost its page\n(.|\n)*terminate called");
}

TEST(Guard, TheHookIsInstalledOnce) {
  Engine first = create_engine(guard_table());
  // Taken after the first engine, so it is the handler already installed. The second engine must
  // leave it in place.
  const std::terminate_handler hook = std::get_terminate();
  Engine second = create_engine(guard_table());
  EXPECT_EQ(std::get_terminate(), hook);
}

}  // namespace
}  // namespace qw::engine
