// Request bodies far beyond what the proxy holds while it connects upstream, through wirepath-host on
// each road a request takes: a plain proxy request, a tunnel carrying plain HTTP, an intercepted TLS
// tunnel. The origin (Python's http.server) answers with the length and digest of what it received.

#include "tools/HostTestFixture.h"

namespace {

using namespace host_test;

using tarn::test::sha256Hex;

class RequestBodyTest : public WirepathHostTest {
protected:
    // The upload origin on a plain and a TLS port, with the fixture's certificate for "origin.test".
    void startUploadOrigins() {
        auto script = (tarn::test::testDataDir() / "fixtures" / "upload_origin.py").string();
        plainUploadPort_ = freeLoopbackPort();
        tlsUploadPort_ = freeLoopbackPort();
        plainUpload_ = std::make_unique<PeerProcess>(
            std::vector<std::string>{tarn::test::python(), script, std::to_string(plainUploadPort_)});
        tlsUpload_ = std::make_unique<PeerProcess>(std::vector<std::string>{
            tarn::test::python(), script, std::to_string(tlsUploadPort_), path("origin.pem"), path("origin.key")});
        ASSERT_TRUE(waitForListener(plainUploadPort_) && waitForListener(tlsUploadPort_));
    }
    void TearDown() override {
        plainUpload_.reset();
        tlsUpload_.reset();
        WirepathHostTest::TearDown();
    }

    std::uint16_t plainUploadPort_ = 0;
    std::uint16_t tlsUploadPort_ = 0;
    std::unique_ptr<PeerProcess> plainUpload_;
    std::unique_ptr<PeerProcess> tlsUpload_;
};

TEST_F(RequestBodyTest, BodiesBeyondTheHeldBoundReachTheOriginWhole) {
    startUploadOrigins();
    // Every TLS tunnel is intercepted; the origin's certificate is trusted by the host.
    startHost(Object{{"tlsProxyEnabled", true}, {"tlsHostsInclude", foundation::Array{Object{{"name", "*"}, {"isEnabled", true}}}}},
              "export SSL_CERT_FILE=" + path("origin.pem") + "; ");
    ASSERT_EQ(runCommand("curl -sS -m 20" + proxy() + "-o " + path("ca.der") + " http://wirepath.internal/ca.der && openssl x509 -inform der -in " +
                         path("ca.der") + " -out " + path("ca.pem"))
                  .exitStatus,
              0);

    // 5 MiB that no shift or repetition turns into itself.
    std::string body(5 * 1024 * 1024, '\0');
    std::uint32_t state = 1;
    for (char& byte : body) byte = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    writeText(directory_ / "body.bin", body);
    const std::string expected = std::to_string(body.size()) + " " + sha256Hex(body);

    const std::string upload = "--data-binary @" + path("body.bin") + " ";
    const std::string plainUpload = "http://origin.test:" + std::to_string(plainUploadPort_) + "/upload";
    struct Case {
        std::string name;
        std::string arguments;
    };
    const Case cases[] = {
        {"plain request", upload + plainUpload},
        {"plain request, chunked", "-H 'Transfer-Encoding: chunked' " + upload + plainUpload},
        {"tunnel carrying plain HTTP", "--proxytunnel " + upload + plainUpload},
        {"intercepted tunnel", "--cacert " + path("ca.pem") + " " + upload + "https://origin.test:" +
                                   std::to_string(tlsUploadPort_) + "/upload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = runCommand("curl -sS -m 20" + proxy() + c.arguments + " 2>&1");
        EXPECT_EQ(result.output, expected);
    }

    // The bodies were kept in files, in the directory the host made for them.
    std::size_t wholeFiles = 0;
    for (int attempt = 0; attempt < 100 && wholeFiles < std::size(cases); ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wholeFiles = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(directory_ / "bodies", error))
            if (entry.file_size() == body.size()) ++wholeFiles;
    }
    EXPECT_EQ(wholeFiles, std::size(cases));
}

}  // namespace
