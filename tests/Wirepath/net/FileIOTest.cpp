#include "net/FileIO.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <numeric>
#include <sstream>
#include <vector>

namespace wirepath {
namespace {

TEST(FileIOTest, WritesOffTheLoopCompletesOnItAndCreatesPrivateFiles) {
    EventLoopGroup group(1);
    auto loop = group.next();
    BlockingPool pool(1);
    pool.start();
    FileIO io(pool);
    auto path = std::filesystem::temp_directory_path() / ("tarn-fileio-" + std::to_string(::getpid()));
    std::filesystem::remove(path);

    Promise<bool> completedOnLoop(*loop);
    loop->execute([&] {
        io.openForWriting(path, {.create = true, .truncate = true, .exclusive = true}, *loop)
            .flatMap([&](FileHandle file) {
                return io.write(file, ByteBuffer::copyOf("body "), *loop)
                    .flatMap([&, file] { return io.write(file, ByteBuffer::copyOf("bytes"), *loop); })
                    .flatMap([&, file] { return io.close(file, *loop); });
            })
            .whenComplete([&](const Result<void>& result) {
                if (!result.isSuccess()) return completedOnLoop.fail(result.error());
                completedOnLoop.succeed(loop->inEventLoop());
            });
    });
    EXPECT_TRUE(completedOnLoop.future().wait());
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str(), "body bytes");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // An exclusive create of an existing file fails with the system's error.
    auto again = io.openForWriting(path, {.create = true, .truncate = false, .exclusive = true}, *loop).waitResult();
    auto code = errorCodeOf(again.error());
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, std::errc::file_exists);
    std::filesystem::remove(path);
    pool.shutdownGracefully();
}

// One gathered write of more parts than a single system call takes, empty ones among them.
TEST(FileIOTest, AGatheredWriteKeepsEveryPartInOrder) {
    EventLoopGroup group(1);
    auto loop = group.next();
    BlockingPool pool(2);
    pool.start();
    FileIO io(pool);
    auto path = std::filesystem::temp_directory_path() / ("tarn-fileio-gather-" + std::to_string(::getpid()));
    std::vector<ByteBuffer> parts;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        std::string part(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
        expected += part;
        parts.push_back(ByteBuffer::copyOf(part));
    }
    auto file = io.openForWriting(path, {.create = true, .truncate = true}, *loop).waitResult().value();
    ASSERT_TRUE(io.write(file, std::move(parts), *loop).waitResult().isSuccess());
    ASSERT_TRUE(io.close(file, *loop).waitResult().isSuccess());
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str(), expected);
    std::filesystem::remove(path);
    pool.shutdownGracefully();
}

// Work with one key runs in submission order on one thread; work with another key is not held behind it
// (the first key's job waits for the second key's one).
TEST(FileIOTest, KeyedWorkKeepsItsOrderWhileOtherKeysRunBesideIt) {
    EventLoopGroup group(1);
    auto loop = group.next();
    BlockingPool pool(2);
    pool.start();
    std::promise<void> otherRan;
    auto waited = pool.submit(0, *loop, [&] {
        return otherRan.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    });
    std::vector<int> order;
    std::vector<Future<void>> steps;
    for (int i = 0; i < 500; ++i) steps.push_back(pool.submit(0, *loop, [&order, i] { order.push_back(i); }));
    ASSERT_TRUE(pool.submit(1, *loop, [&] { otherRan.set_value(); }).waitResult().isSuccess());
    EXPECT_TRUE(waited.waitResult().value());
    for (auto& step : steps) ASSERT_TRUE(step.waitResult().isSuccess());
    std::vector<int> expected(500);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    pool.shutdownGracefully();
}

TEST(FileIOTest, WorkSubmittedAfterShutdownFailsInsteadOfHanging) {
    EventLoopGroup group(1);
    BlockingPool pool(1);
    pool.start();
    pool.shutdownGracefully();
    auto result = pool.submit(*group.next(), [] { return 1; }).waitResult();
    EXPECT_TRUE(errorIs(result.error(), ChannelErrc::eventLoopShutdown));
}

}  // namespace
}  // namespace wirepath
