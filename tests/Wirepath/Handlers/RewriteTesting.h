#pragma once
// A connection pair with the match-and-replace handlers on in-memory channels: the client side holds the
// RequestEditor, the upstream side the ResponseEditor and the RequestResponder, all reporting to a test host.
// What the client side passes on is read at its tail; the upstream side is fed the request as the glue would
// write it (outbound) and the origin's response inbound.

#include <memory>
#include <string>
#include <vector>

#include "../RecordingTesting.h"
#include "Handlers/RequestEditor.h"
#include "Handlers/RequestResponder.h"
#include "Handlers/ResponseEditor.h"
#include "support/TestChannel.h"

namespace wirepath::test {

inline Rewrite rewriteRule(Rewrite::Request::Action request, Rewrite::Response::Action response,
                           std::string host = "origin.test") {
    Rewrite rule;
    rule.isEnabled = true;
    rule.match.host = std::move(host);
    rule.requestAction = request;
    rule.responseAction = response;
    return rule;
}

inline RequestHead getRequest(std::string uri = "/", HttpHeaders extra = {}) {
    RequestHead head{"GET", std::move(uri), {1, 1}, {{"Host", "origin.test"}}};
    for (const auto& [name, value] : extra) head.headers.add(name, value);
    return head;
}

inline ResponseHead okResponse(HttpHeaders headers = {}) { return {{1, 1}, 200, "OK", std::move(headers)}; }

struct RewritingConnection {
    explicit RewritingConnection(EditLimits limits = {})
        : responseEditor(std::make_shared<ResponseEditor>(host, "origin.test", limits)),
          client(std::make_shared<RequestEditor>(host, Target{"origin.test", 80, false}, responseEditor, plan, limits)),
          upstream(std::vector<std::shared_ptr<ChannelHandler>>{
              responseEditor, std::make_shared<RequestResponder>(host, Target{"origin.test", 80, false}, plan)}) {}

    ProxyOptions& options() { return host->mutableOptions(); }
    std::vector<LogEvent> events() const { return host->spy->loggedEvents(); }

    // The request as it comes out of the client side, parts in order.
    std::vector<Message> send(RequestHead head, std::vector<std::string> body = {}, bool ends = true) {
        client.writeInbound(std::move(head));
        for (const std::string& part : body) client.writeInbound(ByteBuffer::copyOf(part));
        if (ends) client.writeInbound(RequestEnd{});
        std::vector<Message> out;
        while (auto message = client.readInboundMessage()) out.push_back(std::move(*message));
        return out;
    }
    // The origin's response as it leaves the upstream side, parts in order.
    std::vector<Message> receive(ResponseHead head, std::vector<std::string> body = {}) {
        upstream.writeInbound(std::move(head));
        for (const std::string& part : body) upstream.writeInbound(ByteBuffer::copyOf(part));
        upstream.writeInbound(ResponseEnd{});
        return inboundAtUpstreamTail();
    }
    std::vector<Message> inboundAtUpstreamTail() {
        upstream.runPendingTasks();  // a local response is passed on in a later turn of the loop
        std::vector<Message> out;
        while (auto message = upstream.readInboundMessage()) out.push_back(std::move(*message));
        return out;
    }
    // Writes the client side's parts toward the origin; returns what reached the upstream socket.
    std::vector<Message> writeUpstream(std::vector<Message> parts) {
        for (Message& part : parts) upstream.writeOutbound(std::move(part));
        std::vector<Message> out;
        while (auto message = upstream.readOutboundMessage()) out.push_back(std::move(*message));
        return out;
    }

    std::shared_ptr<TestRecordingHost> host = std::make_shared<TestRecordingHost>();
    std::shared_ptr<LocalResponsePlan> plan = std::make_shared<LocalResponsePlan>();
    std::shared_ptr<ResponseEditor> responseEditor;
    TestChannel client;
    TestChannel upstream;
};

// The body bytes among the parts, joined.
inline std::string bodyOf(const std::vector<Message>& parts) {
    std::string body;
    for (const Message& part : parts) {
        if (auto* bytes = std::get_if<ByteBuffer>(&part)) body += bytes->toString();
    }
    return body;
}

template <class Head> Head headOf(const std::vector<Message>& parts) {
    for (const Message& part : parts) {
        if (auto* head = std::get_if<Head>(&part)) return *head;
    }
    throw std::logic_error("no head among the parts");
}

}  // namespace wirepath::test
