#include "TransactionCoordinator.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <string_view>
#include <utility>

#include "BodyFileWriter.h"
#include "net/NetError.h"
#include "net/http/HttpError.h"
#include "net/Channel.h"
#include "net/Messages.h"

namespace wirepath {

namespace {

std::optional<std::int64_t> optionalPort(const std::optional<SocketAddress>& address) {
    if (!address) return std::nullopt;
    return address->port;
}

std::optional<std::string> optionalIP(const std::optional<SocketAddress>& address) {
    if (!address) return std::nullopt;
    return address->ip;
}

// The first piece of a content-type value split at ";", empty pieces dropped; spaces are kept.
std::optional<std::string_view> mediaType(std::string_view value) {
    while (!value.empty()) {
        const std::size_t semicolon = value.find(';');
        std::string_view piece = value.substr(0, semicolon);
        if (!piece.empty()) return piece;
        if (semicolon == std::string_view::npos) break;
        value.remove_prefix(semicolon + 1);
    }
    return std::nullopt;
}

std::vector<Header> headerRecords(const HttpHeaders& headers, bool dropsTransferEncoding) {
    std::vector<Header> records;
    records.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        if (dropsTransferEncoding && equalsIgnoringCase(name, "transfer-encoding")) continue;
        records.push_back({name, value});
    }
    return records;
}

}  // namespace

void coordinator::BufferedBody::append(const ByteBuffer& part) {
    const std::size_t length = part.readableBytes();
    if (length == 0) return;
    size += length;
    if (length >= kKeptByReference) {
        parts.push_back(part);
        lastPartGathered = false;
        return;
    }
    if (!lastPartGathered || parts.back().writableBytes() < length) {
        parts.emplace_back(std::max(length, kKeptByReference));
        lastPartGathered = true;
    }
    parts.back().writeBytes(part.readableView());
}

RequestHeadRecord recordedHead(const RequestHead& head) {
    return {.method = head.method,
            .uri = head.uri,
            .versionMajor = head.version.major,
            .versionMinor = head.version.minor,
            .headers = headerRecords(head.headers, true)};
}

ResponseHeadRecord recordedHead(const ResponseHead& head) {
    return {.status = head.status,
            .versionMajor = head.version.major,
            .versionMinor = head.version.minor,
            .headers = headerRecords(head.headers, true)};
}

std::optional<std::vector<Header>> recordedTrailers(const std::optional<HttpHeaders>& trailers) {
    if (!trailers) return std::nullopt;
    return headerRecords(*trailers, false);
}

TransactionCoordinator::TransactionCoordinator(std::shared_ptr<RecordingHost> host,
                                               std::optional<SocketAddress> remoteAddress, Target target)
    : host_(std::move(host)), remoteAddress_(std::move(remoteAddress)), target_(std::move(target)) {}

bool TransactionCoordinator::shouldRecordBody(const ProxyOptions& options, const std::vector<Header>& headers) {
    if (!options.writeContentTypesLimited) return true;
    const Header* contentType = firstHeader(headers, "content-type");
    if (!contentType) return false;
    auto type = mediaType(contentType->value);
    if (!type) return false;
    return std::ranges::any_of(options.writeContentTypes,
                               [&](const EnabledItem& item) { return item.isEnabled && item.name == *type; });
}

std::int64_t TransactionCoordinator::announcedLength(const std::vector<Header>& headers) {
    const Header* contentLength = firstHeader(headers, "content-length");
    if (!contentLength) return 0;
    std::string_view text = contentLength->value;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return 0;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return 0;  // out of range
    return negative ? 0 : value;
}

coordinator::Body TransactionCoordinator::decideBody(const std::vector<Header>& headers, BodyPolicy& policy, Side side,
                                                     ChannelHandlerContext& ctx) {
    const auto options = host_->options();
    if (!shouldRecordBody(*options, headers)) return coordinator::NotKept{};
    const std::int64_t announced = announcedLength(headers);
    policy = BodyPolicy{};
    if (options->fileStorageEnabled) {
        policy.fileStorageEnabled = true;
        policy.options = options;
        const std::int64_t threshold = std::max<std::int64_t>(options->fileStorageBodySize, -1);
        if (announced > threshold) return startBodyFile(policy, side, ctx);
        policy.inMemoryLimit = std::min(static_cast<std::size_t>(threshold), kMaxInMemoryBodySize);
    }
    return coordinator::BufferedBody{};
}

