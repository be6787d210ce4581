// The HTTP codec on real sockets against clients nobody here wrote (curl, wrk).

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <filesystem>
#include <fstream>

#include "support/HttpEchoServer.h"
#include "support/CommandPeers.h"
#include "support/Processes.h"

namespace wirepath {
namespace {

using tarn::test::runCommand;

class HttpLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tarn::test::haveProgram("curl")) GTEST_SKIP() << "curl is not installed";
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server.port()) + path; }
    test::HttpEchoServer server;
};

TEST_F(HttpLoopbackTest, CurlReusesOneConnectionForSeveralRequests) {
    auto result = runCommand("curl -sS " + url("/a") + " " + url("/chunked/b") + " " + url("/c"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "GET /a\nGET /chunked/b\nGET /c\n");
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

TEST_F(HttpLoopbackTest, ChunkedUploadOfAMegabyteComesBackWhole) {
    auto file = std::filesystem::temp_directory_path() / ("tarn-upload-" + std::to_string(::getpid()));
    std::string body;
    for (int i = 0; body.size() < (1 << 20); ++i) body += std::to_string(i) + ",";
    std::ofstream(file, std::ios::binary) << body;
    auto result = runCommand("curl -sS -H 'Expect:' -H 'Transfer-Encoding: chunked' --data-binary @" + file.string() + " " + url("/chunked/up"));
    std::filesystem::remove(file);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.size(), body.size() + std::string("POST /chunked/up\n").size());
    EXPECT_TRUE(result.output == "POST /chunked/up\n" + body);
}

TEST_F(HttpLoopbackTest, HeadGetsNoBodyAndTheConnectionGoesOn) {
    auto result = runCommand("curl -sS -I " + url("/h") + " --next -sS " + url("/after"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("Content-Length: 8"), std::string::npos) << result.output;  // "HEAD /h\n"
    EXPECT_TRUE(result.output.ends_with("\r\n\r\nGET /after\n")) << result.output;
    EXPECT_EQ(server.connectionsAccepted(), 1);
}

// curl no longer pipelines, so the test writes two requests in one segment itself.
TEST_F(HttpLoopbackTest, PipelinedRequestsAreAnsweredInOrder) {
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    std::string requests =
        "POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\none"
        "GET /2 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(requests));
    std::string response;
    boost::system::error_code error;
    boost::asio::read(socket, boost::asio::dynamic_buffer(response), error);
    EXPECT_EQ(error, boost::asio::error::eof);
    auto first = response.find("POST /1\none");
    auto second = response.find("GET /2\n");
    ASSERT_NE(first, std::string::npos) << response;
    ASSERT_NE(second, std::string::npos) << response;
    EXPECT_LT(first, second);
}

TEST_F(HttpLoopbackTest, GarbageGets400AndTheConnectionCloses) {
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    boost::asio::write(socket, boost::asio::buffer(std::string("HELLO THERE\r\n\r\n")));
    std::string response;
    boost::system::error_code error;
    boost::asio::read(socket, boost::asio::dynamic_buffer(response), error);
    EXPECT_EQ(response, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(HttpLoopbackTest, WrkSeesOnlySuccessfulResponses) {
    if (!tarn::test::haveProgram("wrk")) GTEST_SKIP() << "wrk is not installed";
    auto result = runCommand("wrk -t2 -c16 -d1s " + url("/wrk") + " 2>&1");
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.output.find("Non-2xx"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Socket errors"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("requests in"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace wirepath
