#pragma once
// The two interceptors of one connection on in-memory channels, with a host whose delegate keeps every
// held message and its promise for the test to answer.

#include <memory>
#include <string>
#include <vector>

#include "Handlers/RequestInterceptor.h"
#include "Handlers/ResponseInterceptor.h"
#include "support/TestChannel.h"

namespace wirepath::test {

struct HeldMessage {
    std::optional<std::string> method;
    std::optional<std::string> uri;
    std::optional<std::int64_t> status;
    std::string text;
    std::shared_ptr<InterceptPromise> promise;

    void answer(std::string_view edited) const { promise->succeed(foundation::Data(edited.begin(), edited.end())); }
    void refuse() const { promise->fail(std::make_exception_ptr(std::runtime_error("refused"))); }
};

class HoldingDelegate final : public ProxyDelegate {
public:
    void interceptRequest(const Target&, const std::string& method, const std::string& uri, const foundation::Data& data,
                          InterceptPromise promise) override {
        held.push_back({method, uri, std::nullopt, std::string(data.begin(), data.end()),
                        std::make_shared<InterceptPromise>(std::move(promise))});
    }
    void interceptResponse(const Target&, const std::optional<std::string>& method, const std::optional<std::string>& uri,
                           std::int64_t status, const foundation::Data& data, InterceptPromise promise) override {
        held.push_back({method, uri, status, std::string(data.begin(), data.end()),
                        std::make_shared<InterceptPromise>(std::move(promise))});
    }
    void log(const LogItem& item) override { events.push_back(item.event); }

    std::vector<HeldMessage> held;
    std::vector<LogEvent> events;
};

class InterceptHost final : public RecordingHost {
public:
    std::shared_ptr<const ProxyOptions> options() const override { return std::make_shared<ProxyOptions>(options_); }
    std::shared_ptr<ProxyDelegate> delegate() const override { return delegate_; }
    BodyFileIO& fileIO() override { throw std::logic_error("the interceptors write no files"); }

    ProxyOptions options_;
    std::shared_ptr<HoldingDelegate> spy = std::make_shared<HoldingDelegate>();
    std::shared_ptr<ProxyDelegate> delegate_ = spy;
};

struct InterceptingConnection {
    InterceptingConnection(std::int64_t requestLimit = RequestInterceptor::kMaxContentLength,
                           std::int64_t responseLimit = ResponseInterceptor::kMaxContentLength)
        : responseInterceptor(std::make_shared<ResponseInterceptor>(host, target, responseLimit)),
          requestInterceptor(std::make_shared<RequestInterceptor>(host, target, responseInterceptor, requestLimit)),
          client(requestInterceptor),
          upstream(responseInterceptor) {}

    // Every byte the side has passed on so far.
    static std::string passedOn(TestChannel& side) {
        std::string bytes;
        while (auto message = side.readInboundMessage()) bytes += std::get<ByteBuffer>(*message).toString();
        return bytes;
    }

    void request(RequestHead head, std::vector<std::string> body = {}, RequestEnd end = {}) {
        client.writeInbound(std::move(head));
        for (const std::string& part : body) client.writeInbound(ByteBuffer::copyOf(part));
        client.writeInbound(std::move(end));
    }
    void response(ResponseHead head, std::vector<std::string> body = {}, ResponseEnd end = {}) {
        upstream.writeInbound(std::move(head));
        for (const std::string& part : body) upstream.writeInbound(ByteBuffer::copyOf(part));
        upstream.writeInbound(std::move(end));
    }

    std::shared_ptr<InterceptHost> host = std::make_shared<InterceptHost>();
    Target target{"api.origin.test", 443, true};
    std::shared_ptr<ResponseInterceptor> responseInterceptor;
    std::shared_ptr<RequestInterceptor> requestInterceptor;
    TestChannel client;
    TestChannel upstream;
};

}  // namespace wirepath::test