namespace {
// The body-file folder the options name, worked out once per options record on each thread (an update
// replaces the record) rather than for every body file.
const std::optional<std::filesystem::path>& bodyFileDirectory(const std::shared_ptr<const ProxyOptions>& options) {
    thread_local std::shared_ptr<const ProxyOptions> workedOutFor;
    thread_local std::optional<std::filesystem::path> directory;
    if (workedOutFor != options) {
        directory = options ? options->fileStorageDirectory() : std::nullopt;
        workedOutFor = options;
    }
    return directory;
}
}  // namespace

coordinator::FileWrite TransactionCoordinator::startBodyFile(const BodyPolicy& policy, Side side,
                                                             ChannelHandlerContext& ctx) {
    const std::optional<std::filesystem::path>& directory = bodyFileDirectory(policy.options);
    auto writer = std::make_shared<BodyFileWriter>(host_->fileIO(), host_, ctx.eventLoop());
    writer->onCloseFailed([host = host_, address = target_.host, uuid = writer->uuid()](std::exception_ptr error) {
        std::cerr << "wirepath: cannot close body file " << uuid.uuidString() << ": " << describe(error) << '\n';
        logEvent(*host, LogEvent::transactionCoordinatorIncorrectState, address);
    });
    // The writer keeps its own copy: its bytes must be counted off even if this coordinator goes first.
    writer->onWaitingBytesChanged(side == Side::request ? requestBacklogChanged_ : responseBacklogChanged_);
    if (!directory) {
        std::cerr << "wirepath: fileStorageURL is not a local file URL; body file " << writer->uuid().uuidString()
                  << " is not written\n";
        logIncorrectState();
    }
    writer->start(directory,
                  directory ? nullptr : makeError(std::errc::invalid_argument, "fileStorageURL is not a file URL"));
    return {writer->uuid(), writer};
}

void TransactionCoordinator::recordBodyPart(coordinator::Body& body, const BodyPolicy& policy, Side side,
                                            const ByteBuffer& part, ChannelHandlerContext& ctx) {
    if (auto* file = std::get_if<coordinator::FileWrite>(&body)) {
        writeToBodyFile(*file->writer, part);
        return;
    }
    auto* memory = std::get_if<coordinator::BufferedBody>(&body);
    if (!memory) return;
    if (memory->readableBytes() + part.readableBytes() <= policy.inMemoryLimit) {
        memory->append(part);
        return;
    }
    if (!policy.fileStorageEnabled) {
        body = coordinator::NotKept{};
        return;
    }
    // Grown past the file threshold: the parts kept so far go to a new body file first, then this one.
    coordinator::FileWrite file = startBodyFile(policy, side, ctx);
    for (auto& kept : memory->parts) writeToBodyFile(*file.writer, std::move(kept));
    writeToBodyFile(*file.writer, part);
    body = std::move(file);
}

// Body files keep bytes only within the recorded bodies' size limit, counted as they arrive (an endless
// download must not fill the disk before its exchange ends): the part that passes it is kept up to the
// limit, and the file takes nothing more.
void TransactionCoordinator::writeToBodyFile(BodyFileWriter& writer, ByteBuffer part) {
    const std::size_t length = part.readableBytes();
    if (writer.cutAtLimit() || length == 0) return;
    const std::uint64_t admitted = host_->admitBodyFileBytes(length);
    if (admitted < length) {
        writer.markCutAtLimit();
        if (admitted == 0) return;
        part = part.slice(0, static_cast<std::size_t>(admitted));
    }
    writer.bodyPart(std::move(part));
}

