// Set-Cookie headers from a server, arbitrary text: the first line is the header's value, the second the
// request's host, the third its path. Never a crash; a cookie that is taken has a name and value free of
// control characters other than tab, a path starting with "/", and a domain the host matches; once stored, it goes back
// into a Cookie header without a line break. Cookie dates are read on their own as well.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "App/Cookies/CookieJar.h"

using namespace tarn;

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

std::string_view nextLine(std::string_view& text) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return line;
}

bool hasControl(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parseCookieDate(text);
    const std::string_view setCookie = nextLine(text);
    const std::string_view host = nextLine(text);
    const std::string path(nextLine(text));
    const foundation::Date now{700000000.0};

    HTTP::Request request;
    request.uri = path.empty() ? "/" : path;
    request.headers = {{"Host", std::string(host)}};
    HTTP::Response response;
    response.headers = {{"Set-Cookie", std::string(setCookie)}};
    const auto cookies = CookieJar::cookies(request, response, now);
    for (const Cookie& cookie : cookies) {
        require(!hasControl(cookie.name) && !hasControl(cookie.value));
        require(cookie.path.starts_with("/"));
        require(cookieDomainMatches(canonicalCookieHost(host), cookie.domain));
    }
    CookieJar jar;
    jar.store(cookies, now);
    const HTTP::Request sent = jar.apply(request, true, now);
    for (const auto& [name, value] : sent.headers)
        if (name == "Cookie") require(value.view().find_first_of("\r\n") == std::string::npos);
    return 0;
}
