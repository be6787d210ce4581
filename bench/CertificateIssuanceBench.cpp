// Leaf issuance per second: every intercepted host costs one leaf certificate (one signature with the CA key)
// and one TLS server context, for a CA with a P-256 key (the engine's own) or an RSA-2048 key (a user's).

#include <benchmark/benchmark.h>

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>

#include "SSLServerBuilder.h"

namespace {

using wirepath::CAPrivateKey;
using wirepath::SSLServerBuilder;

CAPrivateKey rsa2048() {
    wirepath::openssl::EVPKeyPtr key(EVP_RSA_gen(2048));
    wirepath::openssl::BIOPtr pem(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* text = nullptr;
    const long length = BIO_get_mem_data(pem.get(), &text);
    return *CAPrivateKey::fromPEM(std::string_view(text, static_cast<std::size_t>(length)));
}

const SSLServerBuilder& builder(CAPrivateKey::Kind kind) {
    static const SSLServerBuilder p256(CAPrivateKey::generateP256());
    static const SSLServerBuilder rsa(rsa2048());
    return kind == CAPrivateKey::Kind::p256 ? p256 : rsa;
}

void leafCertificate(benchmark::State& state, CAPrivateKey::Kind kind) {
    const SSLServerBuilder& ca = builder(kind);
    for (auto _ : state) benchmark::DoNotOptimize(ca.makeLeafCertificate("www.example.test"));
    state.SetItemsProcessed(state.iterations());
}

// What one intercepted connection pays before its handshake: the leaf and a server context presenting it.
void leafAndServerContext(benchmark::State& state, CAPrivateKey::Kind kind) {
    const SSLServerBuilder& ca = builder(kind);
    for (auto _ : state) {
        const wirepath::ServerIdentity identity = ca.makeServerIdentity("www.example.test");
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context, identity.leaf.get());
        SSL_CTX_add1_chain_cert(context, identity.ca.get());
        SSL_CTX_use_PrivateKey(context, identity.key.get());
        SSL_CTX_free(context);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(leafCertificate, p256, CAPrivateKey::Kind::p256);
BENCHMARK_CAPTURE(leafCertificate, rsa2048, CAPrivateKey::Kind::rsa);
BENCHMARK_CAPTURE(leafAndServerContext, p256, CAPrivateKey::Kind::p256);
BENCHMARK_CAPTURE(leafAndServerContext, rsa2048, CAPrivateKey::Kind::rsa);

}  // namespace