void TransactionCoordinator::requestHead(RequestHeadRecord head, ChannelHandlerContext& ctx) {
    if (std::holds_alternative<SendingAndReceiving>(state_)) return logIncorrectState();
    SendingAndReceiving transaction;
    transaction.request.body = decideBody(head.headers, requestPolicy_, Side::request, ctx);
    transaction.request.head = std::move(head);
    transaction.request.promise = ctx.makePromise();
    requestChannel_ = &ctx.channel();
    underway_ = host_->exchangeUnderway();
    // A client error kept from an earlier exchange of this connection is no reason for this one's end.
    clientFailure_ = nullptr;
    const auto localAddress = ctx.channel().localAddress();
    transaction.metrics = Transaction::Metrics{.requestStartDate = host_->now(),
                                               .localAddress = optionalIP(localAddress),
                                               .localPort = optionalPort(localAddress),
                                               .remoteAddress = optionalIP(remoteAddress_),
                                               .remotePort = optionalPort(remoteAddress_),
                                               .networkProtocolName = "http/1.1"};
    state_ = std::move(transaction);
}

void TransactionCoordinator::requestBody(const ByteBuffer& part, ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return logIncorrectState();
    // Reported as far as it came already: what follows is not part of the record.
    if (transaction->requestCutShort) return;
    transaction->metrics.countOfRequestBodyBytesSent += static_cast<std::int64_t>(part.readableBytes());
    recordBodyPart(transaction->request.body, requestPolicy_, Side::request, part, ctx);
}

void TransactionCoordinator::requestEnd(std::optional<std::vector<Header>> trailer, ChannelHandlerContext&) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return logIncorrectState();
    if (transaction->requestCutShort) return;
    transaction->metrics.requestEndDate = host_->now();
    transaction->request.trailer = std::move(trailer);
    finishRequest(*transaction);
}

// The request's body is complete as it stands: reported at once, or once its body file is.
void TransactionCoordinator::finishRequest(SendingAndReceiving& transaction) {
    if (auto* file = std::get_if<coordinator::FileWrite>(&transaction.request.body)) {
        file->writer->end();
        file->writer->completion().whenComplete([self = shared_from_this()](const Result<void>&) { self->reportRequest(); });
        return;
    }
    reportRequest();
}

void TransactionCoordinator::reportRequest() {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction || !transaction->request.promise) return;  // given up: never reported
    // A body the disk refused is reported as one cut short (no end date), with the bytes its file kept.
    if (settleBodyFile(transaction->request.body, transaction->metrics.countOfRequestBodyBytesSent, "request"))
        transaction->metrics.requestEndDate.reset();
    if (auto delegate = host_->delegate()) {
        delegate->didReceiveRequest(transaction->uuid, target_,
                                    Transaction::Request::from(transaction->request, transaction->metrics),
                                    transaction->metrics);
    }
    transaction->request.promise.succeed();
}

bool TransactionCoordinator::settleBodyFile(const coordinator::Body& body, std::int64_t countedBytes,
                                            std::string_view side) {
    const auto* file = std::get_if<coordinator::FileWrite>(&body);
    if (!file || !file->writer) return false;
    BodyFileWriter& writer = *file->writer;
    const std::uint64_t kept = writer.keptBytes();
    if (kept > 0) writer.markNamed();
    else writer.removeFile();
    if (writer.cutAtLimit()) {
        const auto options = host_->options();
        logEvent(*host_, LogEvent::bodyFileNotWritten,
                 target_.host + ": the " + std::string(side) + " body file " + file->uuid.uuidString() +
                     " stopped at the recorded bodies' size limit of " + std::to_string(options->fileStorageMaxSize) +
                     " bytes; " + std::to_string(kept) + " of " + std::to_string(countedBytes) + " bytes kept");
        return true;
    }
    if (!writer.diskError()) return false;
    std::string address = target_.host + ": the " + std::string(side) + " body file " + file->uuid.uuidString() +
                          " could not be written (" + describe(writer.diskError()) + "); " + std::to_string(kept) +
                          " of " + std::to_string(countedBytes) + " bytes kept";
    logEvent(*host_, LogEvent::bodyFileNotWritten, address);
    return true;
}

