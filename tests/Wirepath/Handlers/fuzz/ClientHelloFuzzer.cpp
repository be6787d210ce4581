// The server-name reader on arbitrary first bytes of a tunnel, in pieces of a size the first byte picks: it
// never crashes, reports at most once, reports only a usable name, and hands on every byte unchanged, both
// when it leaves after its report and at the end of input without one.

#include "Handlers/ValidatingSNIHandler.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    (void)ValidatingSNIHandler::parse(std::span(data + 1, size - 1));

    int reports = 0;
    std::optional<Promise<void>> ready;
    auto reader = std::make_shared<ValidatingSNIHandler>([&](ValidatingSNIResult result) {
        ++reports;
        if (const auto* name = std::get_if<ValidatingSNIResult::Hostname>(&result.value))
            test::require(ValidatingSNIHandler::isUsableServerName(name->name));
        return ready->future();
    });
    test::TestChannel ch{reader};
    ready.emplace(ch.loop());
    test::writeInPieces(ch, input->bytes, input->choice % 64 + 1);
    ready->succeed();
    ch.runPendingTasks();
    ch.closeFromPeer();
    test::require(reports <= 1);

    std::string passed;
    for (const Message& message : test::collectInbound(ch)) passed += std::get<ByteBuffer>(message).toString();
    test::require(passed == input->bytes);
    test::require(ch.takeErrors().empty());
    return 0;
}
