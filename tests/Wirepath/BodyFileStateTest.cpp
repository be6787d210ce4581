#include "BodyFileState.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "net/Messages.h"

namespace wirepath {
namespace {

using S = FileIOCoordinatorState;
using Step = std::function<S::Action(S&)>;

std::exception_ptr failure(const char* reason) { return std::make_exception_ptr(std::runtime_error(reason)); }

const Step start = [](S& s) { return s.startOpening("/recordings/F"); };
const Step end = [](S& s) { return s.didReceiveEnd(); };
const Step opened = [](S& s) { return s.didOpenFile(FileHandle{}); };
const Step wrote = [](S& s) { return s.didWrite(); };
const Step closed = [](S& s) { return s.didCloseChannel(); };
const Step take = [](S& s) {
    s.takeNextWrite();
    return S::Action{S::Nothing{}};
};
Step part(const char* bytes) {
    return [bytes](S& s) { return s.didReceiveBodyPart(ByteBuffer::copyOf(bytes)); };
}
Step error(const char* reason) {
    return [reason](S& s) { return s.didReceiveError(failure(reason)); };
}
Step openFailed(const char* reason) {
    return [reason](S& s) { return s.didFailToOpen(failure(reason)); };
}
Step writeFailed(const char* reason) {
    return [reason](S& s) { return s.didFailToWrite(failure(reason)); };
}

std::string actionText(const S::Action& action) {
    return std::visit(overloaded{
                          [](const S::OpenFile& a) { return "openFile " + a.path.string(); },
                          [](const S::StartWriting&) -> std::string { return "startWriting"; },
                          [](const S::CloseAndComplete& a) {
                              return std::string("closeAndComplete(") + (a.file ? "file" : "no file") + ", " +
                                     (a.error ? describe(a.error) : "success") + ")";
                          },
                          [](const S::CloseFile&) -> std::string { return "closeFile"; },
                          [](const S::Nothing&) -> std::string { return "nothing"; },
                      },
                      action);
}

const std::string kEndOfInput = describe(endOfInputError());

struct Case {
    const char* name;
    std::vector<Step> steps;  // the last step's action is checked
    std::string state;
    std::string action;
};

TEST(BodyFileStateTest, Transitions) {
    const Case cases[] = {
        {"start opens the path", {start}, "openingFile(0 parts queued)", "openFile /recordings/F"},
        {"an error before starting", {error("e")}, "error(e)", "nothing"},
        {"a close before starting", {closed}, "idle", "nothing"},
        {"parts queue while opening", {start, part("a"), part("b")}, "openingFile(2 parts queued)", "nothing"},
        {"open completes an ended empty body", {start, end, opened}, "idle", "closeAndComplete(file, success)"},
        {"open with nothing queued rests", {start, opened}, "readyToWrite", "nothing"},
        {"open with queued parts writes", {start, part("a"), end, opened}, "writing(1 parts queued, end seen)",
         "startWriting"},
        {"a failed open abandons the queue", {start, part("a"), openFailed("no dir")}, "error(no dir)",
         "closeAndComplete(no file, no dir)"},
        {"an error while opening awaits the open", {start, error("e")}, "errorWhilstOpening(e)", "nothing"},
        {"the open that was awaited is closed with the first error", {start, error("e"), opened}, "error(e)",
         "closeAndComplete(file, e)"},
        {"a failed open after an error keeps the first error", {start, error("e"), openFailed("e2")}, "error(e)",
         "closeAndComplete(no file, e)"},
        {"a close after the end does not disturb the open", {start, end, closed}, "openingFile(0 parts queued, end seen)",
         "nothing"},
        {"a close before the end abandons the open", {start, part("a"), closed},
         "errorWhilstOpening(" + kEndOfInput + ")", "nothing"},
        {"a part when ready starts a write", {start, opened, part("a")}, "writing(1 parts queued)", "startWriting"},
        {"the end when ready completes", {start, opened, end}, "idle", "closeAndComplete(file, success)"},
        {"an error when ready fails at once", {start, opened, error("e")}, "error(e)", "closeAndComplete(file, e)"},
        {"a close when ready fails at once", {start, opened, closed}, "error(" + kEndOfInput + ")",
         "closeAndComplete(file, " + kEndOfInput + ")"},
        {"parts queue behind a write", {start, opened, part("a"), take, part("b")}, "writing(1 parts queued)",
         "nothing"},
        {"a write with more queued writes again", {start, opened, part("a"), take, part("b"), wrote},
         "writing(1 parts queued)", "startWriting"},
        {"the last write after the end completes", {start, opened, part("a"), take, end, wrote}, "idle",
         "closeAndComplete(file, success)"},
        {"the last write before the end rests", {start, opened, part("a"), take, wrote}, "readyToWrite", "nothing"},
        {"a failed write abandons the file", {start, opened, part("a"), take, part("b"), writeFailed("disk full")},
         "error(disk full)", "closeAndComplete(file, disk full)"},
        {"an error while writing awaits the write", {start, opened, part("a"), take, error("e")},
         "errorWhilstWriting(e)", "nothing"},
        {"the awaited write closes with the first error", {start, opened, part("a"), take, error("e"), wrote},
         "error(e)", "closeAndComplete(file, e)"},
        {"a failed awaited write keeps the first error",
         {start, opened, part("a"), take, error("e"), writeFailed("e2")}, "error(e)", "closeAndComplete(file, e)"},
        {"a close after the end lets the write finish", {start, opened, part("a"), take, end, closed},
         "writing(0 parts queued, end seen)", "nothing"},
        {"a close before the end abandons the write", {start, opened, part("a"), take, closed},
         "errorWhilstWriting(" + kEndOfInput + ")", "nothing"},
        {"errors after abandonment are ignored", {start, error("e"), openFailed("x"), error("f")},
         "error(e)", "nothing"},
        {"parts after abandonment are discarded", {start, opened, error("e"), part("a")}, "error(e)", "nothing"},
        {"the first error stays", {start, opened, error("e"), end, error("f"), closed}, "error(e)", "nothing"},
        {"an error after success has no effect", {start, opened, end, error("late")}, "error(late)", "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S machine;
        S::Action last = S::Nothing{};
        for (const Step& step : c.steps) last = step(machine);
        EXPECT_EQ(machine.description(), c.state);
        EXPECT_EQ(actionText(last), c.action);
    }
}

TEST(BodyFileStateTest, ErrorStateClosesAnOpenThatArrivesLate) {
    S machine;
    machine.startOpening("/recordings/F");
    machine.didReceiveError(failure("e"));
    machine.didFailToOpen(failure("x"));
    // Only the error state itself can see an open result without an open in flight; a file it gets is closed.
    EXPECT_EQ(actionText(machine.didOpenFile(FileHandle{})), "closeFile");
}

// A write takes every part queued so far, oldest first; parts that arrive while it runs make the next one.
TEST(BodyFileStateTest, AWriteTakesEveryQueuedPartOldestFirst) {
    auto text = [](const S::NextWrite& write) {
        std::string bytes;
        for (const auto& part : write.parts) bytes += part.toString() + "|";
        return bytes + std::to_string(write.bytes);
    };
    S machine;
    machine.startOpening("/recordings/F");
    machine.didReceiveBodyPart(ByteBuffer::copyOf("first"));
    machine.didReceiveBodyPart(ByteBuffer::copyOf("second"));
    machine.didOpenFile(FileHandle{});
    EXPECT_EQ(machine.queuedBytes(), 11u);
    EXPECT_EQ(text(machine.takeNextWrite()), "first|second|11");
    EXPECT_EQ(machine.queuedBytes(), 0u);
    EXPECT_EQ(actionText(machine.didReceiveBodyPart(ByteBuffer::copyOf("third"))), "nothing");
    EXPECT_EQ(actionText(machine.didWrite()), "startWriting");
    EXPECT_EQ(text(machine.takeNextWrite()), "third|5");
}

// Events the coordinator never produces are broken invariants, refused loudly.
TEST(BodyFileStateTest, RefusesEventsThatCannotArise) {
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"a part before starting", {part("a")}},
        {"an end before starting", {end}},
        {"a second end", {start, end, end}},
        {"a write taken while opening", {start, part("a"), take}},
        {"a write result with nothing in flight", {start, opened, wrote}},
        {"an open result while writing", {start, opened, part("a"), opened}},
        {"starting twice", {start, start}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        S machine;
        EXPECT_THROW(
            for (const Step& step : steps) step(machine), std::logic_error);
    }
}

}  // namespace
}  // namespace wirepath