void TransactionCoordinator::responseHead(ResponseHeadRecord head, ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return logIncorrectState();
    coordinator::Response response;
    response.body = decideBody(head.headers, responsePolicy_, Side::response, ctx);
    response.head = std::move(head);
    transaction->metrics.responseStartDate = host_->now();
    transaction->response = std::move(response);
}

void TransactionCoordinator::responseBody(const ByteBuffer& part, ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction || !transaction->response) return logIncorrectState();
    if (transaction->responseCutShort) return;
    transaction->metrics.countOfResponseBodyBytesReceived += static_cast<std::int64_t>(part.readableBytes());
    recordBodyPart(transaction->response->body, responsePolicy_, Side::response, part, ctx);
}

void TransactionCoordinator::responseEnd(std::optional<std::vector<Header>> trailer, ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction || !transaction->response) return logIncorrectState();
    if (transaction->responseCutShort) return;
    transaction->responseEnded = true;
    Transaction::Metrics metrics = transaction->metrics;
    metrics.responseEndDate = host_->now();
    if (metrics.requestEndDate && metrics.responseStartDate) {
        metrics.responseInterval = metrics.responseStartDate->timeIntervalSince(*metrics.requestEndDate);
    }
    coordinator::Response response = *transaction->response;
    response.trailer = std::move(trailer);
    if (auto* file = std::get_if<coordinator::FileWrite>(&response.body)) file->writer->end();
    awaitAndReportResponse(*transaction, std::move(response), std::move(metrics), ctx);
}

// Reports the response once the request has been reported and the response's body file is complete.
void TransactionCoordinator::awaitAndReportResponse(SendingAndReceiving& transaction, coordinator::Response response,
                                                    Transaction::Metrics metrics, ChannelHandlerContext& ctx) {
    // Nothing changes the stored response after its end, so the report takes it; a body file stays reachable
    // for an error that still has to abandon it.
    if (!std::holds_alternative<coordinator::FileWrite>(transaction.response->body)) transaction.response->body = {};
    // A request given up (its promise dropped) is never reported, and neither is its response.
    if (!transaction.request.promise) return;
    std::vector<Future<void>> awaited{transaction.request.promise.future()};
    if (auto* file = std::get_if<coordinator::FileWrite>(&response.body)) awaited.push_back(file->writer->completion());
    whenAllComplete(awaited, ctx.eventLoop())
        .whenComplete([self = shared_from_this(), response = std::move(response), metrics = std::move(metrics)](
                          const Result<std::vector<Result<void>>>&) { self->reportResponse(response, metrics); });
}

void TransactionCoordinator::reportResponse(const coordinator::Response& response, const Transaction::Metrics& metrics) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return;
    Transaction::Metrics reported = metrics;
    if (settleBodyFile(response.body, metrics.countOfResponseBodyBytesReceived, "response")) {
        reported.responseEndDate.reset();
        reported.responseInterval.reset();
    }
    if (auto delegate = host_->delegate()) {
        delegate->didReceiveResponse(transaction->uuid, Transaction::Response::from(response, reported), reported);
    }
    state_ = Ready{};
    underway_.reset();
}

bool TransactionCoordinator::hasResponse() const {
    const auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    return transaction && transaction->response;
}

void TransactionCoordinator::answeredLocally(ResponseHeadRecord head, const ByteBuffer& body, ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    // A client that left before its request ended gets no answer: nothing to record.
    if (!transaction || transaction->response || !transaction->request.promise) return;
    // The client has its answer: a request still under way is reported as far as it came.
    if (!transaction->metrics.requestEndDate && !transaction->requestCutShort) {
        transaction->requestCutShort = true;
        finishRequest(*transaction);
    }
    responseHead(std::move(head), ctx);
    if (body.readableBytes() > 0) responseBody(body, ctx);
    responseEnd(std::nullopt, ctx);
}

void TransactionCoordinator::connectionClosed(ChannelHandlerContext& ctx) { connectionEnded(ctx, nullptr); }

