#include "TransactionCoordinator.h"

#include "ProxyLog.h"

namespace wirepath {

namespace {

std::vector<Header> headerRecords(const HttpHeaders& headers) {
    std::vector<Header> records;
    records.reserve(headers.size());
    for (const auto& [name, value] : headers) records.push_back({name, value});
    return records;
}

std::optional<std::vector<Header>> trailerRecords(const std::optional<HttpHeaders>& trailers) {
    if (!trailers) return std::nullopt;
    return headerRecords(*trailers);
}

}  // namespace

TransactionCoordinator::TransactionCoordinator(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> localAddress,
                                               std::optional<SocketAddress> remoteAddress, Target target)
    : proxy_(std::move(proxy)),
      localAddress_(std::move(localAddress)),
      remoteAddress_(std::move(remoteAddress)),
      target_(std::move(target)) {}

bool TransactionCoordinator::expect(Stage stage) {
    if (stage_ == stage) return true;
    logEvent(*proxy_, LogEvent::transactionCoordinatorIncorrectState, target_.host);
    return false;
}

void TransactionCoordinator::append(coordinator::Body& body, const ByteBuffer& bytes) {
    auto* buffered = std::get_if<coordinator::BufferedBody>(&body);
    if (!buffered) return;
    auto view = bytes.readableView();
    buffered->storage.insert(buffered->storage.end(), view.begin(), view.end());
    buffered->writerIndex = buffered->storage.size();
}

void TransactionCoordinator::requestHead(const RequestHead& head) {
    if (!expect(Stage::awaitingRequest)) return;
    stage_ = Stage::readingRequest;
    recordsBodies_ = proxy_->delegate() != nullptr;
    request_.head = {head.method, head.uri, head.version.major, head.version.minor, headerRecords(head.headers)};
    if (recordsBodies_) request_.body = coordinator::BufferedBody{};
    metrics_ = {};
    metrics_.requestStartDate = foundation::Date::now();
    if (localAddress_) {
        metrics_.localAddress = localAddress_->ip;
        metrics_.localPort = localAddress_->port;
    }
    if (remoteAddress_) {
        metrics_.remoteAddress = remoteAddress_->ip;
        metrics_.remotePort = remoteAddress_->port;
    }
    metrics_.networkProtocolName = "http/1.1";
}

void TransactionCoordinator::requestBody(const ByteBuffer& bytes) {
    if (!expect(Stage::readingRequest)) return;
    metrics_.countOfRequestBodyBytesSent += static_cast<std::int64_t>(bytes.readableBytes());
    append(request_.body, bytes);
}

void TransactionCoordinator::requestEnd(const RequestEnd& end) {
    if (!expect(Stage::readingRequest)) return;
    stage_ = Stage::awaitingResponse;
    request_.trailer = trailerRecords(end.trailers);
    metrics_.requestEndDate = foundation::Date::now();
    if (auto delegate = proxy_->delegate())
        delegate->didReceiveRequest(uuid_, target_, Transaction::Request::from(request_, metrics_), metrics_);
}

void TransactionCoordinator::responseHead(const ResponseHead& head) {
    if (!expect(Stage::awaitingResponse)) return;
    stage_ = Stage::readingResponse;
    response_.head = {head.status, head.version.major, head.version.minor, headerRecords(head.headers)};
    if (recordsBodies_) response_.body = coordinator::BufferedBody{};
    metrics_.responseStartDate = foundation::Date::now();
}

void TransactionCoordinator::responseBody(const ByteBuffer& bytes) {
    if (!expect(Stage::readingResponse)) return;
    metrics_.countOfResponseBodyBytesReceived += static_cast<std::int64_t>(bytes.readableBytes());
    append(response_.body, bytes);
}

void TransactionCoordinator::responseEnd(const ResponseEnd& end) {
    if (!expect(Stage::readingResponse)) return;
    stage_ = Stage::finished;
    response_.trailer = trailerRecords(end.trailers);
    metrics_.responseEndDate = foundation::Date::now();
    if (metrics_.requestEndDate && metrics_.responseStartDate)
        metrics_.responseInterval = metrics_.responseStartDate->timeIntervalSince(*metrics_.requestEndDate);
    if (auto delegate = proxy_->delegate())
        delegate->didReceiveResponse(uuid_, Transaction::Response::from(response_, metrics_), metrics_);
}

}  // namespace wirepath
