#pragma once
// Shared helpers of the capture tests: a shell runner, and entries and events to feed.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <chrono>
#include <filesystem>
#include <string>

#include "App/Model/Events.h"
#include "Platform/Dispatch/Dispatch.h"
#include "support/TemporaryDirectory.h"

namespace tarn::test {

struct ShellResult {
    int exitStatus = -1;
    std::string output;  // standard output
};

// Runs a command line of the test's own making (paths and fixed texts) and captures its standard output.
inline ShellResult shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return dispatch::runMainUntil(condition, limit);
}

inline HTTP::Request getRequest(std::string uri, HTTP::Body body = HTTP::Body::none()) {
    HTTP::Request request;
    request.uri = std::move(uri);
    request.method = "GET";
    request.headers = {{"Host", "example.test"}};
    request.body = std::move(body);
    return request;
}

inline HTTP::Response okResponse(HTTP::Body body = HTTP::Body::none(), HeaderList headers = {}) {
    HTTP::Response response;
    response.status = 200;
    response.headers = std::move(headers);
    response.body = std::move(body);
    return response;
}

inline HTTP::Target target(std::string host = "example.test", bool isSSL = false) {
    return {std::move(host), isSSL ? 443 : 80, isSSL};
}

inline Events::Proxy requestEvent(const foundation::UUID& uuid, HTTP::Request request = getRequest("/")) {
    return {Event::Request{uuid, target(), std::move(request), {}}};
}

inline Events::Proxy responseEvent(const foundation::UUID& uuid, HTTP::Response response = okResponse()) {
    return {Event::Response{uuid, std::move(response), {}}};
}

inline foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }

}  // namespace tarn::test