void TransactionCoordinator::connectionFailed(std::exception_ptr error, ChannelHandlerContext& ctx) {
    connectionEnded(ctx, std::move(error));
}

void TransactionCoordinator::connectionEnded(ChannelHandlerContext& ctx, std::exception_ptr error) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return;
    if (transaction->response && !transaction->responseEnded) return cutResponseShort(*transaction, error, ctx);
    // A client that gave up before any answer began, waiting for it or in the middle of its request: its
    // exchange ends once its connection has gone (an error alone may leave it open, to be answered yet), with
    // the error that came first as the reason. The request is reported as far as it came.
    if (!transaction->response && &ctx.channel() == requestChannel_) {
        if (error) {
            // Input that ended inside the request is the client's leaving: its close follows.
            if (endedInsideMessage(error)) return;
            if (!clientFailure_) clientFailure_ = error;
            // The client's bytes broke the request's framing: the proxy answers 400 and closes.
            if (isMalformedMessage(error) && !transaction->metrics.requestEndDate) refusedRequest(*transaction, error, ctx);
            return;
        }
        if (!transaction->metrics.requestEndDate && !transaction->requestCutShort) {
            transaction->requestCutShort = true;
            finishRequest(*transaction);
        }
        return reportNoResponse(*transaction, std::exchange(clientFailure_, nullptr), ctx);
    }
    reportCutShortRequest(ctx);
    forEachBodyFile(
        [&](BodyFileWriter& writer) {
            if (error) writer.failed(error);
            else writer.channelClosed();
        },
        &ctx.channel() == requestChannel_);
}

// The response broke off after its head: the client has the status, the headers and some of the body, and
// that is what is reported, without an end date. An error item says why and how much arrived.
void TransactionCoordinator::cutResponseShort(SendingAndReceiving& transaction, std::exception_ptr error,
                                              ChannelHandlerContext& ctx) {
    transaction.responseEnded = true;
    transaction.responseCutShort = true;
    coordinator::Response response = *transaction.response;
    if (!transaction.request.promise) {
        // The request was given up before this response began: neither is reported; its file goes.
        if (auto* file = std::get_if<coordinator::FileWrite>(&response.body)) file->writer->channelClosed();
        underway_.reset();
        return;
    }
    // The file takes every byte that arrived, as the client did: what is recorded ends where the body broke off.
    if (auto* file = std::get_if<coordinator::FileWrite>(&response.body)) file->writer->end();
    if (!transaction.metrics.requestEndDate && !transaction.requestCutShort) {
        transaction.requestCutShort = true;
        finishRequest(transaction);
    }
    // Whichever side ended it (an origin reset, a client that cancelled its download), the log tells why.
    const std::int64_t arrived = transaction.metrics.countOfResponseBodyBytesReceived;
    std::string address = origin() + ": the response ended early (" + why(error, ctx) + "); " + std::to_string(arrived);
    if (firstHeader(response.head.headers, "content-length"))
        address += " of " + std::to_string(announcedLength(response.head.headers));
    address += arrived == 1 ? " body byte arrived" : " body bytes arrived";
    logEvent(*host_, target_.isSSL ? LogEvent::httpsUpgradeFailed : LogEvent::httpUpgradeFailed, address);
    Transaction::Metrics metrics = transaction.metrics;
    awaitAndReportResponse(transaction, std::move(response), std::move(metrics), ctx);
}

// The client went away after its request ended and before any answer began (it gave up waiting): it got
// nothing, and the exchange ends so. Its response is reported as no response (status 0, no head, no body),
// without response dates, and an error item says why.
void TransactionCoordinator::reportNoResponse(SendingAndReceiving& transaction, std::exception_ptr error,
                                              ChannelHandlerContext& ctx) {
    transaction.responseEnded = true;
    forEachBodyFile([&](BodyFileWriter& writer) {
        if (error) writer.failed(error);
        else writer.channelClosed();
    });
    logEvent(*host_, target_.isSSL ? LogEvent::httpsUpgradeFailed : LogEvent::httpUpgradeFailed,
             origin() + ": no response: " + why(error, ctx) + " before any answer");
    coordinator::Response none;
    none.head = {.status = 0,
                 .versionMajor = transaction.request.head.versionMajor,
                 .versionMinor = transaction.request.head.versionMinor,
                 .headers = {}};
    transaction.response = none;
    awaitAndReportResponse(transaction, std::move(none), transaction.metrics, ctx);
}

