#pragma once
// A recording host for tests: options to set, a delegate that keeps every call in order, a clock that
// moves one second per reading, and scripted file operations that complete when the test says so.

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "BodyFileWriter.h"
#include "RecordingHost.h"
#include "net/Future.h"

namespace wirepath::test {

struct RequestReport {
    foundation::UUID uuid;
    Target target;
    Transaction::Request request;
    Transaction::Metrics metrics;
};
struct ResponseReport {
    foundation::UUID uuid;
    Transaction::Response response;
    Transaction::Metrics metrics;
};
using Report = std::variant<RequestReport, ResponseReport, LogItem>;

class RecordingDelegateSpy final : public ProxyDelegate {
public:
    void didReceiveRequest(const foundation::UUID& uuid, const Target& target, const Transaction::Request& request,
                           const Transaction::Metrics& metrics) override {
        reports.push_back(RequestReport{uuid, target, request, metrics});
    }
    void didReceiveResponse(const foundation::UUID& uuid, const Transaction::Response& response,
                            const Transaction::Metrics& metrics) override {
        reports.push_back(ResponseReport{uuid, response, metrics});
    }
    void log(const LogItem& item) override { reports.push_back(item); }

    std::vector<Report> reports;

    template <class T> std::vector<T> all() const {
        std::vector<T> found;
        for (const Report& report : reports) {
            if (auto* r = std::get_if<T>(&report)) found.push_back(*r);
        }
        return found;
    }
    std::vector<LogEvent> loggedEvents() const {
        std::vector<LogEvent> events;
        for (const LogItem& item : all<LogItem>()) events.push_back(item.event);
        return events;
    }
    // "request", "response" or "log" per report, in order.
    std::vector<std::string> order() const {
        std::vector<std::string> kinds;
        for (const Report& report : reports) {
            kinds.push_back(std::holds_alternative<RequestReport>(report)    ? "request"
                            : std::holds_alternative<ResponseReport>(report) ? "response"
                                                                             : "log");
        }
        return kinds;
    }
};

// File operations that wait for the test: each call is queued with its promise; complete() or fail()
// answers the oldest. Written bytes are kept per path. With answersAtOnce every call succeeds at once.
class ScriptedFileIO final : public BodyFileIO {
public:
    enum class Kind { open, write, close };
    struct Call {
        Kind kind;
        std::filesystem::path path;
        std::string bytes;
        std::variant<Promise<FileHandle>, Promise<void>> promise;
    };

    Future<FileHandle> open(const std::filesystem::path& path, EventLoop& loop) override {
        Promise<FileHandle> promise(loop);
        calls.push_back({Kind::open, path, {}, promise});
        answerIfAtOnce();
        return promise.future();
    }
    Future<void> write(const FileHandle& file, std::vector<ByteBuffer> parts, EventLoop& loop) override {
        Promise<void> promise(loop);
        std::string bytes;
        for (const auto& part : parts) bytes += part.toString();
        calls.push_back({Kind::write, pathOf(file), bytes, promise});
        answerIfAtOnce();
        return promise.future();
    }
    Future<void> close(const FileHandle& file, EventLoop& loop) override {
        Promise<void> promise(loop);
        calls.push_back({Kind::close, pathOf(file), {}, promise});
        ++closes[pathOf(file)];
        if (failsCloses) {
            auto call = std::move(calls.back());
            calls.pop_back();
            std::get<Promise<void>>(call.promise).fail(std::make_exception_ptr(std::runtime_error("close failed")));
            return std::get<Promise<void>>(call.promise).future();
        }
        answerIfAtOnce();
        return promise.future();
    }

    // The bytes written to the path so far; none for a path never opened.
    std::optional<std::uint64_t> size(const std::filesystem::path& path) override {
        auto found = contents.find(path);
        if (found == contents.end()) return std::nullopt;
        return found->second.size();
    }
    void remove(const std::filesystem::path& path) override {
        removed.push_back(path);
        contents.erase(path);
    }

    // Answers the oldest call with success (an open gets a handle that names its path).
    void complete() {
        Call call = take();
        if (call.kind == Kind::open) {
            handles.push_back(call.path);
            contents[call.path];
            std::get<Promise<FileHandle>>(call.promise).succeed(FileHandle(-static_cast<int>(handles.size()) - 1));
            return;
        }
        if (call.kind == Kind::write) contents[call.path] += call.bytes;
        std::get<Promise<void>>(call.promise).succeed();
    }
    // Fails the oldest call; a write first leaves `partial` of its bytes in the file, as a full disk does.
    void fail(const std::string& reason, std::size_t partial = 0) {
        Call call = take();
        if (call.kind == Kind::write) contents[call.path] += call.bytes.substr(0, partial);
        auto error = std::make_exception_ptr(std::runtime_error(reason));
        std::visit([&](auto& promise) { promise.fail(error); }, call.promise);
    }
    void completeAll() {
        while (!calls.empty()) complete();
    }
    Kind nextKind() const { return calls.front().kind; }

    std::deque<Call> calls;
    std::map<std::filesystem::path, std::string> contents;
    std::map<std::filesystem::path, int> closes;
    std::vector<std::filesystem::path> removed;  // files given up: named by no report
    bool answersAtOnce = false;
    bool failsCloses = false;

private:
    // Handles are negative pseudo-descriptors (never closed by FileHandle): -2 is the first opened path.
    std::filesystem::path pathOf(const FileHandle& file) const {
        return handles.at(static_cast<std::size_t>(-file.descriptor() - 2));
    }
    Call take() {
        if (calls.empty()) throw std::logic_error("no file operation is waiting");
        Call call = std::move(calls.front());
        calls.pop_front();
        return call;
    }
    void answerIfAtOnce() {
        if (answersAtOnce) complete();
    }
    std::vector<std::filesystem::path> handles;
};

class TestRecordingHost final : public RecordingHost {
public:
    TestRecordingHost() {
        options_.fileStorageURL = "file:///recordings/";
        delegate_ = spy;
    }
    std::shared_ptr<const ProxyOptions> options() const override { return std::make_shared<ProxyOptions>(options_); }
    std::shared_ptr<ProxyDelegate> delegate() const override { return delegate_; }
    BodyFileIO& fileIO() override { return files; }
    foundation::Date now() const override {
        clock_ = clock_.addingTimeInterval(1);
        return clock_;
    }

    // Body-file bytes the host still lets through, as the proxy's size limit does; none set: no limit.
    std::uint64_t admitBodyFileBytes(std::uint64_t requested) override {
        if (!bodyFileBudget) return requested;
        const std::uint64_t admitted = std::min(requested, *bodyFileBudget);
        *bodyFileBudget -= admitted;
        return admitted;
    }
    std::optional<std::uint64_t> bodyFileBudget;

    ProxyOptions& mutableOptions() { return options_; }
    void dropDelegate() { delegate_.reset(); }
    // Records bodies announced above `bodySize` to files under /recordings.
    void enableFileStorage(std::int64_t bodySize) {
        options_.fileStorageEnabled = true;
        options_.fileStorageBodySize = bodySize;
    }

    std::shared_ptr<RecordingDelegateSpy> spy = std::make_shared<RecordingDelegateSpy>();
    ScriptedFileIO files;

private:
    ProxyOptions options_;
    std::shared_ptr<ProxyDelegate> delegate_;
    mutable foundation::Date clock_{1000};
};

}  // namespace wirepath::test