// The request broke off in bytes the HTTP decoder refused (a bad chunk size, a body framing it cannot read):
// the server's protocol-error handler answers it "400 Bad Request" with "Connection: close" and closes, and
// the record holds that answer with the request as far as it came.
void TransactionCoordinator::refusedRequest(SendingAndReceiving& transaction, const std::exception_ptr& error,
                                            ChannelHandlerContext& ctx) {
    logEvent(*host_, target_.isSSL ? LogEvent::httpsUpgradeFailed : LogEvent::httpUpgradeFailed,
             origin() + ": the request ended early (" + describe(error) + "); " +
                 std::to_string(transaction.metrics.countOfRequestBodyBytesSent) + " body bytes arrived; answered 400");
    answeredLocally({.status = 400,
                     .versionMajor = 1,
                     .versionMinor = 1,
                     .headers = {{"Connection", "close"}, {"Content-Length", "0"}}},
                    ByteBuffer(), ctx);
}

// "host:port" of the target, an IPv6 literal in brackets.
std::string TransactionCoordinator::origin() const {
    const bool isIPv6 = target_.host.find(':') != std::string::npos && !target_.host.starts_with('[');
    return (isIPv6 ? "[" + target_.host + "]" : target_.host) + ":" + std::to_string(target_.port);
}

// Why a connection of the exchange ended, as a log item tells it.
std::string TransactionCoordinator::why(const std::exception_ptr& error, ChannelHandlerContext& ctx) const {
    const bool client = &ctx.channel() == requestChannel_;
    if (!error) return client ? "the client closed its connection" : "the upstream connection closed";
    return (client ? "the client connection failed: " : "") + describe(error);
}

// The client connection went away before its request ended, after the whole response had been relayed:
// the client has its answer, so the exchange is not lost. The request is reported as far as it came (its
// body file holds the bytes that arrived), without an end date; the waiting response report follows.
void TransactionCoordinator::reportCutShortRequest(ChannelHandlerContext& ctx) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction || !transaction->responseEnded || transaction->metrics.requestEndDate ||
        transaction->requestCutShort || &ctx.channel() != requestChannel_)
        return;
    transaction->requestCutShort = true;
    finishRequest(*transaction);
}

// Every body file still being written, but a cut-short message's: its end is already given. A request still
// arriving keeps its file when the upstream connection ends (`requestUnderWay` false): what its client sends
// is recorded until the client leaves or the proxy answers it.
void TransactionCoordinator::forEachBodyFile(const std::function<void(BodyFileWriter&)>& action, bool requestUnderWay) {
    auto* transaction = std::get_if<SendingAndReceiving>(&state_);
    if (!transaction) return;
    auto* requestFile = std::get_if<coordinator::FileWrite>(&transaction->request.body);
    const bool requestEnded = transaction->metrics.requestEndDate.has_value();
    if (requestFile && !transaction->requestCutShort && (requestEnded || requestUnderWay)) action(*requestFile->writer);
    if (!transaction->response || transaction->responseCutShort) return;
    if (auto* file = std::get_if<coordinator::FileWrite>(&transaction->response->body)) action(*file->writer);
}

void TransactionCoordinator::onRequestBacklogChanged(BacklogHandler handler) {
    requestBacklogChanged_ = std::move(handler);
}

void TransactionCoordinator::onResponseBacklogChanged(BacklogHandler handler) {
    responseBacklogChanged_ = std::move(handler);
}

void TransactionCoordinator::logIncorrectState() {
    logEvent(*host_, LogEvent::transactionCoordinatorIncorrectState, target_.host);
}

}  // namespace wirepath
